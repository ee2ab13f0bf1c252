#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// The note-taking of the one call whose notes are taken: when they are offered, counted down to,
// started, paused, continued when the call comes back, finished, dropped or failed. A value with
// pure operations: every time point reaches it inside an event, and what it wants done leaves it
// as an ordered list of effects that its owner carries out.
class MeetingNotesFlow {
public:
    // Seconds.
    static constexpr double countdown = 3;
    static constexpr double askWiden = 10;
    static constexpr double sameMeetingWindow = 120;
    static constexpr double micHold = 5;
    static constexpr double quitHold = 10;
    static constexpr double shortestNotes = 30;
    static constexpr double silenceLimit = 900;
    static constexpr double stillTalking = 5;
    static constexpr double talkingLimit = 900;
    static constexpr double shortestKept = 300;

    struct Phase {
        struct Offering {
            OngoingCall call;
            bool operator==(const Offering&) const = default;
        };
        struct StartingSoon {
            OngoingCall call;
            Date startsAt;
            bool operator==(const StartingSoon&) const = default;
        };
        struct Recording {
            OngoingCall call;
            Date since;
            bool operator==(const Recording&) const = default;
        };
        struct Writing {
            OngoingCall call;
            bool operator==(const Writing&) const = default;
        };
        struct Ready {
            std::string folder;
            OngoingCall call;
            bool operator==(const Ready&) const = default;
        };
        struct Failed {
            std::string message;
            bool operator==(const Failed&) const = default;
        };
        struct Idle {
            bool operator==(const Idle&) const = default;
        };

        std::variant<Offering, StartingSoon, Recording, Writing, Ready, Failed, Idle> value = Idle{};

        bool operator==(const Phase&) const = default;
        template <class T>
        const T* as() const {
            return std::get_if<T>(&value);
        }
        template <class T>
        bool is() const {
            return std::holds_alternative<T>(value);
        }
        // The call of offering, startingSoon, recording, writing and ready; none otherwise.
        const OngoingCall* call() const;
    };

    struct Tick {
        Date now;
        // Filled by the owner only while it waits for the call to come back.
        std::optional<bool> callOnMic;
        std::optional<Date> lastSpeech;
        std::optional<Date> theirLastSpeech;
        bool operator==(const Tick&) const = default;
    };

    struct Event {
        struct CallStarted {
            OngoingCall call;
            Date at;
            bool operator==(const CallStarted&) const = default;
        };
        struct CallEnded {
            Date at;
            bool operator==(const CallEnded&) const = default;
        };
        struct Accept {
            Date at;
            bool operator==(const Accept&) const = default;
        };
        struct AcceptAlways {
            Date at;
            bool operator==(const AcceptAlways&) const = default;
        };
        struct TakeNotesInPerson {
            Date at;
            bool operator==(const TakeNotesInPerson&) const = default;
        };
        struct TakeNotesOfApp {
            OngoingCall call;
            Date at;
            bool operator==(const TakeNotesOfApp&) const = default;
        };
        struct Pause {
            Date at;
            bool operator==(const Pause&) const = default;
        };
        struct Resume {
            Date at;
            bool operator==(const Resume&) const = default;
        };
        // `call` is the call whose notes were written (as `startNotes` named it): a job of an
        // earlier call that ends late must not finish the notes of the call shown now.
        struct Saved {
            std::string folder;
            OngoingCall call;
            bool operator==(const Saved&) const = default;
        };
        struct Failed {
            std::string message;
            OngoingCall call;
            bool operator==(const Failed&) const = default;
        };
        struct AppQuit {
            std::string appId;
            Date at;
            bool operator==(const AppQuit&) const = default;
        };
        struct Sleep {
            Date at;
            bool operator==(const Sleep&) const = default;
        };
        struct Decline {
            bool operator==(const Decline&) const = default;
        };
        struct Stop {
            bool operator==(const Stop&) const = default;
        };
        struct Dismiss {
            bool operator==(const Dismiss&) const = default;
        };

        std::variant<CallStarted, CallEnded, Accept, AcceptAlways, TakeNotesInPerson, TakeNotesOfApp, Pause, Resume,
                     Saved, Failed, AppQuit, Sleep, Tick, Decline, Stop, Dismiss>
            value;

        bool operator==(const Event&) const = default;
    };

