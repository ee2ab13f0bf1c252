/*
 * Checks what the page of a call offers around its notes: writing them again online, help when the
 * page is empty, and notices taken out of the page text. Offers are worked out from the record,
 * the page's Markdown and the online state together. Notices are recognised by comparing
 * paragraphs with the fixed lines from MeetingFixedLines.hpp, so a change to the wording there
 * affects these results.
 */
#include <gtest/gtest.h>

#include "CallNotes/CallNotesOffers.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"

using namespace corvane;

namespace {

const Date kOffersStart{1'772'613'000};

// Puts all the words in one line of the other side, so the word count is exactly the number asked
// for and no line can be dropped as an echo.
MeetingRecord offersRecord(int words, bool ended, std::optional<MeetingNotesWriter> writer) {
    MeetingRecord record;
    record.appId = "org.jitsi.desktop";
    record.appName = "Jitsi";
    record.startedAt = kOffersStart;
    if (ended) record.endedAt = kOffersStart.addingSeconds(600);
    std::string text;
    for (int i = 0; i < words; ++i) text += (i ? " " : "") + std::string("word");
    record.segments = {MeetingSegment(MeetingSpeaker::them, 0, 60, text)};
    record.notesWriter = std::move(writer);
    return record;
}

const std::string kWrittenPage = "# Call\n\n## Summary\n\nWe met.\n";

}  // namespace

TEST(MeetingsCallNotesOffersRedo, OfferedOnlyWhenEveryConditionHolds) {
    const CallNotesOffers::Online on{true, true};
    const auto mac = MeetingNotesWriter::thisComputer(kOffersStart, false);
    struct Row {
        const char* name;
        MeetingRecord record;
        std::optional<std::string> page;
        CallNotesOffers::Online online;
        bool offered;
    };
    // The first two rows are offered, and a missing writer record does not prevent it. The others
    // each change one condition: no page, notes already written online or waiting for it, a call
    // still running, 19 words instead of 30, or either part of the online state missing.
    const std::vector<Row> rows = {
        {"written on this computer", offersRecord(30, true, mac), kWrittenPage, on, true},
        {"no writer record", offersRecord(30, true, std::nullopt), kWrittenPage, on, true},
        {"no page", offersRecord(30, true, mac), std::nullopt, on, false},
        {"written online", offersRecord(30, true, MeetingNotesWriter::online("m", kOffersStart)), kWrittenPage, on,
         false},
        {"waits for online", offersRecord(30, true, MeetingNotesWriter::thisComputer(kOffersStart, true)), kWrittenPage,
         on, false},
        {"not ended", offersRecord(30, false, mac), kWrittenPage, on, false},
        {"19 words", offersRecord(19, true, mac), kWrittenPage, on, false},
        {"no service", offersRecord(30, true, mac), kWrittenPage, CallNotesOffers::Online::none(), false},
        {"setting off", offersRecord(30, true, mac), kWrittenPage, {true, false}, false},
    };
    for (const auto& row : rows) {
        auto offers = CallNotesOffers::of(row.record, row.page, row.online);
        EXPECT_EQ(offers.redo.has_value(), row.offered) << row.name;
        // A page with a summary is not an empty page, and neither is a missing one, so no row may
        // yield an empty kind.
        EXPECT_EQ(offers.empty, std::nullopt) << row.name;
    }
}

TEST(MeetingsCallNotesOffersEmpty, KindOfAnEmptyPage) {
    using E = CallNotesOffers::Empty;
    const auto record = offersRecord(5, true, std::nullopt);
    const std::string off = "# Call\n\n" + std::string(MeetingFiles::turnOnLocalModel) + "\n";
    // This page holds both fixed lines, and the one saying the computer can't write notes must
    // win. It is also found with more words after it in the same paragraph.
    const std::string cant = "# Call\n\n" + std::string(MeetingFiles::computerCantWriteNotes) + " More words.\n\n" +
                             std::string(MeetingFiles::turnOnLocalModel) + "\n";
    EXPECT_EQ(CallNotesOffers::of(record, off, {}).empty, E::turnOnLocalModel);
    EXPECT_EQ(CallNotesOffers::of(record, cant, {}).empty, E::cantWriteNotes);
    EXPECT_EQ(CallNotesOffers::of(record, "# Call\n\nNothing much.\n", {}).empty, std::nullopt);
    // Cutting 8 characters removes the heading "# Call" and its two line breaks, leaving the fixed
    // line alone. After a real summary, that line no longer makes the page count as empty.
    EXPECT_EQ(CallNotesOffers::of(record, kWrittenPage + "\n" + off.substr(8), {}).empty, std::nullopt);
    // Without a page there is nothing to write again and nothing to explain, so the result equals
    // a default one even with both online flags set.
    EXPECT_EQ(CallNotesOffers::of(record, std::nullopt, {true, true}), CallNotesOffers{});
}

TEST(MeetingsCallNotesNoticeOf, RecognisesTheWritersNotices) {
    using N = CallNotesNotice;
    const std::string offline(MeetingFiles::offlineLine);
    struct Row {
        std::string text;
        std::optional<N> expected;
    };
    // Surrounding blanks and one pair of emphasis marks are ignored. The offline line must then
    // match whole, so an added "Really." spoils it, while the line about the computer may be
    // followed by more text. A failure notice keeps the reason after the colon, with the pointer
    // to the transcript cut off; the reason may be empty. A comma in place of the colon makes it
    // ordinary text.
    const std::vector<Row> rows = {
        {"  _" + offline + "_ \t", N{N::ImprovedOnline{offline}}},
        {offline + " Really.", std::nullopt},
        {std::string(MeetingFiles::noNotesOfflineLine),
         N{N::WaitingForNetwork{"They'll be written online once you're back online."}}},
        {"*" + std::string(MeetingFiles::noNotesFailedLine) + "*",
         N{N::WaitingForService{"The online notes service didn't answer, so Corvane will try again later."}}},
        {"No notes yet. Something else.", std::nullopt},
        {std::string(MeetingFiles::computerCantWriteNotes) + " Buy a bigger one.", N{N::NoModel{}}},
        {"_" + std::string(MeetingFiles::turnOnLocalModel) + "_", N{N::NoModel{}}},
        {"We met.", std::nullopt},
        {"No summary this time: the local model at http://127.0.0.1:8080 did not answer.",
         N{N::NotWritten{"the local model at http://127.0.0.1:8080 did not answer."}}},
        {"No summary this time: ", N{N::NotWritten{""}}},
        {"No summary this time: the notes were stopped before they were written. " +
             std::string(MeetingFiles::transcriptTabLine),
         N{N::NotWritten{"the notes were stopped before they were written."}}},
        {std::string(MeetingFiles::noSummaryLine), N{N::NotWritten{""}}},
        {std::string(MeetingFiles::noSummaryLine) + " " + std::string(MeetingFiles::transcriptTabLine),
         N{N::NotWritten{""}}},
        {"No summary this time, sadly.", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(N::of(row.text), row.expected) << row.text;
    // Emphasis is removed just as a matching pair with something inside: "_a" has no closing mark,
    // and "__" holds nothing between its marks, so both stay as they are.
    EXPECT_EQ(N::plain("_a"), "_a");
    EXPECT_EQ(N::plain("*word*"), "word");
    EXPECT_EQ(N::plain("_x_"), "x");
    EXPECT_EQ(N::plain("__"), "__");
}

TEST(MeetingsCallNotesNoticeSplit, TakesNoticesOutOfTheLeadIn) {
    using MeetingPage::Block;
    auto paragraph = [](std::string text) {
        return MeetingPage::Placed{Block{Block::Paragraph{std::move(text)}}, {}, false};
    };
    const auto notice = paragraph("_" + std::string(MeetingFiles::offlineLine) + "_");
    const auto other = paragraph("Kept as text.");
    auto headed = MeetingPage::Section::make(std::string("Summary"), {notice, other});
    // The same notice sits in a section without a heading, in one with a heading, and alone in a
    // second one without a heading.
    std::vector<MeetingPage::Section> sections = {MeetingPage::Section::make(std::nullopt, {notice, other}), headed,
                                                  MeetingPage::Section::make(std::nullopt, {notice})};
    // Notices leave the two sections without a heading, hence two of them. The section under
    // Summary is kept whole with its notice, and the last section disappears because nothing is
    // left in it.
    auto [notices, kept] = CallNotesNotice::split(sections);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], (CallNotesNotice{CallNotesNotice::ImprovedOnline{std::string(MeetingFiles::offlineLine)}}));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], MeetingPage::Section::make(std::nullopt, {other}, 0));
    EXPECT_EQ(kept[1], headed);
}
