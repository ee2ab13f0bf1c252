#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CallDetection/CallDetector.hpp"
#include "CallDetection/MeetingLink.hpp"
#include "CallNotes/HandNotesSource.hpp"
#include "CallWatch/CallTapScope.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"

class QTimer;

namespace corvane {

class AudioDevices;
class DefaultsStore;
class IslandClock;
class RunningApplications;
class WindowSystem;
struct RunningApp;

// The application's watcher of calls. Once a second it reads which applications hold a microphone
// and which play sound (the sound server's recording and playing streams, each named by the
// application that owns its process), hands them to the one call detector, publishes the ongoing
// call, and keeps it in the defaults under "call.inProgress" so that a call outlives a restart of
// the program. A browser's call gets its meeting service from the browser's window titles. Main
// thread only; made once and started once.
class CallMonitor final : public QObject, public IslandCalls {
    Q_OBJECT
public:
    static constexpr std::string_view savedCallKey = "call.inProgress";
    // Samples without a change between two saves of an ongoing call, and between two site lookups.
    static constexpr int samplesPerSave = 5;
    static constexpr int samplesPerSiteLookup = 5;

    struct Services {
        // The sound server's streams; outlives the monitor.
        AudioDevices* devices = nullptr;
        // The person's running applications, read afresh for each pass.
        std::function<std::unique_ptr<RunningApplications>()> running;
        // Whether an application is this program.
        std::function<bool(const RunningApp&)> isSelf;
        // The desktop's windows (titles for the site, activation); none reads no title and brings
        // nothing forward.
        WindowSystem* windows = nullptr;
        // Starts an application by its desktop-entry id, without arguments; none starts nothing.
        std::function<bool(const std::string& appId)> launch;
        DefaultsStore* defaults = nullptr;
        // Only its now() is read; the samples come from the monitor's own timer.
        IslandClock* clock = nullptr;
        // A call program's own word on whether it is in a call (CallAppState), for those that say
        // one: false leaves it out although it holds the microphone. None, or no word, leaves the
        // microphone to decide.
        std::function<std::optional<bool>(const std::string& appId)> inCall;
    };

    explicit CallMonitor(Services services, QObject* parent = nullptr);
    ~CallMonitor() override;

    // Takes up a saved call that is fresh enough, then samples once a second until the process ends.
    // A second call does nothing.
    void start();
    bool isStarted() const { return timer_ != nullptr; }

    // The ongoing call as published: the detector's call with its meeting site.
    std::optional<OngoingCall> call() const override { return call_; }
    // The call an earlier run saved that is fresh enough to come back, before or after the start,
    // until the detector gives it up; once found again, while it goes on.
    std::optional<OngoingCall> callToResume() const;

    // Called after `onChange` with every started, ended or resumed call. The notes controller sets
    // it when it exists; until then nothing is told.
    std::function<void(const CallDetector::Change&)> onCallChange;

    // Brings the call's application forward: its first window, else a new start of its desktop
    // entry. False without a call, for a meeting in the room, or when neither worked.
    bool bringForward() override;

    // The applications that play sound now.
    std::vector<HandNotesSource::Player> playingApps();
    // The meeting service of a call held by a browser, from its window titles; none otherwise.
    std::optional<MeetingLink::Provider> site(const OngoingCall& call);
    // The playing streams of a call application, whether they sound now or not.
    std::vector<CallAudioProcess> audioProcesses(const std::string& ofCallApp);
    // Whether that call application records from a microphone now.
    bool isOnMicrophone(const std::string& appId);

    // One sample, as the timer runs it: public so that a test can run samples at chosen moments.
    void sample();
    // Stores the ongoing call with the moment now, or removes the key without one. Also what the
    // application's last moment calls.
    void saveCall();

signals:
    // The published call changed (a new call, its end, or its site found).
    void callChanged();

private:
    struct AudioApp {
        std::string appId;
        std::string name;
        bool input = false;
        bool output = false;
    };
    enum class SkipReason { neverACall, unowned };
    using Skipped = std::function<void(SkipReason, const std::string& appId)>;

    // The programs behind the sound streams; with `inputsOnly`, none at all while no other program
    // records from a microphone.
    std::vector<AudioApp> audioApps(const Skipped& skipped, bool inputsOnly = false);
    std::vector<MicUser> micUsers();
    std::optional<CallSnapshot> loadSavedCall() const;
    void publish(std::optional<OngoingCall> call);
    void refreshSiteIfDue();
    void reportNeverACall(const std::string& appId);
    // The owner of a stream's process as a call may have it: regular, not this program, with an
    // id, no system process; none otherwise.
    std::optional<RunningApp> eligibleOwner(pid_t pid, const std::optional<std::string>& ownId,
                                            RunningApplications& running) const;
    Date now() const;

    Services services_;
    std::optional<OngoingCall> call_;
    CallDetector detector_;
    std::optional<OngoingCall> resumed_;  // the saved call found again, while it goes on
    QTimer* timer_ = nullptr;
    int unsavedSamples_ = 0;
    int samplesSinceSiteCheck_ = 0;
    std::set<std::string> reportedUnowned_;
    std::set<std::string> reportedNeverACall_;
    std::set<std::string> reportedOutOfCall_;
};

}  // namespace corvane
