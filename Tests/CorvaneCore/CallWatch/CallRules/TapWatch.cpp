#include <ostream>

#include "CallRulesCommand.hpp"
#include "CallWatch/CallTapWatch.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::tapwatchscript {
namespace {

using namespace watch;

// One watch over the script, for the call application `--app=` (its identifier decides whether it
// plays silence between words), driven as the controller drives it once a second:
//   look <now> since=<tap start> sound=<last sound|-> speakers=<yes|no> app=<yes|no> others=<yes|no>
// prints the action, the restart count and which of the two questions the look asked, in order.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    CallTapWatch tapWatch(CallTapWatch::isSilentBetweenWords(argument(script, "app", "us.zoom.Zoom")));
    for (const auto& text : script.lines) try {
            const auto line = parse(text);
            if (line.words.size() != 2 || line.words[0] != "look") throw BadLine{"not a look"};
            const Date now = time(line.words[1]);
            const bool appPlays = flag(valueOr(line, "app", "no"));
            const bool othersPlay = flag(valueOr(line, "others", "no"));
            std::string asked;
            auto ask = [&](const char* name, bool answer) {
                asked += asked.empty() ? name : std::string(",") + name;
                return answer;
            };
            const auto action = tapWatch.look(
                now, time(value(line, "since")), optionalTime(value(line, "sound")), flag(value(line, "speakers")),
                [&] { return ask("app", appPlays); }, [&] { return ask("others", othersPlay); });
            out << show(now) << " " << toString(action) << " restarts=" << tapWatch.restarts
                << " asked=" << (asked.empty() ? "none" : asked) << "\n";
        } catch (const BadLine& bad) {
            err << "tap-watch: " << bad.message << ": " << text << "\n";
            return 2;
        }
    return 0;
}

const CallRulesCommand command{
    "tap-watch", "[--app=ID] (look <t> since=<t> sound=<t|-> speakers=<yes|no> [app=yes] [others=yes])", run};

}  // namespace
}  // namespace corvane::callrules::tapwatchscript
