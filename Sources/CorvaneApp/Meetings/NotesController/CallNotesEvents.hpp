#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What the notes controller and its parts write to the meetings log, from a call's start to its
// notes saved; the audio sides have their own (CallSidesEvents.hpp).
enum class CallNotesEvent {
    callStarted,                      // the call monitor saw a call of this application start
    callEnded,                        // … end
    alwaysOn,                         // notes of every call from now on
    paused,                           // the notes paused
    resumed,                          // … went on
    pauseKept,                        // the record took the flow's pause
    pauseClosed,                      // … closed it
    countdown,                        // notes begin by themselves in this many seconds
    countdownSkipped,                 // the person skipped the countdown
    appQuit,                          // the call application quit while notes were taken
    goingToSleep,                     // the computer goes to sleep: the notes stop
    wokeStillOnCall,                  // the computer woke and the application is still on its call
    wokeCallOver,                     // the computer woke and the call is over
    waitingForCallEnd,                // the call seemed to end; the flow waits to be sure
    callBack,                         // … and it came back
    eventFound,                       // the calendar has an event for the call, with this many others
    noEvent,                          // … has none
    continuing,                       // notes of the same call go on, in this folder
    newFolder,                        // notes of a new call, in this folder
    folderFailed,                     // the call's folder could not be made, and why
    inTheRoom,                        // notes of a meeting in the room, from the computer's microphone
    byHandInPerson,                   // notes by hand of a meeting in person, with the calendar's event
    byHandOfApp,                      // notes by hand of this application's call, with the calendar's event
    leftGoingGone,                    // the call left going at launch did not come back
    kept,                             // the notes are kept: this many lines, this many minutes
    shortCallNotKept,                 // a call this many seconds long is too short to keep
    transcriptNotSaved,               // the transcript beside the notes could not be saved, and why
    summarySaveFailed,                // the notes could not be saved, and why
    summarySaved,                     // the notes were saved, after this many seconds
    writerNotSaved,                   // the notes' writer could not be saved, and why
    titleNotSaved,                    // the notes' title could not be saved, and why
    switchedOn,                       // the call notes switch was turned on
    switchedOff,                      // … off
    launchStillBeingRead,             // at launch: a recording another reader still reads is left alone
    launchUnfinished,                 // at launch: this many unfinished calls to finish
    launchPartReadKept,               // at launch: a recording read in part, kept for the other files beside it
    launchPartReadRemoved,            // at launch: a recording read in part, removed
    launchPartReadRemoveFailed,       // … could not be removed, and why
    launchMayGoOn,                    // at launch: a call that may still go on keeps its folder
    shortCallRemoved,                 // a short call's folder was removed
    shortCallRemoveFailed,            // … could not be, and why
    notesCopied,                      // the notes were copied
    summaryTryingAgain,               // the notes are written again
    summaryStopPressed,               // the person stopped the notes being written
    summaryTryingAgainFromCallsPage,  // the notes are written again, asked from the Calls page
    namesSaved,                       // this many of this many voices were named
    namesSaveFailed,                  // the names could not be saved, and why
    wordChecked,                      // a word to check was typed, used or left
    wordSaveFailed,                   // … could not be saved, and why
    liveTranscriptOpened,             // the live transcript's window was opened
    jotted,                           // a note was typed: this many now
    marked,                           // a mark was set: this many now
    saveFailed,                       // the record could not be saved, and why
};

