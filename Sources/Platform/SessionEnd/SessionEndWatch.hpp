#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

// Tells when the system is about to shut down or restart (logind's PrepareForShutdown), so that a
// quit that follows counts as the session ending rather than as the person's wish.
class SessionEndWatch {
public:
    SessionEndWatch() = default;
    virtual ~SessionEndWatch() = default;
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;

    // True when the watch is connected to the login manager.
    virtual bool isWatching() const = 0;

    // Watches the system bus (or the bus at `busAddress`, for tests); `onEnding` runs on the
    // thread that made the watch when a shutdown or restart begins.
    static std::unique_ptr<SessionEndWatch> make(std::function<void()> onEnding,
                                                 std::optional<std::string> busAddress = std::nullopt);
};

}  // namespace corvane
