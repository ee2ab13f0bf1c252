#include <gtest/gtest.h>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallVoiceRenameRules.hpp"

namespace corvane {
namespace {

using namespace CallVoiceRenameRules;

MeetingRecord heard(std::vector<int64_t> voices, std::vector<MeetingVoiceName> names, bool inPerson = false) {
    MeetingRecord record;
    record.appId = inPerson ? std::string(OngoingCall::inPersonAppId) : "org.example.call";
    record.appName = "Call";
    double at = 0;
    for (int64_t voice : voices) {
        record.segments.emplace_back(MeetingSpeaker::them, at, at + 2, "we should ship the thing soon", voice);
        at += 20;
    }
    record.names = std::move(names);
    return record;
}

TEST(CallVoiceRenameRules, LabelAndTitle) {
    const MeetingRecord unnamed = heard({3}, {});
    EXPECT_EQ(title(unnamed, 3, std::nullopt), "Who is Person 3?");
    EXPECT_EQ(title(unnamed, 3, sketch(unnamed, 3)), "Who is Person 3?");
    const MeetingRecord named = heard({1}, {{1, "Bo Lind", false}});
    EXPECT_EQ(title(named, 1, sketch(named, 1)), "Who is Bo Lind?");
    EXPECT_EQ(startingDraft(named, 1), (CallNotesNameDraft{"Bo Lind", false}));
    const MeetingRecord room = heard({1}, {{1, "", true}}, true);
    EXPECT_EQ(label(room, 1, sketch(room, 1)), "You");
    EXPECT_EQ(startingDraft(room, 1), (CallNotesNameDraft{"", true}));
    EXPECT_EQ(startingDraft(room, 8), CallNotesNameDraft{});
}

TEST(CallVoiceRenameRules, OffersAreFoldedOnce) {
    MeetingRecord record =
        heard({1, 2, 3, 4}, {{2, "Ana López", false}, {3, " ana lopez ", false}, {4, "Zed", false}}, false);
    record.event = MeetingEvent{};
    record.event->attendees = {"ANA LOPEZ", "Kim"};
    const auto own = sketch(record, 1);
    ASSERT_TRUE(own);
    const auto offers = suggestions(record, 1, own);
    ASSERT_EQ(offers.size(), 3u) << (offers.size() > 3 ? offers[3].title : "");
    EXPECT_EQ(offers[0], (CallNotesNameOffer{"Ana López", "Same as Ana López", std::nullopt}));
    EXPECT_EQ(offers[1].name, "Zed");
    EXPECT_EQ(offers[2], (CallNotesNameOffer{"Kim", "Kim", std::nullopt}));
    // This voice's own name is not offered, nor the name of the person's voice.
    const MeetingRecord room = heard({1, 2}, {{1, "Bo", false}, {2, "", true}}, true);
    EXPECT_TRUE(suggestions(room, 1, sketch(room, 1)).empty());
}

TEST(CallVoiceRenameRules, SaveMovesThePersonMark) {
    const MeetingRecord room = heard({1, 2}, {{1, "", true}, {2, "Bo", false}}, true);
    EXPECT_EQ(saveDraft(room, 2, {"", true}), (std::vector<MeetingVoiceName>{{2, "", true}}));
    EXPECT_EQ(saveDraft(room, 2, {"Ed", false}), (std::vector<MeetingVoiceName>{{1, "", true}, {2, "Ed", false}}));
    const MeetingRecord call = heard({1, 2}, {{1, "Ana", false}, {2, "Bo", false}});
    EXPECT_EQ(saveDraft(call, 2, {"", false}), (std::vector<MeetingVoiceName>{{1, "Ana", false}}));
    EXPECT_EQ(saveDraft(call, 5, {" Cy ", false}),
              (std::vector<MeetingVoiceName>{{1, "Ana", false}, {2, "Bo", false}, {5, "Cy", false}}));
}

TEST(CallVoiceRenameRules, SheetFocusAndOnePerson) {
    const MeetingRecord record = heard({1, 2}, {});
    const auto sketches = MeetingNaming::sketches(record);
    EXPECT_EQ(firstUnnamed(sketches, {{1, {"Ana", false}}, {2, {" ", false}}}), std::optional<int64_t>(2));
    EXPECT_EQ(firstUnnamed(sketches, {{1, {"Ana", false}}}), std::optional<int64_t>(2));
    EXPECT_EQ(firstUnnamed(sketches, {{1, {"", true}}, {2, {"Bo", false}}}), std::nullopt);
    CallNotesNameDrafts drafts{{1, {"", true}}, {2, {"", true}}};
    keepOnePerson(drafts, 2, true);
    EXPECT_EQ(drafts.at(1), CallNotesNameDraft{});
    EXPECT_TRUE(drafts.at(2).isYou);
    CallNotesNameDrafts off{{1, {"", true}}, {2, {"", false}}};
    keepOnePerson(off, 2, false);
    EXPECT_TRUE(off.at(1).isYou);
}

}  // namespace
}  // namespace corvane
