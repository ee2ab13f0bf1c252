#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Clipboard/ClipboardClassifier.hpp"
#include "Clipboard/ClipboardHistory.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"

namespace corvane {

// The canned values of the clipboard area: items copied before one fixed moment, made once.
namespace GalleryClipboardCanned {
Date t0();
// Four texts, the first pinned.
const std::vector<ClipboardItem>& textOnly();
// Texts, a picture and a file: text 1, text 2, the picture, text 3, the file, text 4.
const std::vector<ClipboardItem>& items();
// A picture whose file is gone.
const ClipboardItem& missingImage();
}  // namespace GalleryClipboardCanned

// What one clipboard state shows; every state starts from these values and names what differs.
struct GalleryClipboardSetup {
    bool isEnabled = true;
    ClipboardFilter filter = ClipboardFilter::all;
    std::string query;
    bool pastesAutomatically = false;
    bool pasteTrusted = true;
    std::optional<ClipboardSkipReason> lastSkip;
    std::optional<std::string> hotkeyError;
    ClipboardHistory history = ClipboardHistory(GalleryClipboardCanned::items());
    std::set<std::string> missingPictures;
    bool pictureGoneNotice = false;

    // A model for the picture: never started, so it watches no clipboard, registers no shortcut
    // and loads or saves no history.
    std::unique_ptr<ClipboardWidgetModel> model() const;
};

}  // namespace corvane
