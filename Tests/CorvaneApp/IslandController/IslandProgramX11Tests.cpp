// The built Corvane as a person runs it, on a private display with a tint2 top panel: the island's
// trace lines and what the island looks like on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/HookRunner.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Services/ScreenText.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/TraceLines.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::PrivateDisplay;
using test::TraceEvent;

PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::DisplayEnvironment(test::DisplayEnvironment::islandDesktop(), &gDisplay, &gWhy));

bool isBlack(QRgb pixel) { return qRed(pixel) < 8 && qGreen(pixel) < 8 && qBlue(pixel) < 8; }

bool isApproveGreen(const QColor& c);

class IslandProgramTest : public test::IsolatedTest, public test::TraceQuestions {
protected:
    void SetUp() override {
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        if (!gDisplay->startTopPanel()) FAIL() << gDisplay->why();
        program = test::buildBin() / "Corvane";
        ASSERT_TRUE(std::filesystem::exists(program)) << program;
        environment = gDisplay->programEnvironment(home.root());
        environment["CORVANE_DEBUG"] = "";
    }
    void TearDown() override {
        if (app) {
            app->signal(SIGTERM);
            app->wait(10s);
        }
    }

    void start(std::vector<std::string> arguments = {}) {
        test::finishSetup(home.root());
        app = test::ChildProcess::start(program, arguments,
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::inherit,
                                         .errors = test::ChildOutput::inherit});
    }

    std::filesystem::path trace() const override { return home.root() / ".local/share/Corvane/hover.log"; }

    QImage shot(const std::string& name) {
        const auto path = test::screensFolder() / name;
        if (!gDisplay->screenshot(path)) return {};
        return QImage(QString::fromStdString(path.string()));
    }
    // Until a gate card's short pause before it takes an answer is over, it draws its buttons
    // faded, which no green of Approve survives: a fresh picture with Approve green around its centre shows
    // a card that answers.
    bool cardAnswers(const QPoint& approve, const std::string& name) {
        return test::waitUntil(
            [&] {
                const QImage now = shot(name);
                if (now.isNull()) return false;
                // Around the centre, beside the label's letters.
                int green = 0;
                for (int y = approve.y() - 3; y <= approve.y() + 3; ++y)
                    for (int x = approve.x() - 10; x <= approve.x() + 10; ++x)
                        if (now.valid(x, y) && isApproveGreen(QColor(now.pixel(x, y)))) ++green;
                return green >= 10;
            },
            5s);
    }

    // The black run along the row `y` around the screen's centre: its first and last x.
    static std::optional<std::pair<int, int>> blackRun(const QImage& image, int y) {
        if (image.isNull() || !isBlack(image.pixel(960, y))) return std::nullopt;
        int left = 960, right = 960;
        while (left > 0 && isBlack(image.pixel(left - 1, y))) --left;
        while (right < image.width() - 1 && isBlack(image.pixel(right + 1, y))) ++right;
        return std::make_pair(left, right);
    }
    // The bounding shape's extents of a window, in root coordinates.
    static std::optional<QRect> shapeExtents(unsigned long window) {
        const std::string info = gDisplay->run("xwininfo", {"-id", std::to_string(window), "-shape"});
        const std::string label = "Window shape extents:";
        const std::size_t at = info.find(label);
        if (at == std::string::npos) return std::nullopt;
        int width = 0, height = 0, x = 0, y = 0;
        if (std::sscanf(info.c_str() + at + label.size(), " %dx%d+%d+%d", &width, &height, &x, &y) != 4)
            return std::nullopt;
        const std::size_t corner = info.find("Absolute upper-left X:");
        int originX = 0, originY = 0;
        if (corner != std::string::npos) {
            std::sscanf(info.c_str() + corner, "Absolute upper-left X: %d", &originX);
            std::sscanf(info.c_str() + info.find("Absolute upper-left Y:"), "Absolute upper-left Y: %d", &originY);
        }
        return QRect(originX + x, originY + y, width, height);
    }
    // The island window's shape now, found through the trace line of the last finished move or of
    // the last rebuild of the window (a change of the screens makes a new one).
    std::optional<QRect> islandShape() const {
        const auto done = lines();
        for (auto line = done.rbegin(); line != done.rend(); ++line) {
            const std::size_t hash = line->find("win #");
            const bool moved =
                line->starts_with(test::traceText(TraceEvent::kitMove)) && line->find(" done in ") != std::string::npos;
            if (hash == std::string::npos || !(moved || line->starts_with("window rebuilt  "))) continue;
            return shapeExtents(std::stoul(line->substr(hash + 5)));
        }
        return std::nullopt;
    }
    // A screenshot once the island's window has finished its last move (the newest "kit → " line
    // says the move is done) and what it shows has stopped changing: two screenshots in a row are
    // the same inside the island's shape, as its content fades in without telling anyone.
    QImage settledShot(const std::string& name) {
        test::waitUntil(
            [&] {
                const auto kit = lines(TraceEvent::kitMove);
                return !kit.empty() && kit.back().find(" done in ") != std::string::npos && islandShape();
            },
            5s);
        QImage before, now;
        test::waitUntil(
            [&] {
                now = shot(name);
                const auto shape = islandShape();
                const bool still =
                    !now.isNull() && !before.isNull() && shape && now.copy(*shape) == before.copy(*shape);
                before = now;
                return still;
            },
            5s);
        return now;
    }
    // The bounds of the pixels of `area` that `match` accepts, when there are at least `least`.
    static std::optional<QRect> boundsOf(const QImage& image, const QRect& area, auto match, int least = 20) {
        QRect found;
        int count = 0;
        for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
            for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
                if (match(QColor(image.pixel(x, y)))) {
                    found |= QRect(x, y, 1, 1);
                    ++count;
                }
        if (count < least) return std::nullopt;
        return found;
    }
    static std::optional<QPoint> centreOf(const QImage& image, const QRect& area, auto match, int least = 20) {
        const auto bounds = boundsOf(image, area, match, least);
        if (!bounds) return std::nullopt;
        return bounds->center();
    }
    void click(QPoint at) {
        gDisplay->run("xdotool", {"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    }
    // Chooses "Show / Hide Panel" in the tray's menu; the number of apply lines before the choice.
    // The menu opens at the pointer and its first item is that one. A click lost on a busy machine
    // opens no menu, and keys the menu was not ready for change nothing: both are tried again.
    std::size_t chooseShowHide() {
        constexpr int trayHeight = 28;  // the tray host's strip along the top
        const auto iconCentre = [&]() -> std::optional<std::pair<std::string, std::string>> {
            const auto icons = gDisplay->trayIcons();
            if (icons.empty()) return std::nullopt;
            // Taken but not placed yet, the icon may still stand where it was made, mid-screen.
            const auto icon = gDisplay->describe(icons.front());
            if (!icon || !icon->viewable || icon->width <= 0 || icon->y < 0 || icon->y + icon->height > trayHeight)
                return std::nullopt;
            return std::make_pair(std::to_string(icon->x + icon->width / 2),
                                  std::to_string(icon->y + icon->height / 2));
        };
        // The tray may still be placing the icon when the app has started.
        test::waitUntil([&] { return iconCentre().has_value(); }, 5s);
        const std::size_t before = lines(TraceEvent::apply).size();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto centre = iconCentre();
            if (!centre) continue;
            const std::size_t shown = lines(TraceEvent::statusMenuShown).size();
            gDisplay->run("xdotool", {"mousemove", centre->first, centre->second, "click", "1"});
            if (!test::waitUntil([&] { return lines(TraceEvent::statusMenuShown).size() > shown; }, 3s)) continue;
            shot("island-tray-menu.png");
            gDisplay->run("xdotool", {"key", "Down", "Return"});
            if (test::waitUntil([&] { return lines(TraceEvent::apply).size() > before; }, 3s)) return before;
            gDisplay->run("xdotool", {"key", "Escape"});
        }
        return before;
    }
    // A held Claude Code request to run `command`, from the real hook in `project`.
    static test::ChildProcess holdBash(const std::string& event, const std::string& session, const std::string& command,
                                       const std::filesystem::path& project) {
        std::filesystem::create_directories(project);
        nlohmann::json body{{"session_id", session},
                            {"hook_event_name", event},
                            {"cwd", project.string()},
                            {"tool_name", "Bash"},
                            {"tool_input", {{"command", command}}}};
        // Claude Code asks through this event in its modes that do not stop before each tool.
        if (event == "PermissionRequest") body["permission_mode"] = "dontAsk";
        return test::HookRun::start(event, body.dump(), project);
    }
    // How far down the black reaches in the column x = 960.
    static int blackDepth(const QImage& image) {
        int y = 0;
        while (y < image.height() && isBlack(image.pixel(960, y))) ++y;
        return y;
    }

    std::filesystem::path program;
    test::EnvironmentChanges environment;
    std::optional<test::ChildProcess> app;
};

// The details of the apply line of the resting island.
constexpr const char* idleApply =
    "sticky=false peek=false hotkey=false dictate=false scrub=false drop=- suppressed=false rest=true "
    "top=false → compact (was none)";

TEST_F(IslandProgramTest, AnIdleStartShowsACompactBlackIslandCentredOnTheTopPanel) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 2s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitCompactDone).empty(); }, 5s));
    // The top panel is black as well, so the island is found by its window's shape.
    const std::string done = lines(TraceEvent::kitCompactDone).front();
    const std::size_t hash = done.find("win #");
    ASSERT_NE(hash, std::string::npos) << done;
    const unsigned long window = std::stoul(done.substr(hash + 5));
    auto extents = shapeExtents(window);
    ASSERT_TRUE(extents) << gDisplay->run("xwininfo", {"-id", std::to_string(window), "-shape"});
    // The sides may still be growing into their measured widths: the shape is read again until the
    // mascot shows inside it.
    const auto drawnPixels = [&](const QImage& picture) {
        int count = 0;
        for (int x = extents->left(); x <= extents->right(); ++x)
            if (!isBlack(picture.pixel(x, 12))) ++count;
        return count;
    };
    QImage image;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            image = shot("island-idle.png");
            extents = shapeExtents(window);
            return extents && !image.isNull() && drawnPixels(image) >= 6;
        },
        6s));
    EXPECT_EQ(extents->height(), 24);
    EXPECT_EQ(extents->top(), 0);
    // The housing's 185-pt stand-in stays under the screen's centre; the island around it shifts
    // towards its wider side by half the difference of the two sides.
    EXPECT_LE(extents->left(), 960 - 92);
    EXPECT_GE(extents->right(), 960 + 92);
    EXPECT_NEAR(extents->center().x(), 960, 16);
    for (int x = extents->left(); x <= extents->right(); x += 4)
        for (int y : {1, 22}) ASSERT_TRUE(isBlack(image.pixel(x, y))) << x << "," << y;
    // Mid-height the body is black but for the mascot, drawn left of the housing.
    for (int x = extents->left(); x <= extents->right(); ++x)
        ASSERT_TRUE(isBlack(image.pixel(x, 12)) || x < 960 - 92) << "a drawn pixel right of the leading side at " << x;
    EXPECT_EQ(blackDepth(image), 24);
    // The panel reported the measured sides to the trace: the mascot's side is not empty.
    const auto widths = lines(TraceEvent::widths);
    ASSERT_FALSE(widths.empty()) << test::readFile(trace());
    double lead = 0, trail = -1;
    ASSERT_EQ(std::sscanf(widths.back().c_str(), "widths lead=%lf trail=%lf", &lead, &trail), 2) << widths.back();
    EXPECT_GT(lead, 0);
    EXPECT_GE(trail, 0);
    EXPECT_NE(widths.back().find("  kit="), std::string::npos) << widths.back();
}

