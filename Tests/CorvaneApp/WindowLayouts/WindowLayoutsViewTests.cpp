// The tray submenu's items, the menu icons, and pictures of the strip, the tiles, the target
// preview and the zoom-button grid, drawn offscreen at scale 2.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <set>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/WindowLayouts/WindowButtonGrid.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutOutlineWindow.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutStrip.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutTile.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutsMenu.hpp"
#include "FakeWindowMover.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "WindowLayouts/LayoutMiniature.hpp"

using namespace corvane;
using L = WindowLayout;
using namespace std::chrono_literals;

namespace {

// A desktop that lets Corvane hold every combination but those in `taken`.
class MenuKeysGrabber final : public HotkeyGrabber {
public:
    std::set<std::pair<uint32_t, uint32_t>> taken;
    // The id goes unused because the menu tests care about the answer alone: whether a combination
    // was granted decides if it appears beside the item.
    int32_t grab(uint32_t, uint32_t keyCode, uint32_t modifiers) override {
        return taken.contains({keyCode, modifiers}) ? kTaken : kGrabbed;
    }
    void release(uint32_t) override {}
};

// The picture application is set up once for the whole suite. As the hotkey center keeps a pointer
// to the grabber, the grabber is declared before it.
class WindowLayoutsViewTest : public test::IsolatedTest {
protected:
    static void SetUpTestSuite() { test::ensurePictureApplication(); }

    DefaultsStore store{home.root() / "defaults.json"};
    test::FakeWindowMover mover;
    MenuKeysGrabber grabber;
    HotkeyCenter hotkeys{&grabber};
};

// A widget drawn at scale 2 onto black, as it shows on the desktop's panel or over a dark window.
QImage draw(QWidget& widget, QColor ground = Qt::black) {
    // Twice as many pixels with a device pixel ratio of 2 lets the painter go on working in
    // logical points while the picture gets the finer detail.
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(ground);
    QPainter painter(&image);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the widget's background
    // first, so the ground colour shows wherever the widget paints nothing. Several tests rely on
    // that.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Takes logical points and doubles them to reach the image's pixels, cutting off fractions: (9,
// 0.7) reads pixel (18, 1).
QColor pixel(const QImage& image, double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); }

void save(const QImage& image, const std::string& name) {
    test::IslandPicture picture;
    picture.image = image;
    const auto path = test::savePicture(picture, name);
    std::cout << "picture: " << path.string() << "\n";
}

std::vector<QAction*> itemsOf(QMenu& menu) {
    const auto list = menu.actions();
    return {list.begin(), list.end()};
}

}  // namespace

