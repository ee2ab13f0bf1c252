#pragma once

#include <optional>
#include <string>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotes.hpp"

namespace corvane {

// The marker before a note line: what it is, the symbol it draws, and what a screen reader hears.
struct CallNotesMarker {
    enum class Kind { bar, seal, dot, done, open };

    Kind kind = Kind::dot;
    std::optional<std::string> symbol;  // the system symbol drawn, for the seal and the check
    std::optional<std::string> label;   // none when the marker is hidden from screen readers

    bool operator==(const CallNotesMarker&) const = default;

    // The first that holds: the person's own note, a decision, a plain line, a done to-do, an
    // open to-do.
    static CallNotesMarker of(std::optional<bool> checked, bool yours, bool decided);
};

namespace CallNotesItemRules {

// Whether the line's text is struck through: a done to-do, and nothing else.
bool struck(std::optional<bool> checked);

// "Couldn't write notes for 10:01 AM–10:02 AM. …": times of day after the call's start when it is
// known, else clocks from the start.
std::string unwritten(const MeetingNotes::Stretch& stretch, std::optional<Date> start);

// The time a thing was said as a chip shows it: the time of day when the call is known, else the
// clock from its start.
std::string said(double seconds, std::optional<Date> start);

// "Said at %@", filled once.
std::string saidLabel(const std::string& time);

}  // namespace CallNotesItemRules

}  // namespace corvane
