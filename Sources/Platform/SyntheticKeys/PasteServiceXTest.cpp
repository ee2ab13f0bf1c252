/*
 * Pastes into the active window by faking its paste chord over XTest. The root window names the
 * active window, that window's class strings pick the chord, and `paste` turns the chord into
 * keycodes, lifts the held modifiers, plays the chord and puts them back. The events are counted
 * before the first is sent, so the count is there when the keyboard watch meets them. `display_`
 * comes from the shared connection, which the service keeps alive.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "Foundation/Log.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"
#include "Platform/SyntheticKeys/XTestConnection.hpp"

namespace corvane {

// The whole name must match once its case is lowered: `XTerm` becomes `xterm` and gives
// Shift+Insert, while `my-xterm` is in neither list and gives Ctrl+V, as does an empty name.
PasteChord pasteChordFor(std::string_view windowClass) {
    std::string name(windowClass);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::array<std::string_view, 6> selectionOnly{"xterm", "uxterm",       "urxvt",
                                                                   "rxvt",  "rxvt-unicode", "aterm"};
    static constexpr std::array<std::string_view, 22> terminals{"gnome-terminal",
                                                                "gnome-terminal-server",
                                                                "konsole",
                                                                "xfce4-terminal",
                                                                "terminator",
                                                                "tilix",
                                                                "kitty",
                                                                "alacritty",
                                                                "lxterminal",
                                                                "mate-terminal",
                                                                "qterminal",
                                                                "foot",
                                                                "footclient",
                                                                "org.wezfurlong.wezterm",
                                                                "wezterm",
                                                                "terminology",
                                                                "guake",
                                                                "tilda",
                                                                "sakura",
                                                                "st-256color",
                                                                "st",
                                                                "x-terminal-emulator"};
    if (std::find(selectionOnly.begin(), selectionOnly.end(), name) != selectionOnly.end())
        return PasteChord::shiftInsert;
    if (std::find(terminals.begin(), terminals.end(), name) != terminals.end()) return PasteChord::controlShiftV;
    return PasteChord::controlV;
}

namespace {

class XTestPasteService final : public PasteService {
public:
    explicit XTestPasteService(std::shared_ptr<XTestConnection> connection)
        : connection_(std::move(connection)), display_(connection_->display()) {}

    bool canPaste() override { return connection_->canSend(); }

    // Compares the process id the window states in _NET_WM_PID with this process; with no display
    // or no active window the answer is false.
    bool frontIsOwnWindow() override {
        if (!display_) return false;
        const unsigned long active =
            connection_->property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active == 0) return false;
        return connection_->property(active, "_NET_WM_PID", XA_CARDINAL) == static_cast<unsigned long>(getpid());
    }

    PasteChord frontPasteChord() override {
        if (!display_) return PasteChord::controlV;
        const unsigned long active =
            connection_->property(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (active == 0) return PasteChord::controlV;
        XClassHint hint{};
        if (XGetClassHint(display_, Window(active), &hint) == 0) return PasteChord::controlV;
        // The class is tried first, and the instance only while the chord is still Ctrl+V: class
        // `Foo` with instance `kitty` gives Ctrl+Shift+V.
        PasteChord chord = PasteChord::controlV;
        // Either part may name the terminal (a wrapper script often sets only the instance).
        for (const char* part : {hint.res_class, hint.res_name})
            if (part && chord == PasteChord::controlV) chord = pasteChordFor(part);
        // Xlib allocated both strings, so they are freed here, after the last look at them.
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return chord;
    }

    // Everything that can return false comes before the first event, so on false no key was sent
    // and none was counted.
    bool paste() override {
        if (!canPaste()) return false;
        const PasteChord chord = frontPasteChord();
        std::vector<KeyCode> modifiers;
        if (chord == PasteChord::shiftInsert) {
            modifiers.push_back(XKeysymToKeycode(display_, XK_Shift_L));
        } else {
            modifiers.push_back(XKeysymToKeycode(display_, XK_Control_L));
            if (chord == PasteChord::controlShiftV) modifiers.push_back(XKeysymToKeycode(display_, XK_Shift_L));
        }
        const KeyCode key = XKeysymToKeycode(display_, chord == PasteChord::shiftInsert ? XK_Insert : XK_v);
        // A keycode of 0 means the map has no key for that keysym; a chord with a part missing is
        // not sent at all.
        if (key == 0 || std::find(modifiers.begin(), modifiers.end(), KeyCode(0)) != modifiers.end()) return false;
        // One snapshot serves both the release and the later press, so the same keys go back down.
        // A held Left Ctrl that is also in the chord is released, pressed for the chord, released
        // and pressed once more.
        const std::vector<unsigned> held = connection_->heldModifiers();
        // Two events for each held modifier, two for each chord modifier and two for the key: one
        // held with Ctrl+Shift+V gives 2 + 4 + 2 = 8. The sum must match the calls below, or the
        // watch would drop too many or too few events.
        synthetickeys::noteSent(unsigned(held.size() * 2 + modifiers.size() * 2 + 2));
        for (unsigned each : held) XTestFakeKeyEvent(display_, each, False, CurrentTime);
        for (KeyCode each : modifiers) XTestFakeKeyEvent(display_, each, True, CurrentTime);
        XTestFakeKeyEvent(display_, key, True, CurrentTime);
        XTestFakeKeyEvent(display_, key, False, CurrentTime);
        for (auto each = modifiers.rbegin(); each != modifiers.rend(); ++each)
            XTestFakeKeyEvent(display_, *each, False, CurrentTime);
        for (unsigned each : held) XTestFakeKeyEvent(display_, each, True, CurrentTime);
        XSync(display_, False);
        Log::app().debug("synthetic paste sent, " + std::to_string(held.size()) + " modifier(s) held");
        return true;
    }

private:
    std::shared_ptr<XTestConnection> connection_;
    Display* display_ = nullptr;
};

}  // namespace

std::unique_ptr<PasteService> PasteService::forDisplay(const std::string& displayName) {
    return over(std::make_shared<XTestConnection>(displayName));
}

std::unique_ptr<PasteService> PasteService::over(std::shared_ptr<XTestConnection> connection) {
    // A null connection is replaced by a default one, since the service's constructor dereferences
    // it.
    if (!connection) connection = std::make_shared<XTestConnection>();
    return std::make_unique<XTestPasteService>(std::move(connection));
}

}  // namespace corvane
