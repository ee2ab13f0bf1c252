#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesHooks.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesMicrophone.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesTap.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesVoices.hpp"

namespace corvane {

// The audio of the call being written down, for the notes controller: the person's microphone
// (CallSidesMicrophone), the call application's own sound (CallSidesTap) and who is speaking on the
// other side (CallSidesVoices), each side feeding a live transcription track whose lines go to the
// controller's heard()/hearing(). This object starts and stops the three together, keeps the
// computer awake while a room meeting is recorded, and turns the one-second watch of both sides
// into the controller's health, mute flag and start check. Main thread only.
class CallSides final : public QObject {
    Q_OBJECT
public:
    using Hooks = CallSidesHooks;
    using Services = CallSidesServices;

    static constexpr double lineEvery = CallSidesMicrophone::lineEvery;
    static constexpr double trackLimit = CallSideSound::trackLimit;
    static constexpr size_t knownWordsKept = 100;
    static constexpr const char* awakeName = "Corvane — taking notes of a meeting";

    CallSides(Hooks hooks, Services services, QObject* parent = nullptr);
    ~CallSides() override;

    // The controller's seam over this object.
    CallNotesController::Sides sides();

    // A meeting in the room: the microphone transcribed as the other side, the computer held awake.
    void room(const CallSpeech& speech, double offset);
    // A call: the microphone cleaned of the speakers' echo and gated while muted, then the call
    // application's own sound once its tap starts; `done` when both are under way.
    void call(const OngoingCall& call, const CallSpeech& speech, double offset, CallNotesController::Done done);
    // Everything that captured the call stops and both tracks settle within the track limit; the
    // languages, the other side's timed words and, for a kept call, the voices listener's report
    // come to `done` on the main thread.
    void stop(bool keeping, std::function<void(CallNotesController::SidesStopped)> done);
    // The one-second watch: keeps the microphone and the call tap going, writes the echo and sides
    // lines once a minute, and keeps the health, mute flag and start check of the controller.
    CallNotesController::Spoken look(const OngoingCall& call, Date now);

    void holdAwake();
    // What the live window asks after the voices listener, and the other side being named.
    bool listening() const { return voices_.listening(); }
    void stopTellingVoicesApart() { voices_.stopTellingApart(); }

    // The known words handed to the tracks: "meetings.knownWords", at most the first hundred.
    static std::vector<std::string> knownWords(const DefaultsStore& settings);
    // "Ns ago", or "never".
    static std::string ago(std::optional<Date> moment, Date now);

    CallSidesMicrophone& microphone() { return microphone_; }
    CallSidesTap& tap() { return tap_; }
    CallSidesVoices& voices() { return voices_; }
    // The person's track in a call, and the other side's (the microphone's in the room).
    CallTrack* me() const;
    CallTrack* them() const;
    bool awake() const { return awake_.has_value(); }

private:
    void log(const std::string& line) const { hooks_.log(line); }
    std::unique_ptr<CallTrack> makeTrack(MeetingSpeaker speaker, const CallSpeech& speech);
    std::string sidesLine(Date now) const;
    void checkStart(const OngoingCall& call, const CallInput::Reading& yours, const CallInput::Reading& theirs,
                    const CallChannelHealth& health, Date now);
    std::optional<Date> spoken(std::optional<Date> at) const;
    // Runs `then` after `seconds` on the controller's clock (Qt's timer without one) unless the
    // returned task goes first.
    std::unique_ptr<IslandClock::Task> after(double seconds, std::function<void()> then);
    // Stopping: the call's parts taken over and its captures stopped; once both tracks settled, the
    // speakers, echo removal and mute watch end; then what the sides leave is handed on.
    struct Stopping;
    std::shared_ptr<Stopping> letGo(bool keeping, std::function<void(CallNotesController::SidesStopped)> done);
    void endCaptures(const Stopping& stopping);
    static void handOver(QPointer<CallSides> self, const std::shared_ptr<Stopping>& stopping);

    Hooks hooks_;
    Services services_;
    // The parts go in reverse: the voices listener first, the microphone last.
    CallSidesMicrophone microphone_;
    CallSidesTap tap_;
    CallSidesVoices voices_;
    std::optional<Date> sidesLoggedAt_;
    std::optional<uint32_t> awake_;
    std::unique_ptr<IslandClock> ownClock_;
};

}  // namespace corvane
