/*
 * Turns a finished call into its notes page, and respells a call's lines with known words. A page
 * request first asks the online route; written notes go straight to the page, while other answers
 * become a writer record plus what was missed, and the local model is tried. Each outcome, with or
 * without notes, ends in the same page-building step, which fills in the result and hands it to
 * the callback. The steps share one read-only copy of the record and otherwise pass their state
 * along in the callbacks' captures. Respelling is a separate path: earlier calls are read from the
 * store first, then the lines are changed.
 */
#include "CorvaneApp/Meetings/NotesWriting/NotesPageWriting.hpp"

#include <memory>

#include "CallNotes/MeetingKnownWords.hpp"
#include "CallNotes/MeetingNotesSource.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The separator goes in only once there is text before it: "de" and "en" give "de + en", one part
// stands alone, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += NotesPageWriting::separator;
        text += part;
    }
    return text;
}

Date nowOf(const NotesPageWriting::Services& services) { return services.now ? services.now() : Date::now(); }

// What a notes page is made of, besides the record.
struct PageParts {
    // Set whenever a writer returned notes, even empty ones, so the page can differ here from
    // `WrittenNotes::notes`, which the local path leaves unset for empty notes.
    std::optional<MeetingNotes> notes;
    // The reason shown in place of notes; the branches below set either this or `notes`, not both.
    std::optional<std::string> unavailable;
    // Set only for notes from the local model, out of the source's `line`; online notes leave it
    // unset.
    std::optional<std::string> writtenFrom;
    std::optional<MeetingNotesWriter> writer;
    // Set only when the page's reason is the availability's own sentence or its fallback, not when
    // a set address failed to answer.
    std::optional<ModelAvailability> noModel;
};

// A missing reader is replaced by one that returns no language guesses, because calling an empty
// std::function would throw.
std::string pageOf(const MeetingRecord& record, const PageParts& parts, const TextLanguageReader& given,
                   const std::string& timeZone) {
    const TextLanguageReader reader = given ? given : [](std::string_view, const std::vector<std::string>&) {
        return std::vector<std::pair<std::string, double>>{};
    };
    return MeetingFiles::notesPage(record, parts.notes, parts.unavailable, parts.writtenFrom, parts.writer,
                                   parts.noModel, reader, timeZone);
}

// The page, built aside over every line of the call; `done` gets it on the main thread.
void pageAside(const NotesPageWriting::Services& services, std::shared_ptr<const MeetingRecord> record, PageParts parts,
               WrittenNotes written, std::function<void(WrittenNotes)> done) {
    // The work lambda takes just the record, the parts, the reader and the zone, not the whole
    // `services`, whose other callbacks belong to the main thread. `written` travels with the
    // second lambda and gets its page there.
    BlockingWork::runAside(
        services.aside,
        [record = std::move(record), parts = std::move(parts), reader = services.reader, timeZone = services.timeZone] {
            return pageOf(*record, parts, reader, timeZone);
        },
        [written = std::move(written), done = std::move(done)](std::string page) mutable {
            written.page = std::move(page);
            done(std::move(written));
        });
}

void fromSource(std::shared_ptr<const MeetingRecord> record, const NotesPageWriting::Log& log,
                const NotesPageWriting::Services& services, NotesPageWriting::Routed routed,
                std::shared_ptr<const MeetingNotesSource> source, std::function<void(WrittenNotes)> done);

// The on-device part, once the online route kept the call here. The lines the notes are written
// from are worked out aside.
void onThisComputer(std::shared_ptr<const MeetingRecord> record, const NotesPageWriting::Log& log,
                    const NotesPageWriting::Services& services, NotesPageWriting::Routed routed,
                    std::function<void(WrittenNotes)> done) {
    // With no `canRead` given, every language counts as readable.
    const auto canRead = services.canRead ? services.canRead : [](const std::string&) { return true; };
    BlockingWork::runAside(
        services.aside, [record, canRead] { return std::make_shared<const MeetingNotesSource>(*record, canRead); },
        [record, log, services, routed = std::move(routed),
         done = std::move(done)](std::shared_ptr<const MeetingNotesSource> source) mutable {
            fromSource(std::move(record), log, services, std::move(routed), std::move(source), std::move(done));
        });
}

