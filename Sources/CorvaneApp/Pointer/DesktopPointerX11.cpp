#include <QCursor>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <optional>

#include "CorvaneApp/Pointer/DesktopPointer.hpp"

// Xlib's macros (None, Bool, Status …) would clash with Qt's headers, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcbext.h>

namespace corvane {

namespace {

class DesktopPointerX11 final : public DesktopPointer {
public:
    DesktopPointerX11(Display* display, int xiOpcode, int fixesEvent, QObject* parent)
        : DesktopPointer(parent), display_(display), xiOpcode_(xiOpcode), fixesEvent_(fixesEvent) {
        root_ = DefaultRootWindow(display_);
        xdndSelection_ = atom("XdndSelection");
        activeWindow_ = atom("_NET_ACTIVE_WINDOW");
        currentDesktop_ = atom("_NET_CURRENT_DESKTOP");
        // A window of our own to receive selection conversions; it is never mapped.
        requestor_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);

        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(display_, root_, &mask, 1);
        XFixesSelectSelectionInput(display_, root_, xdndSelection_, XFixesSetSelectionOwnerNotifyMask);
        XSelectInput(display_, root_, PropertyChangeMask);
        XFlush(display_);

        notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
        left_ = queryButtons() & Button1Mask;
        // Raw motion does not come from every server (XTest's absolute motion on Xvfb gives none),
        // and a drag source's grab can hold back the release: while the button is down, or while
        // someone asks for motion and the server has not yet told a move by raw motion, the
        // pointer is also read every 50 ms; once it has, every 500 ms, so that a desktop whose
        // island waits at the top edge mostly sleeps until the pointer moves. It is asked
        // without waiting for the answer: a round trip waits for a server that may be busy
        // compositing, and would hold up the island's frames on this thread.
        follow_.setInterval(kQuickLook);
        connect(&follow_, &QTimer::timeout, this, [this] { look(); });
    }

    void setWantsMotion(bool wants) override {
        wantsMotion_ = wants;
        updateFollow();
    }

    bool readsPointer() const override { return follow_.isActive() && follow_.interval() == kQuickLook; }

    ~DesktopPointerX11() override {
        delete notifier_;
        XDestroyWindow(display_, requestor_);
        XCloseDisplay(display_);
    }

    QPoint position() const override { return QCursor::pos(); }

    bool leftButtonDown() const override { return queryButtons() & Button1Mask; }

    long long dragChangeCount() const override { return changeCount_; }

    std::vector<std::string> dragTypes() override {
        std::vector<std::string> types;
        const ::Window owner = XGetSelectionOwner(display_, xdndSelection_);
        if (owner == None) return types;
        types = atomNames(readAtoms(owner, atom("XdndTypeList")));
        if (types.empty()) {
            const auto targets = convert(atom("TARGETS"));
            if (targets) types = atomNames(*targets);
        }
        if (types.empty()) {
            // Some sources (Qt's among them) answer no TARGETS request for a drag: ask for the
            // kinds that matter in turn, cheapest first; the first one given names the drag.
            const Atom property = atom("CORVANE_DRAG");
            for (const char* probe : {"text/uri-list", "text/plain", "image/png"}) {
                const bool given = request(atom(probe), property);
                XDeleteProperty(display_, requestor_, property);
                if (given) {
                    types.emplace_back(probe);
                    break;
                }
            }
        }
        std::erase_if(types, [](const std::string& t) {
            return t == "TARGETS" || t == "MULTIPLE" || t == "TIMESTAMP" || t == "SAVE_TARGETS";
        });
        scheduleDrain();
        return types;
    }

    std::string dragUriList() override {
        if (XGetSelectionOwner(display_, xdndSelection_) == None) return "";
        std::string text;
        if (auto bytes = convertBytes(atom("text/uri-list"))) text = *bytes;
        scheduleDrain();
        return text;
    }

    std::optional<Window> frontWindow() override {
        const auto active = readWindows(root_, activeWindow_);
        scheduleDrain();
        if (active.empty() || active.front() == None) return std::nullopt;
        return describe(active.front());
    }

    std::vector<Window> windowList() override {
        std::vector<Window> out;
        for (::Window w : readWindows(root_, atom("_NET_CLIENT_LIST_STACKING"))) out.push_back(describe(w));
        scheduleDrain();
        return out;
    }

private:
    Atom atom(const char* name) const { return XInternAtom(display_, name, False); }

    unsigned queryButtons() const {
        ::Window rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
        return mask;
    }

