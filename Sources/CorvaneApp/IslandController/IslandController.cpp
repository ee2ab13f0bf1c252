/*
 * Turns many independent signals into one island presentation and moves the panel to it. The
 * constructor builds the panel, hooks up the models and runs the first apply(); later a model
 * change, click, hot key, card or deadline sets its flags and leads to apply() again. One apply()
 * gathers its readings in a Pass that its steps fill in a fixed order: requests, tabs, holds and
 * screen come before the presentation is resolved, and contents are refreshed before the panel
 * moves. The pass ends by arming timers for coming deadlines and saving what the next pass
 * compares against.
 */
#include "CorvaneApp/IslandController/IslandController.hpp"

#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "CardMarkup/AgentText.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/CompactSides/CallPillRoom.hpp"
#include "CorvaneApp/CompactSides/CompactRules.hpp"
#include "CorvaneApp/CompactSides/CompactSides.hpp"
#include "CorvaneApp/DropBox/IslandExpandedContent.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/IslandController/CompactInput.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandController/IslandPreview.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "Foundation/AgentKind.hpp"
#include "Island/CompactIsland.hpp"
#include "IslandGeometry/NotchMetrics.hpp"
#include "IslandGeometry/TopEdgeReveal.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/IslandContentView.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/Credentials.hpp"
#include "Policy/RiskAssessor.hpp"
#include "SessionTexts/GateAnnouncement.hpp"

namespace corvane {

namespace {

// The level the panel window keeps, above ordinary windows like a status item's.
constexpr int statusWindowLevel = 25;

// The open island's measures on `screen`: its housing, and the panel width the look settings give.
ExpandedIslandScreen expandedScreen(const std::optional<ScreenFacts>& screen, const IslandAppearance* look) {
    // What cannot be measured keeps the defaults of ExpandedIslandScreen: without a screen that is
    // the height, the housing and the panel width, and without look settings the panel width and
    // the tightening.
    ExpandedIslandScreen measures;
    if (screen) {
        const NotchMetrics island = screen->islandMetrics();
        measures.height = screen->frame.height;
        measures.notchWidth = island.notchWidth;
        measures.notchHeight = island.notchHeight;
        if (look) measures.panelWidth = look->panelWidth(screen->frame.width);
    }
    if (look) measures.tightening = look->centreTightening();
    return measures;
}

// Exact comparison of the numbers is enough, because unchanged inputs go through the same
// calculation and give the same result. A field added to ExpandedIslandScreen belongs here too, or
// refreshContents() does not notice a change in it alone.
bool sameMeasures(const ExpandedIslandScreen& a, const ExpandedIslandScreen& b) {
    return a.height == b.height && a.notchWidth == b.notchWidth && a.notchHeight == b.notchHeight &&
           a.panelWidth == b.panelWidth && a.tightening == b.tightening;
}

int sessionCount(const AppModel* model) { return model ? int(model->order().count()) : 0; }

// What the open island's stack is built from beyond its screen: how many sessions there are and
// how many of them wait for the person.
std::pair<int, int64_t> sessionTally(const AppModel* model) {
    // Compared as a pair, so going from three sessions with one waiting to three with two waiting
    // counts as a change.
    return {sessionCount(model), model ? model->order().attentionCount() : 0};
}

const char* flag(bool value) { return value ? "true" : "false"; }

// The casts cut towards zero: a width of 1439.5 becomes 1439.
QRect toQRect(const IslandRect& rect) { return QRect(int(rect.x), int(rect.y), int(rect.width), int(rect.height)); }

std::optional<QRect> toQRect(const std::optional<IslandRect>& rect) {
    if (!rect) return std::nullopt;
    return toQRect(*rect);
}

std::optional<IslandRect> toIslandRect(const std::optional<QRect>& rect) {
    if (!rect) return std::nullopt;
    return IslandRect{double(rect->x()), double(rect->y()), double(rect->width()), double(rect->height())};
}

// The pattern must take exactly two doubles. Text beyond 63 characters is cut, not written past
// the buffer.
std::string format(const char* pattern, double a, double b) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

}  // namespace

// An end exactly at the given time counts as over: an end of 105 is open at 104.9 and closed at
// 105. A new timed window has to join this list, or keepClockMoving() does not move the clock for
// it.
bool IslandController::IslandWindows::anyOpen(Date at) const {
    for (const auto& end : {routeAcknowledgement, mediaRetirement, keepAwakeStop, usageNotice, callNotesReady})
        if (end && end->secondsSince1970 > at.secondsSince1970) return true;
    return false;
}

// env_ is read from services_ because the parameter has been moved from by then, which relies on
// services_ being declared before env_. The order of the body matters as well: the clock is filled
// in before its time is read, and the UI state exists before the panel's contents are built on it.
IslandController::IslandController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), env_(services_.environment) {
    // Missing services get defaults here, so later code uses the clock, the screens and the
    // display settings without a null check.
    if (!services_.clock) services_.clock = IslandClock::eventLoop(this);
    if (!services_.panelTimers) services_.panelTimers = PanelTimers::eventLoop(this);
    if (!services_.screens) services_.screens = [] { return ScreenFacts::current(); };
    if (!services_.displaySettings) services_.displaySettings = [] { return IslandDisplaySettings{}; };
    uiState_ = std::make_unique<IslandUiState>();
    uiState_->tab().setIslandNow(services_.clock->now());
    readTabsFromWidgets();

    QPointer<IslandController> self(this);
    uiState_->keyboard().setTakeKeyboardForAnswer([self] {
        if (self) self->takeKeyboardForAnswer();
    });
    uiState_->tab().setDismissWhatsNew([self] {
        if (self) self->whatsNewGotIt();
    });
    uiState_->tab().setAnswerCrashQuestion([self](bool send) {
        if (self) self->endCrashQuestion(send);
    });
    uiState_->tab().setAnswerUsageQuestion([self](bool share) {
        if (self) self->endUsageQuestion(share);
    });

    buildPanel();
    wireModels();
    // The factory is taken out of services_ as it is called, so it cannot run twice. It receives a
    // controller whose panel and models are already wired.
    if (services_.moveListener) moveListener_ = std::exchange(services_.moveListener, nullptr)(*this);
    // Until this line pointer_ is null, which is why adoptRebuiltPanel() checks it: a panel
    // callback may arrive earlier.
    pointer_ = std::make_unique<IslandPointer>(*this, services_.desktop.get());
    apply();
}

IslandController::~IslandController() {
    // What hears the moves reads the panel and the UI state: it goes first.
    moveListener_.reset();
    // The models outlive the controller: no callback of theirs may reach it any more.
    for (IslandNeighbour* neighbour : std::initializer_list<IslandNeighbour*>{
             env_.media, env_.calendar, env_.battery, env_.systemControls, env_.shelf, env_.agents, env_.repository,
             env_.registry, env_.audioOutput, env_.sound, env_.callNotes, env_.systemStats, env_.calls})
        if (neighbour) neighbour->onChange = nullptr;
    // wireModels() sets these four besides onChange, so a callback added there needs its reset
    // here. The QPointer inside the callbacks does not help at this point: it turns null only in
    // QObject's own destructor, after this body has run.
    if (env_.media) env_.media->onScrubbingChanged = nullptr;
    if (env_.calendar) env_.calendar->onNavigateAway = nullptr;
    if (env_.shelf) env_.shelf->onNavigateAway = nullptr;
    if (env_.agents) env_.agents->onGateHotkey = nullptr;
    unwireInputs();
    // The panel goes before the UI state its contents read.
    panel_.reset();
}

