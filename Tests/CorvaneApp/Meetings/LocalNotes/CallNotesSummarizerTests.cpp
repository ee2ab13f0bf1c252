/*
 * Runs the call notes writer against a scripted model and checks the notes, the requests the model
 * got, their order and the log lines. WriterRun ties the model, the log, a stop flag and a counted
 * clock into the context the writer works with, and ScriptedModel picks its answer by the
 * instructions of the request. Most runs go from the parts through the second look to the wrap-up;
 * other tests call the last two steps directly on a ledger filled by hand. Failures are scripted
 * as ModelError values, whose case and flags decide whether the writer retries, halves, falls back
 * to plain text or gives up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CallNotes/CallNotesChecks.hpp"
#include "CallNotes/CallNotesPlainText.hpp"
#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/SpokenSummary.hpp"
#include "CallNotes/SpokenTodos.hpp"
#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesEvents.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "Support/LogEvents.hpp"

namespace corvane {
namespace summarizertests {

using Case = ModelError::Case;

// A model answering by the kind of instructions it is given; every request is kept.
class ScriptedModel final : public NotesModel {
public:
    using Answer = std::function<NotesModelReply(const NotesModelRequest&)>;
    // This and wrap have no default: an empty std::function throws when called. A test that gets
    // as far as a facts or wrap-up request has to set them, and one that leaves them out also
    // shows that the request is never made.
    Answer part;
    Answer plain = [](const NotesModelRequest&) { return NotesModelReply{std::string("nothing")}; };
    // Stands for yes in the second look. It also answers the question of who owns a to-do, so
    // tests that look at owners replace it with one that gives a name there.
    Answer check = [](const NotesModelRequest&) { return NotesModelReply{std::string("A")}; };
    Answer wrap;
    Answer todos = [](const NotesModelRequest&) { return NotesModelReply{std::string("Nothing.")}; };
    Answer summary = [](const NotesModelRequest&) { return NotesModelReply{std::string("Nothing.")}; };
    std::vector<NotesModelRequest> requests;
    // Runs while a request is being answered, which lets a test raise the stop flag at an exact
    // point of the run.
    std::function<void()> onRequest;

    // Compares the whole instruction text with that of each known question. Whatever matches none
    // of them goes to check, so the different second-look questions share one answer function and
    // have to be told apart inside it.
    NotesModelReply respond(const NotesModelRequest& request) override {
        // Stored before the hook and the answer: the hook finds the current request in
        // requests.back(), and a request that gets an error back is counted too.
        requests.push_back(request);
        if (onRequest) onRequest();
        if (request.instructions == CallNotesPrompts::factsInstructions()) return part(request);
        if (request.instructions == CallNotesPlainText::instructions()) return plain(request);
        if (request.instructions == CallNotesPrompts::wrapUpInstructions()) return wrap(request);
        if (request.instructions == SpokenTodos::instructions()) return todos(request);
        if (request.instructions == SpokenSummary::instructions()) return summary(request);
        return check(request);
    }
    // Counts requests by their kind, failed ones included, so a question asked again counts twice.
    size_t count(const std::string& instructions) const {
        return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
                                                 [&](const auto& r) { return r.instructions == instructions; }));
    }
};

// The turn ids a prompt shows, in order.
std::vector<std::string> shownIds(const std::string& prompt) {
    std::vector<std::string> ids;
    // Looks for an id only at the start of a line, so "[S" inside spoken words is passed over. In
    // "\n[S12 " the match is at 0 and the space at 5, and substr(2, 3) gives "S12".
    for (auto at = prompt.find("\n[S"); at != std::string::npos; at = prompt.find("\n[S", at + 1)) {
        const auto end = prompt.find(' ', at);
        ids.push_back(prompt.substr(at + 2, end - at - 2));
    }
    return ids;
}

// Two words that differ from turn to turn, so that the items of different parts are no repeats.
std::string subject(const std::string& id, int shift) {
    // Eight words, so the pair repeats after eight turns: S1 and S9 get the same one. The second
    // word lies three places on, so the two in a pair differ.
    static const std::vector<std::string> words = {"plumber",  "invoice",  "ceramic",  "lighting",
                                                   "schedule", "supplier", "painting", "delivery"};
    // Drops the leading S. For S1 with shift 0, n is 1 and the words at 1 and 4 give "invoice
    // schedule"; with shift 5 the places 6 and 9 % 8 = 1 give "painting invoice".
    const auto n = std::stoi(id.substr(1));
    return words[static_cast<size_t>(n + shift) % 8] + " " + words[static_cast<size_t>(n + shift + 3) % 8];
}

// A to-do citing the first turn the prompt shows and a topic citing its last.
NotesModelReply factsOfPrompt(const NotesModelRequest& request) {
    const auto ids = shownIds(request.prompt);
    // Keeps front and back off an empty list, and shows up as a failed part if a facts prompt ever
    // comes without turn ids.
    if (ids.empty()) return ModelError{Case::decodingFailure, "no turns"};
    // Two items for each prompt, a number the tests of the part line build on. The empty lists are
    // spelled json::array() because bare braces would not make an empty array.
    nlohmann::json answer = {
        {"decisions", nlohmann::json::array()},
        {"todos",
         {{{"task", "Handle the " + subject(ids.front(), 0)},
           {"owner", "You"},
           {"due", ""},
           {"sources", {ids.front()}}}}},
        {"questions", nlohmann::json::array()},
        {"topics", {{{"text", "Discussion of " + subject(ids.back(), 5)}, {"sources", {ids.back()}}}}}};
    return answer.dump();
}

// Purpose and outcome hold five sentences together, more than the summary keeps, and the title
// comes with quotes and a full stop that have to go. The tests can thus see the answer being
// tidied and not merely copied.
NotesModelReply wrapAnswer(const NotesModelRequest&) {
    return nlohmann::json{{"purpose", "We planned the kitchen. It was long."},
                          {"outcome", "Quotes go out. Tiles are picked. More follows."},
                          {"title", "\"Kitchen plans.\""},
                          {"keyPoints", {{{"text", "Kitchen talk went well"}, {"sources", {"F3"}}}}}}
        .dump();
}

MeetingRecord longCall(int lines) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.event = MeetingEvent{"Kitchen", Date(), {"Ana García", "Luis Pérez"}};
    for (int i = 0; i < lines; ++i) {
        const auto side = i % 2 == 0 ? MeetingSpeaker::me : MeetingSpeaker::them;
        record.segments.emplace_back(side, 10.0 * i, 10.0 * i + 8,
                                     "Line " + std::to_string(i + 1) +
                                         (side == MeetingSpeaker::me ? " from me about the kitchen quote and its tiles"
                                                                     : " from them on the delivery and the plumber") +
                                         std::string(" with words enough to fill a part of the call notes well"));
    }
    return record;
}

// Holds what a run needs for as long as it lasts. The context points at the model and the stop
// flag in here and its clock captures this, so the struct has to outlive the context; the atomic
// keeps it from being copied or moved.
struct WriterRun {
    ScriptedModel model;
    std::vector<std::string> log;
    std::atomic<bool> stop{false};
    // Only moved on by the context's now, so times in the log depend on how often the clock is
    // read and not on the machine.
    double clock = 100;

    CallNotesSummarizer::Context context() {
        CallNotesSummarizer::Context made;
        made.model = &model;
        made.reader = [](std::string_view, const std::vector<std::string>&) {
            return std::vector<std::pair<std::string, double>>{};
        };
        // Handed over by address, so a test that sets stop in the middle of a request is noticed
        // by the run already going.
        made.stop = &stop;
        // Each reading is 0.25 later than the one before. A span measured with two readings is
        // 0.25 and shows as 0.2 in the expected lines; one more reading in between would make it
        // 0.5 and change them.
        made.now = [this] { return clock += 0.25; };
        return made;
    }
    // Collects the log in the order it is written, which lets tests read lines by their place from
    // the front or the back.
    CallNotesSummarizer::Outcome notes(const MeetingRecord& record, bool secondLook = true) {
        return CallNotesSummarizer::notes(
            record, secondLook, [this](const std::string& line) { log.push_back(line); }, context());
    }
    // Whether the log holds this whole line (one made by eventLine).
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The LogEvent constraint leaves plain strings to the overload above; this one builds the
    // comparison from an event and its details.
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(log, event, details...);
    }
};

// Two ways for a run to end before the model is asked. Too few words still counts as an outcome
// with notes, only empty ones, while a missing model is an outcome of its own.
TEST(CallNotesSummarizer, TooFewWordsAndNoModel) {
    WriterRun run;
    MeetingRecord record;
    record.segments.emplace_back(MeetingSpeaker::them, 0, 5,
                                 "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                                 "fifteen sixteen seventeen eighteen nineteen");
    const auto few = run.notes(record);
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(few.value));
    EXPECT_TRUE(std::get<CallNotesSummarizer::Outcome::Notes>(few.value).notes.isEmpty());
    // Compares the whole log, so a second line would fail too: the run ends with the word count.
    EXPECT_EQ(run.log, (std::vector<std::string>{eventLine(LocalNotesEvent::tooFewWords, "19")}));

    // Four lines make 92 words, so it is the hidden model and not a short call that ends this run,
    // and it does so before a line is logged.
    WriterRun drill;
    auto context = drill.context();
    context.drillHidesModel = true;
    const auto hidden = CallNotesSummarizer::notes(
        longCall(4), true, [&](const std::string& l) { drill.log.push_back(l); }, context);
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::NoModel>(hidden.value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::NoModel>(hidden.value).availability,
              ModelAvailability::needsOnDeviceModel());
    EXPECT_TRUE(drill.log.empty());
    EXPECT_TRUE(drill.model.requests.empty());
}

TEST(CallNotesSummarizer, WritesPartByPartThenChecksAndWrapsUp) {
    WriterRun run;
    run.model.part = factsOfPrompt;
    run.model.wrap = wrapAnswer;
    const auto record = longCall(60);
    const auto outcome = run.notes(record);
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;

    const auto parts = run.model.count(CallNotesPrompts::factsInstructions());
    // With a single part, neither the part-by-part reading nor the counts below would show much.
    ASSERT_GE(parts, 2u);
    const auto& first = run.model.requests.front();
    EXPECT_EQ(first.options, CallNotesSummarizer::partOptions());
    EXPECT_EQ(first.options.maxTokens, 1000);
    EXPECT_EQ(first.schemaName, "CallPartFacts");
    EXPECT_NE(first.prompt.find("TRANSCRIPT START\n[S1 "), std::string::npos);
    for (const auto& request : run.model.requests)
        if (request.instructions == CallNotesChecks::todoInstructions()) {
            // The answer to a check is as short as a letter, so it gets 12 tokens and no schema,
            // against 1000 tokens and a schema for the facts of a part.
            EXPECT_EQ(request.options.maxTokens, 12);
            EXPECT_FALSE(request.schema);
        }
    // The wrap-up comes last because it works on what the second look left. Its own summary was
    // usable here, so no separate summary question follows it.
    const auto& last = run.model.requests.back();
    EXPECT_EQ(last.instructions, CallNotesPrompts::wrapUpInstructions());
    EXPECT_EQ(last.options.maxTokens, 600);
    EXPECT_EQ(last.schemaName, "CallWrapUp");

    // One to-do comes from each part, each with other words, so none is taken for a repeat and the
    // check answers drop none.
    EXPECT_EQ(notes.todos.size(), parts);
    // The first to-do cites S1, and its time is the start of that turn, second 0.
    EXPECT_EQ(notes.todos[0].at, 0.0);
    // The two sentences of the purpose go first and leave room for one of the three in the
    // outcome, three in all.
    EXPECT_EQ(notes.summary, "We planned the kitchen. It was long. Quotes go out.");
    EXPECT_EQ(notes.title(), "Kitchen plans");
    EXPECT_TRUE(notes.unwritten.empty());

    // The log follows the run: language, parts, one line a part, the second look, the wrap-up, the total.
    ASSERT_GE(run.log.size(), parts + 5);
    EXPECT_TRUE(test::isEventLine(run.log[1], LocalNotesEvent::parts, std::to_string(parts), "60", "0", "0"))
        << run.log[1];
    // Part 1 brought two items, its to-do and its topic, and none of them was turned away.
    EXPECT_EQ(run.log[2], eventLine(LocalNotesEvent::partKept, "1", "2", "0"));
    EXPECT_EQ(run.log[run.log.size() - 3].rfind("summary: second look: to-dos kept " + std::to_string(parts), 0), 0u);
    EXPECT_EQ(run.log[run.log.size() - 2], eventLine(LocalNotesEvent::finalStepOkTitled, "1", "1"));
    EXPECT_TRUE(test::isEventLine(run.log.back(), LocalNotesEvent::notesCounted, std::to_string(parts), "0", "0", "1"))
        << run.log.back();
}

// How a part that fails the first time is tried again: an unreadable answer repeats the request
// with other options, a prompt that is too long is cut in half.
TEST(CallNotesSummarizer, LadderPaths) {
    struct Path {
        const char* name;
        std::vector<NotesModelReply> firstAnswers;  // the first calls of part 1, then facts
        std::vector<std::string> lines;
        // Expected on the second request, the one right after the failure. The retry differs from
        // the first try in its options, while a half is asked with the usual ones.
        GenerationOptions secondOptions;
    };
    const ModelError tooLong{Case::exceededContextWindowSize, ""};
    const ModelError garbage{Case::decodingFailure, ""};
    const std::vector<Path> paths = {
        {"garbled repeats",
         {garbage},
         {eventLine(LocalNotesEvent::partTryingAgain, "1", "decoding"), eventLine(LocalNotesEvent::partRetryOk, "1")},
         CallNotesSummarizer::retryOptions()},
        {"too long halves",
         {tooLong},
         {eventLine(LocalNotesEvent::partTooLong, "1")},
         CallNotesSummarizer::partOptions()},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        WriterRun run;
        // Made anew for each path: the scripted failures are used up first, and then the facts
        // come from the prompt itself.
        size_t calls = 0;
        run.model.part = [&](const NotesModelRequest& request) -> NotesModelReply {
            if (calls < path.firstAnswers.size()) return path.firstAnswers[calls++];
            ++calls;
            return factsOfPrompt(request);
        };
        run.model.wrap = wrapAnswer;
        run.notes(longCall(60));
        for (const auto& line : path.lines) EXPECT_TRUE(run.logged(line)) << line;
        // Index 1 is the next try at part 1, since no to-do question is asked about a part that
        // has not been read yet.
        EXPECT_EQ(run.model.requests[1].options, path.secondOptions);
    }
    // A halved part's halves are each read, with their own turns.
    WriterRun halves;
    size_t calls = 0;
    halves.model.part = [&](const NotesModelRequest& request) -> NotesModelReply {
        // Fails the first request alone, so that the two after it are the halves of part 1.
        if (calls++ == 0) return tooLong;
        return factsOfPrompt(request);
    };
    halves.model.wrap = wrapAnswer;
    halves.notes(longCall(60));
    // Requests 1 and 2 are the halves because nothing else is asked between them. Their prompts
    // must hold the same turns as the first request between them, starting and ending alike, so
    // that a cut neither loses a turn nor shows one twice.
    const auto firstIds = shownIds(halves.model.requests[0].prompt);
    const auto a = shownIds(halves.model.requests[1].prompt);
    const auto b = shownIds(halves.model.requests[2].prompt);
    EXPECT_EQ(a.size() + b.size(), firstIds.size());
    EXPECT_EQ(a.front(), firstIds.front());
    EXPECT_EQ(b.back(), firstIds.back());
    // The part's line sums what the ledger did with both halves' two items each.
    const auto lines = test::eventLines(halves.log, LocalNotesEvent::partKept, "1");
    ASSERT_FALSE(lines.empty());
    const auto tally = test::eventDetails(lines.front(), LocalNotesEvent::partKept);
    // Checked before the details are read by index and turned into numbers.
    ASSERT_TRUE(tally && tally->size() == 3u) << lines.front();
    // Two halves with two items each make 4. How they divide into kept and not kept is left open,
    // because an item of one half may repeat one of the other.
    EXPECT_EQ(std::stoi((*tally)[1]) + std::stoi((*tally)[2]), 4) << lines.front();
}

// A part that fails however it is asked leaves a gap in the notes while the other parts stand.
// When no part can be read there are no notes at all.
TEST(CallNotesSummarizer, PartsFailingThroughout) {
    WriterRun run;
    run.model.part = [](const NotesModelRequest& request) -> NotesModelReply {
        // The halves of part 1 still carry its number in their prompts, so they are refused as
        // well. The words up to "of" keep part 11 or 12 from matching.
        if (request.prompt.find("part 1 of") != std::string::npos) return ModelError{Case::refusal, ""};
        return factsOfPrompt(request);
    };
    run.model.wrap = wrapAnswer;
    const auto outcome = run.notes(longCall(60));
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
    // Part 1 fails in several pieces, but they lie side by side and are told as one stretch,
    // beginning where the call does.
    ASSERT_EQ(notes.unwritten.size(), 1u);
    EXPECT_EQ(notes.unwritten[0].start, 0.0);
    // The page says which stretch has no notes.
    const auto page = MeetingFiles::notesPage(
        longCall(60), notes, std::nullopt, std::nullopt, MeetingNotesWriter::thisComputer(Date(), false), std::nullopt,
        [](std::string_view, const std::vector<std::string>&) { return std::vector<std::pair<std::string, double>>{}; },
        "UTC");
    EXPECT_NE(page.find(notes.unwritten[0].sentence()), std::string::npos);
    EXPECT_TRUE(run.logged(LocalNotesEvent::partHalved, "1", "refusal"));
    // The name follows the cuts: part 1, its first half 1a, and the first half of that, 1aa. The
    // plain-text question comes at that depth, once halving has not helped.
    EXPECT_TRUE(run.logged(LocalNotesEvent::plainTextGaveNothing, "1aa"));
    // Pins the start of the stretch and leaves its end open, since that depends on where the parts
    // were cut.
    EXPECT_EQ(test::countEventLines(run.log, LocalNotesEvent::stretchUnwritten, "1", test::startingWith("0:00\u2013")),
              1u);

    // Every part fails for the same reason, so with nothing to check or sum up the second look and
    // the wrap-up are left out. The person is told of the language and not of a general failure.
    WriterRun none;
    none.model.part = [](const NotesModelRequest&) -> NotesModelReply {
        return ModelError{Case::unsupportedLanguageOrLocale, ""};
    };
    const auto failed = none.notes(longCall(60));
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(failed.value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::Unavailable>(failed.value).reason,
              "The local model doesn't write in this call's language yet.");
    EXPECT_EQ(none.model.count(CallNotesChecks::todoInstructions()), 0u);
    EXPECT_EQ(none.model.count(CallNotesPrompts::wrapUpInstructions()), 0u);
    EXPECT_TRUE(none.logged(LocalNotesEvent::partFailed, "1", "language"));
}

// When the facts request is refused down to the smallest piece, the same turns are asked about in
// plain text, and the lines that hold up are kept.
TEST(CallNotesSummarizer, PlainTextFallback) {
    WriterRun run;
    run.model.part = [](const NotesModelRequest&) -> NotesModelReply { return ModelError{Case::refusal, ""}; };
    run.model.plain = [](const NotesModelRequest& request) -> NotesModelReply {
        const auto ids = shownIds(request.prompt);
        // The opening line is neither a topic nor a to-do, and the to-do cites turn 999 of a call
        // with 12 turns. Only the topic, with an id from the prompt, is left, hence the count of 1
        // below.
        return std::string("Notes:\nTOPIC: Kitchen tiles [" + ids.front() + "]\nTODO: Call the plumber | Luis [S999]");
    };
    run.model.wrap = wrapAnswer;
    run.notes(longCall(12));
    EXPECT_TRUE(run.logged(LocalNotesEvent::plainTextKept, "1aa", "1"));
    const auto plain = std::find_if(run.model.requests.begin(), run.model.requests.end(),
                                    [](const auto& r) { return r.instructions == CallNotesPlainText::instructions(); });
    ASSERT_NE(plain, run.model.requests.end());
    // Free text is the point of this fallback, so no schema goes with it, and the answer gets 600
    // tokens where the facts get 1000.
    EXPECT_FALSE(plain->schema);
    EXPECT_EQ(plain->options.maxTokens, 600);
}

// Stopped during its first request, a run ends as unavailable and marked as stopped, although that
// request was still answered in full.
TEST(CallNotesSummarizer, StoppedRuns) {
    WriterRun run;
    run.model.part = factsOfPrompt;
    run.model.wrap = wrapAnswer;
    run.model.onRequest = [&] { run.stop = true; };
    const auto outcome = run.notes(longCall(60));
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value).reason, "Notes were stopped.");
    EXPECT_TRUE(std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value).stopped);
    // The flag is looked at before the next request goes out, so neither a question on the to-dos
    // nor a second part follows.
    EXPECT_EQ(run.model.requests.size(), 1u);
}

// A stop that comes once every part is read, in the second look or the wrap-up, still ends the run
// as stopped: the notes asked for so far are not passed off as written.
TEST(CallNotesSummarizer, AStopAfterThePartsStillEndsAsStopped) {
    // Two runs of the same call that differ only in the request during which the stop comes.
    for (const auto* during : {"second look", "wrap-up"}) {
        SCOPED_TRACE(during);
        WriterRun run;
        run.model.part = factsOfPrompt;
        run.model.wrap = wrapAnswer;
        const bool inCheck = std::string(during) == "second look";
        run.model.onRequest = [&] {
            const auto& last = run.model.requests.back().instructions;
            const bool isPart = last == CallNotesPrompts::factsInstructions();
            const bool isWrap = last == CallNotesPrompts::wrapUpInstructions();
            // For the first run the flag goes up with the first request that is neither facts nor
            // wrap-up, and the to-do question asked after a part is one of these. For the second
            // run it waits for the wrap-up itself.
            if (inCheck ? (!isPart && !isWrap) : isWrap) run.stop = true;
        };
        const auto outcome = run.notes(longCall(12));
        ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
        EXPECT_TRUE(std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value).stopped);
    }
}

// Answers too large to read leave the call unwritten as answered, not as a model that is silent.
TEST(CallNotesSummarizer, AnswersTooLargeToReadAreSaidAsSuch) {
    WriterRun run;
    run.model.part = [](const NotesModelRequest&) -> NotesModelReply {
        // The third field says that the server did not answer, the fourth that its answer was too
        // large. The case is the same general one used for a silent server, so these two flags
        // alone tell them apart.
        return ModelError{Case::otherGeneration, "the local model's answer is larger than 4 MB", false, true};
    };
    // The plain-text fallback fails the same way. With its default it would have been answered,
    // and the outcome would no longer rest on the size alone.
    run.model.plain = run.model.part;
    run.model.wrap = wrapAnswer;
    const auto outcome = run.notes(longCall(12));
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
    const auto& unavailable = std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value);
    EXPECT_TRUE(unavailable.tooLarge);
    EXPECT_FALSE(unavailable.unanswered);
}

// A server that does not answer at all is asked nothing more in the run: no halves, no plain-text
// fallback, no later parts, and the run ends unanswered. One that stops answering after some parts
// keeps what it wrote, without a second look or a wrap-up.
TEST(CallNotesSummarizer, AModelThatIsNotAnsweringIsNotAskedAgain) {
    // The third field, true here, marks the server as not answering. It weighs more than the case:
    // without it a general failure would be followed by another try.
    const ModelError gone{Case::otherGeneration, "the local model took the request and sent nothing back", true};
    {
        WriterRun run;
        run.model.part = [&](const NotesModelRequest&) -> NotesModelReply { return gone; };
        run.model.wrap = wrapAnswer;
        // Long enough for several parts, so that one request in total really means that the later
        // parts were left out.
        const auto outcome = run.notes(longCall(200));
        ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
        const auto& unavailable = std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value);
        EXPECT_TRUE(unavailable.unanswered);
        EXPECT_FALSE(unavailable.stopped);
        EXPECT_EQ(run.model.requests.size(), 1u);
        // Part 2 gets a line of its own although nothing was sent for it, so the log accounts for
        // parts left out.
        EXPECT_TRUE(run.logged(LocalNotesEvent::partNotAsked, "2"));
    }
    {
        WriterRun run;
        int parts = 0;
        run.model.part = [&](const NotesModelRequest& request) -> NotesModelReply {
            // Both arms have to be a NotesModelReply, since a bare ModelError beside one would
            // leave the types to be matched by conversion. The counter lets part 1 through and
            // ends with part 2.
            return ++parts == 1 ? factsOfPrompt(request) : NotesModelReply{gone};
        };
        run.model.wrap = wrapAnswer;
        const auto outcome = run.notes(longCall(200));
        ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
        const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
        // What part 1 gave is kept and the rest of the call is marked as unwritten, so the notes
        // don't pass for complete.
        EXPECT_FALSE(notes.unwritten.empty());
        EXPECT_EQ(parts, 2);
        // The first part and its to-do question, then the second part, which got no answer.
        EXPECT_EQ(run.model.requests.size(), 3u);
        EXPECT_EQ(run.model.count(SpokenTodos::instructions()), 1u);
        EXPECT_EQ(run.model.count(CallNotesPrompts::wrapUpInstructions()), 0u);
    }
}

// Declared ahead for the test that follows; the call itself is written out after it.
MeetingRecord callWithATodo();

// A server that answers once and then stops answering left the notes empty: that is a stall, told
// as one, never "nothing stood out" nor a model that gave no usable notes.
TEST(CallNotesSummarizer, AModelThatStopsAnsweringAfterItsFirstAnswerIsAStall) {
    const ModelError gone{Case::otherGeneration, "the local model's answer stopped coming for 120 s", true};
    const auto quiet = [&](const NotesModelRequest&) -> NotesModelReply { return gone; };
    // A valid answer with four empty lists. The model has answered and has nothing to report,
    // which is not the same as an answer that can't be read.
    const std::string nothing = R"({"decisions":[],"todos":[],"questions":[],"topics":[]})";
    struct Row {
        const char* name;
        int answered;  // requests answered before the server goes quiet
        bool stalled;
    };
    // The same silence is told in two ways: after one answer it is a stall, without any answer the
    // model counts as unanswering. Neither may come out as empty notes.
    const std::vector<Row> rows = {
        {"quiet after its first answer", 1, true},
        {"quiet from the start", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriterRun run;
        // Counts facts requests alone, since the other questions are silent from the start. In the
        // first row part 1 is answered and the silence begins with whatever is asked next.
        int asked = 0;
        const auto answerOnce = [&](const NotesModelRequest&) -> NotesModelReply {
            return ++asked <= row.answered ? NotesModelReply{nothing} : NotesModelReply{gone};
        };
        run.model.part = answerOnce;
        run.model.plain = quiet;
        run.model.check = quiet;
        run.model.wrap = quiet;
        run.model.todos = quiet;
        run.model.summary = quiet;
        const auto outcome = run.notes(callWithATodo());
        ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
        const auto& unavailable = std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value);
        EXPECT_EQ(unavailable.stalled, row.stalled);
        EXPECT_FALSE(unavailable.stopped);
        if (row.stalled) {
            EXPECT_EQ(unavailable.reason, CallNotesSummarizer::stalledReason());
            EXPECT_FALSE(unavailable.unanswered);
        } else {
            EXPECT_TRUE(unavailable.unanswered);
        }
        // The model went silent before it could judge the call, so the reason must not claim that
        // it found nothing worth noting.
        EXPECT_EQ(unavailable.reason.find("stood out"), std::string::npos);
    }
}

// A call whose third line is a spoken to-do, short enough for one part.
MeetingRecord callWithATodo() {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    // With a single attendee the other side can only be one person, so their turns carry that name
    // in the prompts and the owner of the to-do can be named.
    record.event = MeetingEvent{"Kitchen", Date(), {"Ana García"}};
    const std::vector<std::string> lines = {
        "Welcome, today we talk about the kitchen and the tiles for the floor of the house.",
        "The plumber came on Monday and the pipes under the sink are all new now, which is good.",
        "I will order the blue ceramic tiles from the supplier before Friday and send you the invoice.",
        "Great, then the floor can be laid next month when the painters have finished their work.",
    };
    // Even indexes are the other side. The promise is the line at index 2, so it is theirs, it is
    // turn S3 and it starts at second 20.
    for (size_t i = 0; i < lines.size(); ++i)
        record.segments.emplace_back(i % 2 == 0 ? MeetingSpeaker::them : MeetingSpeaker::me, 10.0 * i, 10.0 * i + 8,
                                     lines[i]);
    return record;
}

// The facts request misses the spoken to-do on purpose, so a to-do in the notes can only have come
// from the plain question. The rows cover answers that match a line, match nothing, repeat the
// transcript or fail.
TEST(CallNotesSummarizer, ThePlainToDoQuestionAddsWhatItMatches) {
    struct Row {
        const char* name;
        NotesModelReply answer;
        bool secondLook;
        // How often the question goes out: once as a rule, twice when the answer is a copy of the
        // transcript, never without a second look. A failed answer is not asked for again.
        size_t asked;
        size_t todos;
        // The whole expected line, or empty where there is no line to look for. The 0.2 at its end
        // is one step of the counted clock.
        std::string logged;
    };
    const ModelError gone{Case::otherGeneration, "nothing back", true};
    // The two rows with copied words differ in what was copied: the opening of the call is no
    // answer and is asked for again, while the promise itself, though word for word, is one.
    const std::vector<Row> rows = {
        {"a matched line", std::string("Ana will order the blue ceramic tiles from the supplier before Friday."), true,
         1, 1, eventLine(LocalNotesEvent::todoQuestion, "1", "1", "1", "1", "0.2")},
        {"a line nothing backs", std::string("Ana will book a flight to Rome."), true, 1, 0,
         eventLine(LocalNotesEvent::todoQuestion, "1", "1", "0", "0", "0.2")},
        // Asked once more, sampled, and given back again.
        {"the transcript copied", std::string("Ana García: Welcome, today we talk about the kitchen and the tiles"),
         true, 2, 0, eventLine(LocalNotesEvent::todoQuestionCopied, "1")},
        // The speaker's own promise, given back as it was said, is the answer.
        {"a promise given back", std::string("Ana García: I will order the blue ceramic tiles from the supplier"), true,
         1, 1, eventLine(LocalNotesEvent::todoQuestion, "1", "1", "1", "1", "0.2")},
        {"a failed answer", ModelError{Case::decodingFailure, ""}, true, 1, 0,
         eventLine(LocalNotesEvent::todoQuestionFailed, "1", "decoding")},
        {"a server gone", gone, true, 1, 0, eventLine(LocalNotesEvent::todoQuestionFailed, "1", "not answering")},
        {"no second look", std::string("Ana will order the blue ceramic tiles from the supplier before Friday."), false,
         0, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriterRun run;
        // The main request finds no to-do at all.
        run.model.part = [](const NotesModelRequest& request) -> NotesModelReply {
            const auto ids = shownIds(request.prompt);
            // The one topic matters: with nothing at all in the ledger the wrap-up would be
            // skipped, and the summary expected below would not come about.
            return nlohmann::json{{"decisions", nlohmann::json::array()},
                                  {"todos", nlohmann::json::array()},
                                  {"questions", nlohmann::json::array()},
                                  {"topics", {{{"text", "The kitchen floor"}, {"sources", {ids.front()}}}}}}
                .dump();
        };
        run.model.wrap = wrapAnswer;
        // Gives the same answer each time, so in the copied row the second try is a copy as well
        // and the question ends without a to-do.
        run.model.todos = [&](const NotesModelRequest&) { return row.answer; };
        // The owner check names who took it on; every other check says yes.
        run.model.check = [](const NotesModelRequest& request) {
            return NotesModelReply{
                std::string(request.instructions == CallNotesChecks::whoInstructions() ? "Ana García" : "A")};
        };
        const auto outcome = run.notes(callWithATodo(), row.secondLook);
        ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
        const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
        EXPECT_EQ(run.model.count(SpokenTodos::instructions()), row.asked);
        ASSERT_EQ(notes.todos.size(), row.todos);
        if (row.todos > 0) {
            // The answer names no turn. Its source is found by comparing its words with what was
            // said, which leads to the third turn.
            EXPECT_EQ(notes.todos[0].sources, (std::vector<int64_t>{3}));
            // Taken from the answer to the owner check, so the name the plain answer opens with is
            // not what decides it.
            EXPECT_EQ(notes.todos[0].owner, "Ana García");
        }
        if (!row.logged.empty()) {
            EXPECT_TRUE(run.logged(row.logged));
        }
        // The rest of the notes stand whatever the question got back.
        EXPECT_EQ(notes.summary, "We planned the kitchen. It was long. Quotes go out.");
        // Holds for the row of the silent server too: a to-do question without an answer does not
        // cancel the wrap-up.
        EXPECT_EQ(run.model.count(CallNotesPrompts::wrapUpInstructions()), 1u);
        bool first = true;
        for (const auto& request : run.model.requests)
            if (request.instructions == SpokenTodos::instructions()) {
                // The first try uses the usual options and the second the sampled ones, since
                // asking again in the same way would tend to bring the same copy back.
                EXPECT_EQ(request.options, first ? CallNotesSummarizer::spokenTodoOptions()
                                                 : CallNotesSummarizer::spokenTodoRetryOptions());
                first = false;
                EXPECT_FALSE(request.schema);
                EXPECT_NE(request.prompt.find("Ana García: I will order the blue ceramic tiles"), std::string::npos)
                    << request.prompt;
                // Turns are shown by the speaker's name and without ids, which is why the answer
                // has to be matched to its turn by its words.
                EXPECT_EQ(request.prompt.find("[S"), std::string::npos);
            }
    }
}

// Sampled, the question asked again gives an answer instead of the transcript, and that answer is read.
TEST(CallNotesSummarizer, ATranscriptGivenBackIsAskedAgainAndTheNewAnswerRead) {
    WriterRun run;
    run.model.part = [](const NotesModelRequest& request) -> NotesModelReply {
        return nlohmann::json{
            {"decisions", nlohmann::json::array()},
            {"todos", nlohmann::json::array()},
            {"questions", nlohmann::json::array()},
            {"topics", {{{"text", "The kitchen floor"}, {"sources", {shownIds(request.prompt).front()}}}}}}
            .dump();
    };
    run.model.wrap = wrapAnswer;
    run.model.todos = [](const NotesModelRequest& request) -> NotesModelReply {
        // Tells the first try from the second by the options alone, so this test needs the two
        // sets of options to differ.
        if (request.options == CallNotesSummarizer::spokenTodoOptions())
            return std::string("Ana García: Welcome, today we talk about the kitchen and the tiles for the floor");
        return std::string("Ana will order the blue ceramic tiles from the supplier before Friday.");
    };
    run.model.check = [](const NotesModelRequest& request) {
        return NotesModelReply{
            std::string(request.instructions == CallNotesChecks::whoInstructions() ? "Ana García" : "A")};
    };
    const auto outcome = run.notes(callWithATodo());
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
    // The copy and the retry. With only one request the to-do below could not have come from the
    // second answer.
    EXPECT_EQ(run.model.count(SpokenTodos::instructions()), 2u);
    ASSERT_EQ(notes.todos.size(), 1u);
    EXPECT_EQ(notes.todos[0].sources, (std::vector<int64_t>{3}));
}

// Calls the second look directly on a ledger with more to-dos than it will ask about, and checks
// the limit, the effect of each kind of answer and the summing line.
TEST(CallNotesSummarizer, SecondLookCountsAndOrder) {
    auto record = longCall(12);
    MeetingLedger ledger(record);
    MeetingDraft draft;
    // The ids go round the 12 turns: number 1 cites S2, number 12 cites S1 and number 20 cites S9.
    for (int i = 1; i <= 20; ++i)
        draft.todos.push_back({"Task number " + std::to_string(i) + " about the kitchen item",
                               "You",
                               {},
                               "",
                               {"S" + std::to_string((i % 12) + 1)}});
    draft.decisions.push_back({"Pick the blue tiles", {"S2"}, ""});
    draft.questions.push_back({"Who pays the plumber bill?", {"S3"}, ""});
    // The same turns by number, S1 as 1, so that every source in the draft is one the ledger is
    // told of.
    std::set<int64_t> all;
    for (int64_t i = 1; i <= 12; ++i) all.insert(i);
    ledger.add(draft, all);
    // Read from the ledger and not taken to be 20, because it may merge tasks that are worded so
    // much alike.
    const auto todos = ledger.todos().size();
    ASSERT_GT(todos, 16u);

    WriterRun run;
    // One answer of each sort: a name, an error, a letter for no, a yes in words and a letter
    // inside a phrase. They come in different case and wording, so the reading of answers is
    // tested along with the counting.
    run.model.check = [](const NotesModelRequest& request) -> NotesModelReply {
        if (request.instructions == CallNotesChecks::whoInstructions()) return std::string("You");
        if (request.instructions == CallNotesChecks::takenOnInstructions()) return ModelError{Case::rateLimited, ""};
        if (request.instructions == CallNotesChecks::decisionInstructions()) return std::string("c");
        if (request.instructions == CallNotesChecks::questionInstructions()) return std::string("Yes.");
        return std::string("Answer: a");
    };
    CallNotesSummarizer::secondLook(
        ledger, [&](const std::string& l) { run.log.push_back(l); }, run.context());
    // To-dos past the limit stay in the ledger unasked; the limit bounds the questions and not the
    // notes.
    EXPECT_EQ(ledger.todos().size(), todos);
    EXPECT_TRUE(ledger.decisions().empty());
    // A question that was answered during the call is no longer open, so a yes takes it out.
    EXPECT_TRUE(ledger.questions().empty());
    // An owner stays only when confirmed. Here the check of who took it on fails for the first 16
    // and the others are not asked about, so no to-do keeps one.
    for (const auto& todo : ledger.todos()) EXPECT_FALSE(todo.owner);
    // Three questions for each of 16 to-dos make 48, and the decision and the question bring it to
    // the 50 in the log line. The 16 failures are the taken-on checks.
    EXPECT_EQ(run.model.count(CallNotesChecks::todoInstructions()), 16u);
    EXPECT_EQ(run.model.count(CallNotesChecks::whoInstructions()), 16u);
    EXPECT_EQ(run.model.count(CallNotesChecks::takenOnInstructions()), 16u);
    ASSERT_EQ(run.log.size(), 1u);
    // With all 20 to-dos kept apart, 4 would be not asked. The time is a single clock step however
    // many questions were sent, so the clock is read once before and once after them.
    EXPECT_EQ(run.log[0], "summary: second look: to-dos kept 16, dropped 0, not asked " + std::to_string(todos - 16) +
                              "; owners kept 0, taken off 0, not asked " + std::to_string(todos) +
                              "; decisions kept 0, dropped 1, not asked 0; questions answered 1, open 0, not asked 0; "
                              "50 asked, 16 failed (rate limited) in 0.2s");

    // An empty ledger asks nothing but still writes its line, and with no failures there is no
    // reason in brackets.
    MeetingLedger empty(record);
    WriterRun quiet;
    CallNotesSummarizer::secondLook(
        empty, [&](const std::string& l) { quiet.log.push_back(l); }, quiet.context());
    EXPECT_TRUE(quiet.model.requests.empty());
    EXPECT_EQ(quiet.log[0].substr(quiet.log[0].find("; 0 asked")), "; 0 asked, 0 failed in 0.2s");
}

// Calls the wrap-up directly, first on an empty ledger, then on one with two items, to see what is
// left of the notes when the final answer is missing or can't be read.
TEST(CallNotesSummarizer, WrapUpFallsBack) {
    const auto record = longCall(12);
    MeetingLedger ledger(record);
    // With nothing kept there is no wrap-up, but the model that answered is still asked what the call
    // was for: its answer alone is the notes.
    WriterRun skipped;
    // wrap stays unset in this run, so a wrap-up request sent in spite of the empty ledger would
    // throw.
    skipped.model.summary = [](const NotesModelRequest&) -> NotesModelReply {
        return std::string("The call was about the kitchen quote.");
    };
    const auto summarised = CallNotesSummarizer::wrapUp(
        ledger, std::nullopt, [&](const std::string& l) { skipped.log.push_back(l); }, skipped.context());
    EXPECT_EQ(skipped.log, (std::vector<std::string>{"summary: final step skipped, nothing kept",
                                                     "summary: the summary question answered"}));
    ASSERT_EQ(skipped.model.requests.size(), 1u);
    EXPECT_EQ(skipped.model.requests[0].instructions, SpokenSummary::instructions());
    EXPECT_EQ(summarised.summary, "The call was about the kitchen quote.");
    // Without a model the wrap-up must not fail: it gives back empty notes.
    WriterRun noModel;
    auto without = noModel.context();
    without.model = nullptr;
    EXPECT_TRUE(CallNotesSummarizer::wrapUp(
                    ledger, std::nullopt, [](const std::string&) {}, without)
                    .isEmpty());

    // One decision from turn 2 and one topic from turn 4, so from here on there is something to
    // wrap up.
    ledger.add({{{"Pick the blue tiles", {"S2"}, ""}}, {}, {}, {{"Kitchen tiles talk", {"S4"}, ""}}}, {2, 4});
    WriterRun failed;
    // Cut-off JSON counts as a decoding failure. The summary question comes next, and its default
    // answer holds nothing to keep, so both lines appear in the log.
    failed.model.wrap = [](const NotesModelRequest&) -> NotesModelReply { return std::string("{not json"); };
    const auto notes = CallNotesSummarizer::wrapUp(
        ledger, "Spanish", [&](const std::string& l) { failed.log.push_back(l); }, failed.context());
    EXPECT_EQ(failed.log, (std::vector<std::string>{
                              "summary: final step failed (decoding)",
                              "summary: the summary question gave nothing to keep, saved without a summary"}));
    EXPECT_EQ(notes.summary, "");
    EXPECT_FALSE(notes.title());
    // The key point is built from the ledger, so it is there even though the model gave neither a
    // summary nor a title.
    ASSERT_EQ(notes.keyPoints.size(), 1u);
    // The language goes into both prompts, each in its own wording; in the second it has to be the
    // closing sentence.
    EXPECT_NE(failed.model.requests[0].prompt.find(" Write them in Spanish."), std::string::npos);
    ASSERT_EQ(failed.model.requests.size(), 2u);
    EXPECT_TRUE(failed.model.requests[1].prompt.ends_with(" Answer in Spanish."));

    // A server that stopped answering is asked nothing more.
    WriterRun gone;
    // Unlike the unreadable answer above, which leads to a second request, this error has the
    // not-answering flag set and ends the wrap-up after one.
    gone.model.wrap = [](const NotesModelRequest&) -> NotesModelReply {
        return ModelError{Case::notGeneration, "refused", true};
    };
    CallNotesSummarizer::wrapUp(
        ledger, std::nullopt, [&](const std::string& l) { gone.log.push_back(l); }, gone.context());
    EXPECT_EQ(gone.model.requests.size(), 1u);
}

// A small model held to the schema gives the notes back as the summary; asked in plain words, it
// writes one. An answer that only copies the notes again leaves the summary out.
TEST(CallNotesSummarizer, ASummaryCopyingTheNotesIsAskedInPlainWords) {
    const auto record = longCall(12);
    MeetingLedger ledger(record);
    ledger.add({{{"Pick the blue tiles", {"S2"}, ""}}, {}, {}, {{"Kitchen tiles talk", {"S4"}, ""}}}, {2, 4});
    const auto copying = [](const NotesModelRequest&) -> NotesModelReply {
        // Purpose and outcome repeat the decision and the topic in the ledger, the second with a
        // full stop added, so the comparison can't rest on exactly equal text.
        return nlohmann::json{{"purpose", "Pick the blue tiles"},
                              {"outcome", "Kitchen tiles talk."},
                              {"title", "Kitchen tiles"},
                              {"keyPoints", nlohmann::json::array()}}
            .dump();
    };
    // Hides the alias Case for the rest of this test, so error cases can't be written by that
    // short name in here.
    struct Case {
        const char* name;
        std::string plain;
        std::string summary;
    };
    // From the first answer the opening paragraph is kept and the list after the blank line is
    // cut. The second repeats the decision, so the summary stays empty.
    const std::vector<Case> cases = {
        {"a summary of its own", "The call was about the kitchen quote.\n\n1. Tiles\n2. Plumber",
         "The call was about the kitchen quote."},
        {"the notes again", "Pick the blue tiles.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriterRun run;
        run.model.wrap = copying;
        run.model.summary = [&](const NotesModelRequest&) -> NotesModelReply { return c.plain; };
        const auto notes = CallNotesSummarizer::wrapUp(
            ledger, std::nullopt, [&](const std::string& l) { run.log.push_back(l); }, run.context());
        EXPECT_EQ(notes.summary, c.summary);
        ASSERT_EQ(run.model.count(SpokenSummary::instructions()), 1u);
        // The summary question reads the transcript with speakers in front of the lines, not the
        // ledger, so the model has more to go on than the notes it just copied.
        EXPECT_NE(run.model.requests.back().prompt.find("TRANSCRIPT START\nYou: Line 1 from me"), std::string::npos)
            << run.model.requests.back().prompt;
        EXPECT_TRUE(run.logged(LocalNotesEvent::finalSummarySaysNothing));
        // The title is judged apart from the summary: it stays although the rest of the same
        // answer was turned down.
        EXPECT_EQ(notes.title(), std::optional<std::string>("Kitchen tiles"));
    }
}

// Pins three readings of each error: the failure that steers the next try, the short kind that
// goes into the log, and the sentence given as the reason when there are no notes.
TEST(CallNotesSummarizer, FailureWords) {
    struct Row {
        Case error;
        CallNotesLadder::Failure failure;
        const char* kind;
        const char* sentence;
    };
    using F = CallNotesLadder::Failure;
    const char* couldnt = "the model couldn't write them.";
    // Five of the nine cases share the garbled failure and one sentence, yet keep their own kind,
    // so the log can still tell a rate limit from an unreadable answer.
    const std::vector<Row> rows = {
        {Case::exceededContextWindowSize, F::tooLong, "too long", "the call was too long for the model to read."},
        {Case::assetsUnavailable, F::garbled, "assets unavailable", couldnt},
        {Case::guardrailViolation, F::refused, "guardrail", "The local model declined to summarise this call."},
        {Case::unsupportedLanguageOrLocale, F::language, "language",
         "The local model doesn't write in this call's language yet."},
        {Case::decodingFailure, F::garbled, "decoding", couldnt},
        {Case::rateLimited, F::garbled, "rate limited", couldnt},
        {Case::refusal, F::refused, "refusal", "The local model declined to summarise this call."},
        {Case::otherGeneration, F::garbled, "generation", couldnt},
        {Case::notGeneration, F::garbled, "other", couldnt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // The word "detail" turns up in none of the expected texts: the server's own message
        // reaches neither the kind nor the sentence. The flags are left at their defaults, so the
        // general case reads "generation" here and not "not answering".
        const ModelError error{row.error, "detail"};
        EXPECT_EQ(CallNotesSummarizer::failure(error), row.failure);
        EXPECT_EQ(CallNotesSummarizer::kind(error), row.kind);
        EXPECT_EQ(CallNotesSummarizer::describe(error), row.sentence);
    }
}

}  // namespace summarizertests
}  // namespace corvane
