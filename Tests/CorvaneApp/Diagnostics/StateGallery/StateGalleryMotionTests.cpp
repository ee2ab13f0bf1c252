// The Motion area of the gallery: its list, the frames drawn from chosen progress values, the time
// labels, and live play only where the gallery plays.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMotion.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Needed by the tests that paint or show widgets. The tests of plain numbers and labels use TEST
// without it.
class GalleryMotionTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

// Paints one cell into an image of the tile's own size, so the pixel positions in the tests are
// the cell's coordinates.
QImage cell(Motion motion, double value, bool calm) {
    QImage image(62, 56, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Clearing it to transparent also lets a test tell what
    // the cell left unpainted, such as its clipped corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MotionCell::paint(painter, QRectF(0, 0, 62, 56), motion, value, calm, nullptr);
    return image;
}

}  // namespace

TEST_F(GalleryMotionTest, TheAreaListsItsFiveMotionsOnThePanel) {
    const std::vector<GalleryState> states = GalleryMotion::states();
    // Ids and names are gathered in order and compared as one list, so an added, dropped or
    // swapped motion fails and both lists are printed.
    std::vector<std::pair<std::string, std::string>> named;
    for (const GalleryState& state : states) {
        named.emplace_back(state.id, state.name);
        EXPECT_EQ(state.area, "Motion");
        EXPECT_EQ(state.ground, GalleryState::Ground::panel);
        EXPECT_EQ(state.width, 640);
        EXPECT_FALSE(state.settles);
        EXPECT_FALSE(state.leading);
        EXPECT_TRUE(state.placeholderReason.empty()) << state.id;
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"N1", "Open"}, {"N2", "Close"}, {"N3", "Swap"}, {"N4", "Confirm"}, {"N5", "Nudge"}};
    EXPECT_EQ(named, expected);
}

