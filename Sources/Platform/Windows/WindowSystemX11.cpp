/*
 * Answers window queries and requests by speaking EWMH to the X server. Each query or request on
 * X11WindowSystem takes mutex_, then calls open(), which connects on first use; the private
 * helpers rely on both. Single properties are read through small Xlib wrappers that turn an absent
 * or unexpected property into an empty result, while clientWindows() batches its reads over XCB.
 * Activating, placing and raising send a client message to the root window when _NET_SUPPORTED
 * lists it, else call Xlib directly. A process-wide handler swallows errors on adopted displays,
 * so a vanished window shows as a failed read.
 */
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "Platform/Windows/WindowSystem.hpp"
#include "Platform/Windows/X11Errors.hpp"

namespace corvane {

namespace {

// Asks the server which process made the client that made `window`; the request's element type
// is taken from XRes's own declaration.
template <typename Wanted, typename Value>
Status askClientProcess(Display* display, ::Window window, Status (*query)(Display*, long, Wanted*, long*, Value**),
                        long* count, Value** values) {
    // Asks for one client and only for its process id. On success the caller owns `values` and has
    // to release them with XResClientIdsDestroy().
    Wanted wanted{window, XRES_CLIENT_ID_PID_MASK};
    return query(display, 1, &wanted, count, values);
}

}  // namespace

namespace {

// Xlib's default error handler ends the process; a window that vanished between listing and
// reading is ordinary here. Errors on our own connections are ignored, others go to the handler
// that was installed before.
std::mutex handlerMutex;
// Xlib has one error handler per process, so this set and the two values below are shared by every
// connection; handlerMutex guards the changes.
std::set<Display*> ownDisplays;
XErrorHandler previousHandler = nullptr;
bool handlerInstalled = false;

int ignoreOwnErrors(Display* display, XErrorEvent* event) {
    {
        // The lock ends with this block: the previous handler is foreign code, and if it came back
        // to adoptDisplay() or releaseDisplay() while the mutex was held, it would deadlock.
        std::lock_guard lock(handlerMutex);
        if (ownDisplays.contains(display)) return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

void adoptDisplay(Display* display) {
    std::lock_guard lock(handlerMutex);
    ownDisplays.insert(display);
    // Installed once only. A second XSetErrorHandler() would return ignoreOwnErrors itself as the
    // previous handler, and a foreign error would then recurse without end.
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
            // Closing still talks to the server and can raise errors, so the display leaves the
            // set only afterwards. releaseDisplay() uses the old pointer just as a key.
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
        return describeAll(windowList(DefaultRootWindow(display_), atom("_NET_CLIENT_LIST")));
    }

    std::optional<WindowId> activeWindow() override {
        std::lock_guard lock(mutex_);
        if (!open()) return std::nullopt;
        auto list = windowList(DefaultRootWindow(display_), atom("_NET_ACTIVE_WINDOW"));
        if (list.empty() || list.front() == 0) return std::nullopt;
        return list.front();
    }

    // Looks for a _NET_WM_PID from the owner window upwards, and asks the XRes extension only when
    // no window on the way has one. The two differ in who answers: the property is what the client
    // wrote, XRes what the server knows.
    std::optional<pid_t> clipboardOwnerProcess() override {
        std::lock_guard lock(mutex_);
        if (!open()) return std::nullopt;
        const ::Window owner = XGetSelectionOwner(display_, atom("CLIPBOARD"));
        if (owner == None) return std::nullopt;
        // Toolkits own the selection from a hidden window; the pid is on it or on its top level.
        for (::Window window = owner; window != None;) {
            if (auto pid = cardinal(window, atom("_NET_WM_PID")); pid && *pid > 0) return static_cast<pid_t>(*pid);
            ::Window root = None, parent = None;
            ::Window* children = nullptr;
            unsigned int count = 0;
            // Fails when the window is gone, in which case XRes is still asked about the owner.
            // Xlib allocates the child list although only the parent is wanted here.
            if (!XQueryTree(display_, window, &root, &parent, &children, &count)) break;
            if (children) XFree(children);
            if (parent == root) break;
            window = parent;
        }
        int eventBase = 0, errorBase = 0;
        if (!XResQueryExtension(display_, &eventBase, &errorBase)) return std::nullopt;
        long count = 0;
        XResClientIdValue* values = nullptr;
        std::optional<pid_t> result;
        if (askClientProcess(display_, owner, XResQueryClientIds, &count, &values) == Success) {
            for (long i = 0; i < count && !result; ++i) {
                // Gives -1 for a record that is not a process id, hence the check for a positive
                // value.
                const pid_t pid = XResGetClientPid(&values[i]);
                if (pid > 0) result = pid;
            }
            XResClientIdsDestroy(count, values);
        }
        return result;
    }

    // True means that the window exists and the request was sent, not that the window got the
    // focus: the window manager decides that in its own time.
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
        // Sends the buffered requests and waits until the server has processed them; otherwise
        // they could sit in Xlib's buffer until the next call.
        XSync(display_, False);
        return true;
    }

    bool isTrusted() override {
        std::lock_guard lock(mutex_);
        if (!open()) return false;
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(display_, &event, &error, &major, &minor);
    }

    std::optional<Window> window(WindowId id) override {
        std::lock_guard lock(mutex_);
        if (!open() || id == 0) return std::nullopt;
        XWindowAttributes attributes;
        // describe() cannot tell a vanished window from one without properties, so existence is
        // settled here first.
        if (!XGetWindowAttributes(display_, id, &attributes)) return std::nullopt;
        return describe(id);
    }

    std::optional<Frame> frame(WindowId id) override {
        std::lock_guard lock(mutex_);
        if (!open() || id == 0) return std::nullopt;
        return outerFrame(id);
    }

    bool isFullScreen(WindowId id) override {
        std::lock_guard lock(mutex_);
        if (!open() || id == 0) return false;
        auto states = atoms(id, atom("_NET_WM_STATE"));
        return std::find(states.begin(), states.end(), atom("_NET_WM_STATE_FULLSCREEN")) != states.end();
    }

    // Works in four steps: leave the maximised state, clear old events, send the request, wait for
    // the frame to settle. The event selection made at the start is undone at the end. The result
    // is read back from the server, so it can differ from `target` when the window manager or the
    // application insists on another size.
    std::optional<Frame> moveResize(WindowId id, const Frame& target) override {
        std::lock_guard lock(mutex_);
        if (!open() || id == 0) return std::nullopt;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, id, &attributes)) return std::nullopt;
        // ConfigureNotify events, on which awaitSettled() bases its timing, only arrive once this
        // mask is selected, so it comes before the first request.
        XSelectInput(display_, id, StructureNotifyMask);
        const Atom vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        const Atom horizontal = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        auto maximised = [&] {
            auto states = atoms(id, atom("_NET_WM_STATE"));
            return std::find(states.begin(), states.end(), vertical) != states.end() ||
                   std::find(states.begin(), states.end(), horizontal) != states.end();
        };
        if (maximised()) {
            sendToRoot(id, atom("_NET_WM_STATE"), {0 /* remove */, long(vertical), long(horizontal), 2, 0});
            XFlush(display_);
            // A normal window wears its full decoration again, so its extents are read only once
            // the window manager has let go of the maximised state and size. The window's own
            // size tells: openbox moves the frame, then sets the new extents, then shrinks the
            // window, so a frame that has moved may still carry the maximised extents.
            awaitSettled(id, std::chrono::milliseconds(2000), [&] {
                XWindowAttributes now;
                return !maximised() && XGetWindowAttributes(display_, id, &now) &&
                       (now.width != attributes.width || now.height != attributes.height);
            });
        }
        // What the window manager sent before this request must not pass for its answer to it.
        XSync(display_, False);
        XEvent dropped;
        while (XCheckTypedWindowEvent(display_, id, ConfigureNotify, &dropped)) {
        }
        // Taken after the maximised state has been dealt with, so that leaving it does not count
        // as a move in the wait below.
        const auto before = outerFrame(id);
        const Extents e = extents(id);
        // `target` is the outer frame, while the request carries the size of the client area. With
        // left, right and bottom borders of 4 and a title bar of 24, an outer 800 x 600 asks for
        // 792 x 572. The minimum of 1 is there because X refuses a window of size 0.
        const long width = std::max(1, target.width - e.left - e.right);
        const long height = std::max(1, target.height - e.top - e.bottom);
        if (supports(atom("_NET_MOVERESIZE_WINDOW"))) {
            // North-west gravity: x and y place the frame's outer top-left corner; the flags say x,
            // y, width and height are given and that the request comes from a pager-like tool.
            const long flags = NorthWestGravity | (0xf << 8) | (2 << 12);
            // NorthWestGravity is 1, so the flags add up to 0x1 + 0xf00 + 0x2000 = 0x2f01.
            sendToRoot(id, atom("_NET_MOVERESIZE_WINDOW"), {flags, target.x, target.y, width, height});
        } else {
            XMoveResizeWindow(display_, id, target.x, target.y, unsigned(width), unsigned(height));
        }
        XFlush(display_);
        // The exact frame ends the wait at once. A window that moved but took another size, such
        // as a terminal rounding to whole characters, ends it after a quiet moment; one that does
        // not react uses up the limit.
        awaitSettled(
            id, std::chrono::milliseconds(1500), [&] { return outerFrame(id) == target; },
            [&] { return outerFrame(id) != before; });
        // Once the mask is cleared and the connection synchronised, no further structure events
        // come for this window, so emptying the queue here leaves nothing behind for a later call
        // to mistake for its own.
        XSelectInput(display_, id, NoEventMask);
        XSync(display_, False);
        while (XCheckWindowEvent(display_, id, StructureNotifyMask, &dropped)) {
        }
        return outerFrame(id);
    }

