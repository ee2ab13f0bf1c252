/*
 * For each script line, asks CallLanguageFollow which speech module and locale should listen for
 * the language code at its start, and prints the choice or "none". The options of the command line
 * serve as defaults for all lines.
 */
#include <ostream>
#include <sstream>

#include "CallRulesCommand.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"

namespace corvane::callrules::listenerscript {
namespace {

std::vector<std::string> identifiers(const std::string& joined) {
    std::vector<std::string> out;
    std::stringstream in(joined);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// One language code a line, with the modules' locales and the locales to stay near; options on a
// line win over those of the command line:
//   <code> [--speech=ID,…] [--dictation=ID,…] [--near=ID,…]
int run(const Script& script, std::ostream& out, std::ostream& err) {
    for (const auto& line : script.lines) {
        const auto words = fields(line);
        // Starts again from the command line's arguments for each line, so one line's options do
        // not leak into the next. The line's own are appended after them.
        Script options{script.arguments, {}};
        for (size_t i = 1; i < words.size(); ++i) {
            // Searching backwards from position zero can match only at the start, so this tests
            // for the "--" prefix. An equals sign is needed too: "--near=" passes and gives an
            // empty list, while "--near" ends the run.
            if (words[i].rfind("--", 0) != 0 || words[i].find('=') == std::string::npos) {
                err << "listener: not an option: " << words[i] << "\n";
                return 2;
            }
            options.arguments.push_back(words[i]);
        }
        const auto speech = identifiers(argument(options, "speech", ""));
        const auto dictation = identifiers(argument(options, "dictation", ""));
        const auto near = identifiers(argument(options, "near", ""));
        const auto chosen = CallLanguageFollow::listener(words[0], speech, dictation, near);
        out << words[0] << ": ";
        if (chosen)
            out << chosen->identifier << " " << CallLanguageFollow::rawValue(chosen->module);
        else
            out << "none";
        out << "\n";
    }
    return 0;
}

const CallRulesCommand command{"listener", "[--speech=ID,…] [--dictation=ID,…] [--near=ID,…] (CODE [--key=…])", run};

}  // namespace
}  // namespace corvane::callrules::listenerscript
