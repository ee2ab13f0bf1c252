#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <cmath>
#include <map>
#include <sstream>

#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/HandClock.hpp"
#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandController/RurarUrureduduz.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Pointer/DragHintWindow.hpp"
#include "CorvaneApp/ShellRules/OwnerLogs.hpp"
#include "CorvaneApp/Zeruv/HoverTrace.hpp"
#include "CorvaneApp/Zeruv/Moments.hpp"
#include "LunetkaKit/Panel/PanelTimers.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The presenter's waits, run at once.
class ImmediateTimers final : public PanelTimers {
public:
    void after(double, std::function<void()> callback) override { callback(); }
};

struct NoReader final : ScreenReaderStatus {
    bool screenReaderRuns() override { return false; }
};

// The desktop as the test sets it.
class FakeDesktop final : public DesktopPointer {
public:
    QPoint position() const override { return at; }
    bool leftButtonDown() const override { return down; }
    long long dragChangeCount() const override { return count; }
    std::vector<std::string> dragTypes() override { return types; }
    std::string dragUriList() override { return uris; }
    std::optional<Window> frontWindow() override { return front; }
    std::vector<Window> windowList() override { return windows; }

    void press() {
        down = true;
        emit leftPressed();
    }
    void dragTo(QPoint point) {
        at = point;
        emit moved();
        emit leftDragged();
    }
    void release() {
        down = false;
        emit leftReleased();
    }
    // A new drag of `mime` puts its data up.
    void startDrag(std::vector<std::string> mime, std::string list = {}) {
        ++count;
        types = std::move(mime);
        uris = std::move(list);
    }

    QPoint at{1500, 700};
    bool down = false;
    long long count = 0;
    std::vector<std::string> types;
    std::string uris;
    std::optional<Window> front;
    std::vector<Window> windows;
};

class IslandPointerTest : public IsolatedTest {
protected:
    void SetUp() override {
        ensureApplication();
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_DEBUG", "");
        OwnerLogs::gate = true;
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        traceStart = std::filesystem::exists(HoverTrace::file()) ? readFile(HoverTrace::file()).size() : 0;
    }
    void TearDown() override { island.reset(); }

    void makeIsland(bool topPanel = true) {
        RurarUrureduduz::Services services;
        services.moments = &moments;
        services.defaults = defaults.get();
        services.screens = [topPanel] {
            ScreenFacts screen;
            screen.name = "test";
            screen.frame = {0, 0, 1920, 1080};
            screen.visibleFrame = topPanel ? IslandRect{0, 24, 1920, 1056} : IslandRect{0, 0, 1920, 1080};
            return std::vector<ScreenFacts>{screen};
        };
        auto hand = std::make_unique<HandClock>(Date{1'800'000'000});
        clock = hand.get();
        services.clock = std::move(hand);
        services.panelTimers = std::make_unique<ImmediateTimers>();
        services.screenReader = std::make_shared<NoReader>();
        services.desktop = desktop;
        island = std::make_unique<RurarUrureduduz>(std::move(services));
        pointer = island->pointer();
        pointer->fullScreenFront().setInhibitors([this] { return inhibitors; });
    }

    std::vector<std::string> traceLines(std::string_view prefix) const {
        std::vector<std::string> found;
        if (!std::filesystem::exists(HoverTrace::file())) return found;
        std::istringstream lines(readFile(HoverTrace::file()).substr(traceStart));
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t text = line.find("  ", line.find_first_not_of(' '));
            if (text != std::string::npos && line.compare(text + 2, prefix.size(), prefix) == 0)
                found.push_back(line.substr(text + 2));
        }
        return found;
    }
    bool peeked() const {
        for (const auto& line : traceLines("apply  "))
            if (line.find("peek=true") != std::string::npos) return true;
        return false;
    }

    // Presses outside Corvane and drags a file up to `point`.
    void pickUpFile(QPoint from = {1500, 700}) {
        desktop->at = from;
        desktop->press();
        desktop->startDrag({"text/uri-list"}, "file:///tmp/photo.png\r\n");
        clock->advance(0.1);
        desktop->dragTo(from + QPoint(5, 5));
    }

    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::optional<std::vector<FullScreenFront::Inhibitor>> inhibitors = std::vector<FullScreenFront::Inhibitor>{};
    Moments moments;
    HandClock* clock = nullptr;
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<RurarUrureduduz> island;
    IslandPointer* pointer = nullptr;
    std::size_t traceStart = 0;
};

TEST_F(IslandPointerTest, ARestingPointerOpensTheCompactIslandAndLeavingClosesItAfterTheLinger) {
    makeIsland();
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::panel, true);
    EXPECT_EQ(traceLines("hover ").back(), "hover panel hovering=true → entered");
    clock->advance(0.15);
    EXPECT_FALSE(peeked()) << "the first sample never counts as resting";
    clock->advance(0.15);
    EXPECT_TRUE(peeked());
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);

    desktop->at = {960, 400};
    pointer->hoverChanged(HoverArbiter::Source::panel, false);
    EXPECT_EQ(traceLines("hover ").back(), "hover panel hovering=false → left");
    clock->advance(0.44);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    clock->advance(0.02);
    EXPECT_NE(traceLines("apply  ").back().find("peek=false"), std::string::npos);
}