TEST_F(IslandProgramTest, WithoutATopPanelTheIslandStaysHidden) {
    gDisplay->stopTopPanel();
    start();
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("rest=false top=false → hidden (was none)"); }, 5s))
        << test::readFile(trace());
    // The island must stay hidden: a window that never comes cannot be awaited, so the picture is
    // taken once the island has settled into hiding and watches the top edge, the last thing it
    // does on a desktop without a top panel.
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::topEdgeWatching); }, 5s)) << test::readFile(trace());
    const QImage image = shot("island-no-top-panel.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(isBlack(image.pixel(960, 5)));
    EXPECT_FALSE(isBlack(image.pixel(960, 30)));
}

TEST_F(IslandProgramTest, TheDemoGatePinsTheIslandOpenUntilItExpires) {
    environment["CORVANE_DEMO_GATE_SECONDS"] = "3";
    start({"--demo"});
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("sticky=true"); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded"); }, 2s));
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s));
    // The open island draws its cards, so its size is read from its window's shape.
    ASSERT_TRUE(test::waitUntil([&] { return islandShape() && islandShape()->height() > 60; }, 3s));
    shot("island-demo-gate.png");
    const std::size_t expandedAt = lines(TraceEvent::apply).size();
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("sticky=false", expandedAt - 1); }, 8s));
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was expanded)"); }, 2s));
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitCompactDone).empty(); }, 3s));
    QImage closed;
    ASSERT_TRUE(test::waitUntil([&] { return blackDepth(closed = shot("island-demo-after.png")) == 24; }, 3s));
}

