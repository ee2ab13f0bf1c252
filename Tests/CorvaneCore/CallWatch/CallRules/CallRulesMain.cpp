/*
 * Picks the subcommand named by the first argument, gathers its options and script lines into a
 * Script, and returns the subcommand's status as the program's own. Subcommands are static objects
 * whose constructors fill a shared registry before main looks there.
 */
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "CallRulesCommand.hpp"

namespace corvane::callrules {
namespace {

// A function-local static is built on first use, so it exists whichever file's static command is
// constructed first. It holds plain pointers and owns nothing.
std::vector<CallRulesCommand*>& registry() {
    static std::vector<CallRulesCommand*> commands;
    return commands;
}

// Carriage returns go too, so scripts with Windows line ends read the same.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

int usage(std::ostream& err) {
    err << "usage: call-rules <command> [--key=value …] [script]\n"
           "  reads one event per line from the script (or standard input); '#' begins a comment;\n"
           "  a first line '# args: --key=value …' adds arguments.\n";
    for (const auto* command : CallRulesCommand::all())
        err << "  " << command->name() << " " << command->usage() << "\n";
    return 2;
}

}  // namespace

CallRulesCommand::CallRulesCommand(std::string name, std::string usage, CommandRun run)
    : name_(std::move(name)), usage_(std::move(usage)), run_(std::move(run)) {
    // Stores the object's own address, so a command must live as long as the program; a copy would
    // not be registered.
    registry().push_back(this);
}

const CallRulesCommand* CallRulesCommand::find(const std::string& name) {
    // If two commands share a name, the one registered first is found.
    for (const auto* command : registry())
        if (command->name() == name) return command;
    return nullptr;
}

std::vector<const CallRulesCommand*> CallRulesCommand::all() {
    std::vector<const CallRulesCommand*> commands(registry().begin(), registry().end());
    // Registration order across files is not fixed by the language, so sorting keeps the usage
    // text stable.
    std::sort(commands.begin(), commands.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
    return commands;
}

std::string argument(const Script& script, const std::string& name, const std::string& fallback) {
    const std::string prefix = "--" + name + "=";
    // Searches from the back so the last value given wins: with --locale=a --locale=b the result
    // is b. main relies on this when it puts the script's own arguments in front.
    for (auto it = script.arguments.rbegin(); it != script.arguments.rend(); ++it)
        if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    return fallback;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string field; in >> field;) out.push_back(field);
    return out;
}

}  // namespace corvane::callrules

int main(int argc, char** argv) {
    using namespace corvane::callrules;
    if (argc < 2) return usage(std::cerr);
    const auto* command = CallRulesCommand::find(argv[1]);
    if (!command) return usage(std::cerr);

    Script script;
    std::string path;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options and the script path may come in any order, but a second path is an error.
        if (arg.rfind("--", 0) == 0)
            script.arguments.push_back(arg);
        else if (path.empty())
            path = arg;
        else
            return usage(std::cerr);
    }

    std::ifstream file;
    if (!path.empty()) {
        file.open(path);
        if (!file) {
            std::cerr << "call-rules: cannot read " << path << "\n";
            return 2;
        }
    }
    std::istream& in = path.empty() ? std::cin : file;
    bool first = true;
    std::vector<std::string> headerArguments;
    for (std::string line; std::getline(in, line); first = false) {
        const auto text = trimmed(line);
        // Must come before the comment test below, which would drop this line. Only the very first
        // line counts, even if it is blank; 7 is the length of "# args:".
        if (first && text.rfind("# args:", 0) == 0) {
            headerArguments = fields(text.substr(7));
            continue;
        }
        if (text.empty() || text.front() == '#') continue;
        script.lines.push_back(text);
    }
    // Arguments given on the command line win over the script's own.
    script.arguments.insert(script.arguments.begin(), headerArguments.begin(), headerArguments.end());
    return command->run(script, std::cout, std::cerr);
}
