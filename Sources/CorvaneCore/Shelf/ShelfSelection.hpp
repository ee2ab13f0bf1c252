#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// The shelf's selection over item keys (their paths), with the anchor Shift-clicks pivot on.
// `order` is every key in the order shown.
struct ShelfSelection {
    // From the keys held at the press: Ctrl toggles; otherwise Shift extends (Ctrl wins).
    enum class Modifier { none, toggle, extend };

    std::set<std::string> selected;
    std::optional<std::string> anchor;

    bool contains(const std::string& key) const { return selected.count(key) > 0; }
    void press(const std::string& key, const std::vector<std::string>& order, Modifier modifier);
    void released(const std::string& key, Modifier modifier);
    // What a drag from `key` carries: `key` first, then the rest of the selection in order.
    std::vector<std::string> dragged(const std::string& from, const std::vector<std::string>& order) const;
    // What an action on `key` applies to: the selection in order, or `key` alone.
    std::vector<std::string> targets(const std::string& key, const std::vector<std::string>& order) const;
    void boxed(const std::set<std::string>& box, const std::set<std::string>& startingFrom,
               const std::vector<std::string>& order, Modifier modifier);
    void clear();
    void keep(const std::vector<std::string>& only);

    bool operator==(const ShelfSelection&) const = default;
};

}  // namespace corvane