// Two records are in play here: the summarizer is given `source->record`, while the page is built
// from the full `record`. Keep them apart, or the page would show the lines chosen for the model
// instead of the call's own.
void fromSource(std::shared_ptr<const MeetingRecord> record, const NotesPageWriting::Log& log,
                const NotesPageWriting::Services& services, NotesPageWriting::Routed routed,
                std::shared_ptr<const MeetingNotesSource> source, std::function<void(WrittenNotes)> done) {
    // Logged only when the source differs from the call, by its languages or by some being
    // unreadable; an ordinary call adds no line.
    if (source->record.languages != record->languages || !source->unreadable.empty()) {
        std::string line = "summary: written in " + joined(source->record.languages);
        if (!source->unreadable.empty()) line += ", unreadable " + joined(source->unreadable);
        log(line);
    }
    // Everything is captured by value because the summarizer may answer long after this function
    // has returned. `done` is moved onwards inside, so `finish` can be run only once.
    auto finish = [record, log, services, routed, source,
                   done = std::move(done)](CallNotesSummarizer::Outcome outcome) mutable {
        WrittenNotes written;
        written.writer = routed.writer;
        PageParts parts;
        // Read when the outcome arrives, not when the writing began, so the sentences name the
        // address set at that moment.
        const auto address = services.modelAddress ? services.modelAddress() : std::nullopt;
        if (const auto* notes = std::get_if<CallNotesSummarizer::Outcome::Notes>(&outcome.value)) {
            parts.notes = notes->notes;
            parts.writtenFrom = source->line;
            // Empty notes still reach the page, but the caller's `notes` stays unset, so it can
            // take a set value to mean there is something to show.
            if (!notes->notes.isEmpty()) written.notes = notes->notes;
        } else if (const auto* unavailable = std::get_if<CallNotesSummarizer::Outcome::Unavailable>(&outcome.value)) {
            // Without an address no sentence can name the server: the summarizer's own reason then
            // goes to the page, and `notWritten` stays unset unless the person stopped the
            // writing.
            const bool addressed = address && !address->empty();
            // A stall is told as one, with the address of the server that went quiet.
            const bool stalled = unavailable->stalled && !unavailable->stopped && addressed;
            // Apart from a stall, the log keeps the summarizer's own reason, even where the page
            // is given a reworded one below.
            log("summary: none \u2014 " + (stalled ? NotesPageWriting::stalledReason(*address) : unavailable->reason));
            // A set model that was asked and gave no notes is said so, with its address.
            std::string reason = unavailable->reason;
            if (stalled) {
                reason = NotesPageWriting::stalledReason(*address);
                written.notWritten = l10n::tr("Notes could not be written: %@", {reason});
            } else if (unavailable->stopped) {
                // Stopped by the person: the transcript stays, and Try again writes them later.
                written.notWritten = NotesPageWriting::stoppedSentence();
                reason = NotesPageWriting::stoppedReason();
            } else if (address && !address->empty() && unavailable->tooLarge) {
                reason = l10n::tr("the local model at %@ sent an answer too large to read.", {*address});
                written.notWritten = l10n::tr("Notes could not be written: %@", {reason});
            } else if (address && !address->empty()) {
                // `unanswered` is negated because the helpers take `answered`: true gives "gave no
                // usable notes", false gives "did not answer".
                written.notWritten = NotesPageWriting::notWrittenSentence(*address, !unavailable->unanswered);
                reason = NotesPageWriting::notWrittenReason(*address, !unavailable->unanswered);
            }
            parts.unavailable = reason;
        } else {
            const auto& availability = std::get<CallNotesSummarizer::Outcome::NoModel>(outcome.value).availability;
            // Asked only when there is a writer record. `routed` leaves it out for
            // `hiddenSwitchOff`, so such a call is never shown as waiting for the online service.
            const std::optional<MeetingNotesWriter> waiting =
                written.writer ? OnlineNotesRedo::withoutNotes(routed.missed, nowOf(services)) : std::nullopt;
            // A model set at an address that has not answered is not a model switched off; notes
            // that wait for the online service are written then.
            if (!waiting && address && !address->empty() &&
                std::holds_alternative<ModelAvailability::Unknown>(availability.value)) {
                written.notWritten = NotesPageWriting::notWrittenSentence(*address, false);
                log("summary: none \u2014 " + *written.notWritten);
                parts.unavailable = NotesPageWriting::notWrittenReason(*address, false);
            } else {
                // `message` may have nothing to say for this availability, and the fallback keeps
                // the page from lacking a reason.
                const std::string sentence = availability.message(NotesPageWriting::feature)
                                                 .value_or(l10n::tr(NotesPageWriting::fallbackSentence));
                log("summary: none \u2014 " + sentence);
                // Without any writer record the online route was never in play: nothing waits for it.
                if (waiting) {
                    // Replaces the record that named this computer as the writer, since it wrote
                    // nothing and the notes are still to come.
                    written.writer = waiting;
                    log(NotesPageWriting::waitingLog(*waiting));
                }
                parts.unavailable = sentence;
                parts.noModel = availability;
            }
        }
        // Copied only after the branches, since waiting may have replaced the writer, and before
        // `written` is moved away below. Page and result thus name the same writer.
        parts.writer = written.writer;
        pageAside(services, record, std::move(parts), std::move(written), std::move(done));
    };
    // Nothing to write with: no local model is set, which is not one still downloading.
    if (!services.summarize) {
        // Goes through `finish` like a real answer, so a missing summarizer still gets the waiting
        // check, the log line and a page.
        finish(CallNotesSummarizer::Outcome{
            CallNotesSummarizer::Outcome::NoModel{ModelAvailability::needsOnDeviceModel()}});
        return;
    }
    // The `true` is `withSecondLook`.
    services.summarize(source->record, true, log, std::move(finish));
}

}  // namespace

