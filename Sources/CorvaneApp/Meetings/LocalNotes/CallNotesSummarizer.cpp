/*
 * Turns a meeting record into notes by asking a local model in stages: the transcript is cut into
 * parts, the facts of each part go into a ledger, short yes-or-no style checks settle them, and a
 * wrap-up adds summary, key points and title. notes() drives the run and read() handles one part,
 * retrying, halving or falling back to plain text as the ladder decides. A Reading carries the
 * ledger, the coverage and the failure state from part to part, so parts are read in order. When
 * reading a part finds the server not answering, the later parts, the checks and the wrap-up are
 * not asked, and what was kept so far is used. A stop is looked for between requests and wins over
 * any other result.
 */
#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"

#include <fmt/format.h>

#include "CallNotes/CallNotesChecks.hpp"
#include "CallNotes/CallNotesPlainText.hpp"
#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/CallNotesRecords.hpp"
#include "CallNotes/SpokenSummary.hpp"
#include "CallNotes/SpokenTodos.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesEvents.hpp"
#include "MeetingStore/CallLanguage.hpp"
#include "MeetingStore/MeetingFiles.hpp"

namespace corvane {
namespace {
namespace summarizer {

// Besides sizing the parts, this bounds the to-do and summary prompts, so changing it changes all
// three.
constexpr size_t partBudget = NumberedTranscript::chunkBudget;
constexpr size_t factLimit = 5000;

// The record a guided answer should fill, or the decoding failure it is.
template <typename Record>
std::variant<Record, ModelError> guided(const NotesModelReply& reply) {
    // A model error goes through unchanged, so its notAnswering and tooLarge flags are still there
    // for the caller to act on.
    if (const auto* error = std::get_if<ModelError>(&reply)) return *error;
    // With exceptions turned off, malformed text becomes a discarded JSON value instead of a
    // throw, and fromJson() gets it like any other answer.
    const auto parsed = nlohmann::json::parse(std::get<std::string>(reply), nullptr, false);
    if (auto record = Record::fromJson(parsed)) return *record;
    return ModelError{ModelError::Case::decodingFailure, "the answer is not the asked record"};
}

// A free-text request: the last two fields stay unset, and guidedRequest() fills the schema in
// afterwards.
NotesModelRequest request(std::string instructions, std::string prompt, const GenerationOptions& options) {
    return {std::move(instructions), std::move(prompt), options, std::nullopt, std::nullopt};
}

template <typename Record>
NotesModelRequest guidedRequest(std::string instructions, std::string prompt, const GenerationOptions& options) {
    auto made = request(std::move(instructions), std::move(prompt), options);
    made.schemaName = Record::name;
    made.schema = Record::schema();
    return made;
}

// Names a piece after its parent for the log: the halves of part "3" are "3a" and "3b", and
// halving "3b" again gives "3ba" and "3bb". The letter wraps after 26, so index 26 is "a" again.
std::string halfName(const std::string& parent, size_t index) {
    return parent + static_cast<char>('a' + static_cast<int>(index % 26));
}

// Start and end are joined by an en dash and the stretches by commas; an empty list gives an empty
// string.
std::string stretches(const std::vector<MeetingNotes::Stretch>& list) {
    std::string made;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) made += ", ";
        made += MeetingFiles::clock(list[i].start) + "\u2013" + MeetingFiles::clock(list[i].end);
    }
    return made;
}

// Passes every request on and remembers whether the model, having answered, then stopped
// answering: every stage of a run (parts, checks, wrap-up) asks through it.
class StallWatch final : public NotesModel {
public:
    // Keeps only a reference, so the model must outlive the watch.
    explicit StallWatch(NotesModel& model) : model_(model) {}
    NotesModelReply respond(const NotesModelRequest& request) override {
        auto reply = model_.respond(request);
        const auto* error = std::get_if<ModelError>(&reply);
        // Any reply that is not an error counts as heard, even text that later fails to decode. A
        // server that never replied is therefore not stalled, and other kinds of error change
        // neither flag. Once set, stalled_ stays set even if a later request is answered.
        if (!error)
            heard_ = true;
        else if (error->notAnswering && heard_)
            stalled_ = true;
        return reply;
    }
    bool stalled() const { return stalled_; }

private:
    NotesModel& model_;
    bool heard_ = false;
    bool stalled_ = false;
};

}  // namespace summarizer
}  // namespace

