// The inputs that open the island without the pointer, and the look and motion it follows: the
// clipboard hot key, dictation, scrubbing, the desktop's motion setting and the surface, in process
// with fakes, a hand-moved clock and panel moves that end when the test lets them.
#include <gtest/gtest.h>

#include <sstream>

#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Island/IslandTestBase.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Gives the controller a fixed answer, so a screen reader running on the test machine cannot
// change a result.
struct NoReader final : ScreenReaderStatus {
    bool screenReaderRuns() override { return false; }
};

// Adds nothing to its interface: the interface itself holds the onHotkey callback, which the
// controller fills in when it is built and the test then calls as the hot key would. Dictation
// works the same way with onListeningChanged.
struct Clipboard final : IslandClipboard {};
struct Dictation final : IslandDictation {};

// Reports a player that is neither playing nor has a time of pause, so scrubbing is the one media
// input that changes during a test.
struct Media final : IslandMedia {
    bool hasPlayer() const override { return true; }
    bool islandPlaying() const override { return false; }
    std::optional<Date> islandPausedAt() const override { return std::nullopt; }
    void cancelScrub() override { ++cancels; }
    int cancels = 0;
};

// Counting is available and switched on, and events are kept in the order they come, so a test can
// compare the whole list and would see a use counted twice.
struct Usage final : UsageCounts {
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return true; }
    void choose(bool, UsageOrigin) override {}
    void record(const UsageEvent& event) override { events.push_back(event); }
    std::vector<UsageEvent> events;
};

class IslandInputsTest : public IslandTestBase {
protected:
    void SetUp() override { IslandTestBase::SetUp(); }
    // The island holds plain pointers to the fixture's fakes, so it is destroyed before they are.
    void TearDown() override { island.reset(); }

