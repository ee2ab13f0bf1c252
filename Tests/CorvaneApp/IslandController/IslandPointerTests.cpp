/*
 * Tests what the pointer does to the island: resting on it and leaving, files dragged to the drop
 * box, items dragged out of the shelf, full-screen video in front and the watch on the top edge. A
 * fake desktop holds the pointer's place, the button and the drag's data, and a test changes
 * these, emits signals or calls the island's pointer part directly. Time passes only when the test
 * advances the clock, so limits are checked just before and just after they fall due. Results are
 * read from the island's state, the fake shelf's calls and the hover trace.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cmath>
#include <map>
#include <sstream>

#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Pointer/DragHintWindow.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelTimers.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Shelf/ShelfRailLayout.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Island/IslandTestBase.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The presenter's waits, run at once.
class ImmediateTimers final : public PanelTimers {
public:
    // Ignores the delay and calls back before returning, so a panel move is already over when the
    // call that started it returns. Tests here can look at the island straight away and never have
    // to settle it.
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

    // The state is set before the signal is sent, so a slot that asks the desktop sees the button
    // already down. The other helpers keep the same order.
    void press() {
        down = true;
        emit leftPressed();
    }
    // Sends both the plain move and the drag, and leaves the button as it is: a test that means a
    // drag has to press first.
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
        // Goes up with every drag put up, so two drags with the same data can still be told apart.
        ++count;
        types = std::move(mime);
        uris = std::move(list);
    }

    // Starts far from the island, which sits at the top centre of the test screen around x 960.
    QPoint at{1500, 700};
    bool down = false;
    long long count = 0;
    std::vector<std::string> types;
    std::string uris;
    std::optional<Window> front;
    std::vector<Window> windows;
};

// The shelf as the test sets it: every route writes what it was asked and answers `takes`.
struct Shelf final : IslandShelf {
    int64_t itemCount() const override { return items; }
    bool accept(const QMimeData&, ShelfIngestGesture gesture) override {
        // Only the gesture is written down: whether the drop may move the file or has to copy it.
        calls.push_back(gesture.allowsMove ? "accept move" : "accept copy");
        return takes;
    }
    bool convert(const QMimeData&, const PictureTarget&) override {
        calls.push_back("convert");
        return takes;
    }
    bool perform(const QMimeData&, const DropChoice& choice,
                 std::function<void(const DropWorkResult&)> onDone) override {
        calls.push_back("perform " + choice.name);
        // The job's callback is kept and not called, so the job counts as running until the test
        // ends it through `done`.
        done = std::move(onDone);
        return takes;
    }
    // Answers with the configured list whatever the data holds, so a row can make the same drop
    // count as the shelf's own files or not.
    std::vector<std::string> shelfURLs(const QMimeData&) const override { return own; }
    bool recycle(const std::vector<std::string>& files) override {
        calls.push_back("recycle " + std::to_string(files.size()));
        return takes;
    }
    bool moveOut(const std::vector<std::string>& files) override {
        calls.push_back("moveOut " + std::to_string(files.size()));
        return takes;
    }
    std::optional<std::string> lastError() const override { return error; }
    void clearLastError() override {
        // Writes the call down and really clears the error, so an error a test has set survives
        // only on routes that do not clear it first.
        calls.push_back("clearLastError");
        error.reset();
    }

    int64_t items = 1;
    // One answer for accept, convert, perform, recycle and moveOut alike.
    bool takes = true;
    std::vector<std::string> own{"/home/someone/Corvane/tray/photo.png"};
    std::optional<std::string> error;
    std::vector<std::string> calls;
    std::function<void(const DropWorkResult&)> done;
};

class IslandPointerTest : public IslandTestBase {
protected:
    void SetUp() override { IslandTestBase::SetUp(); }
    void TearDown() override { island.reset(); }

    // Builds the island on a single 1920 by 1080 screen. `islandShelf`, `firstSteps` and
    // `withHint` are read here, so a test sets them before the call; `inhibitors` is asked for
    // later and may change at any time.
    void makeIsland(bool topPanel = true) {
        IslandController::Services services;
        services.moments = &moments;
        services.defaults = defaults.get();
        // Captured by value, because the controller calls this after makeIsland() has returned.
        services.screens = [topPanel] {
            ScreenFacts screen;
            screen.name = "test";
            screen.frame = {0, 0, 1920, 1080};
            // A desktop panel takes the top 24 pixels, which leaves 1080 - 24 = 1056 of height;
            // without one the visible frame is the whole screen.
            screen.visibleFrame = topPanel ? IslandRect{0, 24, 1920, 1056} : IslandRect{0, 0, 1920, 1080};
            return std::vector<ScreenFacts>{screen};
        };
        auto hand = std::make_unique<HandClock>(Date{1'800'000'000});
        clock = hand.get();
        services.clock = std::move(hand);
        services.panelTimers = std::make_unique<ImmediateTimers>();
        services.screenReader = std::make_shared<NoReader>();
        services.desktop = desktop;
        // Stays null unless the test pointed it at the fake, and the island then runs without a
        // shelf.
        services.environment.shelf = islandShelf;
        services.environment.firstSteps = firstSteps.get();
        if (withHint) services.dragHint = std::make_unique<RecordingDragHint>(hintCalls);
        services.trace = &hoverTrace;
        island = std::make_unique<IslandController>(std::move(services));
        pointer = island->pointer();
        // The lambda reads the fixture's list on each call, so a test can change who holds a lock
        // and the next look finds it.
        pointer->fullScreenFront().setInhibitors([this] { return inhibitors; });
    }

    // Tells whether the island has peeked at any time in the traced applies. It stays true after
    // the island closes again, so a test about closing has to read the last apply line instead.
    bool peeked() const {
        for (const auto& line : traceLines("apply  "))
            if (line.find("peek=true") != std::string::npos) return true;
        return false;
    }

    // Presses outside Corvane and drags a file up to `point`.
    void pickUpFile(QPoint from = {1500, 700}) {
        desktop->at = from;
        // The press comes before the drag's data: the data then counts as new since the button
        // went down and not as something left from earlier. The clock and the desktop must exist,
        // so makeIsland() comes before this helper.
        desktop->press();
        desktop->startDrag({"text/uri-list"}, "file:///tmp/photo.png\r\n");
        clock->advance(0.1);
        // Moves 5 pixels both ways from the press, so the gesture is a drag and not a press on the
        // spot.
        desktop->dragTo(from + QPoint(5, 5));
    }

    // A point of the catcher's window over the screen point `global`.
    QPoint catcherPoint(QPoint global) const { return global - pointer->catcher()->window()->geometry().topLeft(); }
    // The panel window's top left on the test screen.
    static QPoint panelOrigin() { return PanelOverlay::windowFrame(QRect(0, 0, 1920, 1080)).topLeft(); }

    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    Shelf shelf;  // outlives the island, which holds its callback
    IslandShelf* islandShelf = nullptr;
    bool withHint = false;
    std::vector<std::string> hintCalls;
    std::optional<std::vector<FullScreenFront::Inhibitor>> inhibitors = std::vector<FullScreenFront::Inhibitor>{};
    Moments moments;
    HandClock* clock = nullptr;
    std::unique_ptr<FirstStepsModel> firstSteps;
    std::unique_ptr<IslandController> island;
    // Borrowed from the island and set anew by each makeIsland(). It dangles once the island is
    // reset.
    IslandPointer* pointer = nullptr;
};

TEST_F(IslandPointerTest, ARestingPointerOpensTheCompactIslandAndLeavingClosesItAfterTheLinger) {
    makeIsland();
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    // Near the top edge at the centre of the screen, which lies on the compact island.
    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::panel, true);
    EXPECT_EQ(traceLines("hover ").back(), "hover panel hovering=true → entered");
    clock->advance(0.15);
    EXPECT_FALSE(peeked()) << "the first sample never counts as resting";
    // Opening takes a second sample that finds the pointer still where the first one saw it.
    // Together the two steps make 0.3 s, the time other tests use for a rest that opens the
    // island.
    clock->advance(0.15);
    EXPECT_TRUE(peeked());
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);

    desktop->at = {960, 400};
    pointer->hoverChanged(HoverArbiter::Source::panel, false);
    EXPECT_EQ(traceLines("hover ").back(), "hover panel hovering=false → left");
    // Just inside the linger. The step after it brings the time since the leave to 0.46 s, by
    // which the close must have come.
    clock->advance(0.44);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    clock->advance(0.02);
    EXPECT_NE(traceLines("apply  ").back().find("peek=false"), std::string::npos);
}

// Covers two ways in which a hover must not follow through: one that never rests, and a leave that
// is taken back before its close.
TEST_F(IslandPointerTest, APointerThatKeepsMovingNeverPeeksAndAComebackCancelsTheClose) {
    makeIsland();
    desktop->at = {900, 12};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    // Circling 10 px around a point, a tenth of a turn every 100 ms, for 7 s.
    for (int i = 1; i <= 70; ++i) {
        const double angle = i * 2 * M_PI / 10;
        // The circle keeps y between 2 and 22, inside the 24 pixel strip of the closed island, so
        // the pointer never leaves. Neighbouring points lie about 6 pixels apart, and that
        // movement alone must keep the island shut.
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
    // Counted after the comeback, so the growth checked below can only come from what happens
    // during the next 0.3 s.
    const auto before = traceLines("apply  ").size();
    // Leads to 0.5 s after the leave, past the point where its close would have fallen due, and is
    // also long enough for the returned pointer to count as resting.
    clock->advance(0.3);
    EXPECT_TRUE(peeked()) << readFile(HoverTrace::file()).substr(traceStart);
    EXPECT_GT(traceLines("apply  ").size(), before);
}

TEST_F(IslandPointerTest, AFileInHandOpensFollowsAndLetsGoOfTheDropBox) {
    makeIsland();
    pickUpFile();
    EXPECT_TRUE(pointer->fileInHand().isHeld);
    EXPECT_TRUE(island->uiState().drop().fileInHand());
    EXPECT_EQ(traceLines("file in hand: ").back(), "file in hand: true");
    ASSERT_NE(pointer->catcher(), nullptr);
    // The strip runs from x 480 to 1440, the same span as the panel window, so a file brought up
    // anywhere in that column meets it.
    EXPECT_EQ(pointer->catcher()->window()->geometry(), QRect(480, 0, 960, 24)) << "a strip across the column";
    ASSERT_NE(pointer->dragHint(), nullptr);
    ASSERT_NE(pointer->dragHint()->panel(), nullptr);
    EXPECT_TRUE(pointer->dragHint()->panel()->isVisible());
    EXPECT_EQ(pointer->dragHint()->panel()->geometry().top(), 32);
    EXPECT_EQ(pointer->dragHint()->panel()->geometry().center().x(), 960);

    // At the left end of the column, far from the compact island itself: coming near the top
    // within the column is enough to open the box.
    desktop->dragTo({500, 150});
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::open);
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: open");
    EXPECT_FALSE(island->uiState().drop().pocketOffer().isEmpty()) << "the picture's offer";
    // With the box open the catcher shrinks from the 960 pixel strip to the box's own width.
    EXPECT_EQ(pointer->catcher()->window()->width(), 624);
    EXPECT_FALSE(pointer->dragHint()->panel()->isVisible()) << "the box replaces the hint";

    // Too far down for the box, which closes although the file is still held. Coming back up opens
    // it again within the same drag.
    desktop->dragTo({500, 420});
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: none");
    desktop->dragTo({500, 150});
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::open);
    desktop->release();
    // A release is traced with its own reason, which sets it apart from the box that closed
    // because the pointer moved off.
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: none (let go)");
    EXPECT_EQ(traceLines("file in hand: ").back(), "file in hand: false");
    // Back to the shape of the compact island: from 867 to 1052, centred on the screen and as high
    // as the desktop's panel.
    EXPECT_EQ(pointer->catcher()->window()->geometry(), QRect(867, 0, 185, 24));
}

// Each row is one drag, and together they show what decides. A readable list counts by what it
// holds, so a web address is not a file. When the list is empty the offered types have to decide:
// the drag that also offers plain text is held, and the one that also offers _NETSCAPE_URL is not.
// A drag that began in a window of Corvane's own is not held even with a file in it.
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
        // The press is handed over directly because the fake's own press signal cannot say that it
        // happened inside one of Corvane's windows. The button is set down beforehand so that the
        // desktop agrees with it.
        pointer->fileGesture(true, false, row.inside);
        desktop->startDrag(row.types, row.uris);
        clock->advance(0.1);
        desktop->dragTo({1400, 600});
        EXPECT_EQ(pointer->fileInHand().isHeld, row.held);
        // Also clears the gesture for the next row, as the rows share one island.
        desktop->release();
        EXPECT_FALSE(pointer->fileInHand().isHeld);
    }
}

TEST_F(IslandPointerTest, AMissedReleaseLetsGoAfterTwoQuietSeconds) {
    makeIsland();
    pickUpFile();
    ASSERT_TRUE(pointer->fileInHand().isHeld);
    // Set without the signal, so the island can learn of the release only by looking at the button
    // itself.
    desktop->down = false;  // the release went to another application's grab
    clock->advance(1.9);
    EXPECT_TRUE(pointer->fileInHand().isHeld);
    // Comes to 2.1 s since the last drag; at 1.9 s the file still had to count as held.
    clock->advance(0.2);
    EXPECT_FALSE(pointer->fileInHand().isHeld);
}

TEST_F(IslandPointerTest, ADropOnTheBoxLandsAndIsRefusedWhileNoShelfTakesIt) {
    makeIsland();
    LogCapture log;
    pickUpFile();
    // Straight below the island, inside the box's reach, so the drop that follows lands on the box
    // and not on the island.
    desktop->dragTo({960, 100});
    ASSERT_EQ(pointer->pocket().phase, DropBox::Phase::open);
    pointer->dragArrived(ShelfDropKind::files());
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::over);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    // The point is local to the catcher, whose width is 624 with the box open, so x 312 is its
    // middle.
    EXPECT_FALSE(pointer->dropped(data, QPoint(312, 60), ShelfIngestGesture{true, true}))
        << "reported taken only when something took it";
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::landed);
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: landed");
    ASSERT_TRUE(island->uiState().drop().pocketNote());
    // There is no shelf here to ask for an error, so the note falls back on a general line.
    EXPECT_EQ(island->uiState().drop().pocketNote()->line, "That couldn't go on the shelf.");
    EXPECT_FALSE(pointer->fileInHand().isHeld);
    EXPECT_TRUE(log.contains("moment", "dropRefused · on the drop box, shelf"));
    clock->advance(2.4);
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::landed);
    // Leads to 2.51 s after the drop: the note of a refusal holds for 2.5 s and the box goes with
    // it.
    clock->advance(0.11);
    EXPECT_EQ(pointer->pocket().phase, std::nullopt);
    EXPECT_EQ(traceLines("drop box: ").back(), "drop box: none");
}

// A job may end long after its drop, when another drop already has the box. Drops are therefore
// numbered, and an end changes the note only if its number is the current drop's.
TEST_F(IslandPointerTest, AJobsEndFindsItsDropByNumber) {
    makeIsland();
    LogCapture log;
    pickUpFile();
    desktop->dragTo({960, 100});
    pointer->dragArrived(ShelfDropKind::files());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    pointer->dropped(data, QPoint(312, 60), {});
    ASSERT_EQ(pointer->pocketDrops(), 1);

    const DropWorkResult failed{DropChoice{"smaller"}, 0, {{"photo.png", "Broke."}}, std::nullopt};
    clock->advance(1);  // past the repeat window of the refusal the drop announced
    // Zero is older than drop 1, so this end is only logged and the note of the current drop stays
    // as it was.
    pointer->dropWorkEnded(failed, 0);
    EXPECT_TRUE(log.contains("moment", "drop box work failed after the box closed"))
        << "an older drop takes the late path";
    EXPECT_EQ(island->uiState().drop().pocketNote()->line, "That couldn't go on the shelf.");
    pointer->dropWorkEnded(failed, 1);
    EXPECT_EQ(*island->uiState().drop().pocketNote(), DropBoxNote::failed("Broke."));
    // No shelf took the drop, so no job was ever counted as running, and still two ends were
    // reported. The count must stay at zero through both.
    EXPECT_EQ(pointer->dropWorkRunning(), 0) << "never below zero";
    // The drop itself is 3.4 s old by now, longer than its own note would have held. The box is
    // still there only because the failure started the 2.5 s again.
    clock->advance(2.4);
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::landed) << "the failure's note holds 2.5 s anew";
    clock->advance(0.2);
    EXPECT_EQ(pointer->pocket().phase, std::nullopt);
}

TEST_F(IslandPointerTest, ADragOverTheIslandPinsItFifteenSecondsAndSettlesAfterOneAndAHalf) {
    makeIsland();
    // No file was picked up first, so there is no box and the drag goes to the island itself. Even
    // a kind the shelf cannot hold pins the island and picks the shelf's tab, since that is where
    // the refusal is shown.
    pointer->dragArrived(ShelfDropKind::text());
    EXPECT_TRUE(island->stickyExpand());
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::shelf);
    EXPECT_EQ(island->uiState().drop().dropRejection(), "That's text, not a file. The Shelf holds files.");
    EXPECT_EQ(island->uiState().drop().pictureOffer(), PictureOffer::none());
    EXPECT_EQ(pointer->catcher()->coverage(), DropCatcher::Coverage::panel);
    clock->advance(14.9);
    EXPECT_TRUE(island->stickyExpand());
    clock->advance(0.2);
    EXPECT_FALSE(island->stickyExpand()) << "the pin ends after 15 s";

    pointer->dragArrived(ShelfDropKind::files());
    // Replaces the long pin with a short one: 1.4 s later the island is still held open, and at
    // 1.6 s it is not.
    pointer->dragSettled();
    clock->advance(1.4);
    EXPECT_TRUE(island->stickyExpand());
    clock->advance(0.2);
    EXPECT_FALSE(island->stickyExpand());
}

// A window that fills the screen is not enough, and neither is a lock: the front window must be
// full screen on the island's screen while a lock that covers idling is held.
TEST_F(IslandPointerTest, FullScreenVideoInFrontNeedsBothReadings) {
    makeIsland();
    DesktopPointer::Window player;
    player.id = 7;
    player.pid = 4242;
    player.frame = QRect(0, 0, 1920, 1080);
    player.fullScreen = true;
    player.appId = "org.example.Player";
    desktop->front = player;

    pointer->refreshFullScreen();
    EXPECT_FALSE(pointer->frontIsFullScreen()) << "no idle lock: not video";
    EXPECT_EQ(traceLines("full screen check: ").back(),
              "full screen check: trusted=true full=true video=false front=org.example.Player");

    // The lock carries the same process id as the front window, and its kinds come as one string
    // in which `idle` may stand beside others.
    inhibitors = std::vector<FullScreenFront::Inhibitor>{{"idle:sleep", "player", 4242}};
    clock->advance(2.1);  // the video watch looks again
    EXPECT_TRUE(pointer->frontIsFullScreen());
    EXPECT_EQ(traceLines("full-screen video in front: ").back(), "full-screen video in front: true");
    EXPECT_TRUE(pointer->watchingTopEdge()) << "the island keeps out of the way";

    inhibitors = std::vector<FullScreenFront::Inhibitor>{{"sleep", "player", 4242}};
    clock->advance(2.1);
    EXPECT_FALSE(pointer->frontIsFullScreen()) << "a sleep lock is not a video";

    inhibitors = std::vector<FullScreenFront::Inhibitor>{{"idle", "player", 4242}};
    // The lock is a proper one again and the window still says it is full screen. Only its frame
    // has moved, to start at x 1920 where the test screen ends.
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
    // The front process is 5. Its window lacks one pixel at the top and still passes as filling
    // the screen, and the full-sized window of process 9 ahead of it does not get in the way.
    EXPECT_TRUE(FullScreenFront::windowFills(screen, 5, {window(9, screen), window(5, QRect(0, 1, 1920, 1079))}));
    EXPECT_FALSE(FullScreenFront::windowFills(screen, 5, {window(9, screen)})) << "other processes never count";
    // Two pixels missing at the left are too many, while the one pixel above was let through.
    EXPECT_FALSE(FullScreenFront::windowFills(screen, 5, {window(5, QRect(2, 0, 1918, 1080))}));
}

TEST_F(IslandPointerTest, TheTopEdgeWatchRunsWithoutATopPanelAndRevealsTheIsland) {
    makeIsland(false);
    // Without a desktop panel the visible frame reaches the top of the screen, so the island
    // watches for the pointer there from the start.
    EXPECT_TRUE(pointer->watchingTopEdge());
    EXPECT_EQ(traceLines("top edge: ").back(), "top edge: watching");
    // The very first row of pixels, with only a plain move sent and no button involved.
    desktop->at = {960, 0};
    emit desktop->moved();
    EXPECT_EQ(traceLines("top edge: ").back(), "top edge: revealed");
    // Touching the edge reveals the compact island; it does not open it.
    EXPECT_EQ(island->applied(), IslandPresentation::compact);
}

TEST(ShelfRailLayoutTest, TheRailsTwoRowsSplitItsHeight) {
    struct Row {
        double x, y;
        bool hasDestinations;
        std::optional<ShelfRailDestination> expected;
    };
    // A rail 44 wide and 150 high: Downloads 0-71, a gap, Trash 79-150. An empty shelf's rail
    // gives nothing anywhere.
    for (const Row& r :
         {Row{20, 140, true, ShelfRailDestination::trash}, Row{20, 79, true, ShelfRailDestination::trash},
          Row{20, 75, true, std::nullopt}, Row{20, 71, true, std::nullopt},
          Row{20, 70.9, true, ShelfRailDestination::downloads}, Row{20, 0, true, ShelfRailDestination::downloads},
          Row{20, 30, true, ShelfRailDestination::downloads}, Row{20, 140, false, std::nullopt},
          Row{20, 30, false, std::nullopt}, Row{50, 30, true, std::nullopt}, Row{20, -1, false, std::nullopt},
          Row{20, 151, true, std::nullopt}}) {
        SCOPED_TRACE(std::to_string(r.x) + ", " + std::to_string(r.y));
        // The gap is what is left when each row gets 71 of the 150 pixels. Its upper end belongs
        // to the gap and its lower end to Trash: 70.9 is Downloads, 71 is nothing, 79 is Trash.
        EXPECT_EQ(ShelfRailLayout::destination(r.x, r.y, 44, 150, r.hasDestinations), r.expected);
    }
}

TEST_F(IslandPointerTest, AShelfItemDraggedOutPinsTheIslandUntilTheButtonGoesUp) {
    // With items on the shelf the rail offers its destinations; an empty shelf would arm a rail
    // without any.
    shelf.items = 2;
    islandShelf = &shelf;
    makeIsland();
    ASSERT_TRUE(shelf.onDragOut);
    // Measured in the panel window's coordinates, so it needs the window's origin added before it
    // means a place on the screen.
    const QRectF rail(700, 40, 44, 150);
    island->uiState().drop().setRailFrame(rail);
    desktop->down = true;
    shelf.onDragOut();
    EXPECT_TRUE(island->uiState().drop().isDraggingOut());
    EXPECT_TRUE(island->stickyExpand());
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
    ASSERT_TRUE(pointer->armedRail());
    EXPECT_EQ(pointer->armedRail()->frame, rail);
    EXPECT_TRUE(pointer->armedRail()->hasDestinations);
    // The catcher is the rail on the screen: the panel window spans x 480-1440 from y 0.
    EXPECT_EQ(pointer->catcher()->coverage(), DropCatcher::Coverage::railOnly);
    // The window starts at x 480, so the rail's left edge comes to 480 + 700 = 1180; the top stays
    // at 40 because the window starts at y 0.
    EXPECT_EQ(pointer->catcher()->window()->geometry(), QRect(1180, 40, 44, 150));

    // Points are local to the rail now that the catcher has its shape. The call answers false here
    // and notes the row under the pointer all the same.
    EXPECT_FALSE(pointer->dragMoved(QPoint(20, 30)));
    EXPECT_EQ(island->uiState().drop().overRailDestination(), ShelfRailDestination::downloads);
    EXPECT_FALSE(pointer->dragMoved(QPoint(20, 100)));
    EXPECT_EQ(island->uiState().drop().overRailDestination(), ShelfRailDestination::trash);
    clock->advance(10);
    EXPECT_TRUE(island->uiState().drop().isDraggingOut()) << "the button is still held";
    // Changed without a signal: during a drag out the island has to look at the button itself to
    // see that it went up.
    desktop->down = false;
    clock->advance(0.1);
    // The drop of the same release may not have come yet: the rail still knows its tiles.
    EXPECT_TRUE(island->uiState().drop().isDraggingOut());
    ASSERT_TRUE(pointer->armedRail());
    // The second tenth of a second ends the drag, takes the rail down and gives the catcher its
    // usual shape back.
    clock->advance(0.1);
    EXPECT_FALSE(island->uiState().drop().isDraggingOut());
    EXPECT_EQ(island->uiState().drop().overRailDestination(), std::nullopt);
    EXPECT_FALSE(pointer->armedRail());
    EXPECT_EQ(pointer->catcher()->coverage(), DropCatcher::Coverage::cutout);
    clock->advance(1.4);
    EXPECT_TRUE(island->stickyExpand()) << "the island settles 1.5 s after the drag";
    // The settling starts when the drag ended, up to 0.2 s after the button went up, so these 1.55
    // s are enough to pass it.
    clock->advance(0.15);
    EXPECT_FALSE(island->stickyExpand());
    EXPECT_EQ(island->applied(), IslandPresentation::compact);

    // A button held on and on: the drag out ends after 15 s all the same.
    desktop->down = true;
    shelf.onDragOut();
    clock->advance(14.9);
    EXPECT_TRUE(island->uiState().drop().isDraggingOut());
    clock->advance(0.2);
    EXPECT_FALSE(island->uiState().drop().isDraggingOut());

    // Without a measured rail nothing is armed and the catcher keeps its shape.
    island->uiState().drop().setRailFrame(std::nullopt);
    shelf.onDragOut();
    EXPECT_TRUE(island->uiState().drop().isDraggingOut());
    EXPECT_FALSE(pointer->armedRail());
    EXPECT_NE(pointer->catcher()->coverage(), DropCatcher::Coverage::railOnly);
    island.reset();
    // The shelf outlives the island, so its callback must not be left pointing at a destroyed
    // controller.
    EXPECT_FALSE(shelf.onDragOut);
}

// The window system may tell the panel nothing when the pointer leaves it during a drag out (the
// drag holds the pointer): where the pointer is when the drag ends decides, not the hover the panel
// reported before the drag.
TEST_F(IslandPointerTest, AfterADragOutOnlyAPointerStillOnTheIslandKeepsItOpen) {
    shelf.items = 2;
    islandShelf = &shelf;
    struct Row {
        const char* where;
        QPoint end;
        IslandPresentation settled;
    };
    for (const Row& row : {Row{"back on the island", {962, 12}, IslandPresentation::expanded},
                           Row{"away from the island", {1500, 1000}, IslandPresentation::compact}}) {
        SCOPED_TRACE(row.where);
        makeIsland();
        IslandPanel* panel = island->panel();
        ASSERT_TRUE(panel);
        desktop->at = {960, 10};
        // Goes through the panel itself, so the panel remembers being hovered. That memory is what
        // turns stale when the drag swallows the leave.
        panel->updateHoverState(true);
        clock->advance(0.3);
        ASSERT_EQ(island->applied(), IslandPresentation::expanded);
        island->uiState().drop().setRailFrame(QRectF(700, 40, 44, 150));
        desktop->down = true;
        shelf.onDragOut();
        // No leave reaches the panel; the button goes up where the row says.
        desktop->at = row.end;
        desktop->down = false;
        clock->advance(0.2);
        ASSERT_FALSE(island->uiState().drop().isDraggingOut());
        // Past the 1.5 s the island takes to settle after a drag, so its pin is gone and only a
        // true hover can still hold it open.
        clock->advance(1.6);
        EXPECT_EQ(island->applied(), row.settled);
        // A late close in the first row or a late opening in the second would show up within this
        // second.
        clock->advance(1);
        EXPECT_EQ(island->applied(), row.settled) << "and it stays so";
        if (row.settled == IslandPresentation::compact) {
            // The pointer's next visit opens the island as any hover does.
            desktop->at = {960, 10};
            panel->updateHoverState(true);
            clock->advance(0.3);
            EXPECT_EQ(island->applied(), IslandPresentation::expanded);
        }
        // The rows share one shelf. Destroying the island clears the shelf's callback, so if the
        // next makeIsland() replaced a living island, the old one going away last could clear what
        // the new one had just set.
        island.reset();
    }
}

TEST_F(IslandPointerTest, ADropOutsideTheBoxGoesWhereTheRailSays) {
    islandShelf = &shelf;
    makeIsland();
    const QRectF rail(700, 40, 44, 150);
    island->uiState().drop().setRailFrame(rail);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/someone/Corvane/tray/photo.png"))});
    // The second value is whether the file may be moved; the fake shelf writes it down as a move
    // or a copy.
    const ShelfIngestGesture move{true, true}, copy{true, false};

    // A shelf item dragged out: the catcher is the rail, its points rail-local.
    desktop->down = true;
    shelf.onDragOut();
    // A row gives the drop and the shelf's answers, then the result and the exact calls in order.
    // A drop does not end the drag out, so the rows can follow each other on one armed rail.
    struct Row {
        const char* name;
        QPoint point;
        ShelfIngestGesture gesture;
        bool takes;
        std::vector<std::string> own;
        bool expected;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> one{"/home/someone/Corvane/tray/photo.png"};
    for (const Row& r : {
             // On a rail row the old error is cleared before the shelf is asked, and a refusal
             // there is final: the file is not then offered to the shelf as a new item. The same
             // goes for Trash without any shelf files, where clearing the error is the only call.
             Row{"trash", {20, 140}, move, true, one, true, {"clearLastError", "recycle 1"}},
             Row{"downloads", {20, 30}, move, true, one, true, {"clearLastError", "moveOut 1"}},
             Row{"downloads refuses", {20, 30}, move, false, one, false, {"clearLastError", "moveOut 1"}},
             Row{"trash refuses", {20, 140}, move, false, one, false, {"clearLastError", "recycle 1"}},
             Row{"trash without shelf files", {20, 140}, move, true, {}, false, {"clearLastError"}},
             Row{"a gap goes to the shelf", {20, 75}, move, true, one, true, {"accept move"}},
             Row{"ctrl held copies", {20, 75}, copy, true, one, true, {"accept copy"}},
         }) {
        SCOPED_TRACE(r.name);
        shelf.calls.clear();
        shelf.takes = r.takes;
        shelf.own = r.own;
        EXPECT_EQ(pointer->dropped(data, r.point, r.gesture), r.expected);
        EXPECT_EQ(shelf.calls, r.calls);
        // The shelf's tab is picked even when the drop is refused.
        EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::shelf);
    }

    // A drop from outside: the rail's rows take only the shelf's own items, so it lands on the shelf.
    desktop->down = false;
    clock->advance(0.2);
    ASSERT_FALSE(island->uiState().drop().isDraggingOut());
    shelf.takes = true;
    // The rail's top left on the screen, (1180, 40). The points tried from it, 100 and 30 down,
    // lie in the Trash and the Downloads row, and both must be passed over for a drop from
    // outside.
    const QPoint railOrigin = panelOrigin() + rail.topLeft().toPoint();
    shelf.calls.clear();
    EXPECT_TRUE(pointer->dropped(data, catcherPoint(railOrigin + QPoint(20, 100)), copy));
    EXPECT_EQ(shelf.calls, std::vector<std::string>{"accept copy"});
    shelf.calls.clear();
    EXPECT_TRUE(pointer->dropped(data, catcherPoint(railOrigin + QPoint(20, 30)), copy));
    EXPECT_EQ(shelf.calls, std::vector<std::string>{"accept copy"});

    // A drag out of a shelf that holds nothing by then: the rail shows no rows, so a drop anywhere
    // on it lands back on the shelf.
    shelf.items = 0;
    desktop->down = true;
    shelf.onDragOut();
    ASSERT_TRUE(pointer->armedRail());
    EXPECT_FALSE(pointer->armedRail()->hasDestinations);
    // The same two spots led to Downloads and Trash while the shelf held something.
    for (const QPoint at : {QPoint(20, 30), QPoint(20, 140)}) {
        shelf.calls.clear();
        EXPECT_TRUE(pointer->dropped(data, at, move));
        EXPECT_EQ(shelf.calls, std::vector<std::string>{"accept move"});
    }
}

TEST_F(IslandPointerTest, WithoutAShelfEveryRouteAnswersFalse) {
    makeIsland();
    island->uiState().drop().setRailFrame(QRectF(700, 40, 44, 150));
    desktop->down = true;
    // Called directly, since without a shelf there is no callback that would report the drag out.
    pointer->pinForDragOut();
    ASSERT_TRUE(pointer->armedRail());
    EXPECT_FALSE(pointer->armedRail()->hasDestinations);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    // Two points in Trash, one in Downloads and one beside the 44 pixel wide rail.
    for (const QPoint point : {QPoint(20, 140), QPoint(20, 100), QPoint(20, 30), QPoint(60, 10)})
        EXPECT_FALSE(pointer->dropped(data, point, {true, true}));
}

TEST_F(IslandPointerTest, TheBoxHandsItsDropToTheShelfAndAJobsEndComesBackToItsDrop) {
    islandShelf = &shelf;
    // Made before the island, which receives it through its environment.
    firstSteps = std::make_unique<FirstStepsModel>(*defaults);
    firstSteps->restart(Date{1'800'000'000});
    makeIsland();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});

    // Outside every tile: the shelf takes it, and the drop step of the first steps is done.
    pickUpFile();
    desktop->dragTo({960, 100});
    pointer->dragArrived(ShelfDropKind::files());
    ASSERT_EQ(pointer->pocket().phase, DropBox::Phase::over);
    EXPECT_TRUE(pointer->dropped(data, QPoint(5, 5), {true, false}));
    EXPECT_EQ(shelf.calls, std::vector<std::string>{"accept copy"});
    // The note says the file was kept because the shelf answered true; with a refusal the same
    // drop shows an error instead.
    EXPECT_EQ(island->uiState().drop().pocketNote()->line, "Kept on the shelf");
    EXPECT_EQ(firstSteps->progress().done, std::set<FirstStep>{FirstStep::dropFile});
    clock->advance(1.1);
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::landed);
    // A drop that went well is shown for less time than a refusal: the box is gone after 1.3 s,
    // where a refusal stays for 2.5 s.
    clock->advance(0.2);
    EXPECT_EQ(pointer->pocket().phase, std::nullopt);

    // On the first format chip: the job starts, its note holds while it runs, its end finds it.
    desktop->release();
    pickUpFile();
    desktop->dragTo({960, 100});
    pointer->dragArrived(ShelfDropKind::files());
    ASSERT_EQ(pointer->pocket().phase, DropBox::Phase::over);
    const DropOffer offer = island->uiState().drop().pocketOffer();
    ASSERT_FALSE(offer.formats.empty());
    const QRectF box(210, 24, 540, 283);
    // The box's frame is in panel coordinates and is what a drop's point is measured against to
    // find the tile under it.
    island->uiState().drop().setPocketFrame(box);
    shelf.calls.clear();
    // In screen coordinates this is (480 + 210 + 10, 0 + 24 + 170) = (700, 194), a point on the
    // first format chip.
    const QPoint chip = panelOrigin() + box.topLeft().toPoint() + QPoint(10, 170);
    EXPECT_TRUE(pointer->dropped(data, catcherPoint(chip), {true, false}));
    ASSERT_EQ(shelf.calls, std::vector<std::string>{"perform " + offer.formats.front().name});
    EXPECT_EQ(pointer->dropWorkRunning(), 1);
    EXPECT_EQ(island->uiState().drop().pocketNote()->work, DropBoxNote::Work::going);
    clock->advance(9.9);
    EXPECT_EQ(pointer->pocket().phase, DropBox::Phase::landed) << "a running job's note holds 10 s";
    // Ends the job by the callback the shelf was given, as a real job would. The result has to
    // find its way to the note of the drop that started it.
    shelf.done(DropWorkResult{offer.formats.front(), 1, {}, std::nullopt});
    EXPECT_EQ(pointer->dropWorkRunning(), 0);
    EXPECT_EQ(island->uiState().drop().pocketNote()->line, "Done, it's on the shelf");
    clock->advance(1.3);
    EXPECT_EQ(pointer->pocket().phase, std::nullopt);

    // A refusal shows the shelf's own error.
    shelf.takes = false;
    // This drop goes the shelf's plain way, which does not clear the last error beforehand, so the
    // text set here is what the refusal shows. Without an error from the shelf the general line
    // would stand there.
    shelf.error = "The shelf is full.";
    desktop->release();
    pickUpFile();
    desktop->dragTo({960, 100});
    pointer->dragArrived(ShelfDropKind::files());
    EXPECT_FALSE(pointer->dropped(data, QPoint(5, 5), {true, true}));
    EXPECT_EQ(island->uiState().drop().pocketNote()->line, "The shelf is full.");
}

TEST_F(IslandPointerTest, TheDragHintFollowsTheFileTheBoxAndTheOpenIsland) {
    withHint = true;
    makeIsland();
    // Once the controller is given a hint, the pointer part makes none of its own, and the calls
    // appear in hintCalls.
    EXPECT_EQ(pointer->dragHint(), nullptr) << "the controller's own hint is used";
    EXPECT_TRUE(hintCalls.empty());
    pickUpFile();
    ASSERT_FALSE(hintCalls.empty());
    // The hint is shown on the screen named `test`, the only one there is.
    EXPECT_EQ(hintCalls.back(), "show test");
    desktop->dragTo({500, 150});
    ASSERT_EQ(pointer->pocket().phase, DropBox::Phase::open);
    EXPECT_EQ(hintCalls.back(), "hide") << "the box replaces the hint";
    // The box closes away from the island while the file is still held: the hint comes back.
    desktop->dragTo({500, 420});
    ASSERT_EQ(pointer->pocket().phase, std::nullopt);
    EXPECT_NE(island->applied(), IslandPresentation::expanded);
    EXPECT_EQ(hintCalls.back(), "show test");
    // Opened while the file is still held: an open island needs no hint, and closing it brings the
    // hint back for as long as the drag goes on.
    island->togglePanel();
    EXPECT_EQ(hintCalls.back(), "hide");
    island->togglePanel();
    EXPECT_EQ(hintCalls.back(), "show test");
    desktop->release();
    EXPECT_EQ(hintCalls.back(), "hide");
    const std::size_t calls = hintCalls.size();
    // An apply with nothing new to show must not send the hint another call.
    island->apply();
    EXPECT_EQ(hintCalls.size(), calls) << "a hidden hint is not hidden again";
}

TEST_F(IslandPointerTest, AHotKeyOpenThePointerEnteredAndLeftLetsTheIslandGo) {
    makeIsland();
    // Called on the controller, as this fixture has no clipboard service whose key could be
    // pressed.
    island->toggleClipboard();
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    ASSERT_TRUE(island->hotkeyExpand());
    EXPECT_FALSE(island->wantsKeyboard()) << "the move ended at once here, and took the keyboard";

    // The pointer comes in after the key and leaves: 450 ms later the key's reason goes.
    desktop->at = {960, 10};
    // The visit is what counts: after it, leaving may take the key's reason away. No time passes
    // between the enter and the leave, so the pointer never rests and hover adds no reason of its
    // own.
    pointer->hoverChanged(HoverArbiter::Source::panel, true);
    desktop->at = {960, 400};
    pointer->hoverChanged(HoverArbiter::Source::panel, false);
    clock->advance(0.44);
    EXPECT_TRUE(island->hotkeyExpand());
    clock->advance(0.02);
    EXPECT_FALSE(island->hotkeyExpand());
    EXPECT_EQ(island->applied(), IslandPresentation::compact);

    // Without the pointer coming in, the key's reason stays.
    island->toggleClipboard();
    ASSERT_TRUE(island->hotkeyExpand());
    // More than twice the linger. The time alone must not close an island that was opened by key
    // and has not been visited.
    clock->advance(1);
    EXPECT_TRUE(island->hotkeyExpand());
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
}

// A click in the open island that collapses it and maps a window of ours where the pointer is (the
// live transcript opening under the pointer), or leaves the pointer where the island no longer is:
// the leave comes while the pointer stands where its hover began, which alone reads as a reshape
// under a still pointer. The island must open again on the pointer's next visit.
TEST_F(IslandPointerTest, ACollapseUnderAStillPointerLetsTheNextVisitOpenTheIsland) {
    struct Row {
        const char* what;
        QPoint button;
        bool otherWindow;
        // How long the island waits before it believes the leave. Zero means at once, which is
        // right when another window of ours covers the spot.
        double leaveTakenAfter;
    };
    for (const Row& row :
         {Row{"a window of ours is mapped under the pointer", {1500, 61}, true, 0},
          Row{"the island went from under the pointer", {1179, 61}, false, IslandPointer::leaveSettle}}) {
        SCOPED_TRACE(row.what);
        makeIsland();
        // Opened by a rest on the compact island, then the pointer goes to a button of the open one.
        desktop->at = {960, 10};
        pointer->hoverChanged(HoverArbiter::Source::catcher, true);
        clock->advance(0.3);
        ASSERT_EQ(island->applied(), IslandPresentation::expanded);
        desktop->at = row.button;
        // The catcher hands over to the panel while the pointer already stands on the button, so
        // that spot becomes the place where the current hover began.
        pointer->hoverChanged(HoverArbiter::Source::catcher, false);
        pointer->hoverChanged(HoverArbiter::Source::panel, true);

        QWidget other(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        // Covers x 1450 to 1920 below the desktop's panel, which includes the first row's button
        // at 1500. It is shown in that row alone.
        other.setGeometry(1450, 24, 470, 1056);
        island->collapseExplicitly();
        ASSERT_TRUE(island->hoverSuppressed());
        if (row.otherWindow) other.show();
        const auto leftLines = [this] { return traceLines("hover: left").size(); };
        // Counted just before the leave, so that only a leave taken from here on is measured.
        const std::size_t before = leftLines();
        pointer->hoverChanged(HoverArbiter::Source::panel, false);
        // The pointer has not moved since its hover began, so at first the report is read as the
        // island changing shape and not as the pointer going.
        EXPECT_EQ(traceLines("hover ").back(), "hover panel hovering=false → unchanged");
        if (row.leaveTakenAfter > 0) {
            EXPECT_EQ(leftLines(), before) << "the outline may still be moving";
            clock->advance(row.leaveTakenAfter);
        }
        EXPECT_EQ(leftLines(), before + 1) << trace();
        EXPECT_FALSE(pointer->hover().isHovering());
        // Taking the leave also lifts the suppression the collapse had set; as long as that
        // stayed, the next visit could not open the island.
        EXPECT_FALSE(island->hoverSuppressed());
        clock->advance(IslandPointer::hoverCloseDelay + 0.1);
        EXPECT_EQ(island->applied(), IslandPresentation::compact);

        // The next visit, at the very spot of the first, is a hover that opens the island.
        desktop->at = {960, 10};
        pointer->hoverChanged(HoverArbiter::Source::catcher, true);
        EXPECT_EQ(traceLines("hover ").back(), "hover catcher hovering=true → entered");
        clock->advance(0.3);
        EXPECT_EQ(island->applied(), IslandPresentation::expanded) << trace();
        island.reset();
    }
}

// The leave a reshape reports under a pointer that still rests on the island is no leave.
TEST_F(IslandPointerTest, AReshapeUnderAPointerStillOnTheIslandKeepsTheHover) {
    makeIsland();
    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::panel, true);
    clock->advance(0.3);
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    pointer->hoverChanged(HoverArbiter::Source::panel, false);
    // Runs through every repeated look at the pointer, with a second to spare. Each look finds it
    // on the island, so none may turn the report into a leave.
    clock->advance(IslandPointer::leaveSettle * IslandPointer::leaveLooks + 1);
    EXPECT_TRUE(traceLines("hover: left").empty()) << trace();
    EXPECT_TRUE(pointer->hover().isHovering());
    EXPECT_EQ(island->applied(), IslandPresentation::expanded);
}

// The island opening over the catcher under the pointer makes the catcher report a leave inside its
// rectangle, which it reports as hovering; when the pointer then goes away only the panel says so.
TEST_F(IslandPointerTest, AStaleCatcherReportLetsTheIslandCloseAndOpenAgain) {
    makeIsland();
    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    clock->advance(0.3);
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    // The second report from the catcher comes although it has said the same before. It leaves the
    // catcher marked as hovered, and no later report takes that back.
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    pointer->hoverChanged(HoverArbiter::Source::panel, true);

    desktop->at = {600, 600};
    // The catcher still counts as hovered, so the panel's leave alone changes nothing. The later
    // look at the real position, far from the island, is what ends the hover.
    pointer->hoverChanged(HoverArbiter::Source::panel, false);
    EXPECT_EQ(traceLines("hover ").back(), "hover panel hovering=false → unchanged");
    clock->advance(IslandPointer::leaveSettle);
    EXPECT_EQ(traceLines("hover: left").size(), 1u) << trace();
    // The catcher's stale mark has to go as well. If it stayed, its next report would be no change
    // and the island would not open again.
    EXPECT_FALSE(pointer->hover().isReported());
    clock->advance(IslandPointer::hoverCloseDelay + 0.1);
    EXPECT_EQ(island->applied(), IslandPresentation::compact) << trace();

    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    EXPECT_EQ(traceLines("hover ").back(), "hover catcher hovering=true → entered");
    clock->advance(0.3);
    EXPECT_EQ(island->applied(), IslandPresentation::expanded) << trace();
}

// The tab is the person's or the island's rules': hovering in and out, the island opening over the
// catcher and the collapse under a still pointer leave it as it was; each change is in the trace.
TEST_F(IslandPointerTest, HoverNeverChangesTheTabAndEveryChangeIsTraced) {
    makeIsland();
    island->uiState().tab().setSelectedTab(IslandTab::calls);
    // The trace names the tab and whether the island was open when it changed, so a surprising tab
    // can be followed back.
    EXPECT_EQ(traceLines("tab    ").back(), "tab    calls (island not expanded)");
    // The number of tab changes so far. Everything up to the clipboard key must leave it as it is,
    // which would also catch a tab that changed and then changed back.
    const std::size_t changes = traceLines("tab    ").size();

    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    clock->advance(0.3);
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    pointer->hoverChanged(HoverArbiter::Source::panel, true);
    desktop->at = {1179, 61};
    island->collapseExplicitly();
    pointer->hoverChanged(HoverArbiter::Source::panel, false);
    // Long enough for the still pointer's leave to be believed and then for the linger to run out.
    clock->advance(IslandPointer::leaveSettle + IslandPointer::hoverCloseDelay + 0.1);
    ASSERT_EQ(island->applied(), IslandPresentation::compact);
    desktop->at = {960, 10};
    pointer->hoverChanged(HoverArbiter::Source::catcher, true);
    clock->advance(0.3);
    ASSERT_EQ(island->applied(), IslandPresentation::expanded);
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::calls);
    EXPECT_EQ(traceLines("tab    ").size(), changes) << trace();

    // The clipboard's key is one of the island's rules that picks a tab.
    island->toggleClipboard();
    EXPECT_EQ(island->uiState().tab().selectedTab(), IslandTab::clipboard);
    EXPECT_EQ(traceLines("tab    ").size(), changes + 1);
    // With a start position of 0, rfind matches only at the beginning of the line. The rest, which
    // tells the island's state, is left open.
    EXPECT_EQ(traceLines("tab    ").back().rfind("tab    clipboard (island ", 0), 0u);
}

}  // namespace
