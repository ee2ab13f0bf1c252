#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What the apps' volumes write to the sound's diagnostic log; most lines start with the app's id.
enum class AppVolumeEvent {
    audible,             // the apps heard now, with their processes
    audibleNothing,      // no app is heard
    processesChanged,    // an app's processes changed: its tap is rebuilt
    noBuffers,           // a tap got no buffers in time: it backs out
    noOutputBuffer,      // a tap got callbacks but gave no output: it backs out
    delivering,          // a tap delivers sound, with its figures
    afterTwoSeconds,     // … and its figures two seconds on
    superviseRebuild,    // the watch over a tap rebuilds it
    superviseAbandon,    // … abandons it, and why
    outputMoved,         // the output moved: the tap is rebuilt
    notAllowed,          // the app may not have its volume set: the mixer is used
    noStream,            // no sound-server stream for the app's processes
    noOutputDevice,      // no default output device
    streams,             // the streams of the app's processes
    flattened,           // a combined output, flattened to its real outputs
    multiOutputRefused,  // more than one real output: the tap refuses and fails open
    volumeSkipped,       // … and holds no stream's volume
    monitorFailed,       // listening to a stream failed
    tapRunning,          // the tap runs on these streams and output
};

// The one place that words the apps' volume log lines.
inline constexpr std::array kAppVolumeEventTexts{
    LogEventText{AppVolumeEvent::audible, "audible: {}"},
    LogEventText{AppVolumeEvent::audibleNothing, "audible: (nothing)"},
    LogEventText{AppVolumeEvent::processesChanged, "{}: processes changed {} → {}, rebuilding"},
    LogEventText{AppVolumeEvent::noBuffers, "{}: no buffers after {}ms — backing out"},
    LogEventText{AppVolumeEvent::noOutputBuffer, "{}: callbacks but NO output buffer — backing out {}"},
    LogEventText{AppVolumeEvent::delivering, "{}: delivering {}"},
    LogEventText{AppVolumeEvent::afterTwoSeconds, "{}: +2s {}"},
    LogEventText{AppVolumeEvent::superviseRebuild, "{}: supervise → rebuild"},
    LogEventText{AppVolumeEvent::superviseAbandon, "{}: supervise → abandon (calls={} advancing={} output={})"},
    LogEventText{AppVolumeEvent::outputMoved, "{}: output moved {} → {}, rebuilding"},
    LogEventText{AppVolumeEvent::notAllowed, "{}: not allowed to control its volume, using the mixer"},
    LogEventText{AppVolumeEvent::noStream, "{}: no sound-server stream for pids {}"},
    LogEventText{AppVolumeEvent::noOutputDevice, "{}: no default output device"},
    LogEventText{AppVolumeEvent::streams, "{}: pids {} → {} stream(s) {}"},
    LogEventText{AppVolumeEvent::flattened, "{}: {} is combined → flattened to [{}]"},
    LogEventText{AppVolumeEvent::multiOutputRefused, "{}: {} real outputs behind {} — refusing, fail open"},
    LogEventText{AppVolumeEvent::volumeSkipped, "{}: set-sink-input-volume skipped, nothing held"},
    LogEventText{AppVolumeEvent::monitorFailed, "{}: monitor stream for sink input {} failed"},
    LogEventText{AppVolumeEvent::tapRunning, "{}: tap running (sink inputs={}, out={})"},
};

constexpr const auto& logEventTexts(AppVolumeEvent) { return kAppVolumeEventTexts; }

}  // namespace corvane
