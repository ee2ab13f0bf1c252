#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CallNotes/CallNotesLadder.hpp"
#include "CallNotes/MeetingLedger.hpp"
#include "CorvaneApp/Meetings/LocalNotes/NotesModel.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/TextLanguageReader.hpp"
#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

// Writes a finished call's notes with the local model: part by part down each part's fallback
// ladder, every answer merged into one ledger, then the second look at single items and the
// wrap-up with summary, title and key points. It writes one log line for every decision; it stores
// nothing and shows nothing. A run is sequential and blocks only the thread it runs on.
struct CallNotesSummarizer {
    using Log = std::function<void(const std::string&)>;

    struct Outcome {
        struct Notes {
            MeetingNotes notes;
        };
        struct Unavailable {
            std::string reason;
            // No call to the model got an answer back: it is not there, or too slow.
            bool unanswered = false;
            // The run was called off before its notes were written.
            bool stopped = false;
            // The model's last answer was too large to read.
            bool tooLarge = false;
            // The model answered, then stopped answering before the notes were written: a stall of
            // the server, not a verdict of the model on the call.
            bool stalled = false;
        };
        struct NoModel {
            ModelAvailability availability;
        };
        std::variant<Notes, Unavailable, NoModel> value;
    };

    // The working state of one run.
    struct Reading {
        MeetingLedger ledger;
        CallNotesCoverage coverage;
        int64_t answered = 0;
        std::optional<ModelError> lastError;
        // Whether any call to the model came back with text, usable or not.
        bool heard = false;
        // The server stopped answering altogether: nothing more is asked of it in this run.
        bool gone = false;
    };

    // What a run is given besides the call: the model, whether it can be used, the outage drill,
    // the language reader of the call-language check, the stop flag and the clock (seconds).
    struct Context {
        NotesModel* model = nullptr;
        ModelAvailability availability = ModelAvailability::ready();
        bool drillHidesModel = false;
        TextLanguageReader reader;
        const std::atomic<bool>* stop = nullptr;
        std::function<double()> now = [] { return 0.0; };

        bool stopped() const { return stop && stop->load(); }
    };

    static const GenerationOptions& partOptions();
    static const GenerationOptions& retryOptions();
    static const GenerationOptions& checkOptions();
    static const GenerationOptions& wrapUpOptions();
    static const GenerationOptions& plainTextOptions();
    static const GenerationOptions& spokenTodoOptions();
    static const GenerationOptions& spokenTodoRetryOptions();
    static const GenerationOptions& spokenSummaryOptions();

    static Outcome notes(const MeetingRecord& record, bool withSecondLook, const Log& log, const Context& context);
    // The reason an outcome gives when the model stopped answering partway.
    static std::string stalledReason();
    static MeetingLedger::Tally read(const TranscriptChunk& piece, const std::string& name,
                                     const std::vector<MeetingJot>& jots, int64_t part, int64_t parts,
                                     const std::optional<std::string>& language, int64_t splits, bool retried,
                                     CallNotesLadder& ladder, Reading& reading, const Log& log, const Context& context);
    static MeetingLedger::Tally plainText(const TranscriptChunk& piece, const std::string& name,
                                          const std::string& prompt, Reading& reading, const Log& log,
                                          const Context& context);
    // The plain to-do question of one read part: its matched lines join the ledger's to-dos, to be
    // checked by the second look like the rest. A failed or empty answer leaves the ledger as it was.
    static MeetingLedger::Tally spokenTodos(const TranscriptChunk& piece, const std::string& name, Reading& reading,
                                            const Log& log, const Context& context);
    static void secondLook(MeetingLedger& ledger, const Log& log, const Context& context);
    static MeetingNotes wrapUp(const MeetingLedger& ledger, const std::optional<std::string>& language, const Log& log,
                               const Context& context);
    // The plain summary question, asked when the wrap-up's summary says nothing of its own or the
    // wrap-up could not be read: its kept sentences, or empty.
    static std::string spokenSummary(const MeetingLedger& ledger, const MeetingLedger::FactList& facts,
                                     const std::optional<std::string>& language, const Log& log,
                                     const Context& context);

    // A model error as a ladder failure, a short kind for the log and a sentence for the person.
    static CallNotesLadder::Failure failure(const ModelError& error);
    static std::string kind(const ModelError& error);
    static std::string describe(const ModelError& error);
};

}  // namespace corvane
