#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CallNotes/CallNotesPanel.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingNotes.hpp"

namespace corvane {

// What the notes-ready card shows once a call's notes are written, not written, or left for
// later: its header, the lines under it and the preview of the notes.
struct NotesReadyRows {
    enum class Tone { done, tertiary };

    struct Header {
        std::string symbol;
        Tone tone = Tone::done;
        bool symbolSpoken = true;  // the outcome's symbol is read only for written notes
        std::string text;          // the heading, " · ", the call's title
        bool openNotesProminent = true;
        bool offersCopy = false;
        // Notes that could not be written can be asked for again, and while they are, stopped.
        bool offersTryAgain = false;
        bool offersStop = false;
        bool operator==(const Header&) const = default;
    };

    // What the card is made from, as the notes controller has it.
    struct Reading {
        CallNotesPanel::Ready outcome = CallNotesPanel::Ready::notes;
        std::optional<MeetingNotes> notes;
        std::string title;
        std::optional<std::string> waiting;
        bool endedBySleep = false;
        // The start of the call's record while the controller still holds it: stretches are then
        // told in clock times of the day instead of offsets from the call's start.
        std::optional<Date> recordStartedAt;
        // Written again now, after a Try again.
        bool rewriting = false;
    };

    Header header;
    std::optional<std::string> sleepLine;
    std::optional<std::string> waitingLine;
    std::optional<std::string> summaryLead;
    std::vector<std::string> todos;
    std::optional<std::string> moreTodos;
    std::vector<std::string> unwritten;

    static NotesReadyRows make(const Reading& reading, const CallsCard::Calendar& calendar);

    bool operator==(const NotesReadyRows&) const = default;
};

}  // namespace corvane