// The one place that words the notes controller's log lines.
inline constexpr std::array kCallNotesEventTexts{
    LogEventText{CallNotesEvent::callStarted, "call started: {}"},
    LogEventText{CallNotesEvent::callEnded, "call ended: {}"},
    LogEventText{CallNotesEvent::alwaysOn, "always: on"},
    LogEventText{CallNotesEvent::paused, "notes: paused"},
    LogEventText{CallNotesEvent::resumed, "notes: resumed"},
    LogEventText{CallNotesEvent::pauseKept, "notes: pause kept in the record"},
    LogEventText{CallNotesEvent::pauseClosed, "notes: pause closed in the record"},
    LogEventText{CallNotesEvent::countdown, "always: notes in {}s"},
    LogEventText{CallNotesEvent::countdownSkipped, "notes: countdown skipped"},
    LogEventText{CallNotesEvent::appQuit, "call app quit: {}"},
    LogEventText{CallNotesEvent::goingToSleep, "computer going to sleep: notes stop"},
    LogEventText{CallNotesEvent::wokeStillOnCall, "computer woke: {} still on a call"},
    LogEventText{CallNotesEvent::wokeCallOver, "computer woke: the call is over"},
    LogEventText{CallNotesEvent::waitingForCallEnd, "notes: waiting to be sure the call ended"},
    LogEventText{CallNotesEvent::callBack, "notes: the call is back"},
    LogEventText{CallNotesEvent::eventFound, "event: found, {} other(s)"},
    LogEventText{CallNotesEvent::noEvent, "event: none"},
    LogEventText{CallNotesEvent::continuing, "notes: continuing {}"},
    LogEventText{CallNotesEvent::newFolder, "notes: new {}"},
    LogEventText{CallNotesEvent::folderFailed, "notes: folder FAILED: {}"},
    LogEventText{CallNotesEvent::inTheRoom, "notes: in person, from the computer's microphone"},
    LogEventText{CallNotesEvent::byHandInPerson, "notes: in person, {}"},
    LogEventText{CallNotesEvent::byHandOfApp, "notes: by hand of {}, {}"},
    LogEventText{CallNotesEvent::leftGoingGone, "notes: the call left going did not come back"},
    LogEventText{CallNotesEvent::kept, "notes: {} line(s), {} min"},
    LogEventText{CallNotesEvent::shortCallNotKept, "notes: short call ({}s), not kept"},
    LogEventText{CallNotesEvent::transcriptNotSaved, "summary: transcript not saved: {}"},
    LogEventText{CallNotesEvent::summarySaveFailed, "summary: save FAILED: {}"},
    LogEventText{CallNotesEvent::summarySaved, "summary: saved in {}s"},
    LogEventText{CallNotesEvent::writerNotSaved, "summary: writer not saved: {}"},
    LogEventText{CallNotesEvent::titleNotSaved, "summary: title not saved: {}"},
    LogEventText{CallNotesEvent::switchedOn, "call notes switched on"},
    LogEventText{CallNotesEvent::switchedOff, "call notes switched off"},
    LogEventText{CallNotesEvent::launchStillBeingRead, "launch: a recording still being read, left alone"},
    LogEventText{CallNotesEvent::launchUnfinished, "launch: {} unfinished call(s) to finish"},
    LogEventText{CallNotesEvent::launchPartReadKept,
                 "launch: a recording read only in part, kept for the other files in its folder"},
    LogEventText{CallNotesEvent::launchPartReadRemoved, "launch: a recording read only in part, removed"},
    LogEventText{CallNotesEvent::launchPartReadRemoveFailed, "launch: part-read recording remove FAILED: {}"},
    LogEventText{CallNotesEvent::launchMayGoOn, "launch: a call that may still go on, its folder kept for it"},
    LogEventText{CallNotesEvent::shortCallRemoved, "notes: short call removed"},
    LogEventText{CallNotesEvent::shortCallRemoveFailed, "notes: short call remove FAILED: {}"},
    LogEventText{CallNotesEvent::notesCopied, "copy: notes"},
    LogEventText{CallNotesEvent::summaryTryingAgain, "summary: trying again"},
    LogEventText{CallNotesEvent::summaryStopPressed, "summary: stop pressed"},
    LogEventText{CallNotesEvent::summaryTryingAgainFromCallsPage, "summary: trying again from the Calls page"},
    LogEventText{CallNotesEvent::namesSaved, "names: {} of {} voice(s) named"},
    LogEventText{CallNotesEvent::namesSaveFailed, "names: save FAILED: {}"},
    LogEventText{CallNotesEvent::wordChecked, "words: {} one word to check"},
    LogEventText{CallNotesEvent::wordSaveFailed, "words: save FAILED: {}"},
    LogEventText{CallNotesEvent::liveTranscriptOpened, "live transcript: opened"},
    LogEventText{CallNotesEvent::jotted, "jot: {}"},
    LogEventText{CallNotesEvent::marked, "mark: {}"},
    LogEventText{CallNotesEvent::saveFailed, "save FAILED: {}"},
};

constexpr const auto& logEventTexts(CallNotesEvent) { return kCallNotesEventTexts; }

}  // namespace corvane
