// The island's moves, wake-ups, frame checks and completion ticks in process: the real agent model
// over a real bridge server, fakes for every neighbour, a clock and panel waits moved by hand.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWindow>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/CompactSides/CompactGlyphs.hpp"
#include "CorvaneApp/CompactSides/CompactSides.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/SocketPath.hpp"
#include "Support/HookRunner.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Island/IslandMovesFixture.hpp"
#include "Support/Island/IslandTestBase.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// A calendar without a coming event, so it puts no countdown on the island. It counts how often
// the picked day is cleared, which tells a reset from no reset.
struct Calendar final : IslandCalendar {
    bool hasGlanceEvent() const override { return false; }
    void clearPickedDay() override { ++cleared; }
    int cleared = 0;
};

// Keeps each call in order, repeats included, so back() is the last visibility the island told.
struct Stats final : IslandSystemStats {
    void setPanelVisible(bool visible) override { calls.push_back(visible); }
    std::vector<bool> calls;
};

struct Sound final : IslandSoundWidget {
    bool isEnabled() const override { return enabled; }
    bool panelVisible() const override { return visible; }
    void setPanelVisible(bool value, int64_t sourceCount) override {
        // Records a count just on the change from hidden to visible. A repeated true adds nothing,
        // so the list's size is the number of openings.
        if (value && !visible) openings.push_back(sourceCount);
        visible = value;
    }
    bool enabled = true;
    bool visible = false;
    // The source count told at each opening.
    std::vector<int64_t> openings;
};

struct Mixer final : IslandAppVolume {
    // Honours the caller's limit as a real mixer would: with five shown and a limit of four it
    // answers four.
    int64_t shownSlots(int64_t limit) const override { return std::min(shown, limit); }
    int64_t shown = 0;
};

// The two optionals work apart: a change date opens the route window, and a level makes the output
// count as one more sound source.
struct Output final : IslandAudioOutput {
    std::optional<Date> routeChangedAt() const override { return changed; }
    std::optional<float> volume() const override { return level; }
    bool isMuted() const override { return false; }
    std::optional<std::string> currentDeviceName() const override { return std::nullopt; }
    AudioOutputDevice::Transport currentTransport() const override { return AudioOutputDevice::Transport::unknown; }
    std::optional<Date> changed;
    std::optional<float> level;
};

// The pause date doubles as the sign that a player exists, so resetting it takes away both the
// player and the pause window.
struct Media final : IslandMedia {
    bool hasPlayer() const override { return paused.has_value(); }
    bool islandPlaying() const override { return false; }
    std::optional<Date> islandPausedAt() const override { return paused; }
    void cancelScrub() override {}
    std::optional<Date> paused;
};

// Changing a field tells nobody. A test must call apply() or the onChange callback for the island
// to notice.
struct Controls final : IslandSystemControls {
    bool isAwake() const override { return false; }
    bool isHeldForAgents() const override { return false; }
    std::optional<Date> stoppedByCutoffAt() const override { return stopped; }
    int64_t stoppedCutoff() const override { return 3; }
    void agentsWorking(bool) override {}
    bool isOffline() const override { return offline; }
    std::optional<Date> stopped;
    bool offline = false;
};

struct Agents final : IslandAgentsWidget {
    bool isEnabled() const override { return enabled; }
    std::optional<std::string> gateHotkeyName() const override { return std::nullopt; }
    bool enabled = true;
};

// The glance and its date are separate, so a test can give a date with a glance that is not ready,
// or drop the glance and leave the date.
struct Notes final : IslandCallNotes {
    std::optional<CallNotesGlance> glance() const override { return shown; }
    std::optional<Date> glanceAt() const override { return at; }
    std::optional<CallNotesGlance> shown;
    std::optional<Date> at;
};

// A player whose wave the island may show; it keeps what it was told.
struct PlayingMedia final : IslandMedia {
    bool hasPlayer() const override { return true; }
    bool islandPlaying() const override { return playing; }
    std::optional<Date> islandPausedAt() const override { return std::nullopt; }
    void cancelScrub() override {}
    void setWaveShown(bool shown) override { told.push_back(shown); }
    bool playing = true;
    std::vector<bool> told;
};

struct MeetingCalendar final : IslandCalendar {
    bool hasGlanceEvent() const override { return soon; }
    bool soon = false;
};

// Adds nothing to the moves fixture but its own suite name and a base for the completion tick
// tests below.
class IslandTransitionsTest : public IslandMovesTest {};