// A top panel that goes and comes back changes the screens' work area; the island rebuilds its
// window and still shows the open card, which still closes.
TEST_F(IslandProgramTest, TheOpenIslandKeepsItsContentWhenTheTopPanelRestarts) {
    environment["CORVANE_DEMO_GATE_SECONDS"] = "60";
    start({"--demo"});
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded"); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 5s));
    const QImage before = settledShot("island-before-panel-restart.png");
    EXPECT_NE(test::readScreenText(before, QRect(640, 26, 640, 200), "island-before-panel-restart").find("Needs"),
              std::string::npos);

    const std::size_t atStop = lines(TraceEvent::apply).size();
    gDisplay->stopTopPanel();
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("rest=false", atStop); }, 5s)) << test::readFile(trace());
    const std::size_t away = lines(TraceEvent::apply).size();
    ASSERT_TRUE(gDisplay->startTopPanel());
    // The screens' change rebuilds the panel window before the island applies itself again.
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("rest=true", away); }, 5s)) << test::readFile(trace());
    const QImage after = settledShot("island-after-panel-restart.png");
    const std::string text = test::readScreenText(after, QRect(640, 26, 640, 200), "island-after-panel-restart");
    EXPECT_NE(text.find("Needs"), std::string::npos) << text;
}

TEST_F(IslandProgramTest, AHeldHookRequestExpandsTheIslandAndASecondPinsItAgain) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s));
    const auto project = home.root() / "project";
    std::filesystem::create_directories(project);
    const auto body = [&](const std::string& session) {
        return nlohmann::json{{"session_id", session},
                              {"hook_event_name", "PreToolUse"},
                              {"cwd", project.string()},
                              {"tool_name", "Bash"},
                              {"tool_input", {{"command", "make release-7c1"}}}}
            .dump();
    };
    auto first = test::HookRun::start("PreToolUse", body("held-1"), project);
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("sticky=true"); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded"); }, 2s));
    const auto pinsBefore = lines(TraceEvent::apply, "sticky=true").size();
    auto second = test::HookRun::start("PreToolUse", body("held-2"), project);
    // The second request arrives while the first waits: one more recompute with the pin set.
    ASSERT_TRUE(test::waitUntil([&] { return lines(TraceEvent::apply, "sticky=true").size() > pinsBefore; }, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return islandShape() && islandShape()->height() > 60; }, 3s));
    shot("island-held-gates.png");
    // Open on the agents tab, centred, the bar in the band beside the housing, each row waiting.
    EXPECT_TRUE(has(TraceEvent::tabAgents)) << test::readFile(trace());
    const QImage open = settledShot("island-held-gates-settled.png");
    const auto shape = islandShape();
    ASSERT_TRUE(shape);
    EXPECT_NEAR(shape->center().x(), 960, 2);
    EXPECT_EQ(shape->top(), 0);
    const std::string bar = test::readScreenText(open, QRect(640 + 470, 0, 170, 26), "island-held-gates-bar");
    EXPECT_NE(bar.find("2"), std::string::npos) << bar;
    const std::string rows =
        test::readScreenText(open, shape->intersected(QRect(640, 26, 640, 1000)), "island-held-gates");
    EXPECT_NE(rows.find("Needs you"), std::string::npos) << rows;
    // The waiting command stays out of the trace.
    EXPECT_EQ(test::readFile(trace()).find("release-7c1"), std::string::npos);
    first.signal(SIGTERM);
    second.signal(SIGTERM);
}

