/*
 * Ties each trace event to the wording of its line and searches a trace file by event. A single
 * table maps an event to its text and says whether that text is the entire line or only its start.
 * The queries reread the file, strip the padding and the seconds, and compare what is left, so
 * nothing is cached between calls.
 */
#include "Support/TraceLines.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <utility>

namespace corvane::test {
namespace {

// Texts may overlap: "kit → " also starts the line of "kit → compact done", so one line can answer
// to several events. `whole` keeps a short text from matching a longer line.
struct EventLine {
    TraceEvent event;
    std::string_view text;
    bool whole;  // the line is the text alone; else the text starts it
};

// The one place that knows how the program words its trace lines.
constexpr std::array kEventLines{
    EventLine{TraceEvent::apply, "apply  ", false},
    EventLine{TraceEvent::islandSides, "slots  ", false},
    EventLine{TraceEvent::widths, "widths lead=", false},
    EventLine{TraceEvent::content, "content → ", false},
    EventLine{TraceEvent::kitMove, "kit → ", false},
    EventLine{TraceEvent::kitCompactDone, "kit → compact done", false},
    EventLine{TraceEvent::kitExpandedDone, "kit → expanded done", false},
    EventLine{TraceEvent::tabAgents, "tab → agents", true},
    EventLine{TraceEvent::tabTray, "tab → tray", true},
    EventLine{TraceEvent::statusMenuShown, "status menu shown", false},
    EventLine{TraceEvent::mainThreadBusy, "main thread busy ", false},
    EventLine{TraceEvent::hover, "hover ", false},
    EventLine{TraceEvent::hoverPanelHovering, "hover panel hovering=true", false},
    EventLine{TraceEvent::hoverPanelEntered, "hover panel hovering=true → entered", true},
    EventLine{TraceEvent::hoverCatcherHovering, "hover catcher hovering=true", false},
    EventLine{TraceEvent::hoverCatcherEntered, "hover catcher hovering=true → entered", true},
    EventLine{TraceEvent::dragTypes, "drag types:", false},
    EventLine{TraceEvent::fileInHand, "file in hand: true", true},
    EventLine{TraceEvent::fileInHandKeptStill, "file in hand: kept through its stillness", true},
    EventLine{TraceEvent::dropBox, "drop box: ", false},
    EventLine{TraceEvent::dropBoxOpen, "drop box: open", true},
    EventLine{TraceEvent::dropBoxOver, "drop box: over", true},
    EventLine{TraceEvent::dropBoxLanded, "drop box: landed", true},
    EventLine{TraceEvent::dropBoxNone, "drop box: none", true},
    EventLine{TraceEvent::dropBoxLetGo, "drop box: none (let go)", true},
    EventLine{TraceEvent::dropBoxOffer, "drop box offer: ", false},
    EventLine{TraceEvent::dropBoxTarget, "drop box target: ", false},
    EventLine{TraceEvent::shelfDragOutBegan, "shelf drag out began", true},
    EventLine{TraceEvent::shelfDragOutAnswered, "shelf drag out answered: ", false},
    EventLine{TraceEvent::shelfDragOutAt, "shelf drag out at ", false},
    EventLine{TraceEvent::shelfDragOutEnded, "shelf drag out ended: ", false},
    EventLine{TraceEvent::shelfTilesChosen, "shelf tiles chosen: ", false},
    EventLine{TraceEvent::shelfTileUnderPointer, "shelf tile under the pointer: ", false},
    EventLine{TraceEvent::topEdgeWatching, "top edge: watching", true},
    EventLine{TraceEvent::topEdgeNotWatching, "top edge: not watching", true},
    EventLine{TraceEvent::topEdgeRevealed, "top edge: revealed", true},
    EventLine{TraceEvent::fullScreenCheck, "full screen check: ", false},
    EventLine{TraceEvent::fullScreenVideo, "full-screen video in front: true", true},
    EventLine{TraceEvent::noFullScreenVideo, "full-screen video in front: false", true},
    EventLine{TraceEvent::layoutDropping, "layout strip: dropping on ", false},
    EventLine{TraceEvent::layoutDropped, "layout strip: dropped on ", false},
    EventLine{TraceEvent::layoutNotDropped, "layout strip: not dropped, ", false},
    EventLine{TraceEvent::layoutReleasedOffTiles, "layout strip: released off the tiles, no drop", true},
    EventLine{TraceEvent::layoutStripClosed, "layout strip: closed without a drop", true},
    EventLine{TraceEvent::galleryShown, "gallery shown: ", false},
    EventLine{TraceEvent::gallerySettled, "gallery settled: ", false},
};

// The search result is used without a check for the end, so every TraceEvent needs its entry in
// kEventLines; a new event is added to the enum and the table together.
const EventLine& eventLine(TraceEvent event) {
    return *std::find_if(kEventLines.begin(), kEventLines.end(),
                         [event](const EventLine& line) { return line.event == event; });
}

}  // namespace

bool isTraceLine(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    // From the dot on, six characters must exist: the dot, two decimals, two blanks and one of
    // text. "12.34  x" has the dot at 2 and its last character at 7, so it passes; "12.34  " falls
    // one short. A number without digits before the dot is refused too.
    if (i == digits || i + 5 >= line.size() || line[i] != '.') return false;
    // The casts matter because the trace holds bytes beyond ASCII, such as those of "→", and
    // isdigit is undefined for a negative char.
    if (!std::isdigit(static_cast<unsigned char>(line[i + 1])) ||
        !std::isdigit(static_cast<unsigned char>(line[i + 2])))
        return false;
    // Exactly two blanks: a third fails the last test, and "1.234  x" fails the first because a
    // digit stands where a blank should.
    return line[i + 3] == ' ' && line[i + 4] == ' ' && !std::isspace(static_cast<unsigned char>(line[i + 5]));
}

std::string_view traceText(TraceEvent event) { return eventLine(event).text; }

bool traceTextIsWhole(TraceEvent event) { return eventLine(event).whole; }

std::vector<std::string> TraceFile::lines(std::string_view prefix) const {
    std::vector<std::string> found;
    // A file that does not exist yet gives no lines, so a test may ask before the program has
    // written any. A last line still being written comes back as far as it goes.
    std::ifstream file(path_);
    std::string line;
    while (std::getline(file, line)) {
        // The search starts at the first character that is not a blank, or the padding would be
        // taken for the separator. In "  1.25  hover x" it starts at 2, finds the two blanks at 6
        // and takes the text from 8. Later double blanks, as in "apply  ", stay in the text.
        const std::size_t text = line.find("  ", line.find_first_not_of(' '));
        // An empty prefix matches every line that has the separator; a line without one is left
        // out.
        if (text != std::string::npos && line.compare(text + 2, prefix.size(), prefix) == 0)
            found.push_back(line.substr(text + 2));
    }
    return found;
}

bool TraceFile::has(TraceEvent event, std::size_t from) const {
    const std::string_view text = traceText(event);
    const bool whole = traceTextIsWhole(event);
    // Every line is read, not just the event's, because `from` counts lines of the whole trace, as
    // count() does.
    const auto all = lines();
    return std::any_of(all.begin() + long(std::min(from, all.size())), all.end(),
                       [&](const std::string& line) { return whole ? line == text : line.starts_with(text); });
}

bool TraceFile::has(TraceEvent event, std::string_view details, std::size_t from) const {
    // The text and details together must equal the line, whatever the table's flag says: "gallery
    // shown: " with details "a" does not match "gallery shown: ab".
    const std::string wanted = std::string(traceText(event)) + std::string(details);
    const auto all = lines();
    return std::find(all.begin() + long(std::min(from, all.size())), all.end(), wanted) != all.end();
}

bool TraceFile::applyReaches(std::string_view fragment, std::size_t from) const {
    // Here `from` counts apply lines only. In a trace of hover, apply, apply, a `from` of 1 means
    // the second apply, which is the third line, so a value from count() does not fit.
    const auto applies = lines(TraceEvent::apply);
    // A `from` past the last apply line skips the loop and answers false, so a test can wait for
    // an apply that has yet to come.
    for (std::size_t i = from; i < applies.size(); ++i)
        if (applies[i].find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace corvane::test
