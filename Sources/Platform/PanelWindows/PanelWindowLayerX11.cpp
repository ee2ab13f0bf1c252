// Qt before Xlib: Xlib defines macros (Bool, Status, CursorShape) that Qt's headers also use.
#include <QSocketNotifier>
#include <QTimer>
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <array>
// clang-format on
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Platform/Windows/X11Errors.hpp"

namespace corvane {

PanelWindowLayer::Mode PanelWindowLayer::modeFor(const std::string& windowManagerName,
                                                 const std::optional<std::string>& forced) {
    if (forced == "override") return Mode::overrideRedirect;
    if (forced == "managed") return Mode::managed;
    if (windowManagerName.find("GNOME Shell") != std::string::npos ||
        windowManagerName.find("Mutter") != std::string::npos || windowManagerName.find("mutter") != std::string::npos)
        return Mode::overrideRedirect;
    return Mode::managed;
}

namespace {

class NoPanelWindowLayer final : public PanelWindowLayer {
public:
    Mode mode() override { return Mode::managed; }
    void prepare(WindowId) override {}
    void setOutline(WindowId, const std::vector<Rect>&) override {}
    bool compositorRuns() override { return false; }
    void onCompositorChange(std::function<void()>) override {}
    void keepAbove(WindowId, bool) override {}
    void takeKeyboard(WindowId) override {}
    void handBackKeyboard() override {}
    std::optional<WindowId> activeWindow() override { return std::nullopt; }
    std::optional<std::vector<Rect>> statusItems() override { return std::nullopt; }
};

class X11PanelWindowLayer final : public PanelWindowLayer {
public:
    X11PanelWindowLayer(Display* display, WindowSystem& windows) : display_(display), windows_(windows) {
        ignoreX11ErrorsOn(display_);
        root_ = DefaultRootWindow(display_);
        const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display_));
        compositorSelection_ = atom(selection.c_str());
        int errorBase = 0;
        hasFixes_ = XFixesQueryExtension(display_, &fixesEventBase_, &errorBase);
        if (hasFixes_) {
            XFixesSelectSelectionInput(display_, root_, compositorSelection_,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        }
        compositor_ = askCompositor();
        const char* forced = std::getenv(modeVariable);
        mode_ = modeFor(windowManagerName(), forced ? std::optional<std::string>(forced) : std::nullopt);
        // Managed, the window manager orders the windows; a dock that raises itself into our layer
        // (tint2 with panel_layer = top) is seen in its stacking list and the island raised again.
        XSelectInput(display_, root_, mode_ == Mode::overrideRedirect ? SubstructureNotifyMask : PropertyChangeMask);
        XFlush(display_);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drainEvents(); });
        inputPace_.setSingleShot(true);
        inputPace_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&inputPace_, &QTimer::timeout, [this] {
            const std::set<WindowId> waiting = std::move(inputWaiting_);
            inputWaiting_.clear();
            if (waiting.empty()) return;
            for (WindowId window : waiting) setInputRegion(window);
            XFlush(display_);
            inputPace_.start(inputInterval);
        });
    }

    ~X11PanelWindowLayer() override {
        inputPace_.stop();
        notifier_.reset();
        stopIgnoringX11ErrorsOn(display_);
        XCloseDisplay(display_);
    }

    Mode mode() override { return mode_; }

    void prepare(WindowId window) override {
        prepared_.insert(window);
        giveStates(window, panelStates());
    }

    void prepareFloating(WindowId window) override {
        floating_.insert(window);
        giveStates(window, floatingStates());
    }

    void setOutline(WindowId window, const std::vector<Rect>& outline) override {
        // The server holds it already: a shape set again is a change to every listener all the same.
        if (const auto found = outlines_.find(window); found != outlines_.end() && found->second == outline) return;
        outlines_[window] = outline;
        applyOutline(window);
    }

    // Whether a compositor runs, as the selection's owner changes told us: the island asks at every
    // change of its look, and a question to the server is a round trip that wakes the caller. Asked
    // of the server when it cannot tell us.
    bool compositorRuns() override { return hasFixes_ ? compositor_ : askCompositor(); }

    void onCompositorChange(std::function<void()> handler) override { compositorChanged_ = std::move(handler); }

    void keepAbove(WindowId window, bool keep) override {
        if (keep) {
            kept_.insert(window);
            XRaiseWindow(display_, window);
            lastStacking_.clear();
        } else {
            kept_.erase(window);
        }
        XFlush(display_);
    }

    void takeKeyboard(WindowId window) override {
        const auto active = activeWindow();
        if (active && *active != window) previous_ = active;
        if (mode_ == Mode::overrideRedirect) {
            XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        } else {
            // Source 2: a pager-like request, which window managers honour without focus stealing rules.
            sendClientMessage(window, atom("_NET_ACTIVE_WINDOW"), {2, CurrentTime, 0, 0, 0});
        }
        XFlush(display_);
    }

    void handBackKeyboard() override {
        const auto previous = previous_;
        previous_.reset();
        if (previous && windows_.activate(*previous)) return;
        // No window is remembered (the panel took the keyboard from a click, not by asking): the
        // top-most window of the desktop's own gets it. Left to the window manager, the focus
        // could fall to a floating window of ours that was shown without the keyboard.
        if (mode_ == Mode::managed) {
            const std::vector<Window> order = windowList(root_, "_NET_CLIENT_LIST_STACKING");
            for (auto window = order.rbegin(); window != order.rend(); ++window) {
                if (prepared_.count(*window) || floating_.count(*window) || !isViewable(*window)) continue;
                const std::vector<Atom> types = atomList(*window, "_NET_WM_WINDOW_TYPE");
                const bool panelOrDesktop = std::any_of(types.begin(), types.end(), [this](Atom type) {
                    return type == atom("_NET_WM_WINDOW_TYPE_DOCK") || type == atom("_NET_WM_WINDOW_TYPE_DESKTOP");
                });
                if (panelOrDesktop) continue;
                if (windows_.activate(*window)) return;
                break;
            }
        }
        XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
        XFlush(display_);
    }

    std::optional<WindowId> activeWindow() override {
        if (mode_ == Mode::overrideRedirect) {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display_, &focus, &revert);
            if (prepared_.count(focus)) return focus;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<WindowId> result;
        if (XGetWindowProperty(display_, root_, atom("_NET_ACTIVE_WINDOW"), 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1 && format == 32) {
            const auto id = *reinterpret_cast<unsigned long*>(data);
            if (id != None) result = id;
        }
        if (data) XFree(data);
        return result;
    }

    std::optional<std::vector<Rect>> statusItems() override {
        const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_));
        const Window owner = XGetSelectionOwner(display_, atom(selection.c_str()));
        if (owner == None) {
            tray_ = {};
            return std::nullopt;
        }
        std::vector<Rect> items;
        collectEmbedded(owner, items);
        return items;
    }