std::string NotesPageWriting::notWrittenReason(const std::string& address, bool answered) {
    if (answered) return l10n::tr("the local model at %@ gave no usable notes.", {address});
    return l10n::tr("the local model at %@ did not answer.", {address});
}

std::string NotesPageWriting::stalledReason(const std::string& address) {
    return l10n::tr("the local model at %@ stopped answering.", {address});
}

std::string NotesPageWriting::stoppedReason() { return l10n::tr("the notes were stopped before they were written."); }

std::string NotesPageWriting::stoppedSentence() { return l10n::tr("Notes were stopped before they were written."); }

std::string NotesPageWriting::notWrittenSentence(const std::string& address, bool answered) {
    // Wraps the page's reason, so the two texts cannot drift apart: "Notes could not be written:
    // the local model at … did not answer."
    return l10n::tr("Notes could not be written: %@", {notWrittenReason(address, answered)});
}

// Expects an answer without written notes. A `Written` one would be treated as a default `Local`,
// whose reason is `noServer`, so `notesPage` deals with it before calling here.
NotesPageWriting::Routed NotesPageWriting::routed(const Online& answer, Date now) {
    if (std::holds_alternative<Online::Failed>(answer.value))
        return Routed{MeetingNotesWriter::thisComputer(now, false, MeetingNotesWriter::ThisComputerWhy::serviceDown),
                      Missed{Missed::Failed{}}};
    const Online::Local local =
        std::holds_alternative<Online::Local>(answer.value) ? std::get<Online::Local>(answer.value) : Online::Local{};
    using Reason = OnlineNotesRoute::Reason;
    switch (local.reason) {
        case Reason::hiddenSwitchOff:
            // No writer record at all, which later steps read as the online route never having
            // been in play.
            return Routed{std::nullopt, Missed{Missed::Local{local.reason}}};
        case Reason::offline:
            return Routed{MeetingNotesWriter::thisComputer(now, true, MeetingNotesWriter::ThisComputerWhy::offline),
                          Missed{Missed::Local{local.reason}}};
        case Reason::settingOff:
            return Routed{MeetingNotesWriter::thisComputer(now, false, MeetingNotesWriter::ThisComputerWhy::setting),
                          Missed{Missed::Local{local.reason}}};
        // These reasons share the general `other` record below, but the exact reason is still kept
        // in `missed`.
        case Reason::noToken:
        case Reason::noServer:
        case Reason::tooShort:
        case Reason::tooLong:
            break;
    }
    return Routed{MeetingNotesWriter::thisComputer(now, false, MeetingNotesWriter::ThisComputerWhy::other),
                  Missed{Missed::Local{local.reason}}};
}

