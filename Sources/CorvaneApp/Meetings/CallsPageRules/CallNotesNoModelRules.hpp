#pragma once

#include <string>

#include "CallNotes/CallNotesOffers.hpp"

// What the notes tab says when this computer wrote no notes, by the reason the page gives.
namespace corvane::CallNotesNoModelRules {

struct Look {
    std::string title;
    std::string detail;
    bool offersSettings = false;  // "Set the Address" before "Read the transcript"
    bool assistantTile = false;   // the violet tile of a model with no address, else the faint white one
    bool operator==(const Look&) const = default;
};

Look of(CallNotesOffers::Empty empty);

}  // namespace corvane::CallNotesNoModelRules
