/*
 * Checks that ensureApplication() cuts the program off from the desktop session and that
 * waitUntil() turns the event loop. The cases share one application, which stays alive between
 * them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <cstdlib>

#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

TEST(ApplicationForTests, OffscreenAndAwayFromTheDesktopSession) {
    TemporaryHome home;  // puts the variables back afterwards
    // Both variables get a value first, so finding them unset later proves that they were removed.
    // This case has to be the one that makes the application: with one already there,
    // ensureApplication() returns before it touches the environment.
    home.setEnv("DISPLAY", ":77");
    home.setEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
    ensureApplication();
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    auto* first = QCoreApplication::instance();
    ensureApplication();
    EXPECT_EQ(QCoreApplication::instance(), first);  // made once
}

TEST(ApplicationForTests, WaitingRunsTheEventLoop) {
    ensureApplication();
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    // Nothing but the wait runs the event loop here.
    EXPECT_TRUE(waitUntil([&] { return fired; }, 5s));

    // Each shot queues the next from its own handler, so the wait must keep turning the loop for
    // new events. Turns 1 to 19 queue another and turn 20 does not, so the count stops at exactly
    // 20.
    int turns = 0;
    std::function<void()> again = [&] {
        if (++turns < 20) QTimer::singleShot(0, again);
    };
    QTimer::singleShot(0, again);
    EXPECT_TRUE(waitUntil([&] { return turns == 20; }, 5s));
}

}  // namespace
}  // namespace corvane::test
