/*
 * Checks the keep-awake holds and the network controls against mocked system services. A dbusmock
 * process on a private bus plays logind or NetworkManager. A test first calls start with the
 * template it needs, then hands the fixture's connection to the code under test. The call method
 * talks to the mock directly, either to read back what the code did or to make changes behind its
 * back. The signal level is read from a file instead and needs no bus.
 */
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <fstream>

#include "Platform/KeepAwakeHolds/LogindHolds.hpp"
#include "Platform/Network/NetworkControls.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// One dbusmock template on a private bus standing in for the system bus.
class MockedSystemBus : public ::testing::Test {
protected:
    // Called from the test body and not from SetUp, because each test picks its template. `name`
    // must be unique among the open connections: for a name already in use, Qt hands back the
    // existing connection.
    void start(const char* tmpl, const char* service, const QString& name) {
        test::ensureApplication();
        ASSERT_TRUE(bus.start()) << bus.why();
        // The --system option makes dbusmock look for the system bus, and the environment variable
        // points that at the private one.
        mock = test::ChildProcess::start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", tmpl},
                                         {.environment = {{"DBUS_SYSTEM_BUS_ADDRESS", bus.address()}},
                                          .output = test::ChildOutput::discard,
                                          .errors = test::ChildOutput::discard});
        connectionName = name;
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), connectionName));
        ASSERT_TRUE(connection->isConnected());
        // The child process takes its name on the bus some time after it is started, so a test
        // that went on at once could find no service there.
        ASSERT_TRUE(test::waitUntil(
            [&] { return connection->interface()->isServiceRegistered(QString::fromLatin1(service)).value(); }, 20s))
            << "the " << tmpl << " mock did not start";
    }
    void TearDown() override {
        // Qt closes a named connection only when the last QDBusConnection referring to it is gone,
        // so the fixture's own handle goes first.
        connection.reset();
        QDBusConnection::disconnectFromBus(connectionName);
    }
    // Blocks until the reply is in. A D-Bus error comes back as a message of another type, which
    // is why callers check type() before they use the arguments.
    QDBusMessage call(const char* service, const char* path, const char* interface, const char* method,
                      const QVariantList& arguments = {}) {
        auto message = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                                      QString::fromLatin1(interface), QString::fromLatin1(method));
        message.setArguments(arguments);
        return connection->call(message);
    }

    // Members are destroyed in reverse order, so the mock process goes before the bus it is
    // connected to.
    test::PrivateBus bus;
    test::ChildProcess mock;
    QString connectionName;
    std::unique_ptr<QDBusConnection> connection;
};

using LogindHoldsTest = MockedSystemBus;
using NetworkManagerTest = MockedSystemBus;

// Unpacks the array of structures that ListInhibitors returns into one "what|who|why|mode" string
// for each entry. An error reply, like an empty array, gives an empty vector.
std::vector<std::string> inhibitors(const QDBusMessage& reply) {
    std::vector<std::string> found;
    if (reply.type() != QDBusMessage::ReplyMessage) return found;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        // The fields must be read in the order in which they are marshalled. uid and pid are taken
        // out as well but left out of the text, as they differ from run to run.
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        found.push_back(
            (what + QLatin1Char('|') + who + QLatin1Char('|') + why + QLatin1Char('|') + mode).toStdString());
    }
    list.endArray();
    return found;
}

TEST_F(LogindHoldsTest, HoldsAreListedUntilTheirDescriptorCloses) {
    start("logind", "org.freedesktop.login1", QStringLiteral("logind-test"));
    KeepAwakeHolds holds = logindHolds(*connection, QDBusConnection::sessionBus());
    const auto [result, id] = holds.create(KeepAwakeHolds::Kind::systemSleep, "Corvane — an agent is working");
    ASSERT_EQ(result, 0);
    auto list = [&] {
        return inhibitors(call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                               "ListInhibitors"));
    };
    // A single hold of kind systemSleep covers both sleep and idle, and does so in block mode.
    EXPECT_EQ(list(), (std::vector<std::string>{"sleep:idle|Corvane|Corvane — an agent is working|block"}));
    EXPECT_EQ(holds.release(id), 0);
    // The mock drops the entry in its own time after the release, so the list is polled.
    EXPECT_TRUE(test::waitUntil([&] { return list().empty(); }));
    // The id was spent by the first release; a second one answers 2 where success was 0.
    EXPECT_EQ(holds.release(id), 2);
}

TEST(LogindHoldsWithoutLogind, SaysThereIsNone) {
    test::ensureApplication();
    test::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << bus.why();
    {
        // The inner scope destroys the holds and this handle before disconnectFromBus, so that the
        // connection can close.
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("empty-test"));
        KeepAwakeHolds holds = logindHolds(connection, QDBusConnection::sessionBus());
        // With no login1 service on the bus, create answers 1, distinct from the 0 of a hold that
        // was granted.
        EXPECT_EQ(holds.create(KeepAwakeHolds::Kind::systemSleep, "Corvane — keep awake").first, 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("empty-test"));
}

