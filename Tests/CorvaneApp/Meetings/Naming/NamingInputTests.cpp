/*
 * Tests the small parts that naming views are built from: button, quote line, name field and
 * chips. Field and chips take a pointer to a NameDraftModel, and the field also to a
 * NameFieldFocus. The tests therefore work in both directions: they set the model and look at the
 * widget, or use the widget and read the model. Looks are checked on pictures of the widget at
 * single points, and the button and chips at text scales of 1 and 1.4.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameChips.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNaming.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallsCard.hpp"

namespace corvane {
namespace {

// Sets the text scale for one test and puts it back.
struct TextScale {
    // The scale belongs to the whole theme, so it would leak into later tests if it were not
    // reset. Give the object a name, since a temporary would reset the scale at once. The reset
    // goes to 1, so do not nest two of them.
    explicit TextScale(double scale) { Theme::setTextScale(scale); }
    ~TextScale() { Theme::setTextScale(1); }
};

TEST(CallNotesNamingButtonView, SizesAndLooks) {
    for (double scale : {1.0, 1.4}) {
        TextScale pinned(scale);
        for (bool primary : {true, false})
            for (bool small : {false, true}) {
                SCOPED_TRACE(std::to_string(scale) + (primary ? " primary" : " quiet") + (small ? " small" : ""));
                int clicks = 0;
                auto* button = new CallNotesNamingButton("Save names", primary, small, [&clicks] { ++clicks; });
                test::PictureHost host(button, button->sizeHint().width());
                // The height stays the same at every text scale; only the font grows.
                EXPECT_EQ(button->sizeHint().height(), small ? 24 : 28);
                // Font sizes round to whole pixels. At scale 1 both 11.5 and 12 become 12; at 1.4
                // they become 16 (from 16.1) and 17 (from 16.8).
                EXPECT_EQ(Theme::scaledFont(small ? 11.5 : 12).pixelSize(),
                          static_cast<int>(std::lround((small ? 11.5 : 12) * scale)));
                const QImage image =
                    test::picture(button, "naming-button-" + std::string(primary ? "primary" : "quiet") +
                                              (small ? "-small" : "") + (scale > 1 ? "-1.4" : ""));
                // The primary fill is the naming accent, with no border line; the quiet one a faint
                // white over the ground with its 8 % border.
                const QColor inside = test::at(image, 4, button->height() / 2.0);
                if (primary)
                    EXPECT_TRUE(test::near(inside, CallsLook::rgb(0x2F7FE0)));
                else
                    EXPECT_TRUE(test::near(inside, test::overBlack(Qt::white, 0.07)));
                // A quarter of a point below the top is where a border line would show. On the
                // primary button the fill colour must reach that far, with some tolerance for the
                // blended edge.
                const QColor edge = test::at(image, button->width() / 2.0, 0.25);
                if (primary) {
                    EXPECT_TRUE(test::near(edge, CallsLook::rgb(0x2F7FE0), 12));
                }
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_EQ(clicks, 1);
            }
    }
    // A long title widens the button instead of cutting it.
    CallNotesNamingButton shortOne("Save", true, false, {});
    CallNotesNamingButton longOne("Save every one of these names", true, false, {});
    EXPECT_GT(longOne.sizeHint().width(), shortOne.sizeHint().width() * 3);
    EXPECT_EQ(longOne.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

TEST(CallNotesNamingQuote, QuoteRunsWithTheirClock) {
    const Date start{1772616600};  // 09:30 UTC
    // This line starts three seconds before the call does. Its clock must not run backwards past
    // the start, so below it is expected to show the time of second 0.
    const QString early = CallNotesNaming::quote({"Hello <there>", -3}, start);
    const QString later = CallNotesNaming::quote({"Hello <there>", 90}, start);
    // The quote is rich text, so angle brackets in what was said must be escaped or they would be
    // read as markup.
    EXPECT_TRUE(early.contains(QStringLiteral("“Hello &lt;there&gt;”")));
    EXPECT_TRUE(early.contains(CallsLook::quietText().name()));
    EXPECT_TRUE(early.contains(CallsLook::saidText().name()));
    EXPECT_TRUE(early.contains(QString::fromStdString(CallsCard::time(0, start, CallsCard::Calendar{}))));
    EXPECT_TRUE(later.contains(QString::fromStdString(CallsCard::time(90, start, CallsCard::Calendar{}))));
    EXPECT_EQ(CallNotesNaming::card(), CallsLook::rgb(0x16171C));
    EXPECT_EQ(CallNotesNaming::primary(), CallsLook::rgb(0x2F7FE0));
}

TEST(CallNotesNameFieldView, TextBoxPlaceholderAndTheYouButton) {
    NameDraftModel draft;
    NameFieldFocus focus;
    // The field only points to the draft and the focus, so both must outlive it. The 2 is the
    // voice it stands for, and the field counts as focused when the shared focus value is 2.
    auto* field = new CallNotesNameField(&draft, &focus, 2);
    test::PictureHost host(field, 196);
    EXPECT_EQ(field->box().height(), 30);
    EXPECT_TRUE(field->placeholderShown());
    test::picture(field, "name-field-empty");

    QTest::keyClicks(field->textBox(), QStringLiteral("Bo Lind"));
    EXPECT_EQ(draft.draft(), (CallNotesNameDraft{"Bo Lind", false}));
    EXPECT_FALSE(field->placeholderShown());

    // A name of spaces is text: no placeholder.
    draft.set({"  ", false});
    EXPECT_FALSE(field->placeholderShown());
    EXPECT_EQ(field->textBox()->text(), QStringLiteral("  "));

    // The ring follows the shared focus value, not the style's focus frame.
    focus.set(2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->isFocused());
    const QImage ringed = test::picture(field, "name-field-focused");
    EXPECT_TRUE(test::near(test::at(ringed, 3.3, 18),
                           test::over(Theme::running(), 0.75, test::overBlack(Qt::white, 0.06)), 40));
    // One value serves all fields, so giving the focus to voice 5 takes it from this one.
    focus.set(5);
    EXPECT_FALSE(field->isFocused());

    // With the mark set, the field shows the button for the user instead of waiting for a name.
    draft.set({"Ana", true});
    QCoreApplication::processEvents();
    EXPECT_FALSE(field->youButton()->isHidden());
    EXPECT_TRUE(field->youButton()->toolTip() == QStringLiteral("Type a name instead"));
    test::picture(field, "name-field-you");
    // The click clears the whole draft, the name "Ana" as well as the mark, and moves the focus
    // from voice 5 back to this field so that typing can start.
    QTest::mouseClick(field->youButton(), Qt::LeftButton);
    EXPECT_EQ(draft.draft(), CallNotesNameDraft{});
    EXPECT_EQ(focus.value(), std::optional<int64_t>(2));
    EXPECT_TRUE(field->youButton()->isHidden());
}

TEST(CallNotesNameChipsView, ChoiceAndThatsMe) {
    for (double scale : {1.0, 1.4}) {
        TextScale pinned(scale);
        // Differs from the offer "Ana Lopez" in case, accent and a trailing space, and must still
        // count as that offer being chosen.
        NameDraftModel draft({"ana lópez ", false});
        std::vector<bool> you;
        auto* chips = new CallNotesNameChips(
            &draft,
            std::vector<CallNotesNameOffer>{{"Ana Lopez", "Same as Ana Lopez", std::nullopt},
                                            CallNotesNameOffer::from({"Anna Berg", std::string("I'm Anna Berg")})},
            true, [&you](bool isYou) { you.push_back(isYou); });
        test::PictureHost host(chips, 190);
        // "That's me" comes first, at index 0, and the two offers follow in the order given.
        ASSERT_EQ(chips->chips().size(), 3u);
        EXPECT_FALSE(chips->youChip()->on());
        EXPECT_TRUE(chips->chips()[1]->on());
        EXPECT_TRUE(chips->chips()[1]->isChecked());
        EXPECT_FALSE(chips->chips()[2]->on());
        EXPECT_EQ(chips->chips()[2]->text(), QStringLiteral("Heard “I'm Anna Berg”"));
        EXPECT_EQ(chips->chips()[0]->height(), 20);
        test::picture(chips, std::string("name-chips") + (scale > 1 ? "-1.4" : ""));

        QTest::mouseClick(chips->youChip(), Qt::LeftButton);
        // The mark replaces the typed name, so the draft is left with no text, and the first offer
        // is no longer on.
        EXPECT_EQ(draft.draft(), (CallNotesNameDraft{"", true}));
        EXPECT_EQ(you, std::vector<bool>{true});
        EXPECT_TRUE(chips->youChip()->on());
        EXPECT_EQ(chips->youChip()->symbol(), std::optional<std::string>("checkmark"));
        EXPECT_FALSE(chips->chips()[1]->on());
        test::picture(chips, std::string("name-chips-you") + (scale > 1 ? "-1.4" : ""));

        // An offer while the person's mark is set: the name, no mark, and no call to onYou.
        QTest::mouseClick(chips->chips()[2], Qt::LeftButton);
        // Choosing an offer replaces the whole draft, so the mark goes too. The callback reports
        // presses of "That's me" only, so its count stays at 1.
        EXPECT_EQ(draft.draft(), (CallNotesNameDraft{"Anna Berg", false}));
        EXPECT_EQ(you.size(), 1u);
        EXPECT_FALSE(chips->youChip()->symbol());

        // Pressing a chosen "That's me" clears it.
        QTest::mouseClick(chips->youChip(), Qt::LeftButton);
        QTest::mouseClick(chips->youChip(), Qt::LeftButton);
        EXPECT_EQ(draft.draft(), CallNotesNameDraft{});
        EXPECT_EQ(you.back(), false);
    }
    NameDraftModel draft;
    // With no offers and no "That's me" there is nothing to show: the row hides and asks for no
    // space, so it leaves no gap in a form.
    CallNotesNameChips nothing(&draft, std::vector<CallNotesNameOffer>{}, false);
    EXPECT_TRUE(nothing.chips().empty());
    EXPECT_TRUE(nothing.isHidden());
    EXPECT_EQ(nothing.sizeHint(), QSize(0, 0));
    // The last argument alone is enough to show the row, even without offers.
    CallNotesNameChips onlyYou(&draft, std::vector<CallNotesNameOffer>{}, true);
    EXPECT_EQ(onlyYou.chips().size(), 1u);
    EXPECT_EQ(onlyYou.chips()[0]->text(), QStringLiteral("That's me"));
}

}  // namespace
}  // namespace corvane
