/*
 * Drives a SystemControlsModel with made-up services and checks what the section view, its tile
 * rail, the keep awake strip and the network line then show. A test typically sets the fixture's
 * battery, radio, network or time, acts on the model or clicks a tile, and reads the result from
 * the view. New rows change the height the view asks for, so tests lay it out again before
 * measuring it. Views given a time are still pictures, while those built without one run their
 * animations, which the tests wait out.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Registered while statics are initialised, so fonts and the application are ready before the
// first test builds a widget. GoogleTest takes ownership of the object; the variable is there to
// make the call run.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

using Control = SystemControl;

// Holds the world the model sees: a temporary home, a settings file in it, and fields for the
// clock, battery, radio and network. The lambdas from make() capture this, so a model must not
// outlive the fixture; tests keep theirs in local variables.
class SystemControlsViewsTest : public ::testing::Test {
protected:
    // Answers are looked up when the model asks, not copied here, so setting battery or now after
    // make() still takes effect. The calendar is fixed to UTC and en_US, which keeps expected
    // times and texts independent of the machine.
    std::unique_ptr<SystemControlsModel> make() {
        SystemControlsServices services;
        services.now = [this] { return now; };
        services.battery = [this] { return battery; };
        services.wifiAvailable = [] { return true; };
        services.wifi = [this]() -> std::optional<SystemControlsServices::WiFiDevice> {
            return SystemControlsServices::WiFiDevice{"wlan0", radio, joined};
        };
        services.calendar = {"UTC", "en_US"};
        // Nothing fills deliverPath until the model asks to watch, so a test calls
        // startWatchingPath() and asserts the function is set; calling an empty std::function
        // throws.
        services.watchPath = [this](std::function<void(NetworkStatus)> deliver) { deliverPath = std::move(deliver); };
        return std::make_unique<SystemControlsModel>(defaults, KeepAwakeHolds::none(), std::move(services));
    }

    // Sends a press and no release, so the widget has to act on the press. The point is in the
    // widget's own coordinates, as tileCircles() gives them for the rail, and sendEvent returns
    // after handling, so results can be checked on the next line.
    static void click(QWidget* widget, QPointF at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, modifiers);
        QCoreApplication::sendEvent(widget, &press);
    }

    // Must stay above defaults, whose path is built from it; members are initialised in this order
    // and destroyed in reverse.
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    // The picker test relies on this hour: at 14:00 a chosen 10:07 means tomorrow, while 15:00 is
    // still to come today.
    Date now = *Date::parseISO8601("2026-06-10T14:00:00Z");
    SystemControlsServices::Battery battery;
    bool radio = true;
    std::optional<std::string> joined;
    std::function<void(NetworkStatus)> deliverPath;
};

// The Wi-Fi tile names the network it is on, also where the desktop's network service could not
// say which device carries the path; a wired path or no network names none.
TEST_F(SystemControlsViewsTest, TheWiFiTileNamesTheNetworkItIsOn) {
    auto model = make();
    model->refresh();
    model->startWatchingPath();
    ASSERT_TRUE(deliverPath);
    auto* view = new SystemControlsSectionView(*model, now);
    // The host's window becomes the view's parent and deletes it. As host is declared after model,
    // the view goes first and does not outlive the model it was given.
    test::PictureHost host(view, 420);
    EXPECT_EQ(view->rail()->tileTip(Control::wifi).toStdString(), "Wi-Fi");
    using L = NetworkStatus::Link;
    // Home 5G stays joined in the wired row, so the tip there has to follow the link and not the
    // joined name.
    const struct {
        const char* name;
        L link;
        std::optional<std::string> network;
        const char* tip;
    } cases[] = {
        {"Wi-Fi", L::wifi, "Home 5G", "Wi-Fi · Home 5G"},
        {"a path of no known device", L::other, "Home 5G", "Wi-Fi · Home 5G"},
        {"a path of no known device, no network joined", L::other, std::nullopt, "Connected"},
        {"wired", L::wired, "Home 5G", "Ethernet · Wi-Fi on but unused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the delivery, because the tip is read right after it with no refresh()
        // between.
        joined = c.network;
        deliverPath({c.link, true, false, false, std::nullopt});
        EXPECT_EQ(view->rail()->tileTip(Control::wifi).toStdString(), c.tip);
        ASSERT_TRUE(view->rail()->tileButton(Control::wifi));
        EXPECT_EQ(view->rail()->tileButton(Control::wifi)->accessibleDescription().toStdString(), c.tip);
        EXPECT_EQ(view->rail()->tileButton(Control::wifi)->accessibleName().toStdString(), "Wi-Fi");
    }
    EXPECT_EQ(view->rail()->tileTip(Control::dark).toStdString(), "Dark appearance");
}

TEST_F(SystemControlsViewsTest, RailTakesOneRowWhenItFitsElseThreeColumns) {
    auto model = make();
    model->refresh();
    auto* wide = new SystemControlsSectionView(*model, now);
    test::PictureHost wideHost(wide, 420);
    ASSERT_TRUE(wide->rail()->fitsOneRow(wide->rail()->width()));
    auto circles = wide->rail()->tileCircles();
    ASSERT_EQ(circles.size(), 6u);
    for (const auto& [control, circle] : circles) EXPECT_EQ(circle.top(), circles.front().second.top());
    // Circles are in the rail's coordinates and the picture in the view's, hence the offsets added
    // in the pixel check below.
    const QImage widePicture = test::picture(wide, "system-controls-rail-one-row");
    // Wi-Fi is lit, the others are not.
    EXPECT_TRUE(test::near(
        test::at(widePicture, circles[0].second.center().x() + 12 + 10, circles[0].second.center().y() + 10 + 10),
        Theme::running(), 30));

    auto* narrow = new SystemControlsSectionView(*model, now);
    test::PictureHost narrowHost(narrow, 250);
    EXPECT_FALSE(narrow->rail()->fitsOneRow(narrow->rail()->width()));
    // Three columns put tiles 0 to 2 on the first row, so tile 3 is the first one lower down.
    circles = narrow->rail()->tileCircles();
    EXPECT_EQ(circles[0].second.top(), circles[2].second.top());
    EXPECT_GT(circles[3].second.top(), circles[0].second.top());
    test::picture(narrow, "system-controls-rail-three-columns");

    // Hiding five of the six controls leaves Wi-Fi alone, and a lone tile is centred: in a rail
    // 200 wide its centre would be at 100, give or take 1.
    model->setShown(Control::awake, false);
    model->setShown(Control::dark, false);
    model->setShown(Control::capture, false);
    model->setShown(Control::record, false);
    model->setShown(Control::sleepDisplay, false);
    auto* single = new SystemControlsSectionView(*model, now);
    test::PictureHost singleHost(single, 300);
    ASSERT_EQ(single->rail()->tileCircles().size(), 1u);
    EXPECT_NEAR(single->rail()->tileCircles()[0].second.center().x(), single->rail()->width() / 2.0, 1);
}

TEST_F(SystemControlsViewsTest, RightClickOpensTheStripWithSixChipsAndAPickCloses) {
    auto model = make();
    auto* view = new SystemControlsSectionView(*model, now);
    test::PictureHost host(view, 420);
    // Looked up by control, so the test does not depend on the tile order. The rectangle is reused
    // after the strip opens, which works as long as the rail keeps its tiles in place.
    QRectF awake;
    for (const auto& [control, circle] : view->rail()->tileCircles())
        if (control == Control::awake) awake = circle;
    click(view->rail(), awake.center(), Qt::RightButton);
    ASSERT_EQ(model->openStrip(), Control::awake);
    ASSERT_TRUE(view->strip());
    // The strip has just been added and the host does not follow by itself, so the view gets its
    // new height here.
    test::PictureHost::layOut(view, 420);
    std::vector<std::string> titles;
    for (auto* chip : view->strip()->chips()) titles.push_back(chip->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"30 minutes", "1 hour", "2 hours", "4 hours", "Until…",
                                                "Until I turn it off"}));
    test::picture(view, "system-controls-strip-chips");
    // A plain click between toggles keep awake and leaves the strip.
    click(view->rail(), awake.center(), Qt::LeftButton);
    EXPECT_TRUE(model->isAwake());
    EXPECT_EQ(model->openStrip(), Control::awake);
    // Turned off through the model, so the isAwake() check after the Ctrl+click shows that the
    // click did not toggle.
    model->toggleAwake();
    // A Ctrl+click closes it like a right click.
    click(view->rail(), awake.center(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(model->openStrip(), std::nullopt);
    EXPECT_FALSE(model->isAwake());
    click(view->rail(), awake.center(), Qt::RightButton);
    // Index 2 is the "2 hours" chip: 2 × 3600 = 7200 seconds, so keep awake ends at 16:00.
    view->strip()->chips()[2]->click();
    EXPECT_EQ(model->openStrip(), std::nullopt);
    EXPECT_TRUE(model->isAwake());
    EXPECT_EQ(model->awakeUntil(), now.addingSeconds(7200));
    test::PictureHost::layOut(view, 420);
    ASSERT_TRUE(view->countdown());
    EXPECT_EQ(view->countdown()->text().toStdString(), "Awake · 2 h left");
    // The text holds until 7170 seconds are left, which is 119.5 minutes, half way between 120 and
    // 119. That moment is 30 seconds from now.
    EXPECT_EQ(view->countdown()->nextRedraw(), now.addingSeconds(7200 - 7170));
    test::picture(view, "system-controls-countdown");
}

TEST_F(SystemControlsViewsTest, UntilPickerStepsAndStarts) {
    std::optional<KeepAwakeTimer::Choice> picked;
    auto* strip = new KeepAwakeStrip(
        KeepAwakeTimer::TimeOfDay(10, 7), [&](KeepAwakeTimer::Choice choice) { picked = choice; }, now);
    test::PictureHost host(strip, 400);
    // Index 4 is the "Until…" chip. Opening it replaces the chips, so chips() then returns the
    // picker's buttons.
    strip->chips()[4]->click();
    ASSERT_EQ(strip->until(), KeepAwakeTimer::TimeOfDay(10, 7));
    EXPECT_EQ(strip->untilLineText().toStdString(), "Until 10:07\u202fAM tomorrow");
    auto buttons = strip->chips();
    ASSERT_EQ(buttons.size(), 4u);  // back, earlier, later, Start
    // The first step snaps to the quarter hour: 10:07 goes to 10:15, not 10:22. Two steps back
    // then give 10:00 and 9:45.
    buttons[2]->click();
    EXPECT_EQ(strip->until(), KeepAwakeTimer::TimeOfDay(10, 15));
    buttons[1]->click();
    buttons[1]->click();
    EXPECT_EQ(strip->until(), KeepAwakeTimer::TimeOfDay(9, 45));
    // 21 quarters are 5 hours 15 minutes, so 9:45 becomes 15:00. That is after 14:00, and the line
    // drops the word "tomorrow".
    for (int i = 0; i < 21; ++i) strip->chips()[2]->click();
    EXPECT_EQ(strip->until(), KeepAwakeTimer::TimeOfDay(15, 0));
    EXPECT_EQ(strip->untilLineText().toStdString(), "Until 3:00\u202fPM");
    test::PictureHost::layOut(strip, 400);
    EXPECT_GE(strip->height(), 24) << strip->sizeHint().height() << " " << strip->hasHeightForWidth() << " "
                                   << strip->chips().front()->parentWidget()->sizeHint().height() << " "
                                   << strip->chips().front()->parentWidget()->isVisible();
    test::picture(strip, "system-controls-until-picker");
    strip->chips()[3]->click();
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, KeepAwakeTimer::Choice::until(KeepAwakeTimer::TimeOfDay(15, 0)));
    // Back brings the chips, and "Until…" opens at the suggestion again.
    strip->setUntil(std::nullopt);
    EXPECT_EQ(strip->chips().size(), 6u);
    strip->chips()[4]->click();
    EXPECT_EQ(strip->until(), KeepAwakeTimer::TimeOfDay(10, 7));
}

TEST_F(SystemControlsViewsTest, LinesUnderTheRail) {
    // A charge of 25 is under the cutoff of 30, so the toggle below is refused and a card gives
    // the reason.
    defaults.set("keepAwake.batteryCutoff", 30);
    battery = {25, true};
    auto model = make();
    auto* view = new SystemControlsSectionView(*model, now);
    test::PictureHost host(view, 420);
    model->toggleAwake();
    test::PictureHost::layOut(view, 420);
    // The row may be a card or a plain note. The cast gives null for a note, which is how the
    // agents' row is told apart further down.
    auto* card = qobject_cast<ProblemCard*>(view->line());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->fields().sentence,
              "The battery is below 30%, where keep awake stops. Plug in, or lower the cutoff in Settings.");
    EXPECT_EQ(card->fields().tone, ProblemCard::Tone::needs);
    test::picture(view, "system-controls-line-refusal");

    // 80 is above the cutoff, so this toggle succeeds and clears the refusal. The next one turns
    // keep awake off again, as the agents' note needs.
    battery = {80, false};
    model->toggleAwake();
    EXPECT_EQ(view->line(), nullptr);
    model->toggleAwake();
    model->agentsWorking(true);
    test::PictureHost::layOut(view, 420);
    ASSERT_TRUE(view->line());
    EXPECT_FALSE(qobject_cast<ProblemCard*>(view->line()));
    test::picture(view, "system-controls-line-agents");
    // Keep awake on hides the agents' note.
    model->toggleAwake();
    EXPECT_EQ(view->line(), nullptr);
    test::picture(view, "system-controls-rail-lit-awake");

    // 30 minutes are 1800 seconds, so the clock moves exactly to the end, and that moment already
    // counts as due. agentsWorking(true) still holds here, yet the card about the ended timer is
    // what line() returns.
    model->keepAwake(KeepAwakeTimer::Choice::lasting(30), now);
    now = now.addingSeconds(1800);
    EXPECT_TRUE(model->endAwakeIfDue(now));
    test::PictureHost::layOut(view, 420);
    card = qobject_cast<ProblemCard*>(view->line());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->fields().tone, ProblemCard::Tone::note);
    EXPECT_EQ(card->fields().icon, "cup.and.saucer");
    test::picture(view, "system-controls-line-ended");
}

TEST_F(SystemControlsViewsTest, TheRingAndBadgeTurnInWithASpringOrAnEaseWithLessMotion) {
    auto model = make();
    // A live card, not a frozen picture: its changes move.
    auto* view = new SystemControlsSectionView(*model);
    // Captured by reference so that each round can switch it. It is declared before host, so it
    // outlives the view that calls the lambda.
    bool reduce = false;
    view->setReduceMotion([&] { return reduce; });
    test::PictureHost host(view, 420);
    const MotionAnimation& openness = view->rail()->openness();
    for (const bool less : {false, true}) {
        SCOPED_TRACE(less ? "less motion" : "full motion");
        reduce = less;
        model->setOpenStrip(Control::awake);
        EXPECT_EQ(openness.target(), 1);
        // Read before the event loop runs again, so the animation has started but not arrived.
        EXPECT_LT(openness.value(), 1);
        EXPECT_EQ(openness.state(), QAbstractAnimation::Running);
        // The ease lasts exactly 200 ms, while the spring is only required to take longer.
        if (less)
            EXPECT_EQ(openness.duration(), 200);
        else
            EXPECT_GT(openness.duration(), 200);
        ASSERT_TRUE(test::waitUntil([&] { return openness.state() != QAbstractAnimation::Running; }));
        EXPECT_NEAR(openness.value(), 1, 0.01);
        model->setOpenStrip(std::nullopt);
        EXPECT_EQ(openness.target(), 0);
        ASSERT_TRUE(test::waitUntil([&] { return openness.state() != QAbstractAnimation::Running; }));
        EXPECT_NEAR(openness.value(), 0, 0.01);
    }
}

TEST_F(SystemControlsViewsTest, NetworkLineTakesTheStripsPlaceForWiFiAndFollowsThePath) {
    auto model = make();
    model->refresh();
    model->startWatchingPath();
    ASSERT_TRUE(deliverPath);
    auto* view = new SystemControlsSectionView(*model, now);
    test::PictureHost host(view, 420);
    // A right click on the Wi-Fi tile opens nothing: only keep awake has a strip of its own.
    QRectF wifi;
    for (const auto& [control, circle] : view->rail()->tileCircles())
        if (control == Control::wifi) wifi = circle;
    click(view->rail(), wifi.center(), Qt::RightButton);
    EXPECT_EQ(model->openStrip(), std::nullopt);
    EXPECT_EQ(view->networkLine(), nullptr);

    // Opened through the model, since a click does not do it. The view answers with networkLine()
    // and leaves strip() null, and with no path delivered yet the text is "Checking…".
    model->setOpenStrip(Control::wifi);
    ASSERT_TRUE(view->networkLine());
    EXPECT_EQ(view->strip(), nullptr);
    EXPECT_EQ(view->networkLine()->text().toStdString(), "Checking…");
    EXPECT_EQ(view->networkLine()->symbol(), "wifi");

    struct Case {
        const char* name;
        NetworkStatus status;
        bool radioOn;
        const char* line;
        const char* symbol;
    };
    // The last two rows carry the same path status and differ only in the radio, so the text has
    // to combine both sources.
    const std::vector<Case> cases{
        {"wired beside a radio",
         {NetworkStatus::Link::wired, true, false, false, std::nullopt},
         true,
         "Ethernet · Wi-Fi on but unused",
         "cable.connector"},
        {"metered Wi-Fi",
         {NetworkStatus::Link::wifi, true, true, false, std::nullopt},
         true,
         "Personal hotspot · metered",
         "personalhotspot"},
        {"nothing reachable",
         {NetworkStatus::Link::none, false, false, false, std::nullopt},
         true,
         "Wi-Fi is on, but nothing is reachable",
         "wifi.exclamationmark"},
        {"radio off",
         {NetworkStatus::Link::none, false, false, false, std::nullopt},
         false,
         "Wi-Fi is off",
         "wifi.slash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        radio = c.radioOn;
        // The radio comes through the services, read again on refresh(), and the path by delivery.
        // The line must be current as soon as the delivery returns, with no wait.
        model->refresh();
        deliverPath(c.status);
        ASSERT_TRUE(view->networkLine());
        EXPECT_EQ(view->networkLine()->text().toStdString(), c.line);
        EXPECT_EQ(view->networkLine()->symbol(), c.symbol);
    }
    radio = true;
    model->refresh();
    deliverPath({NetworkStatus::Link::wired, true, false, false, std::nullopt});
    test::PictureHost::layOut(view, 420);
    test::picture(view, "system-controls-network-line");
    // The line sits under the rail on the strip's faint fill.
    const QRect line = view->networkLine()->geometry();
    // Both tops are mapped to the view before they are compared, because a widget's geometry() is
    // relative to its own parent.
    EXPECT_GT(view->networkLine()->mapTo(view, QPoint(0, 0)).y(), view->rail()->mapTo(view, QPoint(0, 0)).y() + 40);
    EXPECT_GT(line.height(), 12);

    model->setOpenStrip(std::nullopt);
    EXPECT_EQ(view->networkLine(), nullptr);
}

// How strongly a widget is drawn, from 0 to 1. A missing or disabled effect counts as 1, because
// Qt then paints the widget unchanged.
double fadeOf(QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect && effect->isEnabled() ? effect->opacity() : 1.0;
}

TEST_F(SystemControlsViewsTest, ARowUnderTheRailFadesAndSlidesUpFourPointsOrOnlyFades) {
    struct Case {
        double progress;
        bool reduce;
        double opacity;
        double offset;
    };
    // Opacity equals progress. The offset is 4 × (1 − progress) with full motion, so 0.5 gives 2
    // points, and stays 0 with less motion.
    const std::vector<Case> cases{
        {0, false, 0, 4}, {0.5, false, 0.5, 2}, {1, false, 1, 0}, {0, true, 0, 0}, {0.5, true, 0.5, 0}, {1, true, 1, 0},
    };
    auto* holder = new SlidingRow(new NetworkLine);
    test::PictureHost host(holder, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.progress << (c.reduce ? " less motion" : " full motion"));
        const RowLook look = rowLook(c.progress, c.reduce);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
        EXPECT_DOUBLE_EQ(look.offset, c.offset);
        // The row is drawn faded and moved; it keeps its place, and the drawing is left alone at rest.
        holder->setProgress(c.progress, c.reduce);
        EXPECT_DOUBLE_EQ(holder->look().opacity, c.opacity);
        EXPECT_DOUBLE_EQ(holder->look().offset, c.offset);
        EXPECT_EQ(holder->row()->geometry(), holder->rect());
        ASSERT_TRUE(holder->graphicsEffect());
        EXPECT_EQ(holder->graphicsEffect()->isEnabled(), c.progress < 1);
    }

    // A frozen card caught half way: the countdown half faded and 2 points low.
    auto model = make();
    model->keepAwake(KeepAwakeTimer::Choice::lasting(120), now);
    auto* view = new SystemControlsSectionView(*model, now);
    test::PictureHost viewHost(view, 420);
    ASSERT_TRUE(view->holderOf(view->countdown()));
    view->holderOf(view->countdown())->setProgress(0.5, false);
    test::picture(view, "system-controls-countdown-half-way");
}

TEST_F(SystemControlsViewsTest, TheStripComesInAndGoesOutWithTheSectionMotion) {
    auto model = make();
    auto* view = new SystemControlsSectionView(*model);
    bool reduce = false;
    view->setReduceMotion([&] { return reduce; });
    test::PictureHost host(view, 420);
    for (const bool less : {false, true}) {
        SCOPED_TRACE(less ? "less motion" : "full motion");
        reduce = less;
        model->setOpenStrip(Control::awake);
        ASSERT_TRUE(view->strip());
        // The holder is deleted once it has faded out. QPointer turns null then, which is what the
        // wait further down looks for.
        QPointer<SlidingRow> holder = view->holderOf(view->strip());
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->presence().state(), QAbstractAnimation::Running);
        EXPECT_LT(holder->look().opacity, 1);
        EXPECT_EQ(holder->look().offset > 0, !less);
        if (less)
            EXPECT_EQ(holder->presence().duration(), 200);
        else
            EXPECT_GT(holder->presence().duration(), 200);
        ASSERT_TRUE(test::waitUntil([&] { return holder->presence().state() != QAbstractAnimation::Running; }));
        EXPECT_EQ(holder->look().offset, 0);
        EXPECT_EQ(holder->look().opacity, 1);
        EXPECT_FALSE(holder->graphicsEffect()->isEnabled());

        // Closed: the section no longer has a strip, while the old one fades out and then goes.
        model->setOpenStrip(std::nullopt);
        // The view lets go of the strip at once, while the holder lives on for the fade.
        EXPECT_EQ(view->strip(), nullptr);
        ASSERT_TRUE(holder);
        EXPECT_TRUE(holder->isLeaving());
        // Clicks pass through the fading row, so a chip on its way out cannot be picked.
        EXPECT_TRUE(holder->testAttribute(Qt::WA_TransparentForMouseEvents));
        ASSERT_TRUE(test::waitUntil([&] { return holder.isNull(); }));
        // With the holder gone the height is the rail's alone: its height at the width between the
        // side insets, plus the insets above and below.
        EXPECT_EQ(view->heightForWidth(420),
                  view->rail()->heightForWidth(420 - 2 * HomeCardBackground::inset) + 2 * HomeCardBackground::inset);
    }
}

TEST_F(SystemControlsViewsTest, ChipsAndPickerCrossOverWithASpringOrAnEaseWithLessMotion) {
    for (const bool less : {false, true}) {
        SCOPED_TRACE(less ? "less motion" : "full motion");
        auto* strip = new KeepAwakeStrip(KeepAwakeTimer::TimeOfDay(10, 7), [](KeepAwakeTimer::Choice) {});
        strip->setMotion(true, [less] { return less; });
        test::PictureHost host(strip, 400);
        QWidget* chips = strip->content();
        strip->chips()[4]->click();
        ASSERT_TRUE(strip->until());
        EXPECT_EQ(strip->leavingContent(), chips);
        EXPECT_NE(strip->content(), chips);
        EXPECT_TRUE(chips->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(strip->swap().state(), QAbstractAnimation::Running);
        if (less)
            EXPECT_EQ(strip->swap().duration(), 200);
        else
            EXPECT_GT(strip->swap().duration(), 200);
        if (!less) {
            // Caught half way: both contents half drawn.
            strip->setSwapProgress(0.5);
            EXPECT_NEAR(fadeOf(strip->content()), 0.5, 1e-6);
            EXPECT_NEAR(fadeOf(chips), 0.5, 1e-6);
            test::picture(strip, "system-controls-chips-to-picker-half-way");
            // Progress 1 finishes the swap by hand, while the other branch lets the animation run
            // out.
            strip->setSwapProgress(1);
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return strip->leavingContent() == nullptr; }));
        }
        // Either way of finishing takes the effect off the content that stays, whereas a
        // SlidingRow at rest keeps its effect and disables it.
        EXPECT_EQ(strip->content()->graphicsEffect(), nullptr);
        EXPECT_EQ(strip->chips().size(), 4u);
    }
}

TEST_F(SystemControlsViewsTest, ThePickerTakesTwoRowsWhenStartNoLongerFitsBeside) {
    auto* strip = new KeepAwakeStrip(
        KeepAwakeTimer::TimeOfDay(9, 30), [](KeepAwakeTimer::Choice) {}, now);
    test::PictureHost host(strip, 400);
    strip->setUntil(KeepAwakeTimer::TimeOfDay(9, 30));
    // Fetched once, because the same buttons are measured in both layouts and only their places
    // change.
    const auto buttons = strip->chips();
    ASSERT_EQ(buttons.size(), 4u);
    QLabel* line = strip->content()->findChild<QLabel*>();
    ASSERT_TRUE(line);
    // Back 16, earlier 18, the line and later 18 six apart; at least 4 more between two gaps before
    // Start; the strip's 8-point sides.
    const int least =
        16 + 6 + 18 + 6 + line->sizeHint().width() + 6 + 18 + 6 + 4 + 6 + buttons[3]->sizeHint().width() + 2 * 8;
    EXPECT_TRUE(strip->pickerFitsOneRow(least));
    EXPECT_FALSE(strip->pickerFitsOneRow(least - 1));

    test::PictureHost::layOut(strip, least);
    QAbstractButton* start = buttons[3];
    EXPECT_NEAR(start->geometry().center().y(), buttons[0]->geometry().center().y(), 1);
    // QRect::right() is left + width − 1, so in a content 300 wide the last column is 299.
    EXPECT_EQ(start->geometry().right(), strip->content()->width() - 1);
    const int oneRow = strip->height();
    test::picture(strip, "system-controls-until-picker-one-row");

    test::PictureHost::layOut(strip, least - 1);
    // Start has dropped below the step buttons by at least the 6-point gap, still at the right
    // edge, while Back stays at the left.
    EXPECT_GE(start->geometry().top(), buttons[1]->geometry().bottom() + 6);
    EXPECT_EQ(start->geometry().right(), strip->content()->width() - 1);
    EXPECT_EQ(buttons[0]->geometry().left(), 0);
    EXPECT_GT(strip->height(), oneRow);
    test::picture(strip, "system-controls-until-picker-two-rows");
}

TEST_F(SystemControlsViewsTest, ALitChangeBouncesTheSymbolAndCrossesTheColours) {
    // The bounce: down to 0.85, over to 1.12, back to rest.
    const MotionCurve bounce = symbolBounce();
    // Here progress() takes seconds and returns a scale, not a share of the way, so it starts and
    // ends at 1 and passes below and above it.
    for (const auto& [seconds, scale] :
         std::vector<std::pair<double, double>>{{0, 1}, {0.1, 0.85}, {0.25, 1.12}, {0.4, 1}})
        EXPECT_NEAR(bounce.progress(seconds), scale, 1e-9) << seconds;
    // Half way into the first dip the scale lies between 1 and 0.85, so the curve moves and does
    // not jump from key to key.
    EXPECT_GT(bounce.progress(0.05), 0.85);
    EXPECT_LT(bounce.progress(0.05), 1);

    auto model = make();
    auto* view = new SystemControlsSectionView(*model);
    bool reduce = false;
    view->setReduceMotion([&] { return reduce; });
    test::PictureHost host(view, 420);
    for (const bool less : {false, true}) {
        SCOPED_TRACE(less ? "less motion" : "full motion");
        reduce = less;
        // Two separate animations: the colours cross in both rounds, while the symbol bounces only
        // with full motion.
        MotionAnimation* lit = view->rail()->litMotion(Control::awake);
        MotionAnimation* jump = view->rail()->bounceMotion(Control::awake);
        ASSERT_TRUE(lit && jump);
        EXPECT_NEAR(view->rail()->litness(Control::awake), 0, 0.01);
        model->toggleAwake();
        ASSERT_TRUE(model->isAwake());
        EXPECT_EQ(lit->state(), QAbstractAnimation::Running);
        EXPECT_EQ(lit->target(), 1);
        EXPECT_EQ(jump->state() == QAbstractAnimation::Running, !less);
        if (less) {
            EXPECT_EQ(lit->duration(), 200);
        }
        ASSERT_TRUE(test::waitUntil([&] {
            return lit->state() != QAbstractAnimation::Running && jump->state() != QAbstractAnimation::Running;
        }));
        EXPECT_NEAR(view->rail()->litness(Control::awake), 1, 0.01);
        EXPECT_NEAR(view->rail()->symbolScale(Control::awake), 1, 1e-9);
        if (!less) {
            // A picture half way from unlit to lit.
            lit->jumpTo(0.5);
            test::picture(view, "system-controls-tile-half-lit");
        }
        // In the full motion round this starts from the 0.5 set for the picture. The tile has to
        // end unlit, because the next round begins by checking that.
        model->toggleAwake();
        ASSERT_TRUE(test::waitUntil([&] { return lit->state() != QAbstractAnimation::Running; }));
        EXPECT_NEAR(view->rail()->litness(Control::awake), 0, 0.01);
    }
}

}  // namespace
}  // namespace corvane
