#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Calendar/CalendarAccess.hpp"
#include "Dictation/DictationSwitches.hpp"
#include "Foundation/AgentKind.hpp"
#include "Foundation/HookInstallStatus.hpp"
#include "OnDeviceModel/OnDeviceModelSetup.hpp"
#include "Setup/OnboardingPlan.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

class CrashReporter;
class DefaultsStore;
class UsageCounts;

// The one first-run setup model every setup surface reads: where the person is, whether this run
// resumes an interrupted one, how it ended, and the two setup usage events with their timings. The
// current step is remembered in the defaults so that an interrupted setup resumes there at the next
// launch. Properties signal only when their value really changes; setting a callback always
// signals. Main thread only.
class OnboardingModel final : public QObject {
    Q_OBJECT
public:
    using Step = OnboardingPlan::Step;
    using SetupEnd = UsageEvent::SetupEnd;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::string_view completedKey = "onboarding.completed";
    static constexpr std::string_view resumeStepKey = "onboarding.resumeStep";
    // Where the person last left the guide before its end; the guide opens there again.
    static constexpr std::string_view guideStepKey = "onboarding.guideStep";

    // One coding agent as setup sees it: which agent, and the state of its managed hooks.
    struct AgentRow {
        AgentKind kind = AgentKind::unknown;
        HookInstallStatus status;
        bool operator==(const AgentRow&) const = default;
    };

    // The agent rows of the settings: reloading them and connecting one (which counts its own
    // connection event, marked as made in setup).
    class Agents {
    public:
        virtual ~Agents() = default;
        virtual std::vector<AgentRow> rows() const = 0;
        virtual void refresh() = 0;
        virtual void connectInSetup(const AgentRow& row) = 0;
    };

    // The three permissions dictation needs, as the permission snapshot reads them.
    struct PermissionReadings {
        PermissionReading microphone = PermissionReading::notAsked;
        PermissionReading inputMonitoring = PermissionReading::notAsked;
        PermissionReading accessibility = PermissionReading::notAsked;
    };

    // What dictation's permission chain asks of the system; absent while no dictation exists.
    class DictationAccess {
    public:
        virtual ~DictationAccess() = default;
        virtual void requestMicrophone() = 0;
        virtual void requestKeyAccess() = 0;
        virtual void requestTyping() = 0;
    };

    // Calendar access as the permissions step offers it.
    class CalendarAccess {
    public:
        virtual ~CalendarAccess() = default;
        virtual std::optional<CalendarAccessCard> accessCard() const = 0;
        virtual void requestAccess() = 0;
    };

    struct Services {
        DefaultsStore* defaults = nullptr;
        Agents* agents = nullptr;
        UsageCounts* usage = nullptr;
        CrashReporter* crashReporter = nullptr;
        DictationAccess* dictation = nullptr;
        CalendarAccess* calendar = nullptr;
        std::function<PermissionReadings()> readPermissions;
        // Where the on-device model stands; none asks this system (with `drillHidesModel`).
        std::function<std::optional<ModelAvailability>()> previewAvailability;
        bool drillHidesModel = false;
        Clock clock;
    };

    // `services.defaults` must be given; the rest may be absent.
    explicit OnboardingModel(Services services, QObject* parent = nullptr);

    const OnboardingPlan& plan() const { return plan_; }
    bool isResuming() const { return isResuming_; }
    bool didFinish() const { return didFinish_; }
    bool offersUsageCounts() const { return offersUsageCounts_; }
    bool offersCrashReports() const { return offersCrashReports_; }
    const std::optional<DictationSwitches>& previewSwitches() const { return previewSwitches_; }
    void setPreviewSwitches(std::optional<DictationSwitches> switches);
    const OnDeviceModelSetup& localModelRow() const { return localModelRow_; }

    // Shows the person the island; installed by the shell.
    const std::function<void()>& onReveal() const { return onReveal_; }
    void setOnReveal(std::function<void()> callback);
    // Closes the surface showing setup; installed by that surface each time it starts showing.
    const std::function<void()>& onClose() const { return onClose_; }
    void setOnClose(std::function<void()> callback);
    void reveal() const;

    // Marks the start of a counted first run and counts the step now shown.
    void beganFirstRun();
    // Starts setup again at `step`; a restarted run counts no events.
    void restart(Step step, bool resumed);
    // One step on; on the last step setup ends as done.
    void advance();
    // One step back; on the first step it stays and still counts as a move.
    void retreat();
    // Counts the end, marks setup completed, forgets the resume step and closes the surface.
    void end(SetupEnd how);
    // Counts the end of a counted run once, whoever ends it first; closes nothing.
    void counted(SetupEnd how);

    // Whether setup shows at launch; when not, it is marked completed for good.
    static bool shouldPresentAtLaunch(DefaultsStore& defaults, const std::vector<HookInstallStatus>& statuses);
    // The step the guide opens at when asked for again: where the person left it before its end,
    // else the start.
    static Step guideStep(const DefaultsStore& defaults);
    // A setup that was started, moved and never ended.
    static bool leftHalfway(const DefaultsStore& defaults);
    // Stores the step to resume at, unless setup was completed.
    static void remember(DefaultsStore& defaults, Step step);

    // Agents.
    bool anyHookInstalled() const;
    int installableCount() const;
    void installAll();
    std::vector<HookInstallStatus> hookStatuses() const;
    void refreshAgents();

    // Dictation's permission chain.
    DictationSwitches readDictationSwitches() const;
    void performDictationStep(const DictationSwitches& switches);
    bool hasDictation() const { return services_.dictation != nullptr; }

    void performCalendarRemedy();
    // The calendar card the permissions step shows; none when access is full or no calendar exists.
    const std::optional<CalendarAccessCard>& calendarCard() const { return calendarCard_; }
    // Reads the card again from the calendar; signals only when it changed.
    void recheckCalendar();

    void recheckLocalModel();
    // The model row's button: the Voice page's address field, where the person sets the model.
    void performLocalModelButton() {
        if (onOpenLocalModelAddress_) onOpenLocalModelAddress_();
    }
    // Installed by the shell: opens the settings at the local model's address field.
    void setOnOpenLocalModelAddress(std::function<void()> open) { onOpenLocalModelAddress_ = std::move(open); }

signals:
    void planChanged();
    void isResumingChanged();
    void didFinishChanged();
    void onRevealChanged();
    void onCloseChanged();
    void previewSwitchesChanged();
    void localModelChanged();
    void calendarCardChanged();

private:
    struct FirstRun {
        std::chrono::system_clock::time_point began;
        std::chrono::system_clock::time_point stepShown;
    };

    std::chrono::system_clock::time_point now() const;
    void setPlan(OnboardingPlan plan, bool alwaysSignal = false);
    void setIsResuming(bool value);
    void setDidFinish(bool value);
    void moved(Step previous);
    void left(Step step);
    void record(const UsageEvent& event);

    Services services_;
    OnboardingPlan plan_;
    bool isResuming_ = false;
    bool didFinish_ = false;
    std::function<void()> onReveal_;
    std::function<void()> onClose_;
    std::function<void()> onOpenLocalModelAddress_;
    bool offersUsageCounts_ = false;
    std::optional<FirstRun> firstRun_;
    std::optional<DictationSwitches> previewSwitches_;
    OnDeviceModelSetup localModelRow_;
    bool offersCrashReports_ = false;
    std::optional<CalendarAccessCard> calendarCard_;
};

}  // namespace corvane
