#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"

namespace corvane::test {

// A terminal for an agent's interactive screens: a tmux server of its own (its socket in the
// test's folder), one detached session running the program, keys sent as a person types them and
// the screen read back as text.
class TmuxTerminal {
public:
    TmuxTerminal() = default;
    ~TmuxTerminal();
    TmuxTerminal(const TmuxTerminal&) = delete;
    TmuxTerminal& operator=(const TmuxTerminal&) = delete;

    // Starts `program arguments` in `folder` with exactly `environment` (tmux passes its own
    // environment on, so the session's is set whole). False with why() when tmux fails.
    bool start(const std::filesystem::path& socket, const std::filesystem::path& folder,
               const EnvironmentChanges& environment, const std::vector<std::string>& command);
    const std::string& why() const { return why_; }
    // tmux send-keys: each argument is a key name ("Enter", "Down") or literal text.
    void send(const std::vector<std::string>& keys);
    // The visible screen as text.
    std::string screen();
    // Waits until the screen shows `text`; the screen last read goes into *seen.
    bool waitForText(const std::string& text, std::chrono::milliseconds timeout, std::string* seen = nullptr);
    // Sends `keys` and waits until the screen shows `wanted`. An agent can draw a screen before
    // it reads keys, so on a busy machine the first keys may be lost: while the screen still
    // shows `asking` a few seconds later, they are sent again.
    bool answer(const std::vector<std::string>& keys, const std::string& asking, const std::string& wanted,
                std::chrono::milliseconds timeout, std::string* seen = nullptr);
    void stop();

private:
    ChildRun tmux(std::vector<std::string> arguments);

    std::filesystem::path socket_;
    EnvironmentChanges environment_;
    std::string why_;
    bool started_ = false;
};

}  // namespace corvane::test