TEST(GalleryMotionCell, EachFrameFollowsItsProgressValue) {
    // Progress and calm go in; the rest is the look expected back. Swap uses the old and new
    // opacities and the drop, while open and close use `lines`.
    struct Case {
        Motion motion;
        double value;
        bool calm;
        bool island;
        QSizeF size;
        double lines, oldLines, newBlock, drop, scale, opacity;
    };
    // The island grows from 30 by 9 to 54 by 42, so at 0.75 it is 30 + 24 × 0.75 = 48 wide and 9 +
    // 33 × 0.75 = 33.75 high. At -2 both sides would be negative and are held at zero. Confirm may
    // pass 1: at 1.1 its scale is 0.92 + 0.08 × 1.1 = 1.008. Calm confirm and nudge keep scale 1
    // and change opacity instead.
    const Case cases[] = {
        {Motion::open, 0, false, true, {30, 9}, 0, 0, 0, 0, 1, 1},
        {Motion::open, 1, false, true, {54, 42}, 1, 0, 0, 0, 1, 1},
        {Motion::open, 0.5, true, true, {42, 25.5}, 0, 0, 0, 0, 1, 1},
        {Motion::open, 0.75, false, true, {48, 33.75}, 0.5, 0, 0, 0, 1, 1},
        {Motion::open, -2, false, true, {0, 0}, 0, 0, 0, 0, 1, 1},
        {Motion::close, 0, false, true, {54, 42}, 1, 0, 0, 0, 1, 1},
        {Motion::close, 1, false, true, {30, 9}, 0, 0, 0, 0, 1, 1},
        {Motion::swap, 0, false, true, {54, 42}, 0, 1, 0, 4, 1, 1},
        {Motion::swap, 0, true, true, {54, 42}, 0, 1, 0, 0, 1, 1},
        {Motion::swap, 1, false, true, {54, 42}, 0, 0, 1, 0, 1, 1},
        {Motion::confirm, 1.1, false, false, {}, 0, 0, 0, 0, 1.008, 1},
        {Motion::confirm, 0, false, false, {}, 0, 0, 0, 0, 0.92, 1},
        {Motion::confirm, 0, true, false, {}, 0, 0, 0, 0, 1, 0.55},
        {Motion::nudge, 1, false, false, {}, 0, 0, 0, 0, 1.06, 1},
        {Motion::nudge, 1, true, false, {}, 0, 0, 0, 0, 1, 0.6},
        {Motion::nudge, 0, true, false, {}, 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const MotionCellLook look = motionCellLook(c.motion, c.value, c.calm);
        // The rows share one loop, so the motion, value and calm flag are put in each message to
        // show which one failed.
        const std::string at =
            std::string(toString(c.motion)) + " at " + std::to_string(c.value) + (c.calm ? " calm" : " full");
        EXPECT_EQ(look.island, c.island) << at;
        EXPECT_NEAR(look.islandSize.width(), c.size.width(), 1e-9) << at;
        EXPECT_NEAR(look.islandSize.height(), c.size.height(), 1e-9) << at;
        EXPECT_NEAR(look.linesOpacity, c.lines, 1e-9) << at;
        EXPECT_NEAR(look.oldOpacity, c.oldLines, 1e-9) << at;
        EXPECT_NEAR(look.newOpacity, c.newBlock, 1e-9) << at;
        EXPECT_NEAR(look.newDrop, c.drop, 1e-9) << at;
        EXPECT_NEAR(look.scale, c.scale, 1e-9) << at;
        EXPECT_NEAR(look.opacity, c.opacity, 1e-9) << at;
    }
    // A growth of exactly -9/33 leaves no height, and a little more some.
    EXPECT_EQ(motionIslandSize(-9.0 / 33).height(), 0);
    // Here the height is 9 - 33 × 0.25 = 0.75, still above zero.
    EXPECT_GT(motionIslandSize(-0.25).height(), 0);
}

TEST_F(GalleryMotionTest, TheCellDrawsTheNotchHangingFromTheTileTop) {
    const QColor tile(61, 66, 79);
    const QImage notch = cell(Motion::open, 0, false);
    // Column 31 is the middle of the 62 wide tile. The island is centred there, so at 30 wide it
    // covers 16 to 46 and leaves column 12 to the tile.
    EXPECT_EQ(notch.pixelColor(31, 2), QColor(Qt::black));
    EXPECT_EQ(notch.pixelColor(31, 20), tile);  // only 9 high
    EXPECT_EQ(notch.pixelColor(12, 2), tile);   // only 30 wide
    const QImage open = cell(Motion::open, 1, false);
    // Fully open, the island is 54 wide and covers 4 to 58, so column 6 is now black. Its 42 rows
    // take in row 38 but not row 50.
    EXPECT_EQ(open.pixelColor(6, 2), QColor(Qt::black));
    EXPECT_EQ(open.pixelColor(31, 38), QColor(Qt::black));
    EXPECT_EQ(open.pixelColor(31, 50), tile);
    EXPECT_EQ(open.pixelColor(0, 55).alpha(), 0);  // the rounded corner is clipped
    // Confirm draws no island: the top edge is the tile's.
    EXPECT_EQ(cell(Motion::confirm, 1, false).pixelColor(31, 2), tile);
}

TEST(GalleryMotionStrip, TimesAreLabelledInMillisecondsThenSeconds) {
    std::vector<std::string> standard;
    // Sample times and labels are checked together: a changed time shows up as a changed label.
    for (double t : motionSampleTimes(Motion::open)) standard.push_back(motionTimeLabel(t));
    EXPECT_EQ(standard,
              (std::vector<std::string>{"0 ms", "40 ms", "80 ms", "120 ms", "180 ms", "260 ms", "360 ms", "700 ms"}));
    std::vector<std::string> nudge;
    for (double t : motionSampleTimes(Motion::nudge)) nudge.push_back(motionTimeLabel(t));
    EXPECT_EQ(nudge,
              (std::vector<std::string>{"0 ms", "160 ms", "320 ms", "920 ms", "1.24 s", "2.16 s", "2.50 s", "2.90 s"}));
    // Half a millisecond rounds up to 1 ms instead of showing as 0 ms. One second exactly is
    // already written in seconds, with two decimals.
    EXPECT_EQ(motionTimeLabel(0.0005), "1 ms");
    EXPECT_EQ(motionTimeLabel(1), "1.00 s");
}

TEST_F(GalleryMotionTest, BothLiveCellsOfAMotionShareTheirPeriod) {
    EXPECT_NEAR(liveMotionPeriod(Motion::nudge), 3.66, 1e-9);
    // The period is the length of the full motion plus a 0.9 second rest. The calm cell uses the
    // same period, which keeps the two in step.
    EXPECT_NEAR(liveMotionPeriod(Motion::open), motionDuration(Motion::open, false) + 0.9, 1e-12);
    const LiveMotion full(Motion::nudge, false);
    const LiveMotion calm(Motion::nudge, true);
    // A whole number of periods, 7 × 3.66 = 25.62 seconds, so `into` is the time since the motion
    // last started. The samples begin at 0.01 because rounding right on the seam could land at the
    // end of the period before.
    const double start = 7 * liveMotionPeriod(Motion::nudge);
    // Every period both cells start the motion again; within it they follow the motion.
    for (double into : {0.01, 0.16, 0.32, 0.5, 3.0}) {
        EXPECT_NEAR(full.valueAt(start + into), motionProgress(Motion::nudge, into, false), 1e-6) << into;
        EXPECT_NEAR(calm.valueAt(start + into), motionProgress(Motion::nudge, into, true), 1e-6) << into;
    }
    // A wall-clock time of today: the same frame one period later.
    const double today = 819'000'000.25;
    // Near 819 million a double moves in steps of about 0.0000001, so the place within the period
    // is less exact here and the tolerance is wider than above.
    EXPECT_NEAR(full.valueAt(today), full.valueAt(today + liveMotionPeriod(Motion::nudge)), 1e-4);
}

TEST_F(GalleryMotionTest, LiveCellsShowOnlyWhereTheGalleryPlays) {
    auto still = std::make_unique<QWidget>();
    auto* stillStrip = new MotionStrip(Motion::confirm, motionSampleTimes(Motion::confirm), "A check.", still.get());
    // Qt treats the widget as shown and delivers its show events, but puts no window on the
    // screen.
    still->setAttribute(Qt::WA_DontShowOnScreen);
    still->show();
    // Waits until the strip is really visible; before that, plays() being false would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stillStrip->isVisible(); }));
    EXPECT_FALSE(stillStrip->plays());

    auto playing = std::make_unique<QWidget>();
    // The setting is made on the parent alone, and galleryPlays() on the strip below must find it
    // there.
    setGalleryPlays(playing.get(), true);
    auto* playingStrip =
        new MotionStrip(Motion::confirm, motionSampleTimes(Motion::confirm), "A check.", playing.get());
    playing->setAttribute(Qt::WA_DontShowOnScreen);
    playing->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return playingStrip->plays(); }));
    // The room for the live cells has to be part of the size hint, so that a layout around the
    // strip can leave space for them.
    EXPECT_GT(playingStrip->sizeHint().height(), stillStrip->sizeHint().height() + 112);
    EXPECT_TRUE(galleryPlays(playingStrip));
    EXPECT_FALSE(galleryPlays(stillStrip));
}

