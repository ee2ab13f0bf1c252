#pragma once

#include <optional>

#include "Foundation/Date.hpp"

namespace corvane::MeetingNotesFlow {

// What the note-taking of the ongoing call shows in the call pill: a countdown before notes start,
// a question, an offer, notes being taken, the microphone muted, notes paused, or nothing.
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

}  // namespace corvane::MeetingNotesFlow
