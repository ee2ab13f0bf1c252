// The window-layout model over a fake mover and a fake key grabber: switches, shortcuts and their
// refusals, conflicts, the actions on the front window and "Put it back".
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "FakeWindowMover.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using L = WindowLayout;
using Binding = GlobalHotkey::Binding;

namespace {

// Grants every combination but those listed as held by someone else.
class FakeGrabber final : public HotkeyGrabber {
public:
    // Pairs of key code and modifiers, matched exactly. A hit returns before anything is recorded,
    // so a refused grab leaves the other registrations as they were.
    std::set<std::pair<uint32_t, uint32_t>> taken;
    // Keyed by registration id, not by chord, so its size is the number of live registrations.
    // Tests compare that size with the sixteen actions.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> held;
    int32_t grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) override {
        if (taken.contains({keyCode, modifiers})) return kTaken;
        held[id] = {keyCode, modifiers};
        return kGrabbed;
    }
    void release(uint32_t id) override { held.erase(id); }
};

// Member order matters here: the hotkey center keeps a pointer to the grabber, so the grabber is
// declared first and destroyed after it. Tests build their models as locals, which are gone before
// the store, center and mover they refer to.
class WindowLayoutModelTest : public test::IsolatedTest {
protected:
    void SetUp() override { test::ensureApplication(); }

    DefaultsStore store{home.root() / "defaults.json"};
    FakeGrabber grabber;
    HotkeyCenter hotkeys{&grabber};
    test::FakeWindowMover mover;
};

// Key code 123 is the left arrow. The modifiers add up as 0x1000 for Ctrl, 0x800 for Alt and 0x100
// for Super, giving 0x1900.
const Binding kDefaultLeft{123, 0x1900};

}  // namespace

TEST_F(WindowLayoutModelTest, FreshDefaultsRegisterSixteenShortcuts) {
    WindowLayoutModel model(store, mover, &hotkeys);
    EXPECT_TRUE(grabber.held.empty());  // nothing before applyShortcuts()
    model.applyShortcuts();
    EXPECT_EQ(grabber.held.size(), 16u);
    EXPECT_TRUE(model.shortcutErrors().empty());
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
        SCOPED_TRACE(action.defaultsKey());
        // The defaults share one set of modifiers and differ in the key code alone, so two actions
        // with the same code would collide on the same chord.
        EXPECT_EQ(model.shortcuts().at(action), (Binding{action.defaultKeyCode(), 0x1900}));
        ASSERT_TRUE(model.registration(action));
        EXPECT_TRUE(model.registration(action)->isRegistered());
    }
}

TEST_F(WindowLayoutModelTest, TheWindowManagersStockBindingsLeaveEveryDefaultFree) {
    // Ctrl+Alt with the arrows switches workspaces under openbox and GNOME; the defaults add Super.
    for (uint32_t arrow : {123u, 124u, 125u, 126u}) grabber.taken.insert({arrow, 0x1800});
    WindowLayoutModel model(store, mover, &hotkeys);
    model.applyShortcuts();
    // The held pairs differ from the arrow defaults in the 0x100 bit alone. Since 0x1800 and
    // 0x1900 are different numbers to the fake, no default is refused.
    EXPECT_TRUE(model.shortcutErrors().empty());
    EXPECT_EQ(grabber.held.size(), 16u);
}

TEST_F(WindowLayoutModelTest, RefusedShortcutsLandInTheErrorsAndTheRestAct) {
    // Someone else holds the default chord with the four arrows.
    for (uint32_t arrow : {123u, 124u, 125u, 126u}) grabber.taken.insert({arrow, 0x1900});
    WindowLayoutModel model(store, mover, &hotkeys);
    model.applyShortcuts();
    // Stops the test on a wrong count, because the at() calls below throw when an action has no
    // entry.
    ASSERT_EQ(model.shortcutErrors().size(), 4u);
    EXPECT_EQ(model.shortcutErrors().at(WindowLayoutAction::layout(L::leftHalf)),
              "Ctrl+Alt+Super+← is already used by another app. Pick a different shortcut.");
    EXPECT_EQ(model.shortcutErrors().at(WindowLayoutAction::layout(L::bottomHalf)),
              "Ctrl+Alt+Super+↓ is already used by another app. Pick a different shortcut.");
    // Sixteen actions less the four refused arrows leaves twelve: one refusal doesn't stop the
    // rest from being registered.
    EXPECT_EQ(grabber.held.size(), 12u);
    // The stored defaults stay as given.
    EXPECT_FALSE(store.contains("windowLayouts.shortcut.leftHalf"));
}

