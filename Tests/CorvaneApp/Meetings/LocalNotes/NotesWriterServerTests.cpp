/*
 * Runs the notes writer against a mock model server and checks both ends: the requests it sends,
 * and the notes, outcomes and log lines that come back. In the fixture tests the writer works on
 * its own thread through a LocalNotesModel over a LocalModelServer, while the test thread waits
 * for the future and then reads what the mock recorded. Three tests skip the writer and ask the
 * server directly, to pin its size, silence and stall limits. The last two need no server and
 * check how replies become errors and how request options are carried over.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>

#include "CallNotes/CallNotesChecks.hpp"
#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/CallNotesRecords.hpp"
#include "CallNotes/SpokenSummary.hpp"
#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesModel.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"
#include "Support/Peers/ModelApiMock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace writerservertests {

using namespace std::chrono_literals;

// About 12000 characters of transcript, two invited people, jots and a marked turn.
MeetingRecord fixtureCall() {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.event = MeetingEvent{"Kitchen", Date(), {"Ana García", "Luis Pérez"}};
    for (int i = 0; i < 60; ++i) {
        const auto side = i % 2 == 0 ? MeetingSpeaker::me : MeetingSpeaker::them;
        record.segments.emplace_back(side, 10.0 * i, 10.0 * i + 8,
                                     "Line " + std::to_string(i + 1) +
                                         (side == MeetingSpeaker::me ? " mine" : " theirs") +
                                         ": we go through the kitchen plan, the tiles, the plumber and the delivery "
                                         "dates once more so that this line is long enough for the parts.");
    }
    // The jots and the mark use the same clock as the lines: 95 falls inside the tenth line (90 to
    // 98), 410 is the start of the forty-second, and the mark at 200 is the start of the
    // twenty-first.
    record.jots.push_back({95, "ask about the tiles"});
    record.jots.push_back({410, "plumber on Friday"});
    record.marks.push_back(200);
    return record;
}

// Owns everything a run shares between the test thread and the writer's thread. The future is a
// local of the test body and comes from std::async, so its destructor waits for the writer; the
// members below therefore outlive the run even when an assertion leaves the test early.
class NotesWriterServerTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        ASSERT_TRUE(stub.start(home.root(), {.command = "true", .calls = 1, .models = {"tiny-model"}})) << stub.why();
        // The address is known once the mock has started, which is why the server is an optional
        // filled here and not a plain member.
        server.emplace(network, stub.baseUrl());
        // A run begun before the server reports ready could end as unavailable for that reason
        // alone, so readiness is a precondition of the tests. A fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_TRUE(test::waitUntil([&] { return server->availability().isReady(); })) << server->availability().name();
    }

    // Starts the writer and returns at once; the caller waits on the future. The record is copied
    // into the task, so a temporary such as fixtureCall() may be passed.
    std::future<CallNotesSummarizer::Outcome> start(const MeetingRecord& record) {
        // The async policy is needed: a deferred task would not begin until get(), and waiting for
        // the future to become ready would run into its time limit.
        return std::async(std::launch::async, [this, record] {
            LocalNotesModel model(*server, stop);
            CallNotesSummarizer::Context context;
            context.model = &model;
            // Finds nothing whatever text it is given, so the results here cannot vary with what a
            // reader detects.
            context.reader = [](std::string_view, const std::vector<std::string>&) {
                return std::vector<std::pair<std::string, double>>{};
            };
            context.stop = &stop;
            // The log is filled on the writer's thread without a lock. Tests must read it after
            // the future is ready, which also makes the writes visible to them.
            return CallNotesSummarizer::notes(
                record, true, [this](const std::string& line) { log.push_back(line); }, context);
        });
    }

    // Returns the bodies of the chat requests so far, leaving out requests to other paths, so that
    // indexes count model questions alone. The result is a fresh copy on each call: keep it in a
    // local before taking iterators or references, since begin() and end() of two calls do not
    // belong together.
    std::vector<nlohmann::json> chats() const {
        std::vector<nlohmann::json> found;
        for (const auto& r : stub.requests())
            if (r.value("path", "").ends_with("/v1/chat/completions")) found.push_back(r["body"]);
        return found;
    }

    test::ModelApiMock stub;
    // Declared before the server that is built on it, so it is destroyed after it.
    QNetworkAccessManager network;
    std::optional<LocalModelServer> server;
    // Atomic because a test sets it while the writer's thread is running.
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
};

// Follows one run through its four kinds of question: facts of a part, check of a to-do, wrap-up
// and plain summary. The mock gives the same record to all of them, so the to-do must still come
// out once, however often it is returned.
TEST_F(NotesWriterServerTest, PartsGoOutGuidedAndChecksPlain) {
    stub.setChatAnswer(R"({"decisions": [], "todos": [{"task": "Send the tile quote", "owner": "You", "due": "",
        "sources": ["S1"]}], "questions": [], "topics": [{"text": "Kitchen plan", "sources": ["S2"]}]})");
    auto run = start(fixtureCall());
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 20s));
    const auto outcome = run.get();
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
    ASSERT_EQ(notes.todos.size(), 1u);
    // The to-do cites S1, the first line of the call, which starts at 10.0 * 0.
    EXPECT_EQ(notes.todos[0].at, 0.0);

    const auto sent = chats();
    ASSERT_GE(sent.size(), 3u);
    const auto& part = sent[0];
    EXPECT_EQ(part["messages"][0]["content"], CallNotesPrompts::factsInstructions());
    const std::string prompt = part["messages"][1]["content"];
    // The schema goes out twice, as text at the end of the prompt and in response_format below.
    // The text is compared character for character, so a change in how the schema is dumped shows
    // up here.
    const std::string tail = "\n\nAnswer as JSON of this schema: " + CallPartFacts::schema().dump();
    EXPECT_TRUE(prompt.ends_with(tail));
    EXPECT_NE(prompt.find("TRANSCRIPT START\n[S1 "), std::string::npos);
    EXPECT_EQ(part["max_tokens"], 1000);
    // Temperature 0 with top_k 1 leaves the likeliest token as the sole choice, so a first try is
    // as repeatable as the model allows.
    EXPECT_EQ(part["temperature"], 0);
    EXPECT_EQ(part["top_k"], 1);
    EXPECT_EQ(part["response_format"]["type"], "json_schema");
    EXPECT_EQ(part["response_format"]["json_schema"]["name"], "CallPartFacts");
    EXPECT_EQ(part["response_format"]["json_schema"]["strict"], true);
    EXPECT_EQ(part["response_format"]["json_schema"]["schema"]["properties"]["todos"]["maxItems"], 6);
    // Looked up by its instructions, because its position depends on how many parts went out
    // before it.
    const auto check = std::find_if(sent.begin(), sent.end(), [](const nlohmann::json& body) {
        return body["messages"][0]["content"] == CallNotesChecks::todoInstructions();
    });
    ASSERT_NE(check, sent.end());
    // A check wants a very short answer in plain words, hence the small token limit and no schema.
    EXPECT_EQ((*check)["max_tokens"], 12);
    EXPECT_FALSE(check->contains("response_format"));
    ASSERT_GE(sent.size(), 2u);
    // Counted from the end, as the number of parts and checks is not fixed. The wrap-up is last
    // but one because its failure leads to one more question, the plain summary.
    const auto& wrap = sent[sent.size() - 2];
    EXPECT_EQ(wrap["messages"][0]["content"], CallNotesPrompts::wrapUpInstructions());
    EXPECT_EQ(wrap["max_tokens"], 600);
    // The same answer to every call is no wrap-up record, so the summary is asked in plain words,
    // and a record given to that question is no summary: the notes are saved without one.
    const auto& last = sent.back();
    EXPECT_EQ(last["messages"][0]["content"], SpokenSummary::instructions());
    EXPECT_EQ(last["max_tokens"], 160);
    EXPECT_FALSE(last.contains("response_format"));
    for (const auto* line : {"summary: final step failed (decoding)",
                             "summary: the summary question gave nothing to keep, saved without a summary"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(NotesWriterServerTest, StoppingCallsTheOpenRequestOff) {
    stub.holdChats();
    auto run = start(fixtureCall());
    // The request must have reached the mock before the stop is set; otherwise the run could end
    // without sending anything, and the count of one below would not hold.
    ASSERT_TRUE(test::waitUntil([&] { return !chats().empty(); }, 10s));
    stop = true;
    // The mock never answers here, so ending within 5 s shows that the stop itself ended the open
    // request.
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 5s));
    const auto outcome = run.get();
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value).reason, "Notes were stopped.");
    // Still one request: a stopped question is neither tried again nor followed by the next one.
    EXPECT_EQ(chats().size(), 1u);
}

TEST_F(NotesWriterServerTest, ModelAnsweringByKind) {
    stub.setChatAnswer("__notes__");
    auto run = start(fixtureCall());
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 20s));
    const auto outcome = run.get();
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
    EXPECT_GE(notes.todos.size(), 2u);
    EXPECT_EQ(notes.summary, "The call was for planning the kitchen. Tasks were shared out.");
    EXPECT_EQ(notes.title(), "Kitchen planning");
    // rfind with position 0 can match at the very start alone, so this is a prefix test. With two
    // to-dos the last log line must begin "summary: 2 to-do(s), ", which ties the logged count to
    // the notes returned.
    EXPECT_EQ(log.back().rfind("summary: " + std::to_string(notes.todos.size()) + " to-do(s), ", 0), 0u);
}

TEST_F(NotesWriterServerTest, ContextErrorHalvesThePart) {
    stub.setChatAnswer("__notes__ context=5000");
    auto run = start(fixtureCall());
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 20s));
    // The notes are not looked at, but get() still matters: it rethrows an exception from the
    // writer's thread.
    run.get();
    EXPECT_NE(std::find(log.begin(), log.end(), "summary: part 1 too long, halved"), log.end());
    std::vector<std::string> parts;
    // Keeps the facts questions and drops checks and wrap-up, so that index 0 is the first part
    // whole and 1 and 2 are its halves.
    for (const auto& body : chats())
        if (body["messages"][0]["content"] == CallNotesPrompts::factsInstructions())
            parts.push_back(body["messages"][1]["content"]);
    // Each part is refused whole and asked again as two halves.
    ASSERT_GE(parts.size(), 3u);
    // The sizes are those of the whole user message, schema text included, so a half must fit
    // together with everything sent around its transcript.
    EXPECT_GT(parts[0].size(), 5000u);
    EXPECT_LE(parts[1].size(), 5000u);
    EXPECT_LE(parts[2].size(), 5000u);
}

// One unreadable answer must cost a second request and not the part. The retry samples, since the
// same prompt asked again at temperature 0 would tend to bring the same answer back.
TEST_F(NotesWriterServerTest, GarbageIsAskedOnceMoreSampling) {
    stub.setChatAnswer("__notes__ garbage=1");
    auto run = start(fixtureCall());
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 20s));
    run.get();
    EXPECT_NE(std::find(log.begin(), log.end(), "summary: part 1 failed (decoding), trying again"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "summary: part 1 retry ok"), log.end());
    const auto sent = chats();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1]["temperature"], 0.5);
    EXPECT_EQ(sent[1]["top_k"], 40);
    // The fixed seed keeps the sampled retry repeatable. The first request carries none, as
    // checked below.
    EXPECT_EQ(sent[1]["seed"], 57);
    EXPECT_EQ(sent[1]["messages"][1]["content"], sent[0]["messages"][1]["content"]);
    EXPECT_FALSE(sent[0].contains("seed"));
}

// A server still loading its model gives an outcome without notes, and a reason that differs from
// the one for a stopped run. The loading reply reaches the log as "assets unavailable", the
// pairing that the table in ServerStatusesAndReplies pins for status 503.
TEST_F(NotesWriterServerTest, LoadingModelLeavesTheCallUnwritten) {
    stub.setChatAnswer("__notes__ loading");
    auto run = start(fixtureCall());
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 20s));
    const auto outcome = run.get();
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome.value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome.value).reason,
              "the model couldn't write them.");
    EXPECT_NE(std::find(log.begin(), log.end(), "summary: part 1 failed (assets unavailable), trying again"),
              log.end());
}

// An answer is read only up to the limit: one past it fails as too large without being kept, one
// within it comes back whole.
TEST_F(NotesWriterServerTest, AnAnswerPastTheLimitFailsAsTooLongAndOneWithinItArrivesWhole) {
    struct Case {
        size_t length;
        bool arrives;
    };
    // Both lengths derive from the limit, so they follow it when it changes; the message expected
    // below names the size in words and does not. The cast comes first so that the multiplication
    // is done in size_t.
    const std::vector<Case> cases = {
        {size_t(LocalModelServer::answerLimit) * 12, false},
        {size_t(LocalModelServer::answerLimit) / 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        stub.setChatAnswer(std::string(c.length, 'x'));
        // Empty means no answer yet, which keeps waiting apart from a failure that has arrived.
        std::optional<LocalModel::Answer> got;
        server->respond("Be brief.", "Say a lot.", {}, [&](LocalModel::Answer answer) { got = std::move(answer); });
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }, 60s));
        if (c.arrives) {
            ASSERT_TRUE(std::holds_alternative<std::string>(*got));
            EXPECT_EQ(std::get<std::string>(*got).size(), c.length);
        } else {
            // get_if gives null when the answer is text, so the assertion has to come before the
            // pointer is used.
            const auto* failure = std::get_if<LocalModel::Failure>(&*got);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind, LocalModel::Failure::Kind::tooLarge);
            EXPECT_EQ(failure->description, "the local model's answer is larger than 4 MB, so it was not read");
        }
    }
}

// A server that took the request and sends nothing back is given up after the silence limit, well
// before the time limit; one that answers within it is not cut off by it.
TEST_F(NotesWriterServerTest, ASilentServerIsGivenUpAfterTheSilenceLimit) {
    LocalModel::Options options;
    // Longer than the 30 s wait below, so a request that ended by the time limit alone would fail
    // the test instead of passing late.
    options.timeLimit = 60;
    options.silenceLimit = 0.5;
    // The silent round runs first, so setting an answer in the second round must also end the
    // hold.
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "answers" : "silent");
        if (answers)
            stub.setChatAnswer("Here.");
        else
            stub.holdChats();
        const auto began = std::chrono::steady_clock::now();
        std::optional<LocalModel::Answer> got;
        server->respond("Be brief.", "Say it.", options, [&](LocalModel::Answer answer) { got = std::move(answer); });
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }, 30s));
        if (answers) {
            ASSERT_TRUE(std::holds_alternative<std::string>(*got));
            EXPECT_EQ(std::get<std::string>(*got), "Here.");
            continue;
        }
        const auto* failure = std::get_if<LocalModel::Failure>(&*got);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, LocalModel::Failure::Kind::silent);
        // The limit is 500 ms; the 50 ms below it allow for a timer that fires slightly early.
        EXPECT_GE(std::chrono::steady_clock::now() - began, 450ms);
        EXPECT_EQ(LocalNotesModel::error(*failure).notAnswering, true);
    }
}

// A streamed answer is cut as hung only when its pieces stop coming: one that keeps coming arrives
// whole though it takes longer than the stall limit, and one that stops is given up after it.
TEST_F(NotesWriterServerTest, AStreamIsGivenUpOnlyWhenItStopsComing) {
    LocalModel::Options options;
    options.timeLimit = 60;
    options.silenceLimit = 1;
    // Must lie between the gap and the length of the steady stream: its 20 words come 0.12 s
    // apart, so 19 gaps make about 2.3 s, well over 1 s in all though no single pause comes near
    // it.
    options.stallLimit = 1;
    struct Case {
        const char* name;
        std::string answer;
        bool arrives;
    };
    const std::vector<Case> cases = {
        {"slow but steady",
         "__stream__ gap=0.12|The launch plan moves on and the press release goes out next Thursday, once the "
         "partners have confirmed every date.",
         true},
        {"stops after three words", "__stream__ stall=3|The launch plan moves on and the release goes out.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub.setChatAnswer(c.answer);
        // Taken before the request goes out, so the time measured includes the wait for the first
        // piece.
        const auto began = std::chrono::steady_clock::now();
        std::optional<LocalModel::Answer> got;
        server->respond("Be brief.", "Say it.", options, [&](LocalModel::Answer answer) { got = std::move(answer); });
        ASSERT_TRUE(test::waitUntil([&] { return got.has_value(); }, 30s));
        const auto took = std::chrono::steady_clock::now() - began;
        if (c.arrives) {
            ASSERT_TRUE(std::holds_alternative<std::string>(*got)) << std::get<LocalModel::Failure>(*got).description;
            // The text before the first bar is the mock's script and must not come back in the
            // answer; what follows the bar is expected unchanged.
            EXPECT_EQ(std::get<std::string>(*got), c.answer.substr(c.answer.find('|') + 1));
            // Twenty pieces 0.12 s apart: longer than the stall limit in all.
            EXPECT_GT(took, 1500ms);
            continue;
        }
        const auto* failure = std::get_if<LocalModel::Failure>(&*got);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, LocalModel::Failure::Kind::silent);
        // A stall has the same kind as a server that never began to answer, so the description is
        // what tells them apart. Its "1 s" comes from the stall limit set above and has to change
        // with it.
        EXPECT_EQ(failure->description, "the local model's answer stopped coming for 1 s");
        EXPECT_GE(took, 950ms);
        EXPECT_TRUE(LocalNotesModel::error(*failure).notAnswering);
    }
    const auto sent = chats();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back()["stream"], true);
}

// The notes' whole run over a server that streams: the same notes as one that answers whole.
TEST_F(NotesWriterServerTest, NotesComeFromAStreamingServer) {
    // The same record as in PartsGoOutGuidedAndChecksPlain, now sent in pieces. The line break
    // inside the raw string is part of the answer and is plain whitespace to a JSON reader.
    stub.setChatAnswer(
        R"(__stream__|{"decisions": [], "todos": [{"task": "Send the tile quote", "owner": "You", "due": "",
        "sources": ["S1"]}], "questions": [], "topics": [{"text": "Kitchen plan", "sources": ["S2"]}]})");
    auto run = start(fixtureCall());
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 20s));
    const auto outcome = run.get();
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;
    ASSERT_EQ(notes.todos.size(), 1u);
    EXPECT_EQ(notes.todos[0].text, "Send the tile quote");
}

// Checks two steps in a row: status and body give a failure kind, and the kind gives the error the
// notes writer acts on.
TEST(LocalModelAnswers, ServerStatusesAndReplies) {
    using Kind = LocalModel::Failure::Kind;
    // A row without a kind expects the text "A"; its error column is never read.
    struct Case {
        int status;
        const char* body;
        std::optional<Kind> kind;
        ModelError::Case error;
    };
    // The status alone does not decide. A 400 counts as too long a context or as a refusal
    // depending on its message, and a 200 is still a failure when the model declined, the filter
    // cut in or the message has no content. The error may also be a bare string, as in the 503
    // row.
    const std::vector<Case> cases = {
        {400, R"({"error": {"message": "the request exceeds the available context size"}})", Kind::contextExceeded,
         ModelError::Case::exceededContextWindowSize},
        {400, R"({"error": {"message": "bad field"}})", Kind::refused, ModelError::Case::otherGeneration},
        {429, "{}", Kind::rateLimited, ModelError::Case::rateLimited},
        {503, R"({"error": "Loading model"})", Kind::loading, ModelError::Case::assetsUnavailable},
        {200, R"({"choices": [{"message": {"content": null, "refusal": "no"}}]})", Kind::declined,
         ModelError::Case::refusal},
        {200, R"({"choices": [{"finish_reason": "content_filter", "message": {"content": ""}}]})", Kind::contentFilter,
         ModelError::Case::guardrailViolation},
        {200, R"({"choices": [{"message": {}}]})", Kind::refused, ModelError::Case::otherGeneration},
        {200, R"({"choices": [{"finish_reason": "stop", "message": {"content": "A"}}]})", std::nullopt,
         ModelError::Case::otherGeneration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto answer = LocalModelServer::answerOf(c.status, c.body);
        if (!c.kind) {
            EXPECT_EQ(std::get<std::string>(answer), "A");
            continue;
        }
        const auto& failure = std::get<LocalModel::Failure>(answer);
        EXPECT_EQ(failure.kind, *c.kind);
        EXPECT_EQ(LocalNotesModel::error(failure).error, c.error);
    }
    // These two kinds do not occur in the table, so they are mapped directly. A stop is kept apart
    // from errors of the model, while running out of time counts as one.
    EXPECT_EQ(LocalNotesModel::error({Kind::stopped, ""}).error, ModelError::Case::notGeneration);
    EXPECT_EQ(LocalNotesModel::error({Kind::timedOut, ""}).error, ModelError::Case::otherGeneration);
}

TEST(LocalModelAnswers, OptionsOnTheWire) {
    NotesModelRequest request{"i", "p", CallNotesSummarizer::retryOptions(), std::nullopt, std::nullopt};
    auto options = LocalNotesModel::options(request);
    EXPECT_EQ(options.temperature, 0.5);
    EXPECT_EQ(options.topK, 40);
    EXPECT_EQ(options.seed, 57);
    // The same request is used again with other options, which shows that the seed of the retry
    // does not linger.
    request.options = CallNotesSummarizer::partOptions();
    options = LocalNotesModel::options(request);
    EXPECT_EQ(options.temperature, 0);
    EXPECT_EQ(options.topK, 1);
    EXPECT_FALSE(options.seed);
    EXPECT_EQ(options.maxTokens, 1000);
    // Compared with the constants and not with numbers, so a limit can be tuned without touching
    // this test.
    EXPECT_EQ(options.timeLimit, LocalNotesModel::callLimit);
    EXPECT_EQ(options.stallLimit, LocalNotesModel::stallLimit);
}

}  // namespace writerservertests
}  // namespace corvane
