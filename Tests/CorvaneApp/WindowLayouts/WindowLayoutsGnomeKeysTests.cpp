// The window layouts' default keys beside GNOME's own bindings: GNOME's stock keybinding set is
// loaded into a private dconf (its schemas' defaults, through dconf-service on a private bus), and
// every combination that set binds is held on a private display as GNOME's window manager holds
// them. No default may be refused, and each layout's keys move an xterm under openbox.
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Platform/WindowManagerKeys/WindowManagerKeys.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "WindowLayouts/LayoutGeometry.hpp"
#include "WindowLayouts/WindowLayout.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Frame = WindowSystem::Frame;

// Each name serves twice: as the schema given to gsettings and, with its dots turned into slashes,
// as the dconf path its keys are loaded under.
const char* const kGnomeSchemas[] = {"org.gnome.desktop.wm.keybindings", "org.gnome.mutter.keybindings",
                                     "org.gnome.mutter.wayland.keybindings"};

// The xdotool names of the default keys, by the stored key code.
std::string keyName(uint32_t code) {
    static const std::map<uint32_t, std::string> names{{123, "Left"}, {124, "Right"}, {126, "Up"}, {125, "Down"},
                                                       {32, "u"},     {34, "i"},      {38, "j"},   {40, "k"},
                                                       {2, "d"},      {3, "f"},       {5, "g"},    {14, "e"},
                                                       {17, "t"},     {36, "Return"}, {8, "c"},    {51, "BackSpace"}};
    // Throws for a code outside the table, so a changed default key needs its xdotool name added
    // above.
    return names.at(code);
}

// The X keysym of a binding's key name as the settings write it, whatever its case.
KeySym keysymOf(const std::string& name) {
    // XStringToKeysym is case-sensitive, so the name is tried as written first and capitalised
    // second. A single letter such as "a" keeps its own keysym, while "left" is found on the
    // second try.
    std::vector<std::string> spellings{name};
    std::string capitalised = name;
    bool start = true;
    for (char& c : capitalised) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Makes the next letter a capital after an underscore, so "page_up" becomes "Page_Up" and
        // not "Page_up".
        start = c == '_';
    }
    spellings.push_back(capitalised);
    for (const auto& spelling : spellings)
        if (KeySym sym = XStringToKeysym(spelling.c_str()); sym != NoSymbol) return sym;
    return NoSymbol;
}

