// A signal sent on a private session bus has been handled by its receiver in this program once
// deliveredOnBus() says so, and handleGlibCallbacks() runs what GLib had queued.
#include <gtest/gtest.h>

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include "Support/Services/Application.hpp"
#include "Support/Services/BusDelivery.hpp"
#include "Support/Services/PrivateBus.hpp"

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

namespace corvane::test {
namespace {

TEST(BusDelivery, EverySignalSentBeforeHasBeenHandled) {
    ensureApplication();
    PrivateBus bus;
    if (!bus.start()) FAIL() << bus.why();
    const QString address = QString::fromStdString(bus.address());
    auto sender = QDBusConnection::connectToBus(address, QStringLiteral("delivery-sender"));
    auto receiver = QDBusConnection::connectToBus(address, QStringLiteral("delivery-receiver"));
    ASSERT_TRUE(sender.isConnected() && receiver.isConnected());
    // Each signal heard triggers the action once.
    QAction tick;
    QSignalSpy heard(&tick, &QAction::triggered);
    ASSERT_TRUE(receiver.connect(QString(), QStringLiteral("/corvane/test"), QStringLiteral("com.corvane.Test"),
                                 QStringLiteral("Tick"), &tick, SLOT(trigger())));
    // The match rule is in the bus once a call after it has come back.
    ASSERT_TRUE(receiver.interface()->isServiceRegistered(receiver.baseService()));

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 5; ++i)
            sender.send(QDBusMessage::createSignal(QStringLiteral("/corvane/test"), QStringLiteral("com.corvane.Test"),
                                                   QStringLiteral("Tick")));
        ASSERT_TRUE(deliveredOnBus(sender));
        EXPECT_EQ(heard.count(), 5 * round);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("delivery-sender"));
    QDBusConnection::disconnectFromBus(QStringLiteral("delivery-receiver"));
}

TEST(GlibCallbacks, OnesQueuedBeforeHaveRun) {
    ensureApplication();
    int ran = 0;
    for (int i = 0; i < 3; ++i)
        g_idle_add(
            [](gpointer data) {
                ++*static_cast<int*>(data);
                return G_SOURCE_REMOVE;
            },
            &ran);
    ASSERT_TRUE(handleGlibCallbacks());
    EXPECT_EQ(ran, 3);
}

}  // namespace
}  // namespace corvane::test
