// The rail as a screen reader and the keyboard meet it, on a private display with its accessibility
// bus: six named buttons with their on/off state, walked with Tab and pressed with Space.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "CorvaneApp/Views/CardElements.hpp"
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Node = test::PrivateDisplay::AccessibleNode;

constexpr unsigned checkedState = 4;     // ATSPI_STATE_CHECKED
constexpr unsigned focusableState = 11;  // ATSPI_STATE_FOCUSABLE

// The display, its bus and the application are shared by the suite, while the model and the view
// are built anew for each test. The lambdas given to the model read and write the fixture's own
// fields, so a test sees a change of appearance by way of `dark`.
class SystemControlsAccessTest : public ::testing::Test {
protected:
    // The display has to be up before the application, which is given the display's name and its
    // session bus. When the start fails no application is made here, and SetUp reports the reason.
    static void SetUpTestSuite() {
        display = new test::PrivateDisplay;
        test::PrivateDisplay::Options options;
        options.accessibilityBus = true;
        if (display->start(options)) test::ensureApplication(display->name(), display->sessionBus());
    }
    // The application goes before the display it is connected to.
    static void TearDownTestSuite() {
        test::endApplication();
        delete display;
        display = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test's body, so no widget is
        // made without a display. TearDown still runs, and resetting the empty pointers does
        // nothing.
        if (display->name().empty() || !display->why().empty()) FAIL() << display->why();
        SystemControlsServices services;
        services.now = [this] { return now; };
        services.wifiAvailable = [] { return true; };
        services.wifi = [this]() -> std::optional<SystemControlsServices::WiFiDevice> {
            return SystemControlsServices::WiFiDevice{"wlan0", radio};
        };
        services.isDark = [this]() -> std::optional<bool> { return dark; };
        // An empty result means the change was made; a string would be the reason it wasn't.
        services.setDark = [this](bool on) -> std::optional<std::string> {
            dark = on;
            return std::nullopt;
        };
        services.calendar = {"UTC", "en_US"};
        model = std::make_unique<SystemControlsModel>(defaults, KeepAwakeHolds::none(), std::move(services));
        // The model reads the fakes before the view is built from it, so the view starts from a
        // radio that is on.
        model->refresh();
        view = std::make_unique<SystemControlsSectionView>(*model, now);
        view->resize(460, 200);
        view->show();
    }
    void TearDown() override {
        // The view was built on a reference to the model, so it has to be destroyed first.
        view.reset();
        model.reset();
    }

    // The result points into `tree` and is good only until that vector is filled again. The first
    // node with the name wins, and null means there is none.
    static const Node* find(const std::vector<Node>& tree, const std::string& name) {
        const auto found = std::find_if(tree.begin(), tree.end(), [&](const Node& node) { return node.name == name; });
        return found == tree.end() ? nullptr : &*found;
    }

    // Both events go straight to the widget that had the focus at the press, so after a Tab the
    // release still reaches the widget just left. `sendEvent` delivers before it returns. The
    // ASSERT leaves only this helper, not the calling test.
    static void key(int code) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier,
                        code == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier,
                          code == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &release);
    }

    static inline test::PrivateDisplay* display = nullptr;
    test::TemporaryHome home;
    // `home` is declared first because this path is made from it, and so it also outlives the
    // store.
    DefaultsStore defaults{home.root() / "defaults.json"};
    Date now = *Date::parseISO8601("2026-06-10T14:00:00Z");
    bool radio = true;
    bool dark = false;
    std::unique_ptr<SystemControlsModel> model;
    std::unique_ptr<SystemControlsSectionView> view;
};

