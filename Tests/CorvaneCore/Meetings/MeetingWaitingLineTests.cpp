/*
 * Pins the sentence on a notes page that tells why its notes are still waiting. waitingLine()
 * picks the sentence from the writer, and withWaitingLine() finds such a line in the page, then
 * replaces it or takes it out when the new writer has none.
 */
#include <gtest/gtest.h>

#include "Meetings/MeetingWaitingLine.hpp"

namespace corvane {
namespace {

using W = MeetingNotesWriter;
const Date kAt{1772616600};

// A page without a writer, or one by the Mac that isn't waiting, has no such sentence.
TEST(MeetingWaitingLine, SentenceByWriter) {
    const std::pair<std::optional<W>, std::optional<std::string_view>> cases[] = {
        {std::nullopt, std::nullopt},
        {W::mac(kAt, false), std::nullopt},
        {W::mac(kAt, true, W::MacWhy::offline), MeetingFiles::offlineLine},
        {W::noNotes(W::NoNotesYet::offline, kAt), MeetingFiles::noNotesOfflineLine},
        {W::noNotes(W::NoNotesYet::failed, kAt), MeetingFiles::noNotesFailedLine},
    };
    for (const auto& [writer, line] : cases) {
        auto got = MeetingFiles::waitingLine(writer);
        EXPECT_EQ(got, line ? std::optional<std::string>(*line) : std::nullopt);
    }
}

// The line is known by its opening words and by a closing mark with a blank line after it. The
// mark must close the same line: otherwise the search would run on to _italic_ and take the
// summary heading with it. The offline form is looked for first, so it goes even when a failed
// line stands above it, and that one stays.
TEST(MeetingWaitingLine, FindsAndReplacesTheLine) {
    const std::string offline = "_" + std::string(MeetingFiles::offlineLine) + "_\n\n";
    const std::string failed = "_" + std::string(MeetingFiles::noNotesFailedLine) + "_\n\n";
    struct Case {
        std::string name;
        std::string page;
        std::optional<W> writer;
        std::string expected;
    };
    const Case cases[] = {
        {"no-notes line replaced", "# Call\n\n" + failed + "## Summary\n", W::noNotes(W::NoNotesYet::offline, kAt),
         "# Call\n\n_" + std::string(MeetingFiles::noNotesOfflineLine) + "_\n\n## Summary\n"},
        {"removed with its blank line", "# Call\n\n" + offline + "## Summary\n", W::online("m", kAt),
         "# Call\n\n## Summary\n"},
        {"offline form found first", "# Call\n\n" + failed + "x\n\n" + offline + "end\n", std::nullopt,
         "# Call\n\n" + failed + "x\n\nend\n"},
        {"no closing mark", "# Call\n\n_No notes yet. Waiting\n\n## Summary\n\n_italic_\n\n", std::nullopt,
         "# Call\n\n_No notes yet. Waiting\n\n## Summary\n\n_italic_\n\n"},
        {"closing mark never comes", "_No notes yet. Waiting_\n", std::nullopt, "_No notes yet. Waiting_\n"},
        {"hand-edited line", "_Not yet_\n\n", std::nullopt, "_Not yet_\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(MeetingFiles::withWaitingLine(c.page, c.writer), c.expected) << c.name;
}

}  // namespace
}  // namespace corvane
