/*
 * Starts programs for the tests with posix_spawn and gathers what they write. start() builds the
 * environment, the pipes and the process group; after that, collect() moves data through
 * non-blocking pipe ends whenever a caller polls, waits or asks for output. reap() takes the exit
 * status once and stores it, and the other methods go by that stored status. run() is start()
 * followed by finish(), while tests that talk to a running child use wait(), readLine(), signal()
 * and stop().
 */
#include "Support/ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "Foundation/ChildProcess.hpp"
#include "Support/Wait.hpp"

extern char** environ;

namespace corvane::test {

namespace {

using Clock = std::chrono::steady_clock;

// Setting the descriptor to -1 makes a second call harmless and tells the reading and writing
// functions that this end is done.
void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A pipe whose two ends sit above the standard streams and any report descriptor, so that the
// child's dup2 calls can never overwrite one end with another.
void makePipe(int ends[2]) {
    // pipe2 may return low numbers such as 0 or 3, so both ends are duplicated to the lowest free
    // numbers from 10 up and the first ones closed. This relies on report descriptors below 10. If
    // one duplication fails, the other end stays in the array, and the catch block in start()
    // closes it.
    int made[2];
    if (::pipe2(made, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    for (int i = 0; i < 2; ++i) {
        ends[i] = ::fcntl(made[i], F_DUPFD_CLOEXEC, 10);
        ::close(made[i]);
    }
    if (ends[0] < 0 || ends[1] < 0) throw std::runtime_error("pipe failed");
}

// Starts from this process's environment, or from nothing with emptyEnvironment, and then applies
// the options: a value sets the variable, nullopt removes it. Entries are split at the first
// equals sign, so "A=b=c" gives A the value "b=c".
std::map<std::string, std::string> environmentFor(const ChildOptions& options) {
    std::map<std::string, std::string> variables;
    if (!options.emptyEnvironment) {
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string text = *entry;
            auto equals = text.find('=');
            if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : options.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    return variables;
}

// The program as posix_spawn needs it: a bare name is looked up in the child's own PATH.
std::filesystem::path resolve(const std::filesystem::path& program,
                              const std::map<std::string, std::string>& variables) {
    if (program.native().find('/') != std::string::npos) return program;
    auto path = variables.find("PATH");
    std::string folders = path != variables.end() ? path->second : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        // With "/usr/bin:/bin" the first folder ends at 8 and the second at 13, the length of the
        // text; start then becomes 14 and the loop ends. Empty entries are skipped, and so are
        // folders that happen to bear the program's name.
        size_t end = std::min(folders.find(':', start), folders.size());
        std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
        start = end + 1;
    }
    throw std::runtime_error("cannot find " + program.string() + " in PATH");
}

// Writes what the pipe takes now. A child that closed its input must not end the test with SIGPIPE:
// the signal is held back for this thread and dropped if the write raised it.
void writeSome(int& fd, const std::string& data, size_t& written) {
    // The count of written bytes belongs to the caller, so the next call continues where a full
    // pipe stopped this one. Once all is written the descriptor is closed, which gives the child
    // its end of input; empty input closes it at once.
    if (fd < 0) return;
    sigset_t pipeOnly, previous;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        written = data.size();  // the child will not read the rest
    }
    // The pending signal has to be taken before the old mask returns, or it would be delivered at
    // that moment and end the test program.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
        timespec zero{0, 0};
        ::sigtimedwait(&pipeOnly, nullptr, &zero);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (written == data.size()) closeIfOpen(fd);
}

// Reads what is there now; false once the writer has closed its end (the descriptor is closed).
bool readSome(int& fd, std::string& into) {
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        closeIfOpen(fd);
        return false;
    }
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

// Swapping leaves the other object with what this one held, so a child owned here before is
// stopped when the other object is destroyed.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    std::swap(pid_, other.pid_);
    std::swap(startedAt_, other.startedAt_);
    std::swap(status_, other.status_);
    std::swap(in_, other.in_);
    std::swap(heldInput_, other.heldInput_);
    std::swap(out_, other.out_);
    std::swap(err_, other.err_);
    std::swap(report_, other.report_);
    std::swap(input_, other.input_);
    std::swap(written_, other.written_);
    std::swap(output_, other.output_);
    std::swap(errors_, other.errors_);
    std::swap(reported_, other.reported_);
    return *this;
}

ChildProcess::~ChildProcess() {
    stop();
    closeAll();
}

// Throws when the program cannot be found, a pipe cannot be made or the spawn fails; the
// descriptors opened so far are closed in these cases. The environment and the program are settled
// first, before there is anything to clean up.
ChildProcess ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                 ChildOptions options) {
    auto variables = environmentFor(options);
    std::filesystem::path executable = resolve(program, variables);

    ChildProcess child;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1};
    // The ends that belong to the child must be closed here after the spawn. If this process kept
    // a writing end open, reading would never reach the end of the output.
    auto closeChildEnds = [&] {
        closeIfOpen(in[0]);
        closeIfOpen(out[1]);
        closeIfOpen(err[1]);
        closeIfOpen(report[1]);
    };
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    try {
        if (options.input) {
            makePipe(in);
            ::posix_spawn_file_actions_adddup2(&files, in[0], 0);
        } else {
            ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        }
        for (auto [mode, ends, number] : {std::tuple{options.output, out, 1}, std::tuple{options.errors, err, 2}}) {
            if (mode == ChildOutput::capture) {
                makePipe(ends);
                ::posix_spawn_file_actions_adddup2(&files, ends[1], number);
            } else if (mode == ChildOutput::discard) {
                ::posix_spawn_file_actions_addopen(&files, number, "/dev/null", O_WRONLY, 0);
            }
        }
        if (options.reportFd) {
            makePipe(report);
            ::posix_spawn_file_actions_adddup2(&files, report[1], *options.reportFd);
        }
    } catch (...) {
        ::posix_spawn_file_actions_destroy(&files);
        closeChildEnds();
        for (int fd : {in[1], out[0], err[0], report[0]})
            if (fd >= 0) ::close(fd);
        throw;
    }
    // Nothing else this test program has open reaches the child.
    ::posix_spawn_file_actions_addclosefrom_np(&files, options.reportFd ? std::max(3, *options.reportFd + 1) : 3);
    // The folder is changed before the program is executed, so a relative program path with a
    // slash is taken from that folder.
    if (!options.folder.empty()) ::posix_spawn_file_actions_addchdir_np(&files, options.folder.c_str());

    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    // The child begins with no signal blocked and with default handling, whatever this process has
    // set; a blocked SIGTERM, for instance, would make stop() wait out its grace. Its own process
    // group, numbered like its pid, lets kill(-pid_) reach its descendants as well.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The first argument is the program as the caller named it, not the path found for it, so a
    // bare name stays bare.
    std::vector<std::string> argv{options.argv0.empty() ? program.string() : options.argv0};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp;
    // These pointers go into the strings of argv, which must not grow or change until the spawn is
    // over. The same holds for entries and envp.
    for (auto& argument : argv) argp.push_back(argument.data());
    argp.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    child.startedAt_ = Clock::now();
    int failed = ::posix_spawn(&child.pid_, executable.c_str(), &files, &attributes, argp.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&files);
    ::posix_spawnattr_destroy(&attributes);
    closeChildEnds();
    // Handed over before the failure check, so that the child's destructor closes these ends when
    // the throw leaves this function.
    child.in_ = in[1];
    child.out_ = out[0];
    child.err_ = err[0];
    child.report_ = report[0];
    if (failed != 0) {
        // After a failed spawn the pid means nothing; -1 keeps the destructor from signalling or
        // waiting for some process.
        child.pid_ = -1;
        throw std::runtime_error("cannot start " + executable.string());
    }
    // Non-blocking mode is set on this side alone. The two ends of a pipe have separate flags, so
    // the child still reads and writes in the usual blocking way.
    for (int fd : {child.in_, child.out_, child.err_, child.report_})
        if (fd >= 0) ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // With the reading end gone, the child's next write to its output fails with EPIPE or raises
    // SIGPIPE.
    if (options.closeOutputEarly) closeIfOpen(child.out_);
    // A second descriptor for the same end keeps the child from seeing the end of its input when
    // writeSome closes the first one.
    if (options.keepInputOpen && child.in_ >= 0) child.heldInput_ = ::fcntl(child.in_, F_DUPFD_CLOEXEC, 3);
    if (options.input) {
        child.input_ = std::move(*options.input);
        writeSome(child.in_, child.input_, child.written_);
    }
    return child;
}

