// Real drags on a private X display: a block dragged by the pointer onto another, and plain text
// dragged from another X client, both through XDND as a person's drag would go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeModeView.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"
#include "CorvaneApp/Widgets/Framework/SystemControlsRailEditor.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::ChildProcess;
using test::PrivateDisplay;

test::PrivateDisplay* display = nullptr;

// The pointer's way as xdotool walks it: press at `from`, move there in small steps with pauses so
// that the drag starts and the target hears it, release at `to`.
std::vector<std::string> dragPath(QPoint from, QPoint to) {
    std::vector<std::string> steps{"mousemove", std::to_string(from.x()), std::to_string(from.y()), "mousedown", "1"};
    const int count = 12;
    for (int i = 1; i <= count; ++i) {
        const QPoint at = from + (to - from) * i / count + QPoint(i < count ? 0 : 1, 0);
        steps.insert(steps.end(), {"sleep", "0.06", "mousemove", std::to_string(at.x()), std::to_string(at.y())});
    }
    steps.insert(steps.end(), {"sleep", "0.3", "mousemove", std::to_string(to.x()), std::to_string(to.y()), "sleep",
                               "0.3", "mouseup", "1"});
    return steps;
}

class ArrangeDragX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = test::SharedDisplay::open(); }
    static void TearDownTestSuite() { test::SharedDisplay::close(display); }
    void SetUp() override {
        if (const auto why = test::SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        BuiltinWidgetModels models;
        models.defaults = &defaults;
        models.firstSteps = &firstSteps;
        models.keyMapTips = &tips;
        models.controls = &controls;
        window = std::make_unique<QWidget>();
        Theme::pinColorScheme(window.get(), ColorScheme::dark);
        window->setStyleSheet(QStringLiteral("background: black"));
        view = new ArrangeModeView(WidgetRegistry(makeBuiltinWidgets(models), defaults), IslandTab::home, &controls, {},
                                   window.get());
        view->setGeometry(0, 0, 520, view->heightForWidth(520));
        window->resize(view->size());
        window->move(300, 100);
        ASSERT_TRUE(showManaged(window.get()))
            << "the window manager " << (display->windowManagerRuns() ? "runs" : "has ended") << "; windows:\n"
            << display->windowTree();
        QCoreApplication::processEvents();
    }

    // Shown, managed and drawn: in the window manager's list and exposed, within a deadline long
    // enough for a busy machine. A window the manager left alone (seen once in many runs on a
    // loaded machine: never reparented) is shown again once.
    static bool showManaged(QWidget* shown) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            shown->show();
            if (test::waitUntil([&] { return managedAndExposed(shown); }, std::chrono::seconds(30))) return true;
            shown->hide();
            QCoreApplication::processEvents();
        }
        return false;
    }
    static bool managedAndExposed(QWidget* shown) {
        return shown->isVisible() && shown->windowHandle() && shown->windowHandle()->isExposed() &&
               !display->windowsOf(::getpid()).empty();
    }
    QPoint centreOf(const char* id) const {
        auto* block = view->findChild<QWidget*>(QStringLiteral("block-") + QString::fromLatin1(id));
        return block ? block->mapToGlobal(block->rect().center()) : QPoint();
    }
    bool xdotool(const std::vector<std::string>& steps) {
        ChildProcess run = ChildProcess::start("xdotool", steps);
        return test::waitUntil([&] { return run.finished(); }, std::chrono::seconds(20)) && run.exitCode() == 0;
    }

    // The open island on the home tab in place of the lone arrange view, as a person reaches the
    // arrange mode: through the top bar's button.
    void openIsland() {
        window.reset();
        BuiltinWidgetModels models;
        models.defaults = &defaults;
        models.firstSteps = &firstSteps;
        models.keyMapTips = &tips;
        models.controls = &controls;
        island = std::make_unique<IslandExpandedView>(WidgetRegistry(makeBuiltinWidgets(models), defaults), uiState,
                                                      ExpandedIslandSources{}, ExpandedIslandScreen{});
        Theme::pinColorScheme(island.get(), ColorScheme::dark);
        island->setAttribute(Qt::WA_StyledBackground);
        island->setStyleSheet(QStringLiteral("background: black"));
        island->move(320, 60);
        follow();
        ASSERT_TRUE(showManaged(island.get())) << display->windowTree();
        QCoreApplication::processEvents();
    }
    // The window follows the panel's height as the island's host does.
    void follow() { island->resize(island->sizeHint()); }
    // Whether the X server has the island where and as large as Qt has it. On a loaded machine the
    // window manager applies a resize late: until it does, the X window keeps its old size while Qt
    // lays out the new one, and a press aimed at a block below the old edge lands on the desktop.
    bool placedAsAsked() const {
        const QPoint origin = island->mapToGlobal(QPoint());
        for (const auto& each : display->windowsOf(::getpid()))
            if (each.viewable && each.x == origin.x() && each.y == origin.y() && each.width == island->width() &&
                each.height == island->height())
                return true;
        return false;
    }
    // The centres of the named widgets once the island stands as asked and they have stayed put over
    // three looks; empty points when that did not come.
    std::vector<QPoint> settledCentres(const std::vector<QString>& names) {
        std::vector<QPoint> last;
        int same = 0;
        const bool settled = test::waitUntil([&] {
            follow();
            std::vector<QPoint> now;
            for (const auto& name : names) now.push_back(centreOfVisible(name));
            const bool shown =
                placedAsAsked() && std::none_of(now.begin(), now.end(), [](QPoint at) { return at.isNull(); });
            same = shown && now == last ? same + 1 : 0;
            last = now;
            return same >= 2;
        });
        return settled ? last : std::vector<QPoint>(names.size());
    }
    QPoint centreOfControl(const char* name) const {
        QWidget* control = island->topBar()->control(QString::fromUtf8(name));
        return control ? control->mapToGlobal(control->rect().center()) : QPoint();
    }
    QPoint centreOfVisible(const QString& name) const {
        for (auto* each : island->findChildren<QWidget*>(name))
            if (each->isVisible()) return each->mapToGlobal(each->rect().center());
        return {};
    }
    bool click(QPoint at) {
        return xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "sleep", "0.2", "click", "1"});
    }

    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
    FirstStepsModel firstSteps{defaults};
    KeyMapTips tips{defaults};
    SystemControlsModel controls{defaults};
    std::unique_ptr<QWidget> window;
    ArrangeModeView* view = nullptr;
    IslandUiState uiState;
    std::unique_ptr<IslandExpandedView> island;
};