// What the two compact views read, for the panel and for the settings' picture of it.
CompactSideSources IslandController::compactSources() {
    // The closures also go into the settings' picture, which belongs to another widget and may
    // outlive the controller, so they check the QPointer before they touch anything.
    QPointer<IslandController> self(this);
    CompactSideSources sources;
    sources.input = [self]() {
        if (!self) return CompactIslandInput{};
        return self->compactInput();
    };
    sources.glyphs.now = [self]() { return self ? self->services_.clock->now() : Date::now(); };
    sources.glyphs.artwork = [self]() {
        return self && self->services_.artwork ? self->services_.artwork() : QImage();
    };
    sources.glyphs.waveLevels = [self]() -> std::vector<double> {
        if (!self || !self->env_.media) return {};
        return self->env_.media->islandWaveLevels();
    };
    // Without a media model the && stops before the call and the answer is false, so the view
    // learns that nothing will report to it.
    sources.glyphs.followWaveLevels = [self](QObject* context, std::function<void()> moved) {
        return self && self->env_.media && self->env_.media->followWaveLevels(context, std::move(moved));
    };
    sources.glyphs.waveFrame = [self](double nextFrameIn) {
        if (self && self->env_.media) self->env_.media->islandWaveFrame(nextFrameIn);
    };
    sources.glyphs.waveShown = [self](bool moved) {
        if (self && self->env_.media) self->env_.media->islandWaveShown(moved);
    };
    sources.glyphs.meetingStart = [self]() -> std::optional<Date> {
        if (!self || !self->env_.calendar) return std::nullopt;
        return self->env_.calendar->glanceStart();
    };
    sources.glyphs.ambient = [self] {
        // The system controls say only whether a reading arrived that reaches nothing.
        const bool offline = self && self->env_.systemControls && self->env_.systemControls->isOffline();
        AmbientReadings readings;
        readings.dictationShowsIndicator = self && self->env_.dictation && self->env_.dictation->showsIndicator();
        // Only an offline reading counts as resolved. Offline gives resolved true and satisfied
        // false; otherwise it is resolved false and satisfied true, so no working connection is
        // claimed as known.
        readings.hasResolvedNetwork = offline;
        readings.networkSatisfied = !offline;
        return ambientFacts(readings);
    };
    // The pill's trailing side brings the call's application forward.
    sources.bringCallForward = [self] { return self && self->env_.calls && self->env_.calls->bringForward(); };
    sources.pillMark = [self] {
        return self && self->env_.callNotes ? self->env_.callNotes->pillMark() : MeetingNotesFlow::PillMark::none();
    };
    sources.skipCountdown = [self] {
        if (self && self->env_.callNotes) self->env_.callNotes->skipCountdown();
    };
    sources.stopRecording = [self] {
        if (self && self->env_.systemControls) self->env_.systemControls->stopRecording();
    };
    sources.panelConverting = [self] { return self && self->uiState_ && self->uiState_->keyboard().panelConverting(); };
    sources.reduceMotion = [self] { return self && self->services_.reduceMotion && self->services_.reduceMotion(); };
    // Passes on sources.glyphs.now, which therefore has to be assigned above. Unless both the
    // store and the layer exist, the budget stays unset.
    if (services_.defaults && services_.layer)
        sources.topPanelBudget = callPillBudget(*services_.defaults, *services_.layer, sources.glyphs.now);

    return sources;
}

// Meant to run once, from the constructor: it moves panelTimers out of services_, so a second call
// would hand the panel none.
void IslandController::buildPanel() {
    QPointer<IslandController> self(this);
    const auto tap = [self] {
        if (self) self->compactTapped();
    };
    CompactSideSources sources = compactSources();

    // Recorded before the content is made, because makeExpandedContent() takes the height of its
    // top band from shownMeasures_. refreshContents() later compares against both values.
    expandedSessions_ = sessionTally(env_.model);
    shownMeasures_ = expandedScreen(targetScreen(), env_.appearance);
    content_ = makeExpandedContent();
    leading_ = new IslandCompactLeadingView(tap, sources);
    trailing_ = new IslandCompactTrailingView(tap, sources);
    panel_ = std::make_unique<IslandPanel>(PanelHoverBehavior::increaseShadow(), PanelStyle{}, content_.data(),
                                           leading_.data(), trailing_.data(), std::move(services_.panelTimers),
                                           services_.layer);
    IslandContentView::install(*panel_);
    // The open content takes clicks only once it has landed: what waits for a still island reads
    // these two lines.
    connect(panel_.get(), &IslandPanel::contentMovingChanged, this, [self](bool moving) {
        if (self) HoverTrace::note(self->trace(), [moving] { return moving ? "content → moving" : "content → still"; });
    });
    panel_->onCompactGeometry = [self](double leading, double trailing) {
        if (!self || !self->panel_) return;
        HoverTrace::note(self->trace(), [&] {
            return format("widths lead=%.1f trail=%.1f  kit=", leading, trailing) + toString(self->panel_->state()) +
                   "  " + self->describePanelWindow();
        });
    };
    panel_->screenProvider = [self]() -> std::optional<PanelScreen> {
        if (!self) return std::nullopt;
        return self->targetPanelScreen();
    };
    // Answers only for a screen without a housing of its own. The metrics are worked out from the
    // screen the panel passes in, not from targetScreen(), so the answer fits the screen being
    // asked about.
    panel_->notchlessCutout = [](const PanelScreen& screen) -> std::optional<QSizeF> {
        const QRect& f = screen.frame;
        const NotchMetrics physical({double(f.x()), double(f.y()), double(f.width()), double(f.height())},
                                    toIslandRect(screen.auxiliaryTopLeft), toIslandRect(screen.auxiliaryTopRight), 0);
        const NotchMetrics island = NotchMetrics::island(physical, screen.topPanelHeight());
        if (!island.isStandIn) return std::nullopt;
        return QSizeF(island.notchWidth, island.notchHeight);
    };
    panel_->onWindowChanged = [self] {
        if (!self || !self->panel_) return;
        HoverTrace::note(self->trace(), [&] { return "window rebuilt  " + self->describePanelWindow(); });
        // A new window starts without the old one's level, colours and event filter, so they are
        // applied again. With nullopt the colours follow applied_.
        self->adoptRebuiltPanel(std::nullopt);
        // A replacement window must not become visible while the island is hidden.
        if (self->panel_->state() == PanelState::hidden && self->panel_->window()) self->panel_->window()->hide();
    };
}