std::string CallNotesSummarizer::stalledReason() { return "the local model stopped answering."; }

// Built on the first call and kept for the whole program, so the returned reference stays valid;
// the other option functions work the same way.
const GenerationOptions& CallNotesSummarizer::partOptions() {
    static const GenerationOptions options{std::nullopt, 1, std::nullopt, 1000};
    return options;
}

// Differs from partOptions() in the first three values and shares the last. The same prompt is
// sent again, so the settings have to change for the answer to have a chance to.
const GenerationOptions& CallNotesSummarizer::retryOptions() {
    static const GenerationOptions options{0.5, 40, 57, 1000};
    return options;
}

const GenerationOptions& CallNotesSummarizer::checkOptions() {
    static const GenerationOptions options{std::nullopt, 1, std::nullopt, 12};
    return options;
}

const GenerationOptions& CallNotesSummarizer::wrapUpOptions() {
    static const GenerationOptions options{std::nullopt, 1, std::nullopt, 600};
    return options;
}

// Returns the very object of the wrap-up, so a change to wrapUpOptions() also changes the
// plain-text fallback of a part.
const GenerationOptions& CallNotesSummarizer::plainTextOptions() { return wrapUpOptions(); }

const GenerationOptions& CallNotesSummarizer::spokenTodoOptions() {
    static const GenerationOptions options{std::nullopt, 1, std::nullopt, 96};
    return options;
}

const GenerationOptions& CallNotesSummarizer::spokenTodoRetryOptions() {
    static const GenerationOptions options{0.5, 40, 57, 96};
    return options;
}

const GenerationOptions& CallNotesSummarizer::spokenSummaryOptions() {
    static const GenerationOptions options{std::nullopt, 1, std::nullopt, 160};
    return options;
}

// Reduces an error to the four failures the ladder knows. The default takes in undecodable answers
// as well as missing assets and rate limits, so these all climb the same steps. The notAnswering
// flag is not looked at here: read() must handle it before it asks the ladder.
CallNotesLadder::Failure CallNotesSummarizer::failure(const ModelError& error) {
    switch (error.error) {
        case ModelError::Case::exceededContextWindowSize:
            return CallNotesLadder::Failure::tooLong;
        case ModelError::Case::guardrailViolation:
        case ModelError::Case::refusal:
            return CallNotesLadder::Failure::refused;
        case ModelError::Case::unsupportedLanguageOrLocale:
            return CallNotesLadder::Failure::language;
        default:
            return CallNotesLadder::Failure::garbled;
    }
}

std::string CallNotesSummarizer::kind(const ModelError& error) {
    // The flags come before the case because they say more: an otherGeneration error with
    // notAnswering set is logged as "not answering", not "generation".
    if (error.notAnswering) return "not answering";
    if (error.tooLarge) return "too large";
    switch (error.error) {
        case ModelError::Case::exceededContextWindowSize:
            return "too long";
        case ModelError::Case::assetsUnavailable:
            return "assets unavailable";
        case ModelError::Case::guardrailViolation:
            return "guardrail";
        case ModelError::Case::unsupportedLanguageOrLocale:
            return "language";
        case ModelError::Case::decodingFailure:
            return "decoding";
        case ModelError::Case::rateLimited:
            return "rate limited";
        case ModelError::Case::refusal:
            return "refusal";
        case ModelError::Case::otherGeneration:
            return "generation";
        case ModelError::Case::notGeneration:
            return "other";
    }
    // The switch has no default, so a compiler that warns about switches can point out a new case;
    // this line answers for a value outside the enumeration.
    return "other";
}

