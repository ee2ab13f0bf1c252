/*
 * Builds the meetings log's writer, with its own trimming rule, and sends each line through a
 * single instance.
 */
#include "CorvaneApp/Meetings/MeetingDiagnostics.hpp"

#include "Foundation/Locations.hpp"
#include "Meetings/MeetingLogTrim.hpp"

namespace corvane {

std::filesystem::path MeetingDiagnostics::file() { return locations::applicationSupport() / "meetings.log"; }

DiagnosticLog MeetingDiagnostics::writer(std::filesystem::path file, DiagnosticLog::Now now) {
    return DiagnosticLog(std::move(file), DiagnosticLog::SizeRule::own([](const std::filesystem::path& path) {
                             MeetingLogTrim::trimIfNeeded(path, MeetingLogTrim::cap, MeetingLogTrim::keep);
                         }),
                         std::move(now), DiagnosticLog::Folder::mustExist);
}

// The static writer is set up once even if several threads make the first call together, so the
// path is looked up that one time.
void MeetingDiagnostics::log(std::string_view line) {
    // One writer for the process, so that lines from different threads take turns.
    static DiagnosticLog meetings = writer(file());
    meetings.write(line);
}

}  // namespace corvane
