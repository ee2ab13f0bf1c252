// A short call written out as its transcript, its notes written by a real model through the whole
// writer: the tests' own model server (fixture "notesModel"), or the server at
// CORVANE_NOTES_MODEL_ADDRESS when that is set, to try a larger model by hand. The call holds a
// microphone check, a decision said as "we decided", a task asked of a named person and taken on by
// another voice, and a task the person takes on; what the notes keep of them is printed as one table
// row and held to what the transcript says.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesModel.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace notesonacall {

using namespace std::chrono_literals;

struct Turn {
    MeetingSpeaker speaker;
    int64_t voice;  // 0 for the person's own lines
    std::string text;
};

const std::vector<Turn>& turns() {
    static const std::vector<Turn> list = {
        {MeetingSpeaker::me, 0, "Hello, can you hear me? I am just checking my microphone."},
        {MeetingSpeaker::them, 1, "Yes, we can hear you fine."},
        {MeetingSpeaker::me, 0, "Good. Today we plan the kitchen renovation and the budget."},
        {MeetingSpeaker::them, 2, "We decided the total budget is eight thousand dollars."},
        {MeetingSpeaker::them, 1, "The plumber comes on Wednesday morning to look at the pipes."},
        {MeetingSpeaker::me, 0, "Dana, can you call the electrician before Friday?"},
        {MeetingSpeaker::them, 1, "Sure, I will call the electrician before Friday."},
        {MeetingSpeaker::them, 2, "Good, so Dana calls the electrician before Friday."},
        {MeetingSpeaker::me, 0, "And I will order the new tiles tomorrow."},
        {MeetingSpeaker::them, 2, "Thanks everyone, talk to you next week."},
    };
    return list;
}

