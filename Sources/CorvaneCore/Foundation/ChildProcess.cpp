#include "Foundation/ChildProcess.hpp"

#include "Foundation/AtomicFile.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace corvane::process {

namespace {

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

// Children start with default signal handling and an empty mask, whatever this process set.
void resetSignals(Attributes& attributes, short extraFlags) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes.attributes, &none);
    posix_spawnattr_setsigdefault(&attributes.attributes, &all);
    posix_spawnattr_setflags(&attributes.attributes,
                             static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extraFlags));
}

}  // namespace

std::optional<RunResult> run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout,
                             const std::filesystem::path& workingDirectory) {
    if (arguments.empty()) return std::nullopt;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;

    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files.actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&files.actions, workingDirectory.c_str());
    Attributes attributes;
    resetSignals(attributes, 0);

    auto pointers = argumentPointers(arguments);
    pid_t pid = 0;
    int failed = ::posix_spawnp(&pid, pointers[0], &files.actions, &attributes.attributes, pointers.data(), environ);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }

    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd readable{pipeEnds[0], POLLIN, 0};
        int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (result.output.size() < (1u << 20)) result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (result.timedOut) ::kill(pid, SIGKILL);

    int status = 0;
    pid_t waited;
    do {
        if (!result.timedOut && std::chrono::steady_clock::now() > deadline) {
            // Output closed but the child lingers: give it the rest of the time, then stop it.
            result.timedOut = true;
            ::kill(pid, SIGKILL);
        }
        waited = ::waitpid(pid, &status, result.timedOut ? 0 : WNOHANG);
        if (waited == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (waited == 0 || (waited < 0 && errno == EINTR));
    if (!result.timedOut && waited == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    return result;
}

bool spawnDetached(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                   std::string* error) {
    if (arguments.empty()) {
        if (error) *error = "no program";
        return false;
    }
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&files.actions, workingDirectory.c_str());
    Attributes attributes;
    resetSignals(attributes, POSIX_SPAWN_SETSID);

    auto pointers = argumentPointers(arguments);
    pid_t pid = 0;
    int failed = ::posix_spawnp(&pid, pointers[0], &files.actions, &attributes.attributes, pointers.data(), environ);
    if (failed != 0) {
        if (error) *error = std::strerror(failed);
        return false;
    }
    // The child is ours until it ends; a small waiter keeps it from lingering as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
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
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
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
