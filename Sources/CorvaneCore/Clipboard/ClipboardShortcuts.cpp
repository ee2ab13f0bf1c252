/*
 * Numbers the shown list's items for the keyboard and finds the item behind a shortcut. Both
 * directions count each group separately in list order, so they agree only when given the same
 * list.
 */
#include "Clipboard/ClipboardShortcuts.hpp"

namespace corvane {

std::string ClipboardShortcut::label() const {
    return (kind == Kind::pinned ? "Alt+" : "Ctrl+") + std::to_string(number);
}

std::map<std::string, ClipboardShortcut> ClipboardShortcuts::assign(const std::vector<ClipboardItem>& items) {
    std::map<std::string, ClipboardShortcut> out;
    int pinned = 0;
    int recent = 0;
    for (const ClipboardItem& item : items) {
        int& counter = item.pinned ? pinned : recent;
        // Goes on rather than stopping, as the other group may still have numbers free.
        if (counter >= perGroup) continue;
        ++counter;
        out.emplace(item.id, item.pinned ? ClipboardShortcut::pinned(counter) : ClipboardShortcut::recent(counter));
    }
    return out;
}

std::optional<ClipboardItem> ClipboardShortcuts::item(const ClipboardShortcut& shortcut,
                                                      const std::vector<ClipboardItem>& items) {
    // Without the upper bound, 10 would find a tenth item that assign() gave no shortcut.
    if (shortcut.number < 1 || shortcut.number > perGroup) return std::nullopt;
    const bool pinned = shortcut.kind == ClipboardShortcut::Kind::pinned;
    int seen = 0;
    for (const ClipboardItem& item : items)
        if (item.pinned == pinned && ++seen == shortcut.number) return item;
    return std::nullopt;
}

}  // namespace corvane
