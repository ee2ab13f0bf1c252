#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What reading a recording into a call writes to its log, from opening the file to its notes.
enum class RecordingEvent {
    opened,                // the sound's length, where its date came from and the speed it is read at
    fileMissing,           // the file is not there
    notSound,              // the file cannot be read as sound, with its extension
    noSound,               // the file holds no sound
    folderFailed,          // the call's folder could not be made, and why
    cannotConvert,         // the sound cannot be converted to what the transcription takes
    played,                // this many seconds of sound were played to the transcription
    soundEnded,            // the file ended before its told length
    transcriptionStalled,  // the transcription heard nothing more; what was said after is lost
    readStopped,           // the reading was stopped partway
    stoppedFolderRemoved,  // the reading was stopped and its folder removed
    stoppedRemoveFailed,   // … and removing the folder failed
    folderWentAway,        // the call's folder went away while read: the lines go into a new one
    voicesNumbered,        // the voices told apart, with the model's times
    lines,                 // the transcript's number of lines
    transcriptSaveFailed,  // the transcript could not be saved, and why
    notesStopped,          // the notes were stopped; the transcript is kept
    notesSaveFailed,       // the notes could not be saved, and why
    titleNotSaved,         // the call's title could not be saved, and why
    notesSaved,            // the notes were saved, this many seconds after they began
    noSpeechModel,         // no speech model for the language
};

// The one place that words the reading's log lines.
inline constexpr std::array kRecordingEventTexts{
    LogEventText{RecordingEvent::opened, "recording: {} s, dated from {}, at {}x"},
    LogEventText{RecordingEvent::fileMissing, "recording: the file doesn't exist"},
    LogEventText{RecordingEvent::notSound, "recording: can't read it as sound ({})"},
    LogEventText{RecordingEvent::noSound, "recording: no sound in it"},
    LogEventText{RecordingEvent::folderFailed, "recording: folder FAILED: {}"},
    LogEventText{RecordingEvent::cannotConvert, "recording: can't convert {} to {}"},
    LogEventText{RecordingEvent::played, "recording: played {} s of sound"},
    LogEventText{RecordingEvent::soundEnded, "recording: the sound ended at {} s of {} s"},
    LogEventText{RecordingEvent::transcriptionStalled,
                 "recording: the transcription heard nothing more for {} s, what was said from {} of {} on is lost"},
    LogEventText{RecordingEvent::readStopped, "recording: read stopped at {} s of {} s"},
    LogEventText{RecordingEvent::stoppedFolderRemoved, "recording: stopped, folder removed"},
    LogEventText{RecordingEvent::stoppedRemoveFailed, "recording: stopped, remove FAILED: {}"},
    LogEventText{RecordingEvent::folderWentAway,
                 "recording: the call folder went away while read, the lines go into a new one"},
    // The fifth place holds the talk of each voice (", talk 12/30s") and why they were not told
    // apart (" (…)"), the last why the telling apart stopped ("; stopped: …"), each where there is one.
    LogEventText{RecordingEvent::voicesNumbered,
                 "voices: {} people from {} heard, {} folded, {} line(s) cut{}; model {}s, load {}s{}"},
    LogEventText{RecordingEvent::lines, "recording: {} lines"},
    LogEventText{RecordingEvent::transcriptSaveFailed, "recording: transcript save FAILED: {}"},
    LogEventText{RecordingEvent::notesStopped, "recording: notes stopped, transcript kept"},
    LogEventText{RecordingEvent::notesSaveFailed, "recording: notes save FAILED: {}"},
    LogEventText{RecordingEvent::titleNotSaved, "recording: title not saved: {}"},
    LogEventText{RecordingEvent::notesSaved, "recording: notes saved in {} s"},
    LogEventText{RecordingEvent::noSpeechModel, "speech: no model for {}"},
};

constexpr const auto& logEventTexts(RecordingEvent) { return kRecordingEventTexts; }

}  // namespace corvane