// Wording for the outcome shown when no notes came of the run, where kind() gives the short word
// for the log. Guardrail and refusal share one sentence.
std::string CallNotesSummarizer::describe(const ModelError& error) {
    switch (error.error) {
        case ModelError::Case::exceededContextWindowSize:
            return "the call was too long for the model to read.";
        case ModelError::Case::guardrailViolation:
        case ModelError::Case::refusal:
            return "The local model declined to summarise this call.";
        case ModelError::Case::unsupportedLanguageOrLocale:
            return "The local model doesn't write in this call's language yet.";
        default:
            return "the model couldn't write them.";
    }
}

// Gives Notes, NoModel when there is nothing to ask, or Unavailable with a reason when the run was
// stopped, stalled or produced nothing. A failed part does not fail the run: one answered piece is
// enough to go on, and the stretches that failed are listed in the notes as unwritten.
CallNotesSummarizer::Outcome CallNotesSummarizer::notes(const MeetingRecord& record, bool withSecondLook,
                                                        const Log& log, const Context& given) {
    const double started = given.now();
    const NumberedTranscript transcript(record);
    const auto words = transcript.wordCount();
    // Comes before the model is looked at, so a call with too few words gives empty notes rather
    // than NoModel even where no model is available. A call with exactly minimumWords goes on.
    if (words < MeetingNotes::minimumWords) {
        log(eventLine(LocalNotesEvent::tooFewWords, std::to_string(words)));
        return {Outcome::Notes{MeetingNotes()}};
    }
    // A drill reports the model as missing even when one was given, so the NoModel path runs
    // without touching the real one.
    const auto availability = given.drillHidesModel ? ModelAvailability::needsOnDeviceModel() : given.availability;
    if (!availability.isReady() || !given.model) return {Outcome::NoModel{availability}};
    summarizer::StallWatch watch(*given.model);
    // From here on requests must go through this copy, not through `given`; a request past the
    // watch would leave its flags wrong. The watch lives on this stack frame, so the copy must not
    // be kept after the return.
    Context context = given;
    context.model = &watch;
    const Outcome stalled{Outcome::Unavailable{stalledReason(), false, false, false, true}};

    const auto check = CallLanguage::check(record, context.reader);
    log(check.logLine());
    // Stays unset when the check reaches no decision; the prompts then get no language and the log
    // says it is unknown.
    std::optional<std::string> language;
    if (check.decision) language = check.decision->name;

    const auto parts = transcript.chunks(summarizer::partBudget);
    // Holds one list of jots for each part, in the order of the parts, since the loop below uses
    // one index for both.
    const auto jots = CallNotesPrompts::jots(record.jots, parts);
    log(eventLine(LocalNotesEvent::parts, std::to_string(parts.size()), std::to_string(transcript.turns.size()),
                  std::to_string(record.jots.size()), std::to_string(record.marks.size()),
                  language.value_or("language unknown")));

    Reading reading{MeetingLedger(transcript, MeetingPeople(record)), CallNotesCoverage(), 0, std::nullopt};
    const auto count = static_cast<int64_t>(parts.size());
    const Outcome stopped{Outcome::Unavailable{"Notes were stopped.", false, true}};
    // Parts count from 1 in prompts and log lines, so the vectors are indexed with n - 1.
    for (int64_t n = 1; n <= count; ++n) {
        if (context.stopped()) return stopped;
        // Parts that are not asked still have to be marked as failed, or their time would be
        // missing from the unwritten stretches. If the server goes silent at part 2 of 4, read()
        // marks part 2, this branch marks 3 and 4, and the notes of part 1 stand.
        if (reading.gone) {
            log(eventLine(LocalNotesEvent::partNotAsked, std::to_string(n)));
            reading.coverage.failed(parts[static_cast<size_t>(n - 1)].start(), parts[static_cast<size_t>(n - 1)].end());
            continue;
        }
        // Each part starts with a fresh ladder, which its retries and halves then share by
        // reference.
        CallNotesLadder ladder;
        const auto before = reading.answered;
        const auto index = static_cast<size_t>(n - 1);
        const auto tally = read(parts[index], std::to_string(n), jots[index], n, count, language, 0, false, ladder,
                                reading, log, context);
        // Compares the count rather than the tally, because an answer may be valid and still have
        // nothing kept. One answered half is enough: the spoken decisions and to-dos are then
        // looked for in the whole part.
        if (reading.answered > before) {
            // What the call says outright was decided stays a decision, whatever the model made of it.
            const auto decided = reading.ledger.addSpokenDecisions(parts[index].ids());
            log(eventLine(LocalNotesEvent::partKept, std::to_string(n), std::to_string(tally.kept + decided),
                          std::to_string(tally.dropped)));
            if (withSecondLook && !reading.gone && !context.stopped())
                spokenTodos(parts[index], std::to_string(n), reading, log, context);
        }
    }
    // The log line, the notes and the choice of reason at the end all use this one merged list.
    const auto unwritten = MeetingNotes::Stretch::merged(reading.coverage.stretches);
    if (!unwritten.empty())
        log(eventLine(unwritten.size() == 1 ? LocalNotesEvent::stretchUnwritten : LocalNotesEvent::stretchesUnwritten,
                      std::to_string(unwritten.size()), summarizer::stretches(unwritten)));
    if (context.stopped()) return stopped;
    // lastError is not cleared by a later success, so this may describe a part that failed before
    // others were read well.
    const std::string reason = reading.lastError ? describe(*reading.lastError) : "the model gave no answer.";
    // Possible although no part was read: the model may have sent text that could not be decoded
    // and then gone silent. Must come before the general case below, which would hide the stall.
    if (reading.answered < 1 && watch.stalled()) return stalled;
    // The second value is true only when no reply text came at all and the last error was not
    // tooLarge. That keeps a model that said nothing apart from one that replied with unusable
    // text or was given too much.
    if (reading.answered < 1)
        return {Outcome::Unavailable{reason, !reading.heard && !(reading.lastError && reading.lastError->tooLarge),
                                     false, reading.lastError && reading.lastError->tooLarge}};

    // Changes the ledger in place, so it has to run before the wrap-up draws its fact list from
    // it.
    if (withSecondLook && !reading.gone) secondLook(reading.ledger, log, context);
    if (context.stopped()) return stopped;
    // A copy, so that taking the model away affects the wrap-up alone; wrapUp() tests for a null
    // model before it asks.
    Context wrapping = context;
    // A model that stopped answering is not asked for the wrap-up: the notes kept so far stand.
    if (reading.gone) wrapping.model = nullptr;
    auto notes = wrapUp(reading.ledger, language, log, wrapping);
    if (context.stopped()) return stopped;
    notes.unwritten = unwritten;
    log(eventLine(LocalNotesEvent::notesCounted, std::to_string(notes.todos.size()),
                  std::to_string(notes.decisions.size()), std::to_string(notes.questions.size()),
                  std::to_string(notes.keyPoints.size()), fmt::format("{:.1f}", context.now() - started)));
    // Notes left empty by a model that stopped answering say nothing about the call.
    if (notes.isEmpty() && watch.stalled()) return stalled;
    // With everything read, empty notes mean the call held nothing of note. With stretches
    // unwritten that can't be said, so the last error is given as the reason.
    if (notes.isEmpty())
        return {Outcome::Unavailable{unwritten.empty() ? "nothing in the call stood out to the model." : reason}};
    return {Outcome::Notes{std::move(notes)}};
}

