#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The pure pieces of the terminal jump: script texts for the two scriptable terminals, and the
// checks applied to what the agent's environment reports (terminal program, tmux pane), which is
// outside input and never reaches a shell.
namespace TerminalScripts {

// Removes ' " line feed, carriage return, \ ` and $ from a tty or pane before it enters a script.
std::string sanitize(std::string_view text);

// The script that selects the iTerm2 session on `tty`, or only activates iTerm2 without a tty.
std::string itermScript(const std::optional<std::string>& tty);
// The same for Terminal.
std::string terminalScript(const std::optional<std::string>& tty);

// A tmux pane id as tmux writes it: "%" followed by digits.
bool isValidTmuxPane(std::string_view pane);

// The socket path of a TMUX environment value ("<socket>,<server pid>,<session>"), when it names
// an absolute path.
std::optional<std::string> tmuxSocket(std::string_view tmuxVariable);

// A terminal program name as a terminal reports it (TERM_PROGRAM): letters, digits, ".", "_",
// "-", "+" and blanks, at most 64 characters.
bool isValidTerminalProgram(std::string_view program);

// The application a terminal program names: "vscode" → "Code", "iTerm.app" → "iTerm", …
std::string applicationName(std::string_view program);

// The window classes under which that application's windows appear on Linux (compared without
// regard to case): its own name plus the desktop ids known for it.
std::vector<std::string> windowClasses(std::string_view applicationName);

}  // namespace TerminalScripts

}  // namespace corvane