TEST_F(ArrangeDragX11Test, DraggingTheShortcutMapOntoMediaMakesItWideRightBeforeIt) {
    ASSERT_TRUE(xdotool(dragPath(centreOf("keymap"), centreOf("media"))));
    ASSERT_TRUE(test::waitUntil([&] { return defaults.contains(WidgetArrangement::kOrderKey); }));
    EXPECT_EQ(defaults.value(WidgetArrangement::kOrderKey),
              (nlohmann::json{"agents", "repository", "calendar", "calls", "firstSteps", "keymap", "media",
                              "systemControls", "sound", "battery", "system", "tray", "clipboard"}));
    EXPECT_EQ(WidgetArrangement::column(defaults, "keymap"), WidgetColumn::full);
    // The view rebuilt after the drag ended: the shortcut map is a wide block now.
    EXPECT_TRUE(test::waitUntil([&] {
        auto* block = view->findChild<QWidget*>(QStringLiteral("block-keymap"));
        return block && block->parentWidget()->objectName() != QStringLiteral("well-leading");
    }));
}

// Every chip dragged from the rail to the off shelf, one after another.
TEST_F(ArrangeDragX11Test, DraggingEveryChipToTheShelfSwitchesAllButtonsOff) {
    for (SystemControl control : kAllSystemControls) {
        SCOPED_TRACE(std::string(toString(control)));
        QWidget* chip = nullptr;
        const size_t off = controls.hidden().size();
        // The editor has rebuilt after the last drop: its count tells the buttons now on and off.
        ASSERT_TRUE(test::waitUntil([&] {
            for (auto* count : view->findChildren<TextLabel*>(QStringLiteral("count")))
                if (count->isVisible() && count->text() == SystemControlsRailEditor::countText(6 - off, off))
                    return true;
            return false;
        }));
        ASSERT_TRUE(test::waitUntil([&] {
            QWidget* rail = nullptr;
            for (auto* each : view->findChildren<QWidget*>(QStringLiteral("rail")))
                if (each->isVisible()) rail = each;
            chip = rail ? rail->findChild<QWidget*>(QStringLiteral("chip-") +
                                                    QString::fromStdString(std::string(toString(control))))
                        : nullptr;
            return chip && chip->isVisible();
        }));
        QWidget* shelf = nullptr;
        for (auto* each : view->findChildren<QWidget*>(QStringLiteral("off-shelf")))
            if (each->isVisible()) shelf = each;
        ASSERT_NE(shelf, nullptr);
        const QPoint to = shelf->mapToGlobal(QPoint(shelf->width() - 30, shelf->height() / 2));
        ASSERT_TRUE(xdotool(dragPath(chip->mapToGlobal(chip->rect().center()), to)));
        ASSERT_TRUE(test::waitUntil([&] { return controls.hidden().size() == off + 1; }));
    }
    EXPECT_EQ(defaults.value(SystemControlsArrangement::kOffKey),
              (nlohmann::json{"awake", "capture", "dark", "record", "sleepDisplay", "wifi"}));
    EXPECT_TRUE(test::waitUntil([&] {
        auto* rail = view->findChild<QWidget*>(QStringLiteral("rail"));
        if (!rail || !rail->isVisible()) return false;
        for (auto* label : rail->findChildren<TextLabel*>())
            if (label->text() == QStringLiteral("No buttons shown")) return true;
        return false;
    }));
}