    struct Effect {
        struct StartNotes {
            OngoingCall call;
            bool continuing = false;
            bool operator==(const StartNotes&) const = default;
        };
        struct FinishNotes {
            bool operator==(const FinishNotes&) const = default;
        };
        struct DropNotes {
            bool operator==(const DropNotes&) const = default;
        };
        struct RememberAlways {
            bool operator==(const RememberAlways&) const = default;
        };
        struct PauseNotes {
            bool operator==(const PauseNotes&) const = default;
        };
        struct ResumeNotes {
            bool operator==(const ResumeNotes&) const = default;
        };

        std::variant<StartNotes, FinishNotes, DropNotes, RememberAlways, PauseNotes, ResumeNotes> value;

        bool operator==(const Effect&) const = default;
    };

    // What the call pill shows of the notes.
    struct PillMark {
        enum class Kind { none, startingSoon, ask, offer, recording, muted, paused };

        Kind kind = Kind::none;
        // When notes start; only for startingSoon.
        std::optional<Date> startsAt;

        bool operator==(const PillMark&) const = default;

        static PillMark none() { return {}; }
        static PillMark startingSoon(Date at) { return {Kind::startingSoon, at}; }
        static PillMark of(Kind kind) { return {kind, std::nullopt}; }
    };

    enum class HandButton { takeNotes, takeNotesOfCall, stop, busy };

    explicit MeetingNotesFlow(double keepingFrom);
    // The gallery's canned states: the phase is taken as given; a recording's start becomes
    // `firstStarted`, and only a recording keeps `pausedSince`.
    static MeetingNotesFlow previewing(Phase phase, std::optional<Date> pausedSince = std::nullopt,
                                       bool endedBySleep = false);

    // Applies one event; returns what the owner must do, in order. An event that does not fit the
    // phase changes nothing and returns nothing.
    std::vector<Effect> apply(const Event& event, bool enabled, bool autoStart);

    // Notes an earlier run of the program left unfinished, of a call of `appId` that may still go
    // on: when that call starts again within the same-meeting window after `endedAt`, its notes
    // continue as if the run had not ended. Only while idle.
    void rememberUnfinished(std::string appId, Date endedAt, Date firstStarted);

    bool isWaitingForCallBack() const { return ending_.has_value(); }
    PillMark pillMark(Date now, bool muted) const;
    HandButton handButton() const;

    double keepsFrom() const { return keepsFrom_; }
    const Phase& phase() const { return phase_; }
    bool endedBySleep() const { return endedBySleep_; }
    std::optional<Date> pausedSince() const { return pausedSince_; }
    std::optional<Date> firstStarted() const { return firstStarted_; }
    std::optional<Date> resumedAt() const { return resumedAt_; }
    std::optional<Date> askedAt() const { return askedAt_; }
    // The end given to the last automatic finish or drop, and its application.
    std::optional<Date> lastNotesEndedAt() const;
    std::optional<std::string> lastNotesAppId() const;
    // While waiting for the call to come back: when its application let go of the microphone and
    // when it quit.
    std::optional<Date> micLetGo() const;
    std::optional<Date> quitAt() const;

    bool operator==(const MeetingNotesFlow&) const = default;

private:
    struct LastNotes {
        std::string appId;
        Date endedAt;
        std::optional<Date> firstStarted;
        bool operator==(const LastNotes&) const = default;
    };
    struct Ending {
        std::optional<Date> micLetGo;
        std::optional<Date> quitAt;
        bool operator==(const Ending&) const = default;
    };

    void setPhase(Phase phase);
    std::vector<Effect> finishAutomatically(const OngoingCall& call, Date endedAt);
    std::vector<Effect> look(const Tick& tick, const OngoingCall& call, Date since);
    std::vector<Effect> callStarted(const Event::CallStarted& event, bool enabled, bool autoStart);
    void startRecording(const OngoingCall& call, Date at);

    double keepsFrom_;
    Phase phase_;
    bool endedBySleep_ = false;
    std::optional<Date> pausedSince_;
    std::optional<Date> firstStarted_;
    std::optional<Date> resumedAt_;
    std::optional<Date> askedAt_;
    std::optional<LastNotes> lastNotes_;
    std::optional<Ending> ending_;
};

}  // namespace corvane
