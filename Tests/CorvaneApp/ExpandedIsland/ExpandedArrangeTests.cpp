// The open island around its widgets: section views that outlive a render, the arrange mode entered
// from the top bar and left with "Done", the Calls tab and the way to the widget settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <memory>

#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeModeView.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"
#include "CorvaneApp/Widgets/Framework/SystemControlsRailEditor.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A section's view that draws nothing and counts how often it is drawn and how many of its kind live.
class CountingView final : public QWidget {
public:
    CountingView(std::shared_ptr<int> paints, std::shared_ptr<int> alive, QWidget* parent)
        : QWidget(parent), paints_(std::move(paints)), alive_(std::move(alive)) {
        ++*alive_;
    }
    ~CountingView() override { --*alive_; }

protected:
    void paintEvent(QPaintEvent*) override { ++*paints_; }

private:
    std::shared_ptr<int> paints_;
    std::shared_ptr<int> alive_;
};

// A home widget whose section is a plain block of a given height; it counts the views it builds,
// the renders a kept view is brought up to date on, the pictures drawn of its views and the views
// alive.
struct CountingWidget final : IslandWidget {
    std::string widgetID;
    WidgetColumn widgetColumn = WidgetColumn::full;
    IslandTab widgetTab = IslandTab::home;
    bool enabled = true;
    std::shared_ptr<int> builds = std::make_shared<int>(0);
    std::shared_ptr<int> updates = std::make_shared<int>(0);
    std::shared_ptr<int> paints = std::make_shared<int>(0);
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    std::string id() const override { return widgetID; }
    std::string displayName() const override { return widgetID; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return enabled; }
    SectionView panelSection() const override {
        return [builds = builds, paints = paints, alive = alive](QWidget* parent) {
            ++*builds;
            auto* view = new CountingView(paints, alive, parent);
            view->setFixedHeight(40);
            return view;
        };
    }
    SectionUpdate sectionUpdate() const override {
        return [updates = updates](QWidget*) { ++*updates; };
    }
    IslandTab tab() const override { return widgetTab; }
    WidgetColumn column() const override { return widgetColumn; }
};

class ExpandedArrange : public ::testing::Test {
protected:
    void SetUp() override { Theme::setTextScale(1.0); }

    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    IslandUiState uiState;
    FirstStepsModel firstSteps{defaults};
    KeyMapTips tips{defaults};
    SystemControlsModel controls{defaults};

    WidgetRegistry builtins() {
        BuiltinWidgetModels models;
        models.defaults = &defaults;
        models.firstSteps = &firstSteps;
        models.keyMapTips = &tips;
        models.controls = &controls;
        return WidgetRegistry(makeBuiltinWidgets(models), defaults);
    }
    IslandExpandedView& open(WidgetRegistry registry, ExpandedIslandSources sources = {}) {
        return *new IslandExpandedView(std::move(registry), uiState, std::move(sources), {});
    }
};

TEST_F(ExpandedArrange, ASectionKeepsItsViewWhileItsIdStays) {
    auto first = std::make_shared<CountingWidget>();
    first->widgetID = "first";
    auto second = std::make_shared<CountingWidget>();
    second->widgetID = "second";
    second->widgetColumn = WidgetColumn::leading;
    auto& view = open(WidgetRegistry({first, second}, defaults));
    test::PictureHost host(&view, 640);
    QPointer<QWidget> firstView = view.sectionView("first");
    QPointer<QWidget> secondView = view.sectionView("second");
    ASSERT_TRUE(firstView && secondView);
    firstView->setProperty("state", 7);

    // Renders read the registry again; the views stay, are brought up to date, and stay shown.
    view.refresh();
    view.refresh();
    settle();
    EXPECT_EQ(view.sectionView("first"), firstView.data());
    EXPECT_EQ(firstView->property("state").toInt(), 7);
    EXPECT_EQ(*first->builds, 1);
    EXPECT_EQ(*first->updates, 2);
    EXPECT_TRUE(firstView->isVisible());
    EXPECT_TRUE(view.tabContent()->isAncestorOf(firstView));

    // Moved to another column, the view moves with it.
    WidgetArrangement::setColumn(defaults, WidgetColumn::full, "second");
    view.refresh();
    settle();
    EXPECT_EQ(view.sectionView("second"), secondView.data());
    EXPECT_EQ(secondView->parentWidget(), view.tabContent());
    EXPECT_EQ(*second->builds, 1);

    // A section that leaves the render goes with its view; coming back, it starts afresh.
    first->enabled = false;
    view.refresh();
    settle();
    EXPECT_TRUE(firstView.isNull());
    EXPECT_EQ(view.sectionView("first"), nullptr);
    first->enabled = true;
    view.refresh();
    EXPECT_EQ(*first->builds, 2);
}

