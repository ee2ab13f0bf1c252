// Sleep and wake as the login manager announces them on a private bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include "Platform/SessionEnd/SleepWatch.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

TEST(SleepWatchOnTheBus, TheLoginManagersNoticesBecomeSleepAndWake) {
    ensureApplication();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.why();
    auto manager = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("logind"));
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.login1")));
    {
        SleepWatch watch(bus.address());
        ASSERT_TRUE(watch.isWatching());
        std::vector<std::string> heard;
        QObject::connect(&watch, &SleepWatch::goingToSleep, [&] { heard.push_back("sleep"); });
        QObject::connect(&watch, &SleepWatch::wokeUp, [&] { heard.push_back("wake"); });
        for (bool starting : {true, false}) {
            auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
            signal << starting;
            manager.send(signal);
        }
        ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
        EXPECT_EQ(heard, (std::vector<std::string>{"sleep", "wake"}));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
}

}  // namespace
}  // namespace corvane::test