private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    // Tray icons are windows carrying _XEMBED_INFO that the tray host has reparented into its own
    // window, so they never sit directly under the root. The tree is read a level at a time, each
    // level's questions sent before the first answer is read: a few round trips to the server,
    // where one per window kept the main thread waking a hundred times and more. The top-level
    // windows that held icons are remembered: while the tray's owner and the root's windows stay
    // the same, only those are read again (a new icon is embedded into the same host), and the
    // whole tree only when something came or went.
    void collectEmbedded(Window owner, std::vector<Rect>& items) {
        xcb_connection_t* connection = XGetXCBConnection(display_);
        const xcb_atom_t embedInfo = atom("_XEMBED_INFO");
        std::vector<xcb_window_t> topLevels;
        {
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(root_)), errorSink().out()));
            if (!tree) return;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            topLevels.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
        std::vector<xcb_window_t> sorted = topLevels;
        std::sort(sorted.begin(), sorted.end());
        const bool same = tray_.owner == owner && tray_.topLevels == sorted && !tray_.hosts.empty();
        // Each window read beside the top-level window it lies under.
        std::vector<std::pair<xcb_window_t, xcb_window_t>> level;
        for (xcb_window_t window : same ? tray_.hosts : topLevels) level.emplace_back(window, window);
        std::vector<xcb_window_t> icons;
        std::set<xcb_window_t> hosts;
        for (int depth = 1; !level.empty(); ++depth) {
            const bool mayBeIcon = depth >= 2;
            std::vector<xcb_get_property_cookie_t> marks;
            std::vector<xcb_query_tree_cookie_t> trees;
            marks.reserve(mayBeIcon ? level.size() : 0);
            trees.reserve(level.size());
            for (const auto& [window, top] : level) {
                // No value is asked for: the answer's type tells whether the window has one.
                if (mayBeIcon)
                    marks.push_back(
                        xcb_get_property(connection, 0, window, embedInfo, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
                trees.push_back(xcb_query_tree(connection, window));
            }
            std::vector<std::pair<xcb_window_t, xcb_window_t>> next;
            for (std::size_t i = 0; i < level.size(); ++i) {
                bool icon = false;
                if (mayBeIcon) {
                    const Reply<xcb_get_property_reply_t> mark(
                        xcb_get_property_reply(connection, marks[i], errorSink().out()));
                    icon = mark && mark->type != XCB_NONE;
                }
                // A window gone meanwhile answers with an error, which is only dropped.
                const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, trees[i], errorSink().out()));
                if (icon) {
                    icons.push_back(level[i].first);
                    hosts.insert(level[i].second);
                } else if (tree) {
                    const xcb_window_t* children = xcb_query_tree_children(tree.get());
                    for (int c = 0; c < xcb_query_tree_children_length(tree.get()); ++c)
                        next.emplace_back(children[c], level[i].second);
                }
            }
            level = std::move(next);
        }
        tray_ = {owner, std::move(sorted), std::vector<xcb_window_t>(hosts.begin(), hosts.end())};

        struct Asked {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_geometry_cookie_t geometry;
            xcb_translate_coordinates_cookie_t place;
        };
        std::vector<Asked> asked;
        asked.reserve(icons.size());
        for (xcb_window_t icon : icons)
            asked.push_back({xcb_get_window_attributes(connection, icon), xcb_get_geometry(connection, icon),
                             xcb_translate_coordinates(connection, icon, xcb_window_t(root_), 0, 0)});
        for (const Asked& question : asked) {
            const Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(connection, question.attributes, errorSink().out()));
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(connection, question.geometry, errorSink().out()));
            const Reply<xcb_translate_coordinates_reply_t> place(
                xcb_translate_coordinates_reply(connection, question.place, errorSink().out()));
            if (attributes && geometry && place && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                items.push_back({place->dst_x, place->dst_y, geometry->width, geometry->height});
        }
    }

    // xcb's answers and errors are the caller's to free.
    struct FreeReply {
        void operator()(void* reply) const { std::free(reply); }
    };
    template <typename T>
    using Reply = std::unique_ptr<T, FreeReply>;
    struct ErrorSink {
        xcb_generic_error_t* error = nullptr;
        ~ErrorSink() { std::free(error); }
        xcb_generic_error_t** out() { return &error; }
    };
    // A temporary that frees the error, if any, at the end of the full expression it was made in.
    static ErrorSink errorSink() { return {}; }

    std::vector<Atom> atomList(Window window, const char* property) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<Atom> atoms;
        if (XGetWindowProperty(display_, window, atom(property), 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* list = reinterpret_cast<Atom*>(data);
            atoms.assign(list, list + count);
        }
        if (data) XFree(data);
        return atoms;
    }

    std::string windowManagerName() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window check = None;
        if (XGetWindowProperty(display_, root_, atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1)
            check = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        if (check == None) return {};
        data = nullptr;
        std::string name;
        if (XGetWindowProperty(display_, check, atom("_NET_WM_NAME"), 0, 256, False, atom("UTF8_STRING"), &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            name.assign(reinterpret_cast<char*>(data), count);
        if (data) XFree(data);
        return name;
    }

    bool isViewable(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    }

    bool isMapped(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state != IsUnmapped;
    }

    void sendClientMessage(Window window, Atom type, std::array<long, 5> data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[std::size_t(i)];
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // Window managers rewrite the states when they map a window and keep only those they know
    // (openbox drops STICKY, which it keeps as the desktop): watch and restore ours.
    void giveStates(WindowId window, const std::vector<Atom>& states) {
        XSelectInput(display_, window, PropertyChangeMask | StructureNotifyMask);
        if (isMapped(window) && mode_ == Mode::managed) {
            // A mapped window's states belong to the window manager: ask it.
            for (Atom state : states) sendClientMessage(window, atom("_NET_WM_STATE"), {1, long(state), 0, 1, 0});
            sendClientMessage(window, atom("_NET_WM_DESKTOP"), {long(0xFFFFFFFF), 1, 0, 0, 0});
        } else {
            std::set<Atom> merged(states.begin(), states.end());
            for (Atom present : atomList(window, "_NET_WM_STATE")) merged.insert(present);
            const std::vector<Atom> list(merged.begin(), merged.end());
            XChangeProperty(display_, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        }
        const unsigned long everyDesktop = 0xFFFFFFFF;
        XChangeProperty(display_, window, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
        XFlush(display_);
    }

    std::vector<Atom> floatingStates() { return {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY")}; }

    std::vector<Atom> panelStates() {
        return {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_STATE_SKIP_TASKBAR"),
                atom("_NET_WM_STATE_SKIP_PAGER")};
    }

    void restoreStates(Window window) {
        const std::vector<Atom> present = atomList(window, "_NET_WM_STATE");
        std::vector<Atom> missing;
        for (Atom state : floating_.count(window) ? floatingStates() : panelStates())
            if (std::find(present.begin(), present.end(), state) == present.end()) missing.push_back(state);
        if (missing.empty()) return;
        XChangeProperty(display_, window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(missing.data()), int(missing.size()));
        XFlush(display_);
    }

    static std::vector<XRectangle> xRectangles(const std::vector<Rect>& outline) {
        std::vector<XRectangle> rectangles;
        for (const Rect& r : outline)
            rectangles.push_back(
                {short(r.x), short(r.y), static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height)});
        return rectangles;
    }

    void setInputRegion(WindowId window) {
        const auto found = outlines_.find(window);
        if (found == outlines_.end()) return;
        std::vector<XRectangle> rectangles = xRectangles(found->second);
        XShapeCombineRectangles(display_, window, ShapeInput, 0, 0, rectangles.data(), int(rectangles.size()), ShapeSet,
                                Unsorted);
    }

    // `now`: the input region goes at once, for a listener that hears its changes only from now on.
    void applyOutline(WindowId window, bool now = false) {
        const auto found = outlines_.find(window);
        if (found == outlines_.end()) return;
        if (compositorRuns()) {
            // With a compositor the translucent surface shows what is drawn: the whole window
            // stays. Its shape is reset only when it was cut: every change of a window's shape
            // makes a compositor repaint all of the window, and the outline changes on every frame
            // of a move.
            if (boundingCut_.erase(window)) XShapeCombineMask(display_, window, ShapeBounding, 0, 0, None, ShapeSet);
            // A new input region costs such a repaint too (xcompmgr repaints the whole window for
            // it): while the outline moves it goes at most once every other frame, the last one
            // always, and at once after a still moment.
            if (now || !inputPace_.isActive()) {
                inputWaiting_.erase(window);
                setInputRegion(window);
                inputPace_.start(inputInterval);
            } else {
                inputWaiting_.insert(window);
            }
        } else {
            std::vector<XRectangle> rectangles = xRectangles(found->second);
            XShapeCombineRectangles(display_, window, ShapeInput, 0, 0, rectangles.data(), int(rectangles.size()),
                                    ShapeSet, Unsorted);
            XShapeCombineRectangles(display_, window, ShapeBounding, 0, 0, rectangles.data(), int(rectangles.size()),
                                    ShapeSet, Unsorted);
            boundingCut_.insert(window);
        }
        XFlush(display_);
    }

    bool askCompositor() { return XGetSelectionOwner(display_, compositorSelection_) != None; }

    void drainEvents() {
        bool compositorChanged = false;
        bool restack = false;
        bool stackingChanged = false;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == PropertyNotify &&
                (prepared_.count(event.xproperty.window) || floating_.count(event.xproperty.window)) &&
                event.xproperty.atom == atom("_NET_WM_STATE") && event.xproperty.state == PropertyNewValue) {
                restoreStates(event.xproperty.window);
            } else if (event.type == DestroyNotify && floating_.count(event.xdestroywindow.window)) {
                floating_.erase(event.xdestroywindow.window);
            } else if (event.type == DestroyNotify && prepared_.count(event.xdestroywindow.window)) {
                prepared_.erase(event.xdestroywindow.window);
                outlines_.erase(event.xdestroywindow.window);
                inputWaiting_.erase(event.xdestroywindow.window);
                boundingCut_.erase(event.xdestroywindow.window);
                kept_.erase(event.xdestroywindow.window);
            } else if (event.type == PropertyNotify && event.xproperty.window == root_ &&
                       event.xproperty.atom == atom("_NET_CLIENT_LIST_STACKING")) {
                stackingChanged = true;
            } else if (hasFixes_ && event.type == fixesEventBase_ + XFixesSelectionNotify) {
                compositorChanged = true;
            } else if (event.type == ConfigureNotify || event.type == MapNotify) {
                const Window changed = event.type == ConfigureNotify ? event.xconfigure.window : event.xmap.window;
                // A window manager hears of shape changes only from when it manages a window:
                // openbox copies the input region set before the map onto its frame as "none", and
                // once no compositor cuts the visible shape the frame takes every click over the
                // whole panel. Set again now that it listens.
                if (event.type == MapNotify && prepared_.count(changed) && mode_ == Mode::managed)
                    applyOutline(changed, true);
                if (!kept_.count(changed)) restack = true;
            }
        }
        if (compositorChanged) {
            compositor_ = askCompositor();
            for (const auto& [window, outline] : outlines_) applyOutline(window, true);
            if (compositorChanged_) compositorChanged_();
        }
        if (restack && mode_ == Mode::overrideRedirect) {
            for (WindowId window : kept_) XRaiseWindow(display_, window);
            XFlush(display_);
        }
        if (stackingChanged && mode_ == Mode::managed) raiseAboveDocks();
    }

    // Raises the kept windows when a dock stands above one of them. Once per order: a dock the
    // window manager keeps in a higher layer stays there, and asking again would only repeat.
    void raiseAboveDocks() {
        if (kept_.empty()) return;
        const std::vector<Window> order = windowList(root_, "_NET_CLIENT_LIST_STACKING");
        if (order == lastStacking_) return;
        lastStacking_ = order;
        const Atom dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        bool raise = false;
        bool keptBelow = false;  // bottom to top: a kept window seen, then a foreign dock
        for (Window window : order) {
            if (kept_.count(window)) {
                keptBelow = true;
            } else if (keptBelow && !prepared_.count(window)) {
                const std::vector<Atom> types = atomList(window, "_NET_WM_WINDOW_TYPE");
                if (std::find(types.begin(), types.end(), dock) != types.end()) raise = true;
            }
        }
        if (!raise) return;
        for (WindowId window : kept_) XRaiseWindow(display_, window);
        XFlush(display_);
    }

    std::vector<Window> windowList(Window window, const char* name) {
        std::vector<Window> result;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, atom(name), 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            result.assign(ids, ids + count);
        }
        if (data) XFree(data);
        return result;
    }

    Display* display_;
    WindowSystem& windows_;
    Window root_ = None;
    Atom compositorSelection_ = None;
    bool hasFixes_ = false;
    int fixesEventBase_ = 0;
    Mode mode_ = Mode::managed;
    std::map<WindowId, std::vector<Rect>> outlines_;
    std::set<WindowId> boundingCut_;          // windows whose visible shape is cut to their outline
    static constexpr int inputInterval = 33;  // milliseconds between input regions while one moves
    QTimer inputPace_;
    std::set<WindowId> inputWaiting_;  // windows whose newest input region waits for the pace
    bool compositor_ = false;
    std::set<WindowId> kept_;
    std::vector<Window> lastStacking_;
    std::set<WindowId> prepared_;
    // Windows above the others and on every desktop that stay listed in task bars.
    std::set<WindowId> floating_;
    std::optional<WindowId> previous_;
    std::function<void()> compositorChanged_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // The tray as last read: its owner, the root's windows then (in order of id) and the ones of
    // them that held icons.
    struct Tray {
        Window owner = None;
        std::vector<xcb_window_t> topLevels;
        std::vector<xcb_window_t> hosts;
    };
    Tray tray_;
};

}  // namespace

std::unique_ptr<PanelWindowLayer> PanelWindowLayer::forDisplay(const std::string& displayName, WindowSystem& windows) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) return std::make_unique<NoPanelWindowLayer>();
    return std::make_unique<X11PanelWindowLayer>(display, windows);
}

std::unique_ptr<PanelWindowLayer> PanelWindowLayer::makeDefault(WindowSystem& windows) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return std::make_unique<NoPanelWindowLayer>();
    return forDisplay(name, windows);
}

}  // namespace corvane
