/*
 * Writes dictation's log lines to a size-limited file and, while content logging is off, to the
 * application log as well. The flag fixed at construction steers both this routing and how redact
 * shows a text. Since log writes a message as it stands, callers pass dictated words through
 * redact first.
 */
#include "CorvaneApp/Dictation/DictationDiagnostics.hpp"

#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "Text/Text.hpp"

namespace corvane {

std::filesystem::path DictationDiagnostics::file() { return locations::applicationSupport() / "dictation.log"; }

// Either source is enough on its own; the caller looks up the variable and passes in only its
// presence.
bool DictationDiagnostics::logsContent(const std::vector<std::string>& arguments, bool debugVariablePresent) {
    return debugVariablePresent || LaunchOptions::contains(arguments, "--dictation-debug");
}

DictationDiagnostics::DictationDiagnostics(const OwnerLogs& gate, bool logsContent, std::filesystem::path file,
                                           DiagnosticLog::Now now)
    : logsContent_(logsContent),
      file_(gate, std::move(file), DiagnosticLog::SizeRule::restartPast(sizeLimit), std::move(now),
            DiagnosticLog::Folder::mustExist) {}

void DictationDiagnostics::log(std::string_view message) {
    // While words may stand in the lines they stay in the owner-only file: the journal is readable
    // by more than the person.
    if (!logsContent_) Log::app().debug("dictation: " + std::string(message));
    file_.write(message);
}

// With content off, "hello big world" becomes "<15 chars, 3 words>"; with it on, the text appears
// in single quotes.
std::string DictationDiagnostics::redact(std::string_view text, bool logsContent) {
    if (logsContent) return "'" + std::string(text) + "'";
    return "<" + std::to_string(text::length(text)) + " chars, " + std::to_string(text::whiteSpacePieces(text).size()) +
           " words>";
}

std::string DictationDiagnostics::redact(std::string_view text) const { return redact(text, logsContent_); }

// The function holds a plain pointer to this object and takes the same route as log.
std::function<void(const std::string&)> DictationDiagnostics::sink() {
    return [this](const std::string& line) { log(line); };
}

}  // namespace corvane
