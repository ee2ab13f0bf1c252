#include <ostream>

#include "CallRulesCommand.hpp"
#include "CallWatch/MuteTimeline.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::mutescript {
namespace {

using namespace watch;

void print(std::ostream& out, const MuteTimeline& timeline) {
    out << "stretches=";
    if (timeline.stretches.empty()) out << "none";
    for (size_t i = 0; i < timeline.stretches.size(); ++i) {
        const auto& stretch = timeline.stretches[i];
        out << (i ? "," : "") << show(stretch.start) << "-" << (stretch.end ? show(*stretch.end) : "open");
    }
    out << " lastLook=" << show(timeline.lastLook) << " muted=" << show(timeline.isMuted()) << "\n";
}

// One timeline over the script, as the mute watcher keeps it:
//   read <t> <yes|no|->   a reading of the mute button; a minute of history is kept, as the
//                         watcher forgets after each reading
//   at <t>                whether a buffer of that moment is muted
int run(const Script& script, std::ostream& out, std::ostream& err) {
    MuteTimeline timeline;
    for (const auto& text : script.lines) try {
            const auto line = parse(text);
            if (line.words.size() == 3 && line.words[0] == "read") {
                const Date at = time(line.words[1]);
                timeline.observe(optionalFlag(line.words[2]), at);
                timeline.forget(at.addingSeconds(-60));
                out << "read " << show(at) << " ";
                print(out, timeline);
            } else if (line.words.size() == 2 && line.words[0] == "at") {
                const Date at = time(line.words[1]);
                out << "at " << show(at) << " muted=" << show(timeline.isMuted(at)) << "\n";
            } else {
                throw BadLine{"unknown line"};
            }
        } catch (const BadLine& bad) {
            err << "mute: " << bad.message << ": " << text << "\n";
            return 2;
        }
    return 0;
}

const CallRulesCommand command{"mute", "(read <t> <yes|no|-> | at <t>)", run};

}  // namespace
}  // namespace corvane::callrules::mutescript
