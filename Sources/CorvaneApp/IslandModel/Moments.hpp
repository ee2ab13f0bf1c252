#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"
#include "Island/Moment.hpp"

namespace corvane {

// The one announcer of moments. The application delegate makes it and hands it to whoever
// announces or listens; it drops a repeat that comes too soon, logs every announcement on the
// "moment" category and calls the moment's listeners in the order they were registered.
// Main thread only.
class Moments {
public:
    using Listener = std::function<void()>;

    void announce(Moment moment, const std::optional<std::string>& detail, Date now);
    // There is no way to remove a listener; listeners hold their targets weakly where needed.
    void listen(Moment moment, Listener listener);

    // For the moments that arrive by name from the agent models: an unknown name is logged and
    // dropped.
    void announce(const std::string& name, const std::optional<std::string>& detail, Date now);

private:
    MomentDedupe dedupe_;
    std::map<Moment, std::vector<Listener>> listeners_;
};

}  // namespace corvane