TEST_F(IslandTransitionsTest, TheMediaHearsWhetherTheClosedIslandShowsItsWave) {
    PlayingMedia media;
    MeetingCalendar calendar;
    environment.media = &media;
    environment.calendar = &calendar;
    makeIsland();
    settle();
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    // Starting up says exactly one word, true, even though the island was both built and settled
    // by then.
    EXPECT_EQ(media.told, std::vector<bool>{true});
    struct Step {
        const char* name;
        std::function<void()> act;
        bool shown;
    };
    // The steps come in pairs, the second undoing the first, so the expected answer flips at every
    // step. A missed or doubled word therefore shows in the count at the end.
    const std::vector<Step> steps{
        {"opened", [&] { island->togglePanel(); }, false},   {"closed", [&] { island->togglePanel(); }, true},
        {"countdown", [&] { calendar.soon = true; }, false}, {"no countdown", [&] { calendar.soon = false; }, true},
        {"paused", [&] { media.playing = false; }, false},   {"playing", [&] { media.playing = true; }, true},
        {"no screen", [&] { screens.clear(); }, false},      {"screen back", [&] { screens = {testScreen()}; }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        clock->advance(1);
        // The fakes change without a signal, so the recompute is asked for by hand. For the two
        // toggles it is an extra one that must not add a word.
        island->apply();
        settle();
        ASSERT_FALSE(media.told.empty());
        EXPECT_EQ(media.told.back(), step.shown);
    }
    // Told only on a change: one word per step after the first.
    EXPECT_EQ(media.told.size(), steps.size() + 1);
    island.reset();  // before the fakes it listens to
}

// A picture of the screen closes the open island first: the picture starts only on a later turn,
// once the island has closed, and while it is held the pointer cannot open it again; dropping the
// hold gives the pointer back.
TEST_F(IslandTransitionsTest, ClearingTheScreenClosesTheIslandBeforeThePictureAndHoldsItClosed) {
    makeIsland();
    settle();
    island->togglePanel();
    settle();
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    std::optional<IslandPresentation> whenReady;
    bool ready = false;
    // The returned hold is what keeps the island closed, so it must be kept in a variable;
    // dropping it ends the hold. The callback notes the presentation at the moment it runs, not
    // after the wait.
    auto hold = island->clearScreen([&] {
        ready = true;
        whenReady = island->applied();
    });
    EXPECT_FALSE(ready) << "never inside the call";
    // The hold counts from the call itself, before the closing move has run or the callback has
    // fired.
    EXPECT_TRUE(island->screenHeldClear());
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return ready; }));
    EXPECT_EQ(whenReady, IslandPresentation::compact);
    EXPECT_EQ(island->panel()->state(), PanelState::compact);
    EXPECT_FALSE(traceLines("screen clear for a picture: closed").empty());
    // The pointer leaving and coming back does not open it while the hold lasts.
    EXPECT_TRUE(island->hoverSuppressed());
    // Lifting the suppression has no effect while the hold lasts. The same call after the hold is
    // dropped does work, which shows that it was the hold that kept the pointer out.
    island->liftHoverSuppression();
    EXPECT_TRUE(island->hoverSuppressed());
    hold.reset();
    EXPECT_FALSE(island->screenHeldClear());
    island->liftHoverSuppression();
    EXPECT_FALSE(island->hoverSuppressed());

    // Already closed: the picture still starts on a later turn, and a stuck move cannot keep it
    // waiting past a second.
    bool again = false;
    auto second = island->clearScreen([&] { again = true; });
    EXPECT_FALSE(again);
    // The hand-moved clock is not advanced here, so the callback must come from the event loop's
    // own turns.
    ASSERT_TRUE(test::waitUntil([&] { return again; }));
    second.reset();
    island.reset();
}

// The notes' glance shows right of the housing for its eight seconds; then the side goes back to
// the width it had before, leaving nothing of the glance behind.
TEST_F(IslandTransitionsTest, TheNotesGlanceShowsItsSecondsAndLeavesNoSliver) {
    Notes notes;
    environment.callNotes = &notes;
    makeIsland();
    settle();
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    // The cast also proves that the trailing content is the real compact side and not some other
    // widget.
    auto* side = qobject_cast<IslandCompactTrailingView*>(island->panel()->compactTrailingContent());
    ASSERT_NE(side, nullptr);
    const int before = side->sizeHint().width();
    EXPECT_TRUE(side->slot().is<CompactSlot::Empty>());
    // Nothing to draw takes no room at all.
    EXPECT_EQ(before, 0);

    // The ready glance carries two to-dos, and its date is the clock's present time, so its whole
    // display time still lies ahead.
    notes.shown = CallNotesGlance{CallNotesGlance::Ready{2}};
    notes.at = clock->now();
    island->apply();
    settle();
    ASSERT_TRUE(side->slot().is<CompactSlot::CallNotes>());
    EXPECT_EQ(side->accessibleName(), QStringLiteral("Call notes ready, 2 to-dos"));
    // The margin of 40 over the former width of zero rules out a side that changed its slot but
    // kept a sliver of room.
    EXPECT_GT(side->sizeHint().width(), before + 40);

    // Goes a tenth of a second past the end without calling apply(): the recompute that empties
    // the side has to come from the island's own timer.
    clock->advance(CompactIsland::notesReadyDuration + 0.1);
    settle();
    EXPECT_TRUE(side->slot().is<CompactSlot::Empty>());
    EXPECT_EQ(side->sizeHint().width(), before);
    EXPECT_EQ(island->panel()->compactTrailingContent()->sizeHint(), QSize(0, 0));
    // The glyph widget itself stays; what must be gone is the glance it held, or it could still
    // draw or measure it.
    ASSERT_NE(side->trailingGlyph(), nullptr);
    EXPECT_EQ(side->trailingGlyph()->notesGlance(), nullptr);
    // The island's own width follows.
    const std::vector<std::string> widths = traceLines("widths lead=");
    ASSERT_FALSE(widths.empty());
    EXPECT_NE(widths.back().find(" trail=8.0 "), std::string::npos) << widths.back();
    // Compares the first and last width lines up to "  kit=", so the island's widths must be back
    // where they began while the rest of the line may differ.
    EXPECT_EQ(widths.front().substr(0, widths.front().find("  kit=")),
              widths.back().substr(0, widths.back().find("  kit=")))
        << ::testing::PrintToString(widths);
    island.reset();
}