TEST_F(WindowLayoutModelTest, SwitchesUnregisterAndRegisterAgain) {
    WindowLayoutModel model(store, mover, &hotkeys);
    model.applyShortcuts();
    const auto action = WindowLayoutAction::layout(L::topLeftQuarter);
    const GlobalHotkey* hotkey = model.registration(action);
    // Copied out as a number, because the hotkey object survives the switches below and later
    // answers with its new id.
    const uint32_t firstId = *hotkey->id();
    model.setShortcutsEnabled(false);
    EXPECT_TRUE(grabber.held.empty());
    EXPECT_TRUE(model.shortcutErrors().empty());
    EXPECT_EQ(store.value("windowLayouts.shortcuts"), nlohmann::json(false));
    model.setShortcutsEnabled(true);
    EXPECT_EQ(grabber.held.size(), 16u);
    EXPECT_EQ(model.registration(action), hotkey);  // the same object, a new number
    EXPECT_GT(*hotkey->id(), firstId);
    // The two switches are stored apart. Turning the whole feature off releases the keys but
    // leaves the shortcuts switch on, which is what the second model reads back below.
    model.setEnabled(false);
    EXPECT_TRUE(grabber.held.empty());
    EXPECT_EQ(store.value("windowLayouts.enabled"), nlohmann::json(false));
    // A second model reads the stored switches.
    WindowLayoutModel again(store, mover, &hotkeys);
    EXPECT_FALSE(again.isEnabled());
    EXPECT_TRUE(again.shortcutsEnabled());
    model.setGreenButtonEnabled(false);
    EXPECT_TRUE(grabber.held.empty());  // only written, nothing registered
    EXPECT_EQ(store.value("windowLayouts.greenButton"), nlohmann::json(false));
}

TEST_F(WindowLayoutModelTest, ShortcutsAreStoredAndConflictsNamed) {
    WindowLayoutModel model(store, mover, &hotkeys);
    model.applyShortcuts();
    const auto right = WindowLayoutAction::layout(L::rightHalf);
    // The action passed in is the one that wants the binding, and it is left out of the search.
    // The left arrow chord therefore conflicts when asked for the right half, but not when asked
    // for the left half, which already has it.
    EXPECT_EQ(model.conflict(kDefaultLeft, right), "Ctrl+Alt+Super+← is already used for Left half.");
    EXPECT_EQ(model.conflict(kDefaultLeft, WindowLayoutAction::layout(L::leftHalf)), std::nullopt);
    const uint32_t before = *model.registration(right)->id();
    model.setShortcut(Binding{124, 0x1900}, right);  // the one it has: nothing happens
    // An unchanged id shows that the hotkey was not released and grabbed again, and the missing
    // key in the store shows that a default is not written merely because it was set again.
    EXPECT_EQ(*model.registration(right)->id(), before);
    EXPECT_FALSE(store.contains(right.defaultsKey()));
    const Binding nine{25, 0x100 | 0x200};
    model.setShortcut(nine, right);
    // Read straight from the store, past the model's own copy, so this fails if the change stayed
    // in memory.
    EXPECT_EQ(Defaults::binding(store, right.defaultsKey(), {}), nine);
    EXPECT_GT(*model.registration(right)->id(), before);
    // This model never calls applyShortcuts(), so the stored binding has to be loaded when it is
    // constructed.
    WindowLayoutModel again(store, mover, &hotkeys);
    EXPECT_EQ(again.shortcuts().at(right), nine);
}

TEST_F(WindowLayoutModelTest, ChainedPlacementsReturnToTheFirstFrame) {
    WindowLayoutModel model(store, mover, &hotkeys);
    const LayoutRect start{120, 200, 400, 300};
    const LayoutWindow w = mover.add(7, start);
    model.perform(WindowLayoutAction::layout(L::leftHalf));
    // The work area is 1000 by 700 with its origin at the bottom left. Two thirds then start at
    // 333 and are 667 wide, and centring that width gives (1000 - 667) / 2 = 166.5, rounded to
    // 167.
    EXPECT_EQ(mover.windows[7].frame, (LayoutRect{0, 0, 500, 700}));
    model.perform(WindowLayoutAction::layout(L::rightTwoThirds));
    EXPECT_EQ(mover.windows[7].frame, (LayoutRect{333, 0, 667, 700}));
    model.perform(WindowLayoutAction::centre());
    EXPECT_EQ(mover.windows[7].frame, (LayoutRect{167, 0, 667, 700}));
    // Three placements leave one entry. Each found the window where the one before had put it, so
    // the frame to return to stays the very first.
    ASSERT_EQ(model.remembered().size(), 1u);
    EXPECT_EQ(model.remembered().front().window, w);
    model.perform(WindowLayoutAction::restore());
    EXPECT_EQ(mover.windows[7].frame, start);
    const std::size_t moves = mover.moves.size();
    // The first restore used up the entry, so there is nothing left to go back to.
    model.perform(WindowLayoutAction::restore());  // again: nothing moves
    EXPECT_EQ(mover.moves.size(), moves);
}

TEST_F(WindowLayoutModelTest, ADragBetweenPlacementsIsWhatComesBack) {
    WindowLayoutModel model(store, mover, &hotkeys);
    mover.add(7, {120, 200, 400, 300});
    model.perform(WindowLayoutAction::layout(L::leftHalf));
    // The frame no longer equals the one the model placed, so the next placement takes this as the
    // new frame to return to, in place of 120, 200.
    mover.windows[7].frame = {40, 30, 500, 700};  // the person moved it by 40 and 30
    model.perform(WindowLayoutAction::layout(L::rightHalf));
    model.perform(WindowLayoutAction::restore());
    EXPECT_EQ(mover.windows[7].frame, (LayoutRect{40, 30, 500, 700}));
}

