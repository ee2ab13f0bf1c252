/*
 * Checks the banner's smaller widgets one at a time: pills, icon buttons, the bookmark, the boxes,
 * the start check strip and the typing flag. Widgets that are painted sit in a picture host of a
 * given width, are rendered to an image, and have single points compared with a colour blended
 * over black, within a small tolerance. Colour tables, sizes and texts are compared exactly.
 * Changes that are animated are waited for before the picture is taken.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBoxes.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"
#include "CorvaneApp/Meetings/NotesBanner/StartCheckStrip.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the pointer, so nothing here deletes it.
const auto* const bannerEnvironment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

QColor white(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(float(opacity));
    return colour;
}

TEST(NotesBannerButtons, APillsLookFollowsItsFlagsAndQuietWins) {
    using Look = NotesPill::Look;
    struct Case {
        bool prominent, quiet;
        Look look;
        double fill, border;
        bool secondaryText;
    };
    // The last row sets both flags and expects the same values as quiet alone, which is what fixes
    // the precedence.
    const std::vector<Case> cases{
        {true, false, Look::prominent, 0.16, 0.16, false},
        {false, false, Look::plain, 0.10, 0.16, false},
        {false, true, Look::quiet, 0.04, 0.08, true},
        {true, true, Look::quiet, 0.04, 0.08, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.look));
        int clicks = 0;
        // The callback holds clicks by reference. The counter is declared before the host, so it
        // outlives it.
        auto* pill = new NotesPill(QStringLiteral("Take notes"), c.prominent, c.quiet, [&] { ++clicks; });
        test::PictureHost host(pill, 120);
        EXPECT_EQ(pill->look(), c.look);
        const auto colours = NotesPill::colours(pill->look());
        EXPECT_EQ(colours.fill, white(c.fill));
        EXPECT_EQ(colours.border, white(c.border));
        EXPECT_EQ(colours.text, c.secondaryText ? Theme::textSecondary() : Theme::textPrimary());
        // The fill shows in the middle of the pill's left padding, over the black ground.
        const QImage image = test::picture(pill, "notes-pill-" + std::to_string(int(c.look)));
        // White at 0.16, 0.10 and 0.04 over black comes to about 41, 26 and 10 of 255. A tolerance
        // of 4 absorbs rounding and still tells the three looks apart.
        EXPECT_TRUE(test::near(test::at(image, 4, pill->height() / 2.0), test::overBlack(Qt::white, c.fill), 4));
        QTest::mouseClick(pill, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(pill->accessibleName(), QStringLiteral("Take notes"));
    }
}

TEST(NotesBannerButtons, APillKeepsItsWholeTitle) {
    NotesPill shortPill(QStringLiteral("Copy"), false, false, {});
    NotesPill longPill(QStringLiteral("Tell the others you're taking notes"), false, false, {});
    EXPECT_GT(longPill.sizeHint().width(), shortPill.sizeHint().width() + 100);
    // Layouts do not shrink a widget below its minimum hint, so making it equal to the preferred
    // size keeps a narrow row from cutting the title.
    EXPECT_EQ(longPill.minimumSizeHint(), longPill.sizeHint());
}

// The plain and prominent looks keep the same white fills and border in both schemes, and only
// their symbol colour follows the scheme. The window look uses violet instead, again with equal
// opacities in both, and picks its symbol colour per scheme.
TEST(NotesBannerButtons, IconButtonLooksInBothSchemes) {
    using Look = NotesIconButton::Look;
    const QColor violet = Theme::assistant();
    // Takes the colour by value, so setting the opacity leaves violet itself unchanged for the
    // next use.
    const auto at = [](QColor colour, double opacity) {
        colour.setAlphaF(float(opacity));
        return colour;
    };
    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const auto plain = NotesIconButton::colours(Look::plain, scheme);
        EXPECT_EQ(plain, (NotesIconButton::Colours{white(0.08), white(0.14), white(0.10), Theme::textPrimary(scheme)}));
        const auto prominent = NotesIconButton::colours(Look::prominent, scheme);
        EXPECT_EQ(prominent,
                  (NotesIconButton::Colours{white(0.16), white(0.22), white(0.20), Theme::textPrimary(scheme)}));
        const auto window = NotesIconButton::colours(Look::window, scheme);
        EXPECT_EQ(window.rest, at(violet, 0.16));
        EXPECT_EQ(window.hovered, at(violet, 0.24));
        EXPECT_EQ(window.border, at(violet, 0.45));
        EXPECT_EQ(window.symbol, scheme == ColorScheme::dark ? LiveLook::liveText() : LiveLook::windowTextOnLight());
    }
}

TEST(NotesBannerButtons, AnIconButtonSinksWhileHeldAndComesBackOnRelease) {
    int clicks = 0;
    auto* button =
        new NotesIconButton("pause.fill", QStringLiteral("Pause"), NotesIconButton::Look::plain, [&] { ++clicks; });
    test::PictureHost host(button, 28);
    EXPECT_EQ(button->size(), QSize(28, 28));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Pause"));
    const QImage rest = test::picture(button, "notes-icon-button-rest");
    // At rest the box reaches the edge: its fill is there one point in.
    EXPECT_TRUE(test::near(test::at(rest, 1.5, 14), test::overBlack(Qt::white, 0.10), 6));

    QTest::mousePress(button, Qt::LeftButton);
    // The press is animated, so the picture must wait for the end. An earlier one would show a box
    // between full size and 0.9, and the edge samples below would not hold.
    ASSERT_TRUE(test::waitUntil([&] { return button->pressAmount() > 0.999; }));
    const QImage held = test::picture(button, "notes-icon-button-held");
    // Scaled to 0.9 about its centre, the box leaves 1.4 points bare at each edge.
    EXPECT_TRUE(test::near(test::at(held, 0.6, 14), Qt::black, 2));
    // The held box is 28 × 0.9 = 25.2 points wide, leaving 2.8 to share between two sides. The
    // sample at 0.6 lies in the bare strip of 1.4, and this one at 2.5 lies inside the box.
    EXPECT_FALSE(test::near(test::at(held, 2.5, 14), Qt::black, 2));
    QTest::mouseRelease(button, Qt::LeftButton);
    // Checked before the animation back is waited for: the action belongs to the release, not to
    // the end of the movement.
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(test::waitUntil([&] { return button->pressAmount() < 0.001; }));
    EXPECT_TRUE(test::near(test::at(test::picture(button, "notes-icon-button-released"), 1.5, 14),
                           test::overBlack(Qt::white, 0.10), 6));
}

TEST(NotesBannerButtons, AMarkedBookmarkStaysVioletAndOnlyItsGroundFollowsThePointer) {
    auto* mark = new NotesMarkButton(false, {});
    test::PictureHost host(mark, 22);
    EXPECT_EQ(mark->size(), QSize(22, 20));
    EXPECT_EQ(mark->accessibleName(), QStringLiteral("Mark"));
    EXPECT_EQ(mark->symbolColour(), Theme::textSecondary(mark));
    // The enter event is built and sent by hand, so the hover does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(mark, &enter);
    EXPECT_EQ(mark->symbolColour(), Theme::textPrimary(mark));
    // Marked while still hovered, so the mark's colour must win over the hover colour just
    // checked. The leave event then shows that it does not fall back to the secondary colour
    // either.
    mark->setMarked(true);
    EXPECT_EQ(mark->symbolColour(), CallsLook::saidText());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(mark, &leave);
    EXPECT_EQ(mark->symbolColour(), CallsLook::saidText());
}

TEST(NotesBannerBoxes, TheCardBoxIsVioletWhileLiveAndQuietWhilePaused) {
    auto* content = new QWidget;
    content->setFixedHeight(40);
    auto* box = new NotesCardBox(content, true);
    test::PictureHost host(box, 300);
    // Padding of 10 on the left and right leaves 300 − 20 = 280 for the content, which starts 10
    // from the top.
    EXPECT_EQ(content->geometry(), QRect(10, 10, 280, 40));
    const QImage live = test::picture(box, "notes-card-box-live");
    const QColor violet = Theme::assistant();
    // The gradient runs from 14 % at the leading edge to 5 % at the trailing one.
    EXPECT_TRUE(test::near(test::at(live, 10, 30), test::overBlack(violet, 0.14 - 0.09 * 10 / 300.0), 5));
    // The opacity falls by 0.09 over 300 points. At x = 10 that gives 0.137, and at x = 290 it
    // gives 0.053, written here as the distance from the trailing edge.
    EXPECT_TRUE(test::near(test::at(live, 290, 30), test::overBlack(violet, 0.05 + 0.09 * 10 / 300.0), 5));
    box->setLive(false);
    const QImage paused = test::picture(box, "notes-card-box-paused");
    EXPECT_TRUE(test::near(test::at(paused, 150, 30), test::overBlack(Qt::white, 0.06), 4));

    auto* row = new QWidget;
    row->setFixedHeight(20);
    auto* banner = new BannerBox(row);
    test::PictureHost bannerHost(banner, 300);
    // The banner's box keeps the 10 at the sides but has 7 above the row, where the card's box has
    // 10.
    EXPECT_EQ(row->geometry(), QRect(10, 7, 280, 20));
}

// Builds a check from two marks. Without a mark for them the constructor is given true; with one
// it is given false. Both marks are then set explicitly, so the result does not depend on what the
// constructor put there.
CallStartCheck checkOf(CallStartCheck::Mark you, std::optional<CallStartCheck::Mark> them) {
    CallStartCheck check(!them.has_value());
    check.you = you;
    check.them = them;
    return check;
}

// Compares a strip still waiting, which has no advice and is exactly as high as its own rectangle,
// with one where the other side was refused. QRect::bottom() is the last row inside the rectangle,
// so the advice position adds 1 to reach the first row below it, and then the gap of 6.
TEST(NotesBannerStrip, TheStripTintsARefusalAndAdvisesUnderIt) {
    using Mark = CallStartCheck::Mark;
    auto* waiting = new StartCheckStrip(checkOf(Mark::waiting, Mark::waiting), false);
    test::PictureHost waitingHost(waiting, 360);
    EXPECT_EQ(waiting->advice(), nullptr);
    EXPECT_EQ(waiting->height(), waiting->stripRect().height());
    const QImage calm = test::picture(waiting, "start-check-waiting");
    EXPECT_TRUE(test::near(test::at(calm, 4, waiting->stripRect().center().y()), test::overBlack(Qt::white, 0.07), 4));
    EXPECT_EQ(waiting->accessibleName(), QStringLiteral("Writing down: you waiting, them waiting"));

    auto* refused = new StartCheckStrip(checkOf(Mark::heard, Mark::refused), false);
    test::PictureHost refusedHost(refused, 360);
    ASSERT_NE(refused->advice(), nullptr);
    EXPECT_EQ(
        refused->advice()->text(),
        QStringLiteral("The desktop isn't letting Corvane hear the call. Your side is still being written down."));
    // The advice wraps under the strip, 6 points below it, never cut.
    EXPECT_EQ(refused->advice()->y(), refused->stripRect().bottom() + 1 + 6);
    EXPECT_GE(refused->advice()->height(), refused->advice()->heightForWidth(360));
    // The height reported for a width has to include the strip, the gap and the wrapped advice,
    // because layouts reserve space from it. Leaving out the advice would cut its text.
    EXPECT_EQ(refused->height(), refused->heightForWidth(360));
    // Sampled 4 points from the left at mid-height, as in the calm picture, so the two fills
    // compare directly: white at 0.07 while waiting, the theme's needs colour at 0.12 once
    // refused.
    const QImage tinted = test::picture(refused, "start-check-them-refused");
    EXPECT_TRUE(
        test::near(test::at(tinted, 4, refused->stripRect().center().y()), test::overBlack(Theme::needs(), 0.12), 4));
}

// The flag is static and shared by the whole process. The first check needs it to have been left
// off by whatever ran before, and the final setActive(false) leaves it off for what runs next.
TEST(NotesBannerTyping, TheFlagIsOffUntilTheFieldHasTheKeyboard) {
    EXPECT_FALSE(CallNotesTyping::isActive());
    CallNotesTyping::setActive(true);
    EXPECT_TRUE(CallNotesTyping::isActive());
    CallNotesTyping::setActive(false);
    EXPECT_FALSE(CallNotesTyping::isActive());
}

}  // namespace
}  // namespace corvane