// Xlib's default handler ends the process on a protocol error, and a key that another client
// already holds raises one. This handler lets the loop in hold() carry on past it.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Builds a desktop in layers: a display, a session bus, a dconf service on that bus, and later a
// second X client that holds the keys. Programs that touch the settings get the same environment
// through withSettings(), so they all work on one database.
class WindowLayoutsGnomeKeysTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        // The order is fixed: the application needs the display's name, and the environment below
        // needs the bus address. A failure here returns from SetUp, and GoogleTest then skips the
        // test body.
        if (!display.start({.topPanel = true})) FAIL() << display.why();
        test::ensureApplication(display.name());
        if (!bus.start()) FAIL() << bus.why();
        runtime = home.root() / "runtime";
        std::filesystem::create_directories(runtime);
        // Sets the mode to 0700, since a runtime directory is expected to be open to its owner
        // alone.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        // The config and runtime directories lie under the test's home, which keeps these changes
        // out of the user's own settings. Naming the backend makes gsettings use dconf rather than
        // whatever it would pick by itself.
        settings = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()},
                    {"XDG_CONFIG_HOME", (home.root() / ".config").string()},
                    {"XDG_RUNTIME_DIR", runtime.string()},
                    {"GSETTINGS_BACKEND", "dconf"}};
        // The dconf client reads its database file directly but sends writes to this service over
        // the bus. Both need the same config directory, or a load would succeed and later reads
        // wouldn't show it.
        dconfService = test::ChildProcess::start(
            "/usr/libexec/dconf-service", {},
            {.environment = settings, .output = test::ChildOutput::discard, .errors = test::ChildOutput::discard});
    }
    void TearDown() override {
        // Closing the connection gives up its key grabs. The pointer is still null when the test
        // stopped before hold().
        if (holder) XCloseDisplay(holder);
        for (auto& child : children) child.signal(SIGTERM);
    }

    test::ChildRun withSettings(const std::string& program, const std::vector<std::string>& arguments,
                                std::optional<std::string> input = std::nullopt) {
        return test::ChildProcess::run(program, arguments, {.environment = settings, .input = std::move(input)});
    }

    // GNOME's stock set, written into the private dconf as a keyfile of every binding.
    bool loadGnomeDefaults() {
        std::string keyfile;
        for (const char* schema : kGnomeSchemas) {
            const auto listing = withSettings("gsettings", {"list-recursively", schema});
            // Gives up on the first schema that can't be listed, so the test fails at its first
            // assertion instead of going on with part of the set.
            if (listing.exitStatus != 0 || listing.out.empty()) return false;
            std::string path = schema;
            // A keyfile group is the dconf path without its outer slashes, for example
            // "[org/gnome/mutter/keybindings]".
            std::replace(path.begin(), path.end(), '.', '/');
            keyfile += "[" + path + "]\n";
            std::istringstream lines(listing.out);
            for (std::string line; std::getline(lines, line);) {
                // A listed line reads schema, key, value. The first two are split at blanks and
                // the rest is taken whole, because a value such as ['<Super>a', '<Alt>b'] contains
                // blanks itself.
                std::istringstream fields(line);
                std::string name, key;
                fields >> name >> key;
                std::string value;
                std::getline(fields, value);
                keyfile += key + "=" + value.substr(value.find_first_not_of(' ')) + "\n";
            }
        }
        return withSettings("dconf", {"load", "/"}, keyfile).exitStatus == 0;
    }

    // Every combination the settings now bind, as the settings store answers (dconf).
    std::vector<WindowManagerKey> gnomeBindings() {
        std::vector<WindowManagerKey> keys;
        for (const char* schema : kGnomeSchemas) {
            // Asks gsettings again after the load instead of parsing the keyfile, so the list
            // reflects what the private database really answers.
            const auto found = wmkeys::fromGSettings(withSettings("gsettings", {"list-recursively", schema}).out);
            keys.insert(keys.end(), found.begin(), found.end());
        }
        return keys;
    }

    // Holds the combinations on the display's root window, on a connection of its own, as GNOME's
    // window manager does; answers how many it holds.
    int hold(const std::vector<WindowManagerKey>& keys) {
        // X grabs belong to a client, and one client can't be refused a combination that it holds
        // itself. The keys must therefore sit on a different connection from the grabber under
        // test.
        holder = XOpenDisplay(display.name().c_str());
        if (!holder) return 0;
        // The handler is shared by the whole process, not tied to this display, so the old one is
        // kept and put back.
        auto* previous = XSetErrorHandler(ignoreErrors);
        int held = 0;
        for (const auto& key : keys) {
            const KeySym sym = keysymOf(key.key);
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(holder, sym);
            // Skips names without a keysym and keysyms missing from this keyboard. Code 0 must not
            // reach XGrabKey, where it means AnyKey and would claim the whole keyboard.
            if (!code) continue;
            unsigned mask = 0;
            // Turns the stored modifier bits into X masks. 0x1900, for instance, becomes Mod4,
            // Mod1 and Control together.
            if (key.modifiers & 0x100) mask |= Mod4Mask;
            if (key.modifiers & 0x200) mask |= ShiftMask;
            if (key.modifiers & 0x800) mask |= Mod1Mask;
            if (key.modifiers & 0x1000) mask |= ControlMask;
            XGrabKey(holder, code, mask, DefaultRootWindow(holder), False, GrabModeAsync, GrabModeAsync);
            ++held;
        }
        // Grab errors arrive asynchronously. This round trip brings them all in while the ignoring
        // handler is still installed; without it, a late one would reach the previous handler.
        XSync(holder, False);
        XSetErrorHandler(previous);
        return held;
    }

    bool xdotool(const std::vector<std::string>& arguments) {
        return test::ChildProcess::run("xdotool", arguments,
                                       {.environment = {{"DISPLAY", display.name()}},
                                        .output = test::ChildOutput::discard,
                                        .errors = test::ChildOutput::discard})
                   .exitStatus == 0;
    }

    std::optional<Frame> frameOf(unsigned long id) {
        // xwininfo reports the client area without the title bar and borders, so the window
        // manager's frame has to be added before the result can be compared with a layout.
        const std::string info = display.run("xwininfo", {"-id", std::to_string(id)});
        auto number = [&](const char* label) -> std::optional<int> {
            std::smatch m;
            if (!std::regex_search(info, m, std::regex(std::string(label) + R"(:\s+(-?\d+))"))) return std::nullopt;
            return std::stoi(m[1].str());
        };
        auto x = number("Absolute upper-left X"), y = number("Absolute upper-left Y");
        auto w = number("Width"), h = number("Height");
        // A window that is gone or not yet readable yields no frame, which callers waiting for a
        // position can treat as not there yet.
        if (!x || !y || !w || !h) return std::nullopt;
        std::smatch m;
        const std::string extents = display.xprop(id, "_NET_FRAME_EXTENTS");
        int left = 0, right = 0, top = 0, bottom = 0;
        // The property lists left, right, top, bottom, in that order. If it is absent, the margins
        // stay 0 and the client area counts as the frame.
        if (std::regex_search(extents, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) {
            left = std::stoi(m[1].str());
            right = std::stoi(m[2].str());
            top = std::stoi(m[3].str());
            bottom = std::stoi(m[4].str());
        }
        // With a client at 101,125 sized 400x300 and extents 1, 1, 20, 5, the frame is at 100,105
        // and measures 402x325.
        return Frame{*x - left, *y - top, *w + left + right, *h + top + bottom};
    }

    // Members are destroyed from the bottom up, so the child programs and the dconf service go
    // before the bus and the display they are connected to.
    test::PrivateDisplay display;
    test::PrivateBus bus;
    std::filesystem::path runtime;
    test::EnvironmentChanges settings;
    test::ChildProcess dconfService;
    Display* holder = nullptr;
    std::vector<test::ChildProcess> children;
};

