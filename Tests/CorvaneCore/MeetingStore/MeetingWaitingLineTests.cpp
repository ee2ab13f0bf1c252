/*
 * Checks the sentence that tells why a meeting's notes are still waiting, and how it is kept up to
 * date in the page text. waitingLine picks the sentence for a writer, or none, and withWaitingLine
 * replaces or removes the old line just below the date line. Text that does not fit that place and
 * form has to come back unchanged.
 */
#include <gtest/gtest.h>

#include "MeetingStore/MeetingWaitingLine.hpp"

namespace corvane {
namespace {

using W = MeetingNotesWriter;
const Date kAt{1772616600};

TEST(MeetingWaitingLine, SentenceByWriter) {
    const std::pair<std::optional<W>, std::optional<std::string_view>> cases[] = {
        {std::nullopt, std::nullopt},
        {W::thisComputer(kAt, false), std::nullopt},
        {W::thisComputer(kAt, true, W::ThisComputerWhy::offline), MeetingFiles::offlineLine},
        {W::noNotes(W::NoNotesYet::offline, kAt), MeetingFiles::noNotesOfflineLine},
        {W::noNotes(W::NoNotesYet::failed, kAt), MeetingFiles::noNotesFailedLine},
    };
    for (const auto& [writer, line] : cases) {
        auto got = MeetingFiles::waitingLine(writer);
        EXPECT_EQ(got, line ? std::optional<std::string>(*line) : std::nullopt);
    }
}

TEST(MeetingWaitingLine, FindsAndReplacesTheLine) {
    // On the page the sentence stands between underscores with a blank line after it. Both are
    // part of what is removed, so no double gap stays behind.
    const std::string offline = "_" + std::string(MeetingFiles::offlineLine) + "_\n\n";
    const std::string failed = "_" + std::string(MeetingFiles::noNotesFailedLine) + "_\n\n";
    struct Case {
        std::string name;
        std::string page;
        std::optional<W> writer;
        std::string expected;
    };
    const std::string top = "# Notes: Call\n\n2026-03-04 09:30\u201310:12 \u00b7 42 min\n\n";
    const Case cases[] = {
        {"no-notes line replaced", top + failed + "## Summary\n", W::noNotes(W::NoNotesYet::offline, kAt),
         top + "_" + std::string(MeetingFiles::noNotesOfflineLine) + "_\n\n## Summary\n"},
        {"removed with its blank line", top + offline + "## Summary\n", W::online("m", kAt), top + "## Summary\n"},
        {"offline line replaced", top + offline + "end\n", W::noNotes(W::NoNotesYet::failed, kAt),
         top + failed + "end\n"},
        // Notes text that reads like a waiting line, below the date line, is the notes' own.
        {"summary steered into the words", top + "## Summary\n\n" + failed + "end\n", std::nullopt,
         top + "## Summary\n\n" + failed + "end\n"},
        {"offline words in a summary", top + "## Summary\n\n" + offline + "end\n", W::online("m", kAt),
         top + "## Summary\n\n" + offline + "end\n"},
        {"no date line", "# Call\n\n" + failed + "## Summary\n", std::nullopt, "# Call\n\n" + failed + "## Summary\n"},
        {"no closing mark", top + "_No notes yet. Waiting\n\n## Summary\n\n_italic_\n\n", std::nullopt,
         top + "_No notes yet. Waiting\n\n## Summary\n\n_italic_\n\n"},
        {"closing mark never comes", top + "_No notes yet. Waiting_\n", std::nullopt,
         top + "_No notes yet. Waiting_\n"},
        {"hand-edited line", top + "_Not yet_\n\n", std::nullopt, top + "_Not yet_\n\n"},
    };
    // The cases that must stay unchanged pass a writer without a sentence, so a false match would
    // show up as lost text. In "no closing mark" the underscores of _italic_ further down must not
    // be taken for the end, or the summary heading would go too.
    for (const auto& c : cases) EXPECT_EQ(MeetingFiles::withWaitingLine(c.page, c.writer), c.expected) << c.name;
}

}  // namespace
}  // namespace corvane
