#include <utility>

#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

// Built as a fresh controller first, so every reading starts where a live one's does, then given
// the canned state. Nothing is started: no switch watch, no launch sweep, no follow-ups, so no timer
// or event ever changes what it shows.
CallNotesController::CallNotesController(Preview preview, QObject* parent) : CallNotesController(Services{}, parent) {
    // The person's settings are never read or written by a canned controller.
    previewDefaults_ = DefaultsStore::inMemory();
    services_.defaults = previewDefaults_.get();
    cleanUp_.readSettings(previewDefaults_.get());

    driver_.fixFlow(std::move(preview.flow));
    startCheck_ = std::move(preview.startCheck);
    // No folder and no live record: nothing is ever saved. The Calls tab's rows and the live
    // transcript in their fixed forms, watching nothing.
    keeper_.showFixed(std::move(preview.record), std::move(preview.hearing));
    ending_.setReadyNotes(std::move(preview.notes));
    if (const auto& record = keeper_.record()) {
        ending_.setReadyOutcome(CallNotesPanel::ready(*record, ending_.readyNotes(), record->notesWriter));
        jotCount_ = int64_t(record->jots.size());
    }
    // An event belongs to the call of the phase; a phase without one shows none.
    if (preview.event)
        if (const OngoingCall* call = flow().phase().call()) driver_.fixEvent(*call, std::move(preview.event));
    // Worked out once: no ask settling follows.
    face_.fixMark(flow().pillMark(now(), false));

    // The recording being read, shown by the Calls tab and page. Its importer reads nothing and its
    // folder, saved-notes and ended callbacks stay unconnected, so no canned reading reaches the
    // controller's calls.
    pages_.readThrough(new RecordingImporter(std::move(preview.reading), this));
}

}  // namespace corvane
