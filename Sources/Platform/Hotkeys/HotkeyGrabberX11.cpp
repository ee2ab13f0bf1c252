/*
 * Takes key combinations from the X server as passive grabs on the root window, over an xcb
 * connection of its own. grab() turns the stored key code into a keysym, then into a keycode
 * through a freshly read keyboard map, and asks for the combination once per lock state. Key
 * presses reach drain(), which compares them with the stored grabs and queues onPress on the main
 * loop. Waiting for a reply can move events off the socket into xcb's queue, so drainLater() looks
 * there as well. When a combination is refused, holderOf() searches the running window manager's
 * own configuration for it.
 */
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Log.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Platform/WindowManagerKeys/WindowManagerKeys.hpp"

namespace corvane {

namespace {

constexpr uint32_t kCommand = 0x100, kShift = 0x200, kOption = 0x800, kControl = 0x1000;

// The stored key codes (the ANSI keyboard's virtual key numbering) as X keysyms.
std::optional<uint32_t> keysymFor(uint32_t keyCode) {
    // Built once, on first use. The position in each array is the letter or digit and the value is
    // the stored code: letters[1] is 11, so t[11] becomes 'a' + 1, which is 'b'. Keysyms of these
    // characters equal their ASCII codes, so no further translation is needed.
    static const std::map<uint32_t, uint32_t> table = [] {
        std::map<uint32_t, uint32_t> t;
        const std::array<uint32_t, 26> letters{0,  11, 8,  2,  14, 3, 5,  4,  34, 38, 40, 37, 46,
                                               45, 31, 35, 12, 15, 1, 17, 32, 9,  13, 7,  16, 6};
        for (uint32_t i = 0; i < letters.size(); ++i) t[letters[i]] = 'a' + i;
        const std::array<uint32_t, 10> digits{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
        for (uint32_t i = 0; i < digits.size(); ++i) t[digits[i]] = '0' + i;
        t[49] = 0x20;     // space
        t[123] = 0xff51;  // Left
        t[124] = 0xff53;  // Right
        t[126] = 0xff52;  // Up
        t[125] = 0xff54;  // Down
        t[36] = 0xff0d;   // Return
        t[51] = 0xff08;   // BackSpace
        return t;
    }();
    auto found = table.find(keyCode);
    // Keys outside the table end up as kUnknownKey in grab() and as nullopt in holderOf().
    if (found == table.end()) return std::nullopt;
    return found->second;
}

// A file that cannot be opened reads as empty text, so callers need no separate error path.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lowered(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // UTF-8 bytes become where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::filesystem::path configHome() {
    // A variable that is set but empty counts as unset.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return config;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".config";
}

// The person's rc.xml, else the first of the system's, as Openbox itself looks.
std::vector<WindowManagerKey> openboxBindings() {
    std::vector<std::filesystem::path> places{configHome() / "openbox" / "rc.xml"};
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::size_t start = 0;
    // Splits on colons and skips empty entries: "/a::/b" gives "/a" and "/b". With a trailing
    // colon, start equals the size on the last round, which substr still accepts.
    while (start <= list.size()) {
        const auto end = list.find(':', start);
        const std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty()) places.push_back(std::filesystem::path(dir) / "openbox" / "rc.xml");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (const auto& place : places) {
        std::error_code error;
        // The first file that exists decides alone; later places are not merged in, even if it
        // binds nothing.
        if (std::filesystem::is_regular_file(place, error)) return wmkeys::fromOpenbox(fileText(place));
    }
    return {};
}

// Mutter's and the shell's bindings as the settings store has them now.
std::vector<WindowManagerKey> gnomeBindings() {
    std::vector<WindowManagerKey> keys;
    for (const char* schema : {"org.gnome.desktop.wm.keybindings", "org.gnome.mutter.keybindings",
                               "org.gnome.mutter.wayland.keybindings", "org.gnome.shell.keybindings"}) {
        // Runs synchronously, so the caller waits up to two seconds per schema, and up to half a
        // second more after a kill. A query that cannot start, overruns or crashes is skipped and
        // the other schemas still count. The exit code is not looked at: whatever was printed is
        // parsed.
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("list-recursively"), QString::fromLatin1(schema)});
        if (!gsettings.waitForFinished(2000) || gsettings.exitStatus() != QProcess::NormalExit) {
            gsettings.kill();
            gsettings.waitForFinished(500);
            continue;
        }
        const auto found = wmkeys::fromGSettings(gsettings.readAllStandardOutput().toStdString());
        keys.insert(keys.end(), found.begin(), found.end());
    }
    return keys;
}