TEST_F(IslandProgramTest, TheTraysShowHidePanelOpensAndThenClosesTheIsland) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s));
    const std::size_t idle = chooseShowHide();
    ASSERT_GT(lines(TraceEvent::apply).size(), idle) << test::readFile(trace());
    const std::string opening = lines(TraceEvent::apply)[idle];
    EXPECT_NE(opening.find("sticky=true"), std::string::npos) << opening;
    EXPECT_NE(opening.find("→ expanded (was compact)"), std::string::npos) << opening;
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s));
    const std::size_t opened = chooseShowHide();
    ASSERT_GT(lines(TraceEvent::apply).size(), opened) << test::readFile(trace());
    const std::string closing = lines(TraceEvent::apply)[opened];
    EXPECT_NE(closing.find("suppressed=true"), std::string::npos) << closing;
    EXPECT_NE(closing.find("→ compact (was expanded)"), std::string::npos) << closing;
}

// The island's colours as the screenshot has them.
bool isApproveGreen(const QColor& c) { return c.red() < 110 && c.green() > 170 && c.blue() > 90 && c.blue() < 170; }
bool isNeedsOrange(const QColor& c) {
    return std::abs(c.red() - 240) < 30 && std::abs(c.green() - 138) < 35 && c.blue() < 90;
}

TEST_F(IslandProgramTest, AHeldPermissionRequestShowsItsGateCardAndAClickOnApproveAllowsIt) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s));
    auto hook = holdBash("PermissionRequest", "gate-click", "make deploy", home.root() / "project");
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded"); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s));
    EXPECT_TRUE(has(TraceEvent::tabAgents)) << test::readFile(trace());
    const QImage open = settledShot("island-gate-card.png");
    const auto shape = islandShape();
    ASSERT_TRUE(shape);
    EXPECT_NEAR(shape->center().x(), 960, 2);
    EXPECT_EQ(shape->top(), 0);
    // The card's green Approve button, inside the island.
    const auto approve = centreOf(open, *shape, isApproveGreen, 200);
    ASSERT_TRUE(approve) << "no Approve button on island-gate-card.png";
    ASSERT_TRUE(cardAnswers(*approve, "island-gate-card-answers.png"));
    click(*approve);
    const auto run = hook.finish(10s);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out,
              R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})");
    // The last request settled: the island lets go.
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("sticky=false"); }, 5s));
}

// A person's click holds the button a moment: the press gives the island the keyboard and the card
// its key hints before the release, and that one click still answers.
TEST_F(IslandProgramTest, OneHeldClickOnDenyAnswersWhileTheCardTakesTheKeyboard) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s));
    auto hook = holdBash("PermissionRequest", "gate-deny", "make deploy", home.root() / "project");
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded"); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s));
    const QImage open = settledShot("island-gate-deny.png");
    const auto shape = islandShape();
    ASSERT_TRUE(shape);
    const auto approve = boundsOf(open, *shape, isApproveGreen, 200);
    ASSERT_TRUE(approve) << "no Approve button on island-gate-deny.png";
    // Deny stands right of Approve, as wide, 6 points apart.
    const QPoint deny(approve->right() + 6 + approve->width() / 2, approve->center().y());
    ASSERT_TRUE(cardAnswers(approve->center(), "island-gate-deny-answers.png"));
    gDisplay->run("xdotool", {"mousemove", std::to_string(deny.x()), std::to_string(deny.y()), "mousedown", "1",
                              "sleep", "0.15", "mouseup", "1"});
    const auto run = hook.finish(10s);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("\"behavior\":\"deny\""), std::string::npos) << run.out;
}

// The window _NET_ACTIVE_WINDOW names, or 0.
unsigned long activeWindow() {
    const std::string text = gDisplay->run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const std::size_t hash = text.find("# ");
    return hash == std::string::npos ? 0 : std::stoul(text.substr(hash + 2), nullptr, 16);
}

