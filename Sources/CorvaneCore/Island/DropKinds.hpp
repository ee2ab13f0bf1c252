#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"

// What a drag carries, told from its type identifiers alone, and the file in the person's hand: a
// drag of files or a picture noticed anywhere on screen before it reaches the island.
namespace corvane {

struct ShelfDropKind {
    enum class Case { unknown, files, webLink, imageData, text };
    Case kind = Case::unknown;
    // unknown: the drag's first type identifier, or "That" when it had none.
    std::string unknownType;

    static ShelfDropKind files() { return {Case::files, {}}; }
    static ShelfDropKind webLink() { return {Case::webLink, {}}; }
    static ShelfDropKind imageData() { return {Case::imageData, {}}; }
    static ShelfDropKind text() { return {Case::text, {}}; }
    static ShelfDropKind unknown(std::string type) { return {Case::unknown, std::move(type)}; }

    // First rule wins: a file URL, a picture, a link, nothing at all, text, anything else.
    static ShelfDropKind classify(const std::vector<std::string>& typeIdentifiers);
    bool isSupported() const { return kind == Case::files || kind == Case::imageData; }
    // Why the shelf cannot hold it; empty for files and pictures.
    std::string explanation() const;
    static std::string unknownExplanation();
    // The types every drop surface registers for.
    static const std::vector<std::string>& watchedTypeIdentifiers();
    bool operator==(const ShelfDropKind&) const = default;
};

// The desktop's drag types as type identifiers: a URL list is a file URL, or a web
// URL when the drag also offers a browser's link type; a file manager's copied files are file URLs;
// picture types name their picture identifiers; plain text (the X11 text targets, text/plain with
// any charset), HTML and RTF are text; a password manager's hint is the concealed marker. Other
// types pass through unchanged, so they classify as unknown.
std::vector<std::string> dragTypeIdentifiers(const std::vector<std::string>& mimeTypes);
// The same where the URL list may be known. Toolkits (Qt among them) offer a browser's link type
// beside every URL list, so a known list is file URLs exactly when every URL is a local file; an
// unknown one (a source that answers only the drop's target) is a link only beside a browser's
// own signs: _NETSCAPE_URL, text/x-moz-url-data or -desc, or HTML.
std::vector<std::string> dragTypeIdentifiers(const std::vector<std::string>& mimeTypes,
                                             const std::optional<std::vector<std::string>>& urls);
// At the drop a URL list counts as files only when every URL is a local file URL.
bool urlsAreLocalFiles(const std::vector<std::string>& urls);

// Follows one press of the left button anywhere on screen and decides whether it drags a file or a
// picture. Each operation answers whether the held state changed as it says.
struct FileInHand {
    static constexpr double lookInterval = 0.1;
    static constexpr double silence = 2;

    bool isHeld = false;
    std::optional<long long> baseline;  // drag selection's change count at the press
    std::optional<bool> carrying;       // decided verdict of this press
    // The drag names its types only to the window under it (a toolkit drag of three types or
    // fewer): what it holds is known once it reaches one of the island's windows.
    bool unread = false;
    std::optional<Date> lastLook;
    std::optional<Date> lastMove;

    // Answers whether a file was held before.
    bool pressed(std::optional<long long> changeCount);
    // Answers true exactly when this call took a file in hand.
    bool dragged(Date now, const std::function<long long()>& changeCount,
                 const std::function<std::vector<std::string>()>& types);
    // The window under the drag read it: files take the file in hand. Answers true exactly when
    // this call took it.
    bool read(bool carriesFiles);
    // Answers whether a file was held before.
    bool released();
    // Answers true exactly when this call let the file go: button up and no drag event for 2 s.
    bool tick(Date now, bool buttonDown);
    bool operator==(const FileInHand&) const = default;
};

}  // namespace corvane
