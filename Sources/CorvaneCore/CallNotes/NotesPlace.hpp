#pragma once

#include <string>
#include <variant>

#include "CallNotes/CallNotesOffers.hpp"
#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

// Where a call's notes will be written, and the lines the notes banner and the Voice settings row
// say about it.
struct NotesPlace {
    enum class Hint { none, switchOn };

    // Written by the online notes service; `thisComputerFallback`: this computer could write them itself
    // when the service cannot be reached.
    struct Online {
        bool thisComputerFallback = false;
        bool operator==(const Online&) const = default;
    };
    // No notes, this computer keeps the transcript.
    struct TranscriptOnly {
        Hint hint = Hint::none;
        bool operator==(const TranscriptOnly&) const = default;
    };
    // Written on this computer.
    struct ThisComputer {
        bool operator==(const ThisComputer&) const = default;
    };
    // Would be written on this computer once the local model is turned on.
    struct NeedsOnDeviceModel {
        bool operator==(const NeedsOnDeviceModel&) const = default;
    };

    std::variant<Online, TranscriptOnly, ThisComputer, NeedsOnDeviceModel> value;

    static NotesPlace of(const CallNotesOffers::Online& online, const ModelAvailability& availability);

    // The banner's line, in the current language; it ends with a full stop.
    std::string offerLine() const;
    // The settings row's line, in the current language; no full stop.
    std::string settingsLine() const;

    bool operator==(const NotesPlace&) const = default;
};

}  // namespace corvane
