/*
 * Checks the calls page's display rules as plain functions: cards, topic rows, banners and the
 * state of a redo, with no window or store built. Most tests run a table of inputs and expected
 * results through one rule, and a few single checks pin what the table doesn't carry. Small
 * helpers wrap blocks into placed lines, from which sections are made for the rules to count or
 * turn into rows. Expected texts are the English ones, so the language is shared state: the
 * Spanish test at the end switches it and has to put English back.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Meetings/CallsPageRules/CallNotesBannerRules.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesCardParts.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesRedoRules.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesTopicRules.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Block = MeetingPage::Block;
using LookKind = CallNotesCardLook::Kind;

// Every block is placed under the same "Key points" heading, even in the topic tests, so a row's
// title there has to come from the section's own title.
MeetingPage::Placed line(Block block) { return {std::move(block), std::string("Key points"), false}; }
// Leaves the yes/no mark and the owners unset. The last value is seconds into the call, as the
// 65.0 in the item table shows.
Block anItem(std::string text, std::optional<double> at = std::nullopt) {
    return Block{Block::Item{std::move(text), std::nullopt, std::nullopt, at}};
}
Block aParagraph(std::string text) { return Block{Block::Paragraph{std::move(text)}}; }

// Five of the kinds are drawn with padding, the summary with more than the others. A loose card
// has no frame and keeps only 2 at its sides.
TEST(CallNotesCardPartsTable, FramesByKind) {
    struct Case {
        LookKind kind;
        double top, side, bottom;
        bool drawn;
    };
    for (const auto& c : std::vector<Case>{{LookKind::summary, 14, 16, 15, true},
                                           {LookKind::yours, 12, 14, 8, true},
                                           {LookKind::todos, 12, 14, 8, true},
                                           {LookKind::words, 12, 14, 8, true},
                                           {LookKind::list, 12, 14, 8, true},
                                           {LookKind::loose, 0, 2, 0, false}}) {
        // Names the failing row by its kind's number, since the size checks would print only two
        // doubles.
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto frame = CallNotesCardRules::frame(c.kind);
        EXPECT_EQ(frame.top, c.top);
        EXPECT_EQ(frame.side, c.side);
        EXPECT_EQ(frame.bottom, c.bottom);
        EXPECT_EQ(frame.drawn, c.drawn);
    }
    // Gradient, colour, fill and border are pinned for chosen kinds only. A list has no colour of
    // its own, so its colour is empty and not some default tint.
    EXPECT_TRUE(CallNotesCardRules::frame(LookKind::summary).gradient);
    EXPECT_EQ(CallNotesCardRules::frame(LookKind::words).colour, CallsTint::words);
    EXPECT_EQ(CallNotesCardRules::frame(LookKind::words).fill, 0.05);
    EXPECT_EQ(CallNotesCardRules::frame(LookKind::yours).border, 0.12);
    EXPECT_EQ(CallNotesCardRules::frame(LookKind::list).colour, std::nullopt);
}

// Six lines of four sorts: only the three items count, while the paragraph, the unwritten stretch
// and the subheading don't.
TEST(CallNotesCardPartsTable, CountsHairlinesAndHeadSpace) {
    const auto section = MeetingPage::Section::make(
        "Key points", {line(anItem("a")), line(aParagraph("p")), line(anItem("b")), line(anItem("c")),
                       line(Block{Block::Unwritten{1, 2}}), line(Block{Block::Heading{"sub", 3}})});
    EXPECT_EQ(CallNotesCardRules::count(section), 3u);
    // A hairline goes only between two items in a row. "b" at 2 follows a paragraph and gets none;
    // "c" at 3 follows "b" and gets one. The list needs an entry for each line of the section, as
    // the loop indexes it by line.
    const std::vector<bool> hairlines = {false, false, false, true, false, false};
    for (size_t i = 0; i < section.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CallNotesCardRules::hairline(section.lines, i), hairlines[i]);
    }
    // The summary shows no count even with 3 items, and other kinds hide a zero but show a 1.
    EXPECT_FALSE(CallNotesCardRules::showsCount(LookKind::summary, 3));
    EXPECT_FALSE(CallNotesCardRules::showsCount(LookKind::list, 0));
    EXPECT_TRUE(CallNotesCardRules::showsCount(LookKind::words, 1));
    EXPECT_EQ(CallNotesCardRules::headSpace(LookKind::summary), 7);
    EXPECT_EQ(CallNotesCardRules::headSpace(LookKind::todos), 4);
}

// The expected values run text, detail, owner, time said. A detail is either the context split off
// a question or the people a to-do is shared with.
TEST(CallNotesCardPartsTable, ItemsSaidDetailAndOwner) {
    const Date start{1772616600};
    struct Case {
        std::string name;
        Block::Item item;
        std::optional<std::string> heading;
        bool shared;
        std::optional<Date> start;
        CallNotesCardRules::ItemShown shown;
    };
    // Built with the same call start and default calendar that the item rule is expected to use,
    // so the test doesn't fix the wording of the time.
    const std::string said = CallsCard::time(65, start, CallsCard::Calendar{});
    // The dash and underlined context are split off only under "Open questions"; under "Key
    // points" the same text stays whole. A shared to-do drops "You" and moves the others into
    // "with Ann", leaving the owner empty. The unshared one has a time, 3.0, but no call start, so
    // no time is shown. In the last case "%@" is part of a name and must come through as it is,
    // not be filled a second time.
    const std::vector<Case> cases = {
        {"question with context",
         {"Who pays? — _the budget is open_", std::nullopt, std::nullopt, 65.0},
         "Open questions",
         false,
         start,
         {"Who pays?", "the budget is open", std::nullopt, said}},
        {"same line elsewhere",
         {"Who pays? — _the budget is open_", std::nullopt, std::nullopt, 65.0},
         "Key points",
         false,
         start,
         {"Who pays? — _the budget is open_", std::nullopt, std::nullopt, said}},
        {"shared with others",
         {"Send it", false, "Ann, You", std::nullopt},
         "To-dos",
         true,
         start,
         {"Send it", "with Ann", std::nullopt, std::nullopt}},
        {"not shared keeps every owner",
         {"Send it", false, "Ann, You", 3.0},
         "To-dos",
         false,
         std::nullopt,
         {"Send it", std::nullopt, "Ann, You", std::nullopt}},
        {"a name holding a placeholder is filled once",
         {"Pay", false, "You, %@ Bo, Person 2", std::nullopt},
         "To-dos",
         true,
         start,
         {"Pay", "with %@ Bo, Person 2", std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallNotesCardRules::item(c.item, c.heading, c.shared, c.start), c.shown);
    }
}

TEST(CallNotesCardPartsTable, StretchesAndOwnerLabels) {
    // The ends are given backwards: the stretch is put in order, 120 to 300, but the jump still
    // goes to 300, the first one given.
    const auto shown = CallNotesCardRules::stretch({300, 120});
    EXPECT_EQ(shown.stretch.start, 120);
    EXPECT_EQ(shown.stretch.end, 300);
    EXPECT_EQ(shown.jumpsTo, 300);
    EXPECT_EQ(CallNotesCardRules::ownerLabel(std::nullopt), "Not assigned");
    EXPECT_EQ(CallNotesCardRules::ownerLabel("Ana"), "Ana");
}

TEST(CallNotesTopicRulesTable, RowsFromTheirSections) {
    // The title carries three things: the number 2, the name, and 1:05, which is 60 + 5 = 65
    // seconds. Items become points, paragraphs are kept apart, the unwritten stretch lands in
    // neither, and the one ticked item makes the decided count 1.
    const auto topic = MeetingPage::Section::make("2. Budget · 1:05",
                                                  {line(anItem("✓ Keep it")), line(anItem("**Cost:** low")),
                                                   line(aParagraph("why")), line(Block{Block::Unwritten{1, 2}})},
                                                  3);
    const auto row = CallNotesTopicRules::row(topic, 5);
    EXPECT_EQ(row.number, 2);
    EXPECT_EQ(row.title, "Budget");
    EXPECT_EQ(row.at, 65);
    EXPECT_EQ(row.points.size(), 2u);
    EXPECT_EQ(row.paragraphs, std::vector<std::string>{"why"});
    EXPECT_EQ(row.decided, 1u);
    // With no number in the title, the one passed in is used, here 4. Above, the title's own 2 won
    // over the 5 passed in.
    const auto loose = CallNotesTopicRules::row(MeetingPage::Section::make("Budget talk", {}, 3), 4);
    EXPECT_EQ(loose.number, 4);
    EXPECT_EQ(loose.title, "Budget talk");
    EXPECT_EQ(loose.at, std::nullopt);
}

TEST(CallNotesTopicRulesTable, PointsOpenAllHintsAndLabels) {
    struct PointCase {
        std::string text;
        CallNotesTopicRules::Point point;
    };
    // Only the tick and the space after it are taken off, and they set the decided flag. Bold
    // marks, a stray star and a trailing space stay in the text.
    for (const auto& c : std::vector<PointCase>{{"✓ **Lead:** rest", {"**Lead:** rest", true}},
                                                {"**Le*ad:** rest", {"**Le*ad:** rest", false}},
                                                {"✓ **Lead:** ", {"**Lead:** ", true}},
                                                {"plain", {"plain", false}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CallNotesTopicRules::point(c.text), c.point);
    }
    // The title takes the open topics and how many there are. A single topic gets no such button,
    // and "Fold all" appears only once all are open.
    EXPECT_EQ(CallNotesTopicRules::openAllTitle({}, 1), std::nullopt);
    EXPECT_EQ(CallNotesTopicRules::openAllTitle({0}, 2), "Open all");
    EXPECT_EQ(CallNotesTopicRules::openAllTitle({0, 1}, 2), "Fold all");
    // With some open, the rest are opened too; only a full set is emptied.
    EXPECT_EQ(CallNotesTopicRules::afterOpenAll({1}, 3), (std::set<size_t>{0, 1, 2}));
    EXPECT_EQ(CallNotesTopicRules::afterOpenAll({0, 1, 2}, 3), std::set<size_t>{});
    EXPECT_EQ(CallNotesTopicRules::toggleHint(true, true), "Hides its points");
    EXPECT_EQ(CallNotesTopicRules::toggleHint(false, true), "Shows its points");
    EXPECT_EQ(CallNotesTopicRules::toggleHint(false, false), "");
    EXPECT_EQ(CallNotesTopicRules::decidedLabel(1), "1 decision");
    EXPECT_EQ(CallNotesTopicRules::decidedLabel(3), "3 decisions");
    // 3723 is 3600 + 2 × 60 + 3. The hour is left out when there is none, and minutes then lose
    // their leading zero.
    EXPECT_EQ(CallNotesTopicRules::time(3723, std::nullopt), "1:02:03");
    EXPECT_EQ(CallNotesTopicRules::time(65, std::nullopt), "1:05");
}

TEST(CallNotesBannerRulesTable, LooksAndActions) {
    using Notice = CallNotesNotice;
    const auto service = CallNotesBannerRules::look(
        Notice{Notice::WaitingForService{"The online notes service didn't answer, so Corvane will try again later."}});
    // Stops the test here if there is no look, as reading through an empty optional below would be
    // undefined.
    ASSERT_TRUE(service);
    EXPECT_EQ(service->symbol, "wifi.slash");
    EXPECT_EQ(service->text, "The online notes service didn't answer, so Corvane will try again later.");
    EXPECT_TRUE(service->tryAgain);
    const auto network = CallNotesBannerRules::look(
        Notice{Notice::WaitingForNetwork{"They'll be written online once you're back online."}});
    ASSERT_TRUE(network);
    EXPECT_FALSE(network->tryAgain);
    EXPECT_EQ(CallNotesBannerRules::look(Notice{Notice::NoModel{}}), std::nullopt);
    EXPECT_FALSE(service->writesHere);
    // Notes not written say so with the page's reason, and their Try again asks this computer.
    const auto unwritten = CallNotesBannerRules::look(
        Notice{Notice::NotWritten{"the local model at http://127.0.0.1:8080 did not answer."}});
    ASSERT_TRUE(unwritten);
    // The reason brings its own full stop, so the sentence about the transcript follows without a
    // second one.
    EXPECT_EQ(unwritten->text,
              "Notes not written: the local model at http://127.0.0.1:8080 did not answer. The full transcript is in "
              "the Transcript tab.");
    EXPECT_TRUE(unwritten->tryAgain);
    EXPECT_TRUE(unwritten->writesHere);
    EXPECT_EQ(CallNotesBannerRules::look(Notice{Notice::NotWritten{""}})->text,
              "Notes not written. The full transcript is in the Transcript tab.");
    using Action = CallNotesBannerRules::Action;
    // Asked for call "a". Without an offer nothing shows, even while "a" is being redone. With
    // one, its own redo shows a spinner and another call's redo disables the button.
    struct Case {
        bool offering;
        std::optional<std::string> redoing;
        Action action;
    };
    for (const auto& c : std::vector<Case>{{false, std::nullopt, Action::none},
                                           {false, "a", Action::none},
                                           {true, std::nullopt, Action::button},
                                           {true, "a", Action::spinner},
                                           {true, "b", Action::disabledButton}}) {
        SCOPED_TRACE(c.redoing.value_or("-"));
        EXPECT_EQ(CallNotesBannerRules::action(c.offering, c.redoing, "a"), c.action);
    }
}

TEST(CallNotesRedoRulesTable, StatesFollowTheLibrary) {
    using State = CallNotesRedoRules::State;
    struct Case {
        std::string name;
        std::optional<std::string> redoing, redoneCall, redoneSaid;
        State state;
    };
    // The state's parts are whether any call is being redone, whether it is this one, and what its
    // last redo said. An outcome kept for "b" must not show on "a".
    const std::vector<Case> cases = {
        {"idle", std::nullopt, std::nullopt, std::nullopt, {false, false, std::nullopt}},
        {"idle with an earlier outcome", std::nullopt, "a", "Offline.", {false, false, "Offline."}},
        {"another call's outcome", std::nullopt, "b", "Offline.", {false, false, std::nullopt}},
        {"other call busy", "b", std::nullopt, std::nullopt, {true, false, std::nullopt}},
        {"writing", "a", std::nullopt, std::nullopt, {true, true, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallNotesRedoRules::state(c.redoing, c.redoneCall, c.redoneSaid, "a"), c.state);
    }
    // Only this call's own redo changes the label; while another call is busy, the title passed in
    // stays.
    EXPECT_EQ(CallNotesRedoRules::label({true, true, std::nullopt}, "Redo"), "Writing them again\u2026");
    EXPECT_EQ(CallNotesRedoRules::label({true, false, std::nullopt}, "Redo"), "Redo");
}

TEST(CallNotesBlocksRulesTable, CountedAndOwnerTextsInSpanish) {
    // Changes the language for all the texts looked up after it, not just in this test.
    l10n::setUp("es");
    EXPECT_EQ(CallNotesTopicRules::decidedLabel(1), "1 decisión");
    EXPECT_EQ(CallNotesTopicRules::decidedLabel(4), "4 decisiones");
    EXPECT_EQ(CallNotesCardRules::ownerLabel(std::nullopt), "Sin asignar");
    EXPECT_EQ(CallNotesTopicRules::openAllTitle({}, 2), "Abrir todo");
    EXPECT_EQ(CallNotesRedoRules::label({true, true, std::nullopt}, "x"), "Escribiéndolas de nuevo…");
    // Later tests in the same run expect English. The checks above are EXPECT and not ASSERT, so a
    // failed one doesn't return before this line.
    l10n::setUp("en");
}

}  // namespace
}  // namespace corvane
