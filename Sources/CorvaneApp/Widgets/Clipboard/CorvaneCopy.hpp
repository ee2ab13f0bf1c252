#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Widgets/Clipboard/FormattedCopy.hpp"
#include "CorvaneApp/Widgets/Clipboard/OwnCopyKeeper.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"

namespace corvane {

// The one way the program's parts copy a text of their own (the support address, call notes,
// transcripts): through the clipboard history when there is one, so that it records the copy at
// once as this program's, else straight onto the clipboard. The shell makes one and hands it to
// every part that copies. Main thread only.
class CorvaneCopy {
public:
    using Formatted = FormattedCopy;

    explicit CorvaneCopy(DesktopClipboard& clipboard) : clipboard_(clipboard) {}

    // The history that keeps own copies; held weakly, so a history that went away is no longer
    // asked.
    void setHistory(std::weak_ptr<OwnCopyKeeper> history) { history_ = std::move(history); }
    std::shared_ptr<OwnCopyKeeper> history() const { return history_.lock(); }

    // Copies `text`, with its HTML and RTF when `formatted` is given.
    void put(const std::string& text, const std::optional<Formatted>& formatted = std::nullopt);
    // Copies `text` marked as a password manager marks a secret: no clipboard history keeps it,
    // this program's own included.
    void putConcealed(const std::string& text);

    // What a copy puts on the clipboard: the plain text, then the HTML and the RTF when given.
    static ClipboardContents contents(const std::string& text, const std::optional<Formatted>& formatted);

private:
    DesktopClipboard& clipboard_;
    std::weak_ptr<OwnCopyKeeper> history_;
};

}  // namespace corvane
