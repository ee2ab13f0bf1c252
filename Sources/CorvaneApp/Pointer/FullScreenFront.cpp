/*
 * Answers questions about the window in front: whether it is ours, whether it fills a screen,
 * whether its application plays video, and what to call it. Window facts come from the desktop
 * pointer and are read anew at each call; without a desktop or a front window the answers are
 * false or "-". For video, the inhibitors from the given source are restated as assertions,
 * matched to the front process through its chain of parents, and judged by `VideoInFront`. The
 * functions at the end build the inhibitor sources and the parent lookup that the constructor
 * takes.
 */
#include "CorvaneApp/Pointer/FullScreenFront.hpp"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <set>

#include "Island/FrontVideo.hpp"

namespace corvane {

// `desktop` and `inhibitors` may be null or empty, which turns the answers negative. `parentOf`
// must be callable, since `chainOf` calls it without a test.
FullScreenFront::FullScreenFront(DesktopPointer* desktop, InhibitorSource inhibitors, ParentOf parentOf)
    : desktop_(desktop), inhibitors_(std::move(inhibitors)), parentOf_(std::move(parentOf)) {}

bool FullScreenFront::frontIsUs() {
    if (!desktop_) return false;
    const auto front = desktop_->frontWindow();
    // A front window that names no process compares unequal here, so it counts as not ours.
    return front && front->pid == ::getpid();
}

// Tries the windows of the process until one fills the screen, so the one that does need not be
// the one in front.
bool FullScreenFront::windowFills(const QRect& screen, pid_t pid, const std::vector<DesktopPointer::Window>& windows) {
    const IslandRect s{double(screen.x()), double(screen.y()), double(screen.width()), double(screen.height())};
    for (const auto& w : windows) {
        if (w.pid != pid) continue;
        const IslandRect frame{double(w.frame.x()), double(w.frame.y()), double(w.frame.width()),
                               double(w.frame.height())};
        // Linux screens have no camera band.
        if (FullScreenWindow::fills(frame, s, 0)) return true;
    }
    return false;
}

bool FullScreenFront::isFullScreen(const QRect& screen) {
    if (!desktop_) return false;
    const auto front = desktop_->frontWindow();
    if (!front) return false;
    // While `trusted_` is unset, the window's own full-screen flag is not consulted and geometry
    // decides. A front window without a process id then counts as not full screen.
    if (!trusted_) return front->pid && windowFills(screen, *front->pid, desktop_->windowList());
    if (!front->fullScreen) return false;
    // The flag does not say which screen is filled, so the window's corner decides. The one-pixel
    // step inwards tolerates a slight overhang: a frame at (1919, -1) tests (1920, 0) and still
    // belongs to the screen that starts there.
    return screen.contains(front->frame.topLeft() + QPoint(1, 1));
}

// Lists the process first, then its parents, up to and including process 1: for 4200 started by
// 3100 under process 1, the chain is 4200, 3100, 1. A parent that cannot be read ends the chain
// early, and what was gathered is kept.
std::vector<int32_t> FullScreenFront::chainOf(pid_t pid) const {
    std::vector<int32_t> chain;
    std::optional<pid_t> current = pid;
    // The limit of 64 entries ends the walk even if the lookup were to run in a circle. A parent
    // of 0 is no process to list and ends it too.
    while (current && *current > 0 && chain.size() < 64) {
        chain.push_back(int32_t(*current));
        if (*current == 1) break;
        current = parentOf_(*current);
    }
    return chain;
}

bool FullScreenFront::playsVideo() {
    if (!desktop_ || !inhibitors_) return false;
    const auto front = desktop_->frontWindow();
    if (!front || !front->pid) return false;
    const auto list = inhibitors_();
    // No answer from the source counts as no video.
    if (!list) return false;
    const std::vector<int32_t> chain = chainOf(*front->pid);
    const std::vector<int32_t> own = chainOf(::getpid());
    // Our own process, first in its chain, is left out so that only its ancestors remain.
    // `actsFor` gets them beside the front chain because the two chains can share entries, such as
    // process 1.
    const std::set<int32_t> ownAncestors(own.begin() + (own.empty() ? 0 : 1), own.end());
    // Filled at most once per call, and only when a lock without a process turns up, which spares
    // the /proc lookup otherwise.
    std::optional<std::string> executable;
    std::vector<VideoInFront::ScreenLock> locks;
    for (const Inhibitor& inhibitor : *list) {
        pid_t holder = inhibitor.pid;
        // Corvane's own locks keep the machine awake for the person, not for a video.
        if (holder > 0 && holder == ownProcess_) continue;
        if (holder <= 0) {
            // The session manager names no process: its lock counts only when it names the
            // front application, and then as held by the front process.
            if (!executable) executable = executableOf(*front->pid);
            if (!sessionLockIsFront(inhibitor, *front, *executable)) continue;
            holder = *front->pid;
        }
        // The inhibitor becomes a set of named values, the form `VideoInFront` reads. `what` can
        // hold several words, as in "sleep:idle", so the word is searched for within it rather
        // than compared whole.
        VideoInFront::Assertion assertion{{"AssertPID", static_cast<long long>(holder)}};
        // An idle lock keeps the display awake; sleep and shutdown locks only keep the machine up.
        if (inhibitor.what.find("idle") != std::string::npos)
            assertion["AssertType"] = std::string("PreventUserIdleDisplaySleep");
        // The holder may be another process than the front one, such as a helper. Naming the front
        // process here ties such a lock to it.
        if (VideoInFront::actsFor(int32_t(holder), chain, ownAncestors))
            assertion["AssertionOnBehalfOfPID"] = static_cast<long long>(*front->pid);
        if (auto lock = VideoInFront::lock(assertion)) locks.push_back(*lock);
    }
    return VideoInFront::isPlaying(int32_t(*front->pid), locks);
}

// A match on the window is enough by itself. Otherwise the application id decides, without its
// ".desktop" ending and regardless of case: "Player.desktop" matches a front window or an
// executable named "player".
bool FullScreenFront::sessionLockIsFront(const Inhibitor& inhibitor, const DesktopPointer::Window& front,
                                         const std::string& executable) {
    // Zero means that the inhibitor names no window, so it must not match a front window whose id
    // is zero.
    if (inhibitor.window != 0 && inhibitor.window == front.id) return true;
    QString id = QString::fromStdString(inhibitor.appId);
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    // Tested after the ending is cut, so an id of just ".desktop" is refused as well.
    if (id.isEmpty()) return false;
    const auto same = [&id](const std::string& name) {
        return !name.empty() && id.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0;
    };
    return same(front.appId) || same(executable);
}

// Gives the file name of the program without its directory, or an empty string when the link
// cannot be read, as for a process that has ended.
std::string FullScreenFront::executableOf(pid_t pid) {
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    return exe.isEmpty() ? std::string() : QFileInfo(exe).fileName().toStdString();
}

// Prefers the window's application id, then the executable's name, and gives "-" when neither is
// known.
std::string FullScreenFront::frontName() {
    if (!desktop_) return "-";
    const auto front = desktop_->frontWindow();
    if (!front) return "-";
    if (!front->appId.empty()) return front->appId;
    if (!front->pid) return "-";
    const std::string executable = executableOf(*front->pid);
    return executable.empty() ? "-" : executable;
}

FullScreenFront::InhibitorSource FullScreenFront::logind() {
    return []() -> std::optional<std::vector<Inhibitor>> {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
        // Blocks the calling thread for up to one second.
        const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 1000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        const auto argument = reply.arguments().front().value<QDBusArgument>();
        // The reads below fit only this layout: an array of structures with four strings and two
        // unsigned integers each. Any other reply is treated as no answer.
        if (argument.currentSignature() != QLatin1String("a(ssssuu)")) return std::nullopt;
        std::vector<Inhibitor> out;
        argument.beginArray();
        while (!argument.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            argument.beginStructure();
            // The fields must be read in the order of the signature, so `why`, `mode` and `uid`
            // are read only to reach the process id.
            argument >> what >> who >> why >> mode >> uid >> pid;
            argument.endStructure();
            // Application id and window keep their defaults, as logind identifies a holder by its
            // process.
            out.push_back({what.toStdString(), who.toStdString(), pid_t(pid)});
        }
        argument.endArray();
        return out;
    };
}

FullScreenFront::InhibitorSource FullScreenFront::sessionManager() {
    return []() -> std::optional<std::vector<Inhibitor>> {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return std::nullopt;
        const QString service = QStringLiteral("org.gnome.SessionManager");
        // A session manager that does not answer at once is not waited for: this runs on the
        // main thread.
        constexpr int patience = 250;
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/SessionManager"), service,
                                                    QStringLiteral("GetInhibitors")),
                     QDBus::Block, patience);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        const auto paths = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().front());
        // Each question is a blocking call with its own time limit, so the total wait grows with
        // the number of inhibitors.
        const auto ask = [&](const QDBusObjectPath& path, const char* member) -> std::optional<QVariant> {
            const QDBusMessage answer = bus.call(
                QDBusMessage::createMethodCall(
                    service, path.path(), QStringLiteral("org.gnome.SessionManager.Inhibitor"), QLatin1String(member)),
                QDBus::Block, patience);
            if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return std::nullopt;
            return answer.arguments().front();
        };
        // The flag bits of the session manager's Inhibit call.
        static constexpr std::pair<uint, const char*> kinds[] = {
            {1, "logout"}, {2, "switch-user"}, {4, "suspend"}, {8, "idle"}, {16, "automount"}};
        std::vector<Inhibitor> out;
        for (const QDBusObjectPath& path : paths) {
            const auto flags = ask(path, "GetFlags");
            if (!flags) continue;  // gone since the list was made
            Inhibitor inhibitor;
            // Builds the same colon-separated form that logind uses: flags of 12 hold 4 and 8 and
            // give "suspend:idle".
            for (const auto& [bit, word] : kinds) {
                if (!(flags->toUInt() & bit)) continue;
                if (!inhibitor.what.empty()) inhibitor.what += ':';
                inhibitor.what += word;
            }
            // A question that fails leaves its field at the default, and the inhibitor is still
            // listed, so `sessionLockIsFront` can go by the other field.
            if (const auto appId = ask(path, "GetAppId")) inhibitor.appId = appId->toString().toStdString();
            if (const auto window = ask(path, "GetToplevelXid")) inhibitor.window = window->toUInt();
            inhibitor.who = inhibitor.appId;
            out.push_back(std::move(inhibitor));
        }
        return out;
    };
}

