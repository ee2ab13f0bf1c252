/*
 * Routes each log line to one of three places: an installed sink, else a replacement system
 * writer, else syslog. The sink and writer share one mutex, while two atomics let Logger::log drop
 * unwanted debug lines before taking it. The syslog connection is probed and opened on the first
 * line that gets that far, and the outcome is kept for the life of the process. Shared state and
 * the named loggers sit in function-local statics, so logging works even during another file's
 * static initialization.
 */
#include "Foundation/Log.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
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

// Set while a sink is installed, so that a filtered debug line costs no lock.
std::atomic<bool>& sinkInstalled() {
    static std::atomic<bool> installed{false};
    return installed;
}

std::atomic<bool>& debugSwitch() {
    // The environment is read only on first use; after that only setDebugEnabled changes the
    // switch.
    static std::atomic<bool> on{std::getenv("CORVANE_DEBUG") != nullptr};
    return on;
}

// Read and written only under sinkMutex, like the sink.
Log::SystemWriter& systemWriter() {
    static Log::SystemWriter w;
    return w;
}

// Whether the system log's socket takes datagrams at all. Without one, glibc's syslog() tries to
// connect again on every call; asked once here, such a process simply logs nothing.
bool systemLogReachable() {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, _PATH_LOG, sizeof(address.sun_path) - 1);
    // Connecting a datagram socket sends nothing; it succeeds only if a datagram socket is bound
    // at that path.
    const bool reachable = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return reachable;
}

// Opens the connection once, at once (LOG_NDELAY); false when there is no system log to write to.
bool openSystemLog() {
    // A failed probe is remembered too, so a log service that starts later is not picked up.
    static const bool open = [] {
        if (!systemLogReachable()) return false;
        // No LOG_PERROR and no LOG_CONS: nothing may ever reach a terminal or standard error.
        ::openlog("com.corvane.app", LOG_PID | LOG_NDELAY, LOG_USER);
        return true;
    }();
    return open;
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

bool Logger::debugOn() const noexcept {
    return debugSwitch().load(std::memory_order_relaxed) || sinkInstalled().load(std::memory_order_relaxed);
}

void Logger::log(LogLevel level, std::string_view message) const noexcept {
    if (level == LogLevel::debug && !debugOn()) return;
    try {
        {
            // Held while the sink or writer runs, so their calls never overlap; neither may log or
            // call setSink, as the mutex is not recursive.
            std::lock_guard lock(sinkMutex());
            if (sink()) {
                sink()(category_, level, message);
                return;
            }
            // Needed again because debugOn also passes when only a sink is installed, and that
            // sink may have been cleared before the lock was taken.
            if (level == LogLevel::debug && !Log::debugEnabled()) return;
            if (systemWriter()) {
                systemWriter()(level, "[" + category_ + "] " + std::string(message));
                return;
            }
        }
        // Reached with the mutex released, so a slow syslog does not hold up setSink.
        if (!openSystemLog()) return;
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
    // Entries are never removed and each Logger has its own allocation, so returned references
    // stay valid as the map grows. std::less<> lets find take the string_view without building a
    // string.
    static std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
    std::lock_guard lock(mutex);
    auto it = loggers.find(name);
    if (it == loggers.end()) it = loggers.emplace(std::string(name), std::make_unique<Logger>(std::string(name))).first;
    return *it->second;
}

void Log::setSink(Sink newSink) {
    std::lock_guard lock(sinkMutex());
    // Computed before the move below, which leaves newSink unspecified.
    sinkInstalled().store(static_cast<bool>(newSink));
    sink() = std::move(newSink);
}

bool Log::debugEnabled() noexcept { return debugSwitch().load(std::memory_order_relaxed); }

void Log::setDebugEnabled(bool on) noexcept { debugSwitch().store(on); }

void Log::setSystemWriter(SystemWriter writer) {
    std::lock_guard lock(sinkMutex());
    systemWriter() = std::move(writer);
}

void Log::clearSink() { setSink(nullptr); }

}  // namespace corvane
