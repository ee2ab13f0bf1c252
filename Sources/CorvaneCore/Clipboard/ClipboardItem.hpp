#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Clipboard/ClipboardTextKind.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// One entry of the clipboard history: a text, a picture kept as a PNG file in the history's picture
// folder, or a reference to the files and folders of one copy by their paths, with when and from
// where it was copied.
struct ClipboardItem {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    struct Image {
        std::string file;  // the PNG's name (not path) in the picture folder
        long long width = 0;
        long long height = 0;
        bool operator==(const Image&) const = default;
    };
    // The first file, then any others copied with it, in the order they were offered: a file
    // manager's copy of several files is one copy.
    struct File {
        std::string path;
        std::vector<std::string> morePaths;
        bool operator==(const File&) const = default;
    };
    using Payload = std::variant<Text, Image, File>;

    // Leading characters of a text that the preview reads.
    static constexpr size_t previewSource = 2000;

    std::string id;  // an upper-case UUID, given by the creator
    Payload payload;
    std::string fingerprint;
    Date copiedAt;
    bool pinned = false;
    long long copyCount = 1;
    // The application in front when the copy was made: its id (desktop-entry id, else executable)
    // and its name; both absent when there was none.
    std::optional<std::string> sourceAppId;
    std::optional<std::string> sourceAppName;

    bool operator==(const ClipboardItem&) const = default;

    // "t:" and the SHA-256 of the text trimmed of white space (kept whole when nothing would be
    // left) in NFC. Texts differing only in surrounding space or in canonical form share one.
    static std::string textFingerprint(std::string_view text);
    // "i:" and the SHA-256 of the PNG bytes as written to the picture folder.
    static std::string imageFingerprint(std::string_view pngBytes);
    // "f:" and the SHA-256 of the path.
    static std::string fileFingerprint(std::string_view path);
    // fileFingerprint() of a lone path; of several, "f:" and the SHA-256 of the paths, a line each.
    static std::string filesFingerprint(const std::vector<std::string>& paths);

    bool isImage() const { return std::holds_alternative<Image>(payload); }
    bool isFile() const { return std::holds_alternative<File>(payload); }
    std::optional<std::string> text() const;
    std::optional<std::string> imageFile() const;
    std::optional<std::string> filePath() const;
    // Every path of a file item, the first first; empty for a text or a picture.
    std::vector<std::string> filePaths() const;

    // The one-line text the list shows.
    std::string preview() const;
    // The short size or type label beside the preview.
    std::string sizeLabel() const;
    // What the history's search matches against; the source id is never searched.
    std::string searchableText() const;
    // The kind of a text item's preview; prose for pictures and files.
    ClipboardTextKind textKind() const;
};

}  // namespace corvane
