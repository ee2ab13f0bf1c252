#include "StatusLine/StatusLineBridge.hpp"

#include "Foundation/Date.hpp"
#include "Foundation/JsonWriter.hpp"
#include "SessionNames/SessionNameCache.hpp"
#include "Wire/Base64.hpp"
#include "Wire/UTF8.hpp"
#include "StatusLine/UsageSnapshot.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>

extern char** environ;

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;

// How long the chained command's group gets between SIGTERM and SIGKILL.
constexpr auto kTerminationGrace = std::chrono::milliseconds(100);

class Descriptor final {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Moves a descriptor above the standard three (close-on-exec kept), so that wiring the child's
// standard streams with dup2 can never overwrite another pipe end when our own 0, 1 or 2 were closed.
int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

bool makePipe(Descriptor& readEnd, Descriptor& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd.reset(aboveStandardStreams(ends[0]));
    writeEnd.reset(aboveStandardStreams(ends[1]));
    return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

void setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<long long>(left, INT_MAX));
}

// Linux has no per-descriptor "no SIGPIPE" flag for pipes: while this object lives, SIGPIPE is
// blocked for the calling thread, and one raised by our writes is taken off the thread afterwards,
// so writing to a command that has already exited fails with EPIPE instead of ending the process.
class SigpipeBlock final {
public:
    SigpipeBlock() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        wasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    ~SigpipeBlock() {
        if (!wasPending_) {
            sigset_t pending;
            sigemptyset(&pending);
            if (::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
                timespec zero{0, 0};
                ::sigtimedwait(&pipeOnly_, nullptr, &zero);
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t pipeOnly_;
    sigset_t previous_;
    bool wasPending_ = false;
};

// Whether the child has ended, without reaping it: an unreaped child keeps its pid, and with it its
// process group id, from being reused, so signalling the group stays safe.
bool hasExited(pid_t pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
    return info.si_pid == pid;
}

// Waits, without reaping, until the child ends or the deadline passes; true when it ended.
bool waitForExit(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        if (hasExited(pid)) return true;
        int left = millisecondsUntil(deadline);
        if (left == 0) return false;
        ::poll(nullptr, 0, std::min(left, 5));
    }
}

// Reads whatever is available right now, up to end of file or an empty pipe.
void drainAvailable(int fd, std::string& output) {
    std::array<char, 65536> buffer;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            output.append(buffer.data(), static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

Clock::time_point deadlineAfter(double seconds) {
    if (!(seconds > 0)) return Clock::now();
    // A day is far beyond any status line and keeps the arithmetic clear of overflow.
    seconds = std::min(seconds, 86400.0);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

std::string StatusLineBridge::process(std::string_view input, const std::filesystem::path& cacheURL,
                                      const std::filesystem::path& namesURL,
                                      const std::optional<std::string>& chainCommandB64, double timeout) noexcept {
    try {
        Date now = Date::now();
        if (auto snapshot = UsageSnapshot::parse(input, now)) {
            try {
                snapshot->save(cacheURL);
            } catch (...) {
                // The status line must keep working without the application's usage file.
            }
        }

        if (auto root = parseJson(input); root && root->is_object()) {
            auto id = root->find("session_id");
            auto name = root->find("session_name");
            if (id != root->end() && id->is_string() && name != root->end() && name->is_string() &&
                !name->get_ref<const std::string&>().empty())
                SessionNameCache::record(id->get<std::string>(), name->get<std::string>(), now, namesURL);
        }

        if (!chainCommandB64) return {};
        auto command = Base64::decode(*chainCommandB64);
        if (!command || !isValidUTF8(*command)) return {};
        // A NUL would silently cut the command short; such a value is not a command we wrote.
        if (command->find('\0') != std::string::npos) return {};
        return run(*command, input, timeout).value_or(std::string());
    } catch (...) {
        return {};
    }
}

std::optional<std::string> StatusLineBridge::run(const std::string& command, std::string_view input, double timeout) {
    Descriptor childInput, inputWriter, outputReader, childOutput;
    if (!makePipe(childInput, inputWriter) || !makePipe(outputReader, childOutput)) return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    // Every other descriptor of ours is close-on-exec, so the shell gets exactly these three.
    ::posix_spawn_file_actions_adddup2(&actions, childInput.get(), STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, childOutput.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t defaults, unblocked;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&unblocked);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setsigmask(&attributes, &unblocked);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::string shell = "/bin/sh", dashC = "-c", text = command;
    char* arguments[] = {shell.data(), dashC.data(), text.data(), nullptr};
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    childInput.reset();
    childOutput.reset();
    if (spawned != 0) return std::nullopt;

    const auto deadline = deadlineAfter(timeout);
    std::string output;
    bool readFailed = false;
    bool timedOut = false;
    {
        SigpipeBlock sigpipe;
        setNonBlocking(inputWriter.get());
        setNonBlocking(outputReader.get());
        size_t written = 0;
        if (input.empty()) inputWriter.reset();
        std::array<char, 65536> buffer;
        for (;;) {
            int wait = millisecondsUntil(deadline);
            if (wait == 0) {
                timedOut = true;
                break;
            }
            pollfd fds[2] = {{outputReader.get(), POLLIN, 0}, {inputWriter.get(), POLLOUT, 0}};
            nfds_t count = inputWriter.get() >= 0 ? 2 : 1;
            int ready = ::poll(fds, count, wait);
            if (ready < 0) {
                if (errno == EINTR) continue;
                readFailed = true;
                break;
            }
            if (ready == 0) continue;
            if (count == 2 && fds[1].revents != 0) {
                ssize_t n = ::write(inputWriter.get(), input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                // A command that stopped reading (EPIPE) just does not get the rest of its input.
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) inputWriter.reset();
            }
            if (fds[0].revents != 0) {
                ssize_t n = ::read(outputReader.get(), buffer.data(), buffer.size());
                if (n > 0) {
                    output.append(buffer.data(), static_cast<size_t>(n));
                } else if (n == 0) {
                    break;
                } else if (errno != EAGAIN && errno != EINTR) {
                    readFailed = true;
                    break;
                }
            }
        }
        inputWriter.reset();
    }

    if (!timedOut && !waitForExit(pid, deadline)) timedOut = true;
    if (timedOut) {
        ::kill(-pid, SIGTERM);
        waitForExit(pid, Clock::now() + kTerminationGrace);
        ::kill(-pid, SIGKILL);
        if (!readFailed) drainAvailable(outputReader.get(), output);
    }
    outputReader.reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (readFailed) return std::string();
    return output;
}

}  // namespace corvane