    void scheduleDrain() {
        if (drainQueued_) return;
        drainQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                drainQueued_ = false;
                drain();
            },
            Qt::QueuedConnection);
    }

    void updateFollow() {
        const bool on = left_ || wantsMotion_;
        // Once the server tells moves by raw motion, the top-edge watch needs no quick clock; a
        // slow one still sees a pointer moved in a way no raw motion tells (a remote desktop's or
        // a tool's absolute XTest motion), only later.
        const int interval = (left_ || !rawMotionTold_) ? kQuickLook : kSlowLook;
        if (follow_.interval() != interval) follow_.setInterval(interval);
        if (on && !follow_.isActive()) {
            // The first answer from now on is where the pointer starts.
            lastLook_.reset();
            askPointer();
            follow_.start();
        } else if (!on) {
            follow_.stop();
        }
    }

    void look() {
        readPointerAnswer();
        askPointer();
        scheduleDrain();
    }

    // One question at a time: a server too busy to answer within a look is asked again only once
    // it has.
    void askPointer() {
        if (pointerQuestion_) return;
        xcb_connection_t* connection = XGetXCBConnection(display_);
        pointerQuestion_ = xcb_query_pointer(connection, root_).sequence;
        xcb_flush(connection);
    }

    // A press is newer than the answer under way, which would take it back: the next answer is the new start.
    void forgetPointerQuestion() {
        if (pointerQuestion_) xcb_discard_reply(XGetXCBConnection(display_), *pointerQuestion_);
        pointerQuestion_.reset();
        lastLook_.reset();
    }

    void readPointerAnswer() {
        if (!pointerQuestion_) return;
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!xcb_poll_for_reply(XGetXCBConnection(display_), *pointerQuestion_, &reply, &error)) return;
        pointerQuestion_.reset();
        std::free(error);
        if (!reply) return;
        const auto* answer = static_cast<const xcb_query_pointer_reply_t*>(reply);
        const QPoint now(answer->root_x, answer->root_y);
        const bool down = answer->mask & XCB_BUTTON_MASK_1;
        std::free(reply);
        if (!follow_.isActive()) return;
        if (lastLook_ && now != *lastLook_) {
            emit moved();
            if (left_) emit leftDragged();
        }
        lastLook_ = now;
        if (left_ && !down) {
            left_ = false;
            emit leftReleased();
        }
        updateFollow();
    }

    void drain() {
        bool moved = false, dragged = false, released = false, selection = false, active = false, desktop = false;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == GenericEvent && event.xcookie.extension == xiOpcode_ &&
                XGetEventData(display_, &event.xcookie)) {
                const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
                if (event.xcookie.evtype == XI_RawMotion) {
                    moved = true;
                    rawMotionTold_ = true;
                    if (left_) dragged = true;
                } else if (event.xcookie.evtype == XI_RawButtonPress && raw->detail == 1) {
                    left_ = true;
                    // At once: a drag may start on this very press, and its owner change, later in
                    // this batch, must not be counted before the press reads its baseline.
                    XFreeEventData(display_, &event.xcookie);
                    // An answer to a question asked before the press would take it back.
                    forgetPointerQuestion();
                    emit leftPressed();
                    updateFollow();
                    continue;
                } else if (event.xcookie.evtype == XI_RawButtonRelease && raw->detail == 1 && left_) {
                    left_ = false;
                    released = true;
                }
                XFreeEventData(display_, &event.xcookie);
            } else if (event.type == fixesEvent_ + XFixesSelectionNotify) {
                // Sources answer requests made with the time their drag took the selection.
                selectionTime_ = reinterpret_cast<const XFixesSelectionNotifyEvent*>(&event)->selection_timestamp;
                ++changeCount_;
                selection = true;
            } else if (event.type == PropertyNotify && event.xproperty.window == root_) {
                if (event.xproperty.atom == activeWindow_) active = true;
                if (event.xproperty.atom == currentDesktop_) desktop = true;
            }
        }
        if (selection) emit dragSelectionChanged();
        if (moved) emit this->moved();
        if (dragged) emit leftDragged();
        // The move is told: the next answer is where the pointer starts. The question stays, as its
        // answer still tells a release a grab held back, however the pointer goes on moving.
        if (moved) lastLook_.reset();
        if (released) emit leftReleased();
        updateFollow();
        // The answer to the pointer's question may have come in with the events.
        readPointerAnswer();
        if (active) emit activeWindowChanged();
        if (desktop) emit desktopChanged();
    }

    std::vector<unsigned long> readLongs(::Window window, Atom property, Atom type) const {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(display_, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
        }
        if (data) XFree(data);
        return out;
    }

    std::vector<::Window> readWindows(::Window window, Atom property) const {
        auto values = readLongs(window, property, XA_WINDOW);
        return {values.begin(), values.end()};
    }

    std::vector<Atom> readAtoms(::Window window, Atom property) const {
        auto values = readLongs(window, property, XA_ATOM);
        return {values.begin(), values.end()};
    }

    std::string readString(::Window window, Atom property) const {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &actualType, &format,
                               &count, &after, &data) == Success &&
            data && format == 8)
            out.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return out;
    }

    std::vector<std::string> atomNames(const std::vector<Atom>& atoms) const {
        std::vector<std::string> out;
        for (Atom a : atoms) {
            if (a == None) continue;
            char* name = XGetAtomName(display_, a);
            if (name) {
                out.emplace_back(name);
                XFree(name);
            }
        }
        return out;
    }

    // Asks the drag's owner for `target` and waits up to 150 ms for the answer: the owner is a
    // drag source running its own loop, so it answers at once or not at all.
    bool request(Atom target, Atom property) {
        XDeleteProperty(display_, requestor_, property);
        XConvertSelection(display_, xdndSelection_, target, property, requestor_,
                          selectionTime_ ? selectionTime_ : CurrentTime);
        XFlush(display_);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 150) {
            XEvent event;
            if (XCheckTypedWindowEvent(display_, requestor_, SelectionNotify, &event))
                return event.xselection.property != None;
            QThread::msleep(2);
        }
        return false;
    }

    std::optional<std::vector<Atom>> convert(Atom target) {
        const Atom property = atom("CORVANE_DRAG");
        if (!request(target, property)) return std::nullopt;
        auto atoms = readAtoms(requestor_, property);
        XDeleteProperty(display_, requestor_, property);
        return atoms;
    }

    std::optional<std::string> convertBytes(Atom target) {
        const Atom property = atom("CORVANE_DRAG");
        if (!request(target, property)) return std::nullopt;
        std::string text = readString(requestor_, property);
        XDeleteProperty(display_, requestor_, property);
        return text;
    }

    Window describe(::Window w) const {
        Window out;
        out.id = w;
        if (auto pid = readLongs(w, atom("_NET_WM_PID"), XA_CARDINAL); !pid.empty()) out.pid = pid_t(pid.front());
        for (Atom state : readAtoms(w, atom("_NET_WM_STATE")))
            if (state == atom("_NET_WM_STATE_FULLSCREEN")) out.fullScreen = true;
        out.appId = readString(w, atom("_GTK_APPLICATION_ID"));
        XWindowAttributes attributes{};
        ::Window child = 0;
        int x = 0, y = 0;
        if (XGetWindowAttributes(display_, w, &attributes) &&
            XTranslateCoordinates(display_, w, root_, 0, 0, &x, &y, &child)) {
            const auto extents = readLongs(w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
            int left = 0, right = 0, top = 0, bottom = 0;
            if (extents.size() == 4) {
                left = int(extents[0]);
                right = int(extents[1]);
                top = int(extents[2]);
                bottom = int(extents[3]);
            }
            out.frame = QRect(x - left, y - top, attributes.width + left + right, attributes.height + top + bottom);
        }
        return out;
    }

    Display* display_;
    int xiOpcode_;
    int fixesEvent_;
    ::Window root_ = 0;
    ::Window requestor_ = 0;
    Atom xdndSelection_ = None, activeWindow_ = None, currentDesktop_ = None;
    QSocketNotifier* notifier_ = nullptr;
    long long changeCount_ = 0;
    Time selectionTime_ = 0;
    bool left_ = false;
    bool drainQueued_ = false;
    bool wantsMotion_ = false;
    // Whether this server has told a move by raw motion: it then tells every move of the pointer.
    bool rawMotionTold_ = false;
    static constexpr int kQuickLook = 50, kSlowLook = 500;
    QTimer follow_;
    // Where the last answer put the pointer (in the server's pixels), and the question under way.
    std::optional<QPoint> lastLook_;
    std::optional<unsigned> pointerQuestion_;
};

}  // namespace

std::unique_ptr<DesktopPointer> DesktopPointer::x11(QObject* parent) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    int fixesEvent = 0, fixesError = 0;
    int fixesMajor = 5, fixesMinor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success ||
        !XFixesQueryExtension(display, &fixesEvent, &fixesError) ||
        !XFixesQueryVersion(display, &fixesMajor, &fixesMinor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<DesktopPointerX11>(display, opcode, fixesEvent, parent);
}

}  // namespace corvane