// Ahead of a tab's first visit its content is drawn once out of sight, with views of its own that
// go at once: the views on screen stay as they were, and nothing is drawn while the island shows.
TEST_F(ExpandedArrange, EachTabIsDrawnOnceOutOfSightWithViewsOfItsOwnThatGoAtOnce) {
    auto first = std::make_shared<CountingWidget>();
    first->widgetID = "first";
    auto second = std::make_shared<CountingWidget>();
    second->widgetID = "second";
    second->widgetTab = IslandTab::dashboard;
    std::unique_ptr<IslandExpandedView> view(&open(WidgetRegistry({first, second}, defaults)));
    QPointer<QWidget> kept = view->sectionView("first");
    ASSERT_TRUE(kept);
    kept->setProperty("state", 7);
    ASSERT_EQ(*first->builds, 1);

    view->warmUpTabs();
    EXPECT_EQ(view->tabsToWarmUp(), 2u);
    // In sight, the island's frames come first: nothing is drawn and nothing leaves the queue.
    EXPECT_TRUE(view->warmUpNextTab());
    EXPECT_EQ(view->tabsToWarmUp(), 2u);
    EXPECT_EQ(*first->builds + *second->builds, 1);

    // Out of sight with a card holding the panel, the tabs wait too.
    view->setOutOfSight(true);
    uiState.tab().setCrashQuestion(true);
    EXPECT_FALSE(view->canWarmUp());
    EXPECT_TRUE(view->warmUpNextTab());
    EXPECT_EQ(view->tabsToWarmUp(), 2u);
    EXPECT_EQ(*first->builds + *second->builds, 1);
    uiState.tab().setCrashQuestion(false);

    EXPECT_TRUE(view->canWarmUp());
    EXPECT_TRUE(view->warmUpNextTab());
    EXPECT_FALSE(view->warmUpNextTab());
    EXPECT_EQ(view->tabsToWarmUp(), 0u);
    settle();
    // One new view per tab, each drawn once and gone; the kept view was neither drawn nor moved.
    EXPECT_EQ(*first->builds, 2);
    EXPECT_EQ(*second->builds, 1);
    EXPECT_EQ(*first->paints, 1);
    EXPECT_EQ(*second->paints, 1);
    EXPECT_EQ(*first->alive, 1);
    EXPECT_EQ(*second->alive, 0);
    EXPECT_EQ(view->sectionView("first"), kept.data());
    EXPECT_EQ(kept->property("state").toInt(), 7);
    EXPECT_TRUE(view->tabContent()->isAncestorOf(kept));
    EXPECT_EQ(view->sectionView("second"), nullptr);
}

TEST_F(ExpandedArrange, SectionsWaitThroughTheArrangeModeAndComeBackAsTheyWere) {
    auto& view = open(builtins());
    test::PictureHost host(&view, 640);
    QPointer<QWidget> keyMap = view.sectionView("keymap");
    ASSERT_TRUE(keyMap);
    uiState.tab().setIsArranging(true);
    settle();
    EXPECT_TRUE(keyMap);
    EXPECT_FALSE(keyMap->isVisible());
    uiState.tab().setIsArranging(false);
    settle();
    EXPECT_EQ(view.sectionView("keymap"), keyMap.data());
    EXPECT_TRUE(keyMap->isVisible());
}

