#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What the media card's wave writes to its diagnostic log, from listening to stopping.
enum class MediaWaveEvent {
    outOfSight,      // the wave stopped: it is out of sight
    listeningAgain,  // the wave listens again: the player changed
    silent,          // nothing is heard
    soundAgain,      // sound is heard again
    diagnosis,       // what the tap's hearing says, with its figures
    pump,            // the first levels the wave was given
    heardNothing,    // the wave stopped: nothing heard for this many seconds
    stop,            // the wave stopped
};

// The one place that words the wave's log lines.
inline constexpr std::array kMediaWaveEventTexts{
    LogEventText{MediaWaveEvent::outOfSight, "stop: the wave is out of sight"},
    LogEventText{MediaWaveEvent::listeningAgain, "listening again: the player changed"},
    LogEventText{MediaWaveEvent::silent, "  silent: nothing to hear"},
    LogEventText{MediaWaveEvent::soundAgain, "  sound again"},
    LogEventText{MediaWaveEvent::diagnosis, "  diagnosis → {} (heard={} fired={} tick={})"},
    LogEventText{MediaWaveEvent::pump, "  pump #{} levels={}"},
    LogEventText{MediaWaveEvent::heardNothing, "stop: heard nothing for {}s, until the player changes"},
    LogEventText{MediaWaveEvent::stop, "stop"},
};

constexpr const auto& logEventTexts(MediaWaveEvent) { return kMediaWaveEventTexts; }

}  // namespace corvane
