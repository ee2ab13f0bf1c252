/*
 * Builds the small pieces of the notes page one at a time, lays them out at a fixed width and
 * checks their text, colours and geometry. Most of the tests run at text scales 1.0 and 1.4,
 * because what must line up or keep its size can hold at one scale and break at the other. The
 * scale is global to the theme, so it is set before a widget is made and put back at the end of
 * each round. Pictures are saved along the way under names that differ by scale.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesItem.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Symbols/SymbolTable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {
namespace {

// Registered during static initialisation, so the environment is in place before gtest runs any
// test. gtest takes ownership of it.
const auto* const pageEnvironment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// Sets the global text scale for one scope. The destructor puts it back to 1 also when an ASSERT
// returns early, so a failed test can't change the sizes in the next one. Declare it before the
// host, so that the host is destroyed while the scale still holds.
struct PinnedScale {
    explicit PinnedScale(double scale) { Theme::setTextScale(scale); }
    ~PinnedScale() { Theme::setTextScale(1); }
};

const std::vector<CallPeople::Person> people{{"Ana", false, 1}, {"Bo", false, 2}};

TEST(CallNotesStyledTextTests, InlineStylingAsFormatRanges) {
    const QFont font = Theme::scaledFont(13.5);
    // Five kinds of markup give five ranges, counted on the text after the marks are removed.
    // "**bold**" becomes "bold", so its range starts at 0 and is 4 long. The spaces between the
    // words have no range.
    const CallNotesStyledText styled =
        CallNotesItem::inlineText("**bold** *it* `code` ~~gone~~ [link](file:///etc)", font);
    EXPECT_EQ(styled.text, QStringLiteral("bold it code gone link"));
    ASSERT_EQ(styled.formats.size(), 5);
    EXPECT_EQ(styled.formats[0].start, 0);
    EXPECT_EQ(styled.formats[0].length, 4);
    EXPECT_EQ(styled.formats[0].format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(styled.formats[1].format.fontItalic());
    // Which fonts exist depends on the machine, so either a fixed-pitch font or an explicit list
    // of families is accepted.
    EXPECT_TRUE(QFontInfo(styled.formats[2].format.font()).fixedPitch() ||
                !styled.formats[2].format.fontFamilies().toStringList().isEmpty());
    EXPECT_TRUE(styled.formats[3].format.fontStrikeOut());
    EXPECT_TRUE(styled.formats[4].format.fontUnderline());
    // Block syntax, spaces and line breaks stay as written.
    const CallNotesStyledText kept = CallNotesItem::inlineText("# x  two\nlines", font);
    EXPECT_EQ(kept.text, QStringLiteral("# x  two\nlines"));
    EXPECT_TRUE(kept.formats.isEmpty());
    // A rejected text shows plain.
    const CallNotesStyledText rejected = CallNotesItem::inlineText("\xff**x**", font);
    EXPECT_TRUE(rejected.formats.isEmpty());
    EXPECT_TRUE(rejected.text.endsWith(QStringLiteral("**x**")));
}

TEST(CallNotesItemView, MarkerOwnerAndChipStandOnTheFirstBaseline) {
    for (double scale : {1.0, 1.4}) {
        PinnedScale pinned(scale);
        struct Case {
            const char* name;
            // Three states: empty is an item without a checkbox, false an open to-do, true a
            // finished one.
            std::optional<bool> checked;
            bool yours;
            bool decided;
            std::optional<std::string> owner;
            std::optional<std::string> said;
            std::optional<std::string> detail;
            const char* text;
        };
        const Case cases[] = {
            {"todo-open", false, false, false, "Ana", "10:05 AM", std::nullopt, "Send the **deck** to the team"},
            {"todo-done", true, false, false, "You", "1:02:03", std::nullopt, "Book the room"},
            {"decided", std::nullopt, false, true, std::nullopt, "10:12 AM", std::string("Because *costs* went up"),
             "Ship in April"},
            {"plain", std::nullopt, false, false, std::nullopt, std::nullopt, std::nullopt, "A key point"},
            {"yours", true, true, false, std::nullopt, std::nullopt, std::nullopt, "My own note, done"},
            {"long", false, false, false, "Bo", "11:59 PM", std::nullopt,
             "A long to-do that goes on and on about the budget, the plan for April, the people who "
             "need to hear about it and the `numbers` that still have to be checked before Friday"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            auto* item = new CallNotesItem(c.text, c.checked, c.owner, c.said, CallsLook::keyPoints(), c.yours, people,
                                           c.detail, c.decided);
            test::PictureHost host(item, 460);
            const QImage image = test::picture(item, std::string("notes-item-") + c.name + (scale > 1 ? "-1.4" : ""));
            // The pieces differ in font and height, so their baselines are compared and not their
            // tops. Half a pixel is left for rounding.
            EXPECT_NEAR(item->markerBaseline(), item->textBaseline(), 0.5);
            if (auto owner = item->ownerBaseline()) {
                EXPECT_NEAR(*owner, item->textBaseline(), 0.5);
            }
            if (auto chip = item->chipBaseline()) {
                EXPECT_NEAR(*chip, item->textBaseline(), 0.5);
            }
            // Owner and chip at the trailing side, the chip last.
            if (item->chip()) {
                // QRect::right() is the last column inside the rectangle, so an item 460 wide ends
                // at 459.
                EXPECT_EQ(item->chip()->geometry().right(), item->width() - 1);
            }
            if (item->ownerView() && item->chip()) {
                // Adding 1 gives the first column after the owner, and 10 is the gap before the
                // chip. An owner ending at column 379 puts the chip at 390.
                EXPECT_EQ(item->ownerView()->geometry().right() + 1 + 10, item->chip()->x());
            }
            // An empty checked counts as not done here, so only finished items may be struck
            // through.
            EXPECT_EQ(item->textView()->struck().has_value(), c.checked.value_or(false));
            EXPECT_EQ(item->textView()->colour(), c.yours ? Theme::textPrimary() : CallsLook::noteText());
            // At scale 1, 13.5 rounds up to 14; at 1.4 it is 18.9, which gives 19.
            EXPECT_EQ(item->textView()->textFont().pixelSize(), std::lround(13.5 * scale));
            // Markers keep their sizes whatever the text scale.
            EXPECT_LE(item->markerView()->height(), 16);
            EXPECT_FALSE(image.isNull());
        }
    }
}

TEST(CallNotesItemView, LongTextWrapsUnderItselfBesideItsPieces) {
    // Three runs of 60 letters with a space between them, in an item 360 wide, must take at least
    // three lines.
    auto* item = new CallNotesItem(std::string(60, 'a') + " " + std::string(60, 'b') + " " + std::string(60, 'c'),
                                   false, std::string("Ana"), std::string("10:05 AM"), CallsLook::keyPoints(), false,
                                   people, std::nullopt, false);
    test::PictureHost host(item, 360);
    EXPECT_GE(item->textView()->lineCount(item->textView()->width()), 3);
    // The chip and the owner stay on the first line: above the text's second line.
    const double lineHeight = QFontMetricsF(item->textView()->textFont()).height();
    // The 6 is slack for a chip that is a little taller than the line it stands on. A chip centred
    // on the whole block would fall below this limit.
    EXPECT_LT(item->chip()->geometry().bottom(), item->textView()->y() + lineHeight + 6);
    EXPECT_GT(item->height(), 3 * lineHeight);
    test::picture(item, "notes-item-wrapped");
}

TEST(CallNotesTimeChipView, LooksAndLabel) {
    for (double scale : {1.0, 1.4}) {
        PinnedScale pinned(scale);
        auto* chip = new CallNotesTimeChip("11:59 PM");
        test::PictureHost host(chip, chip->sizeHint().width());
        // The height is the same at both scales, which also keeps the pixel sampled below at half
        // height.
        EXPECT_EQ(chip->height(), 20);
        EXPECT_EQ(chip->accessibleName(), QStringLiteral("Said at 11:59 PM"));
        const QImage image = test::picture(chip, std::string("notes-time-chip") + (scale > 1 ? "-1.4" : ""));
        // Column 3, row 10 lies near the left edge, where the background is read. The last
        // argument is the tolerance for the colour.
        EXPECT_TRUE(test::near(test::at(image, 3, 10), test::overBlack(Theme::assistant(), 0.13), 8));
    }
}

TEST(CallNotesUnwrittenView, SentenceAndSymbol) {
    for (double scale : {1.0, 1.4}) {
        PinnedScale pinned(scale);
        // The range is given in seconds and shown as minutes: 75 is 1:15 and 130 is 2:10.
        auto* row = new CallNotesUnwritten({75, 130}, std::nullopt);
        test::PictureHost host(row, 300);
        EXPECT_EQ(row->sentence()->text(),
                  QStringLiteral("Couldn't write notes for 1:15–2:10. The transcript has it all."));
        EXPECT_TRUE(row->sentence()->textFont().italic());
        test::picture(row, std::string("notes-unwritten") + (scale > 1 ? "-1.4" : ""));
    }
}

TEST(CallNotesPageSymbols, EveryNamedSymbolIsInTheTable) {
    for (const char* name : {"checkmark.seal.fill", "checkmark.circle.fill", "text.quote", "text.badge.xmark",
                             "sparkles", "pencil", "checklist", "questionmark.bubble.fill", "lightbulb.fill",
                             "list.number", "text.magnifyingglass", "questionmark.circle", "person.3.fill",
                             "chevron.right", "arrow.clockwise", "wifi.slash", "cpu", "lock.fill"}) {
        bool found = false;
        for (const auto& entry : symbolTable()) found = found || entry.name == name;
        // A non-fatal check, so one run names all the missing symbols and not just the first.
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace
}  // namespace corvane

#include "CorvaneApp/Meetings/CallsPage/CallNotesClosing.hpp"

namespace corvane {
namespace {

TEST(CallNotesClosingViewTests, QuietLinesBehindTheSymbol) {
    for (double scale : {1.0, 1.4}) {
        // PinnedScale comes from the unnamed namespace further up, which is the same one within
        // this translation unit.
        PinnedScale pinned(scale);
        std::vector<MeetingPage::Placed> lines{
            {MeetingPage::Block{MeetingPage::Block::Paragraph{
                 "_Written on your computer. No audio was kept. The summary is written by AI and can be wrong; check "
                 "the transcript before relying on it._"}},
             std::nullopt, true},
            {MeetingPage::Block{MeetingPage::Block::Paragraph{"A **second** line"}}, std::nullopt, true}};
        auto* block = new CallNotesClosingView(lines);
        test::PictureHost host(block, 420);
        EXPECT_EQ(block->symbol(), "cpu");
        ASSERT_EQ(block->texts().size(), 2u);
        // The closing lines go through inline styling too, so the asterisks are gone from the
        // shown text.
        EXPECT_EQ(block->texts()[1]->text(), QStringLiteral("A second line"));
        EXPECT_EQ(block->texts()[0]->colour(), Theme::textTertiary());
        // bottom() is the last row inside the first text, hence the extra 1. If that row is 19 and
        // the second text starts at 24, the gap is 24 - 19 - 1 = 4.
        EXPECT_EQ(block->texts()[1]->y() - block->texts()[0]->geometry().bottom() - 1, 4);
        // The top of the first text plus its font's ascent is its baseline, which the block must
        // report as its own so that others can align to it.
        EXPECT_NEAR(block->texts()[0]->y() + QFontMetricsF(block->texts()[0]->textFont()).ascent(),
                    block->firstBaseline(), 0.5);
        test::picture(block, std::string("notes-closing") + (scale > 1 ? "-1.4" : ""));
    }
}

}  // namespace
}  // namespace corvane
