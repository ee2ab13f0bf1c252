#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Dictation/FocusTarget.hpp"

namespace corvane {

// What has keyboard focus in the front application, read over the accessibility bus on the
// program's one accessibility thread; the answer comes back through the caller's `post`.
class FocusProbe {
public:
    using Post = std::function<void(std::function<void()>)>;
    virtual ~FocusProbe() = default;

    // `front` is the process of the active window, read by the caller; none, or this process,
    // gives `unknown` without asking anyone.
    virtual void current(std::optional<int32_t> front, std::function<void(dictationRoute::Probe)> done) = 0;

    // Over libatspi; `post` brings the answer to the caller's thread.
    static std::unique_ptr<FocusProbe> makeDefault(Post post);

    // Waits for each answer at most this long.
    static constexpr int timeoutMs = 200;
};

}  // namespace corvane
