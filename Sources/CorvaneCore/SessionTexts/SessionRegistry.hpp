#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/PersonalFile.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {

// The session cache, sessions.json: the table of agent sessions kept across restarts of the
// application. Pretty-printed JSON with sorted keys, "/" written "\/", times in milliseconds since
// 1970; written atomically as a private file (0600) in a folder created 0700. The file is the
// person's: what cannot be read is kept (see PersonalFile), a symbolic link is written through and
// a read-only file is left as it is.
struct SessionRegistry {
    const std::filesystem::path filePath;

    explicit SessionRegistry(std::filesystem::path filePath);

    // sessions.json in the state folder (CORVANE_STATE_HOME when present, else the application's
    // data folder).
    static std::filesystem::path defaultFilePath();

    // The saved table, or nullopt. A missing or unreadable file reads as no cache silently. A file
    // that is not a table at all is moved aside as "sessions.json.unreadable-<time>" and reads as
    // no cache. A record that cannot be read is left out with one log line naming its id, the
    // others load, and a copy of the file is kept under that aside name before it is rewritten.
    // Never throws.
    std::optional<SessionState> load() const;

    // Writes the table without the sessions whose ids are in `excluding` (the demo sessions); a
    // read-only file is left as it is (logged once). Throws FileError from the first file step that
    // fails; the old file stays when that happens before the new one is moved into place.
    void save(const SessionState& state, const std::set<std::string>& excluding = {}) const;

    bool operator==(const SessionRegistry& other) const { return filePath == other.filePath; }

private:
    PersonalFile file_;
};

}  // namespace corvane