    std::vector<Stacked> stacking() override {
        std::lock_guard lock(mutex_);
        std::vector<Stacked> out;
        if (!open()) return out;
        auto list = windowList(DefaultRootWindow(display_), atom("_NET_CLIENT_LIST_STACKING"));
        // The property lists the windows bottom to top, while the result is promised front to
        // back.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            auto f = outerFrame(*it);
            if (!f) continue;
            Stacked entry;
            entry.id = *it;
            if (auto pid = cardinal(*it, atom("_NET_WM_PID")); pid && *pid > 0) entry.pid = static_cast<pid_t>(*pid);
            auto types = atoms(*it, atom("_NET_WM_WINDOW_TYPE"));
            if (!types.empty()) {
                if (char* name = XGetAtomName(display_, types.front())) {
                    entry.type = name;
                    XFree(name);
                }
            } else {
                // Without the property a managed window is a normal one, or a dialog when it is
                // transient for another (EWMH).
                ::Window owner = 0;
                entry.type = XGetTransientForHint(display_, *it, &owner) ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                                         : "_NET_WM_WINDOW_TYPE_NORMAL";
            }
            entry.frame = *f;
            out.push_back(std::move(entry));
        }
        return out;
    }

    bool raise(WindowId id) override {
        std::lock_guard lock(mutex_);
        if (!open() || id == 0) return false;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, id, &attributes)) return false;
        // The fields are the source (2, pager-like), the sibling and the stacking mode. Without
        // support for the message the window is raised directly.
        if (supports(atom("_NET_RESTACK_WINDOW")))
            sendToRoot(id, atom("_NET_RESTACK_WINDOW"), {2, 0 /* no sibling */, Above, 0, 0});
        else
            XRaiseWindow(display_, id);
        XSync(display_, False);
        return true;
    }

