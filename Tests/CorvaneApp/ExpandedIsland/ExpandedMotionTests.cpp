// The open island's motion: the agents count rolling its digits, the selected tab's content
// fading in from a little lower after a switch, and the session rows moving when their order changes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/ExpandedIsland/AgentsTestWidget.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::running;

using namespace std::chrono_literals;

// Registered while the program's globals are initialised, so it is in place before the tests run.
// GoogleTest takes ownership of the object, and the pointer is kept only to have something to
// initialise.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// How many pixels of two pictures of one size differ.
int differing(const QImage& a, const QImage& b) {
    // Pictures of two sizes count as different in every pixel of the first, which also keeps the
    // loop from reading outside the second.
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++count;
    return count;
}

// Cuts the agents tab out of the bar's picture. The picture has two pixels to a point, so the
// tab's rectangle is doubled: a tab 48 points wide gives a cut of 96 pixels.
QImage tabPicture(IslandTopBar* bar, const std::string& name) {
    const QImage whole = test::picture(bar, name);
    const QRect tab = bar->tabButton(IslandTab::agents)->geometry();
    return whole.copy(tab.x() * 2, tab.y() * 2, tab.width() * 2, tab.height() * 2);
}

class ExpandedMotion : public ::testing::Test {
protected:
    void SetUp() override { Theme::setTextScale(1.0); }

    // The agents tab is selected before the bar is made, so the bar starts with it selected. The
    // widths add up to the fixed size below: 185 + 2 × 227.5 = 640.
    IslandTopBar* bar() {
        uiState.tab().setSelectedTab(IslandTab::agents);
        auto* made = new IslandTopBar({.reservedWidth = 185,
                                       .gutterWidth = 227.5,
                                       .tabs = {IslandTab::home, IslandTab::agents},
                                       .onClear = [] {},
                                       .onCollapse = {},
                                       .onOpenSettings = {}},
                                      uiState);
        made->setFixedSize(640, 26);
        return made;
    }

    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
};

// countRoll() holds the progress of a roll and is empty when none is running. The test takes the
// tab before, during and after a roll from 9 to 10, then goes through the changes that must not
// roll.
TEST_F(ExpandedMotion, TheAgentsCountRollsItsDigitsAtOneWidth) {
    IslandTopBar* top = bar();
    test::PictureHost host(top, 640);
    top->setSessionCount(9);
    // The bar had no count before, and a first figure just appears.
    EXPECT_FALSE(top->countRoll());
    const QImage nine = tabPicture(top, "expanded-count-9");

    top->setSessionCount(10);
    ASSERT_TRUE(top->countRoll());
    // Progress starts from nothing when the count is set; a larger value would mean the roll had
    // joined in part of the way.
    EXPECT_LT(*top->countRoll(), 0.05);
    // The tab has its two-digit width from the first frame and is checked again after the roll, so
    // its neighbours do not shift while the digits move.
    EXPECT_EQ(top->tabButton(IslandTab::agents)->width(), 48);
    // Half-way the old units digit is on its way up and out, the new ones on their way in.
    ASSERT_TRUE(test::waitUntil([&] { return top->countRoll() && *top->countRoll() >= 0.35; }, 2s));
    const QImage rolling = tabPicture(top, "expanded-count-rolling-9-10");
    ASSERT_TRUE(test::waitUntil([&] { return !top->countRoll(); }, 2s));
    const QImage ten = tabPicture(top, "expanded-count-10");
    // The picture taken on the way must differ from both ends. Matching either one would mean that
    // the digits jumped.
    EXPECT_GT(differing(rolling, ten), 20);
    EXPECT_GT(differing(rolling, nine), 20);
    EXPECT_EQ(top->tabButton(IslandTab::agents)->width(), 48);
    EXPECT_EQ(top->tabButton(IslandTab::agents)->accessibleName(), QStringLiteral("Agents, 10 sessions"));

    // A count that only appears or goes away does not roll, and neither does any with less motion.
    struct Case {
        bool reduce;
        int from, to;
    };
    for (const Case& c : {Case{false, 10, 0}, Case{false, 0, 1}, Case{true, 1, 2}, Case{true, 12, 3}}) {
        SCOPED_TRACE(std::to_string(c.from) + " → " + std::to_string(c.to));
        // Each case first reaches its starting count with motion on and waits for any roll that
        // causes. In the last case going from 2 to 12 rolls and is waited out; only then is motion
        // reduced and 12 changed to 3, so the check sees that change alone.
        top->setReduceMotion(false);
        top->setSessionCount(c.from);
        ASSERT_TRUE(test::waitUntil([&] { return !top->countRoll(); }, 2s));
        top->setReduceMotion(c.reduce);
        top->setSessionCount(c.to);
        EXPECT_FALSE(top->countRoll());
    }
    // Less motion shows the new figure at once, exactly as it stands after a roll.
    top->setReduceMotion(false);
    top->setSessionCount(9);
    ASSERT_TRUE(test::waitUntil([&] { return !top->countRoll(); }, 2s));
    top->setReduceMotion(true);
    top->setSessionCount(10);
    // No pixel may differ, so the figure set at once must land exactly where the roll leaves it.
    EXPECT_EQ(differing(tabPicture(top, "expanded-count-10-at-once"), ten), 0);
}

