#include <utility>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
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

    flow_ = std::move(preview.flow);
    startCheck_ = std::move(preview.startCheck);
    // No folder and no live record: nothing is ever saved.
    keeper_.record = std::move(preview.record);
    readyNotes_ = std::move(preview.notes);
    if (keeper_.record) {
        readyOutcome_ = CallNotesPanel::ready(*keeper_.record, readyNotes_, keeper_.record->notesWriter);
        jotCount_ = int64_t(keeper_.record->jots.size());
    }
    // An event belongs to the call of the phase; a phase without one shows none.
    if (preview.event) {
        if (const OngoingCall* call = flow_.phase().call()) {
            eventCall_ = *call;
            callEvent_ = std::move(preview.event);
        }
    }
    // Worked out once: no ask settling follows.
    face_.mark = flow_.pillMark(now(), false);

    // The Calls tab's rows and the live transcript in their fixed forms, watching nothing.
    keeper_.recentCalls = std::make_unique<RecentCalls>(std::vector<CallsCard::Row>{}, std::nullopt);
    keeper_.live =
        std::make_unique<CallNotesLive>(keeper_.record, std::nullopt, std::nullopt, std::move(preview.hearing));
    // The recording being read, shown by the Calls tab and page. Its importer reads nothing and its
    // folder, saved-notes and ended callbacks stay unconnected, so no canned reading reaches the
    // controller's calls.
    importer_ = new RecordingImporter(std::move(preview.reading), this);
}

}  // namespace corvane
