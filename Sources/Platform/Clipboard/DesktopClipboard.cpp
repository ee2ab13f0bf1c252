/*
 * Gathers a copy through the class's own virtual readers and calls `done` before returning, always
 * with a copy.
 */
#include "Platform/Clipboard/DesktopClipboard.hpp"

namespace corvane {

void DesktopClipboard::readCopy(std::function<void(std::optional<ClipboardCopy>)> done) {
    ClipboardCopy copy;
    copy.types = types();
    copy.text = text();
    copy.files = files();
    // An offered type with empty bytes is passed over for the next.
    for (const char* type : {"image/png", "image/tiff", "image/jpeg", "image/gif"})
        if (auto bytes = data(type); bytes && !bytes->empty()) {
            copy.picture = std::move(bytes);
            break;
        }
    done(std::move(copy));
}

}  // namespace corvane
