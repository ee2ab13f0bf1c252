#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Pointer/DesktopPointer.hpp"

namespace corvane {

// Three readings of the front window that the island combines when it decides to step aside:
// whether it is Corvane's own, whether it fills a screen, and whether its process keeps the
// display awake (the sign of a video playing). Every failure reads as "no".
class FullScreenFront {
public:
    // A lock as logind or the session manager lists it. logind names the process that holds it;
    // the session manager names no process, only the application id and the top-level window the
    // application gave when it took the lock.
    struct Inhibitor {
        std::string what;  // "idle:sleep" …
        std::string who;
        pid_t pid = 0;
        std::string appId{};
        unsigned long window = 0;
    };
    using InhibitorSource = std::function<std::optional<std::vector<Inhibitor>>()>;
    // The parent of a process, none when it cannot be read.
    using ParentOf = std::function<std::optional<pid_t>(pid_t)>;

    explicit FullScreenFront(DesktopPointer* desktop, InhibitorSource inhibitors = everyInhibitor(),
                             ParentOf parentOf = procParent());

    // Whether the window manager is trusted to say which window is full screen. On X11 it always is.
    bool trusted() const { return trusted_; }
    void setInhibitors(InhibitorSource source) { inhibitors_ = std::move(source); }
    void setParentOf(ParentOf parentOf) { parentOf_ = std::move(parentOf); }
    // The process whose own idle locks never count (keep awake holds one): this program's.
    void setOwnProcess(pid_t pid) { ownProcess_ = pid; }
    void setTrusted(bool trusted) { trusted_ = trusted; }

    bool frontIsUs();
    // Trusted: the front window is full screen and its frame's top-left lies inside `screen`.
    // Otherwise some window of the front process fills the screen.
    bool isFullScreen(const QRect& screen);
    bool playsVideo();
    // The front window's application id, else its executable's base name; "-" without one.
    std::string frontName();

    // The untrusted reading over a window list: a window of `pid` that fills the screen.
    static bool windowFills(const QRect& screen, pid_t pid, const std::vector<DesktopPointer::Window>& windows);

    // logind's ListInhibitors on the system bus.
    static InhibitorSource logind();
    // The session manager's inhibitors (org.gnome.SessionManager GetInhibitors) on the session
    // bus; none where no session manager runs.
    static InhibitorSource sessionManager();
    // Both lists together; none only when neither answers.
    static InhibitorSource together(InhibitorSource first, InhibitorSource second);
    static InhibitorSource everyInhibitor() { return together(logind(), sessionManager()); }
    // Whether a lock the session manager lists was taken by the front window's application: its
    // window is the front window, or its application id (a desktop file name with or without
    // ".desktop") is the window's application id or its executable's name.
    static bool sessionLockIsFront(const Inhibitor& inhibitor, const DesktopPointer::Window& front,
                                   const std::string& executable);
    // /proc/<pid>/stat.
    static ParentOf procParent();

private:
    std::vector<int32_t> chainOf(pid_t pid) const;
    static std::string executableOf(pid_t pid);

    DesktopPointer* desktop_;
    InhibitorSource inhibitors_;
    ParentOf parentOf_;
    pid_t ownProcess_ = ::getpid();
    bool trusted_ = true;
};

}  // namespace corvane
