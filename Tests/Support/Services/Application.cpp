#include "Support/Services/Application.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>
#include <cstdlib>
#include <memory>

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

#include <xcb/xcb.h>

#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {

namespace {

QApplication* gApplication = nullptr;

// Runs what is queued for the main thread; only there, and only while an application exists.
bool runEvents() {
    auto* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
}

// Every test program that links this library waits with the event loop, whoever made the application.
[[maybe_unused]] const bool gPumpSet = (setEventPump(&runEvents), true);

// Work still running on the shared pool when the last test ends (a thumbnail, a file read) is let
// finish before the program exits: an application that is never deleted does not wait for it, and
// Qt's plug-in loaders would otherwise be torn down under it.
class PoolDrain : public ::testing::Environment {
public:
    void TearDown() override {
        // A deleted application has waited for the pool already, and the pool went with it.
        if (QCoreApplication::instance()) QThreadPool::globalInstance()->waitForDone(30000);
    }
};
[[maybe_unused]] const auto* gPoolDrain = ::testing::AddGlobalTestEnvironment(new PoolDrain);

}  // namespace

void ensureApplication(const std::optional<std::string>& display, const std::optional<std::string>& accessibleBus) {
    setEventPump(&runEvents);
    if (QCoreApplication::instance()) return;
    if (display) {
        ::setenv("DISPLAY", display->c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", accessibleBus ? accessibleBus->c_str() : PrivateDisplay::noSessionBus, 1);
        if (accessibleBus) ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    } else {
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ::unsetenv("WAYLAND_DISPLAY");
    static int argc = 1;
    static char name[] = "corvane-tests";
    static char* argv[] = {name, nullptr};
    gApplication = new QApplication(argc, argv);
}

bool handlePostedEvents() {
    auto handled = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
    return waitUntil([&] { return *handled; });
}

bool handleGlibCallbacks() {
    auto handled = std::make_shared<bool>(false);
    // GLib dispatches ready callbacks of one priority in the order they were added.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
            *static_cast<std::shared_ptr<bool>*>(data)->get() = true;
            return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<bool>(handled), [](gpointer data) { delete static_cast<std::shared_ptr<bool>*>(data); });
    return waitUntil([&] { return *handled; });
}

bool syncApplicationDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    // The request goes behind what the toolkit has queued on the connection and flushes it.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return xcb_connection_has_error(connection) == 0;
}

void endApplication() {
    delete gApplication;
    gApplication = nullptr;
}

}  // namespace corvane::test
