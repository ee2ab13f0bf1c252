#include <QAbstractButton>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointer>

#include "CorvaneApp/Views/IslandPicture.hpp"
#include "GateCardTestSupport.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using Action = HookDirective::Action;

class PermissionCardKeyTest : public GateCardTest {};

bool binds(const PermissionCardView& view, const QKeySequence& key) {
    auto keys = view.boundKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST_F(PermissionCardKeyTest, EachKeyGivesItsDecision) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Action action;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {Qt::Key_Y, Qt::ControlModifier, Action::allow, std::nullopt},
        {Qt::Key_N, Qt::ControlModifier, Action::deny, "Denied from Corvane"},
        {Qt::Key_Escape, Qt::NoModifier, Action::deferToAgent, std::nullopt},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        const std::string id = "s" + std::to_string(round++);
        auto reply = hold(id, bash(id, "make deploy"));
        CardWindow window;
        PermissionCardView& view = card(id, 360, &window.widget);
        window.activate();
        ASSERT_TRUE(view.ownsKeys());
        EXPECT_TRUE(binds(view, QKeySequence(c.key | c.modifiers)));
        key(&view, c.key, c.modifiers);
        ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
        auto directive = reply.get();
        ASSERT_TRUE(directive);
        EXPECT_EQ(directive->action, c.action);
        if (c.reason) {
            EXPECT_EQ(directive->reason, c.reason);
        }
    }
}

// A card drawn in a picture of the island (the settings' preview) answers no key: Ctrl+Y typed there
// leaves the request waiting, and the same card answers again once it is no picture.
TEST_F(PermissionCardKeyTest, ACardInAPictureOfTheIslandAnswersNoKey) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    CardWindow window;
    markIslandPicture(&window.widget);
    PermissionCardView& view = card("s1", 360, &window.widget);
    window.activate();
    ASSERT_TRUE(isInIslandPicture(&view));
    key(&view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(ready(reply));
    window.widget.setProperty("corvane.islandPicture", false);
    ASSERT_FALSE(isInIslandPicture(&view));
    // Had the first key answered, the reply would be the allow; the deny proves it did not.
    key(&view, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    EXPECT_EQ(reply.get()->action, Action::deny);
}

// A widget drawn through a graphics scene belongs to the picture its view stands in.
TEST_F(PermissionCardKeyTest, APictureReachesAcrossAGraphicsScene) {
    QWidget picture;
    markIslandPicture(&picture);
    QGraphicsScene scene;
    auto* view = new QGraphicsView(&scene, &picture);
    auto* inner = new QWidget;
    auto* child = new QWidget(inner);
    scene.addWidget(inner);
    EXPECT_TRUE(isInIslandPicture(child));
    EXPECT_TRUE(isInIslandPicture(view));
    QWidget elsewhere;
    EXPECT_FALSE(isInIslandPicture(&elsewhere));
}

// A held key sends repeats; none of them answers, and the Return of the free-text field neither.
TEST_F(PermissionCardKeyTest, AutoRepeatedKeysNeverAnswer) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    CardWindow window;
    PermissionCardView& view = card("s1", 360, &window.widget);
    window.activate();
    key(&view, Qt::Key_Y, Qt::ControlModifier, true);
    key(&view, Qt::Key_Escape, Qt::NoModifier, true);
    EXPECT_TRUE(stillWaiting(reply, view));
    key(&view, Qt::Key_Y);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    EXPECT_EQ(reply.get()->action, Action::allow);
}

// Two sessions wait: only the card of the focused gate binds keys. When it is answered the keys
// move to the other card, which is already on screen: it pauses first, so a second press meant for
// the first gate does not answer the second unseen.
TEST_F(PermissionCardKeyTest, KeysMoveToTheNextCardOnlyAfterItsPause) {
    auto first = hold("s1", bash("s1", "make deploy"));
    auto second = hold("s2", bash("s2", "make test"));
    CardWindow window;
    PermissionCardView& one = card("s1", 360, &window.widget);
    PermissionCardView& two = card("s2", 360, &window.widget);
    window.activate();
    auto focused = model->state().focusedGate();
    ASSERT_TRUE(focused);
    PermissionCardView& owner = focused->sessionID == "s1" ? one : two;
    PermissionCardView& other = focused->sessionID == "s1" ? two : one;
    auto& ownerReply = focused->sessionID == "s1" ? first : second;
    auto& otherReply = focused->sessionID == "s1" ? second : first;
    ASSERT_TRUE(owner.ownsKeys());
    EXPECT_FALSE(other.ownsKeys());
    EXPECT_TRUE(other.boundKeys().empty());
    // Hints show only on the owner, and only while the island holds the keyboard.
    other.setKeyboardHeld(true);
    EXPECT_TRUE(other.boundKeys().empty());

    key(&window.widget, Qt::Key_Y);
    ASSERT_TRUE(waitUntil([&] { return ready(ownerReply); }));
    EXPECT_EQ(ownerReply.get()->action, Action::allow);
    ASSERT_TRUE(waitUntil([&] { return other.ownsKeys(); }, 1s));
    EXPECT_TRUE(other.settling());
    clock.advance(0.2);
    key(&window.widget, Qt::Key_Y);
    EXPECT_TRUE(stillWaiting(otherReply, other));
    clock.advance(0.45);
    EXPECT_FALSE(other.settling());
    key(&window.widget, Qt::Key_Y);
    ASSERT_TRUE(waitUntil([&] { return ready(otherReply); }));
    EXPECT_EQ(otherReply.get()->action, Action::allow);
}

