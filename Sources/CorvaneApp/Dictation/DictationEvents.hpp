#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What dictation writes to its log, from the hold key to the words delivered.
enum class DictationEvent {
    started,                    // the model's settings at its start
    secondaryDropped,           // the second language shares no audio format with the first
    holdMonitorNotStarted,      // dictation is off, so the hold key is not watched
    holdDown,                   // the hold key went down
    holdUp,                     // the hold key came up
    holdMonitor,                // the hold key's watch was made, or failed
    tapHealth,                  // how the hold key's watch is doing
    heard,                      // the words a hold heard, with its loudest level
    cleaned,                    // the words after the tidy-up
    copying,                    // the words go to the clipboard, and why
    typing,                     // the words are typed out
    couldNotType,               // typing failed, so the words were copied
    islandHasKeyboard,          // the island holds the keyboard, so the words were copied
    frontAppChanged,            // another app came to the front during the hold, so the words were copied
    alreadyHolding,             // a key down while a hold runs
    microphoneStillSettling,    // the last hold's microphone is dropped for the new hold
    stalledHoldReset,           // a key down on a hold that stalled
    lastHoldFinishing,          // the new hold waits for the last one to finish
    interruptedStillListening,  // an interruption the hold listens through
    interruptedAfterWords,      // … after words, which will then be copied
    interruptedCancelled,       // an interruption before any words, which ends the hold
    effect,                     // the hold's next step, queued
    cannotRecord,               // nothing can be recorded, and why
    startingEngine,             // the microphone is being started
    captureStartFailed,         // the microphone did not start, and why
    engineUp,                   // the microphone runs; the analyzer is being started
    listening,                  // the analyzer runs: the hold listens
    handingKeyboardBack,        // the island gives the keyboard back before listening
    islandKeptKeyboard,         // the island did not give the keyboard back
    focusProbe,                 // what has the focus, and where the words will go
    finishAfterReset,           // a finish came for a hold already reset
    pausedPlayback,             // the music was paused for the hold
    notResumingPlayback,        // the music stays paused: something else plays now
    resumedPlayback,            // the music plays again after the hold
    cleanupFailed,              // the tidy-up failed, and why
    preparedHoldLetGo,          // an analyzer made ahead for a hold went unused
    livePreview,                // the language the live words are shown in changed
    finishTimedOut,             // the analyzer did not finish in time
    race,                       // the languages' takes and the one that won
};

// The one place that words dictation's log lines.
inline constexpr std::array kDictationEventTexts{
    LogEventText{DictationEvent::started, "start enabled={} holdKey={} cleanup={} model={}"},
    LogEventText{DictationEvent::secondaryDropped, "  no shared audio format with {} — secondary dropped"},
    LogEventText{DictationEvent::holdMonitorNotStarted, "hold monitor NOT started — dictation is disabled"},
    LogEventText{DictationEvent::holdDown, "hold DOWN"},
    LogEventText{DictationEvent::holdUp, "hold UP"},
    LogEventText{DictationEvent::holdMonitor, "holdMonitor({}) → {}"},
    LogEventText{DictationEvent::tapHealth, "holdMonitor tap health: {} listenEventGranted={} fault={}"},
    LogEventText{DictationEvent::heard, "heard {} peak={}"},
    LogEventText{DictationEvent::cleaned, "cleaned → {}"},
    LogEventText{DictationEvent::copying, "copying {} — {}"},
    LogEventText{DictationEvent::typing, "typing {} canType={}"},
    LogEventText{DictationEvent::couldNotType, "  could not type (canType={}) — copying instead"},
    LogEventText{DictationEvent::islandHasKeyboard, "  the island has the keyboard — copying instead of typing"},
    LogEventText{DictationEvent::frontAppChanged,
                 "  the front app changed during the hold — copying instead of typing"},
    LogEventText{DictationEvent::alreadyHolding, "  ignoring — a hold is already running"},
    LogEventText{DictationEvent::microphoneStillSettling,
                 "  last hold's microphone still settling — dropping it, this one starts now"},
    LogEventText{DictationEvent::stalledHoldReset, "  hold arrived on a stalled hold — resetting"},
    LogEventText{DictationEvent::lastHoldFinishing, "  last hold still finishing — this one starts after it"},
    LogEventText{DictationEvent::interruptedStillListening, "{} {} — still listening"},
    LogEventText{DictationEvent::interruptedAfterWords,
                 "{} {} after words — still listening; they'll be copied, not typed"},
    LogEventText{DictationEvent::interruptedCancelled, "{} CANCELLED — {} before any words (held {}s, peak {})"},
    LogEventText{DictationEvent::effect, "  effect={} (queued)"},
    LogEventText{DictationEvent::cannotRecord, "cannot record — {}"},
    LogEventText{DictationEvent::startingEngine, "  starting audio engine…"},
    LogEventText{DictationEvent::captureStartFailed, "  capture start failed: {}"},
    LogEventText{DictationEvent::engineUp, "  engine up; starting analyzer…"},
    LogEventText{DictationEvent::listening, "  analyzer up; listening"},
    LogEventText{DictationEvent::handingKeyboardBack,
                 "  the island holds the keyboard — handing it back before listening"},
    LogEventText{DictationEvent::islandKeptKeyboard, "  the island kept the keyboard"},
    LogEventText{DictationEvent::focusProbe, "  focus probe → {} route={}"},
    LogEventText{DictationEvent::finishAfterReset, "  finish for a hold that was already reset — dropping it"},
    LogEventText{DictationEvent::pausedPlayback, "paused playback for the duration of the hold"},
    LogEventText{DictationEvent::notResumingPlayback, "not resuming playback — something else is playing"},
    LogEventText{DictationEvent::resumedPlayback, "resumed playback"},
    LogEventText{DictationEvent::cleanupFailed, "  cleanup failed: {}"},
    LogEventText{DictationEvent::preparedHoldLetGo, "  prepared hold let go, unused"},
    LogEventText{DictationEvent::livePreview, "  live preview → {} {}"},
    LogEventText{DictationEvent::finishTimedOut, "  finish TIMED OUT after {} seconds — abandoning the analyzer"},
    LogEventText{DictationEvent::race, "  race {} → {}"},
};

constexpr const auto& logEventTexts(DictationEvent) { return kDictationEventTexts; }

}  // namespace corvane
