/*
 * Spawns a program with its three standard streams on pipes and serves them all from a single poll
 * loop until both outputs close or the limit passes. It then waits for the process, killing it at
 * the deadline, and turns its status into a ToolRun. SIGPIPE is blocked in the calling thread from
 * before the loop until the process is reaped, and the earlier mask is then put back.
 */
#include "Support/ToolProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

// Passed to both spawn calls, so the tool sees the variables as the test has set them at that
// moment.
extern char** environ;

namespace corvane::test {

namespace {

// The -1 left behind marks a stream as finished: the poll loop skips it, and closing it again does
// nothing.
void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const ToolOptions& options) {
    // Close-on-exec keeps these descriptors out of other programs started meanwhile. The copies
    // that dup2 makes on 0, 1 and 2 do not carry the flag, so the tool keeps those.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The tool starts with its three standard streams only, whatever this process inherited.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for the
    // tool.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv;
    argv.push_back(options.throughPath ? program.filename().string() : program.string());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // Taken only once argv is complete, since growing the vector could move the strings and leave
    // these pointers dangling.
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // Through PATH only the file name is used; the folder part of `program` plays no role.
    int spawned = options.throughPath
                      ? ::posix_spawnp(&pid, program.filename().c_str(), &actions, &attributes, pointers.data(), environ)
                      : ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The spawn calls return an error number rather than setting errno. The tool's pipe ends are
    // already closed here in either case: a write end kept open would stop the reads from ever
    // meeting end of file.
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + program.string());
    }
    if (options.closeOutputEarly) closeIfOpen(out[0]);

    // The input is written whole by a helper so that a large input cannot dead-lock with output.
    ToolRun run;
    // Fed from the same loop that drains the outputs. The descriptor is non-blocking, so a full
    // pipe makes write return instead of stalling the reads. Empty input closes it at once and the
    // tool meets end of file.
    int inputFd = in[1];
    size_t written = 0;
    ::fcntl(inputFd, F_SETFL, O_NONBLOCK);
    if (options.input.empty()) closeIfOpen(inputFd);
    auto deadline = start + options.limit;
    std::array<char, 65536> buffer;
    // Writing to a tool that has closed its input would otherwise end the test process; with
    // SIGPIPE blocked, write fails with EPIPE and the signal stays pending.
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    while (out[0] >= 0 || err[0] >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd fds[3];
        int count = 0;
        if (out[0] >= 0) fds[count++] = {out[0], POLLIN, 0};
        if (err[0] >= 0) fds[count++] = {err[0], POLLIN, 0};
        if (inputFd >= 0) fds[count++] = {inputFd, POLLOUT, 0};
        // After an interrupted poll the revents are still the zeros set above, so the pass below
        // does nothing and the loop polls again with the time left.
        if (::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < count; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inputFd) {
                ssize_t n = ::write(inputFd, options.input.data() + written, options.input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                // A short write resumes at `written`: if 65536 of 100000 bytes went in, the next
                // write starts at 65536. Closing after the last byte is what gives the tool its
                // end of file.
                if ((n < 0 && errno != EAGAIN) || written == options.input.size()) closeIfOpen(inputFd);
                continue;
            }
            ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                (fds[i].fd == out[0] ? run.out : run.err).append(buffer.data(), static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                closeIfOpen(fds[i].fd == out[0] ? out[0] : err[0]);
            }
        }
    }
    closeIfOpen(inputFd);
    closeIfOpen(out[0]);
    closeIfOpen(err[0]);
    // After a time-out in the loop the process is killed at once; otherwise it is polled every
    // millisecond, because closed outputs do not mean it has exited.
    int status = 0;
    if (run.timedOut) {
        ::kill(pid, SIGKILL);
    } else {
        // Output closed; the process itself still gets until the deadline to end.
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                run.timedOut = true;
                ::kill(pid, SIGKILL);
                break;
            }
            ::usleep(1000);
        }
    }
    // A killed process still has to be reaped, or it would stay a zombie.
    if (run.timedOut) ::waitpid(pid, &status, 0);
    sigset_t pending;
    sigpending(&pending);
    // The pending SIGPIPE is consumed while still blocked; restoring the mask first would deliver
    // it.
    if (sigismember(&pending, SIGPIPE)) {
        timespec zero{0, 0};
        ::sigtimedwait(&pipeOnly, nullptr, &zero);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Exit code 3 gives exitStatus 3 and signal 0. A run killed at the limit keeps -1 and reports
    // SIGKILL as its signal.
    if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

}  // namespace corvane::test