TEST_F(WindowLayoutModelTest, CentreKeepsAnOversizeWindowAtTheTopLeft) {
    WindowLayoutModel model(store, mover, &hotkeys);
    mover.add(3, {50, 50, 1200, 900});
    model.perform(WindowLayoutAction::centre());
    // The y axis points up, so the top edge is y plus height: -200 + 900 = 700, the top of the
    // work area. The excess height hangs below the screen and the excess width runs off to the
    // right.
    EXPECT_EQ(mover.windows[3].frame, (LayoutRect{0, -200, 1200, 900}));
}

TEST_F(WindowLayoutModelTest, WhatIsNeverMoved) {
    // The blocks share one model and one mover, and their order counts: the first three expect an
    // empty list of moves, so the block that really places a window has to come last.
    WindowLayoutModel model(store, mover, &hotkeys);
    {
        SCOPED_TRACE("a full-screen window");
        mover.add(4, {0, 0, 1000, 724});
        mover.windows[4].fullScreen = true;
        model.perform(WindowLayoutAction::layout(L::leftThird));
        EXPECT_TRUE(mover.moves.empty());
    }
    {
        SCOPED_TRACE("no front window, or no trust");
        // Window 4 still exists but is no longer in front, so this covers having windows without
        // having a target.
        mover.front.reset();
        model.perform(WindowLayoutAction::layout(L::leftThird));
        mover.add(5, {10, 10, 300, 300});
        mover.trusted = false;
        model.perform(WindowLayoutAction::layout(L::leftThird));
        EXPECT_TRUE(mover.moves.empty());
        // Trust is given back so that the next block can fail to move window 5 for one reason
        // alone: it has no remembered frame.
        mover.trusted = true;
    }
    {
        SCOPED_TRACE("put back a window never placed");
        model.perform(WindowLayoutAction::restore());
        EXPECT_TRUE(mover.moves.empty());
    }
    {
        SCOPED_TRACE("a window id that now belongs to another window");
        const LayoutWindow w = mover.add(6, {10, 10, 300, 300});
        model.perform(WindowLayoutAction::layout(L::rightThird));
        const std::size_t moves = mover.moves.size();
        // The number is the same but the process and class differ, as when the X server hands a
        // freed id to a new program. The restore must compare the whole identity, move nothing and
        // drop the stale entry.
        mover.identities[6] = LayoutWindow{6, pid_t(4242), "xterm.XTerm"};
        model.restore(w);
        EXPECT_EQ(mover.moves.size(), moves);
        EXPECT_TRUE(model.remembered().empty());
    }
}

TEST_F(WindowLayoutModelTest, TwentyEntriesAtMost) {
    WindowLayoutModel model(store, mover, &hotkeys);
    std::vector<LayoutWindow> windows;
    for (unsigned long id = 1; id <= 21; ++id) {
        // The id doubles as the x position, so each remembered frame can be told from the others:
        // window 2 must come back to x = 2.
        windows.push_back(mover.add(id, {double(id), 10, 300, 200}));
        model.perform(WindowLayoutAction::layout(L::fullScreen));
    }
    EXPECT_EQ(model.remembered().size(), 20u);
    const std::size_t moves = mover.moves.size();
    // The twenty-first placement pushed out the oldest entry, which belongs to window 1. Window 2
    // is then the oldest still remembered.
    model.restore(windows.front());  // pushed out
    EXPECT_EQ(mover.moves.size(), moves);
    model.restore(windows[1]);
    EXPECT_EQ(mover.windows[2].frame, (LayoutRect{2, 10, 300, 200}));
}

TEST_F(WindowLayoutModelTest, AWindowThatKeepsItsWidthIsRememberedWhereItReallyIs) {
    WindowLayoutModel model(store, mover, &hotkeys);
    mover.add(8, {100, 100, 700, 500});
    mover.windows[8].minimumWidth = 600;
    model.perform(WindowLayoutAction::layout(L::leftThird));  // 333 wide asked
    EXPECT_EQ(mover.windows[8].frame, (LayoutRect{0, 0, 600, 700}));
    // The frame is read back after the move rather than taken from the request. With 333 recorded,
    // the window would look as if it had been dragged, and the next placement would replace its
    // original frame.
    EXPECT_EQ(model.remembered().back().placed, (LayoutRect{0, 0, 600, 700}));
}

TEST_F(WindowLayoutModelTest, AHotKeyPressPerformsItsAction) {
    WindowLayoutModel model(store, mover, &hotkeys);
    model.applyShortcuts();
    mover.add(9, {100, 100, 300, 300});
    // Stands in for the key press: the center looks up the id and runs the action bound to it. The
    // bottom quarter has y = 0 because y counts upwards.
    hotkeys.fire(*model.registration(WindowLayoutAction::layout(L::bottomRightQuarter))->id());
    EXPECT_EQ(mover.windows[9].frame, (LayoutRect{500, 0, 500, 350}));
}