TEST_F(SystemControlsAccessTest, TheSixTilesAreNamedButtonsWithTheirStateAndNoTextHoldsMarkup) {
    // Wi-Fi is the one tile expected on, because `radio` starts true and `dark` starts false.
    const std::vector<std::pair<std::string, bool>> tiles = {
        {"Wi-Fi", true},
        {"Keep this computer awake", false},
        {"Dark appearance", false},
        {"Take a screenshot", false},
        {"Record the screen", false},
        {"Put the display to sleep", false},
    };
    // A card's text beside the rail: a label to the screen reader, never an unnamed container.
    CardText text(QStringLiteral("Nothing playing"), {11}, [](const QWidget*) { return QColor(Qt::white); });
    text.show();
    std::vector<Node> tree;
    // Each try replaces `tree`, so the last one fetched stays behind for the failure message and
    // the checks below.
    const auto allThere = [&] {
        tree = display->accessibleTree(12);
        return find(tree, "Nothing playing") &&
               std::all_of(tiles.begin(), tiles.end(), [&](const auto& tile) { return find(tree, tile.first); });
    };
    // The objects reach the bus in their own time, so the tree is asked for again until every name
    // is there or 30 seconds have passed.
    const bool there = test::waitUntil(allThere, 30s);
    std::string listed;
    for (const Node& node : tree) listed += node.role + " '" + node.name + "'\n";
    ASSERT_TRUE(there) << tree.size() << " objects on the bus:\n" << listed;
    for (const auto& [name, on] : tiles) {
        SCOPED_TRACE(name);
        // Not null here: the wait ended with each of these names in this same tree.
        const Node* node = find(tree, name);
        EXPECT_EQ(node->role, "check box");
        EXPECT_EQ(node->has(checkedState), on);
        EXPECT_TRUE(node->has(focusableState));
    }
    EXPECT_EQ(find(tree, "Nothing playing")->role, "label");
    const Node* badge = find(tree, "How long to keep this computer awake");
    // The badge's name isn't one the wait looked for, so it is checked before use.
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->role, "push button");
    // Covers every object found on the bus, not only the rail's, since a name taken from rich text
    // would carry its tags.
    for (const Node& node : tree) {
        SCOPED_TRACE(node.name);
        EXPECT_EQ(node.name.find('<'), std::string::npos);
    }

    // Turning Dark on reaches the screen reader as Dark's state.
    model->activate(SystemControl::dark);
    EXPECT_TRUE(test::waitUntil(
        [&] {
            tree = display->accessibleTree(12);
            const Node* node = find(tree, "Dark appearance");
            // A fetched tree may lack the tile, so the pointer is tested before its state.
            return node && node->has(checkedState);
        },
        20s));
}

TEST_F(SystemControlsAccessTest, TabWalksTheTilesInReadingOrderWithARingAndSpacePresses) {
    view->activateWindow();
    // The window system answers the activation later. Before that there may be no focus widget for
    // `key` to send to.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == view.get(); }, 10s));
    ControlRail* rail = view->rail();
    QPushButton* first = rail->tileButton(SystemControl::wifi);
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    // The window learns the focus came from the keyboard through a Tab, as a person gives it.
    key(Qt::Key_Tab);
    // One step forward and one back end on Wi-Fi again, now with the keyboard as the reason for
    // the focus.
    key(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(FocusRing::shows(first));

    std::vector<std::string> visited{first->accessibleName().toStdString()};
    // Seven Tabs after the starting name give eight: six tiles, the badge's button between keep
    // awake and Dark, and Wi-Fi again, which shows that the walk wraps round.
    for (int i = 0; i < 7; ++i) {
        key(Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget());
        visited.push_back(QApplication::focusWidget()->accessibleName().toStdString());
    }
    EXPECT_EQ(visited,
              (std::vector<std::string>{"Wi-Fi", "Keep this computer awake", "How long to keep this computer awake",
                                        "Dark appearance", "Take a screenshot", "Record the screen",
                                        "Put the display to sleep", "Wi-Fi"}));

    // The ring is drawn around the focused tile's circle and goes with the focus.
    QRectF circle;
    for (const auto& [control, shape] : rail->tileCircles())
        if (control == SystemControl::dark) circle = shape;
    // Two pixels above the circle's top edge, outside the tile's own shape, where the ring shows.
    // The point is in the rail's coordinates, as is the grabbed image.
    const QPoint above(int(circle.center().x()), int(circle.top() - 2));
    // Taken while the focus is still on Wi-Fi, where the walk ended, so Dark has no ring yet.
    const QColor before = rail->grab().toImage().pixelColor(above);
    rail->tileButton(SystemControl::dark)->setFocus(Qt::TabFocusReason);
    const QColor ringed = rail->grab().toImage().pixelColor(above);
    EXPECT_NE(before, ringed);

    // Space and Return press the focused tile; the arrows move along the rail.
    key(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return model->isOn(SystemControl::dark); }, 5s));
    EXPECT_TRUE(rail->tileButton(SystemControl::dark)->isChecked());
    key(Qt::Key_Left);
    // Left goes from Dark straight to keep awake, past the badge's button that Tab stops at
    // between them.
    EXPECT_EQ(QApplication::focusWidget(), rail->tileButton(SystemControl::awake));
    key(Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] { return model->isAwake(); }, 5s));
    key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), rail->tileButton(SystemControl::dark));

    // The badge's button opens keep awake's strip.
    rail->badgeButton()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return model->openStrip() == SystemControl::awake; }, 5s));
}

}  // namespace
}  // namespace corvane
