/*
 * Keeps a set of selected keys and an anchor in step through clicks, range clicks and box
 * selection. press() acts when the button goes down and released() completes a plain click.
 * boxed() rebuilds the selection from a snapshot the caller passes in, and dragged() and targets()
 * only read the state.
 */
#include "Shelf/ShelfSelection.hpp"

#include <algorithm>

namespace corvane {

namespace {

std::optional<size_t> positionOf(const std::vector<std::string>& order, const std::string& key) {
    auto found = std::find(order.begin(), order.end(), key);
    if (found == order.end()) return std::nullopt;
    return static_cast<size_t>(found - order.begin());
}

}  // namespace

void ShelfSelection::press(const std::string& key, const std::vector<std::string>& order, Modifier modifier) {
    switch (modifier) {
        case Modifier::none:
            // A plain press on a selected key keeps the whole group, so that a drag can still
            // carry it; released() narrows it to the key.
            if (contains(key)) return;
            selected = {key};
            anchor = key;
            return;
        case Modifier::toggle:
            // erase() gives 0 when the key was absent, which is the case for inserting it. The
            // anchor moves to the key either way.
            if (!selected.erase(key)) selected.insert(key);
            anchor = key;
            return;
        case Modifier::extend: {
            std::optional<size_t> from, to;
            if (anchor && !order.empty()) {
                from = positionOf(order, *anchor);
                to = positionOf(order, key);
            }
            // Without an anchor, or when either key is not in the order shown, this acts as a
            // plain selection.
            if (!from || !to) {
                selected = {key};
                anchor = key;
                return;
            }
            const auto [low, high] = std::minmax(*from, *to);
            // The end is exclusive, hence the + 1. With order a b c d and anchor b, extending to d
            // selects b c d; extending next to a selects a b, because the anchor stays.
            selected = std::set<std::string>(order.begin() + static_cast<long>(low),
                                             order.begin() + static_cast<long>(high) + 1);
            return;
        }
    }
}

void ShelfSelection::released(const std::string& key, Modifier modifier) {
    if (modifier != Modifier::none || !contains(key)) return;
    selected = {key};
    anchor = key;
}

std::vector<std::string> ShelfSelection::dragged(const std::string& from, const std::vector<std::string>& order) const {
    if (!contains(from)) return {from};
    std::vector<std::string> keys{from};
    for (const auto& key : order)
        if (key != from && contains(key)) keys.push_back(key);
    return keys;
}

std::vector<std::string> ShelfSelection::targets(const std::string& key, const std::vector<std::string>& order) const {
    if (!contains(key)) return {key};
    std::vector<std::string> keys;
    for (const auto& each : order)
        if (contains(each)) keys.push_back(each);
    return keys;
}

void ShelfSelection::boxed(const std::set<std::string>& box, const std::set<std::string>& startingFrom,
                           const std::vector<std::string>& order, Modifier modifier) {
    std::set<std::string> result;
    switch (modifier) {
        case Modifier::none:
            result = box;
            break;
        case Modifier::toggle:
            // Starting from {a, b}, a box over {b, c} gives {a, c}. Working from the snapshot, not
            // from `selected`, keeps repeated calls from toggling twice.
            std::set_symmetric_difference(startingFrom.begin(), startingFrom.end(), box.begin(), box.end(),
                                          std::inserter(result, result.end()));
            break;
        case Modifier::extend:
            std::set_union(startingFrom.begin(), startingFrom.end(), box.begin(), box.end(),
                           std::inserter(result, result.end()));
            break;
    }
    selected = std::move(result);
    // The anchor becomes the first boxed key in shown order. An empty box clears it only without a
    // modifier.
    auto first = std::find_if(order.begin(), order.end(), [&](const std::string& key) { return box.count(key) > 0; });
    if (first != order.end())
        anchor = *first;
    else if (modifier == Modifier::none)
        anchor.reset();
}

void ShelfSelection::clear() {
    selected.clear();
    anchor.reset();
}

void ShelfSelection::keep(const std::vector<std::string>& only) {
    const std::set<std::string> kept(only.begin(), only.end());
    // erase() returns the next iterator, as the erased one is no longer valid.
    for (auto it = selected.begin(); it != selected.end();) it = kept.count(*it) ? std::next(it) : selected.erase(it);
    if (anchor && !kept.count(*anchor)) anchor.reset();
}

}  // namespace corvane
