#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "CorvaneApp/MainWindow/CorvaneWindowController.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowView.hpp"
#include "CorvaneApp/Settings/LookSidebar.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Shell/StatusMenus.hpp"
#include "IslandKit/Views/SearchField.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using Titles = std::vector<QString>;

// The store and the model belong to the fixture while controllers are locals of the tests, so a
// controller is destroyed before the objects it was built on.
class MainWindowTest : public IsolatedTest {
protected:
    void SetUp() override { test::ensureApplication(); }

    // Without hooks the window gets no Calls page, and its sidebar starts at General. Controllers
    // made in the same test share the store, so a later one can find what an earlier one saved.
    std::unique_ptr<CorvaneWindowController> makeController(std::optional<CallsPageHooks> calls = std::nullopt) {
        auto controller =
            std::make_unique<CorvaneWindowController>(model, CorvaneWindowController::Models{}, defaults());
        controller->setCallsPage(std::move(calls));
        return controller;
    }

    // A Calls page that counts what the window asks of it.
    CallsPageHooks callsHooks() {
        // The label is handed to its Qt parent, which deletes it. The two counting hooks capture
        // the fixture, so they must not be called after the test has ended.
        CallsPageHooks hooks;
        hooks.makeView = [](QWidget* parent) {
            auto* page = new QLabel(QStringLiteral("calls page"), parent);
            page->setObjectName(QStringLiteral("callsPage"));
            return page;
        };
        hooks.reload = [this] { ++reloads; };
        hooks.focusSearch = [this] { ++callsSearches; };
        return hooks;
    }

    DefaultsStore& defaults() { return store; }

    DefaultsStore store{DefaultsStore::standardFile()};
    SettingsModel model;
    int reloads = 0;
    int callsSearches = 0;
};

