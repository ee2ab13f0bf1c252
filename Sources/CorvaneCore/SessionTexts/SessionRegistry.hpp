#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "Foundation/AtomicFile.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {

// The session cache, sessions.json: the table of agent sessions kept across restarts of the
// application. Pretty-printed JSON with sorted keys, "/" written "\/", times in milliseconds since
// 1970; written atomically as a private file (0600) in a folder created 0700.
struct SessionRegistry {
    std::filesystem::path filePath;

    explicit SessionRegistry(std::filesystem::path filePath) : filePath(std::move(filePath)) {}

    // sessions.json in the state folder (CORVANE_STATE_HOME when present, else the application's
    // data folder).
    static std::filesystem::path defaultFilePath();

    // The saved table, or nullopt. A missing or unreadable file reads as no cache silently; a file
    // that is not a valid table is logged, ignored whole and left on disk for the next save to
    // replace. Never throws.
    std::optional<SessionState> load() const;

    // Writes the table without the sessions whose ids are in `excluding` (the demo sessions).
    // Throws FileError from the first file step that fails; the old file stays when that happens
    // before the new one is moved into place.
    void save(const SessionState& state, const std::set<std::string>& excluding = {}) const;

    bool operator==(const SessionRegistry&) const = default;
};

}  // namespace corvane
