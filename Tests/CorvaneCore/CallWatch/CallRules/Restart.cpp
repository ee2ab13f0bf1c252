#include <ostream>

#include "Audio/CallChannelHealth.hpp"
#include "CallRulesCommand.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::restartscript {
namespace {

using namespace watch;

// One restart value over the script, as for one recording's microphone:
//   look <now> started=<t> input=<t> [device=changed]
// prints whether to start the microphone again now, then the wait and the last try.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    MicRestart restart;
    for (const auto& text : script.lines) try {
            const auto line = parse(text);
            if (line.words.size() != 2 || line.words[0] != "look") throw BadLine{"not a look"};
            const Date now = time(line.words[1]);
            const bool again =
                restart.shouldRestart(now, optionalTime(value(line, "started")), optionalTime(value(line, "input")),
                                      valueOr(line, "device", "same") == "changed");
            out << show(now) << " restart=" << show(again) << " wait=" << show(restart.wait)
                << " lastTry=" << show(restart.lastTry) << "\n";
        } catch (const BadLine& bad) {
            err << "restart: " << bad.message << ": " << text << "\n";
            return 2;
        }
    return 0;
}

const CallRulesCommand command{"restart", "(look <t> started=<t|-> input=<t|-> [device=changed])", run};

}  // namespace
}  // namespace corvane::callrules::restartscript
