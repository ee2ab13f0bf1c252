/*
 * Gives a replayed recording its notes page, written through the local model when the launch has
 * an address for one. The constructor builds the writer and the line in front of it; give() then
 * puts a notesPage function into the reader's services. That function holds a plain pointer to the
 * line, so this object must outlive the services it was given to.
 */
#include "CorvaneApp/Shell/ReplayNotesParts.hpp"

#include "CorvaneApp/Meetings/LocalNotes/LocalNotesWriter.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesPageWriting.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesWriterLine.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "CorvaneApp/Shell/LocalModelParts.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"

namespace corvane {

ReplayNotesParts::ReplayNotesParts(LocalModelParts& local) : languages_(std::make_shared<Cld2TextLanguage>()) {
    // Without an address, writer_ and line_ stay null and only the language reader is available to
    // give().
    if (!local.launchAddress()) return;
    address_ = local.launchAddress();
    writer_ = std::make_unique<LocalNotesWriter>(local.model(), nullptr, languages_->reader());
    // The first run waits for the server's first answer, as at a launch.
    line_ = std::make_unique<NotesWriterLine>(*writer_, &local.model());
}

ReplayNotesParts::~ReplayNotesParts() = default;

void ReplayNotesParts::give(RecordingReader::Services& services, RecordingReader::Log log) {
    NotesPageWriting::Services page;
    // With no line, summarize stays empty, while the other page services are still set.
    if (NotesWriterLine* line = line_.get())
        page.summarize = [line](const MeetingRecord& record, bool withSecondLook, const NotesPageWriting::Log& log,
                                std::function<void(CallNotesSummarizer::Outcome)> done) {
            line->notes(record, withSecondLook, log, std::move(done));
        };
    page.canRead = CallNotesWriter::canRead;
    page.reader = languages_->reader();
    // Copied from the reader's services, so the time zone must be set there before give() is
    // called.
    page.timeZone = services.timeZone;
    // Captures a copy of the address, not this object.
    page.modelAddress = [address = address_] { return address; };
    // The page services and the log are captured by value, as both locals are gone by the time a
    // page is written. The inner callback moves the four fields of the result into the reader's
    // own type.
    services.notesPage = [page, log](const MeetingRecord& record, std::function<void(RecordingReader::Written)> done) {
        NotesPageWriting::notesPage(record, log, page, [done](WrittenNotes written) {
            done(RecordingReader::Written{std::move(written.page), std::move(written.notes), std::move(written.writer),
                                          std::move(written.notWritten)});
        });
    };
}

}  // namespace corvane