// Reads one piece and calls itself for a retry of the same piece or for its halves. Each piece
// that is not split further ends in exactly one coverage.written() or coverage.failed(), which is
// what makes the unwritten stretches complete; a new way out must keep to that. `splits` counts
// the halvings above this piece, and `retried` says that this is its second asking.
MeetingLedger::Tally CallNotesSummarizer::read(const TranscriptChunk& piece, const std::string& name,
                                               const std::vector<MeetingJot>& jots, int64_t part, int64_t parts,
                                               const std::optional<std::string>& language, int64_t splits, bool retried,
                                               CallNotesLadder& ladder, Reading& reading, const Log& log,
                                               const Context& context) {
    // Reached by the second half when the first one found the server silent: it is marked as
    // failed without another request.
    if (reading.gone) {
        reading.coverage.failed(piece.start(), piece.end());
        return {};
    }
    const auto prompt = CallNotesPrompts::facts(piece, part, parts, language, reading.ledger.people(), jots);
    const auto reply = context.model->respond(summarizer::guidedRequest<CallPartFacts>(
        CallNotesPrompts::factsInstructions(), prompt, retried ? retryOptions() : partOptions()));
    // Set before decoding, so text that does not fit the record still counts as a sign of life,
    // though not as an answer.
    if (std::holds_alternative<std::string>(reply)) reading.heard = true;
    auto answer = summarizer::guided<CallPartFacts>(reply);
    if (const auto* facts = std::get_if<CallPartFacts>(&answer)) {
        if (retried) log(eventLine(LocalNotesEvent::partRetryOk, name));
        ++reading.answered;
        reading.coverage.written();
        // The ids of the turns the model was shown go along with the draft, so the ledger can hold
        // its sources against them.
        return reading.ledger.add(facts->draft(), piece.ids());
    }
    const auto error = std::get<ModelError>(answer);
    reading.lastError = error;
    const auto ladderFailure = failure(error);
    // A piece that can't be split gives fewer than two halves, and the ladder is told so below.
    const auto halves = piece.halved();
    auto giveUp = [&] {
        log(eventLine(LocalNotesEvent::partFailed, name, kind(error)));
        reading.coverage.failed(piece.start(), piece.end());
        return MeetingLedger::Tally{};
    };
    // Asked after the request, which may have taken long: a stop made meanwhile must not be
    // followed by retries or halves.
    if (context.stopped()) return giveUp();
    // Halves of a part are no help while the server does not answer at all.
    if (error.notAnswering) {
        reading.gone = true;
        return giveUp();
    }
    switch (ladder.next(ladderFailure, splits, retried, halves.size() > 1)) {
        case CallNotesLadder::Step::again:
            log(eventLine(LocalNotesEvent::partTryingAgain, name, kind(error)));
            // Same piece, name and depth; only `retried` changes, which selects retryOptions() and
            // tells the ladder that this step is used up.
            return read(piece, name, jots, part, parts, language, splits, true, ladder, reading, log, context);
        case CallNotesLadder::Step::halve: {
            if (ladderFailure == CallNotesLadder::Failure::tooLong)
                log(eventLine(LocalNotesEvent::partTooLong, name));
            else
                log(eventLine(LocalNotesEvent::partHalved, name, kind(error)));
            // The jots are shared out again over the halves. Each half starts unretried and one
            // split deeper, and the tallies add up: 4 kept and 1 dropped in "3a" with 2 kept and
            // none dropped in "3b" give 6 and 1 for part 3.
            const auto halfJots = CallNotesPrompts::jots(jots, halves);
            MeetingLedger::Tally sum;
            for (size_t i = 0; i < halves.size(); ++i) {
                const auto tally = read(halves[i], summarizer::halfName(name, i), halfJots[i], part, parts, language,
                                        splits + 1, false, ladder, reading, log, context);
                sum.kept += tally.kept;
                sum.dropped += tally.dropped;
            }
            return sum;
        }
        case CallNotesLadder::Step::plainText:
            return plainText(piece, name, prompt, reading, log, context);
        case CallNotesLadder::Step::giveUp:
            break;
    }
    return giveUp();
}

