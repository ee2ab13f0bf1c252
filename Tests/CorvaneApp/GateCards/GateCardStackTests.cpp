#include "CorvaneApp/GateCards/GateCardStack.hpp"
#include "GateCardTestSupport.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

class GateCardStackTest : public GateCardTest {};

// One card per waiting session in the island's order; a session's next request keeps its card;
// a session that stops waiting loses it; the keyboard state reaches every card.
TEST_F(GateCardStackTest, FollowsTheWaitingSessions) {
    GateCardStack stack(*model);
    Theme::pinColorScheme(&stack, ColorScheme::dark);
    int taken = 0;
    stack.setTakeKeyboard([&] { ++taken; });
    EXPECT_TRUE(stack.sessionIDs().empty());

    auto first = hold("s1", bash("s1", "make deploy"));
    auto queued = hold("s1", bash("s1", "make test"));
    auto other = hold("s2", bash("s2", "npm test"));
    std::vector<std::string> ordered;
    for (const AgentSession& s : model->state().ordered())
        if (s.pendingPermission) ordered.push_back(s.id);
    EXPECT_EQ(stack.sessionIDs(), ordered);
    ASSERT_EQ(stack.sessionIDs().size(), 2u);
    stack.resize(380, stack.heightForWidth(380));
    picture(stack, "stack");

    stack.setKeyboardHeld(true);
    PermissionCardView* one = stack.card("s1");
    ASSERT_TRUE(one && stack.card("s2"));
    EXPECT_TRUE(one->keyboardHeld() && stack.card("s2")->keyboardHeld());
    EXPECT_EQ(one->request().command, "make deploy");
    EXPECT_TRUE(one->session().queueCounter());

    one->answer(PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return ready(first); }));
    EXPECT_EQ(stack.card("s1"), one);  // the same card, now with the queued request, pausing
    EXPECT_EQ(one->request().command, "make test");
    EXPECT_TRUE(one->settling());
    ASSERT_TRUE(waitUntil([&] { return !one->settling(); }, 1s));
    one->answer(PermissionDecision::deny);
    ASSERT_TRUE(waitUntil([&] { return ready(queued); }));
    EXPECT_EQ(queued.get()->action, HookDirective::Action::deny);
    ASSERT_TRUE(waitUntil([&] { return stack.sessionIDs() == std::vector<std::string>{"s2"}; }, 1s));
    EXPECT_FALSE(stack.card("s1"));
    ASSERT_TRUE(waitUntil([&] { return stack.card("s2")->ownsKeys(); }, 1s));

    // A press in the card that owns the keys reaches the island's hand-over.
    auto* command = stack.card("s2")->findChild<QWidget*>(QStringLiteral("command"));
    ASSERT_TRUE(command);
    QTest::mousePress(command, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(taken, 1);
    // It gained the keys while on screen, so it pauses before it answers.
    EXPECT_TRUE(stack.card("s2")->settling());
    stack.card("s2")->answer(PermissionDecision::deferred);
    ASSERT_TRUE(waitUntil([&] { return stack.card("s2") && !stack.card("s2")->settling(); }, 1s));
    stack.card("s2")->answer(PermissionDecision::deferred);
    ASSERT_TRUE(waitUntil([&] { return ready(other); }));
    ASSERT_TRUE(waitUntil([&] { return stack.sessionIDs().empty(); }, 1s));
}

}  // namespace
}  // namespace corvane::test