ChildRun ChildProcess::run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           ChildOptions options, std::chrono::milliseconds limit) {
    return start(program, arguments, std::move(options)).finish(limit);
}

void ChildProcess::collect() {
    writeSome(in_, input_, written_);
    readSome(out_, output_);
    readSome(err_, errors_);
    readSome(report_, reported_);
}

bool ChildProcess::reap(int options) {
    // A status taken once is kept, since the system gives it out a single time and may reuse the
    // pid afterwards.
    if (pid_ <= 0 || status_) return status_.has_value();
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return false;
    status_ = status;
    return true;
}

// An object without a process counts as finished, so waiting on it ends at once. Output is
// collected again after the reap, because the child may have written between the first read and
// its exit.
bool ChildProcess::finished() {
    if (pid_ <= 0) return true;
    collect();
    if (status_) return true;
    if (!reap(WNOHANG)) return false;
    collect();
    return true;
}

// Gives nothing while no exit has been noticed, and also for a child that a signal ended.
std::optional<int> ChildProcess::exitCode() const {
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
}

// A timeout leaves the child running; it gives nullopt, as does an end by signal, and finished()
// tells the two apart.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    waitUntil([&] { return finished(); }, timeout);
    return exitCode();
}

// Waits for both captured outputs to close and then for the process to end, within one shared
// deadline. A descendant that holds an output open therefore makes the run time out even when the
// program itself has ended.
ChildRun ChildProcess::finish(std::chrono::milliseconds limit) {
    ChildRun run;
    const auto deadline = Clock::now() + limit;
    std::optional<Clock::time_point> endedAt;
    // The input is written while the output is read, so that neither side can block the other.
    while (out_ >= 0 || err_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (out_ >= 0) fds[count++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
        // The input is polled while it is still open. When the child closes its side, poll reports
        // that too, and writeSome then gives up the rest.
        if (in_ >= 0) fds[count++] = {in_, POLLOUT, 0};
        if (::poll(fds, count, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        collect();
    }
    if (!run.timedOut) {
        // The output is closed; the process itself still has until the deadline to end.
        while (!reap(WNOHANG)) {
            if (Clock::now() >= deadline) {
                run.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            collect();
        }
        if (status_) endedAt = Clock::now();
    }
    // On a timeout the whole group is killed, so descendants holding the pipes go too; the
    // blocking reap then leaves no zombie.
    if (run.timedOut && !status_) {
        ::kill(-pid_, SIGKILL);
        reap(0);
    }
    collect();
    closeAll();
    run.seconds = std::chrono::duration<double>(endedAt.value_or(Clock::now()) - startedAt_).count();
    run.out = output_;
    run.err = errors_;
    // A run that timed out gets no exit status. Where the kill ended it, signal holds SIGKILL
    // beside timedOut.
    if (status_ && !run.timedOut && WIFEXITED(*status_)) run.exitStatus = WEXITSTATUS(*status_);
    if (status_ && WIFSIGNALED(*status_)) run.signal = WTERMSIG(*status_);
    return run;
}

void ChildProcess::signal(int number) const {
    // Reaches the process alone, not its group, and does nothing once the status was taken, as the
    // pid may then belong to another process.
    if (pid_ > 0 && !status_) ::kill(pid_, number);
}

// Asks the group to end with SIGTERM, looks every 5 ms until the grace is over, then kills it. The
// last reap blocks, which ends soon because SIGKILL cannot be ignored.
void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    if (!reap(WNOHANG)) {
        ::kill(-pid_, SIGTERM);
        const auto deadline = Clock::now() + grace;
        while (!reap(WNOHANG) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!status_) {
            ::kill(-pid_, SIGKILL);
            reap(0);
        }
    }
    // What the program left behind in its group (a shell's children) goes with it.
    ::kill(-pid_, SIGKILL);
    collect();
}

// Returns a reference to the growing text, so a later call that collects can change what the
// caller holds.
const std::string& ChildProcess::output() {
    collect();
    return output_;
}

const std::string& ChildProcess::errors() {
    collect();
    return errors_;
}

// Takes one line from the report pipe, without its newline. With "ready\nport" buffered it returns
// "ready" and keeps "port" for later. Lines already buffered are still returned after the pipe has
// closed; an unfinished last line is not, and gives nullopt as a timeout does.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto newline = reported_.find('\n'); newline != std::string::npos) {
            std::string line = reported_.substr(0, newline);
            reported_.erase(0, newline + 1);
            return line;
        }
        if (report_ < 0) return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd readable{report_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(left.count())) > 0) readSome(report_, reported_);
    }
}

void ChildProcess::closeAll() {
    closeIfOpen(in_);
    closeIfOpen(heldInput_);
    closeIfOpen(out_);
    closeIfOpen(err_);
    closeIfOpen(report_);
}

bool haveProgram(const std::string& name) { return process::findProgram(name).has_value(); }

}  // namespace corvane::test