// The compact sides and the settings' pictures are refreshed in every pass. The expanded view gets
// at most one of three larger updates: for new measures, else for a new session tally, else for a
// changed set of enabled widgets.
void IslandController::refreshContents(IslandPresentation presentation) {
    for (CompactSide* side : {leading_.data(), trailing_.data()})
        if (side) side->refresh();
    // A picture may have been deleted by its parent since it was added; preview() removes such
    // entries later, so they are skipped here.
    for (const QPointer<IslandPreview>& picture : previews_)
        if (picture) picture->refresh();
    if (!content_) return;
    // Before the panel is placed, so that an opening island measures content that is current.
    if (expanded_) expanded_->setOutOfSight(presentation != IslandPresentation::expanded);
    if (expanded_) expanded_->refreshBattery();
    const ExpandedIslandScreen measures = expandedScreen(targetScreen(), env_.appearance);
    const auto sessions = sessionTally(env_.model);
    // No real screen has negative measures, so a missing earlier measurement counts as a change.
    static const ExpandedIslandScreen none{-1, -1, -1, -1, -1};
    if (!sameMeasures(measures, shownMeasures_.value_or(none))) {
        // The tally and the widget flags are stored along with the measures, so the next pass does
        // not take a change already covered here for a new one.
        shownMeasures_ = measures;
        expandedSessions_ = sessions;
        expandedWidgets_ = enabledWidgets();
        content_->setTopBand(measures.notchHeight);
        if (expanded_) expanded_->setScreen(measures);
    } else if (sessions != expandedSessions_) {
        expandedSessions_ = sessions;
        if (expanded_) expanded_->refresh();
    } else if (const std::vector<bool> enabled = enabledWidgets(); enabled != expandedWidgets_) {
        // A widget switched on or off in the settings: its card comes or goes at once.
        expandedWidgets_ = enabled;
        if (expanded_) expanded_->refresh();
    }
}

// One flag per widget in registry order, so the comparison notices which widgets are on and not
// just how many: {true, false} differs from {false, true}. Without a registry the list is empty.
std::vector<bool> IslandController::enabledWidgets() const {
    std::vector<bool> enabled;
    if (!services_.widgets) return enabled;
    for (const auto& widget : services_.widgets->widgets()) enabled.push_back(widget->isEnabled());
    return enabled;
}

// The counterpart of the resets in the destructor: a neighbour added to this list has to be added
// there too. Neighbours are optional, hence the null checks.
void IslandController::wireModels() {
    QPointer<IslandController> self(this);
    const auto reapply = [self] {
        if (self) self->apply();
    };
    for (IslandNeighbour* neighbour : std::initializer_list<IslandNeighbour*>{
             env_.shelf, env_.media, env_.calendar, env_.battery, env_.systemControls, env_.repository, env_.agents,
             env_.audioOutput, env_.registry, env_.sound, env_.callNotes, env_.systemStats, env_.calls})
        if (neighbour) neighbour->onChange = reapply;
    if (env_.calendar)
        env_.calendar->onNavigateAway = [self] {
            if (self) self->collapseExplicitly();
        };
    if (env_.shelf)
        env_.shelf->onNavigateAway = [self] {
            if (self) self->collapseExplicitly();
        };
    if (env_.agents)
        env_.agents->onGateHotkey = [self] {
            if (self) self->focusPendingGate();
        };
    if (env_.media)
        env_.media->onScrubbingChanged = [self](bool scrubbing) {
            if (self) self->scrubbingChanged(scrubbing);
        };
    if (env_.model) {
        // A burst of hook calls changes the sessions many times in one turn of the main loop; the
        // island recomputes once after it rather than once per change.
        connect(env_.model, &AppModel::stateChanged, this, [self] {
            if (!self || self->applyQueued_) return;
            self->applyQueued_ = true;
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (!self) return;
                    // Cleared before apply() and not after it, so a change raised during the pass
                    // queues another pass instead of being lost.
                    self->applyQueued_ = false;
                    self->apply();
                },
                Qt::QueuedConnection);
        });
        connect(env_.model, &AppModel::sessionsChanged, this, [self](const std::vector<std::string>& ids) {
            // Appended, because several signals can arrive before the queued pass runs. The same
            // id may therefore appear more than once.
            if (self) self->changedSessions_.insert(self->changedSessions_.end(), ids.begin(), ids.end());
        });
        connect(env_.model, &AppModel::navigatedAway, this, &IslandController::collapseExplicitly);
    }
    // Applied directly, without the queueing used for stateChanged.
    if (env_.usageAlerts) connect(env_.usageAlerts, &UsageAlertModel::noticeChanged, this, &IslandController::apply);
    wireInputs();
}

// During a pass this returns the snapshot that chooseTabWhenOpenedByHand() stored, so the compact
// sides draw from the input that also decided the presentation. Outside a pass it is built from
// the models at the time of the call.
CompactIslandInput IslandController::compactInput() const {
    // Within one recompute every reader gets the input its pass read.
    if (applyingInput_) return *applyingInput_;
    return compactIslandInput(env_.model ? &env_.model->order() : nullptr, env_, *uiState_);
}

// Prefers the island's own screen. When the settings choose none, it falls back to
// IslandScreenChoice::notched(), so a caller can still get measures while there is no screen for
// the island.
std::optional<ScreenFacts> IslandController::measuredScreen() const {
    if (auto screen = targetScreen()) return screen;
    const std::vector<ScreenFacts> screens = services_.screens();
    const auto index =
        IslandScreenChoice::notched(screens, services_.displaySettings(), ScreenFacts::mainIndex(screens));
    if (!index) return std::nullopt;
    return screens[*index];
}

// Without look settings the ground counts as black.
bool IslandController::glassGround() const {
    return env_.appearance && env_.appearance->surface() != IslandSurface::black;
}

bool IslandController::reducesMotion() const { return services_.reduceMotion && services_.reduceMotion(); }

std::vector<IslandTab> IslandController::tabsShown() const {
    bool known = false;
    return visibleTabs(known);
}

// The first reading stays: one given with the services or by an earlier call is not replaced.
void IslandController::readFullScreenFrom(std::function<bool()> reading) {
    if (!services_.frontIsFullScreen) services_.frontIsFullScreen = std::move(reading);
}

// Matters only while the hot key holds the island open. endHoverOpen() reads the mark to decide
// whether the pointer's leaving ends that hold too.
void IslandController::noteHoveredDuringHotkey() {
    if (hotkeyExpand_) hoveredSinceHotkey_ = true;
}

// openingByHand_ lasts for one pass, in which chooseTabWhenOpenedByHand() may switch to the
// dashboard.
void IslandController::peekOpen() {
    hoverExpand_ = true;
    openingByHand_ = true;
    apply();
}

// The hot key's hold ends with the hover only if the pointer was on the island after the key was
// pressed. Opened by key and never hovered, the island keeps that hold; once hovered and left, it
// gives up both the hold and the keyboard.
void IslandController::endHoverOpen() {
    hoverExpand_ = false;
    if (hotkeyExpand_ && hoveredSinceHotkey_) {
        hotkeyExpand_ = false;
        hoveredSinceHotkey_ = false;
        releaseKeyboard();
    }
    apply();
}