TEST_F(GalleryMotionTest, AFrameInAPlayingBrowserMakesRoomForTheLiveCells) {
    auto browser = std::make_unique<QWidget>();
    setGalleryPlays(browser.get(), true);
    // Index 3 is Confirm, the fourth in the list checked above. The browser owns the frame.
    auto* frame = new GalleryFrame(GalleryMotion::states()[3], false, browser.get());
    browser->setAttribute(Qt::WA_DontShowOnScreen);
    browser->resize(900, 700);
    browser->show();
    MotionStrip* strip = nullptr;
    // Searches all widgets and picks by dynamic_cast, which goes by the C++ type and doesn't need
    // the class to have a Qt meta-object of its own.
    for (QWidget* child : frame->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<MotionStrip*>(child)) strip = found;
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->plays(); }));
    // Comes after the strip has begun to play, because its size hint is larger then; sizing the
    // frame earlier could leave it too short for the live cells.
    frame->adjustSize();
    // Every live cell has its full height, caption included, inside the strip.
    int cells = 0;
    for (QWidget* child : strip->findChildren<QWidget*>()) {
        auto* live = dynamic_cast<LiveMotion*>(child);
        if (!live) continue;
        ++cells;
        EXPECT_GE(live->height(), live->sizeHint().height());
        // mapTo turns the cell's bottom edge into the strip's coordinates, so the check holds
        // however deeply the cell is nested.
        EXPECT_LE(live->mapTo(strip, QPoint(0, live->height())).y(), strip->height());
    }
    // The full cell and the calm one. Without this count the loop would also pass if it found no
    // live cells.
    EXPECT_EQ(cells, 2);
}
