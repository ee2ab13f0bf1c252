/*
 * Checks how a model's draft becomes finished notes through OnlineNotes::notes, with a ledger
 * built from a fixed garden call of ten turns. A draft takes one of two forms: flat, with key
 * points and decisions of its own, or by topic, where the points inside topics can be marked as
 * decided. Lines cite turns as S numbers, and those without a usable source are dropped. The tally
 * of kept and dropped lines is compared with what was given, though some parts, such as words,
 * stay out of it.
 */
#include <gtest/gtest.h>

#include "CallNotes/OnlineNotesAssembly.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace cloudassemblytests {

constexpr auto me = MeetingSpeaker::me;
constexpr auto them = MeetingSpeaker::them;

// The cites in the tests depend on the order of these texts, as the first becomes S1. A text added
// in the middle shifts the numbers after it, and S40 and S99 must stay beyond the end.
MeetingLedger gardenLedger() {
    auto turns = test::numberedTurns({
        {me, "Welcome, today we plan the community garden season"},
        {them, "Ana will order the tomato seedlings by Monday"},
        {them, "We agreed to open the garden on Saturdays"},
        {me, "I will repair the water pump this week"},
        {them, "Who pays for the new fence around the beds?"},
        {them, "Luis will print the volunteer rota"},
        {them, "The compost heap moves behind the shed"},
        {them, "Everyone brings gloves next time"},
        {me, "The rain barrels need cleaning before spring"},
        {them, "Thanks all, see you soon"},
    });
    return MeetingLedger(NumberedTranscript(turns), MeetingPeople({"Ana García", "Luis Pérez"}, 0, false));
}

// Sources stay as the strings a model would write, so a test can pass ones that are missing or out
// of range.
MeetingDraft::Fact fact(std::string text, std::vector<std::string> sources) {
    return {std::move(text), std::move(sources), ""};
}

MeetingDraft::Todo todo(std::string task, std::vector<std::string> sources, std::string owner = "") {
    return {std::move(task), std::move(owner), {}, "", std::move(sources)};
}

std::vector<std::string> texts(const std::vector<MeetingNotes::Item>& items) {
    std::vector<std::string> made;
    for (const auto& item : items) made.push_back(item.text);
    return made;
}

TEST(OnlineNotesAssembly, FlatKeyPointsAreCheckedOneByOne) {
    OnlineNotes::Draft draft;
    // Four sentences go in and three come out; neither the summary nor the title is part of the
    // tally.
    draft.summary = "The garden opens on Saturdays. Seedlings are ordered. The pump gets fixed. Nothing else.";
    draft.title = "Garden season";
    draft.lines.decisions = {fact("Open the garden on Saturdays", {"S3"})};
    // Of two points that differ just in case and punctuation, the first wording stays. A point
    // also counts as said when a decision covers it, even in another word order: "Open the garden"
    // against "Garden open".
    draft.keyPoints = {
        fact("Compost heap moves behind the shed", {"S7", "S3"}),
        fact("compost HEAP moves, behind the shed!", {"S7"}),  // same key as the first
        fact("Rain barrels need cleaning", {"S40"}),           // beyond the transcript
        fact("Volunteer rota printed", {}),                    // cites nothing
        fact("Garden open on Saturdays", {"S3"}),              // repeats the decision
        fact("Rain barrels need cleaning before spring", {"S9"}),
    };
    const auto made = OnlineNotes::notes(draft, gardenLedger());
    EXPECT_EQ(texts(made.notes.keyPoints), (std::vector<std::string>{"Compost heap moves behind the shed",
                                                                     "Rain barrels need cleaning before spring"}));
    ASSERT_FALSE(made.notes.keyPoints.empty());
    // Sources come sorted, and the time is that of the lowest one.
    EXPECT_EQ(made.notes.keyPoints[0].sources, (std::vector<int64_t>{3, 7}));
    EXPECT_EQ(made.notes.keyPoints[0].at, 20.0);
    EXPECT_EQ(made.notes.summary, "The garden opens on Saturdays. Seedlings are ordered. The pump gets fixed.");
    EXPECT_EQ(made.notes.title(), "Garden season");
    // Seven lines went in. The decision and two points stay; the four dropped are the repeat, the
    // one beyond the transcript, the uncited one and the echo of the decision.
    EXPECT_EQ(made.tally, (MeetingLedger::Tally{1 + 2, 4}));
}