TEST_F(MainWindowTest, WindowIsMadeOnFirstPresentAtItsSizeAndKept) {
    auto controller = makeController();
    EXPECT_EQ(controller->window(), nullptr);
    int refreshes = 0;
    QObject::connect(&model, &SettingsModel::refreshed, [&] { ++refreshes; });

    controller->present();
    QMainWindow* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane"));
    // The size is asked of the content view and not of the window, because a menu bar adds to the
    // window's height.
    EXPECT_EQ(controller->view()->size(), CorvaneWindowController::kContentSize);
    EXPECT_GE(refreshes, 1);

    // The content never gets smaller than its minimum.
    window->resize(300, 200);
    // The resize asks for far less than the minimum; pending events are handled first so that the
    // sizes read below are the settled ones.
    QApplication::processEvents();
    EXPECT_GE(controller->view()->width(), 816);
    EXPECT_GE(controller->view()->height(), 520);

    // Closing only hides; the next present shows the same window.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Counted afresh, because the first present has already refreshed the model and the second
    // must do so again.
    int before = refreshes;
    controller->present();
    EXPECT_EQ(controller->window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GT(refreshes, before);
}

TEST_F(MainWindowTest, SidebarListsThePagesAndHighlightsTheHolder) {
    auto controller = makeController();
    // Set before the controller exists, so the first present has to read the page from the model.
    // The change to policy further down comes while the window is up and must reach the sidebar by
    // itself.
    model.setPane(SettingsPane::widgets);
    controller->present();
    LookSidebar* sidebar = controller->view()->sidebar();
    EXPECT_EQ(sidebar->tabTitles(),
              (Titles{QStringLiteral("General"), QStringLiteral("The island"), QStringLiteral("Voice"),
                      QStringLiteral("Clipboard"), QStringLiteral("Agents"), QStringLiteral("Permissions")}));
    EXPECT_EQ(sidebar->selectedTabTitle(), QStringLiteral("The island"));
    EXPECT_EQ(sidebar->searchField()->hint(), QStringLiteral("Search"));
    EXPECT_EQ(sidebar->width(), LookSidebar::kWidth);

    model.setPane(SettingsPane::policy);
    EXPECT_EQ(sidebar->selectedTabTitle(), QStringLiteral("Agents"));
}

TEST_F(MainWindowTest, ChoosingATabSetsThePageAndClearsTheSearch) {
    // The model is given the store before anything is chosen; the end of the test reads the chosen
    // page back from the same store.
    model.restorePlace(defaults());
    auto controller = makeController();
    controller->present();
    CorvaneWindowView* view = controller->view();
    LookSidebar* sidebar = view->sidebar();
    QTest::keyClicks(sidebar->searchField()->editor(), QStringLiteral("mic"));
    EXPECT_EQ(view->query(), QStringLiteral("mic"));

    emit sidebar->pageChosen(SettingsPane::permissions);
    EXPECT_EQ(model.pane(), SettingsPane::permissions);
    // View and sidebar each report a query, and both must be empty, or the field and the results
    // would disagree.
    EXPECT_EQ(view->query(), QString());
    EXPECT_EQ(sidebar->query(), QString());
    EXPECT_EQ(defaults().string("window.pane"), "permissions");
}

TEST_F(MainWindowTest, NoFocusRightAfterOpeningAndSearchShortcutFocusesTheField) {
    auto controller = makeController();
    controller->present();
    ASSERT_TRUE(test::handlePostedEvents());  // the opening's next turn, which clears the focus again
    QWidget* focused = QApplication::focusWidget();
    // Having no focus widget at all is as good as focus on something other than a line edit.
    EXPECT_TRUE(!focused || !qobject_cast<QLineEdit*>(focused));

    controller->view()->search();
    EXPECT_EQ(controller->view()->searchRequest(), 1);
    // Focus may arrive only after further events, so it is waited for, while the request counter
    // is already 1 when search returns.
    EXPECT_TRUE(test::waitUntil([&] { return controller->view()->sidebar()->searchField()->isFocused(); }));

    // Escape empties the field and gives the focus up.
    QTest::keyClicks(controller->view()->sidebar()->searchField()->editor(), QStringLiteral("abc"));
    QTest::keyClick(controller->view()->sidebar()->searchField()->editor(), Qt::Key_Escape);
    EXPECT_EQ(controller->view()->query(), QString());
    EXPECT_FALSE(controller->view()->sidebar()->searchField()->isFocused());
}

TEST_F(MainWindowTest, ClickingOutsideATextFieldEndsTheEditing) {
    auto controller = makeController();
    controller->present();
    ASSERT_TRUE(test::handlePostedEvents());  // past the focus clearing of the opening
    QLineEdit* field = controller->view()->sidebar()->searchField()->editor();
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));

    // Into the same field: the editing goes on.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(field->hasFocus());
    // An empty part of the window: the editing ends.
    QWidget* detail = controller->view()->childAt(600, 400);
    // childAt gives null where no child lies at the point. The point (600, 400) is inside the
    // content even at its minimum of 816×520.
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(MainWindowTest, CallsEntryFollowsTheLibraryAndCallNotes) {
    auto controller = makeController(callsHooks());
    controller->present();
    CorvaneWindowView* view = controller->view();
    LookSidebar* sidebar = view->sidebar();
    EXPECT_EQ(sidebar->tabTitles().front(), QStringLiteral("Calls"));
    EXPECT_EQ(sidebar->searchField()->hint(), QStringLiteral("Search settings"));
    EXPECT_FALSE(controller->callsPageIsShowing());

    emit sidebar->callsChosen();
    EXPECT_TRUE(model.showsCalls());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(sidebar->selectedTabTitle(), QStringLiteral("Calls"));
    EXPECT_EQ(view->detail(), MainWindowRules::Detail::callsPage);
    EXPECT_TRUE(controller->callsPageIsShowing());

    // The search shortcut goes to the Calls page's own search.
    view->search();
    // One request at the page's hook and none at the sidebar: the shortcut goes to exactly one of
    // the two searches.
    EXPECT_EQ(callsSearches, 1);
    EXPECT_EQ(view->searchRequest(), 0);

    // Typing a search shows the settings results; blanks keep the Calls page.
    QTest::keyClicks(sidebar->searchField()->editor(), QStringLiteral("  "));
    EXPECT_EQ(view->detail(), MainWindowRules::Detail::callsPage);
    // The field now holds two blanks and an x, which is no longer blank. The search covers the
    // Calls page but leaves the place alone, so the model still shows Calls.
    QTest::keyClicks(sidebar->searchField()->editor(), QStringLiteral("x"));
    EXPECT_EQ(view->detail(), MainWindowRules::Detail::settingsColumn);
    EXPECT_TRUE(model.showsCalls());

    // Hidden: the page is not showing, whatever the place.
    controller->window()->hide();
    EXPECT_FALSE(controller->callsPageIsShowing());
    controller->present();

    // Call notes switched off: no Calls entry, and the place does not count.
    defaults().set("meetings.enabled", false);
    // The setting is written straight to the store, and sync makes the view read it again.
    view->sync();
    EXPECT_EQ(sidebar->tabTitles().front(), QStringLiteral("General"));
    EXPECT_FALSE(view->callsIsPlace());
    EXPECT_FALSE(controller->callsPageIsShowing());
}

TEST_F(MainWindowTest, OpenCallsShowsTheWindowOnTheCallsPage) {
    auto controller = makeController(callsHooks());
    // No present comes before this, so openCalls has to make the window, show it and choose the
    // place in one go.
    controller->openCalls();
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(controller->callsPageIsShowing());
}

TEST_F(MainWindowTest, FrameIsRememberedUnderItsName) {
    {
        // The inner scope destroys the first controller, so the second can learn the frame only
        // from the store.
        auto controller = makeController();
        controller->present();
        controller->window()->setGeometry(40, 60, 1000, 700);
        controller->saveFrame();
    }
    auto saved = defaults().value("corvane.window");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["width"], 1000);
    EXPECT_EQ((*saved)["x"], 40);

    auto again = makeController();
    again->present();
    EXPECT_EQ(again->window()->geometry(), QRect(40, 60, 1000, 700));
}

TEST_F(MainWindowTest, MainMenuIsPutOnTheWindow) {
    auto controller = makeController();
    QMenuBar* bar = StatusMenus::makeMainMenu({});
    // The menu arrives while there is no window yet, so the controller has to keep it until
    // present makes one.
    controller->setMainMenu(bar);
    controller->present();
    EXPECT_EQ(controller->window()->menuBar(), bar);
    // The content keeps its size below the menu bar.
    EXPECT_EQ(controller->view()->size(), CorvaneWindowController::kContentSize);
}

}  // namespace
}  // namespace corvane
