#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesServices.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

class CallAppQuitWatch;

// The follow-ups of the note-taking flow's phases, each ending in one event for the flow: a
// finished or failed call is dismissed after ten minutes, a call being recorded is looked at every
// second (the sides' watch, then the flow's tick) and its application watched for its quit, the
// countdown of notes taken always starts them, and a call stopped by the computer's sleep is taken
// up again when its application is still on a call five seconds after waking. Each timer keeps the
// phase it was set for: it acts only while the timers live, it was not cancelled, and the flow is
// still in exactly that phase. Main thread only.
class CallNotesTimers final : public QObject {
    Q_OBJECT
public:
    static constexpr double lingerFor = 600;
    static constexpr double lookEvery = 1;
    static constexpr double wakeWait = 5;

    struct Hooks {
        // One event for the flow.
        std::function<void(const MeetingNotesFlow::Event&)> send;
        // The last words heard of the call being recorded.
        std::function<std::optional<Date>()> lastWords;
    };

    // `services` (clock, log, the sides' watch), `links` (the call monitor) and `flow` are read at
    // each use; all outlive the timers.
    CallNotesTimers(const CallNotesServices& services, const CallNotesLinks& links, const MeetingNotesFlow& flow,
                    Hooks hooks, QObject* parent = nullptr);
    ~CallNotesTimers() override;

    // The flow's phase changed: the linger, the recording's watch and the countdown follow it.
    void followPhase();
    // Timers of the event loop stand still while the computer sleeps: the linger is set again for
    // what is left of it.
    void woke();
    // Notes being taken stop before the sleep; after it, the call is looked for again.
    void beforeSleep();
    void afterWake();
    // A call started: one stopped by the sleep is looked for no more unless it is the same one.
    void callStarted(const std::string& appId);
    // An application quit: the call being recorded hears of its own application only.
    void appQuit(const std::string& appId);
    const std::optional<std::string>& stoppedBySleep() const { return stoppedBySleep_; }

private:
    void scheduleLinger();
    void armLinger(double seconds);
    void followRecording();
    void watchTheApp();
    void armLook();
    void look();
    void followCountdown();
    void log(const std::string& line) const;
    Date now() const;

    const CallNotesServices& services_;
    const CallNotesLinks& links_;
    const MeetingNotesFlow& flow_;
    Hooks hooks_;
    std::unique_ptr<IslandClock::Task> linger_;
    // When the linger is due, kept across a sleep.
    std::optional<Date> lingerDue_;
    std::unique_ptr<IslandClock::Task> looking_;
    std::unique_ptr<IslandClock::Task> countdown_;
    std::optional<std::string> stoppedBySleep_;
    std::unique_ptr<IslandClock::Task> wakeLook_;
    std::unique_ptr<CallAppQuitWatch> quitWatch_;
};

}  // namespace corvane