TEST_F(WindowLayoutsViewTest, MenuListsSixteenActionsInTheirGroupsThenSettings) {
    WindowLayoutModel model(store, mover, &hotkeys);
    model.applyShortcuts();  // as the application does at start
    int settingsOpened = 0;
    WindowLayoutsMenu layouts(model, [&] { ++settingsOpened; });
    QMenu* menu = layouts.makeMenu();
    EXPECT_EQ(menu->title().toStdString(), "Window Layouts");
    // makeMenu() hands out an empty menu. The items come from rebuild(), which has to run before
    // each opening to show the current state.
    EXPECT_TRUE(menu->actions().isEmpty());
    layouts.rebuild(menu);
    const auto items = itemsOf(*menu);
    // Sixteen actions in six groups with five separators between them, then one more separator and
    // the settings item, 23 in all.
    ASSERT_EQ(items.size(), 16u + 5u + 1u + 1u);
    std::vector<std::string> texts;
    // A tab in a menu text makes Qt set what follows in the shortcut column, so the keys can be
    // shown without giving the action a shortcut.
    for (QAction* item : items) texts.push_back(item->isSeparator() ? "-" : item->text().toStdString());
    const std::vector<std::string> expected{"Left half\tCtrl+Alt+Super+←",
                                            "Right half\tCtrl+Alt+Super+→",
                                            "Top half\tCtrl+Alt+Super+↑",
                                            "Bottom half\tCtrl+Alt+Super+↓",
                                            "-",
                                            "Top left quarter\tCtrl+Alt+Super+U",
                                            "Top right quarter\tCtrl+Alt+Super+I",
                                            "Bottom left quarter\tCtrl+Alt+Super+J",
                                            "Bottom right quarter\tCtrl+Alt+Super+K",
                                            "-",
                                            "Left third\tCtrl+Alt+Super+D",
                                            "Middle third\tCtrl+Alt+Super+F",
                                            "Right third\tCtrl+Alt+Super+G",
                                            "-",
                                            "Left two thirds\tCtrl+Alt+Super+E",
                                            "Right two thirds\tCtrl+Alt+Super+T",
                                            "-",
                                            "Whole screen\tCtrl+Alt+Super+↩",
                                            "-",
                                            "Centre\tCtrl+Alt+Super+C",
                                            "Put it back\tCtrl+Alt+Super+⌫",
                                            "-",
                                            "Window Layout Settings…"};
    EXPECT_EQ(texts, expected);
    for (QAction* item : items) {
        if (item->isSeparator()) continue;
        // Shown, never grabbed inside Corvane's own windows.
        EXPECT_TRUE(item->shortcut().isEmpty());
        EXPECT_TRUE(item->isEnabled());
        // The settings item is exempt because it stands for no layout and no icon is required of
        // it.
        if (item != items.back()) {
            EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString();
        }
    }
    items.back()->trigger();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(WindowLayoutsViewTest, MenuFollowsSwitchesShortcutsAndTrustWhenReopened) {
    WindowLayoutModel model(store, mover, &hotkeys);
    WindowLayoutsMenu layouts(model, {});
    QMenu* menu = layouts.makeMenu();
    model.setShortcut({25, 0x100 | 0x200}, WindowLayoutAction::layout(L::rightHalf));  // Shift+Super+9
    layouts.rebuild(menu);
    // Item 1 is the right half. The new keys appear here because rebuild() ran after the change.
    EXPECT_EQ(menu->actions().at(1)->text().toStdString(), "Right half\tShift+Super+9");
    model.setShortcut({200, 0x1800}, WindowLayoutAction::layout(L::rightHalf));  // a key with no name
    model.setShortcutsEnabled(false);
    layouts.rebuild(menu);
    for (QAction* item : menu->actions())
        EXPECT_FALSE(item->text().contains(QLatin1Char('\t'))) << item->text().toStdString();
    model.setShortcutsEnabled(true);
    layouts.rebuild(menu);
    // Shortcuts are on again, but key code 200 has no name to display, so the text stays bare
    // instead of showing a chord with a gap in it.
    EXPECT_EQ(menu->actions().at(1)->text().toStdString(), "Right half");
    // A combination the desktop refused is not offered: pressing it would do nothing.
    grabber.taken.insert({25, 0x100 | 0x200});
    model.setShortcut({25, 0x100 | 0x200}, WindowLayoutAction::layout(L::rightHalf));
    layouts.rebuild(menu);
    // Refusal is judged per action: the right half loses its keys while the left half, checked
    // next, keeps its own.
    EXPECT_EQ(menu->actions().at(1)->text().toStdString(), "Right half");
    EXPECT_EQ(menu->actions().at(0)->text().toStdString(), "Left half\tCtrl+Alt+Super+←");
    mover.trusted = false;
    layouts.rebuild(menu);
    // Without trust the mover can't move windows, so the layout items are greyed out. The settings
    // item has to stay usable.
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_TRUE(menu->actions().last()->isEnabled());
}

TEST_F(WindowLayoutsViewTest, ChoosingAnItemPerformsItsActionWhateverTheSwitches) {
    // A null hotkey center is allowed: the model then works without registering keys, and a menu
    // choice goes straight to perform().
    WindowLayoutModel model(store, mover, nullptr);
    model.setEnabled(false);
    WindowLayoutsMenu layouts(model, {});
    QMenu* menu = layouts.makeMenu();
    mover.add(3, {100, 100, 300, 200});
    layouts.rebuild(menu);
    // Separators count as items: halves take 0 to 3, quarters 5 to 8, thirds 10 to 12 and two
    // thirds 14 and 15, which puts the whole screen at 17 after the separator at 16.
    menu->actions().at(17)->trigger();  // Whole screen
    EXPECT_EQ(mover.windows[3].frame, mover.only.visible);
    QAction stray(QStringLiteral("stray"));
    // An action that isn't one of the menu's items must be ignored. The single move counted below
    // is the one from the whole screen item.
    layouts.choose(&stray);
    EXPECT_EQ(mover.moves.size(), 1u);
}

TEST_F(WindowLayoutsViewTest, MenuIconsDrawTheirPartInTheTextColour) {
    // Three different channel values, so a swapped channel or a fixed colour in the icon can't
    // match by accident.
    const QColor ink(20, 200, 90);
    const QImage left =
        WindowLayoutsMenu::icon(WindowLayoutAction::layout(L::leftHalf), ink, 2).pixmap(QSize(18, 12), 2).toImage();
    ASSERT_EQ(left.size(), QSize(36, 24));
    EXPECT_EQ(pixel(left, 5, 6), ink);            // inside the left half
    EXPECT_EQ(pixel(left, 12, 6).alpha(), 0);     // the empty right half
    // The outline is antialiased, so its alpha is tested against a floor rather than for full ink.
    EXPECT_GT(pixel(left, 9, 0.7).alpha(), 100);  // the outline
    const QImage centre =
        WindowLayoutsMenu::icon(WindowLayoutAction::centre(), ink, 2).pixmap(QSize(18, 12), 2).toImage();
    // The middle of the centre icon is filled and its left side at x = 4 is clear, which tells it
    // apart from the left half's icon.
    EXPECT_EQ(pixel(centre, 9, 6), ink);
    EXPECT_EQ(pixel(centre, 4, 6).alpha(), 0);
    const QImage back =
        WindowLayoutsMenu::icon(WindowLayoutAction::restore(), ink, 2).pixmap(QSize(18, 12), 2).toImage();
    // Counts the pixels that are more than half opaque. The symbol's exact shape is left open, so
    // a changed drawing still passes as long as enough of it is inked.
    int inked = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) inked += back.pixelColor(x, y).alpha() > 128;
    EXPECT_GT(inked, 20);  // the symbol is drawn
}

