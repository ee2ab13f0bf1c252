/*
 * Checks how notes for a call are produced from a local model, at two levels. The first two tests
 * drive LocalNotesModel directly and look at how one request is retried, limited in time or given
 * up. The other three run LocalNotesWriter from a made-up call to its final outcome. Answers are
 * scripted into a fake model before a run starts and handed out in order, and the requests it
 * recorded are then compared with what should have been asked. Replies arrive asynchronously, so
 * each test polls for the result before reading it.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>

#include "CallNotes/CallNotesPrompts.hpp"
#include "CallNotes/SpokenTodos.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesModel.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesWriter.hpp"
#include "Support/Fakes/FakeLocalModel.hpp"
#include "Support/ManualClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace localwritertests {

MeetingRecord callOf(int lines) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    for (int i = 0; i < lines; ++i)
        record.segments.emplace_back(
            i % 2 == 0 ? MeetingSpeaker::me : MeetingSpeaker::them, 10.0 * i, 10.0 * i + 8,
            "Line " + std::to_string(i + 1) + " about the kitchen tiles and the plumber visit");
    return record;
}

// A server that refuses the connection (gone, or starting again) is asked again after growing
// waits, and only then does its failure count; a stop ends the wait.
TEST(LocalNotesModelWaits, ANoServerAnswerIsAskedAgainAfterGrowingWaitsThenCounts) {
    test::ensureApplication();
    using Kind = LocalModel::Failure::Kind;
    const LocalModel::Failure refused{Kind::notListening, "Connection refused"};
    const NotesModelRequest request{"i", "p", CallNotesSummarizer::partOptions(), std::nullopt, std::nullopt};
    struct Row {
        const char* name;
        int refusals;
        bool stopInSecondWait;
        size_t asked;
        double waited;  // seconds on the clock at least, before the answer
        std::optional<ModelError::Case> error;
    };
    // The expected times fit waits that start at one second and double. Two refusals cost 1 + 2 =
    // 3 seconds and three requests; a server that never returns costs 1 + 2 + 4 + 8 + 16 = 31
    // seconds and six requests. The stopped row gets through the first wait only, hence two
    // requests and at least 1 second.
    for (const auto& row : std::vector<Row>{
             {"back after two refusals", 2, false, 3, 3, std::nullopt},
             {"never back", 99, false, 6, 31, ModelError::Case::assetsUnavailable},
             {"stopped while waiting", 99, true, 2, 1, ModelError::Case::notGeneration},
         }) {
        SCOPED_TRACE(row.name);
        test::FakeLocalModel model;
        // Eight refusals are enough to stand for 99, because the model is asked six times at most.
        // The "A" scripted after them is therefore reached only in the row with two refusals, as
        // the third answer.
        for (int i = 0; i < std::min(row.refusals, 8); ++i) model.script(refused);
        model.script(std::string("A"));
        auto clock = std::make_shared<test::ManualClock>();
        const auto began = clock->now();
        std::atomic<bool> stop{false};
        LocalNotesModel notes(model, stop, clock);
        // The call blocks while it waits on the clock, so it needs a thread of its own while this
        // one moves the clock forward. The future is declared last: its destructor waits for the
        // call to end before the objects the lambda refers to are destroyed.
        auto reply = std::async(std::launch::async, [&] { return notes.respond(request); });
        ASSERT_TRUE(test::waitUntil(
            [&] {
                if (test::isReady(reply)) return true;
                // Two recorded requests mean the first wait is over, so the stop falls in or just
                // before the second one.
                if (row.stopInSecondWait && model.requests.size() == 2) stop = true;
                // Time moves a quarter of a second per poll and may run on a little past the end
                // of a wait, which is why the elapsed time is checked as a minimum.
                clock->advance(0.25);
                return false;
            },
            std::chrono::seconds(30)));
        const auto given = reply.get();
        EXPECT_EQ(model.requests.size(), row.asked);
        EXPECT_GE(clock->secondsSince(began), row.waited);
        if (row.error) {
            ASSERT_TRUE(std::holds_alternative<ModelError>(given));
            EXPECT_EQ(std::get<ModelError>(given).error, *row.error);
            // A server gone after every wait is not answering: the run asks it no more.
            EXPECT_EQ(std::get<ModelError>(given).notAnswering, *row.error == ModelError::Case::assetsUnavailable);
        } else {
            EXPECT_EQ(std::get<std::string>(given), "A");
        }
    }
}

// A server that listed its model is given a short silence for the first request of a run only;
// once anything came back the call limit alone holds. A silent first request, and a server gone
// after every wait, end as not answering, asked no more than that.
TEST(LocalNotesModelWaits, TheFirstRequestOfAListedServerHasAShortSilence) {
    test::ensureApplication();
    using Kind = LocalModel::Failure::Kind;
    const NotesModelRequest request{"i", "p", CallNotesSummarizer::partOptions(), std::nullopt, std::nullopt};
    struct Row {
        const char* name;
        bool listed;
        std::vector<LocalModel::Answer> answers;
        std::vector<std::optional<double>> silences;  // each request's silence limit, in order
    };
    const LocalModel::Failure silent{Kind::silent, "sent nothing"};
    const LocalModel::Failure busy{Kind::rateLimited, "busy"};
    // In the busy row the second call has no silence limit, because an error status already showed
    // that the server responds. In the silent row nothing came back, so the second call still
    // counts as the first and gets 120 seconds again.
    for (const auto& row : std::vector<Row>{
             {"listed, answers", true, {std::string("A"), std::string("B")}, {120.0, std::nullopt}},
             {"not listed", false, {std::string("A"), std::string("B")}, {std::nullopt, std::nullopt}},
             {"listed, an error status is an answer too", true, {busy, std::string("B")}, {120.0, std::nullopt}},
             {"listed, silent", true, {silent, std::string("B")}, {120.0, 120.0}},
         }) {
        SCOPED_TRACE(row.name);
        test::FakeLocalModel model;
        for (const auto& answer : row.answers) model.script(answer);
        std::atomic<bool> stop{false};
        // Nobody advances this clock, so a reply that depended on a wait between attempts would
        // not arrive.
        LocalNotesModel notes(model, stop, std::make_shared<test::ManualClock>());
        notes.setServerListed(row.listed);
        std::optional<NotesModelReply> last;
        for (size_t i = 0; i < row.silences.size(); ++i) {
            auto reply = std::async(std::launch::async, [&] { return notes.respond(request); });
            ASSERT_TRUE(test::waitUntil([&] { return test::isReady(reply); }, std::chrono::seconds(30)));
            last = reply.get();
        }
        // One request per call: neither a busy nor a silent answer is retried inside respond(),
        // unlike a refused connection.
        ASSERT_EQ(model.requests.size(), row.silences.size());
        for (size_t i = 0; i < row.silences.size(); ++i) {
            EXPECT_EQ(model.requests[i].options.silenceLimit, row.silences[i]) << i;
            EXPECT_EQ(model.requests[i].options.timeLimit, LocalNotesModel::callLimit) << i;
        }
        ASSERT_TRUE(last && std::holds_alternative<std::string>(*last));
        EXPECT_EQ(std::get<std::string>(*last), "B");
    }
    // A silent answer is at once a failure of its own kind: not retried, and not answering.
    test::FakeLocalModel model;
    model.script(silent);
    std::atomic<bool> stop{false};
    LocalNotesModel notes(model, stop, std::make_shared<test::ManualClock>());
    notes.setServerListed(true);
    auto reply = std::async(std::launch::async, [&] { return notes.respond(request); });
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(reply); }, std::chrono::seconds(30)));
    const auto given = reply.get();
    ASSERT_TRUE(std::holds_alternative<ModelError>(given));
    EXPECT_TRUE(std::get<ModelError>(given).notAnswering);
    EXPECT_EQ(model.requests.size(), 1u);
}

TEST(LocalNotesWriter, LogLinesThenTheOutcomeOnTheMainThread) {
    test::ensureApplication();
    test::FakeLocalModel model;
    // The answers follow the order of the run: the facts as JSON, the plain to-do question, a
    // further text and the closing summary as JSON. The single to-do expected below comes from the
    // first, since the second reports none.
    model.script(std::string(R"({"decisions": [], "todos": [{"task": "Book the plumber visit", "owner": "",
        "due": "", "sources": ["S2"]}], "questions": [], "topics": []})"));
    // The part's plain to-do question.
    model.script(std::string("Nothing."));
    model.script(std::string("A"));
    model.script(std::string(R"({"purpose": "To plan the kitchen.", "outcome": "The plumber gets booked.",
        "title": "Kitchen plans", "keyPoints": []})"));
    LocalNotesWriter writer(model, [] { return false; }, {});
    std::vector<std::string> events;
    std::optional<CallNotesSummarizer::Outcome> outcome;
    writer.notes(
        callOf(6), true, [&](const std::string& line) { events.push_back(line); },
        [&](CallNotesSummarizer::Outcome given) {
            events.push_back("done");
            outcome = std::move(given);
        });
    // Still running straight after notes() returns, so the outcome has to be delivered later and
    // not from within the call.
    EXPECT_TRUE(writer.isRunning());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(writer.isRunning());
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome->value));
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome->value).notes;
    // The summary is the scripted purpose and outcome joined by a space.
    EXPECT_EQ(notes.summary, "To plan the kitchen. The plumber gets booked.");
    EXPECT_EQ(notes.todos.size(), 1u);
    // At least one progress line, the summary line and "done". The check also keeps the size() - 2
    // index below from wrapping around.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back(), "done");
    // rfind with position 0 tests for a prefix, leaving the rest of the line free to vary.
    EXPECT_EQ(events[events.size() - 2].rfind("summary: 1 to-do(s), ", 0), 0u);
    EXPECT_EQ(model.requests[0].instructions, CallNotesPrompts::factsInstructions());
    EXPECT_EQ(model.requests[0].options.maxTokens, 1000);
    EXPECT_EQ(model.requests[0].options.schemaName, "CallPartFacts");
    ASSERT_GE(model.requests.size(), 2u);
    EXPECT_EQ(model.requests[1].instructions, SpokenTodos::instructions());
    // Without a schema the reply is free text, which is why a bare "Nothing." can be scripted for
    // it.
    EXPECT_FALSE(model.requests[1].options.schemaName.has_value());
}

TEST(LocalNotesWriter, StopCallsTheRunOff) {
    test::ensureApplication();
    test::FakeLocalModel model;
    LocalNotesWriter writer(model, [] { return false; }, {});
    std::optional<CallNotesSummarizer::Outcome> outcome;
    // Two parts: the stop is read again before the second.
    writer.notes(callOf(120), true, {}, [&](CallNotesSummarizer::Outcome given) { outcome = std::move(given); });
    // Stopping only after the first request is recorded makes sure the run is under way.
    ASSERT_TRUE(test::waitUntil([&] { return !model.requests.empty(); }));
    writer.stop();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Unavailable>(outcome->value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::Unavailable>(outcome->value).reason, "Notes were stopped.");
    // Neither the first part's plain to-do question nor anything for the second part may follow
    // the stop.
    EXPECT_EQ(model.requests.size(), 1u);
}

TEST(LocalNotesWriter, DrillAndModelState) {
    test::ensureApplication();
    test::FakeLocalModel model;
    // The callback returning true makes the run end with no model, although the same fake serves
    // the earlier tests in its default state.
    LocalNotesWriter drilled(model, [] { return true; }, {});
    std::optional<CallNotesSummarizer::Outcome> outcome;
    drilled.notes(callOf(6), true, {}, [&](CallNotesSummarizer::Outcome given) { outcome = std::move(given); });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::NoModel>(outcome->value));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::NoModel>(outcome->value).availability,
              ModelAvailability::needsOnDeviceModel());

    model.setAvailability(ModelAvailability::modelNotReady());
    // The drill callback is left empty here, so the outcome comes from the model's own
    // availability, passed on unchanged.
    LocalNotesWriter loading(model, {}, {});
    // Without the reset the next wait would end at once on the first writer's outcome.
    outcome.reset();
    loading.notes(callOf(6), true, {}, [&](CallNotesSummarizer::Outcome given) { outcome = std::move(given); });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(std::get<CallNotesSummarizer::Outcome::NoModel>(outcome->value).availability,
              ModelAvailability::modelNotReady());
    // Both writers share this fake, so an empty list shows that neither run sent a request.
    EXPECT_TRUE(model.requests.empty());
}

}  // namespace localwritertests
}  // namespace corvane
