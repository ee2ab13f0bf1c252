#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Clipboard/ClipboardItem.hpp"

namespace corvane {

// A number key that chooses an item of the shown list: the n-th pinned item, or the n-th of the
// others.
struct ClipboardShortcut {
    enum class Kind { pinned, recent };
    Kind kind = Kind::recent;
    int number = 0;

    bool operator==(const ClipboardShortcut&) const = default;
    auto operator<=>(const ClipboardShortcut&) const = default;

    static ClipboardShortcut pinned(int n) { return {Kind::pinned, n}; }
    static ClipboardShortcut recent(int n) { return {Kind::recent, n}; }
    // As Corvane's own windows name the keys: "Ctrl+n" for recent, "Alt+n" for pinned.
    std::string label() const;
};

struct ClipboardShortcuts {
    static constexpr int perGroup = 9;

    // The first nine pinned and the first nine other items of the list, each group numbered from 1
    // in list order, by item id.
    static std::map<std::string, ClipboardShortcut> assign(const std::vector<ClipboardItem>& items);
    // The item a shortcut stands for in the list; none outside 1 to 9 or past the group's end.
    static std::optional<ClipboardItem> item(const ClipboardShortcut& shortcut,
                                             const std::vector<ClipboardItem>& items);

    ClipboardShortcuts() = delete;
};

}  // namespace corvane
