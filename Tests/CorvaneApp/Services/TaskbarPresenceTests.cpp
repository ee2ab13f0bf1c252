/*
 * Checks when the application counts as present in the task bar, first through pure rule functions
 * fed with tables of window states, then through a live controller that tracks real widgets. The
 * fixture gives the controller a fake window system holding one window of another application,
 * shows widgets through `willShow`, closes them and turns the event loop before it looks, because
 * a close takes effect only later. Outcomes are read from the policy, the remembered previous
 * window, the ids the fake was asked to activate, and the log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>

#include "CorvaneApp/Services/ServiceRules/TaskbarPresenceRules.hpp"
#include "CorvaneApp/Services/TaskbarPresence.hpp"
#include "Support/Fakes/FakeWindowSystem.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using corvane::test::LogCapture;
using TaskbarPresenceRules::Policy;
using TaskbarPresenceRules::WindowState;

// Closed windows weigh nothing, however many there are; one minimised window is enough for the
// regular policy, so being off screen is not the same as being closed.
TEST(TaskbarPresenceRules, Policy) {
    struct Case {
        std::vector<WindowState> states;
        Policy expected;
    } cases[] = {
        {{}, Policy::accessory},
        {{WindowState::closed, WindowState::closed}, Policy::accessory},
        {{WindowState::minimised}, Policy::regular},
        {{WindowState::closed, WindowState::onScreen}, Policy::regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.states.size());
        EXPECT_EQ(TaskbarPresenceRules::policy(c.states), c.expected);
    }
}

// State comes first, and the third number only ranks windows in the same state, the larger
// winning. With {1, closed, 9}, {2, minimised, 1} and {3, minimised, 4} the answer is 3: the
// closed window is passed over despite its 9, and 4 beats 1.
TEST(TaskbarPresenceRules, ReopenTarget) {
    using T = TaskbarPresenceRules::Tracked<int>;
    struct Case {
        const char* name;
        std::vector<T> windows;
        std::optional<int> expected;
    } cases[] = {
        {"none", {}, std::nullopt},
        {"only closed", {{1, WindowState::closed, 9}}, std::nullopt},
        {"on screen beats a later minimised", {{1, WindowState::onScreen, 2}, {2, WindowState::minimised, 9}}, 1},
        {"latest on screen", {{1, WindowState::onScreen, 2}, {2, WindowState::onScreen, 5}}, 2},
        {"minimised when none on screen",
         {{1, WindowState::closed, 9}, {2, WindowState::minimised, 1}, {3, WindowState::minimised, 4}},
         3},
        {"ties go to the first", {{1, WindowState::onScreen, 3}, {2, WindowState::onScreen, 3}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TaskbarPresenceRules::reopenTarget(c.windows), c.expected);
    }
}

// The two answers belong to opposite steps: focus goes back on regular to accessory, the menu is
// redrawn on accessory to regular. Both also need the last argument to be true.
TEST(TaskbarPresenceRules, FocusAndRedraw) {
    EXPECT_TRUE(TaskbarPresenceRules::handsFocusBack(Policy::regular, Policy::accessory, true));
    EXPECT_FALSE(TaskbarPresenceRules::handsFocusBack(Policy::regular, Policy::accessory, false));
    EXPECT_FALSE(TaskbarPresenceRules::handsFocusBack(Policy::accessory, Policy::regular, true));
    EXPECT_TRUE(TaskbarPresenceRules::redrawsMainMenu(Policy::accessory, Policy::regular, true));
    EXPECT_FALSE(TaskbarPresenceRules::redrawsMainMenu(Policy::accessory, Policy::regular, false));
    // Staying on the same policy is no step, so even a true flag gives no redraw.
    EXPECT_FALSE(TaskbarPresenceRules::redrawsMainMenu(Policy::regular, Policy::regular, true));
}

namespace {

class TaskbarPresenceTest : public ::testing::Test {
protected:
    // The application object has to exist before a test makes its first QWidget.
    void SetUp() override {
        corvane::test::ensureApplication();
        windows = std::make_shared<test::FakeWindowSystem>();
        windows->windows = {{0x100, 4242, "gedit", "Gedit", "notes.txt", ""}};
        windows->active = 0x100;
        controller = std::make_unique<TaskbarPresence>(windows);
        // The reader captures the fixture, so a test can flip `active` after the controller has
        // been built.
        controller->setActivityReader([this] { return active; });
    }

    // The controller hears of the window before it is shown, in the order the tests rely on when
    // they check which window was in front.
    void show(QWidget& window) {
        controller->willShow(&window);
        window.show();
    }
    // A close settles on a later turn of the event loop: what it posted has run then.
    static void settle() { ASSERT_TRUE(corvane::test::handlePostedEvents()); }

    // Shared with the controller, so a test can change the window list or the active window midway
    // and read `activated` afterwards.
    std::shared_ptr<test::FakeWindowSystem> windows;
    std::unique_ptr<TaskbarPresence> controller;
    bool active = true;
};

}  // namespace

TEST_F(TaskbarPresenceTest, NothingTrackedStaysOutOfTheTaskbar) {
    EXPECT_EQ(controller->policy(), Policy::accessory);
    EXPECT_FALSE(controller->bringForward());
}

TEST_F(TaskbarPresenceTest, FirstWindowRemembersTheFrontApplicationAndLastCloseHandsItBack) {
    LogCapture log;
    QWidget window;
    show(window);
    EXPECT_EQ(controller->policy(), Policy::regular);
    EXPECT_EQ(controller->previousWindow(), 0x100u);
    EXPECT_TRUE(log.contains("app", "dock: in the task bar"));

    window.close();
    EXPECT_EQ(controller->policy(), Policy::regular);  // settles on a later turn
    settle();
    EXPECT_EQ(controller->policy(), Policy::accessory);
    EXPECT_TRUE(log.contains("app", "dock: island only"));
    // Comparing the whole list also proves that 0x100 was activated once and nothing else was.
    EXPECT_EQ(windows->activated, std::vector<WindowSystem::WindowId>{0x100});
}

TEST_F(TaskbarPresenceTest, OwnWindowsAreNeverRememberedAndGoneOnesNotActivated) {
    // The window carries this process's own id, so it is not remembered although it is the active
    // one.
    windows->windows.push_back({0x200, ::getpid(), "corvane", "Corvane", "Corvane", ""});
    windows->active = 0x200;
    QWidget window;
    show(window);
    EXPECT_EQ(controller->previousWindow(), std::nullopt);
    window.close();
    settle();
    EXPECT_TRUE(windows->activated.empty());

    // The second round starts with a window of another application in front, so this time there is
    // something to remember.
    windows->active = 0x100;
    QWidget again;
    show(again);
    EXPECT_EQ(controller->previousWindow(), 0x100u);
    windows->windows.clear();  // the other application went away meanwhile
    again.close();
    settle();
    EXPECT_TRUE(windows->activated.empty());
}

TEST_F(TaskbarPresenceTest, InactiveCloseKeepsActivationWhereItIs) {
    QWidget window;
    show(window);
    // Switched off before the close: the policy still drops to accessory, but no other window is
    // activated.
    active = false;
    window.close();
    settle();
    EXPECT_EQ(controller->policy(), Policy::accessory);
    EXPECT_TRUE(windows->activated.empty());
}

TEST_F(TaskbarPresenceTest, TwoClosesInOneTurnChangeThePolicyOnce) {
    std::vector<Policy> changes;
    QObject::connect(controller.get(), &TaskbarPresence::policyChanged,
                     [&](Policy policy) { changes.push_back(policy); });
    QWidget first, second;
    show(first);
    show(second);
    // Both closes happen before the event loop turns, so they settle together. The expected list
    // has one regular entry, from the first show, and one accessory entry; the second show adds
    // none because the policy is already regular.
    first.close();
    second.close();
    settle();
    EXPECT_EQ(changes, (std::vector<Policy>{Policy::regular, Policy::accessory}));
}

TEST_F(TaskbarPresenceTest, MinimisedWindowKeepsThePresenceAndComesBack) {
    LogCapture log;
    QWidget window;
    show(window);
    window.setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_EQ(controller->policy(), Policy::regular);
    EXPECT_TRUE(controller->bringForward());
    EXPECT_TRUE(log.contains("app", "dock: brought back a minimised window"));
    // Bringing the window forward has to clear its minimised state, not just report success.
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

TEST_F(TaskbarPresenceTest, ReopenPrefersAWindowOnScreen) {
    QWidget onScreen, minimised;
    show(onScreen);
    show(minimised);
    minimised.setWindowState(Qt::WindowMinimized);
    settle();
    // The capture starts after the setup, so the search below is about what `bringForward` writes.
    LogCapture log;
    EXPECT_TRUE(controller->bringForward());
    EXPECT_FALSE(log.contains("app", "minimised"));  // the on-screen one came forward
    EXPECT_TRUE(minimised.windowState() & Qt::WindowMinimized);
}

TEST_F(TaskbarPresenceTest, DeletedWindowIsDroppedAtTheNextApply) {
    auto* window = new QWidget;
    show(*window);
    // Deleted without a close, while still counted as on screen. When the close of `other`
    // settles, the dead window must not keep the policy regular, nor be picked by `bringForward`.
    delete window;
    QWidget other;
    show(other);
    other.close();
    settle();
    EXPECT_EQ(controller->policy(), Policy::accessory);
    EXPECT_FALSE(controller->bringForward());
}
