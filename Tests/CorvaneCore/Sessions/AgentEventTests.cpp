/*
 * Checks the properties, equality and hashing of AgentEvent over a list holding one sample of each
 * kind. The same list feeds the property test and the hash test, and its order is itself checked
 * against the variant inside Kind. Equality is tested by changing one member at a time on a copy
 * of a base event, since hashing in sets depends on it.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "SessionTestSupport.hpp"
#include "Sessions/AgentEvent.hpp"

namespace corvane {
namespace {

using test::at;

// The order must match the alternatives of the variant, because the property test compares each
// position with the variant's index. A new kind has to be inserted at its declared place, and the
// counts in the tests below change with it.
std::vector<std::pair<std::string, AgentEvent::Kind>> everyKind() {
    return {
        {"sessionStarted", AgentEvent::SessionStarted{"proj", "/p", TerminalInfo{"xterm", "/dev/pts/1", {}, {}}}},
        {"promptSubmitted", AgentEvent::PromptSubmitted{"hi"}},
        {"titleChanged", AgentEvent::TitleChanged{"t"}},
        {"metadata", AgentEvent::Metadata{"/tmp/t.jsonl"}},
        {"activity", AgentEvent::Activity{"Reading"}},
        {"statusChanged", AgentEvent::StatusChanged{SessionStatus::idle}},
        {"turnEnded", AgentEvent::TurnEnded{"done"}},
        {"permissionRequested", AgentEvent::PermissionRequested{test::request("r1")}},
        {"permissionResolved", AgentEvent::PermissionResolved{"r1", PermissionDecision::allowOnce}},
        {"questionAsked", AgentEvent::QuestionAsked{"Which?"}},
        {"questionAnswered", AgentEvent::QuestionAnswered{"A"}},
        {"jumpTargetUpdated", AgentEvent::JumpTargetUpdated{test::jump("/dev/pts/1", 7)}},
        {"sessionEnded", AgentEvent::SessionEnded{}},
        {"backgroundTaskStarted", AgentEvent::BackgroundTaskStarted{BackgroundTask{"c1", "b1", at(0)}}},
        {"backgroundTaskStopped", AgentEvent::BackgroundTaskStopped{"b1"}},
        {"questionReceiptDismissed", AgentEvent::QuestionReceiptDismissed{}},
    };
}

TEST(AgentEventTest, NameGateAndEndPropertiesPerKind) {
    const auto kinds = everyKind();
    ASSERT_EQ(kinds.size(), 16u);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const auto& [name, kind] = kinds[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(kind.value.index(), i) << "cases keep their declaration order";
        EXPECT_EQ(kind.name(), name);
        // Only the two permission kinds belong to a gate. Questions do not, although they also
        // wait for the user.
        EXPECT_EQ(kind.namesAGate(), name == "permissionRequested" || name == "permissionResolved");
        EXPECT_EQ(kind.endsTheSession(), name == "sessionEnded");
    }
}

TEST(AgentEventTest, EqualityCoversEveryField) {
    const AgentEvent base{"s1", AgentKind::codex, 5, at(1), AgentEvent::Activity{"x"}, std::nullopt};
    EXPECT_EQ(base, base);

    auto otherTime = base;
    // One microsecond is enough to make two events differ, so equality must not round to the
    // milliseconds used in JSON.
    otherTime.timestamp = Date{base.timestamp.secondsSince1970 + 1e-6};
    EXPECT_NE(base, otherTime);

    auto withStep = base;
    // A step of 0 is not the same as no step, so the optional has to be compared as a whole and
    // not through a default of 0.
    withStep.questionStep = 0;
    EXPECT_NE(base, withStep);
    auto otherStep = withStep;
    otherStep.questionStep = 1;
    EXPECT_NE(withStep, otherStep);

    auto otherDetail = base;
    otherDetail.kind = AgentEvent::Activity{"y"};
    EXPECT_NE(base, otherDetail);

    auto otherCase = base;
    // The text is still "x"; only the kind differs. Comparing the payload text alone would wrongly
    // find these equal.
    otherCase.kind = AgentEvent::QuestionAsked{"x"};
    EXPECT_NE(base, otherCase);
}

TEST(AgentEventTest, HashFollowsEquality) {
    std::unordered_set<AgentEvent> events;
    uint64_t sequence = 1;
    // The sequence runs from 1 to 16, so the events differ in both kind and sequence.
    for (const auto& [name, kind] : everyKind()) events.insert(test::event("s", sequence++, kind, 1));
    EXPECT_EQ(events.size(), 16u);
    // All kinds now share sequence 1, which adds 15 new events to the 16 and shows that the kind
    // alone keeps them apart.
    for (const auto& [name, kind] : everyKind()) events.insert(test::event("s", 1, kind, 1));
    // Only the first of these (sessionStarted with sequence 1) equals an event already there.
    EXPECT_EQ(events.size(), 31u);
    // The event inserted next is built separately from the stored one, so the set stays the same
    // size only if equal values also hash alike.
    const auto size = events.size();
    events.insert(
        test::event("s", 1, AgentEvent::SessionStarted{"proj", "/p", TerminalInfo{"xterm", "/dev/pts/1", {}, {}}}, 1));
    EXPECT_EQ(events.size(), size);

    EXPECT_EQ(std::hash<AgentEvent::Kind>{}(AgentEvent::Kind{AgentEvent::TitleChanged{"a"}}),
              std::hash<AgentEvent::Kind>{}(AgentEvent::Kind{AgentEvent::TitleChanged{"a"}}));
}

}  // namespace
}  // namespace corvane
