#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace corvane::callrules {

// One subcommand of the `call-rules` program: it reads its script's lines (comments and blank
// lines already left out) and writes what the rules decide after each to `out`. It returns the
// program's exit status: 0, or 2 for a script it cannot read (the message goes to `err`).
struct Script {
    std::vector<std::string> arguments;  // what follows the subcommand's name, "--key=value" forms
    std::vector<std::string> lines;
};

using CommandRun = std::function<int(const Script&, std::ostream& out, std::ostream& err)>;

// Each subcommand's file registers itself with one static `CallRulesCommand`; the program's main
// finds it by name, so subcommands are added without touching a shared table.
class CallRulesCommand {
public:
    CallRulesCommand(std::string name, std::string usage, CommandRun run);

    static const CallRulesCommand* find(const std::string& name);
    static std::vector<const CallRulesCommand*> all();

    const std::string& name() const { return name_; }
    const std::string& usage() const { return usage_; }
    int run(const Script& script, std::ostream& out, std::ostream& err) const { return run_(script, out, err); }

private:
    std::string name_;
    std::string usage_;
    CommandRun run_;
};

// "--name=value" from the arguments, or `fallback`.
std::string argument(const Script& script, const std::string& name, const std::string& fallback);

// A script line split at runs of spaces and tabs.
std::vector<std::string> fields(const std::string& line);

}  // namespace corvane::callrules