// Drops the pin and the peek. The hot key, dictation and scrubbing holds are left as they are, so
// one of those can still keep the island open.
void IslandController::releaseAfterDrag() {
    stickyExpand_ = false;
    hoverExpand_ = false;
    apply();
}

// readScreen() combines this flag with the real reading by "or". True forces full screen, while
// false hands the decision back to services_.frontIsFullScreen.
void IslandController::standInFullScreen(bool fullScreen) {
    fullScreenStandIn_ = fullScreen;
    apply();
}

// The known flag tells a tab bar without tabs from a missing registry. Both return an empty list,
// but keepSelectedTabShown() moves the selection only in the first case.
std::vector<IslandTab> IslandController::visibleTabs(bool& known) const {
    known = env_.registry != nullptr;
    if (!known) return {};
    return env_.registry->visibleTabs();
}

// An end is set only when its source reports a start, and the route and usage windows also need
// their feature enabled. Ends may lie in the past: anyOpen() and wake() compare them with the
// time.
IslandController::IslandWindows IslandController::islandWindows() const {
    IslandWindows windows;
    if (env_.sound && env_.sound->isEnabled() && env_.audioOutput)
        if (auto changed = env_.audioOutput->routeChangedAt())
            windows.routeAcknowledgement = changed->addingSeconds(CompactIsland::routeAcknowledgement);
    if (env_.media)
        if (auto paused = env_.media->islandPausedAt())
            windows.mediaRetirement = paused->addingSeconds(CompactIsland::mediaRetirement);
    if (env_.systemControls)
        if (auto stopped = env_.systemControls->stoppedByCutoffAt())
            windows.keepAwakeStop = stopped->addingSeconds(CompactIsland::keepAwakeStopNotice);
    if (env_.agents && env_.agents->isEnabled() && env_.usageAlerts && env_.usageAlerts->noticeAt())
        windows.usageNotice = env_.usageAlerts->noticeAt()->addingSeconds(CompactIsland::usageNoticeDuration);
    if (auto ready = callNotesReadyAt())
        windows.callNotesReady = ready->addingSeconds(CompactIsland::notesReadyDuration);
    return windows;
}

std::optional<ScreenFacts> IslandController::targetScreen() const {
    // The list is kept in a local because the index is valid only for the list it was chosen from;
    // a second call to screens() could return another order or length.
    const std::vector<ScreenFacts> screens = services_.screens();
    const auto index = IslandScreenChoice::target(screens, services_.displaySettings());
    if (!index) return std::nullopt;
    return screens[*index];
}

std::optional<PanelScreen> IslandController::targetPanelScreen() const {
    const auto screen = targetScreen();
    if (!screen) return std::nullopt;
    return PanelScreen{screen->name, toQRect(screen->frame), toQRect(screen->visibleFrame),
                       toQRect(screen->auxiliaryTopLeft), toQRect(screen->auxiliaryTopRight)};
}

// What one recompute has read and decided so far, handed from step to step.
struct IslandController::Pass {
    int64_t attention = 0;
    std::vector<IslandTab> tabs;
    bool tabsKnown = false;
    CompactIslandInput input;
    IslandHolds holds;
    bool hasContent = false;
    std::optional<ScreenFacts> screen;
    // Set by readScreen(). When it is true, readPointerAtTop() ignores the pointer.
    bool canRest = false;
    bool awaitingOwner = false;
    bool pointerAtTop = false;
    // Read once, in resolvePresentation(), so the presentation and the linger deadline are
    // measured from the same moment.
    Date now;
    IslandPresentation presentation = IslandPresentation::hidden;

    bool shows(IslandTab tab) const { return std::find(tabs.begin(), tabs.end(), tab) != tabs.end(); }
};

// Callers change their flags first and then call this. The order of the steps matters:
// followWaitingRequests() may select the agents tab, keepSelectedTabShown() then corrects a tab
// that is not shown, and the input snapshot is taken after both. Holds, screen and pointer must be
// known before resolvePresentation(), and rememberPass() comes late so that the earlier
// comparisons still see the previous pass.
void IslandController::apply() {
    ++applyCount_;
    // Drops a snapshot that an enclosing pass may have stored, so this pass reads the models anew.
    applyingInput_.reset();
    pulseTickOnCompletions();
    Pass pass;
    keepClockMoving();
    followWorkingFolders();
    followWaitingRequests(pass);
    keepSelectedTabShown(pass);
    chooseTabWhenOpenedByHand(pass);
    collectHolds(pass);
    readScreen(pass);
    readPointerAtTop(pass);
    resolvePresentation(pass);
    traceSlots(pass);
    refreshContents(pass.presentation);
    keepClosingDropBox(pass);
    traceApply(pass);
    placeWindows(pass);
    scheduleDeadlines(pass);
    rememberPass(pass);
    // Cleared before the media model is told anything, so whatever that sets off reads current
    // input and not this pass's snapshot.
    applyingInput_.reset();
    tellWaveShown(pass);
}

// Last in the pass: the media model may answer with a change of its own, which applies anew.
void IslandController::tellWaveShown(const Pass& pass) {
    // Needs both the compact island and a wave in its trailing slot, so expanding or hiding the
    // island reports the wave as not shown.
    const bool shown =
        pass.presentation == IslandPresentation::compact && CompactIsland::trailing(pass.input).is<CompactSlot::Wave>();
    if (waveShown_ == shown) return;
    // Stored before setWaveShown() is called. If the media model answers with a change and apply()
    // runs again from inside that call, the new pass finds the value already equal and the
    // recursion ends.
    waveShown_ = shown;
    HoverTrace::note(trace(), [shown] { return std::string("wave   shown=") + flag(shown); });
    if (env_.media) env_.media->setWaveShown(shown);
}

// Timed windows keep the compact content's clock moving.
void IslandController::keepClockMoving() {
    // The windows are compared with the stored time, not the current one. When a window's own
    // deadline wakes a pass, the stored time still lies before the end, so the clock moves past it
    // once more and the content can see that the window is over. After that the clock rests until
    // another window opens.
    if (islandWindows().anyOpen(uiState_->tab().islandNow())) uiState_->tab().setIslandNow(services_.clock->now());
}

// The sessions' working folders, each once.
void IslandController::followWorkingFolders() {
    if (!env_.repository) return;
    env_.repository->update(env_.model ? env_.model->order().workingFolders() : std::vector<std::string>{});
}

// A new request pins the island on the agents tab; the last one settled lets it go.
void IslandController::followWaitingRequests(Pass& pass) {
    // Compared with the count from the previous pass. From 1 to 2 the island is pinned and the
    // request announced; from 2 to 1 nothing is pinned, but a promoted gate is announced; from 1
    // to 0 the pin goes. An unchanged count pins nothing, so an island closed by hand is not
    // pinned again by the same request.
    pass.attention = env_.model ? env_.model->order().attentionCount() : 0;
    // Judged against the cards of the previous pass, which finds a request that moved up without
    // the count growing.
    const auto promoted = env_.model ? env_.model->order().promotedGate(lastCards_) : std::nullopt;
    if (lastAttention_ < pass.attention) {
        stickyExpand_ = true;
        uiState_->tab().setSelectedTab(IslandTab::agents);
        uiState_->tab().setAskingYou(true);
        // Names no session, so announceGate() takes the focused gate.
        announceGate(std::nullopt);
        if (services_.moments) services_.moments->announce(Moment::gateArrived, std::nullopt, services_.clock->now());
    } else if (promoted) {
        announceGate(promoted->sessionID);
    }
    if (pass.attention == 0 && lastAttention_ >= 1) {
        stickyExpand_ = false;
        uiState_->tab().setAskingYou(false);
        // The keyboard is given back only if it was marked as taken for a gate. If another use
        // took it and the mark is not set, it stays where it is.
        if (gateHoldsKeyboard_) {
            gateHoldsKeyboard_ = false;
            releaseKeyboard();
        }
    }
}

