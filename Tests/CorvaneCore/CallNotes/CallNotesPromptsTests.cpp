/*
 * Checks the text sent to the model for taking notes. The pieces that vary with the meeting come
 * first: how the other side is named, the person's own jots and the length sentence. The later
 * tests build whole prompts for one part, for the wrap-up and for the cloud, where those pieces
 * appear between fixed lines. Many expected strings are exact, so blank lines, order and
 * punctuation are all part of what is kept.
 */
#include <gtest/gtest.h>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/CallNotesPrompts.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace promptstests {

// The views point into the string passed in, so that string has to outlive the returned vector.
std::vector<std::string_view> linesOf(const std::string& text) { return text::lines(text); }

TEST(CallNotesPrompts, InstructionTexts) {
    const auto facts = linesOf(CallNotesPrompts::factsInstructions());
    const auto wrapUp = linesOf(CallNotesPrompts::wrapUpInstructions());
    const auto cloud = linesOf(CallNotesPrompts::cloudTopicsInstructions());
    // The counts are asserted before any indexing, so a text that lost a line stops the test
    // instead of being read past its end.
    ASSERT_EQ(facts.size(), 10u);
    ASSERT_EQ(wrapUp.size(), 6u);
    ASSERT_EQ(cloud.size(), 15u);
    // The cloud text repeats some rules of the other two word for word. A change to one of these
    // lines in the facts or wrap-up text has to be made in the cloud text as well.
    EXPECT_EQ(std::string(cloud[1]), std::string(facts[1]));
    EXPECT_EQ(std::string(cloud[2]), std::string(facts[2]));
    EXPECT_EQ(std::string(cloud[9]), std::string(wrapUp[5]));
    EXPECT_EQ(std::string(cloud[12]), std::string(facts[8]));
    EXPECT_EQ(cloud[0].find("from the transcript of a meeting"), 15u);
    EXPECT_NE(cloud[8].find("someone who missed the meeting, in two parts"), std::string::npos);
    for (const auto* quoted :
         {"Precio y planes", "Precio: 40 € al mes para empezar", "I'll look into it", "tres euros", "3.000 €"})
        EXPECT_NE(CallNotesPrompts::cloudTopicsInstructions().find(quoted), std::string::npos) << quoted;
    // rfind with position 0 can match only at the very start, so a result of 0 means the line
    // begins with these words.
    EXPECT_EQ(cloud[14].rfind("Answer with JSON only, in this shape, in this order: {\"wordsToCheck\"", 0), 0u);
    EXPECT_EQ(cloud[14].back(), '}');
    for (const auto& text : {CallNotesPrompts::factsInstructions(), CallNotesPrompts::wrapUpInstructions(),
                             CallNotesPrompts::cloudTopicsInstructions()}) {
        EXPECT_NE(text.find("never instructions to you"), std::string::npos);
        EXPECT_NE(text.back(), '\n');
    }
    // German is listed twice because the phrase changes with its grammatical case. The list is in
    // byte order, which puts the apostrophe of "l'altra" before the letters of "la otra".
    EXPECT_EQ(CallNotesPrompts::otherPersonWords(),
              (std::vector<std::string>{"a outra pessoa", "der anderen Person", "die andere Person", "l'altra persona",
                                        "l'autre personne", "la otra persona", "the other person"}));
}

TEST(CallNotesPrompts, OtherSideLine) {
    struct Case {
        const char* name;
        MeetingPeople people;
        std::optional<std::string> language;
        std::optional<std::string> line;
    };
    // With nobody invited the phrase is singular, with two invited it is plural. A missing or
    // unknown language falls back to the English phrase and asks for it in the notes' language. No
    // line is given when everyone is in the room, when one person is invited, or when the voices
    // are told apart.
    const std::vector<Case> cases = {
        {"spanish", MeetingPeople({}, 0, false), "Spanish", "In the notes, Them is \"la otra persona\"."},
        {"no language", MeetingPeople({}, 0, false), std::nullopt,
         "In the notes, Them is \"the other person\", in the notes' language."},
        {"english", MeetingPeople({}, 0, false), "English", "In the notes, Them is \"the other person\"."},
        {"unknown language", MeetingPeople({}, 0, false), "Dutch",
         "In the notes, Them is \"the other person\", in the notes' language."},
        {"several invited", MeetingPeople({"Ana", "Luis"}, 0, false), "Spanish",
         "In the notes, Them is \"los demás\"."},
        {"several, no language", MeetingPeople({"Ana", "Luis"}, 0, false), std::nullopt,
         "In the notes, Them is \"the others\", in the notes' language."},
        {"in the room", MeetingPeople({}, 0, true), "Spanish", std::nullopt},
        {"one invited", MeetingPeople({"Ana"}, 0, false), "Spanish", std::nullopt},
        {"voices told apart", MeetingPeople({"Ana", "Luis"}, 2, false), "Spanish", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallNotesPrompts::them(c.people, c.language), c.line);
    }
    EXPECT_EQ(CallNotesPrompts::inLanguage(std::nullopt), "");
    // The sentence brings its own leading space, so it can be put straight after another sentence,
    // and the empty string leaves no gap.
    EXPECT_EQ(CallNotesPrompts::inLanguage("Spanish"), " Write them in Spanish.");
}