TEST_F(WindowLayoutsGnomeKeysTest, NoDefaultIsRefusedBesideGnomesBindingsAndEachLayoutMovesAnXterm) {
    ASSERT_TRUE(loadGnomeDefaults());
    ASSERT_NE(withSettings("dconf", {"dump", "/org/gnome/desktop/wm/keybindings/"}).out.find("switch-to-workspace"),
              std::string::npos)
        << "the set is in the private dconf";
    const auto keys = gnomeBindings();
    // Guards against an empty or nearly empty set, with which the checks below would pass without
    // proving anything.
    ASSERT_GT(hold(keys), 40);

    // The set is held: the combination the layouts once used is GNOME's workspace switch.
    auto probe = HotkeyGrabber::forDisplay(display.name());
    EXPECT_EQ(probe->grab(1, 123, 0x1800), HotkeyGrabber::kTaken) << "Ctrl+Alt+Left";
    // Dropped before the model gets its own grabber, so nothing the probe holds can be the cause
    // of a refusal later on.
    probe.reset();

    // Each object here leans on the ones above it: the center holds a raw pointer to the grabber,
    // the mover refers to the window system, and the model refers to the store, mover and center.
    // Keep the order, since locals are destroyed in reverse.
    DefaultsStore store(home.root() / "defaults.json");
    auto grabber = HotkeyGrabber::forDisplay(display.name());
    HotkeyCenter hotkeys(grabber.get());
    auto windows = WindowSystem::forDisplay(display.name());
    auto mover = WindowMover::desktop(*windows);
    WindowLayoutModel model(store, *mover, &hotkeys);
    model.applyShortcuts();
    EXPECT_TRUE(model.shortcutErrors().empty());
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
        SCOPED_TRACE(action.defaultsKey());
        ASSERT_TRUE(model.registration(action));
        EXPECT_TRUE(model.registration(action)->isRegistered());
        // The second check doesn't depend on the X server: it looks the chord up in the parsed
        // list. The key goes through its keysym so that its name is spelled the way the list
        // expects.
        const WindowManagerKey chord{
            wmkeys::keysymName(static_cast<uint32_t>(keysymOf(keyName(action.defaultKeyCode())))),
            WindowLayoutAction::kDefaultModifiers};
        EXPECT_FALSE(wmkeys::binds(keys, chord)) << "GNOME binds " << keyName(action.defaultKeyCode());
    }

    children.push_back(test::ChildProcess::start("/usr/bin/xterm", {"-geometry", "60x15+300+300"},
                                                 {.environment = display.programEnvironment(home.root()),
                                                  .emptyEnvironment = true,
                                                  .output = test::ChildOutput::discard,
                                                  .errors = test::ChildOutput::discard}));
    unsigned long xterm = 0;
    // The process exists before its window does, so the window is looked up by process id until
    // one appears.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto found = display.windowsOf(children.back().pid());
            if (!found.empty()) xterm = found.front().id;
            return xterm != 0;
        },
        10s));
    xdotool({"windowactivate", "--sync", std::to_string(xterm)});
    // Layouts act on the front window, so no key may be sent before the mover itself sees one.
    ASSERT_TRUE(test::waitUntil([&] { return mover->frontWindow().has_value(); }, 5s));

    // The work area below the 24 px top panel of the 1280×800 screen, y upward as layouts take it.
    const LayoutRect visible{0, 0, 1280, 776};
    const double cell = 20;  // more than any xterm cell here: xterm keeps whole cells
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
        const auto layout = action.layoutValue();
        // Centre and "Put it back" carry no layout and so have no fixed target frame to compare
        // with.
        if (!layout) continue;
        SCOPED_TRACE(action.defaultsKey());
        const LayoutRect want = WindowLayouts::frame(*layout, visible);
        // Compares centres, turned from y upward to X's y downward. For the top half, y and height
        // are both 388, so the centre is at 800 - (388 + 194) = 218, which is the 24 px panel plus
        // half of 388.
        const double wantX = want.midX(), wantY = 800 - (want.y + want.height / 2);
        // Sends a real key event, so the whole path is covered: the X grab, the hotkey center, the
        // model, the mover and finally openbox moving the window.
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+super+" + keyName(action.defaultKeyCode())}));
        EXPECT_TRUE(test::waitUntil(
            [&] {
                const auto now = frameOf(xterm);
                return now && std::abs(now->x + now->width / 2.0 - wantX) < cell &&
                       std::abs(now->y + now->height / 2.0 - wantY) < cell;
            },
            5s))
            << "at " << frameOf(xterm)->x << "," << frameOf(xterm)->y << " " << frameOf(xterm)->width << "x"
            << frameOf(xterm)->height;
    }
}

}  // namespace
}  // namespace corvane