TEST_F(IslandPointerTest, APointerThatKeepsMovingNeverPeeksAndAComebackCancelsTheClose) {
    makeIsland();
    desktop->at = {900, 12};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    // Circling 10 px around a point, a tenth of a turn every 100 ms, for 7 s.
    for (int i = 1; i <= 70; ++i) {
        const double angle = i * 2 * M_PI / 10;
        desktop->at = QPoint(int(std::lround(900 + 10 * std::cos(angle))), int(std::lround(12 + 10 * std::sin(angle))));
        clock->advance(0.1);
    }
    EXPECT_FALSE(peeked());
    EXPECT_EQ(island->applied(), IslandPresentation::compact);

    // Leave and come back within the linger: the enter cancels the close.
    desktop->at = {900, 300};
    pointer->hoverChanged(HoverArbiter::Source::catcher, false);
    clock->advance(0.2);
    desktop->at = {905, 10};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    const auto before = traceLines("apply  ").size();
    clock->advance(0.3);
    EXPECT_TRUE(peeked()) << readFile(HoverTrace::file()).substr(traceStart);
    EXPECT_GT(traceLines("apply  ").size(), before);
}

TEST_F(IslandPointerTest, AFileInHandOpensFollowsAndLetsGoOfTheDropBox) {
    makeIsland();
    pickUpFile();
    EXPECT_TRUE(pointer->fileInHand().isHeld);
    EXPECT_TRUE(island->uiState().fileInHand());
    EXPECT_EQ(traceLines("file in hand: ").back(), "file in hand: true");
    ASSERT_NE(pointer->catcher(), nullptr);
    EXPECT_EQ(pointer->catcher()->window()->geometry(), QRect(480, 0, 960, 24)) << "a strip across the column";
    ASSERT_NE(pointer->dragHint(), nullptr);
    ASSERT_NE(pointer->dragHint()->panel(), nullptr);
    EXPECT_TRUE(pointer->dragHint()->panel()->isVisible());
    EXPECT_EQ(pointer->dragHint()->panel()->geometry().top(), 32);
    EXPECT_EQ(pointer->dragHint()->panel()->geometry().center().x(), 960);

    desktop->dragTo({500, 150});
    EXPECT_EQ(pointer->pocket().phase, DropPocket::Phase::open);
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: open");
    EXPECT_FALSE(island->uiState().pocketOffer().isEmpty()) << "the picture's offer";
    EXPECT_EQ(pointer->catcher()->window()->width(), 624);
    EXPECT_FALSE(pointer->dragHint()->panel()->isVisible()) << "the box replaces the hint";

    desktop->dragTo({500, 420});
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: none");
    desktop->dragTo({500, 150});
    EXPECT_EQ(pointer->pocket().phase, DropPocket::Phase::open);
    desktop->release();
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: none (let go)");
    EXPECT_EQ(traceLines("file in hand: ").back(), "file in hand: false");
    EXPECT_EQ(pointer->catcher()->window()->geometry(), QRect(867, 0, 185, 24));
}