TEST_F(IslandTransitionsTest, QuickTogglesRunOneMoveAtATimeAndSkipTheSupersededOne) {
    makeIsland();
    settle();
    // Starting up has traced moves already; their number is taken here so that they can be cut off
    // below.
    const std::size_t before = traceLines("kit → ").size();
    // The three toggles ask for expanded, compact and expanded within 0.2 s, while the first move
    // still runs. The compact request waits, and the third replaces it before its turn comes.
    island->togglePanel();
    clock->advance(0.1);
    island->togglePanel();
    clock->advance(0.1);
    island->togglePanel();
    settle();
    clock->advance(2);
    std::vector<std::string> moves = traceLines("kit → ");
    moves.erase(moves.begin(), moves.begin() + std::ptrdiff_t(before));
    // Five lines cover three requests: begin and done for the first, one skip for the second,
    // begin and done for the third. Two moves running at once would mix up this order.
    ASSERT_EQ(moves.size(), 5u) << ::testing::PrintToString(moves);
    EXPECT_EQ(moves[0].rfind("kit → expanded begins  kitWas=compact  screen=test notched=false", 0), 0u) << moves[0];
    EXPECT_EQ(moves[1].rfind("kit → expanded done in ", 0), 0u) << moves[1];
    EXPECT_EQ(moves[2], "kit → compact SKIPPED, superseded by expanded");
    // The last request still runs although the kit is expanded already, so kitWas and the target
    // are the same.
    EXPECT_EQ(moves[3].rfind("kit → expanded begins  kitWas=expanded", 0), 0u) << moves[3];
    EXPECT_EQ(moves[4].rfind("kit → expanded done in ", 0), 0u) << moves[4];
    EXPECT_NE(moves[4].find("kitNow=expanded  win #"), std::string::npos) << moves[4];
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_EQ(island->panel()->state(), PanelState::expanded);
    EXPECT_FALSE(island->movesPending());
}

TEST_F(IslandTransitionsTest, TheConversionGateStaysUpUntilAQuarterSecondAfterTheKitSettles) {
    makeIsland();
    settle();
    clock->advance(1);
    // Showing and ending the question back to back queues two moves. The converting flag has to
    // cover both, not end with the first.
    island->showCrashQuestion(false);
    EXPECT_TRUE(island->uiState().keyboard().panelConverting());
    island->endCrashQuestion(false);
    EXPECT_TRUE(island->uiState().tab().crashQuestionLeaving());
    settle();  // both moves reach the kit; the gate's end is armed by the last
    EXPECT_TRUE(island->uiState().keyboard().panelConverting());
    // The quarter second counts from the settled kit: at 0.24 s both flags still hold, and the
    // next 0.02 s reaches 0.26 s, past the end.
    clock->advance(0.24);
    EXPECT_TRUE(island->uiState().keyboard().panelConverting());
    EXPECT_TRUE(island->uiState().tab().crashQuestionLeaving());
    clock->advance(0.02);
    EXPECT_FALSE(island->uiState().keyboard().panelConverting());
    EXPECT_FALSE(island->uiState().tab().crashQuestionLeaving());
}