// The ladder's fallback for a piece whose guided answer failed: the same facts prompt is sent with
// other instructions and no schema, and the text is read into a draft.
MeetingLedger::Tally CallNotesSummarizer::plainText(const TranscriptChunk& piece, const std::string& name,
                                                    const std::string& prompt, Reading& reading, const Log& log,
                                                    const Context& context) {
    const auto reply =
        context.model->respond(summarizer::request(CallNotesPlainText::instructions(), prompt, plainTextOptions()));
    if (!std::holds_alternative<ModelError>(reply)) reading.heard = true;
    if (const auto* error = std::get_if<ModelError>(&reply)) {
        reading.lastError = *error;
        // Only ever turned on, so a different error here can't undo an earlier finding that the
        // server is silent.
        reading.gone = reading.gone || error->notAnswering;
        log(eventLine(LocalNotesEvent::plainTextFailed, name, kind(*error)));
        reading.coverage.failed(piece.start(), piece.end());
        return {};
    }
    const auto draft = CallNotesPlainText::read(std::get<std::string>(reply));
    const auto shown = piece.ids();
    // Text without a usable draft counts as a failed stretch, but lastError keeps the model error
    // that led to this fallback.
    if (!CallNotesPlainText::answers(draft, shown)) {
        log(eventLine(LocalNotesEvent::plainTextGaveNothing, name));
        reading.coverage.failed(piece.start(), piece.end());
        return {};
    }
    const auto tally = reading.ledger.add(draft, shown);
    ++reading.answered;
    reading.coverage.written();
    log(eventLine(LocalNotesEvent::plainTextKept, name, std::to_string(tally.kept)));
    return tally;
}

