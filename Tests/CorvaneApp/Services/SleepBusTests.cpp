// Sleep and wake as the login manager announces them on a private bus.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>

#include "Platform/SessionEnd/SleepDelayLock.hpp"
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

// A login manager that hands out delay locks as the read end of a pipe it keeps: the lock is let
// go when the pipe's far end closes.
class LockingManager final : public QDBusVirtualObject {
public:
    ~LockingManager() override {
        for (int fd : kept) ::close(fd);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("Inhibit")) return false;
        asked.push_back(message.arguments());
        int ends[2];
        if (::pipe(ends) != 0) return false;
        kept.push_back(ends[0]);
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
        ::close(ends[1]);
        return true;
    }
    // Whether the lock handed out as `index` was let go.
    bool released(size_t index) const {
        pollfd watched{kept.at(index), POLLIN, 0};
        return ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLHUP | POLLIN));
    }
    std::vector<QVariantList> asked;
    std::vector<int> kept;
};

TEST(SleepDelayLockOnTheBus, TheLockIsHeldUntilReleasedAndTakenOnce) {
    ensureApplication();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.why();
    auto manager = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("lockd"));
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.login1")));
    // The caller blocks on its answer: the manager answers from a thread of its own.
    QThread answering;
    answering.start();
    LockingManager logind;
    logind.moveToThread(&answering);
    ASSERT_TRUE(manager.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
    {
        SleepDelayLock lock(bus.address());
        EXPECT_FALSE(lock.isHeld());
        ASSERT_TRUE(lock.take("Corvane", "Stopping call notes"));
        EXPECT_TRUE(lock.isHeld());
        EXPECT_TRUE(lock.take("Corvane", "Stopping call notes"));
        ASSERT_EQ(logind.asked.size(), 1u);
        EXPECT_EQ(logind.asked[0], (QVariantList{QStringLiteral("sleep"), QStringLiteral("Corvane"),
                                                 QStringLiteral("Stopping call notes"), QStringLiteral("delay")}));
        EXPECT_FALSE(logind.released(0));
        lock.release();
        EXPECT_FALSE(lock.isHeld());
        // The bus library may let go of its own copy of the descriptor a moment later.
        EXPECT_TRUE(waitUntil([&] { return logind.released(0); }));
        // Taken again, then let go with the lock itself.
        ASSERT_TRUE(lock.take("Corvane", "Stopping call notes"));
        EXPECT_FALSE(logind.released(1));
    }
    EXPECT_TRUE(waitUntil([&] { return logind.released(1); }));
    manager.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("lockd"));
    answering.quit();
    answering.wait();
}

TEST(SleepDelayLockOnTheBus, NoLoginManagerHoldsNoLock) {
    ensureApplication();
    PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.why();
    SleepDelayLock lock(bus.address());
    EXPECT_FALSE(lock.take("Corvane", "Stopping call notes"));
    EXPECT_FALSE(lock.isHeld());
}

}  // namespace
}  // namespace corvane::test