private:
    // The order of the fields is that of _NET_FRAME_EXTENTS, which extents() relies on when it
    // fills them from the array.
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };

    // Reads one window with Xlib. describeAll() has to give the same result for the same window,
    // so a change here belongs there too.
    Window describe(WindowId id) {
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
        window.appId = utf8(id, atom("_GTK_APPLICATION_ID"));
        return window;
    }

    // What describe() reads, for many windows at once: every window's properties are asked
    // before the first answer is read, one round trip to the server for the whole list rather
    // than five per window (the call watch reads the list every second).
    std::vector<Window> describeAll(const std::vector<WindowId>& ids) {
        // This is the connection that display_ itself uses, so atoms interned through Xlib are
        // valid here, and it is closed with the display, never on its own.
        xcb_connection_t* connection = XGetXCBConnection(display_);
        const xcb_atom_t pid = atom("_NET_WM_PID"), netName = atom("_NET_WM_NAME"), utf8String = atom("UTF8_STRING"),
                         appId = atom("_GTK_APPLICATION_ID");
        struct Asked {
            xcb_get_property_cookie_t pid, wmClass, netName, name, appId;
        };
        std::vector<Asked> asked;
        asked.reserve(ids.size());
        const auto ask = [connection](WindowId id, xcb_atom_t property, xcb_atom_t type, uint32_t length) {
            // Only queues the request and returns at once. The length counts units of four bytes:
            // 1024 allows 4096 bytes.
            return xcb_get_property(connection, 0, xcb_window_t(id), property, type, 0, length);
        };
        // The same types and lengths as Xlib's readers ask for (XGetClassHint, XFetchName).
        for (WindowId id : ids)
            asked.push_back({ask(id, pid, XCB_ATOM_CARDINAL, 1), ask(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 1024),
                             ask(id, netName, utf8String, 1024), ask(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8192),
                             ask(id, appId, XCB_GET_PROPERTY_TYPE_ANY, 1024)});
        // A window gone meanwhile answers with errors, which are only dropped: it reads as one
        // without properties, as describe() gives it.
        const auto answer = [connection](xcb_get_property_cookie_t cookie) {
            xcb_generic_error_t* error = nullptr;
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(connection, cookie, &error), &std::free);
            std::free(error);
            return reply;
        };
        const auto bytes = [](const xcb_get_property_reply_t* reply, xcb_atom_t type) -> std::optional<std::string> {
            if (!reply || reply->format != 8 || (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type))
                return std::nullopt;
            return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                               std::size_t(xcb_get_property_value_length(reply)));
        };
        std::vector<Window> out;
        out.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Window window;
            window.id = ids[i];
            // XCB delivers the value as it travels, in four bytes, unlike Xlib, which widens it to
            // unsigned long; hence the length check and the 32-bit copy.
            if (const auto reply = answer(asked[i].pid); reply && reply->type == XCB_ATOM_CARDINAL &&
                                                         reply->format == 32 &&
                                                         xcb_get_property_value_length(reply.get()) == 4) {
                uint32_t value = 0;
                std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
                if (value > 0) window.pid = static_cast<pid_t>(value);
            }
            // WM_CLASS holds the instance and the class, each ended by a NUL.
            if (const auto wmClass = bytes(answer(asked[i].wmClass).get(), XCB_ATOM_STRING)) {
                // For "xterm\0XTerm\0" the first NUL is at 5: the instance is "xterm", and the
                // class runs from 6 up to the next NUL, "XTerm".
                const std::size_t end = wmClass->find('\0');
                window.instanceName = wmClass->substr(0, end);
                if (end != std::string::npos) window.className = std::string(wmClass->c_str() + end + 1);
            }
            const auto title = bytes(answer(asked[i].netName).get(), utf8String);
            // Fetched even when `title` will do, since a reply that is not collected stays in
            // XCB's memory.
            const auto name = bytes(answer(asked[i].name).get(), XCB_ATOM_STRING);
            if (title && !title->empty())
                window.title = *title;
            else if (name)
                window.title = name->substr(0, name->find('\0'));
            window.appId = bytes(answer(asked[i].appId).get(), XCB_GET_PROPERTY_TYPE_ANY).value_or("");
            out.push_back(std::move(window));
        }
        return out;
    }

    Extents extents(WindowId id) {
        // Stays all zero when the property is missing or malformed; the outer frame is then the
        // same as the client area.
        Extents out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, id, atom("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && type == XA_CARDINAL && format == 32 && count == 4) {
            auto* v = reinterpret_cast<unsigned long*>(data);
            out = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
        }
        if (data) XFree(data);
        return out;
    }

    std::optional<Frame> outerFrame(WindowId id) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, id, &attributes)) return std::nullopt;
        int x = 0, y = 0;
        ::Window child = 0;
        // The position in the attributes is relative to the parent, often the window manager's
        // frame window, so the client's corner is translated to root coordinates.
        if (!XTranslateCoordinates(display_, id, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
            return std::nullopt;
        const Extents e = extents(id);
        // A client area of 792 x 572 at (104, 224) with extents 4, 4, 24, 4 gives the frame 800 x
        // 600 at (100, 200).
        return Frame{x - e.left, y - e.top, attributes.width + e.left + e.right, attributes.height + e.top + e.bottom};
    }

    std::vector<Atom> atoms(WindowId id, Atom property) {
        std::vector<Atom> out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, id, property, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data && type == XA_ATOM && format == 32) {
            auto* v = reinterpret_cast<Atom*>(data);
            out.assign(v, v + count);
        }
        if (data) XFree(data);
        return out;
    }

    void sendToRoot(WindowId id, Atom message, std::array<long, 5> values) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.send_event = True;
        event.xclient.display = display_;
        event.xclient.window = id;
        event.xclient.message_type = message;
        event.xclient.format = 32;
        for (std::size_t i = 0; i < values.size(); ++i) event.xclient.data.l[i] = values[i];
        // Sent to the root window with these two masks, the event reaches the window manager,
        // which selects for them there; `id` in the event says which window is meant.
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }

    // Waits for the window manager's answer to a request: until `reached` holds or, for an answer
    // that is not the one asked for (an application keeping a size of its own), until `moved` holds
    // and no ConfigureNotify has come for a moment; at most `limit` in all. The state is read from
    // the server rather than taken from the events, since a busy window manager may answer late
    // and in several steps.
    void awaitSettled(WindowId id, std::chrono::milliseconds limit, const std::function<bool()>& reached,
                      const std::function<bool()>& moved = {}) {
        using Clock = std::chrono::steady_clock;
        constexpr auto quiet = std::chrono::milliseconds(100);
        const auto deadline = Clock::now() + limit;
        auto lastConfigure = Clock::now();
        while (true) {
            XEvent event;
            while (XCheckTypedWindowEvent(display_, id, ConfigureNotify, &event)) lastConfigure = Clock::now();
            // Checked before the deadline, so the state is looked at once more after the last
            // sleep.
            if (reached()) return;
            const auto now = Clock::now();
            if (now >= deadline) return;
            // The cheap tests come first, since moved() asks the server. With the last event at 60
            // ms this can return from 160 ms on; without `moved` only `reached` or the limit ends
            // the wait.
            if (moved && now - lastConfigure >= quiet && moved()) return;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            // Sleeps until the server sends something, but 20 ms at most, because a change may
            // show in the properties without a ConfigureNotify.
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<long>(left.count(), 20)));
            XEventsQueued(display_, QueuedAfterReading);
        }
    }

    // Connects on first use; a failed attempt is remembered and not repeated for this object. The
    // caller holds mutex_.
    bool open() {
        if (display_) return true;
        if (triedAndFailed_) return false;
        display_ = XOpenDisplay(displayName_ ? displayName_->c_str() : nullptr);
        if (!display_) {
            triedAndFailed_ = true;
            return false;
        }
        // Comes before any request of ours, so that no error on the new connection can reach
        // Xlib's default handler.
        adoptDisplay(display_);
        return true;
    }

    // False creates a name the server does not know yet, so a feature nobody uses gives an atom
    // that just matches nothing.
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
        // For a property of another type Xlib still returns Success and reports the actual type,
        // so success alone does not prove that there is a list.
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

    std::string utf8(::Window owner, Atom property) {
        std::string out;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, owner, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 8)
            out.assign(reinterpret_cast<char*>(data), count);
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
        // WM_NAME is only the fallback, for windows without a UTF-8 title or with an empty one.
        if (!out.empty()) return out;
        char* name = nullptr;
        if (XFetchName(display_, owner, &name) && name) {
            out = name;
            XFree(name);
        }
        return out;
    }

    // Read afresh each time, so a window manager started or replaced meanwhile is noticed. Without
    // the property nothing counts as supported and callers use plain Xlib requests.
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
    // Not recursive: a public method that called another while holding it would deadlock, so
    // shared work belongs in the private helpers, which do not lock.
    std::mutex mutex_;
    Display* display_ = nullptr;
    bool triedAndFailed_ = false;
};

}  // namespace

std::unique_ptr<WindowSystem> WindowSystem::makeDefault() { return std::make_unique<X11WindowSystem>(std::nullopt); }

std::unique_ptr<WindowSystem> WindowSystem::forDisplay(const std::string& displayName) {
    return std::make_unique<X11WindowSystem>(displayName);
}

// `display` has to be a Display*. From here until the release, errors on it are dropped instead of
// reaching the previous handler.
void ignoreX11ErrorsOn(void* display) { adoptDisplay(static_cast<Display*>(display)); }
void stopIgnoringX11ErrorsOn(void* display) { releaseDisplay(static_cast<Display*>(display)); }

}  // namespace corvane
