#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// What a command-line tool accepts: flags, present or not ("--statusline"), and options that take
// the argument after them as their value ("--agent codex").
struct CommandLineSyntax {
    std::vector<std::string> flags;
    std::vector<std::string> options;
};

// An argument that starts with "-" and is neither a flag nor an option of the tool.
struct CommandLineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A tool's arguments read against its syntax, the same way for corvane-hook and corvane-setup.
//
// A flag or option name counts wherever it stands, and an option's value is the argument right
// after its first occurrence, whatever that argument looks like ("--event --source" gives the
// event "--source" and still sees "--source"), so a value is never lost to a guess about what it
// meant. An option that is the last argument has no value. Every other argument is positional
// when it does not start with "-" (a lone "-" is positional), else an unknown option; the tools
// decide whether an unknown option is an error, since the hook tool must accept whatever an agent
// passes.
class CommandLine final {
public:
    // `argv[0]` is the program and is not an argument.
    CommandLine(int argc, const char* const* argv, CommandLineSyntax syntax);
    CommandLine(std::vector<std::string> arguments, CommandLineSyntax syntax);

    bool has(std::string_view flag) const;
    std::optional<std::string> value(std::string_view option) const;

    // The positional arguments in order (option values excluded).
    const std::vector<std::string>& positionals() const { return positionals_; }
    // The command of a `tool <command> [options]` line: the first argument when it is positional.
    std::optional<std::string> command() const;

    // The unknown options in order, as given.
    const std::vector<std::string>& unknownOptions() const { return unknownOptions_; }
    // Throws CommandLineError naming the first unknown option, if there is one.
    void requireKnownOptions() const;

private:
    struct Given {
        std::string name;
        std::optional<std::string> value;
    };

    bool isFlag(std::string_view argument) const;
    bool isOption(std::string_view argument) const;
    const Given* find(std::string_view name) const;

    CommandLineSyntax syntax_;
    std::vector<Given> given_;  // each flag and option once, at its first occurrence
    std::vector<std::string> positionals_;
    std::vector<std::string> unknownOptions_;
    bool commandGiven_ = false;
};

}  // namespace corvane