    // Builds the controller on the fakes and lets its first moves end. `environment` is copied and
    // `motion` is read here, so a test that changes either must do it before this call.
    void makeIsland() {
        IslandController::Services services;
        services.environment = environment;
        services.environment.clipboard = &clipboard;
        services.environment.dictation = &dictation;
        services.environment.media = &media;
        services.environment.usageCounts = &usage;
        services.moments = &moments;
        services.defaults = defaults.get();
        services.screens = [] { return std::vector<ScreenFacts>{test::testScreen()}; };
        auto hand = std::make_unique<HandClock>(Date{1'800'000'000});
        // The plain pointer is taken before the move. It stays valid afterwards because moving a
        // unique_ptr hands over the object without relocating it, but it is good only while the
        // controller keeps the clock.
        clock = hand.get();
        services.clock = std::move(hand);
        // The presenter's waits collect in panelWaits and do not run by themselves, so a move
        // stays pending until settle() is called and a test can look at the island halfway.
        services.panelTimers = std::make_unique<HandTimers>(panelWaits);
        services.screenReader = std::make_shared<NoReader>();
        services.motion = motion;
        // The lambda reads `reduce` at the moment it is called, so a test can change the answer
        // after the island is built.
        if (motion) services.reduceMotion = [this] { return reduce; };
        services.trace = &hoverTrace;
        island = std::make_unique<IslandController>(std::move(services));
        settle();
    }

    // Lets the presenter finish every move it started.
    void settle() {
        // A wait may queue the next one, so this goes on until the queue is empty. The limit of 20
        // rounds ends the loop even if the waits keep renewing themselves.
        for (int round = 0; round < 20 && !panelWaits.empty(); ++round) {
            // The batch is taken out of the queue before any of it runs: a callback that adds a
            // wait would otherwise grow the vector being walked and invalidate its iterators. The
            // clear() is needed because a moved-from vector has no promised content.
            auto waits = std::move(panelWaits);
            panelWaits.clear();
            for (auto& wait : waits) wait();
        }
    }

    // Returns the newest apply line of the trace, or an empty string when there is none. Searching
    // the empty string finds nothing, so a check for a fragment then fails as it should.
    std::string lastApply() const {
        std::istringstream lines(trace());
        std::string line, last;
        while (std::getline(lines, line))
            if (line.find("apply  ") != std::string::npos) last = line;
        return last;
    }

    IslandEnvironment environment;
    Clipboard clipboard;
    Dictation dictation;
    Media media;
    Usage usage;
    Moments moments;
    // Null means the controller gets no motion setting at all; makeIsland() then leaves out the
    // reader too.
    ReduceMotion* motion = nullptr;
    bool reduce = false;
    HandClock* clock = nullptr;
    std::vector<std::function<void()>> panelWaits;
    // Declared last and therefore destroyed first, ahead of the fakes and the queue of waits it
    // uses.
    std::unique_ptr<IslandController> island;
};

TEST_F(IslandInputsTest, TheClipboardKeyOpensItsTabForTheKeyboardAndClosesItOnItsOwnTab) {
    makeIsland();
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    ASSERT_TRUE(clipboard.onHotkey);

    // From the compact island: the tab, the hot-key reason, a counted use, and the keyboard wanted
    // until the opening move has settled.
    island->collapseExplicitly();
    ASSERT_TRUE(island->hoverSuppressed());
    clipboard.onHotkey();
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::clipboard);
    EXPECT_TRUE(island->hotkeyExpand());
    EXPECT_FALSE(island->hoverSuppressed());
    EXPECT_EQ(usage.events, std::vector<UsageEvent>{UsageEvent::used(UsageEvent::Feature::clipboardOpened)});
    EXPECT_NE(lastApply().find("hotkey=true"), std::string::npos);
    // The opening wait still sits in panelWaits, which is what makes the state between the key
    // press and the end of the move visible here.
    ASSERT_TRUE(island->movesPending());
    EXPECT_TRUE(island->wantsKeyboard()) << "not taken while the panel still moves";
    settle();
    EXPECT_FALSE(island->wantsKeyboard()) << "taken once the move settled";
    EXPECT_FALSE(island->panel()->window()->refusesKeyStatus());

    // On its own open tab the key closes the island.
    clipboard.onHotkey();
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    EXPECT_FALSE(island->hotkeyExpand());
    settle();

    // Closed again before the opening move settled: the wish for the keyboard goes with it, so a
    // later hover open does not take the keyboard.
    clipboard.onHotkey();
    ASSERT_TRUE(island->wantsKeyboard());
    island->collapseExplicitly();
    EXPECT_FALSE(island->wantsKeyboard());
    settle();

    // Open on another tab and settled: the tab changes and the keyboard is taken at once.
    island->togglePanel();
    settle();
    island->uiState().tab().setSelectedTab(IslandTab::home);
    clipboard.onHotkey();
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::clipboard);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    // Changing the tab of an open island starts no panel move, so the wish for the keyboard has
    // nothing to wait for.
    EXPECT_FALSE(island->movesPending());
    EXPECT_FALSE(island->wantsKeyboard());
    // Four presses, three counted uses: two opened the compact island and one changed the tab. The
    // press that closed the island on its own tab is not counted.
    EXPECT_EQ(usage.events.size(), 3u);
}

TEST_F(IslandInputsTest, DictationKeepsTheIslandOpenWhileItListens) {
    makeIsland();
    ASSERT_TRUE(dictation.onListeningChanged);
    // Collapsing sets the hover suppression even on an island that is already compact, which gives
    // the next step something to lift.
    island->collapseExplicitly();
    ASSERT_TRUE(island->hoverSuppressed());
    dictation.onListeningChanged(true);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_NE(lastApply().find("dictate=true"), std::string::npos);
    EXPECT_FALSE(island->hoverSuppressed()) << "listening lets hover open the island again";
    EXPECT_FALSE(island->uiState().keyboard().holdDictationThroughCollapse());
    settle();

    dictation.onListeningChanged(false);
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    EXPECT_NE(lastApply().find("dictate=false"), std::string::npos);
    EXPECT_TRUE(island->uiState().keyboard().holdDictationThroughCollapse())
        << "the view stays while the island closes";
}

