#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::test {

// Whether a line of the island's trace has its form: the seconds right-aligned with two decimals,
// two blanks, then the text ("^ *[0-9]+\.[0-9]{2}  \S").
bool isTraceLine(const std::string& line);

// The trace's events the program tests wait for. Each stands for the stable start of its line,
// written once in the table of TraceLines.cpp, so a test names the event and never its wording.
enum class TraceEvent {
    apply,                   // "apply  …": one recompute's presentation
    islandSides,             // "slots  …": the resting island's two sides
    widths,                  // "widths lead=…": the sides as the panel measured them
    content,                 // "content → …"
    kitMove,                 // "kit → …": a finished move of the panel
    kitCompactDone,          // the panel came to rest compact
    kitExpandedDone,         // the panel came to rest open
    tabAgents,               // the Agents tab was chosen
    tabTray,                 // the shelf's tab was chosen
    statusMenuShown,         // the tray icon's menu opened
    mainThreadBusy,          // "main thread busy …"
    hover,                   // "hover …": any hover change
    hoverPanelHovering,      // the pointer came over the panel …
    hoverPanelEntered,       // … and it counted as entering
    hoverCatcherHovering,    // the pointer came over the drop catcher …
    hoverCatcherEntered,     // … and it counted as entering
    dragTypes,               // "drag types: …": what a held drag offers
    fileInHand,              // a file is held over the desktop
    fileInHandKeptStill,     // the held file stays held while the pointer rests
    dropBox,                 // "drop box: …": any phase of the drop box
    dropBoxOpen,             // the drop box opened
    dropBoxOver,             // the drag is over a target of the drop box
    dropBoxLanded,           // the drop landed on a target
    dropBoxNone,             // the drop box closed without a drop
    dropBoxLetGo,            // the drop box closed because the drag was let go
    dropBoxOffer,            // "drop box offer: …": the targets offered
    dropBoxTarget,           // "drop box target: …": the target under the pointer
    shelfDragOutBegan,       // a drag out of the shelf began
    shelfDragOutAnswered,    // "shelf drag out answered: …"
    shelfDragOutAt,          // "shelf drag out at X Y": a position the drag out was given
    shelfDragOutEnded,       // "shelf drag out ended: …"
    shelfTilesChosen,        // "shelf tiles chosen: N"
    shelfTileUnderPointer,   // "shelf tile under the pointer: …"
    topEdgeWatching,         // the top edge is watched for a reveal
    topEdgeNotWatching,      // the top edge is watched no more
    topEdgeRevealed,         // the pointer at the top edge revealed the island
    fullScreenCheck,         // "full screen check: …"
    fullScreenVideo,         // a full-screen video is in front
    noFullScreenVideo,       // no full-screen video is in front
    layoutDropping,          // "layout strip: dropping on NAME": a window let go over a tile …
    layoutDropped,           // … was placed there once the drop's delay passed …
    layoutNotDropped,        // … or was not, and why
    layoutReleasedOffTiles,  // a window let go on the strip but off its tiles: no drop
    layoutStripClosed,       // the strip closed, the pointer out of its reach: no drop
    galleryShown,            // "gallery shown: ID": the state gallery shows a state …
    gallerySettled,          // "gallery settled: ID": … and it came to rest
};

// The text of the event's line, or its start where the line goes on with details.
std::string_view traceText(TraceEvent event);
// Whether the event's line is its text whole (else the text is the start of the line).
bool traceTextIsWhole(TraceEvent event);

// The island's trace (hover.log) as the program tests read it: the texts of its lines, after the
// seconds. Read afresh on every call, so a test can wait on it while the program writes.
class TraceFile {
public:
    explicit TraceFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    // The texts of the lines that begin with `prefix`, in order.
    std::vector<std::string> lines(std::string_view prefix = {}) const;
    // The texts of the event's lines.
    std::vector<std::string> lines(TraceEvent event) const { return lines(traceText(event)); }
    // The texts of the event's lines whose details begin with `details`.
    std::vector<std::string> lines(TraceEvent event, std::string_view details) const {
        return lines(std::string(traceText(event)) + std::string(details));
    }
    std::size_t count() const { return lines().size(); }

    // Whether a line from the `from`th on is the event.
    bool has(TraceEvent event, std::size_t from = 0) const;
    // Whether a line from the `from`th on is the event with exactly these details after its text.
    bool has(TraceEvent event, std::string_view details, std::size_t from = 0) const;
    // Whether an apply line from the `from`th apply on holds `fragment`.
    bool applyReaches(std::string_view fragment, std::size_t from = 0) const;

private:
    std::filesystem::path path_;
};

// The trace's questions as a fixture's own, for a fixture whose program writes the trace at
// `trace()`: `has(TraceEvent::dropBoxOpen)`, `lines(TraceEvent::apply)` and so on.
class TraceQuestions {
public:
    virtual ~TraceQuestions() = default;
    virtual std::filesystem::path trace() const = 0;

    TraceFile traceFile() const { return TraceFile(trace()); }
    template <typename... Args>
    std::vector<std::string> lines(Args&&... args) const {
        return traceFile().lines(std::forward<Args>(args)...);
    }
    template <typename... Args>
    bool has(Args&&... args) const {
        return traceFile().has(std::forward<Args>(args)...);
    }
    bool applyReaches(std::string_view fragment, std::size_t from = 0) const {
        return traceFile().applyReaches(fragment, from);
    }
    std::size_t lineCount() const { return traceFile().count(); }
};

}  // namespace corvane::test