// Lets callers hold a working object without a display and learn of it from the status instead of
// a null pointer.
class NoDisplayGrabber final : public HotkeyGrabber {
public:
    int32_t grab(uint32_t, uint32_t, uint32_t) override { return kNoDisplay; }
    void release(uint32_t) override {}
};

// Owns the connection it is given. A combination enters grabs_ only once the server has granted it
// in every lock variant, so a refused one leaves no entry behind.
class X11HotkeyGrabber final : public HotkeyGrabber {
public:
    explicit X11HotkeyGrabber(xcb_connection_t* connection) : connection_(connection) {
        // Grabs are made on the first screen's root window only.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(false); });
    }
    ~X11HotkeyGrabber() override {
        // The notifier goes first, so nothing watches the descriptor once it is closed. Drains
        // queued with it as their context are dropped with it too.
        notifier_.reset();
        for (const auto& [id, grabbed] : grabs_) ungrab(grabbed);
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }

    int32_t grab(uint32_t id, uint32_t keyCode, uint32_t carbonModifiers) override {
        // An id holds one combination at most. The old one is let go before any check, so a grab
        // that fails leaves the id holding nothing.
        release(id);
        auto keysym = keysymFor(keyCode);
        if (!keysym) return kUnknownKey;
        // The X server ends the session on Ctrl+Alt+BackSpace when the keyboard options say so,
        // before any client sees the keys: a grab would succeed and never fire.
        if (*keysym == 0xff08 && (carbonModifiers & (kControl | kOption | kShift | kCommand)) == (kControl | kOption) &&
            serverTerminatesOnCtrlAltBackSpace())
            return kTaken;
        // Read again for each grab, so a layout or modifier change since the last one is taken
        // into account. It must come before keycodeOf() and the mask below, which use what it
        // stores.
        readKeyboard();
        auto keycode = keycodeOf(*keysym);
        if (!keycode) return kNoKeyOnBoard;
        // With Super on Mod4, a stored 0x300 (Command and Shift) becomes 0x40 | 0x01 = 0x41.
        uint16_t mask = 0;
        if (carbonModifiers & kShift) mask |= XCB_MOD_MASK_SHIFT;
        if (carbonModifiers & kControl) mask |= XCB_MOD_MASK_CONTROL;
        if (carbonModifiers & kOption) mask |= altMask_;
        if (carbonModifiers & kCommand) mask |= superMask_;
        Grab grabbed{*keycode, mask};
        // The same combination with Num Lock and Caps Lock on, so those never disable it.
        int32_t status = kGrabbed;
        // All variants are asked for at once and their answers read after, one wait for the display
        // server rather than one per variant; any variant refused undoes the ones granted.
        std::vector<std::pair<uint16_t, xcb_void_cookie_t>> asked;
        // The asynchronous modes keep keyboard and pointer running during a grab; a synchronous
        // one would freeze them until an allow-events request, which this class does not send.
        for (uint16_t extra : lockVariants())
            asked.emplace_back(extra, xcb_grab_key_checked(connection_, 1, root_, mask | extra, *keycode,
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::vector<uint16_t> done;
        for (const auto& [extra, cookie] : asked) {
            // A null answer means the variant was granted. The first refusal sets the status: X
            // reports a combination held by another client as BadAccess, whose code is 10, the
            // value of kTaken. Later refusals do not overwrite it, but their errors still have to
            // be read and freed.
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                if (status == kGrabbed) status = error->error_code;
                std::free(error);
                continue;
            }
            done.push_back(extra);
        }
        if (status != kGrabbed) {
            for (uint16_t extra : done) xcb_ungrab_key(connection_, *keycode, root_, mask | extra);
            xcb_flush(connection_);
        } else {
            grabs_[id] = grabbed;
        }
        drainLater();
        return status;
    }

    void release(uint32_t id) override {
        auto found = grabs_.find(id);
        if (found == grabs_.end()) return;
        ungrab(found->second);
        grabs_.erase(found);
        settle();
        // The round trip may have read events into the queue without the socket telling.
        drainLater();
    }

    std::optional<std::string> holderOf(uint32_t keyCode, uint32_t carbonModifiers) override {
        auto keysym = keysymFor(keyCode);
        if (!keysym) return std::nullopt;
        // Other modifier bits are masked off so that they cannot spoil the comparison.
        const WindowManagerKey wanted{wmkeys::keysymName(*keysym),
                                      carbonModifiers & (kCommand | kShift | kOption | kControl)};
        const auto name = windowManagerName();
        if (!name) return std::nullopt;
        const std::string lower = lowered(*name);
        // The manager is recognised by part of its lowered name, and its configuration is read
        // anew on each call. A name that matches none of the branches leaves the list empty. The
        // caller gets the name in its original spelling.
        std::vector<WindowManagerKey> keys;
        if (lower.find("openbox") != std::string::npos)
            keys = openboxBindings();
        else if (lower.find("gnome") != std::string::npos || lower.find("mutter") != std::string::npos ||
                 lower.find("metacity") != std::string::npos)
            keys = gnomeBindings();
        else if (lower.find("kwin") != std::string::npos)
            keys = wmkeys::fromKGlobalShortcuts(fileText(configHome() / "kglobalshortcutsrc"));
        if (!wmkeys::binds(keys, wanted)) return std::nullopt;
        return name;
    }

private:
    xcb_atom_t atom(const char* name) {
        // The 1 asks only for an atom that already exists, so a lookup creates nothing on the
        // server. No atom means that no client has used the name, hence that the property cannot
        // be set.
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        if (!reply) return XCB_ATOM_NONE;
        const xcb_atom_t found = reply->atom;
        std::free(reply);
        return found;
    }

    // The window manager's own name, from the check window it names on the root window
    // (_NET_SUPPORTING_WM_CHECK, then that window's _NET_WM_NAME).
    std::optional<std::string> windowManagerName() {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK"), name = atom("_NET_WM_NAME"),
                         utf8 = atom("UTF8_STRING");
        // A missing UTF8_STRING is tolerated: its value is then 0, which in a property request
        // stands for any type.
        if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE) return std::nullopt;
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (!reply) return std::nullopt;
        std::optional<xcb_window_t> window;
        // The value is empty when the property is absent or of another type, so the length is
        // checked before a window id is read from it.
        if (xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        if (!window) return std::nullopt;
        // The length is counted in four-byte units, so 256 allows up to 1024 bytes of name.
        reply =
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, *window, name, utf8, 0, 256), nullptr);
        if (!reply) return std::nullopt;
        std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        if (text.empty()) return std::nullopt;
        return text;
    }

    // The keyboard's XKB options as the root window publishes them (_XKB_RULES_NAMES: rules,
    // model, layout, variant, options, each ending in a zero byte).
    bool serverTerminatesOnCtrlAltBackSpace() {
        const char name[] = "_XKB_RULES_NAMES";
        auto* atomReply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof name - 1, name), nullptr);
        if (!atomReply) return false;
        const xcb_atom_t atom = atomReply->atom;
        std::free(atomReply);
        if (atom == XCB_ATOM_NONE) return false;
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, atom, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (!reply) return false;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        const std::string fields(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        std::size_t start = 0;
        // Steps over four zero bytes to reach the options. For "evdev", "pc105", "us", an empty
        // variant and then the options, start moves 0, 6, 12, 15, 16. Empty fields still count,
        // because their zero byte is there.
        for (int field = 0; field < 4 && start != std::string::npos; ++field) {
            start = fields.find('\0', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos || start >= fields.size()) return false;
        // If the closing zero byte is missing, the length becomes a huge number, which substr cuts
        // at the end of the text.
        const std::string options = fields.substr(start, fields.find('\0', start) - start);
        return options.find("terminate:ctrl_alt_bksp") != std::string::npos;
    }

    // The mask leaves out the lock bits: lockVariants() adds them for the server, and drain()
    // strips them from an event before comparing.
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t mask;
    };

    // With Num Lock on Mod2 (0x10) and Caps Lock at 0x02 the variants are 0, 0x10, 0x02 and 0x12.
    // Without a Num Lock bit there are just two, so no combination is asked for twice.
    std::vector<uint16_t> lockVariants() const {
        uint16_t caps = XCB_MOD_MASK_LOCK;
        if (numLockMask_ == 0) return {0, caps};
        return {0, numLockMask_, caps, static_cast<uint16_t>(numLockMask_ | caps)};
    }

    void ungrab(const Grab& grabbed) {
        for (uint16_t extra : lockVariants()) xcb_ungrab_key(connection_, grabbed.keycode, root_, grabbed.mask | extra);
    }

    // A flush only sends the requests; a round trip makes sure the server has carried them out, so
    // a combination let go here is free for another program the moment this returns.
    void settle() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    // The keyboard map and which modifier bits carry Num Lock, Alt and Super on this desktop.
    void readKeyboard() {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        minKeycode_ = setup->min_keycode;
        // X keycodes lie between 8 and 255, so the count is at most 248 and fits in eight bits.
        auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        // Cleared before asking: if no answer comes, perKeycode_ stays 0, holds() and keycodeOf()
        // find nothing, and grab() answers kNoKeyOnBoard.
        keysyms_.clear();
        perKeycode_ = 0;
        // Both asked before either answer is read: one wait for the display server.
        const auto keyboardCookie = xcb_get_keyboard_mapping(connection_, setup->min_keycode, count);
        const auto modifierCookie = xcb_get_modifier_mapping(connection_);
        auto* reply = xcb_get_keyboard_mapping_reply(connection_, keyboardCookie, nullptr);
        if (reply) {
            perKeycode_ = reply->keysyms_per_keycode;
            auto* syms = xcb_get_keyboard_mapping_keysyms(reply);
            keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
            std::free(reply);
        }
        // These values stand when the modifier map cannot be read or lists no such key.
        numLockMask_ = 0;
        altMask_ = XCB_MOD_MASK_1;
        superMask_ = XCB_MOD_MASK_4;
        auto* mods = xcb_get_modifier_mapping_reply(connection_, modifierCookie, nullptr);
        if (!mods) return;
        xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods);
        int perModifier = mods->keycodes_per_modifier;
        for (int modifier = 3; modifier < 8; ++modifier) {  // Mod1 … Mod5
            for (int k = 0; k < perModifier; ++k) {
                // The map is one row of keycodes per modifier, with 0 for an unused slot. At four
                // per row, Mod4 (index 6) fills slots 24 to 27 and its bit is 1 << 6 = 0x40. If a
                // key sits in several rows, the last row wins.
                xcb_keycode_t code = codes[modifier * perModifier + k];
                if (code == 0) continue;
                auto bit = static_cast<uint16_t>(1u << modifier);
                if (holds(code, 0xff7f)) numLockMask_ = bit;                       // Num_Lock
                if (holds(code, 0xffe9) || holds(code, 0xffea)) altMask_ = bit;    // Alt_L, Alt_R
                if (holds(code, 0xffeb) || holds(code, 0xffec)) superMask_ = bit;  // Super_L, Super_R
            }
        }
        std::free(mods);
    }

    bool holds(xcb_keycode_t code, uint32_t keysym) const {
        if (perKeycode_ == 0 || code < minKeycode_) return false;
        // The map is flat, one run of keysyms per keycode. With a lowest keycode of 8 and 7
        // keysyms each, keycode 38 starts at 30 * 7 = 210. Every column of the run is compared, so
        // a symbol on a shifted level or in another layout group also matches.
        size_t at = static_cast<size_t>(code - minKeycode_) * perKeycode_;
        for (size_t i = 0; i < perKeycode_ && at + i < keysyms_.size(); ++i)
            if (keysyms_[at + i] == keysym) return true;
        return false;
    }

    std::optional<xcb_keycode_t> keycodeOf(uint32_t keysym) const {
        if (perKeycode_ == 0) return std::nullopt;
        // The lowest keycode carrying the symbol wins.
        for (size_t code = 0; code * perKeycode_ < keysyms_.size(); ++code)
            if (holds(static_cast<xcb_keycode_t>(code + minKeycode_), keysym))
                return static_cast<xcb_keycode_t>(code + minKeycode_);
        return std::nullopt;
    }

    // Replies may have pulled events into the connection's queue, where the socket no longer says
    // so: look there once the current call is over.
    void drainLater() {
        // The notifier is the context object, so a drain still queued when the grabber is
        // destroyed is discarded instead of running on a dead `this`.
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { drain(true); }, Qt::QueuedConnection);
    }

    void drain(bool queuedOnly) {
        // With queuedOnly set, only events xcb has already read are taken; otherwise the socket is
        // read as well.
        while (xcb_generic_event_t* event =
                   queuedOnly ? xcb_poll_for_queued_event(connection_) : xcb_poll_for_event(connection_)) {
            // The top bit only marks events sent by another client, so it is masked off before the
            // type is compared.
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
                // Drops the lock bits, then the pointer buttons and layout group above the low
                // byte. Control and Shift with Num Lock on Mod2 arrive as 0x15 and compare as
                // 0x05.
                auto state = static_cast<uint16_t>(press->state & ~(numLockMask_ | XCB_MOD_MASK_LOCK) & 0xff);
                for (const auto& [id, grabbed] : grabs_) {
                    if (grabbed.keycode != press->detail || grabbed.mask != state) continue;
                    // The action runs on its own turn of the main loop, never inside this read.
                    uint32_t pressed = id;
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [this, pressed, alive = std::weak_ptr<bool>(alive_)] {
                            if (!alive.expired() && onPress) onPress(pressed);
                        },
                        Qt::QueuedConnection);
                }
            }
            std::free(event);
        }
        // A broken connection can leave its descriptor readable for good, which would fire the
        // notifier endlessly, so it is switched off.
        if (xcb_connection_has_error(connection_) && notifier_) {
            Log::category("hotkey").error("the display connection broke; hot keys stop");
            notifier_->setEnabled(false);
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<uint32_t, Grab> grabs_;
    std::vector<xcb_keysym_t> keysyms_;
    size_t perKeycode_ = 0;
    xcb_keycode_t minKeycode_ = 8;
    uint16_t numLockMask_ = 0;
    uint16_t altMask_ = XCB_MOD_MASK_1;
    uint16_t superMask_ = XCB_MOD_MASK_4;
    // Only its lifetime matters, not its value. Queued presses hold a weak pointer to it and test
    // that before touching the grabber, so a press that outlives the grabber does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<HotkeyGrabber> HotkeyGrabber::forDisplay(const std::string& displayName) {
    // xcb reports a failed connection through its error state, and even a failed one has to be
    // disconnected to free it.
    xcb_connection_t* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        Log::category("hotkey").info("no display: system-wide hot keys are unavailable");
        return std::make_unique<NoDisplayGrabber>();
    }
    return std::make_unique<X11HotkeyGrabber>(connection);
}

}  // namespace corvane
