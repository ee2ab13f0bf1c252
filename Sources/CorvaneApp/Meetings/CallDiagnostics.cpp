/*
 * Places the meetings log and builds its writer, joining the meeting store's trimming rule to the
 * general diagnostic log.
 */
#include "CorvaneApp/Meetings/CallDiagnostics.hpp"

#include "Foundation/Locations.hpp"
#include "MeetingStore/MeetingLogTrim.hpp"

namespace corvane {

std::filesystem::path CallDiagnostics::file() { return locations::applicationSupport() / "meetings.log"; }

DiagnosticLog CallDiagnostics::writer(const OwnerLogs& gate, std::filesystem::path file, DiagnosticLog::Now now) {
    // The rule captures nothing and trims the path it is handed, so a writer on another file trims
    // that one.
    return DiagnosticLog(gate, std::move(file), DiagnosticLog::SizeRule::own([](const std::filesystem::path& path) {
                             MeetingLogTrim::trimIfNeeded(path, MeetingLogTrim::cap, MeetingLogTrim::keep);
                         }),
                         std::move(now), DiagnosticLog::Folder::mustExist);
}

}  // namespace corvane