TEST_F(IslandProgramTest, APressOnTheGateCardGivesTheIslandTheKeysAndTheirAnswerGivesThemBack) {
    struct Case {
        const char* key;
        std::string reply;
    };
    const std::vector<Case> cases{
        {"ctrl+y",
         R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"allow","permissionDecisionReason":"Approved from Corvane"}})"},
        {"ctrl+n",
         R"({"hookSpecificOutput":{"hookEventName":"PreToolUse","permissionDecision":"deny","permissionDecisionReason":"Denied from Corvane"}})"},
        // Ignore leaves the agent to ask in its terminal.
        {"Escape", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A terminal is the active window before the request comes.
        auto terminal = test::ChildProcess::start(
            "xterm", {"-T", "before-the-gate", "-geometry", "80x20+200+300", "-e", "sleep", "120"},
            {.environment = {{"DISPLAY", gDisplay->name()}},
             .output = test::ChildOutput::discard,
             .errors = test::ChildOutput::discard});
        unsigned long xterm = 0;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                for (const auto& window : gDisplay->windowsOf(terminal.pid()))
                    if (window.viewable) xterm = window.id;
                return xterm != 0 && activeWindow() == xterm;
            },
            10s));
        start();
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s));
        auto hook = holdBash("PreToolUse", std::string("gate-keys-") + c.key, "make deploy", home.root() / "project");
        ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 8s))
            << test::readFile(trace());
        const QImage open = settledShot("island-gate-keys-before.png");
        const auto shape = islandShape();
        ASSERT_TRUE(shape);
        const auto approve = boundsOf(open, *shape, isApproveGreen, 200);
        ASSERT_TRUE(approve);
        // The button's lettering: what inside it is not its green.
        const auto lettering = [&](const QImage& image) {
            int count = 0;
            for (int y = approve->top() + 3; y <= approve->bottom() - 3; ++y)
                for (int x = approve->left() + 3; x <= approve->right() - 3; ++x)
                    if (!isApproveGreen(QColor(image.pixel(x, y)))) ++count;
            return count;
        };
        const int plain = lettering(open);
        EXPECT_EQ(activeWindow(), xterm) << "the island opened without taking the keyboard";
        ASSERT_TRUE(cardAnswers(approve->center(), "island-gate-keys-answers.png"));
        // A press on the command, above the buttons, answers nothing but takes the keyboard; the
        // keys' hints then show on the buttons ("Approve Ctrl+Y").
        click(approve->center() - QPoint(0, 36));
        ASSERT_TRUE(test::waitUntil([&] { return lettering(shot("island-gate-keys-held.png")) > plain * 3 / 2; }, 3s));
        const auto kitLine = lines(TraceEvent::kitExpandedDone).back();
        const unsigned long panel = std::stoul(kitLine.substr(kitLine.find("win #") + 5));
        EXPECT_EQ(activeWindow(), panel);
        EXPECT_TRUE(hook.running());
        gDisplay->run("xdotool", {"key", c.key});
        const auto run = hook.finish(10s);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out, c.reply);
        // The last request settled: the keyboard goes back to the terminal.
        EXPECT_TRUE(test::waitUntil([&] { return activeWindow() == xterm; }, 1500ms))
            << std::hex << activeWindow() << " is active, not the terminal " << xterm;
        app->signal(SIGTERM);
        app->wait(10s);
        app.reset();
        std::filesystem::remove(trace());
        terminal.stop();
    }
}

TEST_F(IslandProgramTest, AWaitingGateShowsTheCuriousOrangeMascotAndDotAndALeftClickOpensTheIsland) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s));
    auto hook = holdBash("PreToolUse", "gate-compact", "make deploy", home.root() / "project");
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 8s))
        << test::readFile(trace());
    const std::size_t closing = chooseShowHide();
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was expanded)", closing); }, 3s))
        << test::readFile(trace());
    EXPECT_TRUE(has(TraceEvent::islandSides,
                    "leading=agentLamp(attention: true, working: false) trailing=attentionDot content=true"))
        << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitCompactDone).empty(); }, 3s));
    // Away from the island, so that no hover opens it.
    gDisplay->run("xdotool", {"mousemove", "300", "600"});
    const QImage compact = settledShot("island-gate-compact.png");
    const auto shape = islandShape();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->height(), 24);
    const QRect left(shape->left(), 0, 960 - 92 - shape->left(), 24);
    const QRect right(960 + 92, 0, shape->right() - 960 - 92, 24);
    const auto mascot = centreOf(compact, left, isNeedsOrange, 12);
    EXPECT_TRUE(mascot) << "no orange mascot left of the housing";
    EXPECT_TRUE(centreOf(compact, right, isNeedsOrange, 4)) << "no orange dot right of the housing";
    ASSERT_TRUE(mascot);
    const std::size_t before = lines(TraceEvent::apply).size();
    click(*mascot);
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("sticky=true", before); }, 3s)) << test::readFile(trace());
    EXPECT_TRUE(applyReaches("→ expanded (was compact)", before));
    hook.signal(SIGTERM);
}

