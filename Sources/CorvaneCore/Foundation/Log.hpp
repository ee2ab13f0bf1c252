#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace corvane {

enum class LogLevel { debug, info, notice, error, fault };

// Stands in a log line wherever a value is private (prompts, paths, commands, file contents).
inline constexpr std::string_view kPrivate = "<private>";

// One category of the system log under the identifier "com.corvane.app". Writing never fails and
// never reaches standard error (corvane-hook must print nothing but its reply).
class Logger final {
public:
    explicit Logger(std::string category) : category_(std::move(category)) {}
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const std::string& category() const { return category_; }
    // Whether a debug line would go anywhere, for callers that would otherwise build one for
    // nothing on a busy path.
    bool debugOn() const noexcept;
    void log(LogLevel level, std::string_view message) const noexcept;
    void debug(std::string_view message) const noexcept { log(LogLevel::debug, message); }
    void info(std::string_view message) const noexcept { log(LogLevel::info, message); }
    void notice(std::string_view message) const noexcept { log(LogLevel::notice, message); }
    void error(std::string_view message) const noexcept { log(LogLevel::error, message); }
    void fault(std::string_view message) const noexcept { log(LogLevel::fault, message); }

private:
    std::string category_;
};

// The shared loggers, made once on first use and safe to use from any thread.
struct Log {
    static const Logger& app();
    static const Logger& bridge();
    static const Logger& session();
    static const Logger& policy();
    static const Logger& migration();
    static const Logger& widgets();
    static const Logger& notch();
    // A component's own logger under the same identifier ("agents", "call", "whatsnew", …).
    static const Logger& category(std::string_view name);

    // Tests install a sink to read the exact lines; while one is installed nothing goes to syslog.
    using Sink = std::function<void(std::string_view category, LogLevel level, std::string_view message)>;
    static void setSink(Sink sink);
    static void clearSink();

    // The debug switch: debug lines reach the system log only while it is on. It starts on when
    // the environment variable CORVANE_DEBUG is present (any value). A test sink sees every line.
    static bool debugEnabled() noexcept;
    static void setDebugEnabled(bool on) noexcept;

    // Where lines go when no sink is installed: syslog(3) by default. Tests replace it to see what
    // would reach the system log; an empty writer restores syslog.
    using SystemWriter = std::function<void(LogLevel level, std::string_view line)>;
    static void setSystemWriter(SystemWriter writer);
};

std::string_view toString(LogLevel level);

}  // namespace corvane
