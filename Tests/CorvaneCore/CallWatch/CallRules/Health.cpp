/*
 * Feeds a script to one CallChannelHealth value and prints its three flags after each `call` or
 * `room` line. The value lives through the whole run, so a result can depend on the lines before
 * it and their order matters. An `input` line only works out the microphone's last input from
 * three times and leaves that value alone. The first line that can't be read ends the run with
 * status 2.
 */
#include <ostream>

#include "Audio/CallChannelHealth.hpp"
#include "CallRulesCommand.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::healthscript {
namespace {

using namespace watch;

// "since/lastInput/lastSpeech/heard", each time "-" when none.
CallChannelHealth::Side side(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    // Cuts at each slash and keeps empty parts; the text after the last slash is added below the
    // loop. "5/9/-/yes" gives four parts, while "5/9/-" gives three and is rejected.
    for (size_t slash; (slash = text.find('/', from)) != std::string::npos; from = slash + 1)
        parts.push_back(text.substr(from, slash - from));
    parts.push_back(text.substr(from));
    if (parts.size() != 4) throw BadLine{"a side is since/lastInput/lastSpeech/heard: " + text};
    return {optionalTime(parts[0]), optionalTime(parts[1]), optionalTime(parts[2]), flag(parts[3])};
}

// Printed after every update, even when no flag changed, so each `call` or `room` line has one
// line of output.
void print(std::ostream& out, Date now, const CallChannelHealth& health) {
    out << show(now) << " yoursMissing=" << show(health.yoursMissing) << " theirsMissing=" << show(health.theirsMissing)
        << " theirsNotAllowed=" << show(health.theirsNotAllowed) << "\n";
}

// One health value kept over the whole script, as the controller keeps it over a recording:
//   call <now> yours=<side> theirs=<side> [muted=yes]
//   room <now> mic=<side>
//   input lastBuffer=<t> lastSound=<t> started=<t>     (the microphone's lastInput)
int run(const Script& script, std::ostream& out, std::ostream& err) {
    CallChannelHealth health;
    // The try block is the loop's whole body, so both handlers can still name the line that
    // failed.
    for (const auto& text : script.lines) try {
            const auto line = parse(text);
            const auto& kind = line.words.at(0);
            if (kind == "call") {
                const Date now = time(line.words.at(1));
                // A call passes two sides and the muted flag, which is "no" when left out; a room
                // uses the overload with a single microphone side.
                health.update(side(value(line, "yours")), side(value(line, "theirs")),
                              flag(valueOr(line, "muted", "no")), now);
                print(out, now, health);
            } else if (kind == "room") {
                const Date now = time(line.words.at(1));
                health.update(side(value(line, "mic")), now);
                print(out, now, health);
            } else if (kind == "input") {
                out << "input "
                    << show(CallChannelHealth::microphoneInput(optionalTime(value(line, "lastBuffer")),
                                                               optionalTime(value(line, "lastSound")),
                                                               optionalTime(value(line, "started"))))
                    << "\n";
            } else {
                throw BadLine{"unknown line"};
            }
        } catch (const BadLine& bad) {
            err << "health: " << bad.message << ": " << text << "\n";
            // words.at() throws this when a word is missing, as when the time after `call` is left
            // out. It is not a BadLine, so it needs its own handler to end in status 2 as well.
            return 2;
        } catch (const std::out_of_range&) {
            err << "health: too few fields: " << text << "\n";
            return 2;
        }
    return 0;
}

const CallRulesCommand command{"health",
                               "(call <t> yours=S theirs=S [muted=yes] | room <t> mic=S | input lastBuffer= lastSound= "
                               "started=), S = since/lastInput/lastSpeech/heard",
                               run};

}  // namespace
}  // namespace corvane::callrules::healthscript
