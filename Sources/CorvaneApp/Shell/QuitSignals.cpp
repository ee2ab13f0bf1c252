/*
 * Carries a termination signal from the handler to the event loop through a non-blocking pipe
 * whose two ends are file-level state, since a plain signal handler has no object to reach. The
 * constructor makes the pipe and its notifier, then installs the handler; each byte written wakes
 * drain() on the event loop, which runs the quit action. The destructor undoes this in reverse.
 */
#include "CorvaneApp/Shell/QuitSignals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <string>

#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

namespace {

std::atomic<int> writeEnd{-1};
int readEnd = -1;

void onQuitSignal(int signal) {
    // The interrupted code may be about to read errno, which the write below can change.
    int savedErrno = errno;
    // A quit at logout or shutdown asks no question (only an atomic store: safe here).
    QuitQuestion::noteSystemEnding();
    int fd = writeEnd.load();
    if (fd >= 0) {
        unsigned char number = static_cast<unsigned char>(signal);
        ssize_t ignored = ::write(fd, &number, 1);  // a full pipe already holds a pending quit
        (void)ignored;
    }
    errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> quit, QObject* parent) : QObject(parent), quit_(std::move(quit)) {
    if (!quit_) quit_ = [](int) { QCoreApplication::quit(); };
    // A second object leaves its notifier_ null, so its destructor returns early and the first
    // one's handlers and pipe stay in place.
    if (writeEnd.load() >= 0) {
        Log::app().error("quit signals are already handled by another object");
        return;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::app().error("cannot set up the quit signals; SIGTERM ends Corvane without its exit saves");
        return;
    }
    // Both ends and the notifier are ready before the handler is installed, so even the first
    // signal has somewhere to go.
    readEnd = ends[0];
    writeEnd.store(ends[1]);
    notifier_ = new QSocketNotifier(static_cast<qintptr>(readEnd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    int fd = writeEnd.exchange(-1);
    ::close(fd);
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number.
    delete notifier_;
    notifier_ = nullptr;
    ::close(readEnd);
    readEnd = -1;
}

// Reads until the pipe is empty, when the non-blocking read fails and ends the loop. Bytes 15 and
// 1 waiting together run quit_ twice, first for SIGTERM, then for SIGHUP.
void QuitSignals::drain() {
    unsigned char numbers[16];
    for (;;) {
        ssize_t got = ::read(readEnd, numbers, sizeof numbers);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i) {
            int signal = numbers[i];
            Log::app().notice(std::string("quitting on ") + (signal == SIGHUP ? "SIGHUP" : "SIGTERM"));
            quit_(signal);
        }
    }
}

}  // namespace corvane

#include "moc_QuitSignals.cpp"
