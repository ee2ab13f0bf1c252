#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// What one write puts on the clipboard; every part is optional, and a write replaces whatever the
// clipboard held before.
struct ClipboardContents {
    std::optional<std::string> text{};           // plain text, UTF-8
    std::optional<std::string> html{};           // a whole HTML page, as text/html
    std::optional<std::string> rtf{};            // RTF bytes, as text/rtf
    std::optional<std::string> png{};            // picture bytes, as image/png
    std::vector<std::filesystem::path> files{};  // local files, as a URL list and as copied files
    // Marked as a password manager marks a secret ("x-kde-passwordManagerHint" = "secret"), so that
    // clipboard histories, this program's included, keep no copy.
    bool concealed = false;
};

// What the clipboard held at one read, as the history keeps it.
struct ClipboardCopy {
    std::vector<std::string> types{};            // as types() lists them
    std::optional<std::string> text{};           // as text() reads it
    std::vector<std::filesystem::path> files{};  // as files() reads them
    std::optional<std::string> picture{};        // the first of PNG, TIFF, JPEG, GIF offered
};

// The desktop's clipboard (CLIPBOARD, the one Ctrl+C and Ctrl+V use). Main thread only.
class DesktopClipboard {
public:
    virtual ~DesktopClipboard() = default;

    // Rises by one for every change of the content, ours included: a write of ours has raised it
    // when write() or clear() returns.
    virtual long long changeCount() const = 0;
    // Calls `changed` on the main thread soon after each rise of changeCount() that another
    // program made, until replaced (an empty one stops it); false where a change is seen only by
    // reading the count again, and then nothing is called.
    virtual bool tellChanges(std::function<void()> changed) {
        (void)changed;
        return false;
    }
    // What the clipboard offers, as MIME names ("text/plain;charset=utf-8", "image/png",
    // "text/uri-list", "x-special/gnome-copied-files", markers such as "x-kde-passwordManagerHint"),
    // in the owner's order.
    virtual std::vector<std::string> types() const = 0;
    // The plain text, when there is any.
    virtual std::optional<std::string> text() const = 0;
    // The bytes of one type, named by its MIME name; any plain-text name answers the text.
    virtual std::optional<std::string> data(std::string_view type) const = 0;
    // The local files on the clipboard: a URL list of local files, or a file manager's copied files.
    virtual std::vector<std::filesystem::path> files() const = 0;

    // Reads all of a copy without holding the main thread on its owner: `done` gets the copy, or
    // nothing when the owner did not answer in a short time. It runs on the main thread, later, or
    // at once where reading cannot stall (the base reads through the calls above).
    virtual void readCopy(std::function<void(std::optional<ClipboardCopy>)> done);

    // Empties the clipboard.
    virtual void clear() = 0;
    // Replaces the clipboard's content with `contents`, as one change.
    virtual void write(const ClipboardContents& contents) = 0;
    // Puts `text` in the desktop's selection (X11's PRIMARY), for the applications that paste
    // only the selection; the clipboard and its change count stay as they are. Where the desktop
    // has no selection, nothing happens.
    virtual void writeSelection(const std::string& text) { (void)text; }

    // The application's clipboard through QClipboard; needs the QGuiApplication.
    static std::unique_ptr<DesktopClipboard> ofApplication();
};

}  // namespace corvane
