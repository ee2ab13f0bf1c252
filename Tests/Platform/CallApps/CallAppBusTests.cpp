#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <optional>

#include "Platform/CallApps/CallAppBus.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Answers on the bus as Mumble 1.3 does: its server's address while connected, the error
// "net.sourceforge.mumble.Error.connection" ("Not connected") while not.
class MumbleOnTheBus final : public QDBusVirtualObject {
public:
    std::optional<QString> address;
    int asked = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("net.sourceforge.mumble.Mumble") ||
            message.member() != QStringLiteral("getCurrentUrl"))
            return false;
        ++asked;
        if (address)
            connection.send(message.createReply(*address));
        else
            connection.send(message.createErrorReply(QStringLiteral("net.sourceforge.mumble.Error.connection"),
                                                     QStringLiteral("Not connected")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

class CallAppBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        ASSERT_TRUE(bus.start()) << bus.why();
        const QString address = QString::fromStdString(bus.address());
        mumbleSide = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, kMumble));
        ourSide = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, kOurs));
        ASSERT_TRUE(mumbleSide->isConnected());
        ASSERT_TRUE(ourSide->isConnected());
    }
    void TearDown() override {
        if (mumbleSide) mumbleSide->unregisterObject(QStringLiteral("/"));
        mumbleSide.reset();
        ourSide.reset();
        QDBusConnection::disconnectFromBus(kMumble);
        QDBusConnection::disconnectFromBus(kOurs);
    }
    bool putMumbleOn() {
        return mumbleSide->registerService(QStringLiteral("net.sourceforge.mumble.mumble")) &&
               mumbleSide->registerVirtualObject(QStringLiteral("/"), &mumble);
    }
    // Mumble's word from a question asked after the last change: a question still out may have
    // been answered before it, so its answer is let in first.
    std::optional<bool> wordAfterAnswer(CallAppBus& calls) {
        for (int round = 0; round < 2; ++round) {
            const int before = answers;
            calls.inCall("mumble");
            EXPECT_TRUE(test::waitUntil([&] { return answers > before; })) << "no answer came";
        }
        return calls.inCall("mumble");
    }

    static inline const QString kMumble = QStringLiteral("mumble-side");
    static inline const QString kOurs = QStringLiteral("call-app-side");
    test::PrivateBus bus;
    std::unique_ptr<QDBusConnection> mumbleSide;
    std::unique_ptr<QDBusConnection> ourSide;
    MumbleOnTheBus mumble;
    int answers = 0;
};

// Mumble open but "Not connected" is in no call; connected, it is; a disconnect ends it at the
// next answer. Programs that are not asked, and a Mumble with no service on the bus, give no word.
TEST_F(CallAppBusTest, MumbleIsAskedWhetherItIsConnected) {
    CallAppBus calls(*ourSide);
    QObject::connect(&calls, &CallAppBus::answered, [&](const QString& id) {
        EXPECT_EQ(id, QStringLiteral("mumble"));
        ++answers;
    });
    EXPECT_EQ(calls.inCall("zoom"), std::nullopt);
    ASSERT_TRUE(putMumbleOn());

    EXPECT_EQ(calls.inCall("mumble"), false) << "not known yet: not a call";
    EXPECT_TRUE(test::waitUntil([&] { return answers == 1; }));
    EXPECT_EQ(calls.inCall("mumble"), false) << "Not connected";
    EXPECT_TRUE(test::waitUntil([&] { return answers == 2; }));

    mumble.address = QStringLiteral("mumble://ana@127.0.0.1:64738/?version=1.2.0");
    EXPECT_EQ(wordAfterAnswer(calls), true);
    mumble.address = QStringLiteral("");
    EXPECT_EQ(wordAfterAnswer(calls), false) << "an empty address is no server";
    mumble.address.reset();
    EXPECT_EQ(wordAfterAnswer(calls), false) << "Server > Disconnect";
    EXPECT_GE(mumble.asked, 4);

    // Gone from the bus (or never there, as in a sandbox): the microphone decides again.
    mumbleSide->unregisterObject(QStringLiteral("/"));
    ASSERT_TRUE(mumbleSide->unregisterService(QStringLiteral("net.sourceforge.mumble.mumble")));
    EXPECT_EQ(wordAfterAnswer(calls), std::nullopt);
    EXPECT_EQ(calls.inCall("info.mumble.Mumble"), false) << "the Flatpak's id is asked as well";
}

}  // namespace
}  // namespace corvane
