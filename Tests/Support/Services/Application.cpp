#include "Support/Services/Application.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QThreadPool>
#include <cstdlib>
#include <memory>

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

void endApplication() {
    delete gApplication;
    gApplication = nullptr;
}

}  // namespace corvane::test
