#include <gtest/gtest.h>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameOffer.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

MeetingSegment voiceLine(double start, int64_t voice, std::string text = "hello there") {
    return MeetingSegment(MeetingSpeaker::them, start, start + 2, std::move(text), voice);
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

MeetingRecord callWith(std::vector<MeetingSegment> lines, std::vector<MeetingVoiceName> names = {},
                       bool inPerson = false) {
    MeetingRecord record;
    record.appId = inPerson ? std::string(OngoingCall::inPersonAppId) : "org.example.call";
    record.appName = "Call";
    record.segments = std::move(lines);
    record.names = std::move(names);
    return record;
}

TEST(CallNotesNameDraft, DraftsFollowTheVoicesHeard) {
    EXPECT_TRUE(CallNotesNameDraft::all(callWith({})).empty());
    EXPECT_TRUE(CallNotesNameDraft::names({}, callWith({})).empty());

    const MeetingRecord record =
        callWith({voiceLine(1, 5), voiceLine(5, 2)}, {{2, "Ana", false}, {5, "Bo", false}, {9, "Never heard", false}});
    const CallNotesNameDrafts drafts = CallNotesNameDraft::all(record);
    ASSERT_EQ(drafts.size(), 2u);
    EXPECT_EQ(drafts.at(5), (CallNotesNameDraft{"Bo", false}));
    EXPECT_EQ(drafts.at(2), (CallNotesNameDraft{"Ana", false}));
    EXPECT_EQ(drafts.count(9), 0u);
    const auto names = CallNotesNameDraft::names(drafts, record);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], (MeetingVoiceName{2, "Ana", false}));
    EXPECT_EQ(names[1], (MeetingVoiceName{5, "Bo", false}));
    // A voice heard but unnamed gets the blank draft.
    EXPECT_EQ(CallNotesNameDraft::all(callWith({voiceLine(1, 3)})).at(3), CallNotesNameDraft{});
}

TEST(CallNotesNameDraft, NamesFromDrafts) {
    struct Case {
        const char* what;
        int64_t voice;
        CallNotesNameDraft draft;
        bool inPerson;
        std::vector<MeetingVoiceName> expected;
    };
    const Case cases[] = {
        {"runs of space become one", 1, {"  Ana\n  María ", false}, false, {{1, "Ana María", false}}},
        {"own default label", 2, {"person 2", false}, false, {}},
        {"another voice's label", 3, {"person 2", false}, false, {{3, "person 2", false}}},
        {"the person's voice drops the name", 1, {"Ana", true}, false, {{1, "", true}}},
        {"You in the room marks the person", 1, {"  YÓU ", false}, true, {{1, "", true}}},
        {"You in a call is a name", 1, {"  YÓU ", false}, false, {{1, "YÓU", false}}},
        {"empty name", 1, {"", false}, false, {}},
        {"spaces only", 1, {" \t\n", false}, false, {}},
        {"a voice never heard", 7, {"Zed", false}, false, {{7, "Zed", false}}},
        // A pasted page as a name keeps its first hundred characters, without the blank the cut
        // ends on; one of a hundred emoji families, each several code points, stays whole.
        {"a long name is cut",
         1,
         {std::string(99, 'a') + " bbbb" + std::string(1 << 20, 'c'), false},
         false,
         {{1, std::string(99, 'a'), false}}},
        {"a hundred families stay whole",
         1,
         {repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 100), false},
         false,
         {{1, repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 100), false}}},
        {"a hundred and one families lose one",
         1,
         {repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 101), false},
         false,
         {{1, repeated("\U0001F468\u200D\U0001F469\u200D\U0001F467", 100), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CallNotesNameDraft::names({{c.voice, c.draft}}, callWith({}, {}, c.inPerson)), c.expected);
    }
    // Voices named alike stay two entries, and two person marks stay two.
    EXPECT_EQ(CallNotesNameDraft::names({{1, {"Ana", false}}, {2, {"Ana", false}}}, callWith({})).size(), 2u);
    EXPECT_EQ(CallNotesNameDraft::names({{1, {"", true}}, {2, {"", true}}}, callWith({})).size(), 2u);
}

TEST(CallNotesNaming, SameNameAndSpoke) {
    EXPECT_TRUE(CallNotesNaming::sameName("ana lópez ", "Ana Lopez"));
    EXPECT_TRUE(CallNotesNaming::sameName("\nYOU\t", "You"));
    EXPECT_FALSE(CallNotesNaming::sameName("Ana", "Anna"));
    EXPECT_EQ(CallNotesNaming::spoke(1), "spoke once");
    EXPECT_EQ(CallNotesNaming::spoke(2), "spoke 2 times");
    EXPECT_EQ(CallNotesNaming::spoke(0), "spoke 0 times");
}

TEST(CallNotesNaming, SpanishTexts) {
    l10n::setUp("es");
    EXPECT_EQ(CallNotesNaming::spoke(1), "habló una vez");
    EXPECT_EQ(CallNotesNaming::spoke(3), "habló 3 veces");
    EXPECT_EQ(CallNotesNameOffer::from({"Ana", std::string("soy Ana")}).title, "Se oyó «soy Ana»");
    l10n::setUp("en");
    EXPECT_EQ(CallNotesNaming::spoke(3), "spoke 3 times");
}

TEST(CallNotesNameChoice, ChipsAndTheirChoice) {
    const CallNotesNameOffer heard = CallNotesNameOffer::from({"Anna Berg", std::string("I'm Anna Berg")});
    EXPECT_EQ(heard.name, "Anna Berg");
    EXPECT_EQ(heard.title, "Heard “I'm Anna Berg”");
    EXPECT_EQ(heard.symbol, std::optional<std::string>("sparkle"));
    const CallNotesNameOffer invited = CallNotesNameOffer::from({"Bo", std::nullopt});
    EXPECT_EQ(invited.title, "Bo");
    EXPECT_FALSE(invited.symbol);

    const CallNotesNameOffer lopez{"Ana Lopez", "Ana Lopez", std::nullopt};
    struct Case {
        CallNotesNameDraft draft;
        bool chosen;
    };
    const Case cases[] = {
        {{"ana lópez ", false}, true}, {{"Ana Lopez", true}, false}, {{"   ", false}, false}, {{"Ana", false}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draft.name);
        EXPECT_EQ(CallNotesNameChoice::isChosen(c.draft, lopez), c.chosen);
    }
    EXPECT_EQ(CallNotesNameChoice::choose(heard), (CallNotesNameDraft{"Anna Berg", false}));
    EXPECT_EQ(CallNotesNameChoice::pressYou({"Ana", false}), (CallNotesNameDraft{"", true}));
    EXPECT_EQ(CallNotesNameChoice::pressYou({"Ana", true}), (CallNotesNameDraft{"", false}));
}

}  // namespace
}  // namespace corvane
