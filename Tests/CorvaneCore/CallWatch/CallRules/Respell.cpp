#include <filesystem>
#include <ostream>

#include "CallNotes/MeetingKnownWords.hpp"
#include "CallRulesCommand.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "RecordScript.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::respellscript {
namespace {

using watch::BadLine;

// A finished call respelled with the person's known words: --words=A,B (and "word TEXT" lines)
// are the typed list, the first 50 other calls of the store the earlier calls. With --folder=DIR
// the call is read from its folder and saved back through the store (meeting.json and
// Transcript.md); otherwise the script's record lines are respelled and printed.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    auto record = record::start(script, err);
    if (!record) return 2;
    std::vector<std::string> typed = MeetingKnownWords::adding(argument(script, "words", ""), {});
    for (const auto& text : script.lines) try {
            const auto parts = fields(text);
            if (!parts.empty() && parts[0] == "word") {
                typed = MeetingKnownWords::adding(record::rest(text, 1), typed);
                continue;
            }
            if (record::apply(text, *record)) continue;
            throw BadLine{"unknown line"};
        } catch (const BadLine& bad) {
            err << "respell: " << bad.message << ": " << text << "\n";
            return 2;
        }
    const auto folder = argument(script, "folder", "");
    std::vector<MeetingRecord> earlier;
    if (!folder.empty()) {
        const std::filesystem::path path(folder);
        for (const auto& [other, call] : MeetingStore(path.parent_path()).calls()) {
            if (earlier.size() >= 50) break;
            if (std::filesystem::equivalent(other, path)) continue;
            earlier.push_back(call);
        }
    }
    const auto known = MeetingKnownWords::forMeeting(*record, typed, earlier);
    const auto count = known.respell(*record);
    out << "respelled " << count << " lines; typed " << typed.size() << " words; known " << known.spellings.size()
        << " spellings\n";
    if (!folder.empty()) {
        const std::filesystem::path path(folder);
        MeetingStore(path.parent_path()).saveTranscript(*record, path, argument(script, "time-zone", "UTC"));
        return 0;
    }
    for (const auto& line : record->segments) out << toString(line.speaker) << " " << line.text << "\n";
    for (const auto& line : record->shadow) out << "shadow " << line.segment.text << "\n";
    return 0;
}

const CallRulesCommand command{"respell", "[--folder=DIR] [--words=A,B] [--time-zone=UTC] (word TEXT, record lines)",
                               run};

}  // namespace
}  // namespace corvane::callrules::respellscript
