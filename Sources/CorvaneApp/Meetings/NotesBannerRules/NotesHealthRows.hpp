#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// One row under the notes-being-taken card's header: a sentence about a side that does not reach
// Corvane. A refusal is a permission the desktop withholds; no page of Corvane's own settings can
// grant it, so the row has no button on this desktop and says only what is going on.
struct NotesHealthRow {
    enum class Side { yours, theirs };
    Side side = Side::yours;
    std::string note;
    bool refusal = false;
    bool operator==(const NotesHealthRow&) const = default;
};

struct NotesHealthRows {
    NotesHealthRows() = delete;

    // The strip already says a side is refused: the card's refusal rows would say it twice.
    static bool stripSaysRefusal(const std::optional<CallStartCheck>& check);

    // The your-side row, then the other-side row, those that apply, while notes are not paused.
    // `microphoneDenied`: the desktop refuses the microphone to Corvane.
    static std::vector<NotesHealthRow> rows(const CallChannelHealth& health, bool inPerson, bool microphoneDenied,
                                            bool stripSaysRefusal);

    // The heads-up minute: the seconds of it still to run from `firstStarted` at `now`; 0 once it
    // is over, so a card made after the first minute never shows the heads-up.
    static double headsUpLeft(Date firstStarted, Date now);
    // How long "Saved", "Marked…" and "Copied" stay before the card shows its usual line again.
    static constexpr double flashFor = 1.6;
};

}  // namespace corvane

namespace corvane {

// The banner's countdown before notes start by themselves: the whole seconds left to `startsAt`,
// rounded up and never below 1, on a schedule that begins 3 s before the start (so it never reads
// more than 3) and keeps reading 1 once the start has passed.
struct NotesCountdown {
    NotesCountdown() = delete;
    static constexpr double lead = 3;
    static long long secondsLeft(Date startsAt, Date now);
    // "Taking notes of %@ in %lld…"
    static std::string text(const std::string& title, Date startsAt, Date now);
};

}  // namespace corvane