// Without a registry the visible tabs are unknown, and the selected tab stays.
void IslandController::keepSelectedTabShown(Pass& pass) {
    pass.tabs = visibleTabs(pass.tabsKnown);
    // Home is the fallback, even for the agents tab that followWaitingRequests() has just
    // selected, if that tab is not among the visible ones.
    if (pass.tabsKnown && !pass.shows(uiState_->tab().selectedTab())) uiState_->tab().setSelectedTab(IslandTab::home);
}

// Opened by hand during a call with nothing waiting, the island shows the dashboard.
void IslandController::chooseTabWhenOpenedByHand(Pass& pass) {
    // Read after the tab steps, because the input is built from the UI state they may have
    // changed. Storing it in applyingInput_ gives later readers in this pass the same snapshot.
    pass.input = compactInput();
    applyingInput_ = pass.input;
    if (!openingByHand_) return;
    // Used up whether or not the dashboard is chosen, so a later automatic pass does not switch
    // tabs on its own.
    openingByHand_ = false;
    // applied_ still holds the previous presentation here, so an island that was already open
    // keeps its tab.
    if (pass.attention == 0 && applied_ != IslandPresentation::expanded && CompactIsland::showsMeeting(pass.input) &&
        pass.tabsKnown && pass.shows(IslandTab::dashboard))
        uiState_->tab().setSelectedTab(IslandTab::dashboard);
}

// Every reason that holds the island open.
void IslandController::collectHolds(Pass& pass) {
    // The reasons are kept in separate flags and added together, so ending one leaves the others
    // in force. A reason added here also needs a place that clears it, usually
    // collapseExplicitly().
    IslandHolds& holds = pass.holds;
    if (stickyExpand_) holds.insert(IslandHolds::pinned);
    if (hoverExpand_) holds.insert(IslandHolds::peeked);
    if (hotkeyExpand_) holds.insert(IslandHolds::hotkey);
    if (dictationExpand_) holds.insert(IslandHolds::dictating);
    if (scrubExpand_) holds.insert(IslandHolds::scrubbing);
    if (uiState_->setup().onboarding()) holds.insert(IslandHolds::onboarding);
    // The cards share one hold, so going straight from the release notes to the usage question
    // does not drop it in between.
    if (uiState_->tab().whatsNew() || uiState_->tab().crashQuestion() || uiState_->tab().usageQuestion())
        holds.insert(IslandHolds::notes);
    if (dropBox_) holds.insert(IslandHolds::dropping);
}

// The agents' work keeps the computer awake; the screen's facts say whether the island may rest.
void IslandController::readScreen(Pass& pass) {
    // Called with false as well, so the model also learns that the work has stopped.
    if (env_.systemControls) env_.systemControls->agentsWorking(pass.input.anyRunning);
    pass.hasContent = CompactIsland::hasContent(pass.input);
    pass.screen = targetScreen();
    const bool frontIsFullScreen = fullScreenStandIn_ || (services_.frontIsFullScreen && services_.frontIsFullScreen());
    bool topPanelShows = false;
    bool onStandIn = true;
    if (pass.screen) {
        // A visible area that starts below the top of the screen means something is reserved
        // there. With frame.y 0 and visibleFrame.y 32 the top panel shows; with the same numbers
        // under a full-screen window it does not.
        topPanelShows = pass.screen->frame.y < pass.screen->visibleFrame.y && !frontIsFullScreen;
        onStandIn = pass.screen->islandMetrics().isStandIn;
    }
    // Without a defaults store this is false.
    const bool hidesWhenIdle =
        services_.defaults && IslandDisplayPolicy(*services_.defaults, nullptr).hidesIdleStandIn();
    pass.canRest = IslandPresentationRules::mayRest(topPanelShows, onStandIn, hidesWhenIdle, pass.hasContent);
}

// Whether the pointer keeps the top edge open, by hovering there or by having revealed it.
void IslandController::readPointerAtTop(Pass& pass) {
    // A waiting request counts as awaiting its owner for as long as it is open, not just in the
    // pass where it arrived.
    pass.awaitingOwner = pass.attention > 0;
    hoverKeepsTop_ = false;
    if (pass.screen) {
        // Uses the presentation of the previous pass, since this pass has not decided its own yet.
        // A hover over an island that was not on screen therefore does not count.
        const bool hovering =
            hoverLastActed_ && (applied_ == IslandPresentation::compact || applied_ == IslandPresentation::expanded);
        const QPoint pointer = QCursor::pos();
        hoverKeepsTop_ = TopEdgeReveal::hoverKeeps(hovering, pointer.x(), pointer.y(), pass.screen->frame);
    }
    // An island that may rest has no need of the pointer to stay, so neither the hover nor the
    // revealed edge counts then.
    pass.pointerAtTop = pass.canRest ? false : (hoverKeepsTop_ || topEdgeRevealed_);
}

void IslandController::resolvePresentation(Pass& pass) {
    pass.now = services_.clock->now();
    // Recorded before resolve(), which reads lastShown_.date; the other way round, the decision
    // would rest on the date left by the previous pass.
    lastShown_.record(pass.holds, pass.awaitingOwner, pass.now);
    pass.presentation =
        IslandPresentationRules::resolve(pass.screen.has_value(), pass.canRest, pass.holds, pass.awaitingOwner,
                                         pass.pointerAtTop, lastShown_.date, pass.now);
}

// The slot line, only when it changed.
void IslandController::traceSlots(const Pass& pass) {
    // The line is built in every pass and serves as the comparison key itself, so what it does not
    // print cannot trigger a new trace line.
    const std::string slotLine = "leading=" + describe(CompactIsland::leading(pass.input)) +
                                 " trailing=" + describe(CompactIsland::trailing(pass.input)) +
                                 " content=" + flag(pass.hasContent);
    if (slotLine == lastLoggedSlots_) return;
    lastLoggedSlots_ = slotLine;
    HoverTrace::note(trace(), [&slotLine] { return "slots  " + slotLine; });
}

// A closing drop box stays as drawn while the island is not expanded.
void IslandController::keepClosingDropBox(const Pass& pass) {
    // While the box closes, dropBox_ is already empty, but the presentation is no longer expanded,
    // so the phase is taken from the UI state and stays as it was. If the island is expanded
    // without a drop, the phase becomes nullopt and the normal content returns.
    std::optional<DropBox::Phase> phase = dropBox_;
    if (!phase && pass.presentation != IslandPresentation::expanded) phase = uiState_->drop().dropBox();
    if (phase != uiState_->drop().dropBox()) uiState_->drop().setDropBox(phase);
}

