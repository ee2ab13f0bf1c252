// Every reader of meeting.json leaves out the person's lines that echo the other side: the lines
// marked when they entered the record, and in older files without marks those the echo rules find.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CallNotes/CallNotesPanel.hpp"
#include "CallNotes/MeetingNotesSource.hpp"
#include "MeetingStore/CallsLibraryRules.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane {
namespace {

// The text stops inside the open segments array. Whatever is added to it has to supply the
// segments and then close both the array and the object with "]}".
const std::string kHead = R"({"bundleID":"us.zoom.xos","appName":"Zoom","startedAt":"2026-03-04T09:30:00Z",)"
                          R"("endedAt":"2026-03-04T09:31:00Z","segments":[)";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts matches that do not overlap, since each search resumes after the last match. The part
// must not be empty, or the search would stay at the same position.
size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// What each reader gives of the record, each as one text.
struct Readings {
    std::string transcriptFile;
    std::string numbered;
    std::string notesLines;
    std::string timeline;
    std::string panel;
    std::string spoken;
};

// Sends the same record through six readers and flattens each result to one string, so that one
// pair of checks can serve them all.
Readings read(const MeetingRecord& record) {
    Readings out;
    out.transcriptFile = MeetingFiles::transcript(record, "UTC");
    // The loop runs over a data member of a temporary, which keeps the temporary alive until the
    // loop ends. With a function returning a reference in its place, that would not hold before
    // C++23.
    for (const auto& turn : NumberedTranscript(record).turns) out.numbered += turn.text + "\n";
    // The callback accepts every string, so it is not the reason for a line missing from the
    // result.
    for (const auto& line : MeetingNotesSource(record, [](const std::string&) { return true; }).readable)
        out.notesLines += line.text + "\n";
    // A timeline entry can hold things other than speech. get_if gives null for those, and they
    // are skipped.
    for (const auto& entry : MeetingTimeline::entries(record, std::nullopt))
        if (const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&entry.value))
            out.timeline += speech->turn.text + "\n";
    // Ten is more than the three segments of a test record, so the limit itself cuts nothing off.
    for (const auto& line : CallNotesPanel::recentLines(record, 10)) out.panel += line.text + "\n";
    for (const auto& line : record.spokenSegments()) out.spoken += line.text + "\n";
    return out;
}

TEST(MeetingEchoReaders, EveryReaderOfTheRecordLeavesTheEchoOut) {
    struct Case {
        const char* what;
        // Ends with a comma, because the person's closing line is added after it when the record
        // is put together.
        std::string segments;
        // How often the echoed words are read: the other side's line holds them once in English.
        size_t times;
    };
    // In the marked case the English words occur only in the echo, so a correct reader shows them
    // 0 times. In the old file both sides hold them: 2 would mean the echo stayed, and 0 that the
    // other side's own line was lost as well.
    const std::vector<Case> cases{
        // The other side's line was heard again in another language after the echo was marked:
        // only the mark still tells the echo.
        {"marked",
         R"({"speaker":"them","start":1,"end":3.5,"text":"enviamos la versión el viernes"},)"
         R"({"speaker":"me","start":1.15,"end":3.65,"text":"we ship the release on friday","echo":true},)",
         0},
        {"an old file without marks",
         R"({"speaker":"them","start":1,"end":3.5,"text":"we ship the release on friday"},)"
         R"({"speaker":"me","start":1.15,"end":3.65,"text":"we ship the release on friday"},)",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The closing line, from 8 to 9 seconds, is the person's own speech. It has to survive in
        // each reader, so leaving out everything said by "me" would fail.
        const auto record = MeetingRecord::decoded(
            kHead + c.segments + R"({"speaker":"me","start":8,"end":9,"text":"sounds good to me"}]})");
        ASSERT_TRUE(record);
        const auto readings = read(*record);
        for (const auto& [reader, text] :
             std::vector<std::pair<const char*, std::string>>{{"Transcript.md", readings.transcriptFile},
                                                              {"numbered transcript", readings.numbered},
                                                              {"notes' lines", readings.notesLines},
                                                              {"Calls page", readings.timeline},
                                                              {"live window", readings.panel},
                                                              {"spoken lines", readings.spoken}}) {
            // The trace names the reader, so a failure inside the loop tells which of the six let
            // the echo through.
            SCOPED_TRACE(reader);
            EXPECT_EQ(count(text, "ship the release"), c.times) << text;
            EXPECT_TRUE(contains(text, "sounds good to me")) << text;
        }
    }
}

TEST(MeetingEchoReaders, ASearchDoesNotFindTheOtherSidesWordsInAMarkedEcho) {
    const auto record = MeetingRecord::decoded(
        kHead + R"({"speaker":"them","start":1,"end":3.5,"text":"enviamos la versión el viernes"},)"
                R"({"speaker":"me","start":1.15,"end":3.65,"text":"we ship the release on friday","echo":true},)"
                R"({"speaker":"me","start":8,"end":9,"text":"sounds good to me"}]})");
    ASSERT_TRUE(record);
    // "release" stands only in the marked echo, so finding it would credit the person with the
    // other side's words. "viernes" is found in the other side's line and "sounds" in the person's
    // own, which shows that both speakers are still searched.
    EXPECT_FALSE(CallsLibraryRules::matches("release", *record, std::nullopt));
    EXPECT_TRUE(CallsLibraryRules::matches("viernes", *record, std::nullopt));
    EXPECT_TRUE(CallsLibraryRules::matches("sounds", *record, std::nullopt));
}

}  // namespace
}  // namespace corvane
