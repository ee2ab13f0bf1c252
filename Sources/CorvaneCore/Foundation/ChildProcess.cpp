#include "Foundation/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "Foundation/AtomicFile.hpp"

extern char** environ;

namespace corvane::process {

namespace {

using Clock = ChildProcess::Clock;

constexpr size_t kRunOutputLimit = 1u << 20;

std::vector<char*> argumentPointers(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

struct Attributes {
    posix_spawnattr_t attributes;
    Attributes() { posix_spawnattr_init(&attributes); }
    ~Attributes() { posix_spawnattr_destroy(&attributes); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// Children start with default signal handling and an empty mask, whatever this process set, in a
// process group (or a session) of their own.
void prepareAttributes(Attributes& attributes, bool newSession) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (newSession) {
        flags |= POSIX_SPAWN_SETSID;
    } else {
        posix_spawnattr_setpgroup(&attributes.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes.attributes, flags);
}

// Moves a descriptor above the standard three (close-on-exec kept), so that wiring the child's
// standard streams with dup2 can never overwrite another pipe end when our own 0, 1 or 2 were closed.
UniqueFd aboveStandardStreams(int fd) {
    if (fd < 0 || fd > 2) return UniqueFd(fd);
    UniqueFd low(fd);
    return UniqueFd(::fcntl(low.get(), F_DUPFD_CLOEXEC, 3));
}

// A close-on-exec pipe with both ends above the standard streams; false (errno set) on failure.
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd = aboveStandardStreams(ends[0]);
    writeEnd = aboveStandardStreams(ends[1]);
    return readEnd && writeEnd;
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

void appendLimited(std::string& output, const char* bytes, size_t count, size_t limit) {
    if (output.size() < limit) output.append(bytes, std::min(count, limit - output.size()));
}

// Linux has no per-descriptor "no SIGPIPE" flag for pipes: while this object lives, SIGPIPE is
// blocked for the calling thread, and one raised by our writes is taken off the thread afterwards,
// so writing to a child that has already exited fails with EPIPE instead of ending the process.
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

// Reaps the child; its wait status, or nullopt when it was reaped elsewhere (SIGCHLD ignored).
std::optional<int> reap(pid_t pid) {
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) return std::nullopt;
    return status;
}

// Reads whatever is available right now, up to end of file or an empty pipe.
void drainAvailable(int fd, std::string& output, size_t limit) {
    std::array<char, 65536> buffer;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            appendLimited(output, buffer.data(), static_cast<size_t>(n), limit);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace

ChildProcess::ChildProcess(pid_t pid, UniqueFd input, UniqueFd output) noexcept
    : pid_(pid), input_(std::move(input)), output_(std::move(output)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      grace_(other.grace_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        ChildProcess abandoned(std::move(*this));
        pid_ = std::exchange(other.pid_, -1);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        grace_ = other.grace_;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    input_.reset();
    output_.reset();
    stopGroup(SIGKILL);
    reap(pid_);
}

void ChildProcess::stopGroup(int signal) const {
    // The child leads its own group (or session); until it is reaped that id cannot be reused.
    if (pid_ > 0) ::kill(-pid_, signal);
}

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& arguments, const SpawnOptions& options,
                                                std::string* error) {
    auto failed = [error](int code) -> std::optional<ChildProcess> {
        if (error) *error = std::strerror(code);
        return std::nullopt;
    };
    if (arguments.empty()) {
        if (error) *error = "no program";
        return std::nullopt;
    }
    UniqueFd childInput, inputWriter, outputReader, childOutput;
    if (options.pipeInput && !makePipe(childInput, inputWriter)) return failed(errno);
    if (options.pipeOutput && !makePipe(outputReader, childOutput)) return failed(errno);

    // Every other descriptor of ours is close-on-exec, so the child gets exactly these three.
    FileActions files;
    if (childInput)
        posix_spawn_file_actions_adddup2(&files.actions, childInput.get(), STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (childOutput)
        posix_spawn_file_actions_adddup2(&files.actions, childOutput.get(), STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&files.actions, options.workingDirectory.c_str());
    Attributes attributes;
    prepareAttributes(attributes, options.newSession);

    auto pointers = argumentPointers(arguments);
    std::vector<std::string> environment;
    std::vector<char*> environmentPointers;
    char** childEnvironment = environ;
    if (!options.environment.empty()) {
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view text(*entry);
            bool replaced = std::any_of(options.environment.begin(), options.environment.end(), [&](const auto& pair) {
                return text.size() > pair.first.size() && text.starts_with(pair.first) &&
                       text[pair.first.size()] == '=';
            });
            if (!replaced) environment.emplace_back(text);
        }
        for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
        for (auto& entry : environment) environmentPointers.push_back(entry.data());
        environmentPointers.push_back(nullptr);
        childEnvironment = environmentPointers.data();
    }
    pid_t pid = 0;
    int spawned =
        ::posix_spawnp(&pid, pointers[0], &files.actions, &attributes.attributes, pointers.data(), childEnvironment);
    if (spawned != 0) return failed(spawned);
    ChildProcess child(pid, std::move(inputWriter), std::move(outputReader));
    child.grace_ = options.terminationGrace;
    return child;
}

RunResult ChildProcess::finish(std::string_view input, Clock::time_point deadline, size_t outputLimit) {
    RunResult result;
    if (pid_ <= 0) return result;
    exchange(input, deadline, outputLimit, result);
    if (!result.timedOut && !waitForExit(pid_, deadline)) result.timedOut = true;
    if (result.timedOut) {
        stopGroup(SIGTERM);
        waitForExit(pid_, Clock::now() + grace_);
        stopGroup(SIGKILL);
        // What the group wrote before it was stopped still counts.
        if (output_ && !result.readFailed) drainAvailable(output_.get(), result.output, outputLimit);
    }
    output_.reset();
    auto status = reap(std::exchange(pid_, -1));
    if (!result.timedOut && status && WIFEXITED(*status)) result.exitStatus = WEXITSTATUS(*status);
    return result;
}

void ChildProcess::exchange(std::string_view input, Clock::time_point deadline, size_t outputLimit, RunResult& result) {
    std::optional<SigpipeBlock> sigpipe;
    if (input_) {
        sigpipe.emplace();
        setNonBlocking(input_.get());
        if (input.empty()) input_.reset();
    }
    if (output_) setNonBlocking(output_.get());
    // With its output piped the child is done talking when it closes that; otherwise once it has
    // taken its input.
    const bool collecting = output_.valid();
    size_t written = 0;
    while (collecting ? output_.valid() : input_.valid()) {
        int wait = millisecondsUntil(deadline);
        if (wait == 0) {
            result.timedOut = true;
            break;
        }
        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        pollfd* readable = nullptr;
        pollfd* writable = nullptr;
        if (output_) {
            fds[count] = {output_.get(), POLLIN, 0};
            readable = &fds[count++];
        }
        if (input_) {
            fds[count] = {input_.get(), POLLOUT, 0};
            writable = &fds[count++];
        }
        int ready = ::poll(fds.data(), count, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            result.readFailed = true;  // the output can no longer be waited for
            break;
        }
        if (writable && writable->revents != 0) writeSome(input, written);
        if (readable && readable->revents != 0 && !readSome(result.output, outputLimit)) {
            result.readFailed = true;
            break;
        }
    }
    input_.reset();
}

void ChildProcess::writeSome(std::string_view input, size_t& written) {
    ssize_t n = ::write(input_.get(), input.data() + written, input.size() - written);
    if (n > 0) written += static_cast<size_t>(n);
    // A child that stopped reading (EPIPE) just does not get the rest of its input.
    if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) input_.reset();
}

bool ChildProcess::readSome(std::string& output, size_t outputLimit) {
    std::array<char, 65536> buffer;
    ssize_t n = ::read(output_.get(), buffer.data(), buffer.size());
    if (n > 0)
        appendLimited(output, buffer.data(), static_cast<size_t>(n), outputLimit);
    else if (n == 0)
        output_.reset();
    else if (errno != EAGAIN && errno != EINTR)
        return false;
    return true;
}

void ChildProcess::detach() {
    input_.reset();
    output_.reset();
    pid_t pid = std::exchange(pid_, -1);
    if (pid <= 0) return;
    // The child is ours until it ends; a small waiter keeps it from lingering as a zombie.
    std::thread([pid] { reap(pid); }).detach();
}

std::optional<RunResult> run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                             const std::filesystem::path& workingDirectory) {
    SpawnOptions options;
    options.workingDirectory = workingDirectory;
    options.pipeOutput = true;
    auto child = ChildProcess::start(arguments, options);
    if (!child) return std::nullopt;
    return child->finish({}, Clock::now() + timeout, kRunOutputLimit);
}

bool spawnDetached(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                   std::string* error) {
    SpawnOptions options;
    options.workingDirectory = workingDirectory;
    options.newSession = true;
    auto child = ChildProcess::start(arguments, options, error);
    if (!child) return false;
    child->detach();
    return true;
}

std::optional<std::filesystem::path> findProgram(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        if (::access(std::string(name).c_str(), X_OK) == 0) return std::filesystem::path(name);
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string_view::npos) end = folders.size();
        auto folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<pid_t> parentOf(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    auto stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // The command name may hold spaces and parentheses: the fields after it follow the last ")".
    auto close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    const char* rest = stat->c_str() + close + 1;
    char state = 0;
    long parent = 0;
    if (std::sscanf(rest, " %c %ld", &state, &parent) != 2 || parent < 0) return std::nullopt;
    return static_cast<pid_t>(parent);
}

std::vector<pid_t> lineage(pid_t pid) {
    std::vector<pid_t> out;
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        out.push_back(pid);
        auto parent = parentOf(pid);
        if (!parent) break;
        pid = *parent;
    }
    return out;
}

std::optional<std::string> environmentOf(pid_t pid, std::string_view name) {
    if (pid <= 0 || name.empty()) return std::nullopt;
    auto environment = readWholeFile("/proc/" + std::to_string(pid) + "/environ");
    if (!environment) return std::nullopt;
    std::string prefix = std::string(name) + "=";
    size_t start = 0;
    while (start < environment->size()) {
        size_t end = environment->find('\0', start);
        if (end == std::string::npos) end = environment->size();
        std::string_view entry(environment->data() + start, end - start);
        if (entry.starts_with(prefix)) return std::string(entry.substr(prefix.size()));
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace corvane::process
