#pragma once

#include <QByteArray>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"

namespace corvane {

class HoverTrace;

// The catalogue of the interface in canned states, opened instead of the normal start when the
// application is launched with --state-gallery: a browser window, or every state rendered into a
// folder of PNG pictures with a Markdown index.
namespace StateGallery {

// Open the browser, at the state with this id when given.
struct Browse {
    std::optional<std::string> startAt;
    bool operator==(const Browse&) const = default;
};

// Render every state into this folder (absolute; it need not exist yet).
struct Export {
    std::filesystem::path folder;
    bool operator==(const Export&) const = default;
};

using Request = std::variant<Browse, Export>;

// What the launch arguments (the program's own path first) ask of the gallery; none for a normal
// launch. `home` expands a leading "~" and `currentFolder` anchors a relative folder. Pure.
std::optional<Request> requested(const std::vector<std::string>& arguments, const std::filesystem::path& home,
                                 const std::filesystem::path& currentFolder);
// The same with the process's home folder and current folder.
std::optional<Request> requested(const std::vector<std::string>& arguments);

// Whether `text` is a well-formed state id: one upper-case ASCII letter, ASCII digits, and at
// most one lower-case ASCII letter.
bool isStateId(std::string_view text);

// Readies the process for an export launch before the QApplication exists: it needs no display
// (the offscreen platform is chosen when none is named) and writes only its summary line to
// standard error. Any other launch is left as it is.
void prepareLaunch(const std::vector<std::string>& arguments);

// Every state of every area, in area order, built anew on each call.
std::vector<GalleryState> all();

// The picture of one state, framed with its label, at twice its point size; none when it has no
// size or cannot be encoded. Main thread.
std::optional<QByteArray> png(const GalleryState& state);

struct ExportResult {
    int written = 0;  // pictures written
    int states = 0;   // states in the gallery
    bool indexWritten = false;
    // A complete export: the index and a picture of every state.
    bool complete() const { return indexWritten && written == states; }
};

// Writes one picture per state and index.md into `folder`, creating it as needed. A state that
// fails is left out of the count and the others still go; a folder that cannot be made gets
// nothing, and nothing is drawn for it. Main thread; synchronous.
ExportResult exportTo(const std::filesystem::path& folder);

// The index text for these states.
std::string indexText(const std::vector<GalleryState>& states);

// Carries the request out. A browse shows the window and returns; an export renders, writes the
// summary line to standard error and ends the event loop with status 1 when the export was not
// complete, else 0. A browse notes in `trace`, when given, when the state shown has come to rest.
void run(const Request& request, const HoverTrace* trace = nullptr);

}  // namespace StateGallery

}  // namespace corvane
