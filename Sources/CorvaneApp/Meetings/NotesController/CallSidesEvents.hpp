#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What the audio sides of a call write to the meetings log: the microphone and its echo removal,
// the call tap, the voices told apart, the computer kept awake and how each side reaches us.
enum class CallSidesEvent {
    awakeFailed,               // the computer could not be kept awake, with the hold's code
    awakeHeld,                 // the computer is kept awake for the call
    awakeReleased,             // … no longer
    voicesNoReport,            // the voices' listener gave no report in this many seconds
    voicesListening,           // the voices are told apart from this many seconds into the call
    voicesStopped,             // telling voices apart stopped: the other side was named
    voicesSoFar,               // the voices told apart so far: people, by how far, and why
    voicesNumbered,            // the voices numbered from the spans so far: people, by how far, and why
    tapAttemptFailed,          // a start of the call tap failed: which attempt, and why
    tapQuietRestart,           // the call tap hears nothing while the computer plays a voice: started again
    bothTapsRestart,           // neither tap hears the call app playing: both started again (how often)
    speakersCannotStandIn,     // the call tap stays quiet and the speakers have another format
    speakersStandIn,           // the call tap stays quiet: the other side comes from the speakers now
    tapRestartFailed,          // the call tap's new start failed, and why
    microphoneSays,            // a line of the microphone's capture
    microphoneFailed,          // the microphone did not start, and why
    microphoneChanged,         // the computer's microphone changed: it starts again
    microphoneSilent,          // no sound comes through the microphone: it starts again
    echoOff,                   // echo removal is switched off
    speakersTapFailed,         // the speakers' tap for echo removal did not start, and why
    speakersTapRestartFailed,  // … did not start again, and why
    reaching,                  // which sides reach us: yours missing, theirs missing, theirs not allowed
    otherSide,                 // whether the other side was heard on this computer before
    noSoundSettle,             // a side heard no sound for this many seconds: its words settle
};

// The one place that words the audio sides' log lines.
inline constexpr std::array kCallSidesEventTexts{
    LogEventText{CallSidesEvent::awakeFailed, "awake: FAILED ({})"},
    LogEventText{CallSidesEvent::awakeHeld, "awake: held"},
    LogEventText{CallSidesEvent::awakeReleased, "awake: released"},
    LogEventText{CallSidesEvent::voicesNoReport, "voices: no report within {}s, numbered from the spans so far"},
    LogEventText{CallSidesEvent::voicesListening, "voices: listening from {}s"},
    LogEventText{CallSidesEvent::voicesStopped, "voices: stopped, the other side was named"},
    LogEventText{CallSidesEvent::voicesSoFar, "voices so far: {} people by {}s{}"},
    LogEventText{CallSidesEvent::voicesNumbered, "voices: {} people by {}s{}"},
    LogEventText{CallSidesEvent::tapAttemptFailed, "call tap attempt {}: {}"},
    LogEventText{CallSidesEvent::tapQuietRestart,
                 "call tap quiet while the computer plays a voice, starting it again; playing: {}"},
    LogEventText{CallSidesEvent::bothTapsRestart,
                 "call tap and speakers tap hear nothing while the call app plays, starting both again ({}); "
                 "playing: {}"},
    LogEventText{CallSidesEvent::speakersCannotStandIn,
                 "call tap still quiet, and the speakers cannot stand in (format {})"},
    LogEventText{CallSidesEvent::speakersStandIn,
                 "call tap still quiet, the other side now comes from everything the computer plays; playing: {}"},
    LogEventText{CallSidesEvent::tapRestartFailed, "call tap restart FAILED: {}"},
    LogEventText{CallSidesEvent::microphoneSays, "mic: {}"},
    LogEventText{CallSidesEvent::microphoneFailed, "mic FAILED: {}"},
    LogEventText{CallSidesEvent::microphoneChanged, "mic: the computer's microphone changed, starting again"},
    LogEventText{CallSidesEvent::microphoneSilent, "mic: no sound coming through, starting again"},
    LogEventText{CallSidesEvent::echoOff, "echo: off"},
    LogEventText{CallSidesEvent::speakersTapFailed, "echo: speakers tap FAILED: {}"},
    LogEventText{CallSidesEvent::speakersTapRestartFailed, "echo: speakers tap restart FAILED: {}"},
    LogEventText{CallSidesEvent::reaching, "reaching: yours missing {}, theirs missing {}, theirs not allowed {}"},
    LogEventText{CallSidesEvent::otherSide, "other side: {}"},
    LogEventText{CallSidesEvent::noSoundSettle, "{}: no sound came for {}s, the words heard settle"},
};

constexpr const auto& logEventTexts(CallSidesEvent) { return kCallSidesEventTexts; }

}  // namespace corvane
