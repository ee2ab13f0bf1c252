/*
 * Pins the text that names and heads a call's files: clock times, date lines, folder names and
 * section headings. The time zone goes into the calls as an argument, so the expected strings hold
 * on a computer set to another zone. A folder name joins a stamp of kStart to a title cleaned as
 * safe() cleans it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Meetings/MeetingFiles.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Text.hpp"

using namespace corvane;

namespace {
// 2026-03-04 09:30:00 in Europe/Madrid (UTC+1 in March before the switch).
const Date kStart{1772613000};
}  // namespace

// Fractions are cut, not rounded, and hours don't wrap into days: 3729 = 3600 + 2 * 60 + 9 gives
// 1:02:09.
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

// The length rounds to the nearest minute, with one as the least, while the end clock drops its
// seconds: 90 s after 09:30 shows 09:31 yet 2 min.
TEST(MeetingFiles, StampsAndDateLines) {
    EXPECT_EQ(MeetingFiles::stamp(kStart, "yyyy-MM-dd HH.mm", "Europe/Madrid"), "2026-03-04 09.30");
    EXPECT_EQ(MeetingFiles::stamp(kStart, "HH:mm", "America/New_York"), "03:30");
    EXPECT_EQ(MeetingFiles::header(kStart, kStart.addingSeconds(42 * 60 + 10), "Europe/Madrid"),
              "2026-03-04 09:30\u201310:12 \u00b7 42 min");
    EXPECT_EQ(MeetingFiles::header(kStart, kStart.addingSeconds(10), "Europe/Madrid"),
              "2026-03-04 09:30\u201309:30 \u00b7 1 min");
    EXPECT_EQ(MeetingFiles::header(kStart, kStart.addingSeconds(90), "Europe/Madrid"),
              "2026-03-04 09:30\u201309:31 \u00b7 2 min");
    EXPECT_EQ(MeetingFiles::header(kStart, std::nullopt, "Europe/Madrid"), "2026-03-04 09:30 \u00b7 in progress");
}

// Ends are trimmed after the cut to 60 characters: 58 y's, three spaces and zz make 63, the cut
// leaves two spaces at the end, and these go.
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

// The title comes first, then the app's name; when both clean to nothing, the stamp stands without
// a dash.
TEST(MeetingFiles, FolderNames) {
    EXPECT_EQ(MeetingFiles::folderName(kStart, " Weekly review ", "Zoom", "Europe/Madrid"),
              "2026-03-04 09.30 \u2013 Weekly review");
    EXPECT_EQ(MeetingFiles::folderName(kStart, "", "Google Meet", "Europe/Madrid"),
              "2026-03-04 09.30 \u2013 Google Meet");
    EXPECT_EQ(MeetingFiles::folderName(kStart, "/:", "..", "Europe/Madrid"), "2026-03-04 09.30");
}

// A limit in characters doesn't bound the bytes: eight families take 200, and with 16 for the
// stamp and 5 for the dash and its spaces the name has 221.
TEST(MeetingFiles, SixtyEmojiFamiliesStillMakeAFolder) {
    std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 25 bytes, 1 character
    std::string title;
    for (int i = 0; i < 60; ++i) title += family;
    auto name = MeetingFiles::folderName(kStart, title, "Zoom", "Europe/Madrid");
    EXPECT_LT(name.size(), 255u);
    EXPECT_EQ(text::length(MeetingFiles::safe(title)), 8u);  // whole families, 200 bytes at most
    test::TemporaryHome home;
    EXPECT_EQ(::mkdir((home.root() / name).c_str(), 0700), 0);
}

// The lookup minds case, and words it doesn't know come back unchanged.
TEST(MeetingFiles, Headings) {
    EXPECT_EQ(MeetingFiles::canonicalHeading("Tareas"), "To-dos");
    EXPECT_EQ(MeetingFiles::canonicalHeading("tareas"), "tareas");
    EXPECT_EQ(MeetingFiles::canonicalHeading("Revisa estas palabras"), "Check these words");
    EXPECT_EQ(MeetingFiles::headingWords("Topics", "es"), "Temas");
    EXPECT_EQ(MeetingFiles::headingWords("Topics", "en"), "Topics");
    EXPECT_EQ(MeetingFiles::headingWords("Other", "es"), "Other");
}
