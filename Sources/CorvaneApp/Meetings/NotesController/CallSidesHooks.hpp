#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "CallWatch/CallTapScope.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteWatcher.hpp"
#include "CorvaneApp/Meetings/CallSpeech/SpeechSetup.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/TextLanguageReader.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/KeepAwakeHolds/KeepAwakeHolds.hpp"

namespace corvane {

class DefaultsStore;

// What the audio sides are handed of the notes controller, as calls made at each use: its settings
// and clock, its log, the call's record and what they report back (lines heard, health, mute, start
// check, whether the voices are being told apart). The controller makes them
// (CallNotesController::sidesHooks()); the sides give every absent callback an answer of nothing.
struct CallSidesHooks {
    // The settings, read at each use; outlives the sides.
    DefaultsStore* defaults = nullptr;
    // Time and timers; none runs the sides' timers on Qt's own.
    IslandClock* clock = nullptr;
    std::function<void(const std::string&)> log;
    std::function<Date()> now;
    // Whether notes are being taken now.
    std::function<bool()> recording;
    // Whether a moment of the call lies in one of its pauses.
    std::function<bool(Date)> wasPaused;
    // The words each side's track has given so far.
    std::function<int64_t(MeetingSpeaker)> wordsHeard;
    // The record of the call being taken as it is now, none without one; valid until the next
    // change, which goes through setRecord.
    std::function<const MeetingRecord*()> record;
    std::function<void(MeetingRecord)> setRecord;
    std::function<void()> saveSoon;
    // What the tracks hear: an event of one side's track, and the lines held back with the words
    // being heard now.
    std::function<void(const CallTrack::Event&, MeetingSpeaker)> heard;
    std::function<void(const std::vector<MeetingSegment>&, const std::string&, MeetingSpeaker)> hearing;
    // What the one-second watch keeps of the controller.
    std::function<CallChannelHealth()> health;
    std::function<void(CallChannelHealth)> setHealth;
    std::function<void(bool)> setMuted;
    std::function<std::optional<CallStartCheck>()> startCheck;
    std::function<void(CallStartCheck)> setStartCheck;
    std::function<void(bool)> setSplittingVoices;

    // The same hooks with every absent callback answering nothing (and `now` the system's time).
    CallSidesHooks completed() &&;
};

// What the sides use of the machine: the sound server, the speech engine, the microphone and the
// call application's streams.
struct CallSidesServices {
    AudioDevices* devices = nullptr;
    // The engine each track's listeners run on.
    std::shared_ptr<SpeechEngine> engine;
    // The microphone's engine; none is the sound server's.
    AudioCapture::MakeEngine makeMicrophone;
    // The sides' inputs keep their moments on this clock; it reads the same dates as the
    // controller's clock.
    std::shared_ptr<Clock> audioClock;
    // The streams of a call application, whether they sound now or not.
    std::function<std::vector<CallAudioProcess>(const std::string& appId)> audioProcesses;
    // The keep-awake hold of a room meeting.
    KeepAwakeHolds holds;
    // The mute watcher of the call application, given where its lines go (the meetings log,
    // written from the watcher's own threads); none watches no mute.
    std::function<std::unique_ptr<CallMuteWatcher>(CallMuteWatcher::Log)> makeMute;
    // How the voices listener reads the other side; none is the standard one.
    std::function<std::unique_ptr<CallVoiceListener>(double offset)> makeListener;
    // Our own application id, whose streams are never the call's.
    std::optional<std::string> ownAppId;
    pid_t ownPid = 0;
    // Tells the languages of the tracks' texts.
    TextLanguageReader reader;
    // The microphone's start waits for the sound server, so it runs on the shared pool and its
    // outcome comes back to the main thread; a scripted engine that never waits may start in
    // place instead.
    bool microphoneStartsInPlace = false;
    // The same for the call's and the speakers' taps, whose starts wait for the server too.
    bool tapsStartInPlace = false;

    // The same services with the steady clock and the sound server's microphone where none was given.
    CallSidesServices completed() &&;
};

// How a side's track is made: its lines go to the controller's heard() and hearing().
using MakeCallTrack = std::function<std::unique_ptr<CallTrack>(MeetingSpeaker, const CallSpeech&)>;

}  // namespace corvane