// An extra question on a part already read, adding to-dos to the same ledger. It leaves coverage,
// the answered count and lastError alone, because the part has been accounted for.
MeetingLedger::Tally CallNotesSummarizer::spokenTodos(const TranscriptChunk& piece, const std::string& name,
                                                      Reading& reading, const Log& log, const Context& context) {
    const double started = context.now();
    std::vector<NumberedTranscript::Turn> turns;
    for (auto id : piece.ids())
        if (auto turn = reading.ledger.transcript().turn(id)) turns.push_back(std::move(*turn));
    // Ids without a turn in the transcript are passed over; when none is left there is nothing to
    // ask about.
    if (turns.empty()) return {};
    const auto prompt = SpokenTodos::prompt(turns, reading.ledger.people(), summarizer::partBudget);
    auto reply = context.model->respond(summarizer::request(SpokenTodos::instructions(), prompt, spokenTodoOptions()));
    // An answer giving the transcript back is asked once more, sampled: greedy decoding would give it
    // back again.
    if (const auto* copied = std::get_if<std::string>(&reply);
        copied && SpokenTodos::copiesTheTranscript(*copied, turns) && !context.stopped()) {
        log(eventLine(LocalNotesEvent::todoQuestionCopied, name));
        reply =
            context.model->respond(summarizer::request(SpokenTodos::instructions(), prompt, spokenTodoRetryOptions()));
    }
    // Its failure is no failure of the part: the part's notes stand as they were read.
    if (const auto* error = std::get_if<ModelError>(&reply)) {
        log(eventLine(LocalNotesEvent::todoQuestionFailed, name, kind(*error)));
        return {};
    }
    // Errors have returned above, so the reply holds text. A second answer is not tested again for
    // copying.
    const auto& answer = std::get<std::string>(reply);
    const auto draft = SpokenTodos::draft(answer, turns);
    const auto tally = reading.ledger.add(draft, piece.ids());
    log(eventLine(LocalNotesEvent::todoQuestion, name, std::to_string(SpokenTodos::lines(answer).size()),
                  std::to_string(draft.todos.size()), std::to_string(tally.kept),
                  fmt::format("{:.1f}", context.now() - started)));
    return tally;
}

