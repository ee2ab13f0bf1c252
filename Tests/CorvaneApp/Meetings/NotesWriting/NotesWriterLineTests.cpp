#include <gtest/gtest.h>

#include <optional>

#include "CorvaneApp/Meetings/LocalNotes/LocalNotesWriter.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesWriterLine.hpp"
#include "Support/Fakes/FakeLocalModel.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

MeetingRecord spoken(const std::string& name) {
    MeetingRecord record;
    record.appName = name;
    record.startedAt = Date{1780498800};
    record.endedAt = Date{1780499400};
    record.segments = {MeetingSegment(MeetingSpeaker::me, 1, 20, "We agreed to send the draft on Friday.")};
    return record;
}

TEST(NotesWriterLine, RunsWaitForTheModelsFirstAnswerThenGoOneAtATimeInOrder) {
    ensureApplication();
    FakeLocalModel model;
    model.setAvailability(ModelAvailability::unknown("the local model has not answered yet"));
    LocalNotesWriter writer(model, [] { return false; }, {});
    NotesWriterLine line(writer, &model);
    EXPECT_TRUE(line.waitsForTheModel());
    std::vector<std::string> ended;
    for (const std::string name : {"first", "second"})
        line.notes(spoken(name), true, {}, [&ended, name](CallNotesSummarizer::Outcome outcome) {
            // Never the writer's refusal of a run asked for while another runs.
            const auto* refused = std::get_if<CallNotesSummarizer::Outcome::Unavailable>(&outcome.value);
            EXPECT_FALSE(refused && refused->reason == "notes are already being written.");
            ended.push_back(name);
        });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(line.waiting(), 2u);
    // The server answers that its model is still loading: both runs go, in turn.
    model.setAvailability(ModelAvailability::modelNotReady());
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(model.requests.empty());
}

TEST(NotesWriterLine, AModelThatAnsweredAlreadyIsNotWaitedFor) {
    ensureApplication();
    FakeLocalModel model;
    model.setAvailability(ModelAvailability::modelNotReady());
    LocalNotesWriter writer(model, [] { return false; }, {});
    NotesWriterLine line(writer, &model);
    EXPECT_FALSE(line.waitsForTheModel());
    bool ended = false;
    line.notes(spoken("only"), true, {}, [&](CallNotesSummarizer::Outcome) { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
}

// A server that stopped answering since the launch is asked again before a run: the run waits for
// that answer (a server started again), not for the next probe half a minute on.
TEST(NotesWriterLine, AModelThatStoppedAnsweringIsAskedAgainBeforeARun) {
    ensureApplication();
    FakeLocalModel model;
    model.setAvailability(ModelAvailability::modelNotReady());
    LocalNotesWriter writer(model, [] { return false; }, {});
    NotesWriterLine line(writer, &model);
    model.setAvailability(ModelAvailability::unknown("Connection refused"));
    std::optional<CallNotesSummarizer::Outcome> ended;
    // Enough said for the model to be asked at all.
    MeetingRecord record = spoken("again");
    for (int i = 0; i < 12; ++i)
        record.segments.emplace_back(MeetingSpeaker::them, 30.0 + 10 * i, 38.0 + 10 * i,
                                     "The tiles come on Monday and the plumber fits the sink after that.");
    line.notes(record, true, {}, [&](CallNotesSummarizer::Outcome outcome) { ended = std::move(outcome); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(line.waitsForTheModel());
    EXPECT_FALSE(ended);
    model.setAvailability(ModelAvailability::modelNotReady());
    ASSERT_TRUE(waitUntil([&] { return ended.has_value(); }));
    // What the run found is the model's answer, not the failed probe before it.
    const auto* noModel = std::get_if<CallNotesSummarizer::Outcome::NoModel>(&ended->value);
    ASSERT_NE(noModel, nullptr);
    EXPECT_EQ(noModel->availability, ModelAvailability::modelNotReady());
}

// Notes whose lines are worked out on the pool reach the line only after that work: a Stop pressed
// in between, with nothing running yet, still calls them off; notes begun after the Stop go on.
TEST(NotesWriterLine, AStopPressedBeforeTheNotesReachTheLineStillStopsThem) {
    ensureApplication();
    FakeLocalModel model;
    model.setAvailability(ModelAvailability::modelNotReady());
    LocalNotesWriter writer(model, [] { return false; }, {});
    NotesWriterLine line(writer, &model);
    const uint64_t begunBefore = line.stopTicket();
    line.stop();
    const uint64_t begunAfter = line.stopTicket();
    std::optional<CallNotesSummarizer::Outcome> before;
    line.notes(
        spoken("before"), true, {}, [&](CallNotesSummarizer::Outcome outcome) { before = std::move(outcome); },
        begunBefore);
    ASSERT_TRUE(before.has_value());
    const auto* stopped = std::get_if<CallNotesSummarizer::Outcome::Unavailable>(&before->value);
    ASSERT_NE(stopped, nullptr);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_EQ(line.waiting(), 0u);
    std::optional<CallNotesSummarizer::Outcome> after;
    line.notes(
        spoken("after"), true, {}, [&](CallNotesSummarizer::Outcome outcome) { after = std::move(outcome); },
        begunAfter);
    ASSERT_TRUE(waitUntil([&] { return after.has_value(); }));
    const auto* unavailable = std::get_if<CallNotesSummarizer::Outcome::Unavailable>(&after->value);
    EXPECT_FALSE(unavailable && unavailable->stopped);
}

}  // namespace
}  // namespace corvane::test
