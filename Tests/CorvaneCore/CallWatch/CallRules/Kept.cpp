#include <ostream>

#include "CallNotes/MeetingWords.hpp"
#include "CallRulesCommand.hpp"

namespace corvane::callrules::keptscript {
namespace {

// Each line is one heard line; what the gate keeps is printed, a dropped line prints nothing.
int run(const Script& script, std::ostream& out, std::ostream&) {
    const icu::Locale locale(argument(script, "locale", "en_US").c_str());
    for (const auto& line : script.lines)
        if (auto kept = MeetingWords::kept(line, locale)) out << *kept << "\n";
    return 0;
}

const CallRulesCommand command("kept", "kept [--locale=en_US] [script]: the heard lines a transcript keeps", run);

}  // namespace
}  // namespace corvane::callrules::keptscript