TEST_F(IslandInputsTest, ScrubbingOpensTheIslandAndARepeatedValueChangesNothing) {
    makeIsland();
    ASSERT_TRUE(media.onScrubbingChanged);
    // Building the island may apply as well, so the counts below are taken relative to this one.
    const int before = island->applyCount();
    media.onScrubbingChanged(true);
    EXPECT_EQ(island->applyCount(), before + 1);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_NE(lastApply().find("scrub=true"), std::string::npos);
    media.onScrubbingChanged(true);
    // The second `true` is no change, so the count stays at one above the start; the `false` after
    // it makes it two.
    EXPECT_EQ(island->applyCount(), before + 1);
    media.onScrubbingChanged(false);
    EXPECT_EQ(island->applyCount(), before + 2);
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
}

TEST_F(IslandInputsTest, TheNeighboursForgetTheIslandWhenItGoes) {
    makeIsland();
    ASSERT_TRUE(clipboard.onHotkey);
    ASSERT_TRUE(dictation.onListeningChanged);
    island.reset();
    // The fakes outlive the island here, and a callback left set would call into a destroyed
    // controller. Each one must therefore be empty after the reset.
    EXPECT_FALSE(clipboard.onHotkey);
    EXPECT_FALSE(dictation.onListeningChanged);
    EXPECT_FALSE(media.onScrubbingChanged);
}

TEST_F(IslandInputsTest, AChangeOfTheMotionSettingReachesThePanelAndApply) {
    ReduceMotion setting;
    // Must be set before makeIsland(), which hands both the setting and its reader to the
    // controller.
    motion = &setting;
    makeIsland();
    const int before = island->applyCount();
    // The reader's answer changes before the signal goes out, so the reader and the value the
    // signal carries agree whichever of them is used.
    reduce = true;
    emit setting.changed(true);
    EXPECT_EQ(island->applyCount(), before + 1);
    const PanelTransitionConfiguration& calm = island->panel()->transitionConfiguration;
    EXPECT_EQ(calm.openingAnimation, PanelAnimation::easeInOut(0.3));
    EXPECT_EQ(calm.closingAnimation, PanelAnimation::easeInOut(0.25));
    reduce = false;
    emit setting.changed(false);
    EXPECT_EQ(island->applyCount(), before + 2);
    // Switching the setting off has to bring the spring back, so the configuration is read from
    // the panel once more.
    EXPECT_EQ(island->panel()->transitionConfiguration.openingAnimation, PanelAnimation::spring(0.4, 1.0));
}

TEST_F(IslandInputsTest, AChangeOfTheSurfaceRepinsTheWindowAndReachesApply) {
    IslandAppearance look(*defaults);
    environment.appearance = &look;
    makeIsland();
    island->togglePanel();
    settle();
    PanelWindow* window = island->panel()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(Theme::colorScheme(window), ColorScheme::dark);
    const int before = island->applyCount();
    look.setSurface(IslandSurface::lightGlass);
    EXPECT_EQ(island->applyCount(), before + 1);
    EXPECT_EQ(Theme::colorScheme(window), ColorScheme::light) << "light glass on the open island";
    // The open island stands on the chosen surface, and its window fills its outline with it.
    const SurfaceFill glass = background(IslandSurface::lightGlass, island->panel()->compositorRuns());
    // QColor stores its channels at its own precision. Building the expected colour through QColor
    // too lets the two be compared exactly.
    const QColor open = QColor::fromRgbF(float(glass.red), float(glass.green), float(glass.blue), float(glass.alpha));
    EXPECT_EQ(island->panel()->backgroundStyle().color(), open);
    EXPECT_EQ(window->fill(), open);
    // Closed, the island is dark and black on any surface.
    island->togglePanel();
    settle();
    EXPECT_EQ(Theme::colorScheme(island->panel()->window()), ColorScheme::dark);
    EXPECT_EQ(island->panel()->backgroundStyle().color(), QColor(Qt::black));
    look.setSurface(IslandSurface::black);
    // Three applies since the count was taken: the change to light glass, the toggle that closed
    // the island, and this change to black. A change of surface is applied on the closed island as
    // well, although its look stays dark.
    EXPECT_EQ(island->applyCount(), before + 3);
}

}  // namespace