// The mascot's colours on the island's black, and which face a screenshot shows: of the faces the
// compact island's mascot wears, the one that, painted here in the mascot's box, agrees best with
// the screen about where the body colour is.
bool isRunningBlue(const QColor& c) {
    return std::abs(c.red() - 59) < 30 && std::abs(c.green() - 147) < 30 && std::abs(c.blue() - 240) < 30;
}
bool isDoneGreen(const QColor& c) {
    return std::abs(c.red() - 62) < 30 && std::abs(c.green() - 207) < 30 && std::abs(c.blue() - 142) < 30;
}
std::string_view faceOn(const QImage& screen, const QRect& body, const QColor& tint, bool (*isTint)(const QColor&)) {
    std::optional<MascotExpression> best;
    int fewest = 0;
    for (MascotExpression expression : {MascotExpression::attentive, MascotExpression::curious, MascotExpression::happy,
                                        MascotExpression::scared, MascotExpression::confused}) {
        QImage painted(body.size() + QSize(2, 2), QImage::Format_ARGB32);
        painted.fill(Qt::black);
        QPainter painter(&painted);
        paintMascot(painter, QRectF(QPointF(1, 1), QSizeF(body.size())),
                    {expression, 1, {}, tint, QColor::fromRgbF(0.02f, 0.024f, 0.031f), std::nullopt});
        painter.end();
        int differing = 0;
        for (int y = 0; y < body.height(); ++y)
            for (int x = 0; x < body.width(); ++x)
                if (isTint(QColor(screen.pixel(body.left() + x, body.top() + y))) !=
                    isTint(QColor(painted.pixel(x + 1, y + 1))))
                    ++differing;
        if (!best || differing < fewest) best = expression, fewest = differing;
    }
    return toString(*best);
}

// The box of everything drawn in `area`, faint edges included.
std::optional<QRect> inkIn(const QImage& image, const QRect& area) {
    QRect found;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (!isBlack(image.pixel(x, y))) found |= QRect(x, y, 1, 1);
    if (found.isEmpty()) return std::nullopt;
    return found;
}

// The compact slot keeps 4 pt above its content and 8 below, so in the 24 pt band a side's content
// is centred 2 pt above the middle.
constexpr int kSideMiddle = 10;

TEST_F(IslandProgramTest, AnIdleIslandShowsTheAttentiveBlueMascotLeftOfTheHousing) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s)) << test::readFile(trace());
    EXPECT_TRUE(has(TraceEvent::islandSides, "leading=idle trailing=empty content=false")) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitCompactDone).empty(); }, 5s));
    gDisplay->run("xdotool", {"mousemove", "300", "600"});
    std::optional<QRect> mascot;
    QImage idle;
    // The sides may still be growing into their measured widths.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            idle = settledShot("island-idle-mascot.png");
            mascot = boundsOf(idle, QRect(960 - 92 - 40, 0, 40, 24), isRunningBlue, 30);
            return mascot.has_value();
        },
        6s))
        << "no blue mascot left of the housing on island-idle-mascot.png";
    // 15 × 13 pt, 4 pt from the housing; nothing else drawn left of it.
    const auto ink = inkIn(idle, QRect(960 - 92 - 60, 0, 60, 24));
    ASSERT_TRUE(ink);
    EXPECT_TRUE(mascot->contains(ink->center()));
    EXPECT_NEAR(ink->width(), 15, 1);
    EXPECT_NEAR(ink->height(), 13, 1);
    EXPECT_NEAR(960 - 92 - 1 - ink->right(), 4, 1);
    EXPECT_NEAR(ink->center().y(), kSideMiddle, 1);
    // Blinking every 6.5 s: a shot in the blink's 0.17 s is taken again.
    std::string_view face = faceOn(idle, *mascot, Theme::running(), isRunningBlue);
    if (face != "attentive")
        face = faceOn(settledShot("island-idle-mascot.png"), *mascot, Theme::running(), isRunningBlue);
    EXPECT_EQ(face, "attentive");
}