TEST_F(ExpandedMotion, ASwitchedTabsContentFadesInFromFourPointsLower) {
    auto agents =
        AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false, defaults);
    std::vector<AgentSession> sessions{running("s1", "Fix the login form"), running("s2", "Write the notes")};
    auto widget = std::make_shared<test::AgentsTestWidget>();
    // The sessions are captured by reference, so the vector has to outlive each view; the view is
    // deleted at the end of every turn of the loop.
    widget->sources.sessions = [&] { return sessions; };
    widget->sources.agents = agents.get();

    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "less motion" : "full motion");
        // The second run would otherwise start on the agents tab left by the first, and the click
        // below would switch nothing.
        uiState.tab().setSelectedTab(IslandTab::home);
        ExpandedIslandSources sources;
        sources.sessionCount = [&] { return int(sessions.size()); };
        sources.reduceMotion = [reduce] { return reduce; };
        auto& view = *new IslandExpandedView(WidgetRegistry({widget}, defaults), uiState, sources, {});
        test::PictureHost host(&view, 640);
        // Opening the island is not a switch: the first content stands in place, fully arrived and
        // with no effect on it.
        EXPECT_DOUBLE_EQ(view.tabArrival(), 1);
        EXPECT_EQ(view.scroll()->graphicsEffect(), nullptr);

        QTest::mouseClick(view.topBar()->tabButton(IslandTab::agents), Qt::LeftButton);
        // At once: unseen, and lower by the whole drop unless the desktop asks for less motion.
        EXPECT_DOUBLE_EQ(view.tabArrival(), 0);
        // Less motion takes away the drop but keeps the fade, which is why arrival starts from 0
        // in both runs.
        EXPECT_DOUBLE_EQ(view.tabDrop(), reduce ? 0 : IslandExpandedView::arrivalDrop);
        EXPECT_NE(view.scroll()->graphicsEffect(), nullptr);
        // Both bounds are needed: below 0.3 there may be too little to see, and above 0.8 too
        // little difference from the settled picture.
        ASSERT_TRUE(test::waitUntil([&] { return view.tabArrival() >= 0.3 && view.tabArrival() <= 0.8; }, 2s));
        const double drop = view.tabDrop();
        // The drop shrinks evenly with the arrival: at 0.4 the content is 0.6 × 4 = 2.4 points
        // low. The two values are read with no event loop between them, so they belong to the same
        // moment.
        EXPECT_DOUBLE_EQ(drop, reduce ? 0 : (1 - view.tabArrival()) * 4);
        const QImage midway = test::picture(&view, reduce ? "expanded-tab-arriving-reduced" : "expanded-tab-arriving");
        ASSERT_TRUE(test::waitUntil([&] { return view.tabArrival() == 1; }, 2s));
        EXPECT_DOUBLE_EQ(view.tabDrop(), 0);
        // The effect is taken off on arrival and not just left at full strength.
        EXPECT_EQ(view.scroll()->graphicsEffect(), nullptr);
        const QImage settled = test::picture(&view, reduce ? "expanded-tab-arrived-reduced" : "expanded-tab-arrived");
        // Midway the session title is dimmer than when settled.
        const QRect content = view.scroll()->geometry();
        // Finds the lightest grey within the content's area, at two pixels to a point. Text is
        // light on the dark island, so this follows the text's strength without depending on where
        // the letters stand.
        auto brightest = [&](const QImage& image) {
            int most = 0;
            for (int y = content.top() * 2; y < content.bottom() * 2; ++y)
                for (int x = content.left() * 2; x < content.right() * 2; ++x)
                    most = std::max(most, qGray(image.pixel(x, y)));
            return most;
        };
        // The margin of 30 grey levels out of 255 keeps a slight difference in drawing from
        // passing as a fade.
        EXPECT_LT(brightest(midway), brightest(settled) - 30);
        // The view goes here, while the sources' captured locals still exist. A widget deleted by
        // hand takes itself off its parent and so is not deleted again with it.
        host.window.hide();
        delete &view;
    }
}