TEST_F(WindowLayoutsViewTest, StripWithALitTile) {
    const WindowLayoutPicker picker({0, 0, 1920, 1080}, 24);
    WindowLayoutStripState state;
    WindowLayoutStrip strip(picker, state);
    state.setOpen(true);
    state.setHovered(L::topLeftQuarter);
    // Jumps to the end of the running animations. Without it the picture would catch the strip and
    // the lit tile partway through.
    strip.settle();
    ASSERT_EQ(strip.size(), QSize(774, 50));
    const QImage image = draw(strip, QColor(58, 110, 165));
    save(image, "window-layout-strip");
    // Outside the rounded corner the desktop shows; inside the panel is black.
    EXPECT_EQ(pixel(image, 0.5, 0.5), QColor(58, 110, 165));
    EXPECT_EQ(pixel(image, 8, 25), QColor(Qt::black));
    // The lit tile's miniature is white; an unlit one is dimmer.
    const auto& lit = picker.tiles[4].frame;    // top left quarter: its miniature at the top left
    const auto& unlit = picker.tiles[0].frame;  // left half
    // Points are offsets from the tile's corner: (8, 6) lies inside the top left quarter's
    // miniature, while (8, 24) further down is already below it.
    const QColor bright = pixel(image, lit.x + 8, lit.y + 6);
    const QColor dim = pixel(image, unlit.x + 8, unlit.y + 15);
    EXPECT_GE(bright.red(), 250);
    // An unlit miniature has to fall between 110 and 160 in red, clearly under a lit one at 250
    // and above the tile's ground, which stays below 60.
    EXPECT_LT(dim.red(), 160);
    EXPECT_GT(dim.red(), 110);
    // The lit tile's lower half is its ground, not its miniature.
    EXPECT_LT(pixel(image, lit.x + 8, lit.y + 24).red(), 60);
}

TEST_F(WindowLayoutsViewTest, TheHoverEasesInAndOut) {
    const WindowLayoutPicker picker({0, 0, 1920, 1080}, 24);
    WindowLayoutStripState state;
    WindowLayoutStrip strip(picker, state);
    state.setOpen(true);
    // Draws the strip afresh on each call and reads the middle of one tile's miniature, so a
    // waiting loop can follow the colour as it changes.
    auto miniature = [&](std::size_t tile) {
        const QImage image = draw(strip);
        const auto& f = picker.tiles[tile].frame;
        const LayoutRect m = LayoutMiniature::inTile(WindowLayouts::unitFrame(picker.tiles[tile].layout), 46, 30);
        return pixel(image, f.x + m.midX(), f.y + m.midY()).red();
    };
    // The resting value before any hover. The last check demands exactly this number again, so
    // easing out must end where it began.
    const int dim = miniature(0);
    state.setHovered(L::leftHalf);
    EXPECT_LT(miniature(0), 250);  // not lit at once
    EXPECT_TRUE(test::waitUntil([&] { return miniature(0) >= 250; }, 2s));
    state.setHovered(L::rightHalf);
    // Both tiles change in the same move: the one left behind must fade fully while the new one
    // lights up.
    EXPECT_TRUE(test::waitUntil([&] { return miniature(0) == dim && miniature(1) >= 250; }, 2s));
}

