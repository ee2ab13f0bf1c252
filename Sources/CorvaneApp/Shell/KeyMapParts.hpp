#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/KeyMap/KeyMapSectionView.hpp"

namespace corvane {

class ClipboardWidgetModel;
class DefaultsStore;
class KeyMapTips;

// The shortcut map's tips and the keys its card names, kept for the whole run.
class KeyMapParts {
public:
    KeyMapParts(DefaultsStore& defaults, std::function<bool()> reduceMotion);
    ~KeyMapParts();

    KeyMapTips& tips() { return *tips_; }
    // The keys the card shows; the clipboard's shortcut once `showClipboard` named its model.
    const KeyMapSectionView::Keys& keys() const { return keys_; }
    void showClipboard(ClipboardWidgetModel& clipboard);

    // The tips settle once per settings file, at the end of launch.
    void settle();

private:
    DefaultsStore& defaults_;
    std::unique_ptr<KeyMapTips> tips_;
    KeyMapSectionView::Keys keys_;
};

}  // namespace corvane