// With the agents widget on, a session that Claude Code reports through the real corvane-hook:
// while it works the mascot is curious and blue; when its turn ends it is happy and green for the
// completion tick, and then the lamp of a session at rest.
TEST_F(IslandProgramTest, AWorkingSessionMakesTheMascotCuriousAndAFinishedTurnHappyAndGreen) {
    test::writeFile(home.root() / ".config/Corvane/defaults.json", R"({"widget.agents.enabled": true})");
    start();
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was none)"); }, 30s)) << test::readFile(trace());
    gDisplay->run("xdotool", {"mousemove", "300", "600"});
    const auto project = home.root() / "project";
    std::filesystem::create_directories(project);
    const std::string id = "5a1f0c3e-2b4d-4e6f-8a9b-0c1d2e3f4a5b";
    const auto hook = [&](const std::string& event, nlohmann::json extra) {
        nlohmann::json body{{"session_id", id}, {"hook_event_name", event}, {"cwd", project.string()}};
        body.update(extra);
        auto run = test::HookRun::start(event, body.dump(), project);
        EXPECT_EQ(run.finish(10s).exitStatus, 0) << event;
    };
    // The mascot left of the housing in its colour, once it has stopped moving (faded in, hopped),
    // or as last seen in that colour when it changes again before that (`steady` tells which).
    bool steady = false;
    const auto steadyMascot = [&](const std::string& name, bool (*isTint)(const QColor&), QImage& picture) {
        std::optional<QRect> found;
        steady = false;
        std::optional<QImage> before;
        test::waitUntil(
            [&] {
                const QImage now = shot(name);
                const auto shape = islandShape();
                if (now.isNull() || !shape || shape->height() != 24) return false;
                const QRect left(shape->left(), 0, 960 - 92 - shape->left(), 24);
                const auto seen = boundsOf(now, left, isTint, 30);
                if (!seen) return found.has_value();
                const bool still = before && before->copy(left) == now.copy(left);
                found = seen, picture = now, before = now, steady = still;
                // The pixels have settled when two screenshots in a row agree there.
                return still;
            },
            20s);
        if (!picture.isNull()) picture.save(QString::fromStdString((test::screensFolder() / name).string()));
        return found;
    };
    hook("SessionStart", {{"source", "startup"}});
    hook("UserPromptSubmit", {{"prompt", "tidy the build"}});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return has(TraceEvent::islandSides,
                       "leading=agentLamp(attention: false, working: true) trailing=empty content=true");
        },
        30s))
        << test::readFile(trace());
    QImage working;
    const auto curious = steadyMascot("island-session-working.png", isRunningBlue, working);
    ASSERT_TRUE(curious) << "no blue mascot left of the housing on island-session-working.png";
    // The agents' lamp is 17 × 15 pt: the body as wide, and 17 / 1.155 tall.
    const auto lamp = inkIn(working, QRect(960 - 92 - 60, 0, 60, 24));
    ASSERT_TRUE(lamp);
    EXPECT_NEAR(lamp->width(), 17, 1);
    EXPECT_NEAR(lamp->height(), 15, 1);
    EXPECT_NEAR(960 - 92 - 1 - lamp->right(), 4, 1);
    EXPECT_NEAR(lamp->center().y(), kSideMiddle, 1);
    std::string_view face = faceOn(working, *curious, Theme::running(), isRunningBlue);
    if (face != "curious") face = faceOn(shot("island-session-working.png"), *curious, Theme::running(), isRunningBlue);
    EXPECT_EQ(face, "curious");

    // The tick lasts 3 s and a screenshot takes most of a second, so the shots begin as the turn ends.
    auto stop = test::HookRun::start(
        "Stop", nlohmann::json{{"session_id", id}, {"hook_event_name", "Stop"}, {"cwd", project.string()}}.dump(),
        project);
    QImage finished;
    const auto happy = steadyMascot("island-session-finished.png", isDoneGreen, finished);
    EXPECT_EQ(stop.finish(10s).exitStatus, 0);
    EXPECT_TRUE(has(TraceEvent::islandSides, "leading=completionTick trailing=empty content=true"))
        << test::readFile(trace());
    ASSERT_TRUE(happy) << "no green mascot left of the housing on island-session-finished.png";
    const auto tick = inkIn(finished, QRect(960 - 92 - 60, 0, 60, 24));
    ASSERT_TRUE(tick);
    if (steady) {
        EXPECT_NEAR(tick->width(), 17, 1);
        EXPECT_NEAR(tick->height(), 15, 1);
    } else {
        // A busy machine caught it only while it hopped: up to 12 % wider or 7 % taller.
        EXPECT_NEAR(tick->width(), 17.5, 2.5);
        EXPECT_NEAR(tick->height(), 15, 2);
    }
    EXPECT_EQ(faceOn(finished, *happy, Theme::done(), isDoneGreen), "happy");
    EXPECT_FALSE(boundsOf(finished, *happy, isRunningBlue, 1)) << "blue left over beside the green mascot";
    // The tick ends: the lamp of a session at rest.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return lines(TraceEvent::islandSides).back() ==
                   "slots  leading=agentLamp(attention: false, working: false) trailing=empty content=true";
        },
        30s))
        << test::readFile(trace());
}

TEST_F(IslandProgramTest, TheOneOffCardsShowInTheOpenIslandAndTheirRightmostButtonEndsThem) {
    // "Got it" on the what's-new card, "Share counts" on the usage question: each the card's last
    // button, at its lower right, in bright text.
    for (const std::string argument : {"--whats-new-sample", "--usage-question"}) {
        SCOPED_TRACE(argument);
        start({argument});
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded"); }, 5s)) << test::readFile(trace());
        ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s));
        gDisplay->run("xdotool", {"mousemove", "300", "600"});
        const QImage card = settledShot("island-card" + argument + ".png");
        const auto shape = islandShape();
        ASSERT_TRUE(shape);
        EXPECT_GT(shape->height(), 150);
        const QRect corner(shape->right() - 150, shape->bottom() - 60, 130, 50);
        const auto button = centreOf(
            card, corner, [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }, 10);
        ASSERT_TRUE(button) << "no button at the card's lower right";
        const std::size_t before = lines(TraceEvent::apply).size();
        click(*button);
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was expanded)", before); }, 5s))
            << test::readFile(trace());
        app->signal(SIGTERM);
        app->wait(10s);
        app.reset();
        std::filesystem::remove(trace());
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The selected tab's capsule on the bar's row: white at 16 % over the island's black.
bool isHighlight(const QColor& c) {
    return std::abs(c.red() - 41) < 10 && std::abs(c.green() - 41) < 10 && std::abs(c.blue() - 41) < 10;
}

// How wide the Agents tab's capsule is on the bar's middle row, between the clear button's place
// and the arrange toggle (the panel's x 523 to 587).
int agentsCapsuleWidth(const QImage& image) {
    int left = -1, right = -1;
    for (int x = 640 + 525; x < 640 + 586; ++x)
        if (isHighlight(QColor(image.pixel(x, 13)))) {
            if (left < 0) left = x;
            right = x;
        }
    return left < 0 ? 0 : right - left + 1;
}

