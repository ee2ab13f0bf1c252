/*
 * Exercises the naming and registration of shortcuts against a fake desktop that keeps its grabs
 * in memory. A GlobalHotkey registers through the HotkeyCenter, which grabs the combination under
 * a number and later routes a press of that number to the callback. The tests follow this path
 * outward, by looking at what the fake holds, and inward, by firing numbers as the desktop would.
 * Each test declares the grabber before the center that points to it, so the grabber is destroyed
 * last.
 */
#include <gtest/gtest.h>

#include <set>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Binding = GlobalHotkey::Binding;

TEST(GlobalHotkeyBinding, Names) {
    struct Case {
        Binding binding;
        std::string display;
        std::string spoken;
    };
    // Modifiers are a bit mask: 768 is 0x200 (Shift) plus 0x100 (Super), and 6144 is 0x1800, that
    // is 0x1000 (Ctrl) plus 0x800 (Alt). Key code 0 is the letter A, so {0, 0} is a real key and
    // not an empty binding. A code without a name, such as 200, shows as a question mark.
    const Case cases[] = {
        {{0, 768}, "Shift+Super+A", "Shift-Super-A"},
        {{123, 6144}, "Ctrl+Alt+←", "Control-Alt-←"},
        {{8, 0x1800}, "Ctrl+Alt+C", "Control-Alt-C"},
        {{0, 0}, "A", "A"},
        {{200, 0x100}, "Super+?", "Super-?"},
        {{49, 0x1000 | 0x800 | 0x200 | 0x100}, "Ctrl+Alt+Shift+Super+Space", "Control-Alt-Shift-Super-Space"},
        // Bits other than the four modifiers are carried but not named.
        {{36, 0x1 | 0x400 | 0x200}, "Shift+↩", "Shift-↩"},
        {{51, 0}, "⌫", "⌫"},
        {{25, 0}, "9", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(c.binding.displayName(), c.display);
        EXPECT_EQ(c.binding.spokenName(), c.spoken);
    }
    EXPECT_EQ(Binding::keyNames().size(), 43u);
    std::set<std::string> distinct;
    for (const auto& [code, name] : Binding::keyNames()) distinct.insert(name);
    // A set of names as large as the table means that no two key codes share a name.
    EXPECT_EQ(distinct.size(), 43u);
}

// A desktop that refuses the combinations listed in `taken`.
class FakeGrabber final : public HotkeyGrabber {
public:
    std::set<std::pair<uint32_t, uint32_t>> taken;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> held;
    int32_t grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) override {
        // A refused combination returns before it is recorded, so `held` lists just the successful
        // grabs.
        if (taken.contains({keyCode, modifiers})) return kTaken;
        held[id] = {keyCode, modifiers};
        return kGrabbed;
    }
    void release(uint32_t id) override { held.erase(id); }
    // Looks at `windowManagerKeys` and not at `taken`, so a test can have a combination refused
    // with or without a known holder.
    std::optional<std::string> holderOf(uint32_t keyCode, uint32_t modifiers) override {
        if (windowManagerKeys.contains({keyCode, modifiers})) return windowManager;
        return std::nullopt;
    }
    std::set<std::pair<uint32_t, uint32_t>> windowManagerKeys;
    std::string windowManager = "Openbox";
};

// A refusal names the window manager when its own bindings hold the combination, in both languages.
TEST(GlobalHotkey, ARefusalNamesTheWindowManagerThatHoldsTheKeys) {
    test::LogCapture log;
    FakeGrabber grabber;
    HotkeyCenter center(&grabber);
    // Both combinations are refused, but only the first has a holder that can be named.
    grabber.taken = {{123, 0x1800}, {8, 0x1800}};
    grabber.windowManagerKeys = {{123, 0x1800}};
    GlobalHotkey hotkey(&center);
    EXPECT_FALSE(hotkey.registerHotkey({123, 0x1800}, [] {}));
    EXPECT_EQ(hotkey.lastError(), "Ctrl+Alt+← is already used by Openbox. Pick a different shortcut.");
    EXPECT_TRUE(log.contains("hotkey", "hotkey refused, status 10, held by Openbox"));
    // Taken by someone the window manager's bindings do not name: no name is guessed.
    EXPECT_FALSE(hotkey.registerHotkey({8, 0x1800}, [] {}));
    EXPECT_EQ(hotkey.lastError(), "Ctrl+Alt+C is already used by another app. Pick a different shortcut.");
    l10n::setUp("es");
    EXPECT_EQ(GlobalHotkey::failureMessage({123, 0x1800}, HotkeyGrabber::kTaken, "GNOME Shell"),
              "GNOME Shell ya usa Ctrl+Alt+←. Elige otro atajo.");
    // The language is shared by the whole process, and other tests here compare English messages.
    l10n::setUp("en");
}