// Two requests of one session: the card stays and takes the next request; the pause keeps a quick
// second Ctrl+Y from answering it; a later one does.
TEST_F(PermissionCardKeyTest, TheNextRequestOfTheSessionWaitsOutThePause) {
    auto first = hold("s1", bash("s1", "make deploy"));
    auto second = hold("s1", bash("s1", "make test"));
    CardWindow window;
    PermissionCardView& view = card("s1", 360, &window.widget);
    window.activate();
    EXPECT_FALSE(view.settling());  // a card that appears answers at once
    const std::string firstID = view.request().id;
    key(&view, Qt::Key_Y);
    ASSERT_TRUE(waitUntil([&] { return ready(first); }));
    ASSERT_NE(view.request().id, firstID);
    EXPECT_EQ(view.request().command, "make test");
    EXPECT_TRUE(view.settling());
    clock.advance(0.2);
    key(&view, Qt::Key_Y);
    EXPECT_TRUE(stillWaiting(second, view));
    clock.advance(0.5);
    key(&view, Qt::Key_Y);
    ASSERT_TRUE(waitUntil([&] { return ready(second); }));
    EXPECT_EQ(second.get()->action, Action::allow);
}

TEST_F(PermissionCardKeyTest, ALaterPauseReplacesAnEarlierOne) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    PermissionCardView& view = card("s1");
    view.settle();
    clock.advance(0.4);
    view.settle();
    clock.advance(0.35);  // 0.75 s after the first, 0.35 s after the second
    EXPECT_TRUE(view.settling());
    view.answer(PermissionDecision::allowOnce);
    EXPECT_TRUE(stillWaiting(reply, view));
    clock.advance(0.3);  // past 0.6 s after the second
    ASSERT_TRUE(waitUntil([&] { return !view.settling(); }, 1s));
    view.answer(PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
}

// The panel holds no focus by default: a press in the card that owns the keys asks the island for
// the keyboard first; a card without the keys does not.
TEST_F(PermissionCardKeyTest, APressInTheOwningCardTakesTheKeyboard) {
    auto first = hold("s1", bash("s1", "make deploy"));
    auto second = hold("s2", bash("s2", "make test"));
    PermissionCardView& one = card("s1");
    PermissionCardView& two = card("s2");
    int takenByOne = 0;
    int takenByTwo = 0;
    one.setTakeKeyboard([&] { ++takenByOne; });
    two.setTakeKeyboard([&] { ++takenByTwo; });
    for (PermissionCardView* view : {&one, &two}) {
        auto* command = view->findChild<QWidget*>(QStringLiteral("command"));
        ASSERT_TRUE(command);
        QTest::mousePress(command, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseRelease(command, Qt::LeftButton, {}, QPoint(4, 4));
    }
    const bool oneOwns = one.ownsKeys();
    EXPECT_NE(one.ownsKeys(), two.ownsKeys());
    EXPECT_EQ(takenByOne, oneOwns ? 1 : 0);
    EXPECT_EQ(takenByTwo, oneOwns ? 0 : 1);
}

// The press on a button gives the island the keyboard, and the card redraws for it; the button
// under the pointer stays until the release has made its click, so one click answers.
TEST_F(PermissionCardKeyTest, OneClickAnswersWhenThePressTakesTheKeyboard) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    CardWindow window;
    PermissionCardView& view = card("s1", 360, &window.widget);
    window.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.widget));
    ASSERT_TRUE(view.ownsKeys());
    int taken = 0;
    view.setTakeKeyboard([&] {
        ++taken;
        view.setKeyboardHeld(true);
    });
    QPointer<QAbstractButton> deny;
    for (auto* button : view.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().startsWith(QStringLiteral("Deny"))) deny = button;
    ASSERT_TRUE(deny);
    const QPoint middle = deny->rect().center();
    QTest::mousePress(deny, Qt::LeftButton, {}, middle);
    EXPECT_EQ(taken, 1);
    ASSERT_TRUE(deny) << "the pressed button stays until its release";
    EXPECT_TRUE(deny->isVisible());
    QTest::mouseRelease(deny, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(waitUntil([&] { return ready(reply); }));
    EXPECT_EQ(reply.get()->action, Action::deny);
}

}  // namespace
}  // namespace corvane::test
