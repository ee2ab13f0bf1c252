#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallDetection/CallDetector.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "CallNotes/HandNotesSource.hpp"
#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallSpeech/SpeechSetup.hpp"
#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

class DefaultsStore;

// What the notes controller is given when it is made: its settings, clock and log, the notices it
// posts, the speech engine, and the audio sides and steps that do the work on a call's sound and
// files (each may be left empty).
struct CallNotesServices {
    // A step of the serial chain: it calls `done` once its work is over, and the next step starts
    // only then.
    using Done = std::function<void()>;
    using UserInfo = std::map<std::string, std::string>;

    // What the sides leave once stopped: the languages of the person's track then the other
    // side's, the other side's timed words, and a kept call's voices listener's report.
    struct SidesStopped {
        std::vector<std::string> languages;
        std::vector<CallLanguageFollow::Timed> themWords;
        std::optional<CallVoiceListener::Report> voices;
    };
    // The last speech of each side that the one-second watch counts (none in a pause).
    struct Spoken {
        std::optional<Date> mine;
        std::optional<Date> theirs;
    };
    // The audio of a call being written down, once its folder, record and speech are ready: the
    // microphone transcribed as the other side for a meeting in the room; the microphone and the
    // call application's own sound for a call. Each side's track hands its lines to heard() and
    // what it is hearing to hearing(). `offset` is the seconds from the record's start to now.
    // `stop` ends every side and lets the tracks settle; `look` is the sides' part of the
    // one-second watch.
    struct Sides {
        std::function<void(const CallSpeech& speech, double offset)> room;
        std::function<void(const OngoingCall& call, const CallSpeech& speech, double offset, Done done)> call;
        std::function<void(bool keeping, std::function<void(SidesStopped)> done)> stop;
        std::function<Spoken(const OngoingCall& call, Date now)> look;
    };
    // The work on a call's notes that the chain runs after beginning. A missing one is done at once.
    struct Steps {
        std::function<void(bool keeping, Done done)> finish;
        std::function<void(const MeetingRecord& record, const std::filesystem::path& folder, bool announce)> summarise;
    };

    // The settings, read at each use; outlives the controller.
    DefaultsStore* defaults = nullptr;
    // Time and timers; outlives the controller.
    IslandClock* clock = nullptr;
    // The folder holding one folder per call; empty is the workspace's Meetings folder.
    std::filesystem::path storeRoot;
    // One line for the meetings log.
    std::function<void(const std::string&)> log;
    // The id of the application in front, as the players are named; none without one.
    std::function<std::optional<std::string>()> frontApplication;
    // Posts a notice (title, body, identifier, user info).
    std::function<void(const std::string&, const std::string&, const std::string&, const UserInfo&)> notify;
    // The calendar that notices' times follow; the machine's by default.
    CallsCard::Calendar calendar;
    // The engine the call's languages are looked up in; none begins no notes.
    std::shared_ptr<SpeechEngine> speech;
    Sides sides;
    Steps steps;
    // Where the reads and writes of whole call folders run (the launch's sweep, a finished call's
    // files): the shell hands the pool, so a long call never holds the main thread. None runs them
    // at once.
    BlockingWork::Aside aside;
};

// What the shell links the notes controller to, set before start(); an absent one answers nothing.
struct CallNotesLinks {
    // What the sides give back once every capture stopped and both tracks settled.
    struct SidesEnded {
        // The languages of the person's track, then the other side's.
        std::vector<std::string> languages;
    };

    std::function<std::optional<OngoingCall>()> latestCall;
    // The calendar's event of a call that started at a date, with its meeting service when known;
    // it answers later, on the main thread.
    std::function<void(Date, std::optional<MeetingLink::Provider>, std::function<void(std::optional<MeetingEvent>)>)>
        eventNear;
    // Called after the glance changed.
    std::function<void()> onChange;
    // The applications that play sound now, and the meeting service of a call in a browser.
    std::function<std::vector<HandNotesSource::Player>()> playingApps;
    std::function<std::optional<MeetingLink::Provider>(const OngoingCall&)> siteOf;
    // Whether an application records from a microphone now.
    std::function<bool(const std::string& appId)> isOnMicrophone;
    // The processes of an application, watched from the start of recording for its quit.
    std::function<std::vector<pid_t>(const std::string& appId)> processesOf;
    // Called after opening a call, the Calls page, the notes or the live window, so that the
    // island closes.
    std::function<void()> onNavigateAway;
    // Whether the other side's voices are being listened to; absent counts as no.
    std::function<bool()> hasVoicesListener;
    // Every voice of the call being taken was named as one person: voices need telling apart no more.
    std::function<void()> onNamedAsOne;
    // Stops every capture of the call and lets both tracks settle within the sides' limit; `done`
    // gets their languages. Absent: there is nothing to stop.
    std::function<void(bool keeping, std::function<void(SidesEnded)> done)> endSides;
    // The call an earlier run left going, while it may still come back; absent: none.
    std::function<std::optional<OngoingCall>()> callToResume;

    // The call monitor's call now; none without the link.
    std::optional<OngoingCall> latest() const { return latestCall ? latestCall() : std::nullopt; }
};

// What a canned notes controller shows, for the state gallery: the note-taking state, the call's
// record, written notes and event, a recording being read, the two sides' start check, and the
// words each side is being heard saying.
struct CallNotesPreview {
    MeetingNotesFlow flow{MeetingNotesFlow::shortestKept};
    std::optional<MeetingRecord> record;
    std::optional<MeetingNotes> notes;
    std::optional<MeetingEvent> event;
    std::optional<RecordingReading> reading;
    std::vector<CallLive::Hearing> hearing;
    std::optional<CallStartCheck> startCheck;
};

}  // namespace corvane
