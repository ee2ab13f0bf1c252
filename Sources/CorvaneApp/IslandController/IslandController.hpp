#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaneApp/CompactSides/CompactSides.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/IslandController/DragHint.hpp"
#include "CorvaneApp/IslandController/IslandMoves.hpp"
#include "CorvaneApp/IslandController/IslandPointerHost.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/Onboarding/FirstRunRules/FirstRunChain.hpp"
#include "Island/CompactIsland.hpp"
#include "Island/IslandPresentation.hpp"
#include "Sessions/SessionState.hpp"

namespace corvane {

struct NotesBannerSource;

class CompactSide;
class DefaultsStore;
class IslandExpandedContent;
class DesktopPointer;
class HoverTrace;
class IslandPointer;
class ScreenHub;
class IslandPanel;
class Moments;
class PanelTimers;
class PanelWindow;
class PanelWindowLayer;
class ReduceMotion;
class ScreenReaderStatus;
class SpeechSink;
struct CompactIslandInput;
struct CompactSlot;
struct PanelScreen;

// The island's controller: it owns the island's UI state and the panel presenter, listens to every
// model it is given, and turns all of it into one presentation in apply(), the single recompute
// that every change ends in. It keeps the one-off cards' shown and leaving states, pins the island
// open on the agents tab when a request waits and speaks that request to a screen-reader user.
// Main thread only; every callback it hands out holds it through a QPointer.
class IslandController final : public QObject,
                               public OneOffCardHost,
                               public IslandMoveSource,
                               public IslandPointerHost {
    Q_OBJECT
public:
    struct Services {
        IslandEnvironment environment;
        Moments* moments = nullptr;
        // The standard defaults: "notch.hidesIdleStandIn", the seen what's-new version, setup.
        DefaultsStore* defaults = nullptr;
        // The screens and the display settings, read afresh at each use.
        std::function<std::vector<ScreenFacts>()> screens;
        std::function<IslandDisplaySettings()> displaySettings;
        // Whether the front application fills the island's screen.
        std::function<bool()> frontIsFullScreen;
        std::unique_ptr<IslandClock> clock;
        std::unique_ptr<PanelTimers> panelTimers;
        // The window-system layer of the panel; none without a window system.
        PanelWindowLayer* layer = nullptr;
        // Where a waiting request is spoken, only while the screen reader runs; none speaks nothing.
        std::unique_ptr<SpeechSink> speech;
        std::shared_ptr<ScreenReaderStatus> screenReader;
        // The application's widgets, drawn by the open island; none draws an island without widgets.
        const WidgetRegistry* widgets = nullptr;
        // Whether the desktop asks for less motion; none means full motion.
        std::function<bool()> reduceMotion;
        // The desktop's motion setting, heard as it changes; none hears nothing.
        ReduceMotion* motion = nullptr;
        // The hint shown while a file is dragged and the island is closed; none shows nothing.
        std::unique_ptr<DragHint> dragHint;
        // The pointer, drags and the front window anywhere on the desktop; none watches nothing.
        std::shared_ptr<DesktopPointer> desktop;
        ScreenHub* screenHub = nullptr;
        // The loaded picture of the shown track, for the compact island; none draws no picture.
        std::function<QImage()> artwork;
        // Makes what hears the panel's moves (the window self-checks); none makes nothing.
        std::function<std::unique_ptr<IslandMoveListener>(IslandMoveSource&)> moveListener;
        // The island's trace, handed on to its pointer and its views; none traces nothing.
        const HoverTrace* trace = nullptr;
        // What the call notes banner reads of the notes controller; none draws no banner.
        NotesBannerSource* notesBanner = nullptr;
    };

    // Builds the UI state and the panel, wires the models it was given and ends in one apply().
    explicit IslandController(Services services, QObject* parent = nullptr);
    ~IslandController() override;

    void apply() override;
    // Once the island's moves have settled, draws each tab's content once out of sight, so that
    // the first visit of a tab costs its switch no more than a later one.
    void warmUpTabs();
    // The person closed the island: every expand reason and one-off card ends, hover may not
    // reopen it until the pointer leaves.
    void collapseExplicitly();
    // The tray's "Show / Hide Panel": closes an expanded island, else pins it open.
    void togglePanel() override;
    // A click on the compact island: open it pinned, as opened by hand.
    void compactTapped() override;
    // The permission card starts an answer: the panel takes the keyboard while a request waits.
    void takeKeyboardForAnswer();
    // The answer-gate hot key: the agents tab, with a waiting request forward and the keyboard.
    void focusPendingGate();
    // IslandHotkeys.cpp: the clipboard hot key, dictation listening, the media widget's scrubbing.
    void toggleClipboard();
    void takeKeyboardForClipboard();
    void showDictation(bool listening);
    void scrubbingChanged(bool scrubbing);
    // Speaks the waiting request of `sessionID`, or of the focused gate, to a screen-reader user.
    void announceGate(const std::optional<std::string>& sessionID);

    // One-off cards. `remember`: store that the question was asked.
    void presentUsageQuestion(bool remember);
    void presentCrashQuestion(bool remember);
    void endCrashQuestion(bool send);
    void endUsageQuestion(bool share);
    void whatsNewGotIt();
    void endWhatsNew();
    void beginOnboarding(std::shared_ptr<OnboardingModel> model);
    void endOnboarding();
    // Opens the island and keeps it open until the person closes it (setup's "show me").
    void expandSticky();
    // Closes the island for a picture of the screen: `ready` runs on a later turn once the island
    // has closed (after a second at the latest), and the pointer cannot open it again until the
    // hold returned is dropped.
    std::shared_ptr<void> clearScreen(std::function<void()> ready);
    bool screenHeldClear() const { return screenHolds_ > 0; }
    // A new picture of the island for the settings, closed and open, over the live models with a
    // UI state of its own: its tabs and cards never touch the island's, and it takes no keys.
    QWidget* preview(QWidget* parent = nullptr);

    // The first-run chain's view of the island. The launch has stored the "asked" keys already.
    bool hasScreen() const override;
    void showWhatsNew(const WhatsNew::Card& card, bool remembers) override;
    void showUsageQuestion(bool remembered) override;
    void showCrashQuestion(bool remembered) override;

    // Opens the settings window; the delegate sets it.
    std::function<void()> onOpenSettings;
    // Opens the settings at a page by name, revealing a setting when one is named; the delegate
    // sets it.
    std::function<void(const std::string& pane, const std::optional<std::string>& anchor)> onOpenSettingsAt;
    // Each new panel window, for those who handle its events (the open panel's drops).
    std::function<void(PanelWindow&)> onPanelWindow;
    // Builds setup's panel for the open island; the shell sets it, so the island links no setup
    // views. Without it setup's place in the open island stays empty.
    std::function<QWidget*(OnboardingModel& model, double maxContentHeight, std::vector<IslandTab> tabs,
                           std::function<void()> refit, QWidget* parent)>
        makeSetupPanel;

    IslandUiState& uiState() override { return *uiState_; }
    IslandPointer* pointer() const { return pointer_.get(); }
    const IslandEnvironment& environment() const { return env_; }
    std::optional<IslandPresentation> applied() const override { return applied_; }
    bool stickyExpand() const { return stickyExpand_; }
    bool openingByHand() const { return openingByHand_; }
    bool hoverSuppressed() const override { return hoverSuppressed_; }
    bool gateHoldsKeyboard() const { return gateHoldsKeyboard_; }
    bool hotkeyExpand() const { return hotkeyExpand_; }
    bool wantsKeyboard() const { return wantsKeyboard_; }
    // How many times apply() ran.
    int applyCount() const { return applyCount_; }

    // One line on the panel window for the trace: "win=NONE" without one.
    std::string describePanelWindow() const;
    // A compact slot as the trace writes it: its case name and, when it carries values, those
    // values with their labels in parentheses.
    static std::string describe(const CompactSlot& slot);

    // When the last call's notes became ready to glance at: none while meetings are off, without
    // notes, or while the notes are still being written.
    std::optional<Date> callNotesReadyAt() const;
    // Whether a panel move runs or waits; `done` runs once none does (at once when none does).
    bool movesPending() const { return moving_ || !moves_.empty(); }
    void whenMovesSettle(std::function<void()> done) override;

    // What the move listener reads of the island and asks of it.
    IslandPanel* panel() const override { return panel_.get(); }
    std::optional<ScreenFacts> measuredScreen() const override;
    bool glassGround() const override;
    bool reducesMotion() const override;
    IslandClock& clock() override { return *services_.clock; }
    const HoverTrace* trace() const override { return services_.trace; }
    std::vector<IslandTab> tabsShown() const override;
    void standInFullScreen(bool fullScreen) override;

    // What the pointer, hover and drops read of the island and ask of it.
    std::vector<ScreenFacts> screens() const override { return services_.screens(); }
    IslandDisplaySettings displaySettings() const override { return services_.displaySettings(); }
    std::optional<ScreenFacts> targetScreen() const override;
    IslandShelf* shelf() const override { return env_.shelf; }
    Moments* moments() const override { return services_.moments; }
    DefaultsStore* defaults() const override { return services_.defaults; }
    FirstStepsModel* firstSteps() const override { return env_.firstSteps; }
    PanelWindowLayer* layer() const override { return services_.layer; }
    ScreenHub* screenHub() const override { return services_.screenHub; }
    bool topEdgeRevealed() const override { return topEdgeRevealed_; }
    bool hoverKeepsTop() const override { return hoverKeepsTop_; }
    void readFullScreenFrom(std::function<bool()> reading) override;
    bool hasDragHint() const override { return services_.dragHint != nullptr; }
    void setDragHint(std::unique_ptr<DragHint> hint) override { services_.dragHint = std::move(hint); }
    void noteHoverActed(bool acted) override { hoverLastActed_ = acted; }
    void liftHoverSuppression() override {
        if (screenHolds_ == 0) hoverSuppressed_ = false;
    }
    void noteHoveredDuringHotkey() override;
    void setStickyExpand(bool sticky) override { stickyExpand_ = sticky; }
    void setDropBox(std::optional<DropBox::Phase> phase) override { dropBox_ = phase; }
    void setTopEdgeRevealed(bool revealed) override { topEdgeRevealed_ = revealed; }
    void forgetHover() override;
    void peekOpen() override;
    void endHoverOpen() override;
    void releaseAfterDrag() override;
    void syncKeyboardHeld() override;

private:
    struct IslandWindows {
        std::optional<Date> routeAcknowledgement, mediaRetirement, keepAwakeStop, usageNotice, callNotesReady;
        bool anyOpen(Date at) const;
    };

    // apply()'s steps, in the order they run.
    struct Pass;
    void keepClockMoving();
    void followWorkingFolders();
    void followWaitingRequests(Pass& pass);
    void keepSelectedTabShown(Pass& pass);
    void chooseTabWhenOpenedByHand(Pass& pass);
    void collectHolds(Pass& pass);
    void readScreen(Pass& pass);
    void readPointerAtTop(Pass& pass);
    void resolvePresentation(Pass& pass);
    void traceSlots(const Pass& pass);
    void keepClosingDropBox(const Pass& pass);
    void traceApply(const Pass& pass);
    void placeWindows(const Pass& pass);
    void scheduleDeadlines(const Pass& pass);
    void rememberPass(const Pass& pass);
    void tellWaveShown(const Pass& pass);

    void buildPanel();
    // IslandContents.cpp: the open island's content, and the expanded view it makes each time the
    // drop box gives the panel back.
    IslandExpandedContent* makeExpandedContent();
    ExpandedIslandSources expandedSources();
    CompactSideSources compactSources();
    IslandExpandedView* makeExpandedView(QWidget* parent);
    // Without a tab reader of its own, the island reads the visible tabs from the widgets.
    void readTabsFromWidgets();
    // The panel window's activation comes later than the request for it: the keyboard-held flag
    // follows each change.
    void watchKeyboardHolder();
    // Brings the drawn contents up to date with the models: the two sides, and the open island
    // when its screen, the number of sessions or of those waiting changed.
    void refreshContents(IslandPresentation presentation);
    std::vector<bool> enabledWidgets() const;
    void wireModels();
    IslandWindows islandWindows() const;
    CompactIslandInput compactInput() const;
    std::vector<IslandTab> visibleTabs(bool& known) const;
    std::optional<PanelScreen> targetPanelScreen() const;
    void transition(IslandPresentation target);
    void warmUpWhenStill();
    void runNextMove();
    void finishMove(IslandPresentation target, Date began);
    void afterMove(IslandPresentation target);
    void beginConversionGate();
    void endConversionGateSoon();
    void syncPanelMotion(bool growing);
    void transitionSideEffects(std::optional<IslandPresentation> previous, IslandPresentation target);
    // Runs `callback` after `seconds` unless the controller goes first.
    void later(double seconds, std::function<void()> callback);
    void pulseTickOnCompletions();
    void updateDragHint();
    // IslandHotkeys.cpp, IslandObservers.cpp: the hot keys and dictation registered on their
    // neighbours, the look and motion observers; undone before the neighbours outlive the island.
    void wireInputs();
    void unwireInputs();
    // A hot key wants the keyboard: taken now when the island is expanded and no move is under
    // way, else by the move that ends expanded.
    void takeKeyboardWhenSettled();
    void observeLook();
    void applyGround(std::optional<IslandPresentation> presentation);
    bool panelHoldsKeyboard() const;
    void clearLeavingStates();
    void scheduleIslandDeadlines(Date now);
    std::unique_ptr<IslandClock::Task> wake(std::optional<Date> deadline, Date now);
    void releaseKeyboard();
    void adoptRebuiltPanel(std::optional<IslandPresentation> presentation);
    void pinPanelAppearance(std::optional<IslandPresentation> presentation);
    bool usageQuestionDue() const;

    Services services_;
    IslandEnvironment env_;
    std::unique_ptr<IslandUiState> uiState_;
    // The settings' pictures of the island on screen, refreshed with the island.
    std::vector<QPointer<class IslandPreview>> previews_;
    std::unique_ptr<IslandPanel> panel_;
    QPointer<CompactSide> leading_, trailing_;
    QPointer<IslandExpandedView> expanded_;
    QPointer<IslandExpandedContent> content_;
    std::unique_ptr<IslandRegistry> widgetTabs_;
    std::pair<int, int64_t> expandedSessions_;
    // Which widgets were switched on when the open island was last rebuilt, in the registry's order.
    std::vector<bool> expandedWidgets_;
    std::optional<ExpandedIslandScreen> shownMeasures_;
    // Whether the island last acted on a hover; the pointer's handling sets it.
    bool hoverLastActed_ = false;

    bool stickyExpand_ = false;
    bool hoverExpand_ = false;
    bool openingByHand_ = false;
    bool hoverSuppressed_ = false;
    int screenHolds_ = 0;
    bool hotkeyExpand_ = false;
    bool dictationExpand_ = false;
    bool dictationIndicator_ = false;
    bool scrubExpand_ = false;
    bool hoveredSinceHotkey_ = false;
    bool whatsNewRemembers_ = true;
    IslandPresentationRules::LastShown lastShown_;
    bool topEdgeRevealed_ = false;
    bool hoverKeepsTop_ = false;
    std::optional<std::string> lastLoggedSlots_;
    // What the media model was last told; none before the first pass.
    std::optional<bool> waveShown_;
    bool gateHoldsKeyboard_ = false;
    int64_t lastAttention_ = 0;
    SessionState::ShownCards lastCards_;
    std::optional<IslandPresentation> applied_;
    std::optional<DropBox::Phase> dropBox_;
    int applyCount_ = 0;
    // The compact input read once by the recompute under way, for every side that asks during it.
    std::optional<CompactIslandInput> applyingInput_;
    bool applyQueued_ = false;

    std::unique_ptr<IslandClock::Task> lingerTask_;
    std::unique_ptr<IslandClock::Task> routeAckTask_, mediaRetireTask_, keepAwakeStopTask_, usageNoticeTask_,
        callNotesReadyTask_;

    // The queued panel moves: each waits for the one before; a move whose target is no longer the
    // applied presentation when its turn comes is skipped.
    std::deque<IslandPresentation> moves_;
    bool moving_ = false;
    std::vector<std::function<void()>> settleWaiters_;
    std::unique_ptr<IslandClock::Task> convertingSettleTask_;
    // The panel should become key once it is expanded.
    bool wantsKeyboard_ = false;

    // The front application counts as full screen whatever it is (the frame-loop diagnostic).
    bool fullScreenStandIn_ = false;
    std::list<std::unique_ptr<IslandClock::Task>> pending_;

    // The turns of each session as of the last recompute, the sessions changed since, and the end of
    // the current completion tick.
    std::unordered_map<std::string, int64_t> knownTurns_;
    std::vector<std::string> changedSessions_;
    bool knowsSessions_ = false;
    std::unique_ptr<IslandClock::Task> tickTask_;
    std::unique_ptr<IslandPointer> pointer_;
    std::unique_ptr<IslandMoveListener> moveListener_;
};

}  // namespace corvane