// A section of one colour, which it can change.
class Swatch final : public QWidget {
public:
    using QWidget::QWidget;
    QColor colour = Qt::red;
    void setColour(const QColor& to) {
        colour = to;
        update();
    }
    QSize sizeHint() const override { return {300, 80}; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

struct SwatchWidget final : IslandWidget {
    // Shared between this widget and the makers it hands out, so the test can reach the section
    // the view had made. The inner pointer is null until then and again once the section is
    // destroyed.
    std::shared_ptr<QPointer<Swatch>> made = std::make_shared<QPointer<Swatch>>();
    std::string id() const override { return "swatch"; }
    std::string displayName() const override { return "Swatch"; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return true; }
    SectionView panelSection() const override {
        return [made = made](QWidget* parent) { return (*made = new Swatch(parent)).data(); };
    }
    IslandTab tab() const override { return IslandTab::agents; }
};

// The view drawn at one pixel per point, as it stands, without letting the event loop run.
QImage drawnNow(QWidget* view) {
    // Rendering into an image paints at once, so two calls in a row show the same moment of an
    // arrival. Only the children are drawn, over black, so a half-faded red of 255 reads about
    // 128.
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// While content arrives it is shown through an effect, which may keep a picture of it. This test
// makes sure that a change to the content replaces such a picture.
TEST_F(ExpandedMotion, AContentThatChangesWhileItArrivesShowsTheChange) {
    auto widget = std::make_shared<SwatchWidget>();
    uiState.tab().setSelectedTab(IslandTab::home);
    ExpandedIslandSources sources;
    sources.sessionCount = [] { return 0; };
    auto& view = *new IslandExpandedView(WidgetRegistry({widget}, defaults), uiState, sources, {});
    test::PictureHost host(&view, 640);
    uiState.tab().setSelectedTab(IslandTab::agents);
    ASSERT_TRUE(test::waitUntil([&] { return view.tabArrival() >= 0.3 && view.tabArrival() <= 0.8; }, 2s));
    Swatch* swatch = *widget->made;
    ASSERT_NE(swatch, nullptr);
    // The place is worked out once and used for both drawings, so the colours compared come from
    // the same point.
    const QPoint middle = swatch->mapTo(&view, swatch->rect().center());

    const QColor before = drawnNow(&view).pixelColor(middle);
    EXPECT_GT(before.red(), 40);
    // Pure red faded over black has no blue in it, so any blue in the second drawing comes from
    // the new colour.
    EXPECT_EQ(before.blue(), 0);
    // Drawn again at once, in the same frame of the arrival: the new colour, not the old picture.
    swatch->setColour(Qt::blue);
    const QColor after = drawnNow(&view).pixelColor(middle);
    ASSERT_LT(view.tabArrival(), 1) << "the content arrived before it could be drawn again";
    EXPECT_EQ(after.red(), 0);
    EXPECT_GT(after.blue(), 40);
    host.window.hide();
    delete &view;
}

// A section of one height on one tab that notes, each time it is drawn, how far the open
// island's tab arrival had come.
class CountedSection final : public QWidget {
public:
    CountedSection(int height, std::shared_ptr<std::vector<double>> paints, std::function<double()> arrival,
                   QWidget* parent)
        : QWidget(parent), height_(height), paints_(std::move(paints)), arrival_(std::move(arrival)) {}
    QSize sizeHint() const override { return {300, height_}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // With no arrival to ask, the section counts as fully arrived.
        paints_->push_back(arrival_ ? arrival_() : 1);
        QPainter(this).fillRect(rect(), Qt::green);
    }

private:
    int height_;
    std::shared_ptr<std::vector<double>> paints_;
    std::function<double()> arrival_;
};

struct CountedWidget final : IslandWidget {
    std::string name;
    IslandTab on;
    int height;
    std::shared_ptr<std::vector<double>> paints = std::make_shared<std::vector<double>>();
    // The view needs its widgets before it exists, so the function asking for its arrival can be
    // filled in only afterwards. Sections reach it through this shared slot and look when they
    // paint; while it is empty they note 1.
    std::shared_ptr<std::function<double()>> arrival = std::make_shared<std::function<double()>>();
    CountedWidget(std::string name, IslandTab on, int height) : name(std::move(name)), on(on), height(height) {}
    std::string id() const override { return name; }
    std::string displayName() const override { return name; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return true; }
    SectionView panelSection() const override {
        return [height = height, paints = paints, arrival = arrival](QWidget* parent) {
            return new CountedSection(
                height, paints, [arrival] { return *arrival ? (*arrival)() : 1.0; }, parent);
        };
    }
    IslandTab tab() const override { return on; }
};

// A window that gives the view the height it asks for whenever it asks, as the island does on
// every frame of a height ease.
class FollowingHost final : public QWidget {
public:
    explicit FollowingHost(QWidget* view) : view_(view) {
        Theme::pinColorScheme(this, ColorScheme::dark);
        // Qt treats the window as shown, so it gets layout and paint events, but nothing appears
        // on the desktop.
        setAttribute(Qt::WA_DontShowOnScreen);
        view->setParent(this);
        resize(640, 800);
        follow();
        show();
    }
    // A set, so a height given twice counts once and its size tells how many different heights the
    // ease went through.
    std::set<int> heights;

protected:
    bool event(QEvent* event) override {
        // This window has no layout of its own, so when the view's size hint changes Qt posts this
        // event to it, and the view is resized here.
        if (event->type() == QEvent::LayoutRequest) follow();
        return QWidget::event(event);
    }

private:
    void follow() {
        view_->setGeometry(0, 0, 640, view_->sizeHint().height());
        heights.insert(view_->height());
    }
    QWidget* view_;
};

TEST_F(ExpandedMotion, AnArrivingContentIsDrawnOnceWhileThePanelEasesToItsHeight) {
    auto low = std::make_shared<CountedWidget>("low", IslandTab::home, 40);
    // The sections differ by 220 points, enough for the panel to pass through many heights on its
    // way.
    auto tall = std::make_shared<CountedWidget>("tall", IslandTab::agents, 260);
    uiState.tab().setSelectedTab(IslandTab::home);
    ExpandedIslandSources sources;
    sources.sessionCount = [] { return 0; };
    auto& view = *new IslandExpandedView(WidgetRegistry({low, tall}, defaults), uiState, sources, {});
    *tall->arrival = [&view] { return view.tabArrival(); };
    // The host becomes the view's parent and, being local, destroys it at the end of the test.
    FollowingHost host(&view);
    ASSERT_TRUE(test::waitUntil([&] { return !low->paints->empty(); }, 2s));
    // Drops the heights from the opening, so that only those of the switch are counted.
    host.heights.clear();

    uiState.tab().setSelectedTab(IslandTab::agents);
    // Arrived, the content draws itself again as it stands.
    ASSERT_TRUE(test::waitUntil([&] { return !tall->paints->empty() && tall->paints->back() >= 1; }, 3s));
    EXPECT_GE(host.heights.size(), 5u) << "the panel eased over several frames";
    // Before that it was drawn once, into the arrival's picture as it began to show, and not again
    // on each frame of the ease, though each frame gave the view a new height.
    const auto arriving = std::count_if(tall->paints->begin(), tall->paints->end(), [](double at) { return at < 1; });
    EXPECT_EQ(arriving, 1);
    // The first note must be above 0, so the one picture is taken after the fade has begun and not
    // at the moment of the switch.
    EXPECT_GT(tall->paints->front(), 0) << "drawn while still unseen";
    host.hide();
}

TEST_F(ExpandedMotion, ThePanelEasesToTheHeightOfTheNewSessions) {
    auto agents =
        AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false, defaults);
    std::vector<AgentSession> sessions{running("s1", "Fix the login form")};
    auto widget = std::make_shared<test::AgentsTestWidget>();
    widget->sources.sessions = [&] { return sessions; };
    widget->sources.agents = agents.get();
    uiState.tab().setSelectedTab(IslandTab::agents);
    ExpandedIslandSources sources;
    sources.sessionCount = [&] { return int(sessions.size()); };
    auto& view = *new IslandExpandedView(WidgetRegistry({widget}, defaults), uiState, sources, {});
    test::PictureHost host(&view, 640);
    const int one = view.sizeHint().height();

    sessions.push_back(running("s2", "Write the notes"));
    sessions.push_back(running("s3", "Tidy the build"));
    auto* section = view.findChild<AgentSessionsSectionView*>();
    ASSERT_NE(section, nullptr);
    // Adding to the vector tells nobody. The section reads the sessions again only when it is
    // asked to.
    section->refresh();
    // The panel passes through the heights between, and ends two rows and their gaps taller.
    bool between = false;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const int now = view.sizeHint().height();
            // A row is 28 points and its gap 8, so two more add 72. Heights from 3 to 69 points
            // above the old one count as between, which leaves out both ends, and once one has
            // been seen the flag stays set.
            between = between || (now > one + 2 && now < one + 2 * (28 + 8) - 2);
            return now == one + 2 * (28 + 8);
        },
        2s))
        << view.sizeHint().height() << " from " << one;
    EXPECT_TRUE(between);
}