TEST(GlobalHotkey, RegistrationNumbersErrorsAndPresses) {
    test::LogCapture log;
    FakeGrabber grabber;
    HotkeyCenter center(&grabber);
    grabber.taken.insert({8, 0x1800});
    GlobalHotkey first(&center), second(&center);
    int firstPresses = 0, secondPresses = 0;

    // Unregistering what never registered leaves everything alone.
    first.unregister();
    EXPECT_FALSE(first.isRegistered());
    EXPECT_FALSE(first.lastError());

    ASSERT_TRUE(first.registerHotkey({0, 768}, [&] { ++firstPresses; }));
    // Copied because registering again gives this hotkey another number, while the old one is
    // still needed below.
    auto firstId = *first.id();
    grabber.onPress(firstId);
    EXPECT_EQ(firstPresses, 1);

    // A refusal consumes a number and says why.
    EXPECT_FALSE(second.registerHotkey({8, 0x1800}, [&] { ++secondPresses; }));
    EXPECT_FALSE(second.isRegistered());
    EXPECT_EQ(second.lastError(), "Ctrl+Alt+C is already used by another app. Pick a different shortcut.");
    EXPECT_TRUE(log.contains("hotkey", "hotkey refused, status 10"));
    second.unregister();
    // Unregistering after a refusal keeps the error text; the next successful registration clears
    // it.
    EXPECT_TRUE(second.lastError());
    ASSERT_TRUE(second.registerHotkey({1, 0x100}, [&] { ++secondPresses; }));
    // If the first registration took number 5, the refusal used up 6 and this one gets 7.
    EXPECT_EQ(*second.id(), firstId + 2);
    EXPECT_FALSE(second.lastError());

    // Registering again withdraws the old combination first; its number no longer fires.
    ASSERT_TRUE(first.registerHotkey({2, 0x200}, [&] { ++firstPresses; }));
    EXPECT_FALSE(grabber.held.contains(firstId));
    EXPECT_EQ(grabber.held.at(*first.id()), std::make_pair(2u, 0x200u));
    center.fire(firstId);
    EXPECT_EQ(firstPresses, 1);
    center.fire(*second.id());
    EXPECT_EQ(secondPresses, 1);

    // A press that arrives after the withdrawal does nothing.
    auto withdrawn = *second.id();
    second.unregister();
    center.fire(withdrawn);
    EXPECT_EQ(secondPresses, 1);
    // What remains is the second combination of `first`; its earlier one and that of `second` were
    // released.
    EXPECT_EQ(grabber.held.size(), 1u);

    first.unregister();
    // Built without a center, it has nothing to register with, and the refusal reads like that of
    // a taken combination.
    GlobalHotkey orphan;
    EXPECT_FALSE(orphan.registerHotkey({0, 768}, [] {}));
    EXPECT_EQ(orphan.lastError(), "Shift+Super+A is already used by another app. Pick a different shortcut.");
}

TEST(GlobalHotkey, GrabsAreGivenBackWhileSuspendedAndTakenAgainUnderTheirNumbers) {
    FakeGrabber grabber;
    HotkeyCenter center(&grabber);
    GlobalHotkey first(&center), second(&center);
    int presses = 0;
    ASSERT_TRUE(first.registerHotkey({0, 0x1000}, [&] { ++presses; }));
    // Suspending empties the desktop's side only; the registrations, their numbers and their
    // callbacks stay with the center.
    center.suspendGrabs();
    EXPECT_TRUE(grabber.held.empty());
    // Registered while suspended: accepted, held only after the resume.
    ASSERT_TRUE(second.registerHotkey({1, 0x800}, [&] { ++presses; }));
    EXPECT_TRUE(grabber.held.empty());
    center.resumeGrabs();
    EXPECT_EQ(grabber.held.at(*first.id()), std::make_pair(0u, 0x1000u));
    EXPECT_EQ(grabber.held.at(*second.id()), std::make_pair(1u, 0x800u));
    grabber.onPress(*first.id());
    EXPECT_EQ(presses, 1);
    // Withdrawn while suspended: not taken again.
    center.suspendGrabs();
    second.unregister();
    center.resumeGrabs();
    // Just the grab of `first` comes back.
    EXPECT_EQ(grabber.held.size(), 1u);
}

}  // namespace
}  // namespace corvane