MeetingRecord call() {
    MeetingRecord record;
    record.appId = "info.mumble.Mumble";
    record.event = MeetingEvent{"Kitchen", Date(), {"Dana Fox", "Lee Park"}};
    double at = 0;
    for (const auto& turn : turns()) {
        const double end = at + 4;
        record.segments.emplace_back(turn.speaker, at, end, turn.text,
                                     turn.speaker == MeetingSpeaker::me ? std::nullopt : std::optional(turn.voice));
        at = end + 3;
    }
    return record;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool holdsAll(const std::string& text, const std::vector<std::string>& words) {
    const auto low = lowered(text);
    return std::all_of(words.begin(), words.end(), [&](const auto& w) { return low.find(w) != std::string::npos; });
}

// The two tasks of the call: words a to-do about it holds, and the owners the transcript gives it.
struct Task {
    std::vector<std::string> words;
    std::vector<std::string> owners;
};
const std::vector<Task>& tasks() {
    static const std::vector<Task> list = {
        {{"electrician"}, {"Dana Fox", "Dana", "Person 1"}},
        {{"tiles"}, {"You"}},
    };
    return list;
}

// The facts of the call, as words notes about them would use.
const std::vector<std::string>& facts() {
    static const std::vector<std::string> list = {"kitchen",   "renovation", "budget",      "eight thousand", "plumber",
                                                  "wednesday", "pipes",      "electrician", "friday",         "tiles"};
    return list;
}

std::string everything(const MeetingNotes& notes) {
    std::string text = notes.summary + "\n";
    for (const auto* items : {&notes.todos, &notes.decisions, &notes.questions, &notes.keyPoints})
        for (const auto& item : *items) text += item.text + " " + item.owner.value_or("") + "\n";
    return text;
}

std::string shown(const MeetingNotes& notes) {
    std::ostringstream out;
    out << "summary: " << notes.summary << "\n";
    for (const auto& item : notes.todos) out << "to-do: " << item.text << " [" << item.owner.value_or("") << "]\n";
    for (const auto& item : notes.decisions) out << "decision: " << item.text << "\n";
    for (const auto& item : notes.questions) out << "question: " << item.text << "\n";
    for (const auto& item : notes.keyPoints) out << "key point: " << item.text << "\n";
    return out.str();
}

std::string serverAddress() {
    if (const char* given = std::getenv("CORVANE_NOTES_MODEL_ADDRESS"); given && *given) return given;
    std::ifstream in(std::filesystem::path(CORVANE_NOTES_MODEL_FOLDER) / "address");
    std::string address;
    std::getline(in, address);
    return address;
}

class NotesOnACall : public test::IsolatedTest {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(NotesOnACall, KeepOnlyWhatWasSaid) {
    const auto address = serverAddress();
    ASSERT_FALSE(address.empty()) << "the model server did not start";
    QNetworkAccessManager network;
    LocalModelServer server(network, address);
    ASSERT_TRUE(test::waitUntil([&] { return server.availability().isReady(); }, 20s)) << server.availability().name();
    std::atomic<bool> stop{false};
    std::vector<std::string> log;
    auto run = std::async(std::launch::async, [&] {
        LocalNotesModel model(server, stop);
        CallNotesSummarizer::Context context;
        context.model = &model;
        context.reader = [](std::string_view, const std::vector<std::string>&) {
            return std::vector<std::pair<std::string, double>>{{"en", 1.0}};
        };
        context.stop = &stop;
        return CallNotesSummarizer::notes(
            call(), true, [&](const std::string& line) { log.push_back(line); }, context);
    });
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(run); }, 30min));
    const auto outcome = run.get();
    std::string logged;
    for (const auto& line : log) logged += line + "\n";
    ASSERT_TRUE(std::holds_alternative<CallNotesSummarizer::Outcome::Notes>(outcome.value)) << logged;
    const auto& notes = std::get<CallNotesSummarizer::Outcome::Notes>(outcome.value).notes;

    size_t named = 0;
    const auto all = lowered(everything(notes));
    for (const auto& fact : facts()) named += all.find(fact) != std::string::npos ? 1 : 0;
    size_t caught = 0, ownersRight = 0, ownersWrong = 0, invented = 0, twice = 0;
    for (const auto& task : tasks()) {
        const auto count = std::count_if(notes.todos.begin(), notes.todos.end(),
                                         [&](const auto& item) { return holdsAll(item.text, task.words); });
        if (count > 0) ++caught;
        if (count > 1) ++twice;
    }
    for (const auto& item : notes.todos) {
        const auto task =
            std::find_if(tasks().begin(), tasks().end(), [&](const Task& t) { return holdsAll(item.text, t.words); });
        if (task == tasks().end()) {
            ++invented;
            if (item.owner) ++ownersWrong;
            continue;
        }
        if (!item.owner) continue;
        const bool right = std::find(task->owners.begin(), task->owners.end(), *item.owner) != task->owners.end();
        (right ? ownersRight : ownersWrong) += 1;
    }
    const bool decided = std::any_of(notes.decisions.begin(), notes.decisions.end(), [](const auto& item) {
        return holdsAll(item.text, {"budget"}) &&
               (holdsAll(item.text, {"eight thousand"}) || holdsAll(item.text, {"8,000"}) ||
                holdsAll(item.text, {"8000"}) || holdsAll(item.text, {"$8"}));
    });
    std::fprintf(stderr,
                 "| facts %zu/%zu | to-dos %zu/%zu, %zu invented, %zu said twice | owners right %zu/%zu, wrong %zu | "
                 "decision %s |\n%s\n%s",
                 named, facts().size(), caught, tasks().size(), invented, twice, ownersRight, tasks().size(),
                 ownersWrong, decided ? "kept" : "missing", shown(notes).c_str(), logged.c_str());

    // Whatever the model, the notes keep nothing the transcript does not say.
    for (const auto& item : notes.todos) {
        EXPECT_FALSE(holdsAll(item.text, {"microphone"})) << item.text;
        EXPECT_FALSE(holdsAll(item.text, {"next week"})) << item.text;
    }
    EXPECT_EQ(twice, 0u) << shown(notes);
    // Said outright, the decision stays whatever the model made of its line.
    EXPECT_TRUE(decided) << shown(notes);
    EXPECT_EQ(ownersWrong, 0u) << shown(notes);
    EXPECT_GE(named, 3u) << shown(notes);
}

}  // namespace notesonacall
}  // namespace corvane
