/*
 * Provides an application without a screen and turns the event loop by hand for tests that wait.
 * Both waits work in short rounds on the calling thread: dispatch events for up to 20 ms, then
 * sleep 5 ms so that an idle wait does not take a whole processor.
 */
#include "Support/Services/AppShellTestSupport.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>

namespace corvane::test {

void ensureOffscreenApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Nothing here may reach the desktop of whoever runs the tests (window activation included).
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // QApplication keeps referring to argc and argv for as long as it lives, so they must outlast
    // this call. The application itself is never deleted here.
    static int argc = 1;
    static char name[] = "AppShellTests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // One last look at the deadline counts a condition that came true since the loop's check.
        // With a timeout of 0 the condition is evaluated twice and no events run.
        if (clock.elapsed() >= timeout.count()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

}  // namespace corvane::test