TEST_F(ExpandedArrange, TheArrangeButtonFadesTheModeInAndDoneFadesItOut) {
    auto& view = open(builtins());
    test::PictureHost host(&view, 640);
    const int homeHeight = view.sizeHint().height();
    QAbstractButton* arrange = view.topBar()->control(u("Arrange this tab"));
    ASSERT_NE(arrange, nullptr);
    QTest::mouseClick(arrange, Qt::LeftButton);
    EXPECT_TRUE(uiState.tab().isArranging());

    // The mode is on screen at once, fading in, and the panel eases from the old height.
    auto* mode = view.findChild<ArrangeModeView*>();
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(view.tabContent()->isAncestorOf(mode));
    ASSERT_TRUE(view.arrangeFade());
    EXPECT_LT(*view.arrangeFade(), 0.5);
    EXPECT_EQ(view.sizeHint().height(), homeHeight);
    // Part of the way: the home tab's picture over the mode, both half seen.
    test::waitUntil([&] { return !view.arrangeFade() || *view.arrangeFade() >= 0.3; }, std::chrono::seconds(2));
    if (view.arrangeFade()) {
        test::PictureHost::layOut(&view, 640);
        test::picture(&view, "expanded-arrange-fading");
    }
    ASSERT_TRUE(test::waitUntil([&] { return !view.arrangeFade(); }, std::chrono::seconds(2)));
    settle();
    EXPECT_EQ(view.scroll()->graphicsEffect(), nullptr);
    // The whole mode shows: the scroll view fits it, the panel with it.
    EXPECT_EQ(view.scroll()->height(), view.tabContent()->heightForWidth(640));
    EXPECT_EQ(view.tabContent()->height(), view.scroll()->height());
    EXPECT_EQ(mode->height(), mode->heightForWidth(mode->width()));
    EXPECT_GT(view.sizeHint().height(), homeHeight);

    auto* done = view.topBar()->control(u("Done arranging"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->toolTip(), u("Done arranging"));
    // On the home tab the rail editor closes the mode, with the rail's own buttons.
    auto* editor = mode->findChild<SystemControlsRailEditor*>();
    ASSERT_NE(editor, nullptr);
    test::PictureHost::layOut(&view, 640);
    const QImage image = test::picture(&view, "expanded-arrange-home");
    // The mode's frame: the running colour's outline at the mode's left edge, on black outside it.
    const QPoint edge = mode->mapTo(&view, QPoint(0, mode->height() / 2));
    EXPECT_TRUE(test::near(test::at(image, edge.x() + 0.5, edge.y()), test::overBlack(Theme::running(), 0.28), 24));
    EXPECT_TRUE(test::near(test::at(image, edge.x() - 4, edge.y()), Qt::black, 0));

    // A drop that makes the mode taller: the scroll view follows once the mode has rebuilt.
    mode->moveToNextColumn("keymap");
    mode->moveToNextColumn("keymap");
    EXPECT_EQ(WidgetArrangement::column(defaults, "keymap"), WidgetColumn::full);
    ASSERT_TRUE(test::waitUntil([&] {
        settle();
        return view.scroll()->height() == view.tabContent()->heightForWidth(640);
    }));

    QAbstractButton* doneInMode = nullptr;
    for (auto* button : mode->findChildren<QAbstractButton*>(QStringLiteral("done")))
        if (button->isVisible()) doneInMode = button;
    ASSERT_NE(doneInMode, nullptr);
    QTest::mouseClick(doneInMode, Qt::LeftButton);
    EXPECT_FALSE(uiState.tab().isArranging());
    ASSERT_TRUE(view.arrangeFade());
    // Still as tall as the mode was, the panel keeps the bar and the sections at its top.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.topBar()->y(), 0);
    EXPECT_EQ(view.scroll()->y(), 26 + 8);
    ASSERT_TRUE(test::waitUntil([&] { return !view.arrangeFade(); }, std::chrono::seconds(2)));
    settle();
    EXPECT_EQ(view.findChild<ArrangeModeView*>(), nullptr);
    EXPECT_NE(view.topBar()->control(u("Arrange this tab")), nullptr);
    // The shortcut map now draws across the whole width.
    QWidget* keyMap = view.sectionView("keymap");
    ASSERT_NE(keyMap, nullptr);
    EXPECT_EQ(keyMap->parentWidget(), view.tabContent());
    EXPECT_EQ(keyMap->width(), 640 - 20);
    test::PictureHost::layOut(&view, 640);
    test::picture(&view, "expanded-home-keymap-full");
}

TEST_F(ExpandedArrange, TheTopBarTogglesTheModeOffAgain) {
    auto& view = open(builtins());
    test::PictureHost host(&view, 640);
    QTest::mouseClick(view.topBar()->control(u("Arrange this tab")), Qt::LeftButton);
    ASSERT_TRUE(uiState.tab().isArranging());
    auto* done = view.topBar()->control(u("Done arranging"));
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(uiState.tab().isArranging());
    ASSERT_TRUE(test::waitUntil([&] { return !view.arrangeFade(); }, std::chrono::seconds(2)));
    settle();
    EXPECT_EQ(view.findChild<ArrangeModeView*>(), nullptr);
    EXPECT_NE(view.sectionView("keymap"), nullptr);
}

TEST_F(ExpandedArrange, TheCallsTabFollowsTheMeetingsSwitch) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> stored;
        bool tab;
    };
    const std::vector<Case> cases{{"absent", std::nullopt, true},
                                  {"true", true, true},
                                  {"false", false, false},
                                  {"a number is no switch", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults.set("meetings.enabled", *c.stored);
        else
            defaults.remove("meetings.enabled");
        auto& view = open(builtins());
        test::PictureHost host(&view, 640);
        EXPECT_EQ(view.topBar()->tabButton(IslandTab::calls) != nullptr, c.tab);
        test::picture(view.topBar(), std::string("expanded-top-bar-meetings-") + c.name);
    }
    // Nothing draws the calls yet: its tab shows the empty tab of a tab whose widget is on.
    defaults.remove("meetings.enabled");
    auto& view = open(builtins());
    test::PictureHost host(&view, 640);
    QTest::mouseClick(view.topBar()->tabButton(IslandTab::calls), Qt::LeftButton);
    EXPECT_EQ(uiState.tab().selectedTab(), IslandTab::calls);
    auto* empty = view.tabContent()->findChild<EmptyTabView*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->anyEnabled());
}