void IslandController::traceApply(const Pass& pass) {
    // Has to stay ahead of placeWindows(), because applied_ is printed as the presentation the
    // island is coming from.
    HoverTrace::note(trace(), [&] {
        std::string line = "apply  sticky=";
        line += flag(stickyExpand_);
        line += std::string(" peek=") + flag(hoverExpand_) + " hotkey=" + flag(hotkeyExpand_) +
                " dictate=" + flag(dictationExpand_) + " scrub=" + flag(scrubExpand_) +
                " drop=" + (dropBox_ ? std::string(toString(*dropBox_)) : "-") +
                " suppressed=" + flag(hoverSuppressed_) + " rest=" + flag(pass.canRest) +
                " top=" + flag(pass.pointerAtTop) + " → " + std::string(toString(pass.presentation)) + " (was " +
                (applied_ ? std::string(toString(*applied_)) : "none") + ")";
        return line;
    });
}

// The panel moves to the presentation; the pointer's windows follow.
void IslandController::placeWindows(const Pass& pass) {
    // The panel goes first, so the pointer's side works from the presentation just applied.
    transition(pass.presentation);
    if (pointer_) pointer_->afterApply();
}

// The deadlines and the linger, each re-armed.
void IslandController::scheduleDeadlines(const Pass& pass) {
    // Measured from the input's time, the one the compact content was decided with. The linger
    // below uses pass.now, the time given to resolve(), so each deadline fits the decision it
    // belongs to.
    scheduleIslandDeadlines(pass.input.now);
    lingerTask_ = wake(IslandPresentationRules::lingerDeadline(pass.canRest, pass.holds, pass.awaitingOwner,
                                                               lastShown_.date, pass.now),
                       pass.now);
}

// What the next recompute compares against; the drag hint follows the result.
void IslandController::rememberPass(const Pass& pass) {
    // Saved after followWaitingRequests() has compared with the old values. Stored any earlier, a
    // new request would look as if it had been there before.
    lastCards_ = env_.model ? env_.model->order().shownCards() : SessionState::ShownCards{};
    lastAttention_ = pass.attention;
    updateDragHint();
}

// Assigned in every pass, also with null, so a window that has closed or lost its source leaves no
// task from an earlier pass in its member.
void IslandController::scheduleIslandDeadlines(Date now) {
    const IslandWindows windows = islandWindows();
    routeAckTask_ = wake(windows.routeAcknowledgement, now);
    mediaRetireTask_ = wake(windows.mediaRetirement, now);
    keepAwakeStopTask_ = wake(windows.keepAwakeStop, now);
    usageNoticeTask_ = wake(windows.usageNotice, now);
    callNotesReadyTask_ = wake(windows.callNotesReady, now);
}

// Arms one apply() for a deadline still ahead. With a deadline of 105 and a time of 100 the task
// fires after five seconds; at 105 or later the result is null, because the present pass has
// already seen the window as over.
std::unique_ptr<IslandClock::Task> IslandController::wake(std::optional<Date> deadline, Date now) {
    if (!deadline) return nullptr;
    const double wait = deadline->secondsSince(now);
    // Written as a negated comparison so that a wait that is not a number is refused as well.
    if (!(wait > 0)) return nullptr;
    QPointer<IslandController> self(this);
    return services_.clock->after(wait, [self] {
        if (self) self->apply();
    });
}

// Undoes what endWhatsNew(), endCrashQuestion(), endUsageQuestion() and endOnboarding() leave
// behind for the closing animation. Calling it too early would empty the island while it is still
// closing.
void IslandController::clearLeavingStates() {
    uiState_->keyboard().setHoldDictationThroughCollapse(false);
    uiState_->tab().setWhatsNewLeaving(std::nullopt);
    uiState_->tab().setCrashQuestionLeaving(false);
    uiState_->tab().setUsageQuestionLeaving(false);
    uiState_->setup().setOnboardingLeaving(nullptr);
}

std::string IslandController::describePanelWindow() const {
    PanelWindow* window = panel_ ? panel_->window() : nullptr;
    if (!window) return "win=NONE";
    const QRect frame = window->geometry();
    const QScreen* screen = window->screen();
    // A very long screen name is cut at the end of this buffer, which is acceptable for a trace
    // line.
    char buffer[256];
    // The byte array behind the screen's name is a temporary that lives until this call returns,
    // so its pointer must not be kept for later use.
    std::snprintf(buffer, sizeof buffer, "win #%llu vis=%s key=%s alpha=%.2f lvl=%d x=%.0f y=%.0f %.0fx%.0f screen=%s",
                  static_cast<unsigned long long>(window->winId()), window->isVisible() ? "Y" : "N",
                  window->isActiveWindow() ? "Y" : "N",
                  window->windowHandle() ? window->windowHandle()->opacity() : window->windowOpacity(), window->level(),
                  double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()),
                  screen ? screen->name().toUtf8().constData() : "NONE");
    return buffer;
}

// Brings a new window to the state the rest of the controller expects. The filter is installed
// before the keyboard state is read, so an activation change after the reading is still reported.
void IslandController::adoptRebuiltPanel(std::optional<IslandPresentation> presentation) {
    if (panel_ && panel_->window()) panel_->window()->setLevel(statusWindowLevel);
    if (panel_ && panel_->window() && onPanelWindow) onPanelWindow(*panel_->window());
    pinPanelAppearance(presentation);
    watchKeyboardHolder();
    syncKeyboardHeld();
    if (pointer_) pointer_->panelRebuilt();
}

// The open island stands on the surface the person chose and the window's colour scheme follows
// it; the closed island is always black. Glass is see-through only where a compositor blends it.
void IslandController::pinPanelAppearance(std::optional<IslandPresentation> presentation) {
    PanelWindow* window = panel_ ? panel_->window() : nullptr;
    if (!window) return;
    const IslandSurface surface = env_.appearance ? env_.appearance->surface() : IslandSurface{};
    // During a change of presentation the caller passes the target, because applied_ may still
    // hold the old one; nullopt means the island as it stands.
    const std::optional<IslandPresentation> showing = presentation ? presentation : applied_;
    const SurfaceFill fill =
        background(showing == IslandPresentation::expanded ? surface : IslandSurface::black, panel_->compositorRuns());
    const QColor colour = QColor::fromRgbF(float(fill.red), float(fill.green), float(fill.blue), float(fill.alpha));
    // The style is set only when the colour differs, so repeated calls with the same surface do
    // not touch the panel's background.
    if (panel_->backgroundStyle() != QBrush(colour)) panel_->setBackgroundStyle(QBrush(colour));
    window->setFill(colour);
    const GroundScheme ground = groundScheme(surface, showing);
    Theme::pinColorScheme(window, ground == GroundScheme::dark ? ColorScheme::dark : ColorScheme::light);
}

