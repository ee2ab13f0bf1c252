/*
 * Converts the gate log to and from JSON and moves it between memory and disk. Saving encodes the
 * whole log, creates the folder, writes through the PersonalFile and then narrows the file's mode.
 * Loading reads through the same PersonalFile and decodes; any decoding fault sets the file aside
 * and yields an empty log. Decoding is all or nothing, so one bad record rejects the whole
 * document.
 */
#include "Policy/GateLogStore.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// An empty optional gets no key at all rather than a null. Keys added here must match those
// recordFrom reads.
nlohmann::json recordJson(const GateRecord& record) {
    nlohmann::json object = nlohmann::json::object();
    object["id"] = record.id;
    object["toolName"] = record.toolName;
    if (record.subject) object["subject"] = *record.subject;
    object["ruleText"] = record.ruleText;
    object["outcome"] = std::string(toString(record.outcome));
    if (record.riskReason) object["riskReason"] = *record.riskReason;
    if (record.agent) object["agent"] = *record.agent;
    if (record.projectRoot) object["projectRoot"] = *record.projectRoot;
    object["decidedAt"] = record.decidedAt.milliseconds();
    return object;
}

GateRecord recordFrom(const nlohmann::json& object) {
    json::requireObjectValue(object);
    GateRecord record;
    // A lower-case id is accepted and becomes upper-case here, so ids in memory share the form
    // newID makes.
    auto id = GateRecord::normalizedID(json::requireString(object, "id"));
    if (!id) throw std::runtime_error("a record's id is not a UUID");
    record.id = std::move(*id);
    record.toolName = json::requireString(object, "toolName");
    record.subject = json::optionalString(object, "subject");
    record.ruleText = json::requireString(object, "ruleText");
    auto outcome = parseGateOutcome(json::requireString(object, "outcome"));
    if (!outcome) throw std::runtime_error("a record's outcome is unknown");
    record.outcome = *outcome;
    record.riskReason = json::optionalString(object, "riskReason");
    record.agent = json::optionalString(object, "agent");
    record.projectRoot = json::optionalString(object, "projectRoot");
    record.decidedAt = Date::fromMilliseconds(json::requireNumber(object, "decidedAt"));
    return record;
}

}  // namespace

// file_ is built from the member, not from the parameter, which has been moved from by then. This
// relies on filePath_ being declared before file_.
GateLogStore::GateLogStore(std::filesystem::path filePath)
    : filePath_(std::move(filePath)), file_(filePath_, Log::policy(), "gate log") {}

std::filesystem::path GateLogStore::defaultFilePath() { return locations::stateFolder() / "gates.json"; }

std::string GateLogStore::encode(const GateLog& log) {
    nlohmann::json records = nlohmann::json::array();
    for (const auto& record : log.records) records.push_back(recordJson(record));
    nlohmann::json document = nlohmann::json::object();
    document["records"] = std::move(records);
    return writeJson(document, kCompactSorted);
}

// Records keep their order in the file, so newest first survives a round trip. No capacity is
// applied here; GateLog::append trims.
GateLog GateLogStore::decode(std::string_view bytes) {
    auto document = parseJson(bytes);
    if (!document) throw std::runtime_error("not JSON");
    json::requireObjectValue(*document);
    GateLog log;
    for (const auto& element : json::requireArray(*document, "records")) log.records.push_back(recordFrom(element));
    return log;
}

GateLog GateLogStore::load() const {
    auto bytes = file_.read();
    if (!bytes) return GateLog{};
    try {
        return decode(*bytes);
    } catch (const std::exception&) {
        // Never saved over: the records stay beside under the aside name.
        file_.setAside();
        return GateLog{};
    }
}

bool GateLogStore::save(const GateLog& log) const {
    // Encoding comes first, so if it throws, nothing on disk has been touched.
    const std::string bytes = encode(log);
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (!filePath_.parent_path().empty()) createFolders(filePath_.parent_path(), kPrivateFolderMode);
    // Returning before the chmod leaves the mode of a file that was not written as it is.
    if (!file_.write(bytes)) return false;
    const auto real = file_.realFile();
    if (::chmod(real.c_str(), kPrivateFileMode) != 0) {
        // errno is copied at once, because building the message may change it. The new content is
        // already written when this throws.
        int error = errno;
        throw FileError(std::string("chmod failed: ") + std::strerror(error), error);
    }
    return true;
}

// The error_code overload reports failures without throwing, which noexcept needs, and a missing
// file is no error. If the path is a symbolic link, the link goes and its target stays.
void GateLogStore::remove() const noexcept {
    std::error_code ignored;
    std::filesystem::remove(filePath_, ignored);
}

}  // namespace corvane
