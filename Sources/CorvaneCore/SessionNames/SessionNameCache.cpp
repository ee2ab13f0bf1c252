/*
 * Keeps session names in a small JSON file that is read, changed and rewritten whole on each
 * record. Loading turns any failure into an empty cache, so recording over a damaged file starts
 * afresh with the one new entry. Writing goes ahead only once the complete text has been encoded
 * in memory.
 */
#include "SessionNames/SessionNameCache.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/UsageSnapshotLocation.hpp"

namespace corvane {

std::filesystem::path SessionNameCache::defaultURL() {
    return usageSnapshotDefaultCacheURL().parent_path() / "session-names.json";
}

nlohmann::json SessionNameCache::toJson() const {
    // Starts as an object, since a default json value is null and an empty cache would then fail
    // fromJson's check.
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [id, entry] : names)
        entries[id] = nlohmann::json{{"name", entry.name}, {"at", entry.at.milliseconds()}};
    return nlohmann::json{{"names", std::move(entries)}};
}

SessionNameCache SessionNameCache::fromJson(const nlohmann::json& value) {
    json::requireObjectValue(value);
    const auto& entries = json::requireObject(value, "names");
    SessionNameCache cache;
    for (const auto& [id, entry] : entries.items()) {
        json::requireObjectValue(entry);
        cache.names.emplace(
            id, Entry{json::requireString(entry, "name"), Date::fromMilliseconds(json::requireNumber(entry, "at"))});
    }
    return cache;
}

SessionNameCache SessionNameCache::load(const std::filesystem::path& url) noexcept {
    try {
        auto contents = readWholeFile(url);
        if (!contents) return {};
        return json::decodeOrAbsent(*contents, &SessionNameCache::fromJson).value_or(SessionNameCache{});
    } catch (...) {
        return {};
    }
}

void SessionNameCache::record(const std::string& sessionID, const std::string& name, Date at,
                              const std::filesystem::path& url) noexcept {
    std::string bytes;
    try {
        SessionNameCache cache = load(url);
        cache.names.insert_or_assign(sessionID, Entry{name, at});
        // A known session replaces its entry and adds nothing to the count; a new one can make
        // 201, and the entry with the oldest time is dropped. That can be the new entry itself if
        // its `at` is the earliest.
        if (cache.names.size() > kCapacity) {
            // The map is ordered by session id, so sorting by time needs a copy in a vector.
            std::vector<std::pair<std::string, Entry>> byTime(cache.names.begin(), cache.names.end());
            std::stable_sort(byTime.begin(), byTime.end(),
                             [](const auto& a, const auto& b) { return a.second.at > b.second.at; });
            byTime.resize(kCapacity);
            cache.names = std::map<std::string, Entry>(std::make_move_iterator(byTime.begin()),
                                                       std::make_move_iterator(byTime.end()));
        }
        bytes = writeJson(cache.toJson(), kCompactSorted);
    } catch (...) {
        return;  // nothing is written after a failed encoding
    }
    try {
        // A failure here is swallowed and the write is still tried; its own failure is ignored
        // too.
        createFolders(url.parent_path(), kPrivateFolderMode);
    } catch (...) {
    }
    // The writer creates the file 0600 from the start, so it never exists with a wider mode.
    tryWriteFileAtomically(url, bytes, kPrivateFileMode, kPrivateFolderMode);
}

}  // namespace corvane