// Reads the window's real state instead of tracking requests, since the window system may refuse
// the keyboard or take it away. Without a window the keyboard counts as not held.
void IslandController::syncKeyboardHeld() {
    PanelWindow* window = panel_ ? panel_->window() : nullptr;
    uiState_->keyboard().setKeyboardHeld(window && window->isActiveWindow());
}

// Does nothing unless the island is expanded and a request waits, so a late call from a card that
// is already closing cannot take the keyboard.
void IslandController::takeKeyboardForAnswer() {
    if (applied_ != IslandPresentation::expanded || !env_.model || env_.model->order().attentionCount() <= 0) return;
    // Marks the keyboard as taken for a gate, so followWaitingRequests() gives it back when the
    // last request is settled.
    gateHoldsKeyboard_ = true;
    // The refusal has to be lifted first, or the window could not accept the keyboard asked for in
    // the next step.
    if (PanelWindow* window = panel_ ? panel_->window() : nullptr) window->setRefusesKeyStatus(false);
    if (panel_) panel_->takeKeyboard();
    // Read at once, because the activation watch reports only through a queued call.
    syncKeyboardHeld();
}

void IslandController::compactTapped() {
    stickyExpand_ = true;
    openingByHand_ = true;
    // A click is a deliberate open: the island takes the keyboard once it is open (a hover alone
    // never does, so a pointer passing by steals no keys).
    wantsKeyboard_ = true;
    apply();
}

// Ends every reason that collectHolds() reads except dropBox_, which follows the drag. A new hold
// has to be cleared here too, or closing by hand would leave the island open.
void IslandController::collapseExplicitly() {
    stickyExpand_ = false;
    hoverExpand_ = false;
    uiState_->tab().setIsArranging(false);
    hotkeyExpand_ = false;
    dictationExpand_ = false;
    scrubExpand_ = false;
    hoveredSinceHotkey_ = false;
    if (env_.media) env_.media->cancelScrub();
    // The four calls below each run apply() if their card is up, so the plain flags are cleared
    // before them; otherwise those passes would still find the island pinned or peeked.
    endOnboarding();
    endWhatsNew();
    // Closing the island counts as not agreeing: with false, neither the crash reporter nor the
    // usage counts are switched on.
    endCrashQuestion(false);
    endUsageQuestion(false);
    hoverSuppressed_ = true;
    gateHoldsKeyboard_ = false;
    wantsKeyboard_ = false;
    releaseKeyboard();
    apply();
}

// Unlike togglePanel(), this neither asks for the keyboard nor lets the pass choose a tab.
void IslandController::expandSticky() {
    stickyExpand_ = true;
    apply();
}

// Decides by the presentation applied, not by the flags, so an island held open by a hover alone
// is closed and not pinned.
void IslandController::togglePanel() {
    if (applied_ == IslandPresentation::expanded) {
        collapseExplicitly();
        return;
    }
    stickyExpand_ = true;
    openingByHand_ = true;
    // Opened from the tray's menu or a shortcut, the island is opened on purpose like a click: it
    // takes the keyboard, so that Tab, the arrows and Escape reach it without a click first.
    wantsKeyboard_ = true;
    apply();
    takeKeyboardWhenSettled();
}

// Speaks a waiting request when a screen reader runs. A given session id is used as it is, and
// nullopt means the focused gate; if that yields no session, or its request has been settled
// meanwhile, nothing is said.
void IslandController::announceGate(const std::optional<std::string>& sessionID) {
    if (!services_.speech || !services_.screenReader || !env_.model) return;
    if (!services_.screenReader->screenReaderRuns()) return;
    const SessionOrder& order = env_.model->order();
    std::optional<std::string> id = sessionID;
    if (!id)
        if (auto focused = order.focusedGate()) id = focused->sessionID;
    if (!id) return;
    if (const AgentSession* found = order.find(*id)) {
        const AgentSession& session = *found;
        // The session can outlive its request, so finding it is not enough.
        if (!session.pendingPermission) return;
        const PermissionRequest& request = *session.pendingPermission;
        const std::optional<std::string> hotkey = env_.agents ? env_.agents->gateHotkeyName() : std::nullopt;
        // Spoken as the card shows it: cut, controls made visible, credentials masked.
        services_.speech->speak(shownAgentText(Credentials::masked(
            GateAnnouncement::text(displayName(session.agent), request, RiskAssessor::assess(request), hotkey))));
        return;
    }
}

// --- One-off cards.

bool IslandController::hasScreen() const { return targetScreen().has_value(); }

// The choice to remember is stored for later: the version is marked as seen when the card ends,
// not when it appears. Quitting with the card open therefore leaves it unseen.
void IslandController::showWhatsNew(const WhatsNew::Card& card, bool remembers) {
    whatsNewRemembers_ = remembers;
    uiState_->tab().setWhatsNewLeaving(std::nullopt);
    uiState_->tab().setWhatsNew(card);
    apply();
}

void IslandController::showUsageQuestion(bool) { presentUsageQuestion(false); }

void IslandController::showCrashQuestion(bool) { presentCrashQuestion(false); }

// With remember set, the question is recorded as asked before it is answered, so closing it or
// quitting does not bring it back. Nothing is recorded where counting is unavailable.
void IslandController::presentUsageQuestion(bool remember) {
    if (remember && env_.usageCounts && env_.usageCounts->isAvailable() && services_.defaults)
        services_.defaults->set(UsageCounts::askedKey, true);
    uiState_->tab().setUsageQuestionLeaving(false);
    uiState_->tab().setUsageQuestion(true);
    apply();
}

// Remembering does two things: it records that the question was asked and removes the mark that
// one is waiting, so the same crash is not asked about twice.
void IslandController::presentCrashQuestion(bool remember) {
    if (remember && env_.crashReporter && env_.crashReporter->isAvailable() && services_.defaults) {
        services_.defaults->set(CrashReporter::askedAfterQuitKey, true);
        services_.defaults->remove(CrashReporter::questionWaitingKey);
    }
    uiState_->tab().setCrashQuestionLeaving(false);
    uiState_->tab().setCrashQuestion(true);
    apply();
}

// Returns at once when no question is up, so collapseExplicitly() can call it every time.
// Declining leaves the reporter's setting as it was.
void IslandController::endCrashQuestion(bool send) {
    if (!uiState_->tab().crashQuestion()) return;
    // The leaving flag is set before the question is cleared, so the closing island still knows
    // what it was showing.
    uiState_->tab().setCrashQuestionLeaving(true);
    uiState_->tab().setCrashQuestion(false);
    if (send && env_.crashReporter) env_.crashReporter->setEnabled(true);
    apply();
}

// Follows the steps of endCrashQuestion(). Only agreement is passed on to the usage counts; a
// refusal writes nothing there.
void IslandController::endUsageQuestion(bool share) {
    if (!uiState_->tab().usageQuestion()) return;
    uiState_->tab().setUsageQuestionLeaving(true);
    uiState_->tab().setUsageQuestion(false);
    if (share && env_.usageCounts) env_.usageCounts->choose(true, UsageOrigin::question);
    apply();
}