TEST_F(IslandPointerTest, WhatCountsAsAFileInHand) {
    struct Row {
        const char* name;
        std::vector<std::string> types;
        std::string uris;
        bool inside;
        bool held;
    };
    const Row rows[] = {
        {"files", {"text/uri-list"}, "file:///tmp/a.png\r\n", false, true},
        {"files whose list the source keeps", {"text/uri-list", "text/x-moz-url", "text/plain"}, "", false, true},
        {"a picture", {"image/png"}, "", false, true},
        {"text", {"text/plain", "UTF8_STRING"}, "", false, false},
        {"a web link", {"text/uri-list", "text/x-moz-url"}, "https://example.com/\r\n", false, false},
        {"a browser's link", {"text/x-moz-url", "text/uri-list", "_NETSCAPE_URL"}, "", false, false},
        {"a drag out of Corvane's own window", {"text/uri-list"}, "file:///tmp/a.png\r\n", true, false},
    };
    makeIsland();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        desktop->at = {1500, 700};
        desktop->down = true;
        pointer->fileGesture(true, false, row.inside);
        desktop->startDrag(row.types, row.uris);
        clock->advance(0.1);
        desktop->dragTo({1400, 600});
        EXPECT_EQ(pointer->fileInHand().isHeld, row.held);
        desktop->release();
        EXPECT_FALSE(pointer->fileInHand().isHeld);
    }
}

TEST_F(IslandPointerTest, AMissedReleaseLetsGoAfterTwoQuietSeconds) {
    makeIsland();
    pickUpFile();
    ASSERT_TRUE(pointer->fileInHand().isHeld);
    desktop->down = false;  // the release went to another application's grab
    clock->advance(1.9);
    EXPECT_TRUE(pointer->fileInHand().isHeld);
    clock->advance(0.2);
    EXPECT_FALSE(pointer->fileInHand().isHeld);
}

TEST_F(IslandPointerTest, ADropOnTheBoxLandsAndIsRefusedWhileNoShelfTakesIt) {
    makeIsland();
    LogCapture log;
    pickUpFile();
    desktop->dragTo({960, 100});
    ASSERT_EQ(pointer->pocket().phase, DropPocket::Phase::open);
    pointer->dragArrived(TrayDropKind::files());
    EXPECT_EQ(pointer->pocket().phase, DropPocket::Phase::over);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    EXPECT_FALSE(pointer->dropped(data, QPoint(312, 60), TrayIngestGesture{true, true}))
        << "reported taken only when something took it";
    EXPECT_EQ(pointer->pocket().phase, DropPocket::Phase::landed);
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: landed");
    ASSERT_TRUE(island->uiState().pocketNote());
    EXPECT_EQ(island->uiState().pocketNote()->line, "That couldn't go on the shelf.");
    EXPECT_FALSE(pointer->fileInHand().isHeld);
    EXPECT_TRUE(log.contains("moment", "dropRefused · on the drop box, shelf"));
    clock->advance(2.4);
    EXPECT_EQ(pointer->pocket().phase, DropPocket::Phase::landed);
    clock->advance(0.11);
    EXPECT_EQ(pointer->pocket().phase, std::nullopt);
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: none");
}

TEST_F(IslandPointerTest, AJobsEndFindsItsDropByNumber) {
    makeIsland();
    LogCapture log;
    pickUpFile();
    desktop->dragTo({960, 100});
    pointer->dragArrived(TrayDropKind::files());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    pointer->dropped(data, QPoint(312, 60), {});
    ASSERT_EQ(pointer->pocketDrops(), 1);

    const DropWorkResult failed{DropChoice{"smaller"}, 0, {{"photo.png", "Broke."}}, std::nullopt};
    clock->advance(1);  // past the repeat window of the refusal the drop announced
    pointer->dropWorkEnded(failed, 0);
    EXPECT_TRUE(log.contains("moment", "drop box work failed after the box closed"))
        << "an older drop takes the late path";
    EXPECT_EQ(island->uiState().pocketNote()->line, "That couldn't go on the shelf.");
    pointer->dropWorkEnded(failed, 1);
    EXPECT_EQ(*island->uiState().pocketNote(), DropPocketNote::failed("Broke."));
    EXPECT_EQ(pointer->dropWorkRunning(), 0) << "never below zero";
    clock->advance(2.4);
    EXPECT_EQ(pointer->pocket().phase, DropPocket::Phase::landed) << "the failure's note holds 2.5 s anew";
    clock->advance(0.2);
    EXPECT_EQ(pointer->pocket().phase, std::nullopt);
}