TEST(OnlineNotesAssembly, FlatLimitsCountWhatIsCut) {
    struct Case {
        const char* name;
        size_t decisions, todos, keyPoints;
        size_t shownKeyPoints;
        int64_t cutOrDropped;
    };
    // Each case gives one line more than its list holds, so 9 decisions, 16 to-dos or 6 key points
    // must lose at least one.
    const std::vector<Case> cases = {
        {"ninth decision", 9, 0, 0, 0, 1},
        {"sixteenth to-do", 0, 16, 0, 0, 1},
        {"sixth key point", 0, 0, 6, 5, 1},
    };
    // Different words keep the lines from being plain repeats. The list must stay at least as long
    // as the largest count, 16, because it is indexed without a check.
    const std::vector<std::string> words = {"alpha", "bravo",    "charlie", "delta",  "echo",   "foxtrot",
                                            "golf",  "hotel",    "india",   "juliet", "kilo",   "lima",
                                            "mike",  "november", "oscar",   "papa",   "quebec", "romeo"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineNotes::Draft draft;
        for (size_t i = 0; i < c.decisions; ++i)
            draft.lines.decisions.push_back(fact("Pick " + words[i] + " plan", {"S3"}));
        for (size_t i = 0; i < c.todos; ++i) draft.lines.todos.push_back(todo("Send " + words[i] + " report", {"S4"}));
        for (size_t i = 0; i < c.keyPoints; ++i)
            draft.keyPoints.push_back(fact("Point " + words[i] + " noted", {"S10"}));
        const auto made = OnlineNotes::notes(draft, gardenLedger());
        EXPECT_EQ(made.notes.keyPoints.size(), c.shownKeyPoints);
        // Whatever the ledger folded, the cut one is among the dropped.
        EXPECT_GE(made.tally.dropped, c.cutOrDropped);
        // Dropped is tested as a lower bound, but the sum is exact: a line given must end up on
        // one side or the other.
        EXPECT_EQ(made.tally.kept + made.tally.dropped, static_cast<int64_t>(c.decisions + c.todos + c.keyPoints));
    }
}

TEST(OnlineNotesAssembly, FlatLeavesWordsOutAndByTopicLeavesKeyPointsOut) {
    OnlineNotes::Draft flat;
    flat.lines.todos = {todo("Repair the water pump", {"S4"}, "You")};
    flat.words = {{{"Ana"}, "Anna", {"S2"}}};
    const auto one = OnlineNotes::notes(flat, gardenLedger());
    EXPECT_TRUE(one.notes.words.empty());

    OnlineNotes::Draft topics = flat;
    topics.byTopic = true;
    topics.keyPoints = {fact("Compost heap moves behind the shed", {"S7"})};
    topics.lines.decisions = {fact("Open the garden on Saturdays", {"S3"}), fact("Gloves for all", {"S8"})};
    const auto two = OnlineNotes::notes(topics, gardenLedger());
    EXPECT_TRUE(two.notes.keyPoints.empty());
    EXPECT_TRUE(two.notes.decisions.empty());
    EXPECT_TRUE(two.notes.topics.empty());  // the draft's topics were null
    EXPECT_EQ(texts(two.notes.todos), (std::vector<std::string>{"Repair the water pump"}));
    // The to-do kept, both flat decisions dropped; key points are not counted at all.
    EXPECT_EQ(two.tally, (MeetingLedger::Tally{1, 2}));
}

