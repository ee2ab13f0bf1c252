#include "Foundation/Log.hpp"

#include <syslog.h>

#include <map>
#include <memory>
#include <mutex>

namespace corvane {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& sink() {
    static Log::Sink s;
    return s;
}

void openSystemLog() {
    static std::once_flag once;
    // No LOG_PERROR and no LOG_CONS: nothing may ever reach a terminal or standard error.
    std::call_once(once, [] { ::openlog("com.corvane.app", LOG_PID, LOG_USER); });
}

int priority(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return LOG_DEBUG;
        case LogLevel::info:
            return LOG_INFO;
        case LogLevel::notice:
            return LOG_NOTICE;
        case LogLevel::error:
            return LOG_ERR;
        case LogLevel::fault:
            return LOG_CRIT;
    }
    return LOG_NOTICE;
}

}  // namespace

std::string_view toString(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::notice:
            return "notice";
        case LogLevel::error:
            return "error";
        case LogLevel::fault:
            return "fault";
    }
    return "notice";
}

void Logger::log(LogLevel level, std::string_view message) const noexcept {
    try {
        {
            std::lock_guard lock(sinkMutex());
            if (sink()) {
                sink()(category_, level, message);
                return;
            }
        }
        openSystemLog();
        ::syslog(priority(level), "[%s] %.*s", category_.c_str(), static_cast<int>(message.size()), message.data());
    } catch (...) {
        // Logging never fails its caller.
    }
}

const Logger& Log::app() {
    static const Logger l("app");
    return l;
}
const Logger& Log::bridge() {
    static const Logger l("bridge");
    return l;
}
const Logger& Log::session() {
    static const Logger l("session");
    return l;
}
const Logger& Log::policy() {
    static const Logger l("policy");
    return l;
}
const Logger& Log::migration() {
    static const Logger l("migration");
    return l;
}
const Logger& Log::widgets() {
    static const Logger l("widgets");
    return l;
}
const Logger& Log::notch() {
    static const Logger l("notch");
    return l;
}

const Logger& Log::category(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
    std::lock_guard lock(mutex);
    auto it = loggers.find(name);
    if (it == loggers.end()) it = loggers.emplace(std::string(name), std::make_unique<Logger>(std::string(name))).first;
    return *it->second;
}

void Log::setSink(Sink newSink) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

void Log::clearSink() { setSink(nullptr); }

}  // namespace corvane
