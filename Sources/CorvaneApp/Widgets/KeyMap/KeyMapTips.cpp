/*
 * Keeps the ids of closed tips in memory and mirrors them to the settings: loaded once at
 * construction, written back by each close that adds an id.
 */
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"

#include <nlohmann/json.hpp>
#include <vector>

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

KeyMapTips::KeyMapTips(DefaultsStore& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    auto stored = defaults_.value(kClosedKey);
    if (!stored || !stored->is_array()) return;
    // Filled aside first, so one entry that is not a string discards the whole list instead of
    // loading half of it.
    std::set<std::string> closed;
    for (const auto& entry : *stored) {
        if (!entry.is_string()) return;
        closed.insert(entry.get<std::string>());
    }
    closed_ = std::move(closed);
}

void KeyMapTips::settle(bool setUpAlready) {
    auto settled = defaults_.value(kSettledKey);
    if (settled && settled->is_boolean() && settled->get<bool>()) return;
    // Marked before the check below, so later launches return early for a new person too.
    defaults_.set(kSettledKey, true);
    if (!setUpAlready) return;
    for (const char* id : {"dictate", "clipboard", "tray"}) close(id);
}

void KeyMapTips::close(const std::string& id) {
    if (!closed_.insert(id).second) return;
    emit changed();
    defaults_.set(kClosedKey, nlohmann::json(std::vector<std::string>(closed_.begin(), closed_.end())));
}

}  // namespace corvane

#include "moc_KeyMapTips.cpp"
