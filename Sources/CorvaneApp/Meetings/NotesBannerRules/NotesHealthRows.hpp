#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"
#include "Meetings/CallChannelHealth.hpp"
#include "Meetings/CallStartCheck.hpp"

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
