#pragma once

namespace corvane {

// The note-taking flow of calls. For now only the states of its take-notes button, which the calls
// card turns into a label and a help text.
struct MeetingNotesFlow {
    enum class HandButton { takeNotes, takeNotesOfCall, stop, busy };
};

}  // namespace corvane