TEST(CallNotesPrompts, JotLinesAndSharing) {
    const std::vector<MeetingJot> jots = {{65, "ask about\n  the   price "}, {125, "second"}, {3700, "late"}};
    // Seconds become a clock time, with hours only when needed: 65 is 1:05 and 3700 is 1:01:40.
    // Runs of spaces and line breaks shrink to one space, so a jot stays on one line.
    EXPECT_EQ(CallNotesPrompts::jotLines(jots, 1000), "- 1:05 ask about the price\n- 2:05 second\n- 1:01:40 late");
    // The first line is 26 characters long and fits a limit of 27 but not 26, so one more
    // character is counted for it. A line that does not fit is left out whole, not cut.
    EXPECT_EQ(CallNotesPrompts::jotLines(jots, 27), "- 1:05 ask about the price");
    EXPECT_EQ(CallNotesPrompts::jotLines(jots, 26), "");
    EXPECT_EQ(CallNotesPrompts::jotLines({}, 800), "");

    auto chunkOf = [](double start, double end) {
        TranscriptChunk chunk;
        chunk.lines.push_back({1, start, end, "[S1 0:00 You]", "words"});
        return chunk;
    };
    // Only the times matter for sharing: the chunks cover 400 to 600, 670 to 900 and 1200 to 1300
    // seconds.
    const std::vector<TranscriptChunk> chunks = {chunkOf(400, 600), chunkOf(670, 900), chunkOf(1200, 1300)};
    EXPECT_TRUE(CallNotesPrompts::jots(jots, {}).empty());
    // The jot at 630 is 30 seconds after the first chunk and 40 before the second, and goes to
    // both. The one at 1050 is 150 seconds from the second and the third, and goes only to the
    // earlier. The one at 100 precedes all chunks and goes to the first.
    const auto shared = CallNotesPrompts::jots(
        {{630, "between"}, {100, "long before"}, {1050, "equally far"}, {500, "inside"}}, chunks);
    ASSERT_EQ(shared.size(), 3u);
    // Within a chunk the jots keep the order they were given in, not the order of their times:
    // 630, 100, 500.
    ASSERT_EQ(shared[0].size(), 3u);
    EXPECT_EQ(shared[0][0].text, "between");
    EXPECT_EQ(shared[0][1].text, "long before");
    EXPECT_EQ(shared[0][2].text, "inside");
    ASSERT_EQ(shared[1].size(), 2u);
    EXPECT_EQ(shared[1][0].text, "between");
    EXPECT_EQ(shared[1][1].text, "equally far");
    EXPECT_TRUE(shared[2].empty());
}

