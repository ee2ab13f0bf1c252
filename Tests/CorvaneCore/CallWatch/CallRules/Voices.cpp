#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <ostream>

#include "CallRulesCommand.hpp"
#include "CallWatch/CallVoices.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "RecordScript.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::voicesscript {
namespace {

using watch::BadLine;

double seconds(const std::string& text) {
    if (text == "end") return std::numeric_limits<double>::infinity();
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw BadLine{"not a time: " + text};
}

void report(const CallVoices::Outcome& outcome, std::ostream& out) {
    out << "heard=" << outcome.heard << " people=" << outcome.people << " folded=" << outcome.folded
        << " split=" << outcome.split << " talk=";
    if (outcome.talk.empty()) out << "-";
    for (size_t i = 0; i < outcome.talk.size(); ++i) out << (i ? "," : "") << fmt::format("{:.2f}", outcome.talk[i]);
    if (outcome.reason) out << " reason=\"" << *outcome.reason << "\"";
    out << "\n";
}

// The record's lines and names, the diarizer's spans and the recogniser's words, then numberings:
//   (record lines: line, shadow, name, attendees)
//   span VOICE START END
//   word START END TEXT…
//   clear               forgets the spans and words so far (a new view of the diarizer)
//   number THROUGH      numbers the stretch from --from (default 0) through THROUGH ("end": all)
//                       with the same numbering as earlier number lines, and prints the result
// Without a number line the script numbers once through the end. With --folder=DIR the numbered
// record is saved back into the call folder (meeting.json and Transcript.md).
int run(const Script& script, std::ostream& out, std::ostream& err) {
    auto record = record::start(script, err);
    if (!record) return 2;
    std::vector<CallVoices::Span> spans;
    std::vector<CallVoices::Timed> words;
    CallVoices::Numbering numbering;
    bool numbered = false;
    double from = 0;
    const auto numberThrough = [&](double through) {
        report(CallVoices::number(*record, from, through, spans, words, numbering), out);
        record::print(*record, out);
        numbered = true;
    };
    for (const auto& text : script.lines) try {
            from = seconds(argument(script, "from", "0"));
            const auto parts = fields(text);
            if (record::apply(text, *record)) continue;
            if (parts.size() == 4 && parts[0] == "span") {
                spans.push_back({std::stoll(parts[1]), seconds(parts[2]), seconds(parts[3])});
            } else if (parts.size() >= 4 && parts[0] == "word") {
                words.push_back({record::rest(text, 3), seconds(parts[1]), seconds(parts[2])});
            } else if (parts.size() == 1 && parts[0] == "clear") {
                spans.clear();
                words.clear();
            } else if (parts.size() == 2 && parts[0] == "number") {
                numberThrough(seconds(parts[1]));
            } else {
                throw BadLine{"unknown line"};
            }
        } catch (const BadLine& bad) {
            err << "voices: " << bad.message << ": " << text << "\n";
            return 2;
        } catch (const std::exception& bad) {
            err << "voices: " << bad.what() << ": " << text << "\n";
            return 2;
        }
    if (!numbered) numberThrough(std::numeric_limits<double>::infinity());

    const auto folder = argument(script, "folder", "");
    if (!folder.empty()) {
        const std::filesystem::path path(folder);
        MeetingStore(path.parent_path()).saveTranscript(*record, path, argument(script, "zone", "UTC"));
    }
    return 0;
}

const CallRulesCommand command{
    "voices", "[--folder=DIR] [--from=S] [--zone=Z] (line|shadow|name|attendees|span|word|clear|number …)", run};

}  // namespace
}  // namespace corvane::callrules::voicesscript
