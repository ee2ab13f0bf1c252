/*
 * Turns the outcome of a call's notes into the finished texts and flags of the notes-ready card,
 * without drawing anything. The header and the sleep and waiting lines are worked out for every
 * outcome; the preview follows only if there are notes to show. Whatever has nothing to say stays
 * unset or empty.
 */
#include "CorvaneApp/Meetings/NotesBannerRules/NotesReadyRows.hpp"

#include "Text/Localization.hpp"

namespace corvane {

NotesReadyRows NotesReadyRows::make(const Reading& reading, const CallsCard::Calendar& calendar) {
    using l10n::tr;
    NotesReadyRows rows;
    // Decides the copy offer for three of the outcomes and guards the preview: reading.notes is
    // dereferenced only past the early return below.
    const bool shown = CallNotesPanel::hasNotes(reading.notes);
    std::string heading;
    switch (reading.outcome) {
        case CallNotesPanel::Ready::notes:
            rows.header = {"checkmark", Tone::done, true, {}, true, shown};
            heading = tr("Notes ready");
            break;
        case CallNotesPanel::Ready::tooLittleSaid:
            rows.header = {"text.badge.xmark", Tone::tertiary, false, {}, false, shown};
            heading = CallNotesPanel::tooLittleSaid();
            break;
        case CallNotesPanel::Ready::later:
            rows.header = {"clock", Tone::tertiary, false, {}, true, shown};
            heading = CallNotesPanel::notesLater();
            break;
        case CallNotesPanel::Ready::notWritten:
            rows.header = {"exclamationmark.triangle", Tone::tertiary, false, {}, false, false};
            // A model that stalls would hold the rewrite for minutes: it can be stopped meanwhile.
            rows.header.offersTryAgain = !reading.rewriting;
            // The exact opposite of offersTryAgain, so one of the two is on offer at a time.
            rows.header.offersStop = reading.rewriting;
            heading = CallNotesPanel::notWritten();
            break;
    }
    // Has to come after the switch, because each case assigns the whole header with an empty text.
    rows.header.text = heading + " \u00b7 " + reading.title;
    if (reading.endedBySleep) rows.sleepLine = CallNotesPanel::stoppedBySleep();
    rows.waitingLine = reading.waiting;
    if (!shown) return rows;
    const MeetingNotes& notes = *reading.notes;
    // An empty lead leaves the field unset, so a reader of the rows need not tell an empty string
    // from none.
    if (auto lead = CallNotesPanel::summaryLead(notes.summary, CallNotesPanel::summarySentences); !lead.empty())
        rows.summaryLead = std::move(lead);
    const auto todos = CallNotesPanel::todos(notes.todos, CallNotesPanel::todosShown);
    rows.todos = todos.lines;
    if (!todos.lines.empty()) rows.moreTodos = todos.moreLine();
    for (const auto& stretch : notes.unwritten) {
        if (reading.recordStartedAt) {
            const Date start = *reading.recordStartedAt;
            // The callback turns offsets in seconds into clock times counted from the record's
            // start. It holds the calendar by reference and so is valid only during this call;
            // what is kept is the finished sentence.
            rows.unwritten.push_back(stretch.sentence(
                [start, &calendar](double seconds) { return CallsCard::time(seconds, start, calendar); }));
        } else {
            rows.unwritten.push_back(stretch.sentence());
        }
    }
    return rows;
}

}  // namespace corvane
