#pragma once

#include "Support/TestEnvironment.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::test {

// A child process of the test: started with an argument vector, its standard input written and
// closed at once, its standard output collected. The environment is the test's own (the temporary
// home) with the given changes. Killed when the object goes away.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(out_, other.out_);
        std::swap(output_, other.output_);
        std::swap(status_, other.status_);
        return *this;
    }
    ~ChildProcess() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    static ChildProcess start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              const std::string& input = {}, const std::optional<std::filesystem::path>& folder = {},
                              const std::map<std::string, std::optional<std::string>>& changes = {},
                              const std::string& argv0 = {}) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());

        std::vector<std::string> args{argv0.empty() ? program.string() : argv0};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        std::map<std::string, std::string> variables;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            auto eq = entry.find('=');
            if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : changes) {
            if (value)
                variables[name] = *value;
            else
                variables.erase(name);
        }
        std::vector<std::string> entries;
        for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& e : entries) envp.push_back(e.data());
        envp.push_back(nullptr);

        ChildProcess child;
        int result = ::posix_spawn(&child.pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        if (result != 0) {
            ::close(in[1]);
            ::close(out[0]);
            throw std::runtime_error("cannot start " + program.string());
        }
        size_t written = 0;
        while (written < input.size()) {
            ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        ::close(in[1]);
        child.out_ = out[0];
        ::fcntl(child.out_, F_SETFL, O_NONBLOCK);
        return child;
    }

    pid_t pid() const { return pid_; }
    void signal(int number) const {
        if (pid_ > 0 && !status_) ::kill(pid_, number);
    }

    // Whether the process has ended (collecting what it wrote meanwhile).
    bool finished() {
        drain();
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            drain();
            return true;
        }
        return false;
    }
    // The exit status, when it ended normally.
    std::optional<int> exitCode() const {
        if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }
    const std::string& output() {
        drain();
        return output_;
    }

private:
    void drain() {
        if (out_ < 0) return;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n > 0) {
                output_.append(buffer, static_cast<size_t>(n));
                continue;
            }
            if (n == 0) {
                ::close(out_);
                out_ = -1;
            }
            return;
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    std::optional<int> status_;
};

// The real corvane-hook, run as Claude Code runs it, in the given working folder.
struct HookRun {
    static ChildProcess start(const std::string& event, const std::string& json, const std::filesystem::path& folder,
                              const std::string& argv0 = {}) {
        return ChildProcess::start(buildBin() / "corvane-hook", {"--source", "claude-code", "--event", event}, json,
                                   folder, {{"PWD", folder.string()}}, argv0);
    }
};
using HookProcess = ChildProcess;

}  // namespace corvane::test