TEST_F(IslandTransitionsTest, ClosingToHiddenResetsWhatAShrinkResetsAndOpeningFromHiddenDoesNot) {
    Calendar calendar;
    Stats stats;
    environment.calendar = &calendar;
    environment.systemStats = &stats;
    // The capture must exist before the island is made, so that no moment is logged ahead of it.
    LogCapture log;
    makeIsland();
    settle();
    island->togglePanel();
    settle();
    EXPECT_EQ(stats.calls.back(), true);
    EXPECT_EQ(logCount(log, "moment", "islandOpened"), 1u);
    // Set by hand so that the reset can be seen: without it the flag could be false at the end for
    // lack of ever being true.
    island->uiState().tab().setAskingYou(true);
    // The screen goes away: the island has nowhere to be.
    screens.clear();
    island->apply();
    settle();
    EXPECT_EQ(island->applied(), IslandPresentation::hidden);
    EXPECT_EQ(island->panel()->state(), PanelState::hidden);
    EXPECT_EQ(logCount(log, "moment", "islandClosed"), 1u);
    EXPECT_EQ(calendar.cleared, 1);
    EXPECT_FALSE(island->uiState().tab().askingYou());
    EXPECT_EQ(stats.calls.back(), false);

    // Back from hidden is a growth: nothing is reset, nothing is announced.
    island->collapseExplicitly();
    // Raised again so that a wrong reset on the way back would show as false. The calendar's count
    // staying at one checks the same for the picked day.
    island->uiState().tab().setAskingYou(true);
    screens = {testScreen()};
    clock->advance(1);
    island->apply();
    settle();
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
    EXPECT_EQ(calendar.cleared, 1);
    EXPECT_TRUE(island->uiState().tab().askingYou());
    EXPECT_EQ(logCount(log, "moment", "islandClosed"), 1u);
    EXPECT_EQ(logCount(log, "moment", "islandOpened"), 1u);
    island.reset();  // before the fakes it listens to
}

// The tabs are drawn ahead of their first visit only while the island stands still out of sight:
// not in the frames of a move, nor while the island is open.
TEST_F(IslandTransitionsTest, TabsAreDrawnAheadOnlyOnceTheIslandStandsStillOutOfSight) {
    makeIsland();
    settle();
    island->togglePanel();
    settle();
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    // Open: nothing is drawn ahead.
    island->warmUpTabs();
    // Gives queued work its chance to run; without this the zero below would prove nothing about
    // drawing put off to a later turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(traceCount("drawn out of sight"), 0u);

    // Closing: out of sight already, but the move's frames come first.
    island->togglePanel();
    // The toggle has changed the state but its move is still pending. This is the moment at which
    // the island is no longer open and yet not standing still.
    ASSERT_TRUE(island->movesPending());
    island->warmUpTabs();
    QCoreApplication::processEvents();
    EXPECT_EQ(traceCount("drawn out of sight"), 0u);
    settle();
    // The test does not ask for the warm-up again after the move, so it must come by itself once
    // the island has settled.
    ASSERT_TRUE(waitUntil([&] { return traceCount("tab home drawn out of sight") > 0; }));
    // One more turn of the loop, so that a second drawing of the same tab would be caught by the
    // exact count.
    QCoreApplication::processEvents();
    EXPECT_EQ(traceCount("tab home drawn out of sight"), 1u);
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
}

TEST_F(IslandTransitionsTest, OpeningTellsTheSoundWidgetItsSourceCountOnce) {
    struct Case {
        int64_t shown;
        std::optional<float> volume;
        int64_t expected;
    };
    // The expected count is the mixer's slots plus one when the output has a volume: 2 slots with
    // 0.5 give 3, 2 without give 2, 4 with it give 5, and none at all gives 0.
    for (const Case& c : {Case{2, 0.5f, 3}, Case{2, std::nullopt, 2}, Case{4, 0.5f, 5}, Case{0, std::nullopt, 0}}) {
        SCOPED_TRACE(testing::Message() << c.shown << " " << c.volume.has_value());
        Sound sound;
        Mixer mixer;
        mixer.shown = c.shown;
        Output output;
        output.level = c.volume;
        environment.sound = &sound;
        environment.appVolume = &mixer;
        environment.audioOutput = &output;
        makeIsland();
        island->togglePanel();
        // There is no settling in between: the widget must be told within the toggle, not when the
        // move ends.
        EXPECT_TRUE(sound.visible);
        EXPECT_EQ(sound.openings, std::vector<int64_t>{c.expected});
        // While it stays open nothing new is told.
        mixer.shown = 0;
        // The mixer now shows nothing, yet this recompute must not send a new count, as the panel
        // never closed.
        island->apply();
        EXPECT_EQ(sound.openings.size(), 1u);
        island->togglePanel();
        EXPECT_FALSE(sound.visible);
        // The fakes live for one round of the loop, and the environment points at them. The island
        // has to go before they do.
        island.reset();
    }
}

