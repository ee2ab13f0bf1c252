/*
 * Checks the rules that turn a stored call and its notes page into what the calls page shows: the
 * cards and their looks, to-dos grouped by owner, the order of the pieces, the lines of time and
 * length, the tools and shortened names. Small builders make one call with a fixed start, and the
 * tables vary it. Moments such as now are passed in, not read from a clock, so the results don't
 * change with the hour of the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Kind = CallNotesCardLook::Kind;
const CallsCard::Calendar kPageUtc{"UTC", "en_US"};
const Date kPageNine{1780477200};  // 2026-06-03 09:00 UTC

// Makes a call of 42 minutes and 10 seconds, or one without an end when ended is false. The 10
// extra seconds must not show: the tests expect "42 min".
MeetingRecord pageCall(bool ended = true) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = kPageNine;
    if (ended) record.endedAt = kPageNine.addingSeconds(42 * 60 + 10);
    return record;
}

// Builds an unticked to-do under the "To-dos" heading, before the page's rule. Without an owner it
// counts as unowned when the to-dos are grouped.
MeetingPage::Placed item(std::string text, std::optional<std::string> owner = std::nullopt) {
    return MeetingPage::Placed{
        MeetingPage::Block{MeetingPage::Block::Item{std::move(text), false, owner, std::nullopt}},
        std::string("To-dos"), false};
}
MeetingPage::Placed paragraph(std::string text) {
    return MeetingPage::Placed{MeetingPage::Block{MeetingPage::Block::Paragraph{std::move(text)}}, std::nullopt, true};
}

// Headings are matched by their exact text. An unknown one still gets a card, a plain list with no
// symbol in the primary text colour, so a page with a heading of its own loses nothing. Several
// known headings share Kind::list and differ only in symbol and tint, which is why all three
// values are compared. Text with no heading at all is loose.
TEST(CallNotesCardLookTable, EachHeadingTakesItsLook) {
    struct Case {
        std::optional<std::string> heading;
        Kind kind;
        std::optional<std::string> symbol;
        CallsTint tint;
    };
    const std::vector<Case> cases = {
        {std::nullopt, Kind::loose, std::nullopt, CallsTint::textSecondary},
        {"Summary", Kind::summary, "sparkles", CallsTint::summaryText},
        {"Your notes", Kind::yours, "pencil", CallsTint::yours},
        {"To-dos", Kind::todos, "checklist", CallsTint::todoText},
        {"Decisions", Kind::list, "checkmark.seal.fill", CallsTint::decisions},
        {"Open questions", Kind::list, "questionmark.bubble.fill", CallsTint::questions},
        {"Key points", Kind::list, "lightbulb.fill", CallsTint::keyPoints},
        {"Topics", Kind::list, "list.number", CallsTint::topics},
        {"Check these words", Kind::words, "text.magnifyingglass", CallsTint::words},
        {"To-Dos", Kind::list, std::nullopt, CallsTint::textPrimary},    // case counts
        {"Summary ", Kind::list, std::nullopt, CallsTint::textPrimary},  // so do spaces
        {"Risks", Kind::list, std::nullopt, CallsTint::textPrimary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading.value_or("(none)"));
        const CallNotesCardLook look(c.heading);
        EXPECT_EQ(look.kind, c.kind);
        EXPECT_EQ(look.symbol, c.symbol);
        EXPECT_EQ(look.tint, c.tint);
    }
}

TEST(CallNotesCardRulesTable, ToDosGroupByOwnerWithTheUnownedLast) {
    // When nobody owns anything the result is empty, not a single unowned group, so a caller can
    // tell "no grouping" from "one group".
    EXPECT_EQ(CallNotesCardRules::byPerson({item("a"), item("b")}), std::nullopt);
    // Groups follow the order in which their owners first appear, and lines keep their order
    // within a group. Ann gets b and e although d stands between them. The unowned a and c come
    // last, even though a was the first line of all.
    const auto groups =
        CallNotesCardRules::byPerson({item("a"), item("b", "Ann"), item("c"), item("d", "Bo"), item("e", "Ann")});
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 3u);
    EXPECT_EQ((*groups)[0].owner, "Ann");
    EXPECT_EQ((*groups)[0].lines, (std::vector{item("b", "Ann"), item("e", "Ann")}));
    EXPECT_EQ((*groups)[1].owner, "Bo");
    EXPECT_EQ((*groups)[2].owner, std::nullopt);
    EXPECT_EQ((*groups)[2].lines, (std::vector{item("a"), item("c")}));
}

TEST(CallNotesCardRulesTable, ToDosPutThePersonFirstAndEveryoneBeforeTheUnowned) {
    // A paragraph among the to-dos carries no owner, so it is filed with the unowned lines and
    // keeps its place before c.
    const MeetingPage::Placed note{MeetingPage::Block{MeetingPage::Block::Paragraph{"note"}}, "To-dos", false};
    const auto groups = CallNotesCardRules::byPerson(
        {item("a", "Ann"), note, item("b", "You"), item("c"), item("d", "everyone"), item("e", "Ann, You")});
    ASSERT_TRUE(groups);
    std::vector<std::optional<std::string>> owners;
    for (const auto& group : *groups) owners.push_back(group.owner);
    // "You" moves to the front although Ann appears first, and "everyone" comes after the named
    // people but before the unowned.
    EXPECT_EQ(owners, (std::vector<std::optional<std::string>>{"You", "Ann", "everyone", std::nullopt}));
    // "Ann, You" is filed under its lead, the person, not under the first name.
    EXPECT_EQ((*groups)[0].lines, (std::vector{item("b", "You"), item("e", "Ann, You")}));
    EXPECT_EQ((*groups)[3].lines, (std::vector{note, item("c")}));
}

// A paragraph counts when it begins with one of the two lines that tell of local writing, with or
// without underscores around it. Words in front of the line, as in "Note: ", stop the match, and
// an item with the very same text is not looked at. One matching paragraph is enough, even after
// one that says the notes were written online.
TEST(CallNotesCardRulesTable, TheClosingKnowsNotesWrittenOnThisComputer) {
    // This constant and writtenOnThisComputerLine differ by one word in their names but not in
    // effect alone: this one makes the answer true, the other leaves it false.
    const std::string local(MeetingFiles::writtenOnYourComputerLine);
    const std::string down(MeetingFiles::serviceDownLine);
    const std::string online(MeetingFiles::writtenOnlineLine);
    struct Case {
        std::string name;
        std::vector<MeetingPage::Placed> closing;
        bool onThisComputer;
    };
    const std::vector<Case> cases = {
        {"none", {}, false},
        {"local in underscores", {paragraph("_" + local + "_")}, true},
        {"service down after another paragraph", {paragraph(online), paragraph(down)}, true},
        {"online", {paragraph(online)}, false},
        {"no notes written here", {paragraph("_" + std::string(MeetingFiles::writtenOnThisComputerLine) + "_")}, false},
        {"further inside", {paragraph("Note: " + local)}, false},
        {"only items", {item(local)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallNotesCardRules::onThisComputer(c.closing), c.onThisComputer);
    }
}

// Turns the pieces into one string such as "card,card,closing", so that a single comparison checks
// their kinds, number and order.
std::string pieceKinds(const std::vector<CallNotesPageRules::Piece>& pieces) {
    std::string kinds;
    for (const auto& piece : pieces) {
        if (!kinds.empty()) kinds += ",";
        // std::visit needs the same return type for each alternative, so the lambda names
        // std::string instead of leaving it to be deduced.
        kinds += std::visit(
            [](const auto& p) -> std::string {
                using T = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<T, CallNotesPageRules::Waiting>) return "waiting";
                if constexpr (std::is_same_v<T, CallNotesPageRules::Notice>) return "notice";
                if constexpr (std::is_same_v<T, CallNotesPageRules::NoModel>) return "no-model";
                if constexpr (std::is_same_v<T, CallNotesPageRules::Card>) return "card";
                if constexpr (std::is_same_v<T, CallNotesPageRules::Closing>) return "closing";
                // A kind that the chain doesn't know comes out as a question mark, so it shows up
                // as a failed comparison in the table.
                return "?";
            },
            piece);
    }
    return kinds;
}

// The page is written out as stored text: a title, the record's header, two sections, then a rule
// and the closing line. Each section gives a card, and what follows the rule gives the closing.
// When the offers say that no notes can be written, that piece goes first and the closing is
// dropped. Without a page there is one waiting piece, whether or not the call has ended.
TEST(CallNotesPageRulesTable, ThePiecesOfAPageComeInTheirOrder) {
    const auto record = pageCall();
    const std::string head = "# Zoom call\n\n" + MeetingFiles::header(record, "UTC") + "\n\n";
    const std::string notes = head + "## Summary\n\nWe agreed.\n\n## To-dos\n\n- [ ] Send it\n\n---\n\n" +
                              std::string(MeetingFiles::writtenOnYourComputerLine) + "\n";
    CallNotesOffers noModel;
    noModel.empty = CallNotesOffers::Empty::cantWriteNotes;
    struct Case {
        std::string name;
        MeetingRecord record;
        std::optional<std::string> page;
        CallNotesOffers offers;
        std::string kinds;
    };
    auto live = pageCall(false);
    const std::vector<Case> cases = {
        {"notes", record, notes, {}, "card,card,closing"},
        {"no model stands in for the closing", record, notes, noModel, "no-model,card,card"},
        {"no page while taken", live, std::nullopt, {}, "waiting"},
        {"no page once ended", record, std::nullopt, {}, "waiting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieceKinds(CallNotesPageRules::pieces(c.record, c.page, c.offers, "UTC")), c.kinds);
    }
    // front has something to return because a missing page still gives a piece. std::get throws if
    // that piece is of another kind, which fails the test.
    const auto waitingLive =
        std::get<CallNotesPageRules::Waiting>(CallNotesPageRules::pieces(live, std::nullopt, {}, "UTC").front());
    EXPECT_EQ(waitingLive.title, "This call is still being written down");
    auto recording = pageCall(false);
    // An empty recording is enough: its mere presence picks the other title, though this call has
    // no end either.
    recording.recording = MeetingRecording{};
    const auto waitingRead =
        std::get<CallNotesPageRules::Waiting>(CallNotesPageRules::pieces(recording, std::nullopt, {}, "UTC").front());
    EXPECT_EQ(waitingRead.title, "The notes are still being written");
}

TEST(CallsPageRulesTable, SublinesEndWithTheLengthOrNow) {
    const auto start = CallsCard::time(kPageNine, kPageUtc);
    EXPECT_EQ(CallsPageRules::subline(pageCall(), kPageUtc), start + " \u00b7 42 min");
    EXPECT_EQ(CallsPageRules::subline(pageCall(false), kPageUtc), start + " \u00b7 now");
    auto short_ = pageCall();
    short_.endedAt = kPageNine.addingSeconds(5);
    // Five seconds would come to no whole minute, and the line says "1 min" instead.
    EXPECT_EQ(CallsPageRules::subline(short_, kPageUtc), start + " \u00b7 1 min");
}

// The live flag, and not the missing end, chooses the running length: the same unended call reads
// "now" when live is false and the time so far when it is true. A recording adds the waveform
// after the other two symbols and leaves the length alone.
TEST(CallsPageRulesTable, TheMetaLineNamesDayLengthAndOrigin) {
    const Date later = kPageNine.addingSeconds(3600);
    struct Case {
        std::string name;
        MeetingRecord record;
        bool live;
        std::vector<std::string> symbols;
        std::string length;
    };
    auto recording = pageCall();
    recording.recording = MeetingRecording{};
    const std::vector<Case> cases = {
        {"ended", pageCall(), false, {"calendar", "clock"}, "42 min"},
        {"unended", pageCall(false), false, {"calendar", "clock"}, "now"},
        {"live", pageCall(false), true, {"calendar", "clock"}, CallLive::soFar(pageCall(false), later)},
        {"read", recording, false, {"calendar", "clock", "waveform"}, "42 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = CallsPageRules::meta(c.record, c.live, later, kPageUtc);
        std::vector<std::string> symbols;
        for (const auto& it : items) symbols.push_back(it.symbol);
        EXPECT_EQ(symbols, c.symbols);
        EXPECT_EQ(items[1].text, c.length);
        // The day is told relative to later, one hour after the start, so the call and the moment
        // of viewing fall on the same UTC day.
        EXPECT_EQ(items[0].text, CallsCard::dayAndClock(kPageNine, c.record.shownEnd(), later, kPageUtc));
    }
}

// Naming people needs both an ended call and something said: the live calls lack that tool
// although they have a segment. Opening a window needs the hooks. Copy and reveal are there in
// each case, with reveal last.
TEST(CallsPageRulesTable, ToolsShowAfterTheCallAndItsHooks) {
    using TK = CallsPageRules::ToolKind;
    auto voiced = pageCall();
    voiced.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "hi", 1)};
    auto voicedLive = voiced;
    voicedLive.endedAt.reset();
    struct Case {
        std::string name;
        MeetingRecord record;
        bool live;
        bool hooks;
        std::vector<TK> kinds;
    };
    const std::vector<Case> cases = {
        {"ended with voices", voiced, false, false, {TK::namePeople, TK::copy, TK::reveal}},
        {"no voices", pageCall(), false, false, {TK::copy, TK::reveal}},
        {"live with hooks", voicedLive, true, true, {TK::copy, TK::openWindow, TK::reveal}},
        {"live without hooks", voicedLive, true, false, {TK::copy, TK::reveal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TK> kinds;
        for (const auto& tool : CallsPageRules::tools(c.record, c.live, c.hooks)) kinds.push_back(tool.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
    // These two checks go by position: without voices copy is the first tool and reveal the last.
    const auto reveal = CallsPageRules::tools(pageCall(), false, false).back();
    EXPECT_EQ(reveal.title, "Show in the file manager");
    EXPECT_EQ(CallsPageRules::tools(pageCall(), false, false).front().confirmation, "Copied");
}

// The widths run from the widest form to the narrowest, and the first one that fits the room is
// taken. An exact fit counts, so 420 gives form 0 while 419 falls to the 300 wide form 1. When
// nothing fits, as with 50, the last form is used anyway.
TEST(CallsPageRulesTable, TheToolRowTakesTheWidestFormThatFits) {
    const double widths[3] = {420, 300, 200};
    const std::vector<std::pair<double, size_t>> cases = {{500, 0}, {420, 0}, {419, 1}, {300, 1}, {250, 2}, {50, 2}};
    for (const auto& [room, form] : cases) {
        SCOPED_TRACE(room);
        EXPECT_EQ(CallsPageRules::toolForm(widths, room), form);
    }
    using TK = CallsPageRules::ToolKind;
    // With only the second argument set, naming people keeps its full form while copy is already
    // compact. The third argument makes naming people give way too.
    EXPECT_FALSE(CallsPageRules::toolIsCompact(TK::namePeople, true, false));
    EXPECT_TRUE(CallsPageRules::toolIsCompact(TK::copy, true, false));
    EXPECT_TRUE(CallsPageRules::toolIsCompact(TK::namePeople, true, true));
}

TEST(CallsPageRulesTable, TheNewestLineIsJustNowForFifteenSecondsAfterItEnded) {
    const auto record = pageCall(false);
    const MeetingSegment line(MeetingSpeaker::them, 60, 70, "hello");
    const std::vector<std::pair<double, bool>> cases = {{70, true}, {84.9, true}, {85, false}, {200, false}};
    for (const auto& [at, just] : cases) {
        SCOPED_TRACE(at);
        EXPECT_EQ(CallsPageRules::justNow(record, line, kPageNine.addingSeconds(at)), just);
    }
    // The time shown is that of the line's start, unlike the age, which runs from its end.
    const auto time = CallsCard::time(60, kPageNine, kPageUtc);
    EXPECT_EQ(CallsPageRules::turnTime(record, line, true, kPageUtc), time + " \u00b7 just now");
    EXPECT_EQ(CallsPageRules::turnTime(record, line, false, kPageUtc), time);
}

TEST(CallsPageRulesTable, HeardSoFarShowsTheLastSixLinesWithTheirTimes) {
    std::vector<MeetingSegment> lines;
    for (int i = 1; i <= 7; ++i)
        lines.push_back(MeetingSegment(MeetingSpeaker::them, i * 10.0, i * 10.0 + 5, "line " + std::to_string(i)));
    const auto clocked = CallsPageRules::heard(lines, kPageNine, kPageUtc);
    ASSERT_EQ(clocked.size(), 6u);
    EXPECT_EQ(clocked.front().text, "line 2");
    EXPECT_EQ(clocked.back().text, "line 7");
    EXPECT_EQ(clocked.front().time, CallsCard::time(20, kPageNine, kPageUtc));
    EXPECT_EQ(clocked.front().speaker, MeetingRecord::shownLabel(MeetingRecord::someone));
    // Without a start date no clock time can be worked out, so the line shows how far into the
    // call it was said.
    const auto elapsed = CallsPageRules::heard({lines[0]}, std::nullopt, kPageUtc);
    ASSERT_EQ(elapsed.size(), 1u);
    EXPECT_EQ(elapsed[0].time, MeetingFiles::clock(10));
}

// The limit counts characters as a reader sees them, not bytes, so a name of accented letters may
// take three times the bytes and still fit. A name over the limit keeps one character less than
// the limit and gets an ellipsis, which brings it to exactly the limit. Cutting by bytes could
// split a letter from its accent.
TEST(CallsPageRules, ANameIsShownInItsFirstCharactersAtMost) {
    // Read from the rules, so the table still fits when the limit changes.
    const size_t most = CallsPageRules::longestShownName;
    const std::string accented = "e\u0301";  // one character of three bytes
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"short", "Ana", "Ana"},
        {"exactly the limit", std::string(most, 'a'), std::string(most, 'a')},
        {"one more", std::string(most + 1, 'a'), std::string(most - 1, 'a') + "\u2026"},
        {"a megabyte", std::string(1 << 20, 'b'), std::string(most - 1, 'b') + "\u2026"},
        {"many bytes, few characters",
         [&] {
             // Built in a loop because the string constructor used above repeats only a single
             // char, and this character takes three bytes.
             std::string text;
             for (size_t i = 0; i < most; ++i) text += accented;
             return text;
         }(),
         [&] {
             std::string text;
             for (size_t i = 0; i < most; ++i) text += accented;
             return text;
         }()},
        {"long in characters of many bytes",
         [&] {
             std::string text;
             for (size_t i = 0; i < 100000; ++i) text += accented;
             return text;
         }(),
         [&] {
             std::string text;
             // Stops one character before the limit to leave room for the ellipsis added below.
             for (size_t i = 0; i + 1 < most; ++i) text += accented;
             return text + "\u2026";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallsPageRules::shownName(c.text), c.shown);
    }
}

}  // namespace
}  // namespace corvane