// Asks both sources and joins their lists, first before second, without removing duplicates. One
// that is empty or gives no answer leaves the other's list to stand alone; the result is nullopt
// only when both fail.
FullScreenFront::InhibitorSource FullScreenFront::together(InhibitorSource first, InhibitorSource second) {
    return [first = std::move(first), second = std::move(second)]() -> std::optional<std::vector<Inhibitor>> {
        auto all = first ? first() : std::nullopt;
        auto more = second ? second() : std::nullopt;
        if (!all) return more;
        if (more) all->insert(all->end(), more->begin(), more->end());
        return all;
    };
}

FullScreenFront::ParentOf FullScreenFront::procParent() {
    return [](pid_t pid) -> std::optional<pid_t> {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray line = stat.readAll();
        // The command name may hold spaces and parentheses: the fields start after the last ')'.
        const int close = line.lastIndexOf(')');
        if (close < 0) return std::nullopt;
        // Skipping two characters passes the parenthesis and the space after it. From "4200 (my
        // (odd) app) S 3100 ..." the fields are then "S", "3100" and so on, which puts the parent
        // at index 1.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 2) return std::nullopt;
        bool ok = false;
        const int parent = fields[1].toInt(&ok);
        if (!ok) return std::nullopt;
        return pid_t(parent);
    };
}

}  // namespace corvane