TEST_F(IslandTransitionsTest, EachTimeWindowBringsExactlyOneRecomputeAtItsEnd) {
    Sound sound;
    Output output;
    Media media;
    Controls controls;
    Agents agents;
    Notes notes;
    environment.sound = &sound;
    environment.audioOutput = &output;
    environment.media = &media;
    environment.systemControls = &controls;
    environment.agents = &agents;
    environment.callNotes = &notes;
    struct Case {
        const char* name;
        double length;
        std::function<void(Date)> open;
    };
    // Each case gives the window's length in seconds and a way to open it at a chosen time.
    const std::vector<Case> cases{{"route", 2, [&](Date at) { output.changed = at; }},
                                  {"media", 900, [&](Date at) { media.paused = at; }},
                                  {"keep awake", 30, [&](Date at) { controls.stopped = at; }},
                                  {"call notes", 8,
                                   [&](Date at) {
                                       notes.shown = CallNotesGlance{CallNotesGlance::Ready{2}};
                                       notes.at = at;
                                   }},
                                  // Last: the usage notice stays in the session model.
                                  {"usage", 30, [&](Date at) {
                                       // The level is 90 and the snapshot stands at 96, so the
                                       // check raises a notice. The limit's own reset lies an hour
                                       // after the snapshot, far beyond the notice's 30 seconds.
                                       model->usageAlerts().setLevel(90);
                                       UsageSnapshot snapshot;
                                       snapshot.fiveHour = RateLimitWindow{96, at.addingSeconds(3600)};
                                       snapshot.capturedAt = at;
                                       // An ASSERT inside a void lambda leaves just the lambda;
                                       // the loop would go on after it with the failure recorded.
                                       ASSERT_TRUE(model->usageAlerts().check(snapshot, true, at));
                                   }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeIsland();
        settle();
        // The window opened 1.5 s ago.
        c.open(clock->now().addingSeconds(-1.5));
        // The fakes do not announce the change, so this recompute is what lets the island see the
        // open window and arm its end. The count is taken after it.
        island->apply();
        const int applies = island->applyCount();
        // Stops 0.01 s before the end. For the route, 2 s long and opened 1.5 s ago, that is 0.49
        // s from now, and the next step of 0.02 s crosses the end at 0.5 s.
        clock->advance(c.length - 1.5 - 0.01);
        EXPECT_EQ(island->applyCount(), applies);
        clock->advance(0.02);
        EXPECT_EQ(island->applyCount(), applies + 1);
        // Longer than the longest window, 900 s, so a timer that armed itself again would show up
        // as an extra recompute.
        clock->advance(1000);
        EXPECT_EQ(island->applyCount(), applies + 1);
        island.reset();
        // Closes this round's window, or its end could bring a recompute into the next case and
        // spoil the count.
        output.changed.reset();
        media.paused.reset();
        controls.stopped.reset();
        notes.shown.reset();
    }
}

TEST_F(IslandTransitionsTest, TheMascotLooksLostAndFadedWhileTheSystemControlsReachNoNetwork) {
    Controls controls;
    environment.systemControls = &controls;
    makeIsland();
    settle();
    // Looks the glyph up afresh each time instead of keeping a pointer, since a recompute may
    // replace the side's content. Gives null when there is no leading side.
    const auto glyph = [&]() -> CompactLeadingGlyph* {
        QWidget* side = island->panel()->compactLeadingContent();
        return side ? side->findChild<CompactLeadingGlyph*>() : nullptr;
    };
    ASSERT_TRUE(glyph());
    // Checked first, because the face tells something about the picture only while the slot draws
    // the mascot.
    ASSERT_TRUE(CompactLeadingGlyph::drawsMascot(glyph()->slot()));
    EXPECT_FALSE(glyph()->face().isDimmed);

    controls.offline = true;
    // The island installs this callback when it is made. Calling an empty one would throw, so it
    // is checked before use.
    ASSERT_TRUE(controls.onChange);
    controls.onChange();
    // Read right after the callback, without settling: the face must change within the call.
    const MascotFace offline = glyph()->face();
    EXPECT_TRUE(offline.isDimmed);
    EXPECT_EQ(offline.expression, MascotExpression::confused);
    EXPECT_EQ(offline.motion, MascotMotion::still);

    controls.offline = false;
    controls.onChange();
    EXPECT_FALSE(glyph()->face().isDimmed);
    // Coming back online must clear the expression as well as the fading, not one of them alone.
    EXPECT_NE(glyph()->face().expression, MascotExpression::confused);
    island.reset();  // before the fakes it listens to
}

TEST_F(IslandTransitionsTest, NotesStillBeingWrittenOrSwitchedOffMeetingsOrADisabledAgentsWidgetOpenNoWindow) {
    Notes notes;
    Agents agents;
    environment.callNotes = &notes;
    environment.agents = &agents;
    makeIsland();
    // The date is set through all the cases below, so it is the kind of glance and the meetings
    // setting that decide whether it counts.
    notes.at = clock->now();
    notes.shown = CallNotesGlance{CallNotesGlance::Writing{}};
    EXPECT_EQ(island->callNotesReadyAt(), std::nullopt);
    notes.shown = CallNotesGlance{CallNotesGlance::Later{}};
    // A glance put off for later counts as ready too and gives the notes' own date, while one
    // still being written gives none.
    EXPECT_EQ(island->callNotesReadyAt(), notes.at);
    defaults->set("meetings.enabled", false);
    EXPECT_EQ(island->callNotesReadyAt(), std::nullopt);
    defaults->set("meetings.enabled", true);
    // Switching the setting back on brings the same date back, so the setting hides the window and
    // does not use it up.
    EXPECT_EQ(island->callNotesReadyAt(), notes.at);

    // Takes the notes away so that their window cannot bring a recompute; what remains is the
    // usage notice with the agents widget disabled.
    notes.shown.reset();
    agents.enabled = false;
    model->usageAlerts().setLevel(90);
    UsageSnapshot snapshot;
    snapshot.fiveHour = RateLimitWindow{96, clock->now().addingSeconds(3600)};
    snapshot.capturedAt = clock->now();
    // The model does raise the notice. The silence that follows is therefore due to the disabled
    // widget and not to a missing notice.
    ASSERT_TRUE(model->usageAlerts().check(snapshot, true, clock->now()));
    island->apply();
    const int applies = island->applyCount();
    // Well past the 30 seconds a usage notice lasts, so an armed end would have been counted.
    clock->advance(100);
    EXPECT_EQ(island->applyCount(), applies);
    island.reset();
}

TEST_F(IslandTransitionsTest, TheDragHintShowsOnlyForAFileHeldOverAClosedIslandUnderATopPanel) {
    // Must be set before makeIsland(), which builds the island with or without the hint.
    withHint = true;
    makeIsland();
    settle();
    // A hint that was not shown is not hidden at start either, so there is no call at all.
    EXPECT_TRUE(hintCalls.empty());
    island->uiState().drop().setFileInHand(true);
    island->apply();
    ASSERT_EQ(hintCalls.size(), 1u);
    EXPECT_EQ(hintCalls.back(), "show test");
    fullScreen = true;
    island->apply();
    EXPECT_EQ(hintCalls.back(), "hide");
    fullScreen = false;
    island->apply();
    EXPECT_EQ(hintCalls.back(), "show test");
    island->togglePanel();
    // Opening hides the hint within the toggle, and closing shows it again, as the file is still
    // in hand.
    EXPECT_EQ(hintCalls.back(), "hide");
    island->togglePanel();
    EXPECT_EQ(hintCalls.back(), "show test");
    // The open drop box hides it too: the pointer's tests open a real box for that.
    // A screen without a top panel: the hint does not show, and a hidden hint is not hidden again.
    ScreenFacts bare = testScreen();
    // When the visible frame equals the whole frame, nothing is reserved at the top, and that is
    // how a screen without a top panel looks here.
    bare.visibleFrame = bare.frame;
    screens = {bare};
    island->apply();
    EXPECT_EQ(hintCalls.back(), "hide");
    // Counts the calls instead of reading the last one: a second "hide" would look the same in
    // back() but still make the list longer.
    const std::size_t calls = hintCalls.size();
    island->apply();
    EXPECT_EQ(hintCalls.size(), calls);
    // Letting go of the file is another reason to hide, and it too stays silent because the hint
    // is hidden already.
    island->uiState().drop().setFileInHand(false);
    island->apply();
    EXPECT_EQ(hintCalls.size(), calls);
}

TEST_F(IslandTransitionsTest, AReleaseWhileThePanelIsNotKeyWritesNothing) {
    makeIsland();
    settle();
    // The island is compact here, so there is no keyboard to give back. The second on the clock
    // lets any delayed release run before the trace is counted.
    island->collapseExplicitly();
    clock->advance(1);
    EXPECT_EQ(traceCount("releaseKeyboard"), 0u);
}

// A session's turn as Claude Code reports it through the real corvane-hook.
class CompletionTickTest : public IslandTransitionsTest {
protected:
    // Runs the hook program to its end with the event as JSON. Extra fields are merged last, so
    // they add to the body or replace a field of the same name. A failed ASSERT leaves this helper
    // but not its caller.
    void hook(const std::string& id, const std::string& event, nlohmann::json extra = nlohmann::json::object()) {
        const auto project = home.root() / "project";
        std::filesystem::create_directories(project);
        nlohmann::json body{{"session_id", id}, {"hook_event_name", event}, {"cwd", project.string()}};
        body.update(extra);
        auto run = HookRun::start(event, body.dump(), project);
        ASSERT_TRUE(waitUntil([&] { return run.finished(); }, 10s)) << event;
    }
    // Points into the model's own map, or gives null for an unknown id. Callers look it up again
    // on each poll instead of keeping a pointer across events.
    const AgentSession* session(const std::string& id) const {
        const auto found = model->state().sessions.find(id);
        return found == model->state().sessions.end() ? nullptr : &found->second;
    }
    void runTurn(const std::string& id) {
        hook(id, "SessionStart", {{"source", "startup"}});
        // The session must exist before the next step, whose wait reads through the pointer
        // without a null check.
        ASSERT_TRUE(waitUntil([&] { return session(id) != nullptr; }, 10s));
        hook(id, "UserPromptSubmit", {{"prompt", "tidy the build"}});
        ASSERT_TRUE(waitUntil([&] { return session(id)->status == SessionStatus::running; }, 10s));
    }
    void finishTurn(const std::string& id) {
        // The turn count is read before the stop is sent, so the wait sees the rise even if the
        // event lands at once. The session must already exist.
        const int64_t turns = session(id)->turns;
        hook(id, "Stop");
        ASSERT_TRUE(waitUntil([&] { return session(id)->turns > turns; }, 10s));
        // The model knows about the finished turn by now; this lets queued work reach the island
        // before the caller looks at it.
        QCoreApplication::processEvents();
    }
    // A member of the derived fixture is destroyed before those of its bases, the island among
    // them. That is why the tests here reset the island themselves before they end.
    Agents agents;
};

TEST_F(CompletionTickTest, AFinishedTurnAnnouncesItselfAndTicksTheCompactIslandForThreeSeconds) {
    environment.agents = &agents;
    LogCapture log;
    makeIsland();
    settle();
    // The log names a session by the first eight characters of its id, here 7d0c4f2a.
    const std::string id = "7d0c4f2a-91be-4a53-8f0e-3c1d2e5b6a70";
    runTurn(id);
    // A running turn alone must not tick; the tick belongs to its end.
    EXPECT_FALSE(island->uiState().tab().completionTick());
    finishTurn(id);
    EXPECT_EQ(logCount(log, "moment", "M4 agentFinished · 7d0c4f2a idle"), 1u);
    EXPECT_TRUE(island->uiState().tab().completionTick());
    ASSERT_FALSE(traceLines("slots  ").empty());
    EXPECT_EQ(traceLines("slots  ").back().rfind("slots  leading=completionTick", 0), 0u)
        << traceLines("slots  ").back();
    // Another turn 2 s later starts the 3 s again.
    clock->advance(2);
    hook(id, "UserPromptSubmit", {{"prompt", "and the tests"}});
    ASSERT_TRUE(waitUntil([&] { return session(id)->status == SessionStatus::running; }, 10s));
    finishTurn(id);
    // The first tick would have ended at 3 s. The second turn ends at 2 s on the hand clock and
    // moves that to 5 s, so 4.9 s still ticks and 5.1 s does not.
    clock->advance(2.9);
    EXPECT_TRUE(island->uiState().tab().completionTick());
    clock->advance(0.2);
    EXPECT_FALSE(island->uiState().tab().completionTick());
    // The flag's end must also bring a new choice of slots, or the compact island would go on
    // showing the tick.
    EXPECT_EQ(traceLines("slots  ").back().find("completionTick"), std::string::npos) << traceLines("slots  ").back();
    island.reset();
}

TEST_F(CompletionTickTest, ATurnFinishedMomentsAfterAnAnswerTicksQuietly) {
    environment.agents = &agents;
    LogCapture log;
    makeIsland();
    settle();
    const std::string id = "b3a1e9c4-quiet";
    runTurn(id);
    std::optional<HookDirective> reply;
    {
        nlohmann::json body{{"session_id", id},
                            {"hook_event_name", "PreToolUse"},
                            {"cwd", (home.root() / "project").string()},
                            {"tool_name", "Bash"},
                            {"tool_input", {{"command", "make install"}}}};
        // This hook process does not return at once: it waits for the answer to its permission
        // request. So it is started directly and not through hook(), which would wait for an end
        // that cannot come yet.
        auto held = HookRun::start("PreToolUse", body.dump(), home.root() / "project");
        ASSERT_TRUE(waitUntil([&] { return session(id)->pendingPermission.has_value(); }, 10s));
        // Answering lets the waiting hook finish and leaves the answer's time on the session,
        // which makes the coming end of the turn a quiet one.
        model->resolve(*session(id), PermissionDecision::allowOnce);
        ASSERT_TRUE(waitUntil([&] { return held.finished(); }, 10s));
    }
    ASSERT_TRUE(session(id)->answeredAt.has_value());
    finishTurn(id);
    EXPECT_EQ(logCount(log, "moment", "agentFinished quiet · b3a1e9c4 idle answered moments ago"), 1u);
    // The quiet line also contains "agentFinished", so the "M4" in front is what tells the
    // announced form apart.
    EXPECT_EQ(logCount(log, "moment", "M4 agentFinished"), 0u);
    // Quiet concerns the announcement alone: the compact island still shows its tick.
    EXPECT_TRUE(island->uiState().tab().completionTick());
    island.reset();
}

TEST_F(CompletionTickTest, ASessionSeenForTheFirstTimeNeverTicks) {
    environment.agents = &agents;
    const std::string id = "c0ffee00-first";
    LogCapture log;
    runTurn(id);
    finishTurn(id);
    // The island is made after the turn has ended, so the finished turn is part of the first state
    // it sees and not a change.
    makeIsland();
    EXPECT_FALSE(island->uiState().tab().completionTick());
    EXPECT_EQ(logCount(log, "moment", "agentFinished"), 0u);
    island.reset();
}

TEST_F(CompletionTickTest, OfSessionsFinishingTogetherTheFirstInDisplayOrderTicks) {
    environment.agents = &agents;
    LogCapture log;
    makeIsland();
    settle();
    // The ids sort the opposite way to display order: the session that finishes last has the id
    // that sorts last and is still shown first. A choice made by id would pick the wrong one.
    const std::string early = "aaaaaaaa-first-finished", late = "zzzzzzzz-last-finished";
    runTurn(early);
    runTurn(late);
    // Both turns end between two recomputes.
    model->blockSignals(true);
    finishTurn(early);
    finishTurn(late);
    model->blockSignals(false);
    // The notice of what changed, held back above with the model's signals, reaches the island
    // before its recompute, as both changes do when they land in one batch.
    emit model->sessionsChanged({early, late});
    // Checks the order the test rests on before the recompute, so that a change in sorting fails
    // here with a clear message.
    const std::string front = model->state().ordered().front().id;
    ASSERT_EQ(front, late) << "the later turn comes first in display order";
    // One recompute sees two finished turns and must pick one of them, the first in display order.
    island->apply();
    EXPECT_EQ(logCount(log, "moment", "agentFinished · zzzzzzzz idle"), 1u);
    EXPECT_EQ(logCount(log, "moment", "agentFinished · aaaaaaaa"), 0u);
    // The other one was absorbed: it does not tick later.
    island->apply();
    EXPECT_EQ(logCount(log, "moment", "agentFinished"), 1u);
    island.reset();
}

// An animation without an end that counts the steps Qt's animation timer gives it.
class CountedSteps final : public QAbstractAnimation {
public:
    // In Qt a duration of -1 means the animation runs until it is stopped, so it keeps the
    // animation timer going for the whole test.
    int duration() const override { return -1; }
    int steps = 0;

protected:
    void updateCurrentTime(int) override { ++steps; }
};

// The app's frame beat comes in the timer event that steps the animations: between two of its ticks
// a running animation steps exactly once, however busy the machine, and the beat ends with its task.
TEST(IslandClockTest, TheAppsFrameBeatTicksInStepWithTheAnimationsUntilItsTaskGoes) {
    // The animation timer needs a running Qt application, which these plain tests do not get from
    // a fixture.
    ensureApplication();
    QObject context;
    const std::unique_ptr<IslandClock> clock = IslandClock::eventLoop(&context);
    CountedSteps animation;
    animation.start();
    std::vector<int> seen;
    // The returned task must be kept, as dropping it stops the beat. Each tick notes how many
    // steps the animation has made so far.
    auto beat = clock->everyFrame([&] { seen.push_back(animation.steps); });
    EXPECT_TRUE(seen.empty()) << "the first tick is the timer's";
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 30; }, 20s));
    // Compares neighbours instead of totals, so steps made before the first tick do not matter. A
    // difference of 0 would mean two ticks for one step, and 2 a step without a tick.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i] - seen[i - 1], 1) << "tick " << i;
    beat.reset();
    const std::size_t ticks = seen.size();
    const int steps = animation.steps;
    // The animation has to go on for five more steps, which proves that the timer is alive. The
    // unchanged tick count then shows that the beat itself has ended.
    ASSERT_TRUE(waitUntil([&] { return animation.steps >= steps + 5; }, 20s));
    EXPECT_EQ(seen.size(), ticks);
}

TEST(IslandClockTest, AClockWithoutABeatTicksEveryFrameUntilTheTaskGoes) {
    // Starts at 1000 instead of zero, so the ticks are measured as the distance from that date.
    HandClock clock(Date{1000});
    std::vector<double> ticks;
    auto beat = clock.everyFrame([&] { ticks.push_back(clock.now().secondsSince(Date{1000})); });
    clock.advance(0.05);
    // Three frames fit into 0.05 s and a fourth does not. Tick i falls at i + 1 frame lengths, so
    // nothing ticks at time zero.
    ASSERT_EQ(ticks.size(), 3u);
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], IslandClock::frame * double(i + 1), 1e-9);
    beat.reset();
    // A whole second is room for many more frames, so a task still alive would be noticed.
    clock.advance(1);
    EXPECT_EQ(ticks.size(), 3u);
}

}  // namespace