TEST_F(ArrangeDragX11Test, TextFromAnotherClientChangesNoKey) {
    const auto helper = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "corvane-test-text-drag";
    ChildProcess source = ChildProcess::start(helper, {"keymap"});
    std::vector<PrivateDisplay::Window> windows;
    ASSERT_TRUE(test::waitUntil([&] {
        windows = display->windowsOf(source.pid());
        return !windows.empty() && windows.front().viewable;
    }));
    const QPoint from(windows.front().x + windows.front().width / 2, windows.front().y + windows.front().height / 2);
    ASSERT_TRUE(xdotool(dragPath(from, centreOf("media"))));
    ASSERT_TRUE(test::waitUntil([&] { return source.finished(); }, std::chrono::seconds(10)));
    EXPECT_EQ(source.output(), "refused\n");
    EXPECT_FALSE(std::filesystem::exists(defaults.file()));
    EXPECT_EQ(view->revision(), 0);
}

TEST_F(ArrangeDragX11Test, TheIslandsArrangeButtonADragAndDoneLeaveTheShortcutMapFullWidth) {
    openIsland();
    ASSERT_TRUE(test::waitUntil([&] { return placedAsAsked(); })) << display->windowTree();
    ASSERT_TRUE(click(centreOfControl("Arrange this tab")));
    ASSERT_TRUE(test::waitUntil([&] { return uiState.tab().isArranging() && !island->arrangeFade(); }));
    const auto blocks = settledCentres({QStringLiteral("block-keymap"), QStringLiteral("block-media")});
    ASSERT_FALSE(blocks.front().isNull()) << "the shortcut map and media blocks did not settle";

    ASSERT_TRUE(xdotool(dragPath(blocks[0], blocks[1])));
    ASSERT_TRUE(test::waitUntil([&] { return defaults.contains(WidgetArrangement::kOrderKey); }));
    EXPECT_EQ(defaults.value(WidgetArrangement::kOrderKey),
              (nlohmann::json{"agents", "repository", "calendar", "calls", "firstSteps", "keymap", "media",
                              "systemControls", "sound", "battery", "system", "tray", "clipboard"}));
    EXPECT_EQ(defaults.value(WidgetArrangement::kColumnKey), (nlohmann::json{{"keymap", "full"}}));

    const QPoint done = settledCentres({QStringLiteral("done")}).front();
    ASSERT_FALSE(done.isNull()) << "the Done button did not settle";
    ASSERT_TRUE(click(done));
    ASSERT_TRUE(test::waitUntil([&] { return !uiState.tab().isArranging() && !island->arrangeFade(); }));
    follow();
    ASSERT_TRUE(test::waitUntil([&] {
        QWidget* section = island->sectionView("keymap");
        return section && section->isVisible() && section->parentWidget() == island->tabContent();
    }));
    EXPECT_EQ(island->sectionView("keymap")->width(), island->width() - 20);
}

}  // namespace
}  // namespace corvane