TEST_F(ExpandedMotion, SessionRowsMoveToTheirNewPlacesNewOnesFadeInLeaversFadeOut) {
    std::vector<AgentSession> first{running("a", "Alpha"), running("b", "Bravo"), running("c", "Charlie")};
    auto& list = *new AgentSessionsList(first, plainSessionRow);
    test::PictureHost host(&list, 600);
    ASSERT_EQ(list.rows().size(), 3u);
    // Kept by session id, because the same index stands for another session after the change.
    std::map<std::string, QRect> before;
    for (std::size_t i = 0; i < 3; ++i) before[first[i].id] = list.rows()[i]->geometry();
    test::picture(&list, "agents-rows-before");

    // Charlie moves to the top, Alpha one down, Bravo leaves and Delta comes in last.
    list.setSessions({running("c", "Charlie"), running("a", "Alpha"), running("d", "Delta")});
    ASSERT_TRUE(list.rowMotion());
    // The rows take their new order at once: Charlie, Alpha, Delta. Bravo is no longer among them
    // and is found in leavingRows() until it has faded.
    ASSERT_EQ(list.rows().size(), 3u);
    test::PictureHost::layOut(&list, 600);
    // Settles the layout now, so geometry() gives the final places while shownRow() gives where a
    // row is drawn on its way there.
    list.layout()->activate();
    EXPECT_EQ(list.shownRow(0).top(), before["c"].top());
    EXPECT_EQ(list.shownRow(1).top(), before["a"].top());
    EXPECT_EQ(list.leavingRows().size(), 1u);
    // The leaver stays where it was and has no part in the new layout.
    EXPECT_EQ(list.leavingRows().front()->geometry(), before["b"]);

    ASSERT_TRUE(test::waitUntil([&] { return list.rowMotion() && *list.rowMotion() >= 0.4; }, 2s));
    // Midway Charlie is between Bravo's old place and the top, moving up.
    const double t = *list.rowMotion();
    const QRectF charlie = list.shownRow(0);
    EXPECT_LT(charlie.top(), before["c"].top());
    EXPECT_GT(charlie.top(), list.rows()[0]->geometry().top());
    // Charlie's final top is 0, so what remains of the way is the old top times 1 - t. From an old
    // top of 72, half-way would be 36. A point either way is allowed for rounding.
    EXPECT_NEAR(charlie.top(), before["c"].top() * (1 - t), 1);
    test::picture(&list, "agents-rows-moving");

    ASSERT_TRUE(test::waitUntil([&] { return !list.rowMotion(); }, 2s));
    // Lets events that are still queued when the motion ends run before the rows are looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.leavingRows().empty());
    for (std::size_t i = 0; i < list.rows().size(); ++i) {
        // With the motion over, the drawn place and the layout's place are the same again and no
        // row keeps an effect.
        EXPECT_EQ(list.shownRow(i), QRectF(list.rows()[i]->geometry()));
        EXPECT_EQ(list.rows()[i]->graphicsEffect(), nullptr);
    }
    EXPECT_EQ(list.rows()[0]->geometry().top(), 0);
    test::picture(&list, "agents-rows-after");

    // The same order again moves nothing.
    list.setSessions({running("c", "Charlie"), running("a", "Alpha"), running("d", "Delta")});
    EXPECT_FALSE(list.rowMotion());
}

}  // namespace
}  // namespace corvane
