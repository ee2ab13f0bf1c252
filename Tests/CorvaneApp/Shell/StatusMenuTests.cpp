/*
 * Builds the tray menu, the main menu bar, the mnemonics and the tray picture, and compares what
 * comes out. The menu tests use describe to flatten a menu into one text per entry, so one
 * comparison covers order, titles, shortcuts and hidden state. They share a fixture that makes
 * sure an application object exists and collects the names of the callbacks that ran. The picture
 * tests read pixels, paths and colours directly, and one also writes its images to disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <memory>

#include "CorvaneApp/Services/HelpRules/HelpLinks.hpp"
#include "CorvaneApp/Shell/StatusItem.hpp"
#include "CorvaneApp/Shell/StatusMenus.hpp"
#include "CorvaneApp/Shell/TrayMark.hpp"
#include "IslandKit/Mascot/MascotShapes.hpp"
#include "MenuLines.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::describe;
using Lines = std::vector<std::string>;

class StatusMenuTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    // Each callback appends its own name to chosen, so a test can compare which ones ran and in
    // what order. Entries such as Show / Hide Panel get no callback here, which the trigger test
    // relies on. The callbacks hold a pointer to the fixture, so they must not run after it is
    // gone.
    MenuActions recordingActions() {
        MenuActions actions;
        // The inner lambda copies name; the parameter itself ends when note returns, long before a
        // menu entry is triggered.
        auto note = [this](std::string name) { return [this, name] { chosen.push_back(name); }; };
        actions.openSettings = note("openSettings");
        actions.quit = note("quit");
        actions.seedDemo = note("seedDemo");
        actions.checkForUpdates = note("checkForUpdates");
        actions.openWebsite = note("openWebsite");
        actions.copyEmailAddress = note("copyEmailAddress");
        return actions;
    }

    // Grows in trigger order. A test that triggers two groups of entries clears it in between.
    std::vector<std::string> chosen;
};

// Taken from HelpLinks so that a changed address needs no edit in the expected lists.
const std::string kEmailItem = "Email " + HelpLinks::email();

// This order fixes the positions that other tests use as indexes, such as 7 for Help. The four
// entries with a # number are the ones that StatusMenus::update later hides, shows or retitles.
TEST_F(StatusMenuTest, HoldsTheItemsInOrder) {
    std::unique_ptr<QMenu> menu(StatusMenus::makeStatusMenu({}, recordingActions(), nullptr));
    EXPECT_EQ(describe(*menu), (Lines{
                                   "Show / Hide Panel",
                                   "Window Layouts > #6",
                                   "Settings…",
                                   "Call Notes… #1",
                                   "Take Notes #2",
                                   "Add Recording… #4",
                                   "Setup Guide…",
                                   "Help >",
                                   "---",
                                   "Quit Corvane",
                               }));
    QMenu* help = menu->actions()[7]->menu();
    // Stops the test here if the entry has no submenu, because the next check dereferences it.
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(describe(*help),
              (Lines{"Corvane Website", "What Corvane Can Do", "---", kEmailItem, "Copy Email Address"}));
}

// The two optional entries sit between Help and the separator, so they shift what follows but
// leave indexes 0 to 7 alone. Each has its own flag.
TEST_F(StatusMenuTest, UpdatesAndDemoItemsAreDecidedWhenBuilt) {
    std::unique_ptr<QMenu> menu(
        StatusMenus::makeStatusMenu({.offersUpdates = true, .demoMode = true}, recordingActions(), nullptr));
    Lines lines = describe(*menu);
    // Ten fixed entries and two optional ones make 12. This has to be an ASSERT, since the lines
    // below read up to index 11.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[8], "Check for Updates…");
    EXPECT_EQ(lines[9], "Seed Demo Session");
    EXPECT_EQ(lines[10], "---");
    EXPECT_EQ(lines[11], "Quit Corvane");

    std::unique_ptr<QMenu> plain(StatusMenus::makeStatusMenu({.offersUpdates = false, .demoMode = true}, {}, nullptr));
    Lines plainLines = describe(*plain);
    EXPECT_EQ(std::count(plainLines.begin(), plainLines.end(), "Check for Updates…"), 0);
    // Without the update entry the demo entry moves up from index 9 to 8.
    EXPECT_EQ(plainLines[8], "Seed Demo Session");
}

// The expected names follow the order of the menu, not the order in which recordingActions fills
// the callbacks: seedDemo is set before checkForUpdates but runs after it.
TEST_F(StatusMenuTest, ItemsRunTheirActionsAndAbsentActionsDoNothing) {
    std::unique_ptr<QMenu> menu(
        StatusMenus::makeStatusMenu({.offersUpdates = true, .demoMode = true}, recordingActions(), nullptr));
    // The separator and the entries that open a submenu are triggered too, and add nothing to
    // chosen.
    for (QAction* action : menu->actions()) action->trigger();  // the absent ones must not crash
    EXPECT_EQ(chosen, (std::vector<std::string>{"openSettings", "checkForUpdates", "seedDemo", "quit"}));
    // Without this the names from the top level would stand in front of those from the help menu.
    chosen.clear();
    QMenu* help = menu->actions()[7]->menu();
    for (QAction* action : help->actions()) action->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{"openWebsite", "copyEmailAddress"}));
}

// Runs a series of states through update and checks the visibility and title of each entry that
// can change. The cases build on one another, so their order is part of the test.
TEST_F(StatusMenuTest, UpdateShowsHidesAndRetitlesByTag) {
    struct Case {
        const char* name;
        StatusMenuState state;
        Lines changing;  // items 1 to 5 after the update
    };
    // "recording" sets the title Stop Notes, and the two cases after it still expect that title
    // although the entry is hidden. Put "layouts on" first and it would have to expect Take Notes
    // instead. The recording entry differs: its title follows readingRecording even while hidden,
    // as the second case shows, and goes back to Add Recording… in the last.
    const Case cases[] = {
        {"nothing on",
         {},
         {"Window Layouts > #6 (hidden)", "Call Notes… #1 (hidden)", "Take Notes #2 (hidden)",
          "Add Recording… #4 (hidden)"}},
        {"notes off, flow offers to stop",
         {.callNotesOn = false, .handButton = MeetingNotesFlow::HandButton::stop, .readingRecording = true},
         {"Window Layouts > #6 (hidden)", "Call Notes… #1 (hidden)", "Take Notes #2 (hidden)",
          "Reading a Recording… #4 (hidden)"}},
        {"offers notes",
         {.callNotesOn = true, .handButton = MeetingNotesFlow::HandButton::takeNotes},
         {"Window Layouts > #6 (hidden)", "Call Notes… #1", "Take Notes #2", "Add Recording… #4"}},
        {"offers notes of a call",
         {.callNotesOn = true, .handButton = MeetingNotesFlow::HandButton::takeNotesOfCall},
         {"Window Layouts > #6 (hidden)", "Call Notes… #1", "Take Notes #2", "Add Recording… #4"}},
        {"recording",
         {.callNotesOn = true, .handButton = MeetingNotesFlow::HandButton::stop},
         {"Window Layouts > #6 (hidden)", "Call Notes… #1", "Stop Notes #2", "Add Recording… #4"}},
        {"busy",
         {.callNotesOn = true, .handButton = MeetingNotesFlow::HandButton::busy, .readingRecording = true},
         {"Window Layouts > #6 (hidden)", "Call Notes… #1", "Stop Notes #2 (hidden)", "Reading a Recording… #4"}},
        {"layouts on",
         {.windowLayoutsOn = true},
         {"Window Layouts > #6", "Call Notes… #1 (hidden)", "Stop Notes #2 (hidden)", "Add Recording… #4 (hidden)"}},
    };
    // One menu through every case, as it is between openings: a hidden item keeps its last title.
    std::unique_ptr<QMenu> menu(StatusMenus::makeStatusMenu({}, {}, nullptr));
    for (const auto& c : cases) {
        // Names the case in a failure message, as all of them share the checks below.
        SCOPED_TRACE(c.name);
        StatusMenus::update(*menu, c.state);
        Lines lines = describe(*menu);
        // Index 2 is left out because Settings… is the same in every state; it is checked on its
        // own below.
        EXPECT_EQ((Lines{lines[1], lines[3], lines[4], lines[5]}), c.changing);
        EXPECT_EQ(lines[0], "Show / Hide Panel");
        EXPECT_EQ(lines[2], "Settings…");
    }
}

// A menu that lacks the tagged entries is a valid input: itemWithTag answers null for a tag it
// can't find, and update has to pass over it without adding or renaming anything.
TEST_F(StatusMenuTest, UpdateLeavesAMenuWithoutTheTaggedItemsAlone) {
    QMenu menu;
    menu.addAction(QStringLiteral("Other"));
    StatusMenus::update(menu, {.callNotesOn = true, .handButton = MeetingNotesFlow::HandButton::stop});
    EXPECT_EQ(describe(menu), (Lines{"Other"}));
    EXPECT_EQ(StatusMenus::itemWithTag(menu, StatusMenus::kNotesTag), nullptr);
}

// Shortcuts show up in brackets after the title. The top titles are compared with their & marks,
// which withMnemonics hands out in the test further down.
TEST_F(StatusMenuTest, MainMenuHasTheApplicationEditWindowAndHelpMenus) {
    std::unique_ptr<QMenuBar> bar(StatusMenus::makeMainMenu(recordingActions()));
    Lines top;
    for (QAction* action : bar->actions()) top.push_back(action->text().toStdString());
    EXPECT_EQ(top, (Lines{"&Corvane", "&Edit", "&Window", "&Help"}));
    // Works for the four top entries checked above; a larger index would be out of range.
    auto menuAt = [&](int index) { return bar->actions()[index]->menu(); };
    EXPECT_EQ(describe(*menuAt(0)), (Lines{"Settings… [Ctrl+,]", "Setup Guide…", "---", "Quit Corvane [Ctrl+Q]"}));
    EXPECT_EQ(describe(*menuAt(1)), (Lines{"Undo [Ctrl+Z]", "Redo [Ctrl+Shift+Z]", "---", "Cut [Ctrl+X]",
                                           "Copy [Ctrl+C]", "Paste [Ctrl+V]", "Delete", "Select All [Ctrl+A]"}));
    EXPECT_EQ(describe(*menuAt(2)), (Lines{"Close [Ctrl+W]", "Minimise [Ctrl+M]"}));
    EXPECT_EQ(describe(*menuAt(3)),
              (Lines{"Corvane Website", "What Corvane Can Do", "---", kEmailItem, "Copy Email Address"}));
    // A separate help menu from the status menu's.
    std::unique_ptr<QMenu> status(StatusMenus::makeStatusMenu({}, {}, nullptr));
    // Compares the pointers, not the contents: both menus list the same help entries, but each has
    // its own QMenu.
    EXPECT_NE(status->actions()[7]->menu(), menuAt(3));

    menuAt(0)->actions()[0]->trigger();
    // The separator counts as an action, so Quit is at index 3: Settings 0, Setup Guide 1,
    // separator 2.
    menuAt(0)->actions()[3]->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string>{"openSettings", "quit"}));
}

// The edit entries hold no field of their own; they work on whatever text field has the focus.
// Whether they are enabled is worked out when the menu is about to show, so the test sends that
// signal itself each time the state has changed.
TEST_F(StatusMenuTest, EditItemsActOnTheFocusedTextField) {
    std::unique_ptr<QMenuBar> bar(StatusMenus::makeMainMenu({}));
    QMenu* edit = bar->actions()[1]->menu();
    auto item = [&](const char* title) {
        for (QAction* action : edit->actions())
            if (action->text() == QString::fromUtf8(title)) return action;
        // The cast gives both return statements the type QAction*; a bare nullptr would make the
        // lambda's return type ambiguous.
        return static_cast<QAction*>(nullptr);
    };
    QWidget window;
    // The window owns the field and deletes it at the end of the test.
    auto* field = new QLineEdit(&window);
    window.show();
    field->setText(QStringLiteral("hello world"));
    field->setFocus();
    // Focus may arrive only after events have been processed, so the test waits for it. Without a
    // focused field none of the later checks would mean anything.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field; }));

    emit edit->aboutToShow();
    EXPECT_TRUE(item("Select All")->isEnabled());
    EXPECT_FALSE(item("Delete")->isEnabled());  // nothing selected yet
    item("Select All")->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("hello world"));
    // Select All has changed the selection since the last signal, so the entries are worked out
    // again before Delete is checked.
    emit edit->aboutToShow();
    EXPECT_TRUE(item("Delete")->isEnabled());
    item("Delete")->trigger();
    EXPECT_EQ(field->text(), QString());
    item("Undo")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("hello world"));

    field->clearFocus();
    // The focus is now on a plain widget, which has no text to edit, so the entries have to be
    // disabled.
    window.setFocus();
    emit edit->aboutToShow();
    EXPECT_FALSE(item("Undo")->isEnabled());
    EXPECT_FALSE(item("Paste")->isEnabled());
}

// Letters are compared without regard to case. After Copy has taken c, Cut falls through to u, and
// Cc finds both its letters taken and stays unmarked. An & that belongs to the title is doubled,
// because Qt would otherwise read it as a mnemonic mark.
TEST(MenuMnemonicTest, EachTitleTakesTheFirstLetterNoEarlierTitleTook) {
    struct Case {
        Lines titles;
        Lines marked;
    };
    const Case cases[] = {
        {{"Corvane", "Edit", "Window", "Help"}, {"&Corvane", "&Edit", "&Window", "&Help"}},
        {{"Corvane", "Edición", "Ventana", "Ayuda"}, {"&Corvane", "&Edición", "&Ventana", "&Ayuda"}},
        {{"Copy", "Cut", "Cc"}, {"&Copy", "C&ut", "Cc"}},
        {{"Sound & light", "Look"}, {"&Sound && light", "&Look"}},
    };
    for (const Case& c : cases) {
        QStringList titles;
        for (const std::string& title : c.titles) titles.push_back(QString::fromStdString(title));
        Lines marked;
        for (const QString& title : StatusMenus::withMnemonics(titles)) marked.push_back(title.toStdString());
        EXPECT_EQ(marked, c.marked) << c.titles.front();
    }
}

// Samples one pixel in the body, one in an eye and one in the corner. The eyes must be fully
// transparent, so that the tray's ground shows through them in either tone.
TEST(TrayMarkTest, BodyIsFilledAndEyesAreCutOutInBothTones) {
    test::ensureApplication();
    for (auto tone : {TrayMark::Tone::light, TrayMark::Tone::dark}) {
        SCOPED_TRACE(tone == TrayMark::Tone::light ? "light" : "dark");
        QImage mark = TrayMark::image(34, tone);
        QRectF rect(0.5, 0.5, 33, 33);
        // 58.0 / 100 * 34 is 19.72, which toPoint rounds to pixel row 20.
        QPointF bodyPoint(17, 58.0 / 100 * 34);  // below the eyes, inside the body
        QPointF eyePoint = TrayMark::eyesPath(rect).boundingRect().topLeft() + QPointF(2.5, 4);
        // Proves that the sample point really lies in an eye. If the eye shape moved, the alpha
        // check below could otherwise look at some other transparent spot.
        ASSERT_TRUE(TrayMark::eyesPath(rect).contains(eyePoint));
        QColor body = mark.pixelColor(bodyPoint.toPoint());
        EXPECT_EQ(body.alpha(), 255);
        EXPECT_EQ(body.rgb(), TrayMark::colour(tone).rgb());
        EXPECT_EQ(mark.pixelColor(eyePoint.toPoint()).alpha(), 0);
        EXPECT_EQ(mark.pixelColor(0, 0).alpha(), 0);  // the corners lie outside the body
        // Each tone gets its own file name, so the second picture does not overwrite the first.
        // The result of saving is not part of the test.
        mark.save(QStringLiteral(CORVANE_SHELL_PICTURES "/tray-mark-%1.png")
                      .arg(tone == TrayMark::Tone::light ? QStringLiteral("light") : QStringLiteral("dark")));
    }
    // The mark is the mascot's own outline and attentive eyes, not a drawing of its own.
    EXPECT_EQ(TrayMark::bodyPath(QRectF(0, 0, 34, 34)), MascotBody::path(QRectF(0, 0, 34, 34)));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(TrayMark::eyesPath(QRectF(0, 0, 34, 34)),
              (MascotEyes{MascotExpression::attentive, 1, {}}.path(QRectF(0, 0, 34, 34))));
    EXPECT_GT(TrayMark::colour(TrayMark::Tone::light).lightnessF(), 0.8);
    EXPECT_LT(TrayMark::colour(TrayMark::Tone::dark).lightnessF(), 0.2);
    // The tone is the opposite of the ground: a dark window colour asks for the light mark, and a
    // light one for the dark mark.
    EXPECT_EQ(TrayMark::toneForWindowColour(QColor(30, 30, 30)), TrayMark::Tone::light);
    EXPECT_EQ(TrayMark::toneForWindowColour(QColor(240, 240, 240)), TrayMark::Tone::dark);
}

TEST(TrayMarkTest, TheToneStandsOutOnTheTraysOwnGround) {
    // Makes an image one pixel high with one column for each given colour, so a test case can list
    // its ground as plain colours.
    const auto ground = [](std::vector<QColor> pixels) {
        QImage image(int(pixels.size()), 1, QImage::Format_RGB32);
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, 0, pixels[std::size_t(x)].rgb());
        return image;
    };
    EXPECT_EQ(TrayMark::toneForGround(ground({Qt::black, Qt::black})), TrayMark::Tone::light);
    EXPECT_EQ(TrayMark::toneForGround(ground({QColor(0x23, 0x26, 0x2e), QColor(0x30, 0x30, 0x30)})),
              TrayMark::Tone::light);
    EXPECT_EQ(TrayMark::toneForGround(ground({QColor(0xe8, 0xe8, 0xe8), QColor(0xf6, 0xf5, 0xf4)})),
              TrayMark::Tone::dark);
    // A light panel with a few dark pixels of a neighbour still reads as light.
    EXPECT_EQ(TrayMark::toneForGround(ground({Qt::white, Qt::white, Qt::white, Qt::black})), TrayMark::Tone::dark);
    // A null image has no pixels to judge, so the answer is no tone at all, and the caller has to
    // handle that.
    EXPECT_EQ(TrayMark::toneForGround(QImage()), std::nullopt);
}

// With false the desktop's palette comes back unchanged. With true the window and text colours are
// replaced although the desktop's own are light, while the highlight is carried over.
TEST(TrayMarkTest, MenusTakeDarkColoursWhenTheDesktopPrefersDark) {
    QPalette desktop;
    desktop.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    desktop.setColor(QPalette::WindowText, Qt::black);
    desktop.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    EXPECT_EQ(StatusItem::menuPalette(false, desktop), desktop);
    const QPalette dark = StatusItem::menuPalette(true, desktop);
    EXPECT_LT(dark.color(QPalette::Window).lightnessF(), 0.25);
    EXPECT_GT(dark.color(QPalette::WindowText).lightnessF(), 0.85);
    // On a dark ground, disabled text has to be the darker of the two to look dimmed.
    EXPECT_GT(dark.color(QPalette::Text).lightnessF(), dark.color(QPalette::Disabled, QPalette::Text).lightnessF());
    EXPECT_EQ(dark.color(QPalette::Highlight), desktop.color(QPalette::Highlight)) << "the desktop's accent stays";
}

}  // namespace
}  // namespace corvane
