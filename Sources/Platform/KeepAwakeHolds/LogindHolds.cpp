/*
 * Turns a keep-awake request into a blocking logind lock and keeps the descriptor that stands for
 * it in a map by id. Both functions share one state, which lives as long as either of them.
 * `create` takes the logind lock first and fails without it; the screen saver steps of a display
 * hold come after and may fail without failing the hold. `release` finds the record by id and
 * undoes what it says was done.
 */
#include "Platform/KeepAwakeHolds/LogindHolds.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QGuiApplication>
#include <map>
#include <memory>

// Xlib after Qt: its macros break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace corvane {

namespace {

// Counts per call and blocks the caller, so a display hold can wait this long for logind and again
// for the screen saver.
constexpr int kAnswerWithin = 1000;  // milliseconds

struct Held {
    int fd = -1;
    // Empty when no screen saver gave a cookie; 0 would still be a cookie to give back.
    std::optional<uint32_t> screenSaverCookie;
    bool suspendedSaver = false;
};

Display* x11Display() {
    // Null without a GUI application or when Qt does not run on X11; the X steps are then skipped.
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The desktop's screen saver over D-Bus, where one answers on the session bus.
std::optional<uint32_t> inhibitScreenSaver(const QDBusConnection& session, const QString& name) {
    // Asked first because a call to a name without an owner can make the bus start a service.
    if (!session.isConnected() || !session.interface() ||
        !session.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ScreenSaver")).value())
        return std::nullopt;
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    call << QStringLiteral("Corvane") << name;
    const QDBusMessage reply = session.call(call, QDBus::Block, kAnswerWithin);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first().toUInt();
}

void uninhibitScreenSaver(const QDBusConnection& session, uint32_t cookie) {
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
    call << cookie;
    session.call(call, QDBus::Block, kAnswerWithin);
}

}  // namespace

KeepAwakeHolds logindHolds(const QDBusConnection& system, const QDBusConnection& session) {
    struct State {
        QDBusConnection system;
        QDBusConnection session;
        std::map<uint32_t, Held> held;
        uint32_t next = 0;
        int saverSuspensions = 0;
    };
    auto state = std::make_shared<State>(State{system, session, {}, 0, 0});

    KeepAwakeHolds holds;
    holds.create = [state](KeepAwakeHolds::Kind kind, const std::string& name) -> std::pair<int32_t, uint32_t> {
        if (!state->system.isConnected()) return {1, 0};
        auto call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        const QString why = QString::fromStdString(name);
        call << QStringLiteral("sleep:idle") << QStringLiteral("Corvane") << why << QStringLiteral("block");
        const QDBusMessage reply = state->system.call(call, QDBus::Block, kAnswerWithin);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            const QString error = reply.errorName();
            if (error == QStringLiteral("org.freedesktop.DBus.Error.NoReply") ||
                error == QStringLiteral("org.freedesktop.DBus.Error.Timeout"))
                return {3, 0};
            if (error == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
                error == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
                error == QStringLiteral("org.freedesktop.DBus.Error.Disconnected"))
                return {1, 0};
            return {2, 0};
        }
        // A reply without arguments yields an invalid descriptor here and ends as refused.
        const auto descriptor = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
        if (!descriptor.isValid()) return {2, 0};
        Held hold;
        // Qt closes its own descriptor with the reply, which would end the lock, so the hold keeps
        // a duplicate. Close-on-exec stops started programs from inheriting it and keeping the
        // lock after `release`.
        hold.fd = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
        if (hold.fd < 0) return {2, 0};
        if (kind == KeepAwakeHolds::Kind::displaySleep) {
            hold.screenSaverCookie = inhibitScreenSaver(state->session, why);
            if (Display* display = x11Display()) {
                int event = 0, error = 0;
                if (XScreenSaverQueryExtension(display, &event, &error)) {
                    // Counted across holds: with two, the first (0 to 1) suspends and the second
                    // does not; releasing one (2 to 1) changes nothing, the last (1 to 0) resumes.
                    if (state->saverSuspensions++ == 0) XScreenSaverSuspend(display, True);
                    XFlush(display);
                    hold.suspendedSaver = true;
                }
            }
        }
        // Counts up from 1, so 0 stays the id of a failed `create`.
        const uint32_t id = ++state->next;
        state->held.emplace(id, hold);
        return {0, id};
    };
    holds.release = [state](uint32_t id) -> int32_t {
        auto found = state->held.find(id);
        if (found == state->held.end()) return 2;
        const Held hold = found->second;
        // Erased before anything is undone, so a second release of the id answers 2 and cannot
        // close a descriptor number since reused.
        state->held.erase(found);
        if (hold.screenSaverCookie) uninhibitScreenSaver(state->session, *hold.screenSaverCookie);
        if (hold.suspendedSaver)
            if (Display* display = x11Display(); display && --state->saverSuspensions == 0) {
                XScreenSaverSuspend(display, False);
                XFlush(display);
            }
        // Ends the logind lock. The result tells of this close alone, not of the screen saver
        // calls.
        return ::close(hold.fd) == 0 ? 0 : 2;
    };
    return holds;
}

}  // namespace corvane
