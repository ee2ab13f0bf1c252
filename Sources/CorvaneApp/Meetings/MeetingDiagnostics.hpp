#pragma once

#include <filesystem>
#include <string_view>

#include "CorvaneApp/Diagnostics/DiagnosticLogRules/DiagnosticLog.hpp"

namespace corvane {

// The meetings log, meetings.log in the application's data folder: what happened during calls,
// one line at a time, for the person or support to read afterwards. Call notes and the parts that
// serve calls (the microphone, the notes service, the voices download, the outage drill) write
// through it. The file is cut down by the meetings rule before each line, created owner-only, and
// its folder is never made here.
class MeetingDiagnostics {
public:
    MeetingDiagnostics() = delete;

    // Appends one line (without its line feed) while the diagnostic logs' gate is open. Any
    // thread; never fails visibly.
    static void log(std::string_view line);

    static std::filesystem::path file();
    // A writer of the meetings log at `file`, with its size rule, for the log and for tests.
    static DiagnosticLog writer(std::filesystem::path file, DiagnosticLog::Now now = {});
};

}  // namespace corvane
