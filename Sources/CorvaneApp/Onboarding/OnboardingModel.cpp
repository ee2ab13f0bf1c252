/*
 * Moves a person through the setup steps and stores how far they got. Each move edits a copy of
 * the plan, puts it in place through setPlan(), and then passes through moved(), which stores the
 * resume step and counts the step. Ending runs through end(), which calls counted() before it
 * marks setup completed and closes the surface. Step events are counted only between
 * beganFirstRun() and the first counted() or restart(). The agent, dictation and calendar methods
 * pass requests on to optional services and do nothing where one is absent.
 */
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"

#include <algorithm>

#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// The type is checked before get<bool>(), which throws on another JSON type. A missing value or
// the string "true" therefore reads as not completed.
bool completed(const DefaultsStore& defaults) {
    std::optional<nlohmann::json> value = defaults.value(OnboardingModel::completedKey);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

// The stored step is read only while setup is not completed, so a leftover one cannot reopen a
// finished setup halfway. The string must outlive the call to resumingAt(), which gets just a view
// of it. A stored step that resolves to welcome does not count as resuming.
OnboardingModel::OnboardingModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    offersUsageCounts_ = services_.usage && services_.usage->isAvailable();
    offersCrashReports_ = services_.crashReporter && services_.crashReporter->isAvailable();
    localModelRow_ = OnDeviceModelSetup::row(ModelAvailability::unknown(""));
    DefaultsStore& defaults = *services_.defaults;
    std::optional<std::string> stored;
    if (!completed(defaults)) stored = defaults.string(resumeStepKey);
    plan_ = OnboardingPlan::resumingAt(stored ? std::optional<std::string_view>(*stored) : std::nullopt);
    isResuming_ = plan_.step() != Step::welcome;
    recheckLocalModel();
    if (services_.calendar) calendarCard_ = services_.calendar->accessCard();
}

std::chrono::system_clock::time_point OnboardingModel::now() const {
    return services_.clock ? services_.clock() : std::chrono::system_clock::now();
}

// Callers pass a changed copy, because a plan edited in place would compare equal here and the
// signal would be lost.
void OnboardingModel::setPlan(OnboardingPlan plan, bool alwaysSignal) {
    if (plan == plan_ && !alwaysSignal) return;
    plan_ = plan;
    emit planChanged();
}

void OnboardingModel::setIsResuming(bool value) {
    if (value == isResuming_) return;
    isResuming_ = value;
    emit isResumingChanged();
}

void OnboardingModel::setDidFinish(bool value) {
    if (value == didFinish_) return;
    didFinish_ = value;
    emit didFinishChanged();
}

void OnboardingModel::setPreviewSwitches(std::optional<DictationSwitches> switches) {
    if (switches == previewSwitches_) return;
    previewSwitches_ = switches;
    emit previewSwitchesChanged();
}

void OnboardingModel::setOnReveal(std::function<void()> callback) {
    onReveal_ = std::move(callback);
    emit onRevealChanged();
}

void OnboardingModel::setOnClose(std::function<void()> callback) {
    onClose_ = std::move(callback);
    emit onCloseChanged();
}

void OnboardingModel::reveal() const {
    if (onReveal_) onReveal_();
}

void OnboardingModel::record(const UsageEvent& event) {
    if (services_.usage) services_.usage->record(event);
}

// Both times start equal: `began` stays put for the length of the whole run, while `stepShown`
// moves on with each step. The first event carries no duration, as no step has been left yet.
void OnboardingModel::beganFirstRun() {
    auto at = now();
    firstRun_ = FirstRun{at, at};
    record(UsageEvent::setupStep(plan_.step(), plan_.position(), std::nullopt));
}

// The plan goes back to its start before the jump, so nothing of the old position carries over.
// The second setPlan() signals even for an equal plan, so listeners hear of every restart. The
// resume step is not stored here; the next move does that.
void OnboardingModel::restart(Step step, bool resumed) {
    setPlan(OnboardingPlan(0));
    OnboardingPlan jumped = plan_;
    jumped.jump(step);
    setPlan(jumped, true);
    setDidFinish(false);
    setIsResuming(resumed);
    firstRun_.reset();
    refreshAgents();
}