// Due while counting is available, switched off and not yet asked about. Without a store there is
// no record, so the answer is yes, and a stored value that is not a boolean counts as not asked.
bool IslandController::usageQuestionDue() const {
    if (!env_.usageCounts || !env_.usageCounts->isAvailable() || env_.usageCounts->isEnabled()) return false;
    if (!services_.defaults) return true;
    const auto asked = services_.defaults->value(UsageCounts::askedKey);
    // The type is checked first, because get<bool>() throws on a value of another type.
    return !(asked && asked->is_boolean() && asked->get<bool>());
}

// With no usage question due, this is an ordinary end of the card. Otherwise the question replaces
// the card within a single pass, and the version is marked as seen here because endWhatsNew() is
// not called.
void IslandController::whatsNewGotIt() {
    const auto card = uiState_->tab().whatsNew();
    if (!card || !usageQuestionDue()) {
        endWhatsNew();
        return;
    }
    // The question takes the panel at once, without the card's exit.
    if (whatsNewRemembers_ && services_.defaults) WhatsNewLaunch::markSeen(card->version, *services_.defaults);
    uiState_->tab().setWhatsNew(std::nullopt);
    // The question inherits the card's choice: a card shown without remembering leads to a
    // question that is not recorded either.
    presentUsageQuestion(whatsNewRemembers_);
}

// Works on a copy of the card, since the version is still needed after the UI state has let go of
// it. The copy in whatsNewLeaving keeps the card drawn while the island closes.
void IslandController::endWhatsNew() {
    const auto card = uiState_->tab().whatsNew();
    if (!card) return;
    uiState_->tab().setWhatsNewLeaving(card);
    uiState_->tab().setWhatsNew(std::nullopt);
    if (whatsNewRemembers_ && services_.defaults) WhatsNewLaunch::markSeen(card->version, *services_.defaults);
    apply();
}

// A null model is ignored. The callback is set and the agents are refreshed before the model is
// moved into the UI state; after that the local pointer is empty.
void IslandController::beginOnboarding(std::shared_ptr<OnboardingModel> model) {
    if (!model) return;
    QPointer<IslandController> self(this);
    model->setOnClose([self] {
        if (self) self->endOnboarding();
    });
    model->refreshAgents();
    uiState_->setup().setOnboardingLeaving(nullptr);
    uiState_->setup().setOnboarding(std::move(model));
    uiState_->tab().setSelectedTab(IslandTab::home);
    // Setup is answered from the keyboard as well: the island holds it while setup shows.
    wantsKeyboard_ = true;
    apply();
    takeKeyboardWhenSettled();
}

// Safe to call twice: the first call clears the model, so a close reported by the model itself
// finds nothing left to do.
void IslandController::endOnboarding() {
    std::shared_ptr<OnboardingModel> model = uiState_->setup().onboarding();
    if (!model) return;
    model->counted(UsageEvent::SetupEnd::skipped);
    // The model is handed over as leaving before it is removed, so the setup panel still has its
    // data while it closes.
    uiState_->setup().setOnboardingLeaving(model);
    uiState_->setup().setOnboarding(nullptr);
    if (services_.defaults) {
        // Written however setup ends, so leaving it early also counts as completed, and the step
        // to resume at is dropped with it.
        services_.defaults->set(OnboardingModel::completedKey, true);
        services_.defaults->remove(OnboardingModel::resumeStepKey);
    }
    apply();
}

// Builds a picture from the sources the real island uses, so both show the same state. The parent
// owns it; previews_ holds it only so that refreshContents() can update it.
QWidget* IslandController::preview(QWidget* parent) {
    QPointer<IslandController> self(this);
    IslandPreview::Parts parts;
    parts.registry = services_.widgets ? *services_.widgets : WidgetRegistry();
    parts.compact = compactSources();
    parts.open = expandedSources();
    parts.appearance = env_.appearance;
    parts.measures = [self] {
        return self ? expandedScreen(self->targetScreen(), self->env_.appearance) : ExpandedIslandScreen{};
    };
    auto* picture = new IslandPreview(std::move(parts), parent);
    // Entries whose picture has been deleted read as null and are removed here, so the list does
    // not grow each time the settings open.
    previews_.erase(std::remove(previews_.begin(), previews_.end(), nullptr), previews_.end());
    previews_.emplace_back(picture);
    return picture;
}

// --- The trace's form of a compact slot.

std::string IslandController::describe(const CompactSlot& slot) {
    // Prints a missing number as "nil", so it cannot be mistaken for zero.
    const auto optionalNumber = [](const auto& value) { return value ? std::to_string(*value) : std::string("nil"); };
    return std::visit(
        [&](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            // The branches are chosen at compile time. The last one has no test and takes whatever
            // is left, so a slot type added later would be printed as "dropWork" until it has its
            // own branch.
            if constexpr (std::is_same_v<T, CompactSlot::Empty>)
                return "empty";
            else if constexpr (std::is_same_v<T, CompactSlot::Idle>)
                return "idle";
            else if constexpr (std::is_same_v<T, CompactSlot::AgentLamp>)
                return std::string("agentLamp(attention: ") + flag(value.attention) +
                       ", working: " + flag(value.working) + ")";
            else if constexpr (std::is_same_v<T, CompactSlot::AttentionDot>)
                return "attentionDot";
            else if constexpr (std::is_same_v<T, CompactSlot::CompletionTick>)
                return "completionTick";
            else if constexpr (std::is_same_v<T, CompactSlot::Artwork>)
                return "artwork";
            else if constexpr (std::is_same_v<T, CompactSlot::Wave>)
                return "wave";
            else if constexpr (std::is_same_v<T, CompactSlot::MeetingCountdown>)
                return "meetingCountdown";
            else if constexpr (std::is_same_v<T, CompactSlot::MeetingIcon>)
                return "meetingIcon";
            else if constexpr (std::is_same_v<T, CompactSlot::OutputRoute>)
                return "outputRoute(name: " + value.name.value_or("nil") + ", muted: " + flag(value.muted) + ")";
            else if constexpr (std::is_same_v<T, CompactSlot::BatteryCritical>)
                return "batteryCritical(minutes: " + optionalNumber(value.minutes) + ")";
            else if constexpr (std::is_same_v<T, CompactSlot::KeepingAwake>)
                return "keepingAwake";
            else if constexpr (std::is_same_v<T, CompactSlot::KeepAwakeStopped>)
                return "keepAwakeStopped(cutoff: " + std::to_string(value.cutoff) + ")";
            else if constexpr (std::is_same_v<T, CompactSlot::UsageNotice>)
                return "usageNotice";
            else if constexpr (std::is_same_v<T, CompactSlot::ShelfCount>)
                return "shelfCount(count: " + std::to_string(value.count) + ")";
            else if constexpr (std::is_same_v<T, CompactSlot::Call>)
                return "call";
            else if constexpr (std::is_same_v<T, CompactSlot::CallNotes>)
                return "callNotes";
            else if constexpr (std::is_same_v<T, CompactSlot::DropHere>)
                return "dropHere";
            else if constexpr (std::is_same_v<T, CompactSlot::ScreenRecording>)
                return "screenRecording";
            else
                return "dropWork";
        },
        slot.value);
}

}  // namespace corvane

#include "moc_IslandController.cpp"
