/*
 * Reads and writes the widget order and columns as JSON in the settings, and merges a stored order
 * into a built-in one. Reads are tolerant: a value of the wrong shape counts as nothing stored.
 * Writes replace the value of a whole key, so changing one column means reading the dictionary,
 * editing it and storing all of it. The one-time resets use the same readers and writers, with a
 * sentinel key per reset to remember that it ran.
 */
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Foundation/EnumNames.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {
namespace {

// A list of texts, or nullopt when the value is anything else.
std::optional<std::vector<std::string>> textList(const nlohmann::json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> list;
    for (const auto& entry : value) {
        if (!entry.is_string()) return std::nullopt;
        list.push_back(entry.get<std::string>());
    }
    return list;
}

// As strict as textList: one value that is not a string voids the dictionary, so it is never half
// read.
std::optional<std::map<std::string, std::string>> textDictionary(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    std::map<std::string, std::string> dictionary;
    for (const auto& [key, entry] : value.items()) {
        if (!entry.is_string()) return std::nullopt;
        dictionary[key] = entry.get<std::string>();
    }
    return dictionary;
}

// Absent and malformed values both come back as an empty map; a caller that must tell whether the
// key exists has to ask the store itself.
std::map<std::string, std::string> storedColumns(const DefaultsStore& defaults) {
    auto value = defaults.value(WidgetArrangement::kColumnKey);
    if (!value) return {};
    return textDictionary(*value).value_or(std::map<std::string, std::string>{});
}

}  // namespace

const std::set<std::string>& WidgetArrangement::dashboardIDs() {
    static const std::set<std::string> ids{"calendar", "sound", "system"};
    return ids;
}

// Shares "sound" with dashboardIDs(), so a settings file already past the dashboard reset still
// drops the place of "sound" once more for this one.
const std::set<std::string>& WidgetArrangement::homeSoundIDs() {
    static const std::set<std::string> ids{"sound", "systemControls"};
    return ids;
}

// Example: defaults a, b, c, d with d, x, b, d stored. The unknown x and the second d drop out,
// leaving d, b; these fill the slots of b and d in turn, so the result is a, d, c, b.
std::vector<std::string> WidgetArrangement::arranged(const std::vector<std::string>& defaults,
                                                     const std::vector<std::string>& stored) {
    const std::set<std::string> known(defaults.begin(), defaults.end());
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const auto& id : stored)
        if (known.count(id) && seen.insert(id).second) kept.push_back(id);
    if (kept.empty()) return defaults;
    std::vector<std::string> result;
    result.reserve(defaults.size());
    auto cursor = kept.begin();
    for (const auto& id : defaults) {
        // When `defaults` repeats an id, more slots match than there are kept ids. The cursor
        // check then leaves the id in its own slot instead of reading past the end.
        if (seen.count(id) && cursor != kept.end())
            result.push_back(*cursor++);
        else
            result.push_back(id);
    }
    return result;
}

std::vector<std::string> WidgetArrangement::storedOrder(const DefaultsStore& defaults) {
    auto value = defaults.value(kOrderKey);
    if (!value) return {};
    return textList(*value).value_or(std::vector<std::string>{});
}

void WidgetArrangement::setStoredOrder(DefaultsStore& defaults, const std::vector<std::string>& order) {
    defaults.set(kOrderKey, nlohmann::json(order));
}

std::optional<WidgetColumn> WidgetArrangement::column(const DefaultsStore& defaults, std::string_view id) {
    const auto columns = storedColumns(defaults);
    auto found = columns.find(std::string(id));
    if (found == columns.end()) return std::nullopt;
    return parseStoredColumn(found->second);
}

// A malformed dictionary reads as empty here, so this write replaces it with one that holds at
// most the new entry.
void WidgetArrangement::setColumn(DefaultsStore& defaults, std::optional<WidgetColumn> column, std::string_view id) {
    auto columns = storedColumns(defaults);
    if (column)
        columns[std::string(id)] = std::string(storedText(*column));
    else
        columns.erase(std::string(id));
    defaults.set(kColumnKey, nlohmann::json(columns));
}

// Works on plain values without touching the store, and the remaining ids keep their relative
// order.
std::pair<std::vector<std::string>, std::map<std::string, std::string>> WidgetArrangement::forgetting(
    const std::set<std::string>& ids, const std::vector<std::string>& order,
    const std::map<std::string, std::string>& columns) {
    std::pair<std::vector<std::string>, std::map<std::string, std::string>> result;
    for (const auto& id : order)
        if (!ids.count(id)) result.first.push_back(id);
    for (const auto& [id, column] : columns)
        if (!ids.count(id)) result.second.emplace(id, column);
    return result;
}

void WidgetArrangement::forgetOnce(const std::set<std::string>& ids, std::string_view sentinel,
                                   DefaultsStore& defaults) {
    // Only a stored true counts as done; false, a number or no value lets the reset run.
    auto done = defaults.value(sentinel);
    if (done && done->is_boolean() && done->get<bool>()) return;
    // The sentinel goes first, so a reset that fails halfway is never run again over newer choices.
    defaults.set(sentinel, true);
    // Presence is noted separately because the readers return empty for an absent key too. Without
    // these flags the reset would create empty entries under keys that were never set.
    const bool hadOrder = defaults.contains(kOrderKey);
    const bool hadColumns = defaults.contains(kColumnKey);
    auto [order, columns] = forgetting(ids, storedOrder(defaults), storedColumns(defaults));
    if (hadOrder) setStoredOrder(defaults, order);
    if (hadColumns) defaults.set(kColumnKey, nlohmann::json(columns));
}

void WidgetArrangement::runLaunchResets(DefaultsStore& defaults) {
    forgetOnce(dashboardIDs(), kDashboardSentinel, defaults);
    forgetOnce(homeSoundIDs(), kHomeSoundSentinel, defaults);
}

namespace {
// These words are stored under "widget.column". After a rename the old word no longer parses, and
// column() reports none for the widgets that hold it.
constexpr EnumNames<WidgetColumn, 3> kColumnNames{{
    {WidgetColumn::leading, "leading"},
    {WidgetColumn::trailing, "trailing"},
    {WidgetColumn::full, "full"},
}};
}  // namespace

std::string_view WidgetArrangement::storedText(WidgetColumn column) {
    return enumName(kColumnNames, column).value_or("");
}

std::optional<WidgetColumn> WidgetArrangement::parseStoredColumn(std::string_view text) {
    return enumValue(kColumnNames, text);
}

}  // namespace corvane