TEST_F(IslandPointerTest, ADragOverTheIslandPinsItFifteenSecondsAndSettlesAfterOneAndAHalf) {
    makeIsland();
    pointer->dragArrived(TrayDropKind::text());
    EXPECT_TRUE(island->stickyExpand());
    EXPECT_EQ(island->uiState().selectedTab(), NotchTab::tray);
    EXPECT_EQ(island->uiState().dropRejection(), "That's text, not a file. The Shelf holds files.");
    EXPECT_EQ(island->uiState().pictureOffer(), PictureOffer::none());
    EXPECT_EQ(pointer->catcher()->coverage(), DropCatcher::Coverage::panel);
    clock->advance(14.9);
    EXPECT_TRUE(island->stickyExpand());
    clock->advance(0.2);
    EXPECT_FALSE(island->stickyExpand()) << "the pin ends after 15 s";

    pointer->dragArrived(TrayDropKind::files());
    pointer->dragSettled();
    clock->advance(1.4);
    EXPECT_TRUE(island->stickyExpand());
    clock->advance(0.2);
    EXPECT_FALSE(island->stickyExpand());
}

TEST_F(IslandPointerTest, FullScreenVideoInFrontNeedsBothReadings) {
    makeIsland();
    DesktopPointer::Window player;
    player.id = 7;
    player.pid = 4242;
    player.frame = QRect(0, 0, 1920, 1080);
    player.fullScreen = true;
    player.applicationId = "org.example.Player";
    desktop->front = player;

    pointer->refreshFullScreen();
    EXPECT_FALSE(pointer->frontIsFullScreen()) << "no idle lock: not video";
    EXPECT_EQ(traceLines("full screen check: ").back(),
              "full screen check: trusted=true full=true video=false front=org.example.Player");

    inhibitors = std::vector<FullScreenFront::Inhibitor>{{"idle:sleep", "player", 4242}};
    clock->advance(2.1);  // the video watch looks again
    EXPECT_TRUE(pointer->frontIsFullScreen());
    EXPECT_EQ(traceLines("full-screen video in front: ").back(), "full-screen video in front: true");
    EXPECT_TRUE(pointer->watchingTopEdge()) << "the island keeps out of the way";

    inhibitors = std::vector<FullScreenFront::Inhibitor>{{"sleep", "player", 4242}};
    clock->advance(2.1);
    EXPECT_FALSE(pointer->frontIsFullScreen()) << "a sleep lock is not a video";

    inhibitors = std::vector<FullScreenFront::Inhibitor>{{"idle", "player", 4242}};
    desktop->front->frame = QRect(1920, 0, 1920, 1080);
    pointer->refreshFullScreen();
    EXPECT_FALSE(pointer->frontIsFullScreen()) << "full screen on another screen";
}

TEST_F(IslandPointerTest, WithoutTrustAWindowOfTheFrontProcessMustFillTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    auto window = [](pid_t pid, QRect frame) {
        DesktopPointer::Window w;
        w.pid = pid;
        w.frame = frame;
        return w;
    };
    EXPECT_TRUE(FullScreenFront::windowFills(screen, 5, {window(9, screen), window(5, QRect(0, 1, 1920, 1079))}));
    EXPECT_FALSE(FullScreenFront::windowFills(screen, 5, {window(9, screen)})) << "other processes never count";
    EXPECT_FALSE(FullScreenFront::windowFills(screen, 5, {window(5, QRect(2, 0, 1918, 1080))}));
}

TEST_F(IslandPointerTest, TheTopEdgeWatchRunsWithoutATopPanelAndRevealsTheIsland) {
    makeIsland(false);
    EXPECT_TRUE(pointer->watchingTopEdge());
    EXPECT_EQ(traceLines("top edge: ").back(), "top edge: watching");
    desktop->at = {960, 0};
    emit desktop->moved();
    EXPECT_EQ(traceLines("top edge: ").back(), "top edge: revealed");
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
}

}  // namespace
