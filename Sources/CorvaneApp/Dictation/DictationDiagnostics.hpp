#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"

namespace corvane {

class OwnerLogs;

// Dictation's diary, dictation.log in the application's data folder: one short line per step of a
// hold, so a failure the person reports can be followed afterwards. The file is owner-only from its
// first line, never written through a link, started again past 256 KiB, and its folder is never
// made here. What the person said reaches a line only in reduced form, unless dictation debugging
// was asked for at launch; then the words stay in this owner-only file and never reach the journal.
class DictationDiagnostics {
public:
    static constexpr uint64_t sizeLimit = 262144;

    static std::filesystem::path file();
    // Whether dictated text may be written: CORVANE_DICTATION_DEBUG present (any value, an empty
    // one too) or "--dictation-debug" among the launch arguments. The shell, which reads the
    // launch, asks once and hands the answer to the log.
    static bool logsContent(const std::vector<std::string>& arguments, bool debugVariablePresent);

    // `gate` outlives the log.
    DictationDiagnostics(const OwnerLogs& gate, bool logsContent,
                         std::filesystem::path file = DictationDiagnostics::file(), DiagnosticLog::Now now = {});

    // Writes one line; never fails.
    void log(std::string_view message);
    // The form in which a dictated text may appear in a line: quoted while content is logged, else
    // "<{n} chars, {w} words>".
    std::string redact(std::string_view text) const;
    static std::string redact(std::string_view text, bool logsContent);
    bool logsContent() const { return logsContent_; }

    // The sink handed to the parts that log as a function of one string; valid while this lives.
    std::function<void(const std::string&)> sink();

private:
    const bool logsContent_;
    DiagnosticLog file_;
};

}  // namespace corvane
