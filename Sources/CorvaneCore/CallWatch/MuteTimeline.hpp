#pragma once

#include <optional>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// The stretches in which the person was muted, built from successive readings of the call
// application's mute button, so that the moment of any captured buffer can be judged afterwards.
// Plain value: the watcher that writes it and the capture that reads it share it behind a lock.
struct MuteTimeline {
    struct Stretch {
        Date start;
        std::optional<Date> end;  // first moment unmuted again; none while the stretch lasts

        bool operator==(const Stretch&) const = default;
    };

    std::vector<Stretch> stretches;  // in the order they began; at most the last is open
    std::optional<Date> lastLook;    // the time of the previous reading

    bool isMuted() const { return !stretches.empty() && !stretches.back().end; }
    // `reading`: true muted, false not muted, none when the button said nothing. A new stretch
    // begins at the previous look, the earliest moment the muting may have happened.
    void observe(std::optional<bool> reading, Date at);
    // A linear scan without allocation: it runs for every microphone buffer.
    bool isMuted(Date at) const;
    // Drops the stretches that ended before `before`; an open one always stays.
    void forget(Date before);

    bool operator==(const MuteTimeline&) const = default;
};

}  // namespace corvane