void OnboardingModel::advance() {
    if (plan_.isLast()) {
        end(SetupEnd::done);
        return;
    }
    Step previous = plan_.step();
    OnboardingPlan next = plan_;
    next.advance();
    setPlan(next);
    moved(previous);
}

// At the first step the plan stays equal, so planChanged is not emitted, yet moved() still runs:
// resuming is cleared and a counted run records the step again.
void OnboardingModel::retreat() {
    Step previous = plan_.step();
    OnboardingPlan next = plan_;
    next.retreat();
    setPlan(next);
    moved(previous);
}

// Needs the plan already moved, as it stores and counts the new step while `previous` names the
// one just left.
void OnboardingModel::moved(Step previous) {
    setIsResuming(false);
    remember(*services_.defaults, plan_.step());
    left(previous);
    if (firstRun_) {
        auto at = now();
        // The event names the step now shown but carries the time spent on the one before. With
        // agents reached 12 seconds after welcome appeared, the agents event carries 12.
        record(UsageEvent::setupStep(plan_.step(), plan_.position(),
                                     OnboardingPlan::wholeSeconds(at - firstRun_->stepShown)));
        firstRun_->stepShown = at;
    }
}

void OnboardingModel::left(Step step) {
    // Leaving the welcome step, where the usage-counts switch shows, counts as having asked.
    if (step != Step::welcome) return;
    // The first test is the answer from construction, the second the present one. The key set here
    // also makes FirstRunChain skip its own usage question, unless a launch argument forces it.
    if (offersUsageCounts_ && services_.usage && services_.usage->isAvailable()) {
        services_.defaults->set(UsageCounts::askedKey, true);
    }
}

void OnboardingModel::end(SetupEnd how) {
    // Counting comes first, while the plan still stands on the step where setup ended. Once the
    // completed flag is stored, remember() writes nothing, so the resume step removed here stays
    // away. didFinish is already true when the surface's callback runs.
    counted(how);
    services_.defaults->set(completedKey, true);
    services_.defaults->remove(resumeStepKey);
    setDidFinish(true);
    if (onClose_) {
        // The surface may replace the callback while closing.
        std::function<void()> close = onClose_;
        close();
    }
}

void OnboardingModel::counted(SetupEnd how) {
    left(plan_.step());
    // A guide left before its last step opens there next time; one seen to the end starts over.
    if (plan_.isLast())
        services_.defaults->remove(guideStepKey);
    else
        services_.defaults->set(guideStepKey, std::string(toString(plan_.step())));
    if (!firstRun_) return;
    FirstRun run = *firstRun_;
    // Cleared before the event is recorded, so a later call finds no run and counts no second end.
    firstRun_.reset();
    record(UsageEvent::setupEnded(how, plan_.step(), OnboardingPlan::wholeSeconds(now() - run.began)));
}

// Storing the flag when nothing shows also makes completed() true for later launches, and
// leftHalfway() false.
bool OnboardingModel::shouldPresentAtLaunch(DefaultsStore& defaults, const std::vector<HookInstallStatus>& statuses) {
    bool shows = OnboardingPlan::shouldPresent(completed(defaults), statuses, leftHalfway(defaults));
    if (!shows) {
        defaults.set(completedKey, true);
        defaults.remove(resumeStepKey);
    }
    return shows;
}

OnboardingModel::Step OnboardingModel::guideStep(const DefaultsStore& defaults) {
    std::optional<std::string> stored = defaults.string(guideStepKey);
    return OnboardingPlan::resumingAt(stored ? std::optional<std::string_view>(*stored) : std::nullopt).step();
}

bool OnboardingModel::leftHalfway(const DefaultsStore& defaults) {
    return !completed(defaults) && defaults.string(resumeStepKey).has_value();
}

void OnboardingModel::remember(DefaultsStore& defaults, Step step) {
    if (completed(defaults)) return;
    defaults.set(resumeStepKey, std::string(toString(step)));
}