// Each piece is added only if the writer has it, so a record without `notBefore` ends after its
// reason.
std::string NotesPageWriting::waitingLog(const MeetingNotesWriter& writer) {
    std::string line = "notes online: waiting, ";
    if (writer.noNotesYet) line += std::string(toString(*writer.noNotesYet));
    if (writer.notBefore) line += " until " + meetingDateText(*writer.notBefore);
    return line;
}

void NotesPageWriting::notesPage(const MeetingRecord& record, const Log& given, const Services& services,
                                 std::function<void(WrittenNotes)> done) {
    // An empty log is replaced once here, so the later steps can call it without a check.
    const Log log = given ? given : [](const std::string&) {};
    // One copy of the record for every step: a long call's is many megabytes.
    auto shared = std::make_shared<const MeetingRecord>(record);
    auto afterOnline = [shared, log, services, done = std::move(done)](Online answer) mutable {
        // Taken once, so the writer record of this answer carries a single time whichever way it
        // goes.
        const Date now = nowOf(services);
        if (auto* written = std::get_if<Online::Written>(&answer.value)) {
            WrittenNotes result;
            result.writer = MeetingNotesWriter::online(written->model, now);
            PageParts parts;
            // Copied here and moved into the result two lines down; swapping the two would leave
            // the page with moved-from notes.
            parts.notes = written->notes;
            parts.writer = result.writer;
            result.notes = std::move(written->notes);
            pageAside(services, shared, std::move(parts), std::move(result), std::move(done));
            return;
        }
        onThisComputer(shared, log, services, routed(answer, now), std::move(done));
    };
    // No online client is set up: the call stays here as with no server.
    if (!services.online) return afterOnline(Online{Online::Local{OnlineNotesRoute::Reason::noServer}});
    services.online(record, log, std::move(afterOnline));
}

std::vector<std::string> NotesPageWriting::typedWords(const DefaultsStore& settings) {
    std::vector<std::string> words;
    const auto value = settings.value(MeetingKnownWords::defaultsKey);
    if (!value || !value->is_array()) return words;
    // Entries that are not texts are skipped one by one, without dropping the rest; order,
    // duplicates and empty texts are kept.
    for (const auto& item : *value)
        if (item.is_string()) words.push_back(item.get<std::string>());
    return words;
}

std::vector<MeetingRecord> NotesPageWriting::earlier(const MeetingStore& store) {
    std::vector<MeetingRecord> records;
    for (auto& call : store.calls()) {
        // Tested before adding, so with 50 records held the loop ends and a 51st is not taken.
        if (records.size() >= earlierCalls) break;
        records.push_back(std::move(call.second));
    }
    return records;
}

void NotesPageWriting::respellWith(MeetingRecord& record, const std::vector<std::string>& typed,
                                   const std::vector<MeetingRecord>& earlierRecords, const Log& log) {
    // The known words are gathered before `respell` changes the record, as they are partly built
    // from it.
    const auto known = MeetingKnownWords::forMeeting(record, typed, earlierRecords);
    const int64_t changed = known.respell(record);
    // Only the log line depends on this test; the respelling has already run. An empty log is
    // allowed here, unlike in the page steps, where one is filled in.
    if (known.isEmpty() || !log) return;
    log("words: " + std::to_string(changed) + " line(s) respelled, " + std::to_string(typed.size()) + " typed, " +
        std::to_string(known.spellings.size()) + " known");
}

// The arguments are taken by value and moved into the lambdas, because the store is read after
// this call may have returned. Only that reading is in the first lambda; the respelling runs in
// the second, back with the caller's context.
void NotesPageWriting::respell(MeetingRecord record, std::vector<std::string> typed, MeetingStore store, Log log,
                               QObject* context, std::function<void(MeetingRecord)> done) {
    BlockingWork::run(
        context, [store = std::move(store)] { return earlier(store); },
        [record = std::move(record), typed = std::move(typed), log = std::move(log),
         done = std::move(done)](std::vector<MeetingRecord> earlierRecords) mutable {
            respellWith(record, typed, earlierRecords, log);
            done(std::move(record));
        });
}

}  // namespace corvane
