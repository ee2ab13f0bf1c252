#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "Platform/Windows/WindowSystem.hpp"
#include "Platform/Windows/X11Errors.hpp"

namespace corvane {

namespace {

// Xlib's default error handler ends the process; a window that vanished between listing and
// reading is ordinary here. Errors on our own connections are ignored, others go to the handler
// that was installed before.
std::mutex handlerMutex;
std::set<Display*> ownDisplays;
XErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;

int ignoreOwnErrors(Display* display, XErrorEvent* event) {
    {
        std::lock_guard lock(handlerMutex);
        if (ownDisplays.contains(display)) return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void adoptDisplay(Display* display) {
    std::lock_guard lock(handlerMutex);
    ownDisplays.insert(display);
    if (!handlerInstalled) {
        previousHandler = XSetErrorHandler(ignoreOwnErrors);
        handlerInstalled = true;
    }
}

void releaseDisplay(Display* display) {
    std::lock_guard lock(handlerMutex);
    ownDisplays.erase(display);
}

class X11WindowSystem final : public WindowSystem {
public:
    explicit X11WindowSystem(std::optional<std::string> displayName) : displayName_(std::move(displayName)) {}
    ~X11WindowSystem() override {
        std::lock_guard lock(mutex_);
        if (display_) {
            XCloseDisplay(display_);
            releaseDisplay(display_);
        }
    }

    bool isAvailable() override {
        std::lock_guard lock(mutex_);
        return open();
    }

    std::vector<Window> clientWindows() override {
        std::lock_guard lock(mutex_);
        std::vector<Window> out;
        if (!open()) return out;
        for (auto id : windowList(DefaultRootWindow(display_), atom("_NET_CLIENT_LIST"))) {
            Window window;
            window.id = id;
            if (auto pid = cardinal(id, atom("_NET_WM_PID")); pid && *pid > 0) window.pid = static_cast<pid_t>(*pid);
            XClassHint hint{};
            if (XGetClassHint(display_, id, &hint)) {
                if (hint.res_name) window.instanceName = hint.res_name;
                if (hint.res_class) window.className = hint.res_class;
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
            }
            window.title = text(id);
            out.push_back(std::move(window));
        }
        return out;
    }

    std::optional<WindowId> activeWindow() override {
        std::lock_guard lock(mutex_);
        if (!open()) return std::nullopt;
        auto list = windowList(DefaultRootWindow(display_), atom("_NET_ACTIVE_WINDOW"));
        if (list.empty() || list.front() == 0) return std::nullopt;
        return list.front();
    }

    bool activate(WindowId window) override {
        std::lock_guard lock(mutex_);
        if (!open() || window == 0) return false;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes)) return false;
        ::Window root = DefaultRootWindow(display_);
        if (supports(atom("_NET_ACTIVE_WINDOW"))) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.serial = 0;
            event.xclient.send_event = True;
            event.xclient.display = display_;
            event.xclient.window = window;
            event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;  // the request comes from a pager-like tool: honoured at once
            event.xclient.data.l[1] = CurrentTime;
            event.xclient.data.l[2] = 0;
            XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            // No window manager that speaks EWMH: raise and focus the window ourselves.
            XMapRaised(display_, window);
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        }
        XSync(display_, False);
        return true;
    }

private:
    bool open() {
        if (display_) return true;
        if (triedAndFailed_) return false;
        display_ = XOpenDisplay(displayName_ ? displayName_->c_str() : nullptr);
        if (!display_) {
            triedAndFailed_ = true;
            return false;
        }
        adoptDisplay(display_);
        return true;
    }

    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    std::vector<WindowId> windowList(::Window owner, Atom property) {
        std::vector<WindowId> out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, owner, property, 0, 16384, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) != Success)
            return out;
        if (data && type == XA_WINDOW && format == 32) {
            auto* ids = reinterpret_cast<unsigned long*>(data);
            out.assign(ids, ids + count);
        }
        if (data) XFree(data);
        return out;
    }

    std::optional<unsigned long> cardinal(::Window owner, Atom property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> out;
        if (XGetWindowProperty(display_, owner, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) != Success)
            return out;
        if (data && type == XA_CARDINAL && format == 32 && count == 1) out = *reinterpret_cast<unsigned long*>(data);
        if (data) XFree(data);
        return out;
    }

    std::string text(::Window owner) {
        std::string out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, owner, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            out.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        if (!out.empty()) return out;
        char* name = nullptr;
        if (XFetchName(display_, owner, &name) && name) {
            out = name;
            XFree(name);
        }
        return out;
    }

    bool supports(Atom feature) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), atom("_NET_SUPPORTED"), 0, 16384, False, XA_ATOM,
                               &type, &format, &count, &after, &data) == Success &&
            data && type == XA_ATOM && format == 32) {
            auto* atoms = reinterpret_cast<unsigned long*>(data);
            found = std::find(atoms, atoms + count, feature) != atoms + count;
        }
        if (data) XFree(data);
        return found;
    }

    std::optional<std::string> displayName_;
    std::mutex mutex_;
    Display* display_ = nullptr;
    bool triedAndFailed_ = false;
};

}  // namespace

std::unique_ptr<WindowSystem> WindowSystem::makeDefault() { return std::make_unique<X11WindowSystem>(std::nullopt); }

std::unique_ptr<WindowSystem> WindowSystem::forDisplay(const std::string& displayName) {
    return std::make_unique<X11WindowSystem>(displayName);
}

void ignoreX11ErrorsOn(void* display) { adoptDisplay(static_cast<Display*>(display)); }
void stopIgnoringX11ErrorsOn(void* display) { releaseDisplay(static_cast<Display*>(display)); }

}  // namespace corvane
