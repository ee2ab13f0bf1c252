#pragma once

#include <filesystem>
#include <string_view>

#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"

namespace corvane {

// The meetings log, meetings.log in the application's data folder: what happened during calls,
// one line at a time, for the person or support to read afterwards. Call notes and the parts that
// serve calls (the microphone, the notes service, the voices download, the outage drill) write
// through it. The file is cut down by the meetings rule before each line, created owner-only, and
// its folder is never made here. A line is written only while the diagnostic logs' gate is open.
class CallDiagnostics {
public:
    CallDiagnostics() = delete;

    static std::filesystem::path file();
    // A writer of the meetings log at `file`, with its size rule, behind `gate` (which outlives it).
    static DiagnosticLog writer(const OwnerLogs& gate, std::filesystem::path file, DiagnosticLog::Now now = {});
};

}  // namespace corvane
