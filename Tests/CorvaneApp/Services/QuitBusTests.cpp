// The end of the desktop session as the login manager announces it on a private session bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "Platform/SessionEnd/SessionEndWatch.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/BusDelivery.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Wait.hpp"

using namespace corvane;

namespace {

class QuitOnTheBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::test::ensureApplication();
        QuitQuestion::resetForTesting();
        if (!bus.start()) FAIL() << bus.why();
    }
    void TearDown() override { QuitQuestion::resetForTesting(); }

    corvane::test::PrivateBus bus;
};

}  // namespace

TEST_F(QuitOnTheBusTest, LoginManagerShutdownNoticeCountsAsTheSessionEnding) {
    // A stand-in login manager on the private bus announces a shutdown.
    auto manager = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("login1"));
    ASSERT_TRUE(manager.isConnected());
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.login1")));

    bool ended = false;
    auto watch = SessionEndWatch::make([&] { ended = true; }, bus.address());
    ASSERT_TRUE(watch->isWatching());
    auto notice = [&](bool starting) {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                                 QStringLiteral("PrepareForShutdown"));
        signal << starting;
        manager.send(signal);
    };
    notice(false);  // the end of a cancelled shutdown is no shutdown
    ASSERT_TRUE(corvane::test::deliveredOnBus(manager));
    EXPECT_FALSE(ended);
    notice(true);
    EXPECT_TRUE(corvane::test::waitUntil([&] { return ended; }));
    watch.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("login1"));
}