TEST_F(NetworkManagerTest, SwitchesTheRadioOfTheFirstWiFiDevice) {
    start("networkmanager", "org.freedesktop.NetworkManager", QStringLiteral("nm-test"));
    NetworkControls network(*connection, "/nonexistent/wireless");
    // Available means that NetworkManager answers on the bus; there need not be a Wi-Fi device
    // yet.
    EXPECT_TRUE(network.available());
    EXPECT_EQ(network.firstWiFi(), std::nullopt);
    const auto added =
        call("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock",
             "AddWiFiDevice", {QStringLiteral("mock_WiFi"), QStringLiteral("wlan0"), 100});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    auto wifi = network.firstWiFi();
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->name, "wlan0");
    EXPECT_TRUE(wifi->powered);
    // No value means success here. The radio is then read afresh, since `wifi` holds the earlier
    // reading.
    EXPECT_EQ(network.setWirelessEnabled(false), std::nullopt);
    EXPECT_FALSE(network.firstWiFi()->powered);
    EXPECT_EQ(network.setWirelessEnabled(true), std::nullopt);
    EXPECT_TRUE(network.firstWiFi()->powered);
}

// Another program joins a network and switches the radio: the controls hear both at once and
// name the network joined.
TEST_F(NetworkManagerTest, HearsChangesMadeElsewhereAndNamesTheNetwork) {
    start("networkmanager", "org.freedesktop.NetworkManager", QStringLiteral("nm-names"));
    NetworkControls network(*connection, "/nonexistent/wireless");
    int heard = 0;
    network.watchChanges([&] { ++heard; });
    const auto device =
        call("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock",
             "AddWiFiDevice", {QStringLiteral("mock_WiFi"), QStringLiteral("wlan0"), 100});
    ASSERT_EQ(device.type(), QDBusMessage::ReplyMessage) << device.errorMessage().toStdString();
    const QString devicePath = device.arguments().first().toString();
    // A device that has joined nothing has no network name.
    EXPECT_EQ(network.firstWiFi()->network, std::nullopt);

    // The argument types matter, as they decide the D-Bus signature. The u suffix gives unsigned
    // 32-bit values, and fromValue keeps 80 a byte, where a bare uchar would be promoted to int.
    const auto point =
        call("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock",
             "AddAccessPoint",
             {devicePath, QStringLiteral("ap1"), QStringLiteral("Home 5G"), QStringLiteral("11:22:33:44:55:66"), 2u,
              5180u, 54000u, QVariant::fromValue(uchar(80)), 0x100u});
    ASSERT_EQ(point.type(), QDBusMessage::ReplyMessage) << point.errorMessage().toStdString();
    const auto joined =
        call("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock",
             "AddWiFiConnection",
             {devicePath, QStringLiteral("conn1"), QStringLiteral("Home 5G"), QStringLiteral("wpa-psk")});
    ASSERT_EQ(joined.type(), QDBusMessage::ReplyMessage) << joined.errorMessage().toStdString();
    // Adding the device and the access point may have been reported too, so the wait is for a
    // count above this one and not above zero.
    const int beforeActive = heard;
    // This is the step that joins: it ties the device, the saved connection and the access point
    // together by the paths that the earlier replies returned.
    const auto active = call("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                             "org.freedesktop.DBus.Mock", "AddActiveConnection",
                             {QStringList{devicePath}, joined.arguments().first().toString(),
                              point.arguments().first().toString(), QStringLiteral("active1"), 2u});
    ASSERT_EQ(active.type(), QDBusMessage::ReplyMessage) << active.errorMessage().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return heard > beforeActive; }, 10s));
    EXPECT_EQ(network.firstWiFi()->network, "Home 5G");

    const int beforeRadio = heard;
    // The value is wrapped in QDBusVariant so that it travels as a D-Bus variant and not as a
    // plain boolean.
    const auto off = call(
        "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock", "SetProperty",
        {QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("org.freedesktop.NetworkManager"),
         QStringLiteral("WirelessEnabled"), QVariant::fromValue(QDBusVariant(false))});
    ASSERT_EQ(off.type(), QDBusMessage::ReplyMessage) << off.errorMessage().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return heard > beforeRadio; }, 10s));
    EXPECT_FALSE(network.firstWiFi()->powered);
    // The active connection was not removed from the mock, yet with the radio off no network is
    // named.
    EXPECT_EQ(network.firstWiFi()->network, std::nullopt);
}

TEST(NetworkSignal, ReadsTheLevelOfTheInterface) {
    test::TemporaryFolder folder;
    const auto table = folder.path() / "wireless";
    {
        // The inner scope closes the stream, so the table is written out before it is read.
        std::ofstream out(table);
        out << "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
               " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
               "wlan0: 0000   54.  -56.  -256        0      0      0      0      0        0\n";
    }
    // No connection is registered under this name, so the object is unconnected, and the level has
    // to come from the table alone.
    NetworkControls network(QDBusConnection(QStringLiteral("none")), table);
    // The level column is the one expected, read past its trailing dot: not the link quality of 54
    // and not the noise of -256.
    EXPECT_EQ(network.signal("wlan0"), -56);
    EXPECT_EQ(network.signal("wlan1"), std::nullopt);
}

}  // namespace
}  // namespace corvane
