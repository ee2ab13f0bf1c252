/*
 * Runs Markdown notes pages through the chain that turns them into cards. body or blocks splits
 * text into typed blocks, placed gives each block its section and says whether it belongs to the
 * closing part, sections groups lines under headings, and cards gathers numbered topics under
 * their Topics heading. Each step takes the result of the one before, so the fixture page is
 * followed through them all and its indices refer to one block order. Shorter tests pin down the
 * rules for single lines, clock times and the small parsers used on an item's text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingPage.hpp"

using namespace corvane;
using namespace corvane::MeetingPage;

namespace {

Block heading(std::string text, int level) { return Block{Block::Heading{std::move(text), level}}; }
Block paragraph(std::string text) { return Block{Block::Paragraph{std::move(text)}}; }
// checked has three states: nothing for an item without a box, false for an open box and true for
// a ticked one.
Block item(std::string text, std::optional<bool> checked = std::nullopt,
           std::optional<std::string> owner = std::nullopt, std::optional<double> at = std::nullopt) {
    return Block{Block::Item{std::move(text), checked, std::move(owner), at}};
}

// body leaves out the page's time line only when it equals this text, so it must match the third
// line of kPage exactly.
const char* kHeader = "2026-03-04 09:30\u201310:12 \u00b7 42 min";

// The headings are Spanish but the sentence about unwritten notes is English, so the fixture
// covers both known headings in another language and the fixed sentence. It also mixes x and X
// ticks, an item without a box, and headings that follow text with no blank line between.
const char* kPage =
    "# Notas: revisión semanal\n"
    "\n"
    "2026-03-04 09:30\u201310:12 \u00b7 42 min\n"
    "\n"
    "## Tareas\n"
    "\n"
    "- [ ] Enviar el presupuesto \u2014 Ana \u00b7 12:05\n"
    "- [x] Reservar la sala \u2014 Luis\n"
    "- [X] Cerrar \u00b7 ayer\n"
    "- Sin caja \u2014 nadie\n"
    "\n"
    "_Couldn't write notes for 12:00\u201315:30. The transcript has it all._\n"
    "\n"
    "## Temas\n"
    "\n"
    "### 1. Intro \u00b7 0:30\n"
    "Hola\n"
    "a todos\n"
    "### 2. Precios\n"
    "## Decisiones\n"
    "- \u2713 **Presupuesto:** aprobado\n"
    "---\n"
    "## Tus notas\n"
    "_Escrito desde la transcripci\u00f3n._\n";

}  // namespace

TEST(MeetingPage, ReadsAFixturePageIntoBlocksSectionsAndCards) {
    auto read = body(kPage, kHeader);
    // Level 2 headings come back under their English names. The tail "Ana · 12:05" splits into an
    // owner and 12 * 60 + 5 = 725 seconds, but "ayer" is no clock time, so it stays in the text.
    // Without a box, "— nadie" is not taken for an owner either. The unwritten stretch 12:00 to
    // 15:30 becomes 720 to 930.
    std::vector<Block> expected = {
        heading("To-dos", 2),
        item("Enviar el presupuesto", false, "Ana", 725),
        item("Reservar la sala", true, "Luis"),
        item("Cerrar \u00b7 ayer", true),
        item("Sin caja \u2014 nadie"),
        Block{Block::Unwritten{720, 930}},
        heading("Topics", 2),
        heading("1. Intro \u00b7 0:30", 3),
        paragraph("Hola a todos"),
        heading("2. Precios", 3),
        heading("Decisions", 2),
        item("\u2713 **Presupuesto:** aprobado"),
        Block{Block::Rule{}},
        heading("Your notes", 2),
        paragraph("_Escrito desde la transcripci\u00f3n._"),
    };
    ASSERT_EQ(read, expected);

    auto places = placed(read);
    // Block 12 is the rule itself: it already counts as closing, yet still carries the section it
    // ended.
    EXPECT_TRUE(places[12].closing);
    EXPECT_EQ(places[12].section, "Decisions");
    EXPECT_FALSE(places[14].isYours());  // under the rule, so closing

    auto split = sections(places);
    // Each heading opens a section of its own, so the two topics stand beside Topics here, which
    // therefore has no lines. To-dos holds four items and the unwritten stretch.
    ASSERT_EQ(split.sections.size(), 5u);
    EXPECT_EQ(split.sections[0].heading, "To-dos");
    EXPECT_EQ(split.sections[0].lines.size(), 5u);
    EXPECT_EQ(split.sections[1].heading, "Topics");
    EXPECT_TRUE(split.sections[1].lines.empty());
    EXPECT_EQ(split.sections[2].level, 3);
    ASSERT_EQ(split.closing.size(), 2u);  // the closing heading and its line; the rule is dropped
    EXPECT_EQ(split.closing[0].block, heading("Your notes", 2));

    // The Topics section and its two numbered sections fold into one card, which turns five
    // sections into three cards.
    auto cardList = cards(split.sections);
    ASSERT_EQ(cardList.size(), 3u);
    auto topics = std::get_if<Card::Topics>(&cardList[1].value);
    ASSERT_NE(topics, nullptr);
    EXPECT_EQ(topics->heading.heading, "Topics");
    ASSERT_EQ(topics->topics.size(), 2u);
    EXPECT_EQ(topic(*topics->topics[0].heading), (Topic{1, "Intro", 30}));
    EXPECT_EQ(topic(*topics->topics[1].heading), (Topic{2, "Precios", std::nullopt}));
    EXPECT_EQ(std::get<Section>(cardList[2].value).heading, "Decisions");

    // One unticked box; the ticked ones and the plain item are no open to-dos.
    EXPECT_EQ(CallsCard::openTodos(std::string(kPage)), 1);
}

TEST(MeetingPage, Lines) {
    EXPECT_EQ(blocks("one\ntwo\n\nthree"), (std::vector<Block>{paragraph("one two"), paragraph("three")}));
    // The same word is translated at level 2, but a level 3 heading keeps its text, since it may
    // be a topic's title.
    EXPECT_EQ(blocks("### Tareas"), (std::vector<Block>{heading("Tareas", 3)}));
    // No space after the hash, seven hashes and a bare hash are all plain text, and as
    // neighbouring lines they join into one paragraph.
    EXPECT_EQ(blocks("#Hash\n####### seven\n#"), (std::vector<Block>{paragraph("#Hash ####### seven #")}));
    EXPECT_EQ(blocks("- [x]tight"), (std::vector<Block>{item("[x]tight")}));
    EXPECT_EQ(blocks("\u2022 [ ] Box \u2014 Ana"), (std::vector<Block>{item("Box", false, "Ana")}));
    // The header differs by one minute, so the time line stays as a paragraph while the title is
    // still dropped.
    EXPECT_EQ(body("# T\n\n2026-03-04 09:30\n", "2026-03-04 09:31"),
              (std::vector<Block>{paragraph("2026-03-04 09:30")}));
    // A range that runs backwards is not read as an unwritten stretch; the line stays ordinary
    // text.
    EXPECT_EQ(
        blocks("_Couldn't write notes for 15:30\u201312:00. The transcript has it all._"),
        (std::vector<Block>{paragraph("_Couldn't write notes for 15:30\u201312:00. The transcript has it all._")}));
}

TEST(MeetingPage, ClockTexts) {
    // The leading part may pass 59, so 90:00 is 5400 seconds, but the later parts need two digits
    // below 60. With hours, 1:02:03 is 3600 + 120 + 3 = 3723. A four-digit lead or a fourth part
    // fails.
    struct Case {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"90:00", 5400},
        {"1:02:03", 3723},
        {"0:07", 7},
        {"1:5", std::nullopt},
        {"1:60", std::nullopt},
        {"1::00", std::nullopt},
        {":30", std::nullopt},
        {"1000:00", std::nullopt},
        {"1:2:03", std::nullopt},
        {"a:00", std::nullopt},
        {"1:00:00:00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(seconds(c.text), c.seconds);
    }
}

TEST(MeetingPage, LineParsers) {
    EXPECT_EQ(point("\u2713 **Budget:** approved for Q3"), (Point{true, "Budget", "approved for Q3"}));
    // An asterisk inside the bold lead means there is no lead, but the tick is still taken off the
    // text.
    EXPECT_EQ(point("\u2713 **Bud*get:** approved"), (Point{true, std::nullopt, "**Bud*get:** approved"}));
    EXPECT_EQ(point("**Lead:** "), (Point{false, std::nullopt, "**Lead:** "}));
    EXPECT_EQ(topic("2. Pricing \u00b7 14:05"), (Topic{2, "Pricing", 845}));
    EXPECT_EQ(topic("0. Zero"), std::nullopt);
    // A topic needs both a number above zero and a title; a time alone is not enough.
    EXPECT_EQ(topic("2.  \u00b7 1:00"), std::nullopt);
    EXPECT_EQ(topic("x. Pricing"), std::nullopt);
    EXPECT_EQ(question("Who pays? \u2014 _the budget talk_"), (Question{"Who pays?", "the budget talk"}));
    // Blank text between the underscores gives no context, and the whole line is then kept as the
    // question.
    EXPECT_EQ(question("Who pays? \u2014 _ _"), (Question{"Who pays? \u2014 _ _", std::nullopt}));
    EXPECT_EQ(word("**Kubernetes** \u2014 heard as \u201ccuber nets\u201d, \u201c cube \u201d"),
              (Word{"Kubernetes", {"cuber nets", "cube"}}));
    EXPECT_EQ(word("**Kubernetes** \u2014 heard as nothing quoted"), std::nullopt);
    // A quote that is never closed is dropped, while the closed one before it still counts. With
    // no closed quote at all the line is not a word.
    EXPECT_EQ(word("**Kubernetes** \u2014 heard as \u201cone\u201d \u201copen"), (Word{"Kubernetes", {"one"}}));
    // between puts its ends in order, so 930 and 720 still give 12:00 to 15:30, a sentence the
    // block reader accepts.
    EXPECT_EQ(MeetingNotes::Stretch::between(930, 720).sentence(),
              "Couldn't write notes for 12:00\u201315:30. The transcript has it all.");
}

TEST(MeetingPage, CardsCloseTopicGroups) {
    // "0. Not a topic" fails the topic rule, so it closes the open group and becomes a plain card.
    // The second Topics heading then starts a new group, which is kept although it is empty.
    auto split = sections(placed(blocks("## Topics\n### 1. A\n### 0. Not a topic\n## Topics\n")));
    auto list = cards(split.sections);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(std::get<Card::Topics>(list[0].value).topics.size() == 1);
    EXPECT_EQ(std::get<Section>(list[1].value).heading, "0. Not a topic");
    EXPECT_TRUE(std::get<Card::Topics>(list[2].value).topics.empty());
    // make chooses the level from whether there is a heading: 2 with one, 0 without.
    EXPECT_EQ(Section::make("H", {}).level, 2);
    EXPECT_EQ(Section::make(std::nullopt, {}).level, 0);
}
