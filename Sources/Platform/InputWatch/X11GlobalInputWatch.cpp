// Qt's headers come before X11's, whose macros (Bool, Status) would break them.
#include "Platform/InputWatch/X11GlobalInputWatch.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <QSocketNotifier>
#include <cstring>

#include "Dictation/HoldKey.hpp"
#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"

namespace corvane {

// Closes the display when destroyed, so the early returns in start() leave no connection open.
struct X11GlobalInputWatch::Connection {
    Display* display = nullptr;
    int opcode = 0;
    // Stays -1 when there is no such device; no event has that as its source.
    int xtestKeyboard = -1;

    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

namespace {

// Without a name, Xlib falls back to $DISPLAY.
Display* open(const std::optional<std::string>& name) { return XOpenDisplay(name ? name->c_str() : nullptr); }

bool hasInput2(Display* display, int* opcode) {
    int event = 0, error = 0, op = 0;
    if (!XQueryExtension(display, "XInputExtension", &op, &event, &error)) return false;
    // The version is both announced and answered through these variables. A client has to announce
    // XInput 2 before using its other requests.
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return false;
    if (opcode) *opcode = op;
    return true;
}

int xtestKeyboardOf(Display* display) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (devices[i].use == XISlaveKeyboard && devices[i].name && std::strstr(devices[i].name, "XTEST"))
            found = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    return found;
}

}  // namespace

X11GlobalInputWatch::X11GlobalInputWatch(std::optional<std::string> display, QObject* parent)
    : GlobalInputWatch(parent), displayName_(std::move(display)) {}

X11GlobalInputWatch::~X11GlobalInputWatch() { stop(); }

// A live connection already proves access; otherwise a short-lived one is opened just to ask.
bool X11GlobalInputWatch::isGranted() const {
    if (connection_) return true;
    Display* display = open(displayName_);
    if (!display) return false;
    const bool granted = hasInput2(display, nullptr);
    XCloseDisplay(display);
    return granted;
}

bool X11GlobalInputWatch::start() {
    if (running_) return true;
    auto connection = std::make_unique<Connection>();
    connection->display = open(displayName_);
    if (!connection->display || !hasInput2(connection->display, &connection->opcode)) return false;
    Display* display = connection->display;

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    // Each raw event once, from the master device, with the slave it came from as its source.
    XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
    // connection_ is set only after the selection succeeds, so a failed start leaves the watch as
    // it was.
    if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success) return false;
    connection->xtestKeyboard = xtestKeyboardOf(display);
    connection_ = std::move(connection);

    readModifierMap();
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // The server packs the keys as one bit each: keycode 38 is bit 6 of byte 4. Taken after the
    // events are selected, this snapshot counts modifiers already held, and a change from then on
    // arrives as an event.
    for (int code = 0; code < 256; ++code) down_[size_t(code)] = (keys[code / 8] & (1 << (code % 8))) != 0;
    flags_ = currentFlags();
    XFlush(display);

    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    running_ = true;
    // The round trips above may have moved events into Xlib's queue, where the socket no longer
    // announces them. Signals can therefore be emitted before start() returns.
    drain();
    return true;
}

// The notifier goes before the connection, so it does not watch a closed descriptor. Held
// modifiers are forgotten without a modifiersChanged signal.
void X11GlobalInputWatch::stop() {
    running_ = false;
    notifier_.reset();
    connection_.reset();
    down_.fill(false);
    flags_ = 0;
}

std::vector<HoldKeyWatchFacts> X11GlobalInputWatch::ownTaps() const {
    if (!running_) return {};
    return {HoldKeyWatchFacts{true, eventMask}};
}

void X11GlobalInputWatch::readModifierMap() {
    Display* display = connection_->display;
    flagOfKey_.fill(0);
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map) {
        // Indexed by X modifier: Shift, Lock, Control, then Mod1 to Mod5. Mod1 counts as option
        // and Mod4 as command; keys on a row with 0 gain no flag here.
        const uint64_t byIndex[8] = {modifierflags::shift,
                                     modifierflags::capsLock,
                                     modifierflags::control,
                                     modifierflags::option,
                                     0,
                                     0,
                                     modifierflags::command,
                                     0};
        for (int index = 0; index < 8; ++index)
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode code = map->modifiermap[index * map->max_keypermod + i];
                if (code != 0) flagOfKey_[code] |= byIndex[index];
            }
        XFreeModifiermap(map);
    }
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    // The level 3 shift (AltGr) usually sits on Mod5, which has no flag above, so it is found by
    // its keysym and counted as option.
    for (int code = low; code <= high && code < 256; ++code)
        if (XkbKeycodeToKeysym(display, KeyCode(code), 0, 0) == XK_ISO_Level3_Shift)
            flagOfKey_[size_t(code)] |= modifierflags::option;
}

// Built from single keys, so with both Shift keys down, releasing one keeps the shift flag.
uint64_t X11GlobalInputWatch::currentFlags() const {
    uint64_t flags = 0;
    for (size_t code = 0; code < 256; ++code)
        if (down_[code]) flags |= flagOfKey_[code];
    return flags;
}

void X11GlobalInputWatch::drain() {
    // connection_ is tested on every round because a slot run from handle() may call stop().
    while (connection_ && XPending(connection_->display) > 0) {
        XEvent event;
        XNextEvent(connection_->display, &event);
        if (event.type == MappingNotify) {
            // Must come first: it refreshes Xlib's cached map, which readModifierMap() looks
            // keysyms up in.
            XRefreshKeyboardMapping(&event.xmapping);
            readModifierMap();
            continue;
        }
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != connection_->opcode) continue;
        if (!XGetEventData(connection_->display, cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        // Copied out because the event data is freed before handle() runs, while the display is
        // certain to be open.
        const int type = cookie->evtype, detail = raw->detail, source = raw->sourceid;
        XFreeEventData(connection_->display, cookie);
        handle(type, detail, source);
    }
}

void X11GlobalInputWatch::handle(int type, int detail, int source) {
    const bool isKey = type == XI_RawKeyPress || type == XI_RawKeyRelease;
    // Keys from the XTEST keyboard are dropped only when takeOne() answers true; otherwise they
    // count like typed ones.
    if (isKey && source == connection_->xtestKeyboard && synthetickeys::takeOne()) return;
    if (type == XI_RawButtonPress) {
        // X reports the wheel as buttons: 4 and 5 vertical, 6 and 7 horizontal.
        emit otherInput(detail >= 4 && detail <= 7 ? Other::scroll : Other::keyOrClick);
        return;
    }
    if (!isKey || detail < 0 || detail > 255) return;
    const auto code = size_t(detail);
    const bool press = type == XI_RawKeyPress;
    if (flagOfKey_[code] == 0) {
        if (press) emit otherInput(Other::keyOrClick);
        return;
    }
    down_[code] = press;
    const uint64_t flags = currentFlags();
    // A second Shift pressed beside the first changes no flag and stays silent. The new flags are
    // stored before the signal, so a slot that calls stop() is not overwritten afterwards.
    if (flags == flags_) return;
    flags_ = flags;
    emit modifiersChanged(flags);
}

}  // namespace corvane

#include "moc_X11GlobalInputWatch.cpp"
