#include "SessionTexts/SessionRegistry.hpp"

#include <exception>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

std::filesystem::path SessionRegistry::defaultFilePath() { return locations::stateFolder() / "sessions.json"; }

std::optional<SessionState> SessionRegistry::load() const {
    auto contents = readWholeFile(filePath);
    if (!contents) return std::nullopt;
    auto fail = [&] {
        Log::session().error("ignoring corrupt session cache at " + std::string(kPrivate) + ": " +
                             std::string(kPrivate));
        return std::nullopt;
    };
    auto value = parseJson(*contents);
    if (!value) return fail();
    try {
        return SessionState::fromJson(*value);
    } catch (const std::exception&) {
        return fail();
    }
}

void SessionRegistry::save(const SessionState& state, const std::set<std::string>& excluding) const {
    SessionState kept;
    for (const auto& [id, session] : state.sessions)
        if (!excluding.contains(id)) kept.sessions.emplace(id, session);
    std::string bytes = writeJson(kept.toJson(), kPrettySorted);
    createFolders(filePath.parent_path(), kPrivateFolderMode);
    // The temporary file is created 0600 and moved over the old one, so the file ends 0600
    // whatever mode an older file had.
    writeFileAtomically(filePath, bytes, kPrivateFileMode, kPrivateFolderMode);
}

}  // namespace corvane
