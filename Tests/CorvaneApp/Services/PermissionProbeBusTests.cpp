// The calendar store probe on a private session bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QString>

#include "Platform/Permissions/PermissionProbe.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"

using namespace corvane;

TEST(PermissionProbes, CalendarStoreAnswersOnTheBus) {
    corvane::test::ensureApplication();
    corvane::test::PrivateBus bus;
    if (!bus.start()) FAIL() << bus.why();
    EXPECT_FALSE(probes::calendarStoreAnswers(bus.address(), std::chrono::milliseconds(2000)));
    // A stand-in calendar store that owns the source registry's name.
    auto store = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("calendar-store"));
    ASSERT_TRUE(store.isConnected());
    ASSERT_TRUE(store.registerService(QStringLiteral("org.gnome.evolution.dataserver.Sources5")));
    // The store's connection answers the ping from its own thread.
    EXPECT_TRUE(probes::calendarStoreAnswers(bus.address(), std::chrono::milliseconds(3000)));
    store.unregisterService(QStringLiteral("org.gnome.evolution.dataserver.Sources5"));
    QDBusConnection::disconnectFromBus(QStringLiteral("calendar-store"));
}