TEST_F(WindowLayoutsViewTest, EveryMiniature) {
    // The fourteen layouts and the centre pick, each in a 46 × 30 cell, lit and not.
    QImage image(QSize(16 * 52, 2 * 36) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    QPainter painter(&image);
    std::vector<LayoutRect> units;
    for (L l : WindowLayouts::pickerOrder()) units.push_back(WindowLayouts::unitFrame(l));
    // The centre pick isn't a layout and so is missing from the picker order. It is appended as
    // the fifteenth unit frame.
    units.push_back(WindowButtonPicker::Pick::centre().unitFrame());
    // Columns are 52 points apart from x = 6 and rows 36 apart from y = 3, the unlit row on top.
    // Unit 2, for example, is lit at x = 110, y = 39.
    for (std::size_t i = 0; i < units.size(); ++i)
        for (int lit = 0; lit < 2; ++lit)
            WindowLayoutTile::paint(painter, QRectF(6 + 52.0 * i, 3 + 36.0 * lit, 46, 30), units[i], lit);
    // Ends painting before the image is saved and read, as a painter still active on it may not
    // have finished its work.
    painter.end();
    save(image, "window-layout-miniatures");
    for (std::size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        const LayoutRect m = LayoutMiniature::inTile(units[i], 46, 30);
        // The middle of each miniature is drawn, lit ones in full white.
        const QColor middle = pixel(image, 6 + 52.0 * i + m.midX(), 3 + 36 + m.midY());
        EXPECT_GE(middle.red(), 250);
    }
    // The hairline between the left and the right half's miniatures stays dark.
    const LayoutRect left = LayoutMiniature::inTile(WindowLayouts::unitFrame(L::leftHalf), 46, 30);
    // Samples a quarter point past the left half's right edge, in the unlit row. If the two halves
    // touched, this spot would have the brightness of a miniature.
    EXPECT_LT(pixel(image, 6 + left.maxX() + 0.25, 3 + 15).red(), 120);
}

TEST_F(WindowLayoutsViewTest, OutlineWithItsNamePill) {
    WindowLayoutOutline outline;
    outline.resize(640, 400);
    outline.setName(QStringLiteral("Left half"));
    const QImage image = draw(outline, QColor(58, 110, 165));
    save(image, "window-layout-outline");
    // Outside the 4-point inset the desktop shows unchanged; inside it is lightened.
    EXPECT_EQ(pixel(image, 2, 200), QColor(58, 110, 165));
    // Far from both the border and the pill, so this is the plain fill laid over the desktop
    // colour.
    const QColor inside = pixel(image, 60, 200);
    EXPECT_GT(inside.red(), 58);
    EXPECT_GT(inside.blue(), 165);
    // The border is bright; the pill in the middle is near black.
    EXPECT_GT(pixel(image, 5, 200).red(), 180);
    // The pill is centred at 320, 200 in the 640 by 400 outline. Going 32 points to the left
    // avoids the letters, whose light pixels would spoil the reading.
    const QColor pill = pixel(image, 320 - 32, 200);  // in the pill's left padding
    EXPECT_LT(pill.red(), 30);
    EXPECT_EQ(outline.accessibleName().toStdString(), "Left half");
}

TEST_F(WindowLayoutsViewTest, GridWithALitCell) {
    const WindowButtonPicker picker({400, 700, 14, 14}, {0, 0, 1512, 944}, {});
    WindowButtonGridState state;
    WindowButtonGrid grid(picker, state);
    {
        // Drawn before the grid is opened, in a block of its own: the ground colour must show
        // through untouched at the middle of the 222 by 158 widget.
        const QImage closed = draw(grid, QColor(58, 110, 165));
        EXPECT_EQ(pixel(closed, 111, 79), QColor(58, 110, 165));  // closed: nothing drawn
    }
    state.setOpen(true);
    state.setHovered(WindowButtonPicker::Pick::centre());
    grid.settle();
    const QImage image = draw(grid, QColor(58, 110, 165));
    save(image, "window-button-grid");
    ASSERT_EQ(grid.size(), QSize(222, 158));
    // In this grid the centre pick sits at index 13, ahead of the whole screen at 14. The offsets
    // 23 and 15 are half of a 46 by 30 miniature.
    const auto& centre = picker.tiles[13].frame;
    EXPECT_GE(pixel(image, centre.x + 23, centre.y + 15).red(), 250);  // the lit centre miniature
    const auto& full = picker.tiles[14].frame;
    const QColor unlit = pixel(image, full.x + 23, full.y + 15);
    // The whole screen cell isn't hovered, so it has to stay in the dim range even though its
    // neighbour is lit.
    EXPECT_LT(unlit.red(), 160);
    EXPECT_GT(unlit.red(), 110);
}

TEST_F(WindowLayoutsViewTest, StripWindowComesInAndLeavesTheScreenOnceClosed) {
    // Both motion settings must end in the same states; they may differ in how the strip gets
    // there.
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "full motion");
        // Drives the closing delay by hand, while the opacity checks wait in real time. The strip
        // therefore can't leave the screen until the test advances this clock.
        test::HandClock clock;  // the wait before the closed strip leaves the screen
        WindowLayoutStripWindow strip(
            nullptr, [reduce] { return reduce; }, &clock);
        strip.hide();  // closing a strip that never opened does nothing
        EXPECT_EQ(strip.view(), nullptr);
        const WindowLayoutPicker picker({0, 0, 1920, 1080}, 24);
        strip.show(picker);
        ASSERT_NE(strip.view(), nullptr);
        EXPECT_TRUE(strip.state().isOpen());
        // The picker works with y upward, so its panel is converted to root window coordinates
        // before it is compared with the widget's geometry.
        EXPECT_EQ(strip.view()->geometry(), WindowMover::rootRect(picker.panel));
        EXPECT_EQ(strip.view()->size(), QSize(774, 50));
        EXPECT_TRUE(strip.view()->testAttribute(Qt::WA_ShowWithoutActivating));
        // The strip is shown while a window is being dragged under the pointer, so it must let
        // input through and never take the focus.
        EXPECT_TRUE(strip.view()->windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(strip.view()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(test::waitUntil([&] { return strip.view()->windowOpacity() >= 0.99; }, 2s));
        strip.hover(L::rightHalf);
        EXPECT_EQ(strip.state().hovered(), L::rightHalf);
        strip.hide();
        // Closing has two stages: the state changes and the hover is cleared at once, but the
        // window stays up until the delay has run out.
        EXPECT_FALSE(strip.state().isOpen());
        EXPECT_EQ(strip.state().hovered(), std::nullopt);
        clock.advance(WindowLayoutStripWindow::kCloseMilliseconds / 1000.0);
        EXPECT_TRUE(test::waitUntil([&] { return !strip.view()->isVisible(); }, 2s));
        // A new show before the panel left brings it back.
        strip.show(picker);
        // Hiding starts the delay and showing again has to cancel it. The clock then goes 100 ms
        // beyond the delay, where a delay still pending would have hidden the reopened strip.
        strip.hide();
        strip.show(picker);
        clock.advance((WindowLayoutStripWindow::kCloseMilliseconds + 100) / 1000.0);
        EXPECT_TRUE(strip.view()->isVisible());
    }
}

TEST_F(WindowLayoutsViewTest, OutlineFadesInThenGlidesAndHidesAtOnce) {
    WindowLayoutOutlineWindow outline;
    outline.hide();  // hiding one that never showed does nothing
    EXPECT_FALSE(outline.isShowing());
    outline.show({0, 0, 960, 1056}, QStringLiteral("Left half"));
    ASSERT_TRUE(outline.isShowing());
    // The first show fades in. The second finds the outline already up and moves it instead, which
    // is why the name is checked straight away and the position is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return outline.view()->windowOpacity() >= 0.99; }, 2s));
    outline.show({960, 0, 960, 1056}, QStringLiteral("Right half"));
    EXPECT_EQ(outline.view()->name().toStdString(), "Right half");  // the name changes at once
    EXPECT_TRUE(test::waitUntil([&] { return outline.view()->geometry().x() == 960; }, 2s));
    outline.hide();
    EXPECT_FALSE(outline.isShowing());
    // The view outlives hide(), so it can be asked for its opacity. Zero without any waiting shows
    // that there is no fading out.
    EXPECT_EQ(outline.view()->windowOpacity(), 0);
}