// Puts short questions about what the ledger holds, each kind up to its own limit, and hands the
// answers back by check index. A check that was skipped or failed leaves no entry, so the settle
// functions can tell it from a no.
void CallNotesSummarizer::secondLook(MeetingLedger& ledger, const Log& log, const Context& context) {
    using Answer = CallNotesChecks::Answer;
    const double started = context.now();
    int64_t asked = 0;
    int64_t failed = 0;
    std::optional<std::string> lastKind;
    // A server that stopped answering is asked no further checks.
    bool gone = false;
    // One check: the answer text, or none when skipped or failed.
    auto ask = [&](const std::string& instructions, const std::string& prompt) -> std::optional<std::string> {
        // A skipped check is not counted as asked, so the totals in the log are of requests really
        // sent.
        if (context.stopped() || gone) return std::nullopt;
        ++asked;
        const auto reply = context.model->respond(summarizer::request(instructions, prompt, checkOptions()));
        if (const auto* error = std::get_if<ModelError>(&reply)) {
            ++failed;
            lastKind = kind(*error);
            // Can't turn a true value back to false, since the test at the top lets no request
            // through once it is set.
            gone = error->notAnswering;
            return std::nullopt;
        }
        return std::get<std::string>(reply);
    };
    const auto& people = ledger.people();

    MeetingLedger::Answers todos;
    for (const auto& check : ledger.todoChecks(CallNotesChecks::todoLimit))
        if (auto reply = ask(CallNotesChecks::todoInstructions(), CallNotesChecks::todoPrompt(check, people)))
            todos[check.index] = CallNotesChecks::choice(*reply);
    // Settled before ownerChecks() is called, so the owner checks are drawn from the to-dos as
    // this leaves them.
    const auto settledTodos = ledger.settleTodos(todos);

    MeetingLedger::Answers owners;
    for (const auto& check : ledger.ownerChecks(CallNotesChecks::ownerLimit)) {
        auto reply = ask(CallNotesChecks::whoInstructions(), CallNotesChecks::whoPrompt(check, people));
        if (!reply) continue;
        const auto answer = CallNotesChecks::reply(*reply, check.owner, people);
        // An owner has to pass two questions. Any answer but yes is final and saves the second
        // request.
        if (answer != Answer::yes) {
            owners[check.index] = answer;
            continue;
        }
        // The first yes is not recorded by itself: if this second question is skipped or fails,
        // the owner stays without an answer.
        if (auto taken = ask(CallNotesChecks::takenOnInstructions(), CallNotesChecks::takenOnPrompt(check, people)))
            owners[check.index] = CallNotesChecks::choice(*taken);
    }

    MeetingLedger::Answers decisions;
    for (const auto& check : ledger.decisionChecks(CallNotesChecks::decisionLimit))
        if (auto reply = ask(CallNotesChecks::decisionInstructions(), CallNotesChecks::decisionPrompt(check, people)))
            decisions[check.index] = CallNotesChecks::firstOf(*reply);
    const auto settledDecisions = ledger.settleDecisions(decisions);

    MeetingLedger::Answers questions;
    for (const auto& check : ledger.questionChecks(CallNotesChecks::limit))
        if (auto reply = ask(CallNotesChecks::questionInstructions(), CallNotesChecks::prompt(check)))
            questions[check.index] = CallNotesChecks::reply(*reply);
    const auto settledOwners = ledger.settleOwners(owners);
    const auto settledQuestions = ledger.settleQuestions(questions);

    // "asked" counts requests, not checks, so an owner who passed the first question counts twice;
    // failed requests are included.
    std::string line = fmt::format(
        "summary: second look: to-dos kept {}, dropped {}, not asked {}; owners kept {}, taken off {}, not asked {}; "
        "decisions kept {}, dropped {}, not asked {}; questions answered {}, open {}, not asked {}; {} asked, {} "
        "failed",
        settledTodos.yes, settledTodos.no, settledTodos.unasked, settledOwners.yes, settledOwners.no,
        settledOwners.unasked, settledDecisions.yes, settledDecisions.no, settledDecisions.unasked,
        settledQuestions.yes, settledQuestions.no, settledQuestions.unasked, asked, failed);
    if (lastKind) line += " (" + *lastKind + ")";
    log(line + fmt::format(" in {:.1f}s", context.now() - started));
}

