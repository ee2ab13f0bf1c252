#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CallNotes/OnlineNotesRedo.hpp"
#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "MeetingStore/OnlineNotesRoute.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

class DefaultsStore;

// The result of writing one call's notes page: the whole Notes.md, the notes when there are any,
// and who wrote them.
struct WrittenNotes {
    std::string page;
    std::optional<MeetingNotes> notes;
    std::optional<MeetingNotesWriter> writer;
    // When the local model was asked and did not answer, or answered nothing usable: the sentence
    // that says so, for the island, the notice and the page.
    std::optional<std::string> notWritten = std::nullopt;
    bool operator==(const WrittenNotes&) const = default;
};

// A finished call's notes page and the respelling of its lines with the person's known words.
// Both are driven from the main thread and wait at their calls into the writers or the disk; the
// work over every line of a call (the lines the notes are written from, the page itself) runs
// through `aside`. Neither keeps state between calls, so several may run at once for different
// records.
struct NotesPageWriting {
    using Log = std::function<void(const std::string&)>;

    // What the online notes route answered for a record.
    struct Online {
        struct Written {
            MeetingNotes notes;
            std::optional<std::string> model;
        };
        // Kept on this computer, for the route's reason.
        struct Local {
            OnlineNotesRoute::Reason reason = OnlineNotesRoute::Reason::noServer;
        };
        struct Failed {};
        std::variant<Written, Local, Failed> value;
    };
    // What the online route missed, kept for when this computer cannot write notes either.
    using Missed = OnlineNotesRedo::Missed;
    // The writer record and the missed value of an answer that wrote no notes online.
    struct Routed {
        std::optional<MeetingNotesWriter> writer;
        Missed missed;
    };

    struct Services {
        // The online route; absent, every call is kept here because no service is set up.
        std::function<void(const MeetingRecord&, const Log&, std::function<void(Online)>)> online;
        // The local model's writer; absent, the model counts as not there.
        std::function<void(const MeetingRecord&, bool withSecondLook, const Log&,
                           std::function<void(CallNotesSummarizer::Outcome)>)>
            summarize;
        // Whether the local model reads a language.
        std::function<bool(const std::string&)> canRead;
        // Decides the notes' language, which only changes the page's headings.
        TextLanguageReader reader;
        std::string timeZone = "UTC";
        std::function<Date()> now;
        // The local model's address as the person set it, for the sentence of notes not written.
        std::function<std::optional<std::string>()> modelAddress;
        // Where the work over the call's lines runs; none runs it at once. It is handed only what
        // any thread may use: the record, `canRead`, `reader` and the zone.
        BlockingWork::Aside aside;
    };

    static constexpr std::string_view feature = "call notes";
    static constexpr std::string_view fallbackSentence = "The local model isn't available.";
    static constexpr size_t earlierCalls = 50;
    static constexpr std::string_view separator = " + ";

    // "the local model at … did not answer." when it gave nothing back, "… gave no usable notes."
    // when what it gave was no notes: the page's reason. The sentence for the island and the notice
    // puts "Notes could not be written: " before it.
    static std::string notWrittenReason(const std::string& address, bool answered);
    static std::string notWrittenSentence(const std::string& address, bool answered);
    // "the local model at … stopped answering.": it answered, then went quiet before the notes were
    // written, which says nothing of the call itself.
    static std::string stalledReason(const std::string& address);
    // The page's reason and the island's sentence when the person stopped the writing.
    static std::string stoppedReason();
    static std::string stoppedSentence();

    // The whole page of `record`; `done` runs once, on the main thread. Never fails: every failure
    // ends in a page that says why.
    static void notesPage(const MeetingRecord& record, const Log& log, const Services& services,
                          std::function<void(WrittenNotes)> done);

    // The writer record and missed value of an online answer other than written notes.
    static Routed routed(const Online& answer, Date now);
    // "notes online: waiting, failed until 2026-03-04T11:15:00Z".
    static std::string waitingLog(const MeetingNotesWriter& writer);

    // The typed words under "meetings.knownWords": a list of texts, empty when absent or not a list.
    static std::vector<std::string> typedWords(const DefaultsStore& settings);
    // Respells `record`'s lines with the typed words, the voice names of it and of up to 50 earlier
    // calls of `store` (read off the main thread) and its event's people; `done` gets the record on
    // the main thread, unless `context` has gone by then.
    static void respell(MeetingRecord record, std::vector<std::string> typed, MeetingStore store, Log log,
                        QObject* context, std::function<void(MeetingRecord)> done);
    // The earlier calls' records the known words are built from: the first 50 the store lists.
    static std::vector<MeetingRecord> earlier(const MeetingStore& store);
    // Respells at once with the earlier records in hand; the log line when anything is known.
    static void respellWith(MeetingRecord& record, const std::vector<std::string>& typed,
                            const std::vector<MeetingRecord>& earlier, const Log& log);
};

}  // namespace corvane