TEST_F(ExpandedArrange, ChooseWidgetsRevealsTheWidgetSettingThenRunsTheHostsAction) {
    std::vector<std::string> calls;
    // Every home widget off: the arrange mode has nothing to arrange and links to the settings.
    for (const char* key :
         {"widget.media.enabled", "widget.systemControls.enabled", "widget.keymap.enabled", "widget.sound.enabled"})
        defaults.set(key, false);
    ExpandedIslandSources sources;
    sources.openSettingsAt = [&](const std::string& pane, const std::optional<std::string>& anchor) {
        calls.push_back(pane + "/" + anchor.value_or("-"));
    };
    sources.onOpenSettings = [&] { calls.push_back("host"); };
    auto& view = open(builtins(), sources);
    test::PictureHost host(&view, 640);
    auto* empty = view.tabContent()->findChild<EmptyTabView*>();
    ASSERT_NE(empty, nullptr);
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(5, 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"appearance/widgets", "host"}));

    calls.clear();
    uiState.tab().setIsArranging(true);
    auto* choose = view.tabContent()->findChild<QAbstractButton*>(QStringLiteral("choose-widgets"));
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->text(), u("Choose widgets"));
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"appearance/widgets", "host"}));

    // Without a way to open the settings only the host's action runs.
    ExpandedIslandSources hostOnly;
    hostOnly.onOpenSettings = [&] { calls.push_back("host"); };
    auto& bare = open(builtins(), hostOnly);
    test::PictureHost bareHost(&bare, 640);
    auto* bareChoose = bare.tabContent()->findChild<QAbstractButton*>(QStringLiteral("choose-widgets"));
    ASSERT_NE(bareChoose, nullptr);
    calls.clear();
    QTest::mouseClick(bareChoose, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"host"}));
}

}  // namespace
}  // namespace corvane
