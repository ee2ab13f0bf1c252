/*
 * Builds the sound card's widgets from made-up level sources and checks their text, geometry,
 * pixels, input handling and what a screen reader is told. The sources' closures write into a
 * shared record, so a test sends a pointer, key or accessibility action and then reads which
 * levels were set and how often mute was asked for. Nothing feeds those levels back into a source,
 * so a widget keeps the value it was built with until new sources are given. The record must
 * outlive the widgets, whose closures refer to it. Widgets are put in a picture host first where
 * layout, visibility or drawing matters.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Sound/Views/FaderConsoleView.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundViews.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/CardHeader.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {
namespace {

// Initialising a namespace-scope variable registers the environment before the tests start.
// GoogleTest takes ownership of the object, so nothing here may delete it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// What the closures of canned levels were asked to do.
struct Calls {
    // Levels are kept in the order in which they were asked for, so a whole drag can be compared
    // as a sequence.
    std::vector<double> set;
    int mutes = 0;
};

QImage appIcon(QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this the corners outside the rounded
    // square would hold arbitrary colours.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    return image;
}

// The closures hold a reference to calls, not a copy. The symbol is the crossed-out speaker when
// muted or when the value is below 0.01, so 0.6 unmuted shows waves and 0.6 muted does not. The
// mute verb names what a press would do, hence "Unmute" for a muted source.
LevelSource output(Calls& calls, double value = 0.6, bool muted = false) {
    LevelSource source;
    source.id = LevelSource::outputID;
    source.name = QStringLiteral("Volume");
    source.value = value;
    source.isMuted = muted;
    source.symbol = muted || value < 0.01 ? "speaker.slash.fill" : "speaker.wave.2.fill";
    source.mute =
        LevelSource::Mute{muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"), [&calls] { ++calls.mutes; }};
    source.set = [&calls](double level) { calls.set.push_back(level); };
    return source;
}

// Starts out unmuted, without an icon and not idle. A test that wants a muted application has to
// change both isMuted and the name of the mute verb, because nothing here links the two.
LevelSource application(Calls& calls, const char* id, const char* name, double value) {
    LevelSource source;
    source.id = id;
    source.name = QString::fromLatin1(name);
    source.value = value;
    source.symbol = "app.dashed";
    source.mute = LevelSource::Mute{QStringLiteral("Mute"), [&calls] { ++calls.mutes; }};
    source.set = [&calls](double level) { calls.set.push_back(level); };
    return source;
}

// A release reports no buttons as held, since Qt leaves the released button out of that set, while
// a press and a drag report the left one. Delivery is synchronous, so the recorded calls can be
// checked as soon as this returns.
void press(QWidget* target, QPointF at, QEvent::Type type = QEvent::MouseButtonPress) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A row's mute is a button of its own: a screen reader finds it under the row by what it does and
// can press it, and Tab reaches it after the row, Return and Space pressing it.
TEST(LevelRowsTests, TheMuteButtonIsANodeAndATabStop) {
    Calls calls;
    LevelSource idle = application(calls, "org.idle", "Podcasts", 0.4);
    idle.isIdle = true;
    // Being idle and having no mute are set separately, and the button checks below depend on the
    // missing mute.
    idle.mute.reset();
    auto* view = new LevelRows(output(calls), {application(calls, "org.player", "Player", 0.5), idle}, 0);
    test::PictureHost host(view, 300);
    // Accessibility is switched on explicitly, because no screen reader is attached in a test run
    // to do it.
    QAccessible::setActive(true);
    LevelRow* row = view->appRows()[0];
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->childCount(), 1);
    QAccessibleInterface* mute = node->child(0);
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->role(), QAccessible::Button);
    EXPECT_EQ(mute->text(QAccessible::Name), QStringLiteral("Mute Player"));
    // Parent, child and index must agree in both directions, or a screen reader could enter the
    // button and not find its way back to the row.
    EXPECT_EQ(mute->parent(), node);
    EXPECT_EQ(node->indexOfChild(mute), 0);
    ASSERT_NE(mute->actionInterface(), nullptr);
    mute->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(calls.mutes, 1);
    // A glyph without a mute is no node and no stop.
    QAccessibleInterface* idleNode = QAccessible::queryAccessibleInterface(view->appRows()[1]);
    EXPECT_EQ(idleNode->childCount(), 0);
    EXPECT_EQ(view->appRows()[1]->glyph()->focusPolicy(), Qt::NoFocus);

    EXPECT_EQ(row->glyph()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // With the accessible press above counted as 1, one press from each key brings the total to 3.
    // Key events go straight to the glyph, so this does not depend on which widget has the focus.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(row->glyph(), &event);
    }
    EXPECT_EQ(calls.mutes, 3);
}

// Four application rows cover the states side by side: idle, muted with an icon, muted with just a
// symbol, and failing. The picture is taken once the host has laid the view out, and its pixels
// are sampled at the end.
TEST(LevelRowsTests, RowsInTheirStatesLookAsTheyShould) {
    Calls calls;
    LevelSource idle = application(calls, "org.idle", "Podcasts", 0.4);
    idle.isIdle = true;
    idle.mute.reset();
    idle.icon = appIcon(QColor(230, 120, 40));
    LevelSource badge = application(calls, "org.badge", "Browser", 0.7);
    badge.isMuted = true;
    badge.icon = appIcon(QColor(60, 160, 230));
    badge.mute->name = QStringLiteral("Unmute");
    LevelSource symbol = application(calls, "org.symbol", "Terminal", 0.5);
    symbol.isMuted = true;
    symbol.mute->name = QStringLiteral("Unmute");
    LevelSource failing = application(calls, "org.failing", "Music", 0.35);
    failing.failure = QStringLiteral("Playing at its normal volume. Move the slider to try again.");
    // The last argument is the number of applications left without a row, which the note turns
    // into "+2 more apps playing".
    auto* view = new LevelRows(output(calls), {idle, badge, symbol, failing}, 2);
    test::PictureHost host(view, 300);
    const QImage image = test::picture(view, "sound-rows");

    ASSERT_NE(view->outputRow(), nullptr);
    EXPECT_EQ(view->outputRow()->contentsMargins().bottom(), 2) << "the output row is padded above the apps";
    EXPECT_EQ(view->outputRow()->bar()->height(), 26);
    ASSERT_EQ(view->appRows().size(), 4u);
    EXPECT_EQ(view->appRows()[0]->bar()->height(), 22);
    EXPECT_EQ(view->note()->shownText(), QStringLiteral("+2 more apps playing"));

    // A held place shows a dash instead of its stored 40%, since nothing is playing at that level,
    // and its glyph explains the wait instead of offering a mute.
    LevelRow* idleRow = view->appRows()[0];
    EXPECT_EQ(idleRow->bar()->valueText(), QStringLiteral("—"));
    EXPECT_NE(idleRow->graphicsEffect(), nullptr) << "an idle row is dimmed";
    EXPECT_FALSE(idleRow->glyph()->isButton());
    EXPECT_EQ(idleRow->glyph()->help(), QStringLiteral("Podcasts stopped playing — its place is held for a moment"));
    EXPECT_EQ(idleRow->spokenValue(), QStringLiteral("idle"));

    LevelRow* badgeRow = view->appRows()[1];
    EXPECT_EQ(badgeRow->bar()->valueText(), QStringLiteral("Muted"));
    EXPECT_EQ(badgeRow->glyph()->help(), QStringLiteral("Unmute Browser"));
    EXPECT_EQ(badgeRow->bar()->help(), QStringLiteral("Slide to change Browser's volume"));
    EXPECT_EQ(view->outputRow()->bar()->help(), QStringLiteral("Slide to change the volume"));

    LevelRow* failingRow = view->appRows()[3];
    // The failure line exists on a row without a failure too, so the checks look at visibility and
    // not at a null pointer.
    EXPECT_TRUE(failingRow->failureLine()->isVisible());
    EXPECT_EQ(failingRow->failureLine()->x(), LevelRow::indent) << "the sentence starts under the bar";
    EXPECT_FALSE(view->appRows()[2]->failureLine()->isVisible());

    // The output's level fill is the running blue at 0.55; a muted level is grey.
    LevelBar* bar = view->outputRow()->bar();
    // The two uses of 0.55 are unrelated. Here it is a position, inside the fill because the
    // output's level is 0.6; in the colour below it is the strength of the blue over black. The
    // point is mapped to the view because the picture shows the whole view.
    const QPoint inFill = bar->mapTo(view, QPoint(int(bar->width() * 0.55), 3));
    EXPECT_TRUE(test::near(test::at(image, inFill.x(), inFill.y()), test::overBlack(Theme::running(), 0.55), 14))
        << test::at(image, inFill.x(), inFill.y()).name().toStdString();
    LevelBar* mutedBar = view->appRows()[2]->bar();
    // At 0.45 of the width the sample lies inside a fill that ends at 0.5. Grey is recognised by
    // red and blue being nearly equal, whereas the running blue would set them far apart.
    const QPoint grey = mutedBar->mapTo(view, QPoint(int(mutedBar->width() * 0.45), 3));
    const QColor greyColour = test::at(image, grey.x(), grey.y());
    EXPECT_LT(std::abs(greyColour.red() - greyColour.blue()), 8) << greyColour.name().toStdString();
}

// The bottom padding separates the output from the applications, so it disappears when there are
// none. Without an output there is no output row at all, and the note uses the singular for one
// hidden application.
TEST(LevelRowsTests, AnOutputAloneHasNoPaddingAndAnEmptyStackOnlyTheNote) {
    Calls calls;
    auto* alone = new LevelRows(output(calls), {}, 0);
    test::PictureHost host(alone, 260);
    EXPECT_EQ(alone->outputRow()->contentsMargins().bottom(), 0);
    EXPECT_FALSE(alone->note()->isVisible());
    auto* empty = new LevelRows(std::nullopt, {}, 1);
    test::PictureHost other(empty, 260);
    EXPECT_EQ(empty->outputRow(), nullptr);
    EXPECT_TRUE(empty->appRows().empty());
    EXPECT_EQ(empty->note()->shownText(), QStringLiteral("+1 more app playing"));
}

// The text follows the same rule as the card's percent: finite levels keep their number even
// beyond the range, and one that is not a number reads as full.
TEST(LevelRowsTests, ValuesOutsideTheRangeAndNotFinite) {
    Calls calls;
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{1.3, "130%"}, Case{-0.2, "-20%"}, Case{std::nan(""), "100%"}, Case{0.754, "75%"}}) {
        SCOPED_TRACE(c.text);
        // The bar needs no host here because its text does not depend on size or visibility.
        LevelBar bar(application(calls, "a", "A", c.value), 22);
        EXPECT_EQ(bar.valueText(), QString::fromLatin1(c.text));
    }
}

// A level is the pointer's x divided by the bar's width, sent on the press and on every move.
// Twice the width clamps to 1 and -10 to 0. The release repeats the last position and must add no
// fourth call.
TEST(LevelRowsTests, APressSetsTheLevelMovesFollowAndReleaseDoesNothing) {
    Calls calls;
    auto* view = new LevelRows(output(calls), {}, 0);
    test::PictureHost host(view, 300);
    LevelBar* bar = view->outputRow()->bar();
    const double width = bar->width();
    press(bar, QPointF(width / 3, 5));
    ASSERT_EQ(calls.set.size(), 1u) << "a plain press already sets the level";
    EXPECT_NEAR(calls.set[0], 1.0 / 3, 1e-9);
    press(bar, QPointF(width * 2, 5), QEvent::MouseMove);
    press(bar, QPointF(-10, 5), QEvent::MouseMove);
    press(bar, QPointF(-10, 5), QEvent::MouseButtonRelease);
    EXPECT_EQ(calls.set, (std::vector<double>{1.0 / 3, 1, 0}));

    LevelSource idle = application(calls, "x", "X", 0.5);
    idle.isIdle = true;
    LevelBar idleBar(idle, 22);
    idleBar.resize(200, 22);
    press(&idleBar, QPointF(100, 5));
    LevelBar empty(application(calls, "y", "Y", 0.5), 22);
    // With no width there is no position to turn into a level, so the press must be dropped rather
    // than divide by zero.
    empty.resize(0, 22);
    press(&empty, QPointF(0, 5));
    EXPECT_EQ(calls.set.size(), 3u) << "an idle bar and a bar without width ignore the pointer";
}

// Right and up raise the level, left and down lower it, by 0.05. Every key starts from 0.5 again
// because the closure records the level without changing the source.
TEST(LevelRowsTests, TheKeyboardReachesARowAndItsArrowsMoveTheLevelAStep) {
    Calls calls;
    auto* view = new LevelRows(output(calls, 0.5), {}, 0);
    test::PictureHost host(view, 300);
    LevelRow* row = view->outputRow();
    EXPECT_EQ(row->focusPolicy(), Qt::TabFocus);
    const std::vector<std::pair<Qt::Key, double>> keys = {
        {Qt::Key_Right, 0.55}, {Qt::Key_Up, 0.55}, {Qt::Key_Left, 0.45}, {Qt::Key_Down, 0.45}};
    for (const auto& [key, level] : keys) {
        SCOPED_TRACE(int(key));
        // Clearing first makes the size check below prove that this one key asked for exactly one
        // level.
        calls.set.clear();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &press);
        ASSERT_EQ(calls.set.size(), 1u);
        EXPECT_NEAR(calls.set[0], level, 1e-9);
    }
}

// A screen reader gets the name, the value, the adjusting actions and the mute from the row
// itself. A muted row still speaks its level, "muted, 40 percent", so the listener knows what
// unmuting would bring back.
TEST(LevelRowsTests, ARowIsOneAdjustableElementWithItsMuteVerb) {
    Calls calls;
    LevelSource failing = application(calls, "org.music", "Music", 0.4);
    failing.failure = QStringLiteral("Playing at its normal volume. Move the slider to try again.");
    auto* view = new LevelRows(output(calls, 0.4, true), {failing}, 0);
    test::PictureHost host(view, 300);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view->outputRow());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Output volume"));
    EXPECT_EQ(row->text(QAccessible::Value), QStringLiteral("muted, 40 percent"));
    // Its one child is the mute button; the bar and the failure line stay out of sight.
    ASSERT_EQ(row->childCount(), 1);
    EXPECT_EQ(row->child(0)->text(QAccessible::Name), QStringLiteral("Unmute Volume"));
    ASSERT_NE(row->actionInterface(), nullptr);
    EXPECT_TRUE(row->actionInterface()->actionNames().contains(QStringLiteral("Unmute Volume")));
    // The source stays at 0.4 throughout, so one increase asks for 0.45. The later decrease on the
    // application starts from its own 0.4 and asks for 0.35.
    row->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    ASSERT_EQ(calls.set.size(), 1u);
    EXPECT_NEAR(calls.set[0], 0.45, 1e-9);
    // The mute is also offered as a named action on the row, so it can be used without moving to
    // the child button. The name has to match the one listed by actionNames.
    row->actionInterface()->doAction(QStringLiteral("Unmute Volume"));
    EXPECT_EQ(calls.mutes, 1);
    ASSERT_NE(row->valueInterface(), nullptr);
    // A level set directly is passed on as it is and not rounded to a step.
    row->valueInterface()->setCurrentValue(0.2);
    EXPECT_NEAR(calls.set.back(), 0.2, 1e-9);

    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(view->appRows()[0]);
    EXPECT_EQ(app->text(QAccessible::Name), QStringLiteral("Music volume"));
    EXPECT_EQ(app->text(QAccessible::Value), QStringLiteral("40 percent"));
    // The failure is spoken as the description, which leaves the value free for the level.
    EXPECT_EQ(app->text(QAccessible::Description), *failing.failure);
    app->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(calls.set.back(), 0.35, 1e-9);

    LevelSource idle = application(calls, "org.idle", "Idle", 0.5);
    idle.isIdle = true;
    idle.mute.reset();
    view->setSources(output(calls), {idle}, 0);
    // The row is looked up again because the application's id changed, so an interface obtained
    // for the earlier row must not be used any more.
    QAccessibleInterface* idleRow = QAccessible::queryAccessibleInterface(view->appRows()[0]);
    EXPECT_EQ(idleRow->text(QAccessible::Value), QStringLiteral("idle"));
    const size_t before = calls.set.size();
    idleRow->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(calls.set.size(), before) << "an idle row does not adjust";
    EXPECT_FALSE(idleRow->actionInterface()->actionNames().contains(QStringLiteral("Mute Idle")));
}

// Rows are matched by the ids of their sources. While output and "a" stay the same, the widgets
// are kept and take the new values; replacing them would break a drag, since the pressed bar would
// vanish under the pointer. With "b" in place of "a" the row shows the new source, and the kept
// pointer is not used after that.
TEST(LevelRowsTests, NewValuesOfTheSameSourcesKeepTheRows) {
    Calls calls;
    auto* view = new LevelRows(output(calls), {application(calls, "a", "A", 0.5)}, 0);
    test::PictureHost host(view, 300);
    LevelRow* kept = view->appRows()[0];
    view->setSources(output(calls, 0.3), {application(calls, "a", "A", 0.9)}, 1);
    EXPECT_EQ(view->appRows()[0], kept) << "a drag in progress keeps its bar";
    EXPECT_EQ(kept->bar()->valueText(), QStringLiteral("90%"));
    EXPECT_TRUE(view->note()->isVisible());
    view->setSources(output(calls), {application(calls, "b", "B", 0.5)}, 0);
    EXPECT_EQ(view->appRows()[0]->levelSource().id, "b");
}

// The console receives everything in one value: the form, the output, the applications, the hidden
// count and an optional last part left empty here. The muted output and the muted application are
// there to show that columns keep their numbers where the rows would write "Muted".
TEST(LevelConsoleTests, TheConsoleWithADividerAndADashedIdleColumn) {
    Calls calls;
    LevelSource idle = application(calls, "org.idle", "Podcasts", 0.4);
    idle.isIdle = true;
    idle.icon = appIcon(QColor(230, 120, 40));
    LevelSource browser = application(calls, "org.browser", "Browser", 0.75);
    browser.icon = appIcon(QColor(60, 160, 230));
    LevelSource muted = application(calls, "org.muted", "Terminal", 0.5);
    muted.isMuted = true;
    auto* view =
        new LevelConsole({AppMix::Form::console, output(calls, 0.6, true), {browser, muted, idle}, 1, std::nullopt});
    test::PictureHost host(view, 320);
    const QImage image = test::picture(view, "sound-console");
    ASSERT_NE(view->outputColumn(), nullptr);
    ASSERT_NE(view->divider(), nullptr);
    EXPECT_EQ(view->divider()->size(), QSize(1, 100));
    ASSERT_EQ(view->appColumns().size(), 3u);
    // These sources were built with a mute, so its absence shows that the console removes it
    // before making the application columns.
    for (FaderColumn* column : view->appColumns())
        EXPECT_FALSE(column->levelSource().mute.has_value()) << "application columns have no mute button";
    EXPECT_TRUE(view->outputColumn()->levelSource().mute.has_value());
    EXPECT_EQ(view->outputColumn()->valueText(), QStringLiteral("60")) << "a muted output keeps its number";
    EXPECT_EQ(view->appColumns()[1]->valueText(), QStringLiteral("50"));
    FaderColumn* idleColumn = view->appColumns()[2];
    EXPECT_EQ(idleColumn->valueText(), QStringLiteral("—"));
    EXPECT_EQ(idleColumn->help(), QStringLiteral("Podcasts stopped playing — its place is held for a moment"));
    EXPECT_EQ(view->consoleNote()->shownText(), QStringLiteral("+1 more app playing"));
    EXPECT_EQ(view->outputColumn()->width(), FaderColumn::columnWidth);
    // Later checks rely on this size: 17 is the middle of the width, and with a height of 100 one
    // pixel is one percent.
    EXPECT_EQ(view->outputColumn()->fader()->size(), QSize(34, 100));

    // The output's fill reaches 60 % up its fader in the running blue (a muted output keeps it).
    QWidget* fader = view->outputColumn()->fader();
    // On a fader 100 high, y 80 stands for level 0.2, inside the fill of 0.6, and y 20 stands for
    // 0.8, above it. Blue must therefore be strong at the first point and weak at the second.
    const QPoint low = fader->mapTo(view, QPoint(17, 80));
    const QPoint high = fader->mapTo(view, QPoint(17, 20));
    EXPECT_GT(test::at(image, low.x(), low.y()).blue(), 60);
    EXPECT_LT(test::at(image, high.x(), high.y()).blue(), 40);

    QAccessibleInterface* column = QAccessible::queryAccessibleInterface(view->outputColumn());
    EXPECT_EQ(column->text(QAccessible::Name), QStringLiteral("Output level"));
    // Unlike an output row, the column does not say "muted" here; it speaks the number it shows.
    EXPECT_EQ(column->text(QAccessible::Value), QStringLiteral("60 percent"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(idleColumn)->text(QAccessible::Value), QStringLiteral("idle"));
}

// The top of a fader is 1 and the bottom 0, so y 50 gives 0.5, y 100 gives 0 and -40 clamps to 1.
// The release and the press on the idle fader leave the count at three.
TEST(LevelConsoleTests, FadersMapTheirHeightAndIgnoreIdlePresses) {
    Calls calls;
    LevelSource idle = application(calls, "org.idle", "Idle", 0.4);
    idle.isIdle = true;
    auto* view = new LevelConsole({AppMix::Form::console, output(calls), {idle}, 0, std::nullopt});
    test::PictureHost host(view, 300);
    QWidget* fader = view->outputColumn()->fader();
    press(fader, QPointF(17, 50));
    press(fader, QPointF(17, 100), QEvent::MouseMove);
    press(fader, QPointF(17, -40), QEvent::MouseMove);
    press(fader, QPointF(17, -40), QEvent::MouseButtonRelease);
    EXPECT_EQ(calls.set, (std::vector<double>{0.5, 0, 1}));
    press(view->appColumns()[0]->fader(), QPointF(17, 50));
    EXPECT_EQ(calls.set.size(), 3u);

    // The divider needs something on both sides of it, so an output without applications gets
    // none. With neither of them the console stays empty and its note hidden.
    auto* alone = new LevelConsole({AppMix::Form::console, output(calls), {}, 0, std::nullopt});
    test::PictureHost other(alone, 300);
    EXPECT_EQ(alone->divider(), nullptr) << "no divider without applications";
    auto* nothing = new LevelConsole({AppMix::Form::console, std::nullopt, {}, 0, std::nullopt});
    test::PictureHost third(nothing, 300);
    EXPECT_EQ(nothing->outputColumn(), nullptr);
    EXPECT_TRUE(nothing->appColumns().empty());
    EXPECT_FALSE(nothing->consoleNote()->isVisible());
}

TEST(LevelConsoleTests, EachNoticeCard) {
    struct Case {
        std::optional<CardNotice> notice;
        const char* picture;
        const char* sentence;
    };
    // The rows give the notice, the name of its picture and the sentence. In the last one no
    // notice is set, and the view must then stay hidden and build no card.
    for (const Case& c : {Case{CardNotice::multiOutput, "sound-notice-combined-output",
                               "Per-app volume doesn't work with a combined output yet."},
                          Case{CardNotice::mayNeedPermission, "sound-notice-permission",
                               "Levels not sticking? Corvane may need to record system audio."},
                          Case{std::nullopt, "", ""}}) {
        SCOPED_TRACE(c.sentence);
        auto* notice = new LevelsNotice(c.notice);
        test::PictureHost host(notice, 300);
        if (!c.notice) {
            EXPECT_EQ(notice->card(), nullptr);
            EXPECT_FALSE(notice->isVisible());
            continue;
        }
        // The card rebuilds itself for the island look once shown; what it replaced goes first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Laid out again after the rebuild, so that the height compared below belongs to the card
        // now shown and not to the one it replaced.
        test::PictureHost::layOut(notice, 300);
        test::picture(notice, c.picture);
        ASSERT_NE(notice->card(), nullptr);
        EXPECT_GE(notice->height(), notice->card()->sentence()->height()) << "the whole sentence shows";
        EXPECT_EQ(notice->card()->fields().sentence, c.sentence);
        EXPECT_EQ(notice->card()->fields().icon, "exclamationmark.circle");
        EXPECT_EQ(notice->card()->fields().tone, ProblemCard::Tone::needs);
        EXPECT_FALSE(notice->card()->offersAction()) << "the desktop has no privacy pane to open";
        EXPECT_FALSE(notice->card()->fields().face.has_value());
    }
}

// The headers differ in their three flags. With the first alone the control is a pill beside the
// title with a downward chevron; with all three it is a full-width row below it with an upward
// one; with none there is no chevron and a click does nothing. A header without an output name has
// no control.
TEST(SoundCardPiecesTests, HeadersInBothFormsTheChooserAndTheNote) {
    int toggles = 0;
    auto* pill = new SoundCardHeader({"Desk speakers", true, false, false, [&] { ++toggles; }});
    test::PictureHost pillHost(pill, 300);
    test::picture(pill, "sound-header-pill");
    ASSERT_NE(pill->control(), nullptr);
    EXPECT_EQ(pill->header()->trailing(), pill->control()) << "the pill sits beside the title";
    EXPECT_EQ(pill->control()->height(), 20);
    EXPECT_EQ(pill->control()->chevron(), QStringLiteral("chevron.down"));
    EXPECT_EQ(pill->control()->toolTip(), QStringLiteral("Choose where sound plays"));
    EXPECT_EQ(pill->control()->accessibleName(), QStringLiteral("Output: Desk speakers"));
    EXPECT_EQ(pill->control()->accessibleDescription(), QStringLiteral("Opens the list of outputs"));
    pill->control()->click();
    EXPECT_EQ(toggles, 1);

    auto* stacked = new SoundCardHeader({"Desk speakers", true, true, true, {}});
    test::PictureHost stackedHost(stacked, 300);
    test::picture(stacked, "sound-header-stacked");
    EXPECT_EQ(stacked->header()->trailing(), nullptr);
    EXPECT_GE(stacked->control()->height(), 32);
    EXPECT_EQ(stacked->control()->width(), 300) << "the row takes the full width";
    EXPECT_EQ(stacked->control()->chevron(), QStringLiteral("chevron.up"));
    EXPECT_EQ(stacked->control()->toolTip(), QStringLiteral("Close the list of outputs"));

    // This header is given a working closure on purpose: the count staying at 1 after the click
    // shows that the control ignores it, not that there was nothing to call.
    auto* single = new SoundCardHeader({"Headset", false, false, false, [&] { ++toggles; }});
    test::PictureHost singleHost(single, 300);
    EXPECT_EQ(single->control()->chevron(), QString());
    EXPECT_EQ(single->control()->toolTip(), QStringLiteral("Playing through Headset"));
    single->control()->click();
    EXPECT_EQ(toggles, 1) << "one output: the name is no button";

    auto* titleOnly = new SoundCardHeader({std::nullopt, false, false, false, {}});
    test::PictureHost titleHost(titleOnly, 300);
    EXPECT_EQ(titleOnly->control(), nullptr);

    std::vector<std::string> chosen;
    // The third field marks the output in use, which is reported as selected and described as
    // playing instead of offering a switch. A click hands back the device's id, not the name it
    // shows.
    auto* list = new OutputDeviceList({{"desk", "Desk speakers", true}, {"headset", "Headset", false}},
                                      [&](const std::string& id) { chosen.push_back(id); });
    test::PictureHost listHost(list, 300);
    ASSERT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(list->rows()[0]->toolTip(), QStringLiteral("Playing through Desk speakers"));
    EXPECT_EQ(list->rows()[1]->toolTip(), QStringLiteral("Switch to Headset"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(list->rows()[0])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(list->rows()[1])->state().selected);
    list->rows()[1]->click();
    EXPECT_EQ(chosen, std::vector<std::string>{"headset"});

    auto* note = new OwnVolumeNote;
    test::PictureHost noteHost(note, 240);
    test::picture(note, "sound-own-volume-note");
    EXPECT_EQ(note->label()->text(), QStringLiteral("This output's volume is set on the device itself."));
}

// Bar heights are scaled and rounded up: 26 times 1.4 is 36.4 and becomes 37, and 22 times 1.4 is
// 30.8 and becomes 31.
TEST(SoundCardPiecesTests, LargerTextScalesFontsAndBars) {
    // The scale is set before the view is built, so the rows take their sizes from it from the
    // start.
    Theme::setTextScale(1.4);
    Calls calls;
    LevelSource app = application(calls, "org.browser", "Browser", 0.75);
    auto* view = new LevelRows(output(calls), {app}, 3);
    test::PictureHost host(view, 320);
    test::picture(view, "sound-rows-text-scale-1.4");
    EXPECT_EQ(view->outputRow()->bar()->height(), 37);
    EXPECT_EQ(view->appRows()[0]->bar()->height(), 31);
    // The scale is shared by the whole program, so leaving it at 1.4 would change the sizes that
    // later tests expect. The checks above do not end the test when they fail, so this line is
    // reached even then.
    Theme::setTextScale(1);
}

}  // namespace
}  // namespace corvane
