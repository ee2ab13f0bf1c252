#pragma once

#include <functional>
#include <map>

#include "IslandKit/Panel/PanelTimers.hpp"

namespace corvane::test {

// The presenter's waits on a time of their own that moves only when the test advances it; a test
// that never does keeps every wait from firing. The presenter owns its timers, so a test keeps a
// plain pointer to the ones it handed over.
class ManualPanelTimers final : public PanelTimers {
public:
    void after(double seconds, std::function<void()> callback) override;
    // Runs the waits due by then in their order, each at its own moment.
    void advance(double seconds);

    double now = 0;
    std::multimap<double, std::function<void()>> due;
};

}  // namespace corvane::test