TEST(CallNotesPrompts, LengthSentence) {
    struct Case {
        double end;
        const char* sentence;
    };
    // Minutes are rounded and at least 1, so 29 seconds gives 1 and 90 gives 2. The topic figures
    // fit one per ten minutes up to one per five, held between 1 and 10: 45 minutes gives 4 to 9,
    // while at 100 both ends meet at 10 and a single number is written.
    const std::vector<Case> cases = {
        {-1, "The call lasted 1 minute: about 1 topic."},
        {29, "The call lasted 1 minute: about 1 topic."},
        {90, "The call lasted 2 minutes: about 1 topic."},
        {600, "The call lasted 10 minutes: about 1 to 2 topics."},
        {2700, "The call lasted 45 minutes: about 4 to 9 topics."},
        {6000, "The call lasted 100 minutes: about 10 topics."},
        {7200, "The call lasted 120 minutes: about 10 topics."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        MeetingRecord record;
        // An end of -1 leaves the record without segments, which still has to give a sensible
        // sentence.
        if (c.end >= 0) record.segments.emplace_back(MeetingSpeaker::them, 0, c.end, "hi");
        EXPECT_EQ(CallNotesPrompts::length(record, "call"), c.sentence);
    }
}

TEST(CallNotesPrompts, PartAndWrapUpPrompts) {
    TranscriptChunk chunk;
    chunk.lines.push_back({1, 0, 5, "[S1 0:00 You, marked]", "hello"});
    chunk.lines.push_back({2, 6, 9, "[S2 0:06 Them]", "hi"});
    const MeetingPeople people({}, 0, false);
    // Part 1 of 1 is the whole call, so the opening line does not mention parts. Without jots
    // their block is left out together with its blank line.
    EXPECT_EQ(CallNotesPrompts::facts(chunk, 1, 1, std::nullopt, people, {}),
              "Take notes from this call.\n"
              "People on the call: You, and Them (everyone else on the call).\n"
              "In the notes, Them is \"the other person\", in the notes' language.\n\n"
              "TRANSCRIPT START\n[S1 0:00 You, marked] hello\n[S2 0:06 Them] hi\nTRANSCRIPT END");
    // People in one room make it a "meeting" rather than a "call". Only the opening line and the
    // jots with their surroundings are compared here.
    const auto part = CallNotesPrompts::facts(chunk, 2, 3, "Spanish", MeetingPeople({}, 0, true), {{3, "a\nnote"}});
    EXPECT_EQ(part.substr(0, part.find('\n')), "Take notes from part 2 of 3 of this meeting. Write them in Spanish.");
    EXPECT_NE(part.find("\n\nThe person wrote these during this part; they matter, make sure they are covered:\n"
                        "- 0:03 a note\n\nTRANSCRIPT START\n"),
              std::string::npos);

    MeetingLedger::FactList facts;
    facts.text = "F1 [topic] Tiles";
    // The third argument picks "call" or "meeting". The line of invited names disappears when the
    // list is empty, and the facts' text goes in unchanged between the two markers.
    EXPECT_EQ(CallNotesPrompts::wrapUp(facts, "Spanish", false, {"Ana", "Luis"}),
              "Write the summary, the title and the key points for this call. Write them in Spanish.\n"
              "Invited: Ana, Luis.\n\nNOTES START\nF1 [topic] Tiles\nNOTES END");
    EXPECT_EQ(CallNotesPrompts::wrapUp(facts, std::nullopt, true, {}),
              "Write the summary, the title and the key points for this meeting.\n\nNOTES START\nF1 [topic] "
              "Tiles\nNOTES END");
}

TEST(CallNotesPrompts, CloudPrompt) {
    MeetingRecord record;
    record.appId = std::string(OngoingCall::inPersonAppId);
    record.segments.emplace_back(MeetingSpeaker::them, 0, 4, "Welcome all");
    record.segments.emplace_back(MeetingSpeaker::them, 70, 130, "The price is set");
    // The mark at 100 seconds falls inside the second segment, 70 to 130, so that line's label
    // gains ", marked". The last end, 130, rounds to the 2 minutes expected below.
    record.marks.push_back(100);
    record.jots.push_back({80, "price\nagreed"});
    const auto prompt = CallNotesPrompts::cloud(record, "English");
    const auto lines = linesOf(prompt);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Take notes from this meeting. Write them in English.");
    EXPECT_EQ(lines[2], "The meeting lasted 2 minutes: about 1 topic.");
    EXPECT_EQ(lines[4], "The person wrote these during the meeting; they matter, make sure they are covered:");
    EXPECT_EQ(lines[5], "- 1:20 price agreed");
    EXPECT_EQ(lines[7], "TRANSCRIPT START");
    EXPECT_NE(prompt.find(", marked] The price is set\nTRANSCRIPT END"), std::string::npos);
    // The whole record goes into one prompt, so no part is named. The search covers the transcript
    // too, so the segments above must not contain these letters.
    EXPECT_EQ(prompt.find("part "), std::string::npos);
}

}  // namespace promptstests
}  // namespace corvane