bool OnboardingModel::anyHookInstalled() const {
    std::vector<HookInstallStatus> statuses = hookStatuses();
    return std::any_of(statuses.begin(), statuses.end(), [](const auto& s) { return s.isInstalled(); });
}

int OnboardingModel::installableCount() const {
    std::vector<HookInstallStatus> statuses = hookStatuses();
    return static_cast<int>(
        std::count_if(statuses.begin(), statuses.end(), [](const auto& s) { return s.isNotInstalled(); }));
}

void OnboardingModel::installAll() {
    if (!services_.agents) return;
    // The rows are taken once: each connection reloads them, and the walk goes on over this list.
    const std::vector<AgentRow> rows = services_.agents->rows();
    for (const AgentRow& row : rows)
        if (row.status.isNotInstalled()) services_.agents->connectInSetup(row);
}

std::vector<HookInstallStatus> OnboardingModel::hookStatuses() const {
    std::vector<HookInstallStatus> statuses;
    if (!services_.agents) return statuses;
    for (const AgentRow& row : services_.agents->rows()) statuses.push_back(row.status);
    return statuses;
}

void OnboardingModel::refreshAgents() {
    if (services_.agents) services_.agents->refresh();
}

// With no reader installed, all three permissions read as not asked.
DictationSwitches OnboardingModel::readDictationSwitches() const {
    PermissionReadings readings = services_.readPermissions ? services_.readPermissions() : PermissionReadings{};
    return DictationSwitches::fromReadings(readings.microphone, readings.inputMonitoring, readings.accessibility);
}

// Acts on the switches the caller passes and reads no permissions itself, so pass a fresh
// readDictationSwitches(). One call makes at most one request, for the current step of the chain.
void OnboardingModel::performDictationStep(const DictationSwitches& switches) {
    std::optional<DictationSwitches::Step> step = switches.current();
    if (!step || !services_.dictation) return;
    switch (*step) {
        case DictationSwitches::Step::microphone:
            // A refused microphone is switched on in the desktop's own settings, which have no
            // address to open here; a blocked one only its manager can allow.
            if (switches.microphone == DictationSwitches::Microphone::notAsked)
                services_.dictation->requestMicrophone();
            return;
        case DictationSwitches::Step::inputMonitoring:
            // A stale approval is mended in the permission list, which has no address here.
            if (!switches.keyApprovalIsOld) services_.dictation->requestKeyAccess();
            return;
        case DictationSwitches::Step::accessibility:
            services_.dictation->requestTyping();
            return;
    }
}

void OnboardingModel::performCalendarRemedy() {
    if (!services_.calendar) return;
    // Read afresh instead of taken from calendarCard_, so the remedy fits the access as it is now.
    // The stored card changes only in recheckCalendar().
    std::optional<CalendarAccessCard> card = services_.calendar->accessCard();
    if (!card) return;
    switch (card->remedy) {
        case CalendarAccessCard::Remedy::ask:
        case CalendarAccessCard::Remedy::tryAgain:
            services_.calendar->requestAccess();
            return;
        case CalendarAccessCard::Remedy::openSystemSettings:
        case CalendarAccessCard::Remedy::nothing:
            // The calendar's privacy settings have no address to open here.
            return;
    }
}

// Without a calendar the card becomes none, which clears one shown earlier.
void OnboardingModel::recheckCalendar() {
    std::optional<CalendarAccessCard> card = services_.calendar ? services_.calendar->accessCard() : std::nullopt;
    if (card == calendarCard_) return;
    calendarCard_ = std::move(card);
    emit calendarCardChanged();
}

// The system is asked both when no preview function is set and when the function returns none. The
// constructor calls this too, after placing an unknown row for it to compare against.
void OnboardingModel::recheckLocalModel() {
    std::optional<ModelAvailability> preview =
        services_.previewAvailability ? services_.previewAvailability() : std::nullopt;
    ModelAvailability availability = preview ? *preview : ModelAvailability::system(services_.drillHidesModel);
    OnDeviceModelSetup row = OnDeviceModelSetup::row(availability);
    if (row == localModelRow_) return;
    localModelRow_ = std::move(row);
    emit localModelChanged();
}

}  // namespace corvane

#include "moc_OnboardingModel.cpp"