// The whole first run of a person who uses Claude Code: the island opens on Home with no widgets,
// the Agents tab offers to connect Claude Code, connecting writes the hooks, a real session's start
// shows in the count and the list, and clearing the sessions empties the session cache. Controls
// are found where the 640-pt panel centred on the 1920-px screen puts them.
TEST_F(IslandProgramTest, FromTheFirstClickToAConnectedAgentsSessionAndBackToNone) {
    const auto settings = home.root() / ".claude" / "settings.json";
    test::writeFile(settings, "{}");
    // Home's panel widgets switched off: Home has none to show.
    test::writeFile(home.root() / ".config/Corvane/defaults.json",
                    R"({"widget.keymap.enabled": false, "widget.media.enabled": false, )"
                    R"("widget.sound.enabled": false, "widget.systemControls.enabled": false})");
    start();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::apply, idleApply); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitCompactDone).empty(); }, 5s));

    // A click on the compact island opens it on Home, which has no widget to show.
    const std::size_t before = lines(TraceEvent::apply).size();
    click({960, 12});
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded (was compact)", before); }, 3s))
        << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s));
    // What the open island's content reads once it holds every fragment, or after 6 s what it read
    // last; `last` keeps the picture read.
    QImage last;
    const auto readIsland = [&](const std::string& name, std::vector<std::string_view> fragments) {
        std::string text;
        test::waitUntil(
            [&] {
                last = settledShot(name + ".png");
                const auto shape = islandShape();
                if (last.isNull() || !shape) return false;
                text = test::readScreenText(last, shape->intersected(QRect(640, 26, 640, 1000)), name);
                return std::all_of(fragments.begin(), fragments.end(),
                                   [&](std::string_view f) { return text.find(f) != std::string::npos; });
            },
            6s);
        return text;
    };
    const std::string onHome = readIsland("island-first-home", {"No widgets turned on here."});
    EXPECT_NE(onHome.find("No widgets turned on here."), std::string::npos) << onHome;

    // The Agents tab: 36 pt wide without sessions, right of its 8-pt gap to the arrange toggle.
    const QPoint agentsTab(640 + 561, 13);
    click(agentsTab);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::tabAgents); }, 3s)) << test::readFile(trace());
    const std::vector<std::string_view> unwiredTexts{"No coding agent is connected yet",
                                                     "Claude Code is on this computer.", "Connect Claude Code"};
    const std::string agents = readIsland("island-first-agents", unwiredTexts);
    for (std::string_view text : unwiredTexts)
        EXPECT_NE(agents.find(text), std::string::npos) << text << " in: " << agents;
    const QImage unwired = last;
    EXPECT_NEAR(agentsCapsuleWidth(unwired), 36, 2);

    // "Connect Claude Code": the solid orange button at the card's right end.
    const auto connect = centreOf(unwired, QRect(960, 30, 320, 300), isNeedsOrange, 200);
    ASSERT_TRUE(connect) << "no connect button on island-first-agents-unwired.png";
    click(*connect);
    ASSERT_TRUE(test::waitUntil([&] { return test::readFile(settings).find("corvane-hook") != std::string::npos; }, 5s))
        << test::readFile(settings);
    const auto written = nlohmann::json::parse(test::readFile(settings), nullptr, false);
    ASSERT_TRUE(written.is_object()) << test::readFile(settings);
    EXPECT_TRUE(written.contains("hooks")) << written.dump();
    const std::string connected =
        readIsland("island-first-agents-connected", {"No agents running", "New Claude session"});
    EXPECT_NE(connected.find("No agents running"), std::string::npos) << connected;
    EXPECT_NE(connected.find("New Claude session"), std::string::npos) << connected;

    // A real session start through the real hook tool: the count shows and the row names the place.
    const auto project = home.root() / "harbor";
    std::filesystem::create_directories(project);
    const std::string body = nlohmann::json{
        {"session_id", "first-run-1"},
        {"hook_event_name", "SessionStart"},
        {"cwd", project.string()},
        {"source", "startup"}}.dump();
    auto hook = test::HookRun::start("SessionStart", body, project);
    EXPECT_EQ(hook.finish(10s).exitStatus, 0);
    const auto cache = home.root() / ".local/share/Corvane/sessions.json";
    ASSERT_TRUE(test::waitUntil([&] { return test::readFile(cache).find("first-run-1") != std::string::npos; }, 5s));
    int counted = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            counted = agentsCapsuleWidth(shot("island-first-session.png"));
            return std::abs(counted - 48) <= 2;
        },
        5s))
        << counted;
    const std::string listed = readIsland("island-first-session", {"harbor"});
    EXPECT_NE(listed.find("harbor"), std::string::npos) << listed;

    // "Clear all sessions" stands left of the widened Agents tab; the cache is empty soon after.
    click({640 + 512, 13});
    ASSERT_TRUE(test::waitUntil([&] { return test::readFile(cache).find("first-run-1") == std::string::npos; }, 1500ms))
        << test::readFile(cache);
}

}  // namespace
}  // namespace corvane
