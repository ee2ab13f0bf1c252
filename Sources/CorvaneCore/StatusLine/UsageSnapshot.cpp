/*
 * Turns the agent's status-line JSON into a snapshot of two usage windows, and moves that snapshot
 * to and from its own file. The status line is read leniently: a window without a usable
 * percentage is dropped while the other one is kept. The two formats use different key names and
 * time units, with seconds coming in and milliseconds being written and read back. A change to
 * encodeWindow or encoded() therefore needs its match in decodeWindow or load().
 */
#include "StatusLine/UsageSnapshot.hpp"

#include <cmath>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {

// A JSON number as a double; NaN and the infinities count as no number, since the file could not
// carry them and would no longer load.
std::optional<double> finiteNumber(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// The percentage decides whether there is a window at all; a missing or non-finite reset time only
// leaves resetsAt empty.
std::optional<RateLimitWindow> statusLineWindow(const nlohmann::json& limits, const char* key) {
    const auto* window = json::lenientObject(limits, key);
    if (!window) return std::nullopt;
    auto used = window->find("used_percentage");
    if (used == window->end()) return std::nullopt;
    auto percentage = finiteNumber(*used);
    if (!percentage) return std::nullopt;
    RateLimitWindow result{*percentage, std::nullopt};
    auto resets = window->find("resets_at");
    // The status line gives seconds: 1700000000 here becomes 1700000000000 once encodeWindow
    // writes it.
    if (resets != window->end())
        if (auto seconds = finiteNumber(*resets)) result.resetsAt = Date{*seconds};
    return result;
}

nlohmann::json encodeWindow(const RateLimitWindow& window) {
    nlohmann::json object = nlohmann::json::object();
    object["usedPercentage"] = window.usedPercentage;
    if (window.resetsAt) object["resetsAt"] = window.resetsAt->milliseconds();
    return object;
}

std::optional<RateLimitWindow> decodeWindow(const nlohmann::json& file, const char* key) {
    const auto* object = json::optionalObject(file, key);
    if (!object) return std::nullopt;
    RateLimitWindow window{json::requireNumber(*object, "usedPercentage"), std::nullopt};
    if (auto resets = json::optionalNumber(*object, "resetsAt")) window.resetsAt = Date::fromMilliseconds(*resets);
    return window;
}

}  // namespace

std::optional<UsageSnapshot> UsageSnapshot::parse(std::string_view statusLineJSON, Date at) {
    auto root = parseJson(statusLineJSON);
    if (!root) return std::nullopt;
    const auto* limits = json::lenientObject(*root, "rate_limits");
    if (!limits) return std::nullopt;
    UsageSnapshot snapshot{statusLineWindow(*limits, "five_hour"), statusLineWindow(*limits, "seven_day"), at};
    // One window is enough for a snapshot. With neither there is none, so saveUsage returns early
    // and an earlier file keeps its last known numbers.
    if (!snapshot.fiveHour && !snapshot.sevenDay) return std::nullopt;
    return snapshot;
}

std::optional<UsageSnapshot> UsageSnapshot::load(const std::filesystem::path& from) {
    auto bytes = readWholeFile(from);
    if (!bytes) return std::nullopt;
    return json::decodeOrAbsent(*bytes, [](const nlohmann::json& root) {
        json::requireObjectValue(root);
        UsageSnapshot snapshot;
        snapshot.fiveHour = decodeWindow(root, "fiveHour");
        snapshot.sevenDay = decodeWindow(root, "sevenDay");
        // Either window may be absent, but the capture time is required, as is the percentage of a
        // window that is present.
        snapshot.capturedAt = Date::fromMilliseconds(json::requireNumber(root, "capturedAt"));
        return snapshot;
    });
}

std::string UsageSnapshot::encoded() const {
    nlohmann::json object = nlohmann::json::object();
    // An absent window gets no key at all rather than a null.
    if (fiveHour) object["fiveHour"] = encodeWindow(*fiveHour);
    if (sevenDay) object["sevenDay"] = encodeWindow(*sevenDay);
    object["capturedAt"] = capturedAt.milliseconds();
    return writeJson(object, kCompactSorted);
}

void UsageSnapshot::save(const std::filesystem::path& to) const {
    writeFileAtomically(to, encoded(), kPrivateFileMode, kPrivateFolderMode);
}

}  // namespace corvane