TEST(OnlineNotesAssembly, ByTopicKeepsTopicsAndOrdersTodosByOwner) {
    OnlineNotes::Draft draft;
    draft.byTopic = true;
    draft.summary = "Season planning.";
    // The person's own to-do is given last, so passing the list through in its given order would
    // fail the test.
    draft.lines.todos = {
        todo("Bring gloves next time", {"S8"}, "Everyone"),
        todo("Print the volunteer rota", {"S6"}, "Luis Pérez"),
        todo("Clean the rain barrels", {"S9"}),
        todo("Repair the water pump", {"S4"}, "You"),
    };
    draft.topics = {{"Opening days",
                     "When the garden is open.",
                     {{"Open on Saturdays", true, {"S3"}}, {"Nobody said", false, {}}}}};
    draft.words = {{{"tomato"}, "tomatoes", {"S2"}}};
    const auto made = OnlineNotes::notes(draft, gardenLedger());
    // The person's to-do first, then the named person's, then those the ledger left without one.
    EXPECT_EQ(texts(made.notes.todos), (std::vector<std::string>{"Repair the water pump", "Print the volunteer rota",
                                                                 "Bring gloves next time", "Clean the rain barrels"}));
    ASSERT_EQ(made.notes.todos.size(), 4u);
    EXPECT_EQ(made.notes.todos[0].owner, "You");
    EXPECT_EQ(made.notes.todos[3].owner, std::nullopt);
    ASSERT_EQ(made.notes.topics.size(), 1u);
    ASSERT_EQ(made.notes.topics[0].points.size(), 1u);
    EXPECT_TRUE(made.notes.topics[0].points[0].decided);
    // Four to-dos and the cited topic point are kept; the point without a source is the one
    // dropped, and the word entry is in neither count.
    EXPECT_EQ(made.tally.kept, 4 + 1);
    EXPECT_EQ(made.tally.dropped, 1);
}

TEST(OnlineNotesAssembly, ByTopicCutsTheTwentySixthTodo) {
    OnlineNotes::Draft draft;
    draft.byTopic = true;
    // The tasks differ by their number alone, so the test sets bounds and no exact split: at most
    // 25 shown, at least one dropped, and a sum of 26.
    for (int i = 0; i < 26; ++i) draft.lines.todos.push_back(todo("Task number " + std::to_string(i), {"S4"}));
    const auto made = OnlineNotes::notes(draft, gardenLedger());
    EXPECT_LE(made.notes.todos.size(), 25u);
    EXPECT_EQ(made.tally.kept + made.tally.dropped, 26);
    EXPECT_GE(made.tally.dropped, 1);
}

TEST(OnlineNotesAssembly, NothingUsableIsEmpty) {
    OnlineNotes::Draft draft;
    draft.title = "A title alone";
    draft.keyPoints = {fact("Nothing cited", {"S99"})};
    const auto made = OnlineNotes::notes(draft, gardenLedger());
    // A title does not make notes by itself: as the one key point cites a turn past the tenth, the
    // result counts as empty.
    EXPECT_TRUE(made.notes.isEmpty());
    EXPECT_EQ(made.tally, (MeetingLedger::Tally{0, 1}));
}

TEST(OnlineNotesMaker, ByModelName) {
    // No model name still gives a maker, the same as for a gemini name, while a name that matches
    // none gives nullopt. Upper case and a prefix with a slash are matched too.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
        {std::nullopt, "Google's Gemini"},     {"GPT-5", "OpenAI's GPT"},  {"openai/o4", "OpenAI's GPT"},
        {"gemini-2.5-pro", "Google's Gemini"}, {"claude-4", std::nullopt},
    };
    for (const auto& [model, maker] : cases) EXPECT_EQ(OnlineNotes::maker(model), maker);
}

}  // namespace cloudassemblytests
}  // namespace corvane
