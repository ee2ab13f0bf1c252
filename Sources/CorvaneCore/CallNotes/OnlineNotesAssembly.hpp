#pragma once

#include "CallNotes/MeetingLedger.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/OnlineNotes.hpp"

namespace corvane {

// An online answer as notes: what the ledger let through, and how many items it kept and dropped
// (items beyond the limits counted as dropped, words to check not counted).
struct OnlineNotes::Assembled {
    MeetingNotes notes;
    MeetingLedger::Tally tally;
    bool operator==(const Assembled&) const = default;
};

}  // namespace corvane