// Adds summary, key points and title to what the ledger holds. Every way out returns notes built
// from the ledger, so a failure here costs only these additions.
MeetingNotes CallNotesSummarizer::wrapUp(const MeetingLedger& ledger, const std::optional<std::string>& language,
                                         const Log& log, const Context& context) {
    // The ledger's own notes, with neither a summary nor key points from the model.
    auto fallback = [&] { return ledger.notes(std::nullopt, std::nullopt, {}, {}); };
    const auto facts = ledger.factList(summarizer::factLimit);
    if (facts.items.empty() || context.stopped() || !context.model) {
        log(eventLine(LocalNotesEvent::finalStepSkipped));
        // Of the three reasons to skip the final step, only an empty fact list with a model still
        // at hand goes on, to ask for a summary from the transcript itself.
        if (!facts.items.empty() || context.stopped() || !context.model) return fallback();
        // A model that answered but whose notes were all left out may still say what the call was.
        const auto summary = spokenSummary(ledger, facts, language, log, context);
        return ledger.notes(summary.empty() ? std::nullopt : std::optional(summary), std::nullopt, {}, {});
    }
    const auto prompt = CallNotesPrompts::wrapUp(facts, language, ledger.people().inPerson(), ledger.people().others());
    const auto reply = context.model->respond(
        summarizer::guidedRequest<CallWrapUp>(CallNotesPrompts::wrapUpInstructions(), prompt, wrapUpOptions()));
    const auto answer = summarizer::guided<CallWrapUp>(reply);
    if (const auto* error = std::get_if<ModelError>(&answer)) {
        // A silent server is not asked again. After any other failure the plainer summary question
        // may still succeed, so it is tried below.
        if (error->notAnswering) {
            log(eventLine(LocalNotesEvent::finalStepFailedNoSummary, kind(*error)));
            return fallback();
        }
        log(eventLine(LocalNotesEvent::finalStepFailed, kind(*error)));
        const auto summary = spokenSummary(ledger, facts, language, log, context);
        return ledger.notes(summary.empty() ? std::nullopt : std::optional(summary), std::nullopt, {}, {});
    }
    const auto& wrap = std::get<CallWrapUp>(answer);
    std::vector<MeetingDraft::Fact> points;
    for (const auto& point : wrap.keyPoints) points.push_back({SpokenSummary::onceEach(point.text), point.sources, ""});
    // The points are held against the fact list they were made from. If the model gave 5 and 3 are
    // kept, the log line below shows 3 and 5; if none is kept, the notes are built as if no points
    // had been given.
    const auto kept = ledger.keyPoints(points, facts);
    std::vector<std::string> noted;
    for (const auto& item : facts.items) noted.push_back(item.text);
    // Each half of the summary that only gives a note back goes; with neither left, it is asked again.
    CallWrapUp told = wrap;
    // Works on a copy, so clearing a half leaves the title and key points of `wrap` as they came.
    if (SpokenSummary::saysNothing(told.purpose, noted)) told.purpose.clear();
    if (SpokenSummary::saysNothing(told.outcome, noted)) told.outcome.clear();
    auto summary = told.summary();
    if (summary.empty()) {
        log(eventLine(LocalNotesEvent::finalSummarySaysNothing));
        summary = spokenSummary(ledger, facts, language, log, context);
    }
    auto notes = ledger.notes(summary, kept.empty() ? std::nullopt : std::optional(kept), {}, {});
    notes.setTitle(wrap.title);
    // The title is read back from the notes, not from `wrap`, so the log tells what setTitle()
    // really left there.
    log(eventLine(notes.title() ? LocalNotesEvent::finalStepOkTitled : LocalNotesEvent::finalStepOkUntitled,
                  std::to_string(kept.size()), std::to_string(wrap.keyPoints.size())));
    return notes;
}

// Asks in free text what the call was about, giving the turns and the facts already noted. An
// empty string stands for every way of having no summary: stopped, no model, a failed request or
// an answer that says nothing new.
std::string CallNotesSummarizer::spokenSummary(const MeetingLedger& ledger, const MeetingLedger::FactList& facts,
                                               const std::optional<std::string>& language, const Log& log,
                                               const Context& context) {
    if (context.stopped() || !context.model) return "";
    const auto& turns = ledger.transcript().turns;
    std::vector<std::string> noted;
    for (const auto& item : facts.items) noted.push_back(item.text);
    const auto reply = context.model->respond(
        summarizer::request(SpokenSummary::instructions(),
                            SpokenSummary::prompt(turns, noted, ledger.people(), summarizer::partBudget, language),
                            spokenSummaryOptions()));
    if (const auto* error = std::get_if<ModelError>(&reply)) {
        log(eventLine(LocalNotesEvent::summaryQuestionFailed, kind(*error)));
        return "";
    }
    auto summary = SpokenSummary::read(std::get<std::string>(reply), turns);
    // The same test as for the two halves of the wrap-up: a summary that only repeats a note is
    // treated as none.
    if (SpokenSummary::saysNothing(summary, noted)) summary.clear();
    log(eventLine(summary.empty() ? LocalNotesEvent::summaryQuestionEmpty : LocalNotesEvent::summaryQuestionAnswered));
    return summary;
}

}  // namespace corvane
