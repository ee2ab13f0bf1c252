#include "SessionTexts/SessionRegistry.hpp"

#include <exception>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// An id as it stands in a log line: cut short, and without control characters that would break
// the line.
std::string loggedID(std::string_view id) {
    constexpr size_t kLongest = 80;
    std::string shown;
    for (char c : id.substr(0, kLongest)) shown.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    if (id.size() > kLongest) shown += "...";
    return shown;
}

}  // namespace

SessionRegistry::SessionRegistry(std::filesystem::path filePath)
    : filePath(std::move(filePath)), file_(this->filePath, Log::session(), "session cache") {}

std::filesystem::path SessionRegistry::defaultFilePath() { return locations::stateFolder() / "sessions.json"; }

std::optional<SessionState> SessionRegistry::load() const {
    auto contents = file_.read();
    if (!contents) return std::nullopt;
    auto value = parseJson(*contents);
    const nlohmann::json* records = nullptr;
    if (value && value->is_object()) {
        auto found = value->find("sessions");
        if (found != value->end() && found->is_object()) records = &*found;
    }
    if (!records) {
        file_.setAside();
        return std::nullopt;
    }
    // One record that cannot be read costs that record alone.
    SessionState state;
    bool skipped = false;
    for (const auto& [key, record] : records->items()) {
        try {
            AgentSession session = AgentSession::fromJson(record);
            // Every reader relies on a record being stored under its own id.
            if (session.id != key) throw JsonTypeError("session stored under another id");
            state.sessions.emplace(key, std::move(session));
        } catch (const std::exception&) {
            Log::session().error("skipping unreadable session record " + loggedID(key));
            skipped = true;
        }
    }
    if (skipped) file_.keepCopy();
    return state;
}

void SessionRegistry::save(const SessionState& state, const std::set<std::string>& excluding) const {
    SessionState kept;
    for (const auto& [id, session] : state.sessions)
        if (!excluding.contains(id)) kept.sessions.emplace(id, session);
    std::string bytes = writeJson(kept.toJson(), kPrettySorted);
    createFolders(filePath.parent_path(), kPrivateFolderMode);
    // The temporary file is created 0600 and moved over the old one (the link's target, for a
    // link), so the file ends 0600 whatever mode an older writable file had.
    file_.write(bytes);
}

}  // namespace corvane
