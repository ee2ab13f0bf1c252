/*
 * Fixes the text MeetingFiles produces for a meeting kept as files: clocks, date lines, folder
 * names, titles, headings, the transcript and the first line of the notes page. Small helpers
 * build a record, an event or a line with fixed defaults, so that each test states just what it
 * varies. All of them start from kStart, and a time zone is passed wherever a date is written, so
 * results do not depend on the machine. Many rows feed in line breaks, control characters or huge
 * texts, because titles and names come from outside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>
#include <string>

#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Text.hpp"

using namespace corvane;

namespace {
// 2026-03-04 09:30:00 in Europe/Madrid (UTC+1 in March before the switch).
const Date kStart{1772613000};
}  // namespace

// Parts of a second are cut off, never rounded up, so 59.9 stays 0:59. Hours appear from 3600 s on
// and may pass two digits, and a negative time reads as zero.
TEST(MeetingFiles, Clocks) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {59.9, "0:59"}, {3599.99, "59:59"}, {3600, "1:00:00"}, {-5, "0:00"},
        {7, "0:07"},    {725, "12:05"},     {3729, "1:02:09"}, {100 * 3600.0, "100:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MeetingFiles::clock(c.seconds), c.text);
    }
}

TEST(MeetingFiles, StampsAndDateLines) {
    EXPECT_EQ(MeetingFiles::stamp(kStart, "yyyy-MM-dd HH.mm", "Europe/Madrid"), "2026-03-04 09.30");
    EXPECT_EQ(MeetingFiles::stamp(kStart, "HH:mm", "America/New_York"), "03:30");
    // Minutes are rounded to the nearest and are at least 1: 42 min 10 s gives 42, 90 s gives 2,
    // 10 s gives 1. The end clock is cut instead, so the meeting of 90 s ends at 09:31 yet counts
    // 2 min.
    EXPECT_EQ(MeetingFiles::header(kStart, kStart.addingSeconds(42 * 60 + 10), "Europe/Madrid"),
              "2026-03-04 09:30\u201310:12 \u00b7 42 min");
    EXPECT_EQ(MeetingFiles::header(kStart, kStart.addingSeconds(10), "Europe/Madrid"),
              "2026-03-04 09:30\u201309:30 \u00b7 1 min");
    EXPECT_EQ(MeetingFiles::header(kStart, kStart.addingSeconds(90), "Europe/Madrid"),
              "2026-03-04 09:30\u201309:31 \u00b7 2 min");
    // No end time means the meeting is still running, so no length is given.
    EXPECT_EQ(MeetingFiles::header(kStart, std::nullopt, "Europe/Madrid"), "2026-03-04 09:30 \u00b7 in progress");
}

// Converting a double outside the range of the integer type is undefined in C++, so values are
// held within 9e15 on both sides first and NaN becomes 0. Within that range the fraction is
// dropped towards zero, as -3.5 to -3 shows.
TEST(MeetingFiles, CountsOfAnySizeStayInRange) {
    struct Case {
        double value;
        long long whole;
    } cases[] = {
        {0, 0},
        {41.9, 41},
        {-3.5, -3},
        {5e20, 9'000'000'000'000'000},
        {-5e20, -9'000'000'000'000'000},
        {std::numeric_limits<double>::infinity(), 9'000'000'000'000'000},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MeetingFiles::wholeNumber(c.value), c.whole) << c.value;
    // 6e21 s are 1e20 minutes, past the limit, so the limit comes back. An end before the start
    // falls to the lowest length, 1.
    EXPECT_EQ(MeetingFiles::minutes(kStart, kStart.addingSeconds(6e21)), 9'000'000'000'000'000);
    EXPECT_EQ(MeetingFiles::minutes(kStart, kStart.addingSeconds(-6e21)), 1);
}

// Slashes, colons, line breaks and tabs turn into spaces and leading dots go, so a title can
// neither name another folder nor hide its own. The cut at 60 characters comes before the last
// trim: 58 letters and three spaces are cut to 58 letters and two spaces, and then those spaces
// go.
TEST(MeetingFiles, SafeNames) {
    struct Case {
        std::string text;
        std::string cleaned;
    } cases[] = {
        {"../a/b:c", "a b c"},
        {"  Weekly review  ", "Weekly review"},
        {"line\nbreak\ttab", "line break tab"},
        {"...hidden", "hidden"},
        {std::string(70, 'x'), std::string(60, 'x')},
        {std::string(58, 'y') + "   zz", std::string(58, 'y')},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MeetingFiles::safe(c.text), c.cleaned);
    }
}

TEST(MeetingFiles, FolderNames) {
    EXPECT_EQ(MeetingFiles::folderName(kStart, " Weekly review ", "Zoom", "Europe/Madrid"),
              "2026-03-04 09.30 \u2014 Weekly review");
    EXPECT_EQ(MeetingFiles::folderName(kStart, "", "Google Meet", "Europe/Madrid"),
              "2026-03-04 09.30 \u2014 Google Meet");
    // Both the title and the app's name clean down to nothing here, and then the dash is left out
    // as well.
    EXPECT_EQ(MeetingFiles::folderName(kStart, "/:", "..", "Europe/Madrid"), "2026-03-04 09.30");
}

// A limit of 60 characters alone would let 60 * 25 = 1500 bytes through, while common file systems
// allow 255 bytes for a name. The byte limit of 200 leaves room for the date and the dash, 21
// bytes, and it must fall between whole characters: 8 * 25 = 200.
TEST(MeetingFiles, SixtyEmojiFamiliesStillMakeAFolder) {
    std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 25 bytes, 1 character
    std::string title;
    for (int i = 0; i < 60; ++i) title += family;
    auto name = MeetingFiles::folderName(kStart, title, "Zoom", "Europe/Madrid");
    EXPECT_LT(name.size(), 255u);
    EXPECT_EQ(text::length(MeetingFiles::safe(title)), 8u);  // whole families, 200 bytes at most
    test::TemporaryHome home;
    // The file system has the last word: the folder is really made in a temporary home.
    EXPECT_EQ(::mkdir((home.root() / name).c_str(), 0700), 0);
}

// canonicalHeading goes from a translated heading to the English one and matches the case exactly,
// so "tareas" is returned as it came. headingWords goes the other way, and a heading it does not
// know also passes through.
TEST(MeetingFiles, Headings) {
    EXPECT_EQ(MeetingFiles::canonicalHeading("Tareas"), "To-dos");
    EXPECT_EQ(MeetingFiles::canonicalHeading("tareas"), "tareas");
    EXPECT_EQ(MeetingFiles::canonicalHeading("Revisa estas palabras"), "Check these words");
    EXPECT_EQ(MeetingFiles::headingWords("Topics", "es"), "Temas");
    EXPECT_EQ(MeetingFiles::headingWords("Topics", "en"), "Topics");
    EXPECT_EQ(MeetingFiles::headingWords("Other", "es"), "Other");
}

namespace {

// The default app and site describe a Zoom call; tests pass the in-person id to get the wording
// for a meeting in a room.
MeetingRecord record(std::optional<MeetingEvent> event, std::optional<std::string> topic,
                     std::optional<MeetingRecording> recording, std::string appId = "us.zoom.xos") {
    MeetingRecord r;
    r.appId = std::move(appId);
    r.appName = "zoom.us";
    r.site = MeetingLink::Provider::zoom;
    r.startedAt = kStart;
    r.event = std::move(event);
    r.topic = std::move(topic);
    r.recording = std::move(recording);
    return r;
}

MeetingEvent event(std::string title, std::vector<std::string> attendees = {}) {
    return MeetingEvent{std::move(title), kStart, std::move(attendees)};
}

// The speaker defaults to the other side with no person given, so two plain lines count as the
// same voice.
MeetingSegment line(double start, double end, std::string text, MeetingSpeaker speaker = MeetingSpeaker::them,
                    std::optional<int64_t> person = std::nullopt) {
    return MeetingSegment(speaker, start, end, std::move(text), person);
}

}  // namespace

// The first source that has something wins: the event's title, the recording's file name, the
// topic, a single attendee, then the app or the room. A title of blanks counts as missing. Only
// the first three are names; the rest are descriptions made up from the record, which titleIsAName
// tells apart.
TEST(MeetingFiles, TitlesOfRecords) {
    const MeetingRecording recording{"/rec/Team_sync.m4a", 600};
    struct Case {
        const char* name;
        MeetingRecord record;
        const char* title;
        bool isAName;
    } cases[] = {
        {"trimmed event title wins", record(event("  Weekly review "), "Budget", recording), "Weekly review", true},
        {"recording over topic", record(event("   "), "Budget", recording), "Team sync", true},
        {"topic", record(std::nullopt, "Budget", std::nullopt), "Budget", true},
        {"one attendee in a call", record(event("", {" Ana "}), std::nullopt, std::nullopt), "Call with Ana", false},
        {"one attendee in the room", record(event("", {"Ana"}), std::nullopt, std::nullopt, "com.corvane.in-person"),
         "Meeting with Ana", false},
        {"call name", record(std::nullopt, std::nullopt, std::nullopt), "Call in Zoom", false},
        {"room", record(std::nullopt, std::nullopt, std::nullopt, "com.corvane.in-person"), "Meeting in person", false},
        {"line breaks in the event title",
         record(event("Plan\n## Agenda\r\n- [ ] item\u2028end"), std::nullopt, std::nullopt),
         "Plan ## Agenda - [ ] item end", true},
        {"every kind of line break, each one space",
         record(event("a\rb\r\nc\u0085d\u2029e\n\nf\u00e9\u2028"), std::nullopt, std::nullopt), "a b c d e  f\u00e9",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The true asks for the form used in files, where each line break becomes one space. A
        // carriage return with its line feed counts as one break, but two line feeds give two
        // spaces, and a break at the end is trimmed.
        EXPECT_EQ(MeetingFiles::title(c.record, true), c.title);
        EXPECT_EQ(MeetingFiles::titleIsAName(c.record), c.isAName);
    }
}

// Titles come from other people's invitations and from file names: a view shows their controls
// and direction overrides as escapes, never acting on the text around them, and a file heading
// holds no control character.
TEST(MeetingFiles, HostileTitlesShowTheirControlsAndFilesDropThem) {
    // Mixes override and isolate marks, a right-to-left mark, a bell and a terminal colour
    // sequence. A view turns all but the right-to-left mark into visible code points; a file drops
    // them and keeps the harmless rest, "[31m".
    const std::string hostile = "Title \u202etxt.exe\u202c \u2066evil\u2069 \u200f\a\x1b[31m";
    // The recording's literal is split after \x02 because the following c is a hex digit and would
    // be read as part of the escape.
    struct Case {
        const char* name;
        MeetingRecord record;
        std::string shown;
        std::string inFile;
    } cases[] = {
        {"event title", record(event(hostile), std::nullopt, std::nullopt),
         "Title \u27e8U+202E\u27e9txt.exe\u27e8U+202C\u27e9 \u27e8U+2066\u27e9evil\u27e8U+2069\u27e9 "
         "\u200f\u27e8U+0007\u27e9\u27e8U+001B\u27e9[31m",
         "Title txt.exe evil [31m"},
        {"recording's file name",
         record(std::nullopt, std::nullopt,
                MeetingRecording{"/rec/a\u202eb\x01\x02"
                                 "c.m4a",
                                 9}),
         "a\u27e8U+202E\u27e9b\u27e8U+0001\u27e9\u27e8U+0002\u27e9c", "abc"},
        {"topic", record(std::nullopt, "Budget\tnext\x7f\u0085", std::nullopt),
         "Budget\tnext\u27e8U+007F\u27e9\u27e8U+0085\u27e9", "Budget next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same record is asked for both forms. A tab shows the difference: a view keeps it,
        // while a file line turns it into a space.
        EXPECT_EQ(MeetingFiles::title(c.record, false), c.shown);
        EXPECT_EQ(MeetingFiles::title(c.record, true), c.inFile);
    }
    // The title also has to be cleaned on its way into a whole transcript, not just when it is
    // asked for alone.
    const auto transcript = MeetingFiles::transcript(record(event(hostile), std::nullopt, std::nullopt), "UTC");
    EXPECT_EQ(transcript.rfind("# Title ", 0), 0u);
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
    EXPECT_EQ(transcript.find('\a'), std::string::npos);
    // A title of a megabyte is cut for the views.
    const auto huge = MeetingFiles::title(record(event(std::string(1 << 20, 'x')), std::nullopt, std::nullopt), false);
    EXPECT_EQ(text::length(huge), MeetingFiles::kShownLineLimit);
}

// A direction mark in a recording's name or an invitation's title would make a file manager draw
// the folder's name, and an editor the pages' headings, in another order than they are stored.
TEST(MeetingFiles, DirectionMarksLeaveFolderNamesAndHeadings) {
    struct Case {
        const char* mark;
        std::string text;
    };
    std::vector<Case> cases = {
        {"LRM", "\u200e"}, {"RLM", "\u200f"}, {"LRE", "\u202a"}, {"RLE", "\u202b"},
        {"PDF", "\u202c"}, {"LRO", "\u202d"}, {"RLO", "\u202e"}, {"LRI", "\u2066"},
        {"RLI", "\u2067"}, {"FSI", "\u2068"}, {"PDI", "\u2069"},
    };
    // Answers "en" for any text, so the heading of the notes page depends on neither the words nor
    // a real language reader.
    const auto reader = [](std::string_view, const std::vector<std::string>&) {
        return std::vector<std::pair<std::string, double>>{{"en", 0.99}};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        // The mark stands once inside the name and once at its end, so trimming the ends alone
        // would not pass.
        const std::string named = "Budget " + c.text + "txt.exe" + c.text;
        EXPECT_EQ(MeetingFiles::safe(named), "Budget txt.exe");
        EXPECT_EQ(MeetingFiles::fileLine(named), "Budget txt.exe");
        const MeetingRecording recording{"/rec/" + named + ".m4a", 60};
        const auto fromFile = record(std::nullopt, std::nullopt, recording);
        EXPECT_EQ(MeetingFiles::folderName(fromFile, "Europe/Madrid"), "2026-03-04 09.30 \u2014 Budget txt.exe");
        const auto invited = record(event(named), std::nullopt, std::nullopt);
        EXPECT_EQ(MeetingFiles::folderName(invited, "Europe/Madrid"), "2026-03-04 09.30 \u2014 Budget txt.exe");
        // One title comes from a file name and one from an invitation; both must give the same
        // pages.
        for (const auto& r : {fromFile, invited}) {
            const std::string transcript = MeetingFiles::transcript(r, "UTC");
            EXPECT_EQ(transcript.substr(0, transcript.find('\n')), "# Budget txt.exe");
            const std::string notes = MeetingFiles::notesPage(r, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                              std::nullopt, reader, "UTC");
            EXPECT_EQ(notes.substr(0, notes.find('\n')), "# Notes: Budget txt.exe");
            // Searches the whole page, as the title might be written again below the heading.
            EXPECT_EQ(notes.find(c.text), std::string::npos);
            EXPECT_EQ(transcript.find(c.text), std::string::npos);
        }
        // The views still show the marks, as escapes.
        EXPECT_NE(MeetingFiles::title(invited, false), "Budget txt.exe");
    }
}

// Every turn repeats its voice's name: a name of a megabyte stored before names were cut, or typed
// into the file, costs the transcript no more than a name of a hundred characters would.
TEST(MeetingFiles, TranscriptsRepeatANameKeptShort) {
    // Covers three things at once: the cut of a long name, the clean-up of a line break in a name,
    // and which entry counts when a person is listed twice.
    auto r = record(std::nullopt, "Budget", std::nullopt);
    const std::string huge = "Ana " + std::string(1 << 20, 'x');
    // Two voices take turns, so that no two lines join into one turn.
    for (int i = 0; i < 2000; ++i)
        r.segments.push_back(line(i * 3.0, i * 3.0 + 2, "Yes.", MeetingSpeaker::them, i % 2 ? 3 : 1));
    r.segments.push_back(line(7000, 7002, "And me.", MeetingSpeaker::them, 2));
    // Person 1 appears twice and the first entry is the one used. Person 3 has no entry, so the
    // transcript falls back to "Person 3". The line break in the second name would otherwise split
    // its bold heading over two lines.
    r.names = {{1, huge, false}, {2, "Bo\nB", false}, {1, "Later entry", false}};
    const std::string written = MeetingFiles::transcript(r, "UTC");
    // Four characters and 96 more make the 100 a name may keep.
    const std::string kept = "Ana " + std::string(96, 'x');
    // 2001 turns at 140 bytes are about 280 KB, less than a single copy of the full name.
    EXPECT_LT(written.size(), 2001u * 140u);
    // Both searches must end at the same place, so the first bold text of the file is this very
    // turn. The two spaces before the line break are Markdown's hard break, which keeps the words
    // on a line of their own under the name.
    EXPECT_EQ(written.find("**" + kept + "** \u00b7 0:00  \nYes.\n"), written.find("**"));
    EXPECT_NE(written.find("**Person 3** \u00b7 0:03  \nYes.\n"), std::string::npos);
    size_t turns = 0;
    // The voices alternate, so half of the 2000 short lines carry the long name.
    for (size_t at = written.find("**" + kept + "**"); at != std::string::npos;
         at = written.find("**" + kept + "**", at + 1))
        ++turns;
    EXPECT_EQ(turns, 1000u);
    EXPECT_NE(written.find("**Bo B** \u00b7 1:56:40  \nAnd me.\n"), std::string::npos);
    EXPECT_EQ(written.find("Later entry"), std::string::npos);
    // The file ends in exactly one line break, with no blank line after the last turn.
    EXPECT_EQ(written.back(), '\n');
    EXPECT_NE(written.substr(written.size() - 2), "\n\n");
}

// A stretch not heard stands in the transcript where its words would have been, so a reader sees a
// gap that is no silence; its end is rounded up, so half a second reads as a second.
TEST(MeetingFiles, TranscriptsShowWhereSomethingWasNotHeard) {
    auto r = record(std::nullopt, "Budget", std::nullopt);
    // Lines of one voice so close together that they would make one turn without the gap.
    r.segments.push_back(line(3, 5, "Before.", MeetingSpeaker::them, std::nullopt));
    r.segments.push_back(line(8.6, 10, "After.", MeetingSpeaker::them, std::nullopt));
    // The first gap lies between the two lines, and its start is cut to 0:05 while its end, 8.3 s,
    // goes up to 0:09. The second comes after the last line, so it is written only if gaps left
    // over at the end are not forgotten.
    r.unheard = {{MeetingSpeaker::them, 5.2, 8.3}, {MeetingSpeaker::them, 70, 75}};
    const std::string written = MeetingFiles::transcript(r, "UTC");
    const auto before = written.find("Before.");
    const auto gap = written.find("_Them: not heard from 0:05 to 0:09_");
    const auto after = written.find("After.");
    const auto last = written.find("_Them: not heard from 1:10 to 1:15_");
    // ASSERT stops here if the gap is missing, because comparing positions with npos would say
    // nothing.
    ASSERT_NE(gap, std::string::npos) << written;
    ASSERT_NE(last, std::string::npos) << written;
    EXPECT_LT(before, gap);
    EXPECT_LT(gap, after);
    EXPECT_LT(after, last);
    EXPECT_EQ(written.substr(written.size() - 2), "_\n");
    EXPECT_EQ(MeetingFiles::unheardSpan({MeetingSpeaker::me, 61, 61.5}), "not heard from 1:01 to 1:02");
}

// A folder takes its name from the event or the recording, but not from the topic. For an unknown
// site the app's own name is used in place of the site's.
TEST(MeetingFiles, FolderNamesOfRecords) {
    auto unknown = record(std::nullopt, "Topic never names a folder", std::nullopt);
    unknown.site = MeetingLink::Provider::unknown;
    EXPECT_EQ(MeetingFiles::folderName(unknown, "Europe/Madrid"), "2026-03-04 09.30 \u2014 zoom.us");
    EXPECT_EQ(MeetingFiles::folderName(record(event(std::string(70, 'a') + "\nb"), std::nullopt, std::nullopt),
                                       "Europe/Madrid"),
              "2026-03-04 09.30 \u2014 " + std::string(60, 'a'));
    EXPECT_EQ(MeetingFiles::folderName(record(std::nullopt, std::nullopt, MeetingRecording{"x/Standup.wav", 1}),
                                       "Europe/Madrid"),
              "2026-03-04 09.30 \u2014 Standup");
}

// Neighbouring lines become one turn, joined by a space, if the voice is the same, the pause is
// short and no break falls between them. A pause of 8 s, from 2 to 10, still joins; 8.01 s does
// not.
TEST(MeetingFiles, Turns) {
    using S = MeetingSpeaker;
    auto joined = MeetingFiles::turns({line(0, 2, "a"), line(10, 12, "b")}, {}, std::nullopt);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].text, "a b");
    EXPECT_EQ(joined[0].end, 12);
    EXPECT_EQ(MeetingFiles::turns({line(0, 2, "a"), line(10.01, 12, "b")}, {}, std::nullopt).size(), 2u);
    // The second argument lists moments where a new turn must begin. A break at 3 splits the
    // lines; one at 0, where the first line starts, changes nothing.
    EXPECT_EQ(MeetingFiles::turns({line(0, 2, "a"), line(3, 4, "b")}, {3}, std::nullopt).size(), 2u);
    EXPECT_EQ(MeetingFiles::turns({line(0, 2, "a"), line(3, 4, "b")}, {0}, std::nullopt).size(), 1u);
    EXPECT_EQ(MeetingFiles::turns({line(0, 2, "a"), line(3, 4, "b", S::me)}, {}, std::nullopt).size(), 2u);
    EXPECT_EQ(MeetingFiles::turns({line(0, 2, "a", S::them, 1), line(3, 4, "b", S::them, 2)}, {}, std::nullopt).size(),
              2u);
    // A line with a known person and one without are not taken for the same voice, even on the
    // same side.
    EXPECT_EQ(MeetingFiles::turns({line(0, 2, "a", S::them, 1), line(3, 4, "b")}, {}, std::nullopt).size(), 2u);
}

// A line over the limit is split into several turns, and each gets a share of the line's time by
// its place in the text. With 4000 characters over 400 s, the second piece starts at character
// 1500 and so at 150 s.
TEST(MeetingFiles, LongLinesAreCutAtSpacesWithTimesByOffset) {
    std::string text;
    while (text::length(text) < 4000) text += "word ";
    // Puts a letter in place of the final space, so the text has exactly 4000 characters and does
    // not end in a blank that would be trimmed from the last piece.
    text = text::prefix(text, 3999) + "z";
    auto result = MeetingFiles::turns({line(0, 400, text)}, {}, 1500);
    ASSERT_EQ(result.size(), 3u);
    size_t offset = 0;
    // The offset follows the source text: it moves on by each piece and then over the spaces
    // dropped at the cut. The first piece has 1499 characters and ends at 149.9 s, and the skipped
    // space accounts for the 0.1 s before the next. Indexing by bytes works because the text is
    // plain ASCII.
    for (const auto& turn : result) {
        EXPECT_LE(text::length(turn.text), 1500u);
        EXPECT_NE(turn.text.back(), ' ');
        EXPECT_NEAR(turn.start, 400.0 * static_cast<double>(offset) / 4000.0, 1e-9);
        offset += text::length(turn.text);
        EXPECT_NEAR(turn.end, 400.0 * static_cast<double>(offset) / 4000.0, 1e-9);
        while (offset < 4000 && text[offset] == ' ') ++offset;
    }
    // The pause of 1 s would allow joining, but 1000 and 600 characters together pass 1500, so the
    // limit also keeps separate lines apart.
    auto two = MeetingFiles::turns({line(0, 2, std::string(1000, 'x')), line(3, 4, std::string(600, 'y'))}, {}, 1500);
    EXPECT_EQ(two.size(), 2u);
}
