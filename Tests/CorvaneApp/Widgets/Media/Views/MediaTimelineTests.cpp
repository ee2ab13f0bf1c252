/*
 * Checks the time texts, the seek bar and the timeline row on their own, then the accessible
 * control that moves the playback position. The text and clamping rules run through tables of
 * inputs, while pointer tests record the bar's callbacks and compare their order and fractions.
 * Gliding is judged by counting steps and paints, and the row's look by sampling pixels of a
 * picture. The last fixture puts a MediaWidgetModel over fake players, so an accessibility action
 * can be followed to the seek command it sends.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <cmath>
#include <limits>

#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaSectionView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaTimelineRow.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeMediaPlayers.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// Seconds are rounded to the nearest whole before they are split into units, so a carry reaches
// all of them: 59.5 becomes 60 and reads 1:00, and 3599.6 becomes 3600 and reads 1:00:00. Hours
// appear only from 3600 on. Negative and non-finite values read 0:00.
TEST(MediaClockTest, ReadsMinutesAndHoursAndZeroForNonsense) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {0.4, "0:00"},
        {59.5, "1:00"},
        {65, "1:05"},
        {3599, "59:59"},
        {3599.6, "1:00:00"},
        {3600, "1:00:00"},
        {5025, "1:23:45"},
        {-5, "0:00"},
        {-0.4, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MediaSectionView::clock(c.seconds), QString::fromLatin1(c.text));
    }
}

// Unlike the clock text, elapsed time is cut down and not rounded: 59.9 seconds stay 59, 7300
// seconds are 2 hours, and three and a half days are 3.
TEST(MediaClockTest, ElapsedTakesTheLargestWholeUnit) {
    const Date now{1800000000};
    const struct {
        double ago;
        const char* digits;
    } cases[] = {{0, ""},   {0.6, ""},    {1, "1"},    {42, "42"},        {59.9, "59"},
                 {60, "1"}, {3599, "59"}, {7300, "2"}, {86400 * 3.5, "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ago);
        const QString text = MediaSectionView::elapsed(now.addingSeconds(-c.ago), now);
        // Only the digits are compared, which keeps the table free of unit words. One second and
        // one minute both give "1", so the units need the separate checks below. No digits at all
        // means the text was "now".
        QString digits;
        for (QChar ch : text)
            if (ch.isDigit()) digits += ch;
        EXPECT_EQ(digits, QString::fromLatin1(c.digits)) << text.toStdString();
    }
    // The unit says which: seconds, minutes and hours read differently.
    EXPECT_TRUE(MediaSectionView::elapsed(now.addingSeconds(-120), now).contains(QStringLiteral("min")));
    EXPECT_TRUE(MediaSectionView::elapsed(now.addingSeconds(-7300), now).contains(QStringLiteral("hr")));
    // Under a second, and a date in the future, read as now: never "0 sec. ago".
    EXPECT_EQ(MediaSectionView::elapsed(now, now), QStringLiteral("now"));
    EXPECT_EQ(MediaSectionView::elapsed(now.addingSeconds(-0.6), now), QStringLiteral("now"));
    // A future date gives a negative span, here -30 seconds, which must read like no time at all.
    EXPECT_EQ(MediaSectionView::elapsed(now.addingSeconds(30), now), MediaSectionView::elapsed(now, now));
}

// Keeps the bar's callbacks in the order they came: b when a press begins, m for a move, e for the
// end, each with its fraction. The callbacks point back at this object, so it has to outlive the
// row.
struct Recorded {
    std::vector<std::pair<char, double>> calls;
    SeekCallbacks callbacks() {
        return {[this](double f) {
                    calls.push_back({'b', f});
                },
                [this](double f) {
                    calls.push_back({'m', f});
                },
                [this](double f) {
                    calls.push_back({'e', f});
                }};
    }
};

// ASSERT macros return without a value and can't be used in a function that returns one. A missing
// bar is therefore recorded as a failure while the null is still passed on.
MediaSeekBar* barOf(MediaTimelineRow& row) {
    EXPECT_NE(row.seekBar(), nullptr);
    return row.seekBar();
}

TEST(MediaSeekBarTest, PressesAndDragsReportFractionsInOrder) {
    Recorded recorded;
    auto* row = new MediaTimelineRow(30, 120.0, true, recorded.callbacks());
    test::PictureHost host(row, 300);
    MediaSeekBar* bar = barOf(*row);
    const int w = bar->width();
    // The fractions below are allowed to be 0.01 off. Cutting w / 4 or w / 10 to a whole pixel
    // costs less than one pixel, which stays under 0.01 only on a bar wider than 100.
    ASSERT_GT(w, 100);

    // A press without movement: begin and end at the same fraction.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(w / 4, 6));
    EXPECT_TRUE(bar->isDragging());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(w / 4, 6));
    EXPECT_FALSE(bar->isDragging());
    ASSERT_EQ(recorded.calls.size(), 2u);
    EXPECT_EQ(recorded.calls[0].first, 'b');
    EXPECT_NEAR(recorded.calls[0].second, 0.25, 0.01);
    EXPECT_EQ(recorded.calls[1].first, 'e');
    // The press and the release are at the same point, so the two fractions must agree exactly and
    // not just nearly.
    EXPECT_DOUBLE_EQ(recorded.calls[1].second, recorded.calls[0].second);

    // A drag from 10 % to beyond the right end: begin, rising moves up to 1, end at 1.
    recorded.calls.clear();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(w / 10, 6));
    // The last point lies 40 past the right end, where the fraction has to stop at 1.
    for (int x : {w / 2, w - 5, w + 40}) QTest::mouseMove(bar, QPoint(x, 6));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(w + 40, 6));
    // One begin, at least one move and one end. How many moves arrive isn't fixed, so only their
    // order and direction are checked.
    ASSERT_GE(recorded.calls.size(), 3u);
    EXPECT_EQ(recorded.calls.front().first, 'b');
    EXPECT_NEAR(recorded.calls.front().second, 0.1, 0.01);
    double last = 0;
    // Covers just the calls between the first and the last, which are the begin and the end.
    for (size_t i = 1; i + 1 < recorded.calls.size(); ++i) {
        EXPECT_EQ(recorded.calls[i].first, 'm');
        EXPECT_GE(recorded.calls[i].second, last);
        last = recorded.calls[i].second;
    }
    // If no move had been reported, last would still be 0 and fail here.
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_EQ(recorded.calls.back(), std::make_pair('e', 1.0));

    // Beyond the left end gives 0.
    recorded.calls.clear();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseMove(bar, QPoint(-30, 6));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-30, 6));
    EXPECT_EQ(recorded.calls.back(), std::make_pair('e', 0.0));
}

TEST(MediaSeekBarTest, NotSeekableOrStreamIgnoresThePointer) {
    Recorded recorded;
    // A track with a known length that can't be sought still gets its bar, which then ignores the
    // pointer.
    auto* row = new MediaTimelineRow(30, 120.0, false, recorded.callbacks());
    test::PictureHost host(row, 300);
    MediaSeekBar* bar = barOf(*row);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 6));
    EXPECT_TRUE(recorded.calls.empty());
    EXPECT_FALSE(bar->isDragging());

    // Without a duration there is no bar widget at all. The click goes to the row itself, at the
    // place where the line is drawn, and the shared recorder must stay empty.
    auto* stream = new MediaTimelineRow(30, std::nullopt, false, recorded.callbacks());
    test::PictureHost streamHost(stream, 300);
    EXPECT_EQ(stream->seekBar(), nullptr);
    EXPECT_EQ(stream->rightText(), QStringLiteral("Live"));
    QTest::mouseClick(stream, Qt::LeftButton, {}, stream->barRect().center());
    EXPECT_TRUE(recorded.calls.empty());
}

TEST(MediaSeekBarTest, DrawnFractionAndKnobStayInsideTheBar) {
    // Finite values are clamped to 0 and 1. NaN and infinity both give 0, so an infinite fraction
    // doesn't count as a full bar.
    const struct {
        double fraction;
        double drawn;
    } fractions[] = {{0.5, 0.5},
                     {400.0 / 300, 1},
                     {-5.0 / 300, 0},
                     {std::numeric_limits<double>::quiet_NaN(), 0},
                     {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : fractions) {
        SCOPED_TRACE(c.fraction);
        MediaSeekBar bar(c.fraction, true, {}, false, nullptr);
        EXPECT_DOUBLE_EQ(bar.drawnFraction(), c.drawn);
    }
    // The centre stays at least 4.5 from either end: 0.01 × 200 would be 2 and becomes 4.5, and
    // the far end of 200 gives 195.5. On a bar 8 wide the two limits cross, 3.5 against 4.5, and
    // the left one wins.
    const struct {
        double drawn;
        double width;
        double centre;
    } knobs[] = {{0, 200, 4.5}, {1, 200, 195.5}, {0.5, 200, 100}, {0.01, 200, 4.5}, {0.5, 8, 4.5}, {1, 9, 4.5}};
    for (const auto& c : knobs) {
        SCOPED_TRACE(c.drawn);
        EXPECT_DOUBLE_EQ(MediaSeekBar::knobCentre(c.drawn, c.width), c.centre);
    }
}

// A glide is for the small step forward that ordinary playback makes. Jumps, steps back, reduced
// motion and a drag in progress all put the bar at its new place at once, so it never trails
// behind what the user did.
TEST(MediaSeekBarTest, OnlySmallForwardStepsGlide) {
    const struct {
        const char* name;
        double from;
        double to;
        bool reduceMotion;
        bool dragging;
        bool glides;
    } cases[] = {
        {"a second of playback", 0.30, 0.31, false, false, true}, {"a jump forward", 0.30, 0.45, false, false, false},
        {"backwards", 0.30, 0.29, false, false, false},           {"with less motion", 0.30, 0.31, true, false, false},
        {"while dragging", 0.30, 0.31, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a duration of 100 seconds the fraction times 100 is the position, so a step of 0.01
        // is one second.
        auto* row = new MediaTimelineRow(c.from * 100, 100.0, true, {}, c.reduceMotion);
        test::PictureHost host(row, 300);
        MediaSeekBar* bar = barOf(*row);
        if (c.dragging) QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3, 6));
        bar->setFraction(c.to);
        EXPECT_EQ(bar->isGliding(), c.glides);
        if (!c.glides) {
            // Without a glide the new fraction is drawn as soon as setFraction returns, so nothing
            // is awaited.
            EXPECT_DOUBLE_EQ(bar->drawnFraction(), c.to);
        } else {
            // It reaches the new place by the next second.
            EXPECT_TRUE(test::waitUntil([&] { return !bar->isGliding(); }));
            EXPECT_NEAR(bar->drawnFraction(), c.to, 1e-9);
        }
        // Ends the drag begun above before the row goes away at the end of the round.
        if (c.dragging) QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 3, 6));
    }
}

TEST(MediaSeekBarTest, AGlideStepsOnlyAsTheFilledEndReachesEachPixelAndThenRests) {
    const struct {
        const char* name;
        double from;
        double to;
    } cases[] = {{"a second of a long track", 0.30, 0.302}, {"a second of a short one", 0.30, 0.35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On screen, where the steps are painted.
        QWidget host;
        host.resize(300, 40);
        // The row is a child of the host on the stack, which deletes it when the round ends.
        auto* row = new MediaTimelineRow(c.from * 100, 100.0, true, {}, false, &host);
        row->setGeometry(0, 10, 300, MediaTimelineRow::rowHeight);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        MediaSeekBar* bar = barOf(*row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->framesPainted() > 0; }, 3000));
        // Lets paints that are still pending happen first; otherwise they would be counted as part
        // of the glide.
        QCoreApplication::processEvents();
        // How many device pixels the filled end travels. On a bar 200 wide at a ratio of 1, the
        // long track's step of 0.002 is 0.4 of a pixel and the short one's 0.05 is 10.
        const double pixels = bar->width() * bar->devicePixelRatioF() * (c.to - c.from);
        const int before = bar->framesPainted();
        bar->setFraction(c.to);
        ASSERT_TRUE(bar->isGliding());
        EXPECT_TRUE(test::waitUntil([&] { return !bar->isGliding(); }));
        EXPECT_NEAR(bar->drawnFraction(), c.to, 1e-9);
        // A step for each device pixel the filled end reached and one that lands on the end, where
        // the screen's rate would have taken a step for every frame of the second.
        EXPECT_GE(bar->glideSteps(), 1);
        // With those figures at most 3 steps are allowed for the long track and 12 for the short
        // one.
        EXPECT_LE(bar->glideSteps(), int(std::ceil(pixels)) + 2);
        QCoreApplication::processEvents();
        const int settled = bar->framesPainted();
        EXPECT_GT(settled, before) << "the glide was drawn";
        // Paints may exceed steps by two at most, so the glide can't repaint the bar without
        // having moved it.
        EXPECT_LE(settled - before, bar->glideSteps() + 2);
        // At rest nothing is waited for and nothing more is painted.
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar->isGliding());
        // The count taken after the glide must not grow, which shows that no timer goes on
        // repainting a bar at rest.
        EXPECT_EQ(bar->framesPainted(), settled);
    }
}

TEST(MediaTimelineRowTest, PicturesOfTheRow) {
    const struct {
        const char* name;
        double position;
        std::optional<double> duration;
        bool seekable;
        // A position past the end fills the whole bar and no more: 400 of 240 seconds still gives
        // 1. A stream has no fraction to show and stays at 0.
        double fill;  // fraction of the bar drawn filled
    } cases[] = {
        {"media-timeline-start", 0, 240.0, true, 0},         {"media-timeline-half", 120, 240.0, true, 0.5},
        {"media-timeline-past-end", 400, 240.0, true, 1},    {"media-timeline-not-seekable", 120, 240.0, false, 0.5},
        {"media-timeline-live", 75, std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* row = new MediaTimelineRow(c.position, c.duration, c.seekable, {});
        test::PictureHost host(row, 260);
        EXPECT_EQ(row->height(), MediaTimelineRow::rowHeight);
        const QImage image = test::picture(row, c.name);
        // Taken from the row and not from the seek bar, because a stream has a line but no bar
        // widget.
        const QRect bar = row->barRect();
        EXPECT_GE(bar.x(), MediaTimelineRow::minimumTextWidth + MediaTimelineRow::spacing);
        // The theme's colours are translucent, so the expected ones are first blended over black,
        // the ground the picture is compared against.
        const QColor stroke = test::over(Theme::rowStroke(row), Theme::rowStroke(row).alphaF(), Qt::black);
        const QColor fill = test::over(Theme::textSecondary(row), Theme::textSecondary(row).alphaF(), Qt::black);
        const QColor knob = Theme::textPrimary(row);
        // Sample the line a little inside each end (away from the knob).
        const double y = 6;
        const QColor left = test::at(image, bar.x() + 2, y);
        const QColor right = test::at(image, bar.right() - 2, y);
        if (c.fill == 0) {
            // At 0 the knob rests at the left end, so only the right sample shows the bare line.
            EXPECT_TRUE(test::near(right, stroke, 12)) << right.name().toStdString();
        } else if (c.fill == 1) {
            // The left sample lies 2 inside the end, where either the filled line or the knob's
            // colour is accepted.
            EXPECT_TRUE(test::near(left, fill, 12) || test::near(left, knob, 12));
        } else {
            // The knob stands in the middle here, so a quarter and three quarters of the way along
            // show the line on both sides of it.
            EXPECT_TRUE(test::near(test::at(image, bar.x() + bar.width() * 0.25, y), fill, 12));
            EXPECT_TRUE(test::near(test::at(image, bar.x() + bar.width() * 0.75, y), stroke, 12));
        }
        // Above and below the 4 pt line nothing is drawn, except the knob of a seekable bar.
        EXPECT_TRUE(test::near(test::at(image, bar.x() + bar.width() * 0.75, 1), Qt::black, 4));
        const double knobX = bar.x() + MediaSeekBar::knobCentre(c.fill, bar.width());
        // The 4 pt line around y 6 covers 4 to 8, so at y 2.5 nothing but a knob can give this
        // colour. Both rows that can't be sought must show none.
        const bool knobDrawn = test::near(test::at(image, knobX, 2.5), knob, 30);
        EXPECT_EQ(knobDrawn, c.seekable);
    }
}

TEST(MediaTimelineRowTest, TextsAreTertiaryWithEqualDigitsAndFollowTheTextScale) {
    for (double scale : {1.0, 1.4}) {
        SCOPED_TRACE(scale);
        // The scale has to be set before the row is built, as the row is read straight away
        // without being laid out again.
        Theme::setTextScale(scale);
        MediaTimelineRow row(65, 222.0, true, {});
        EXPECT_EQ(row.leftText(), QStringLiteral("1:05"));
        EXPECT_EQ(row.rightText(), QStringLiteral("3:42"));
        // Whole pixels again: 10 × 1.4 gives 14.
        EXPECT_EQ(row.textFont().pixelSize(), int(std::lround(10 * scale)));
        EXPECT_EQ(row.textFont().weight(), QFont::Medium);
    }
    // These tests have no TearDown to restore the global scale. The loop uses only EXPECT checks,
    // which don't return early, so this line is reached even after a failure.
    Theme::setTextScale(1);
}

class SeekAdjustmentTest : public test::IsolatedTest {
protected:
    SeekAdjustmentTest() : defaults(home.root() / "defaults.json"), clock(Date{1800000000}) {}
    // Starts a new model on a track at the given position and drops the one before, so an earlier
    // reference must no longer be used. Paused by default, which keeps the position still and the
    // seek targets exact.
    MediaWidgetModel& playing(double position, double duration, bool isPlaying = false) {
        players.gives(MediaPlayerKind::spotify,
                      MediaFetch::playing({MediaPlayerKind::spotify, isPlaying, "Song", "Band", std::nullopt, position,
                                           duration, clock.now()}));
        model = std::make_unique<MediaWidgetModel>(players, defaults, clock);
        model->start();
        return *model;
    }
    // Searches from the newest command back and skips those that aren't seeks. Empty means that no
    // seek was sent since the test began.
    std::optional<double> lastSeek() const {
        for (auto it = players.sent.rbegin(); it != players.sent.rend(); ++it)
            if (auto* seek = std::get_if<MediaCommand::Seek>(&it->second.value)) return seek->seconds;
        return std::nullopt;
    }
    test::FakeMediaPlayers players;
    DefaultsStore defaults;
    test::HandClock clock;
    // Declared last so that it is destroyed first, ahead of the players, defaults and clock it was
    // built with.
    std::unique_ptr<MediaWidgetModel> model;
};

TEST_F(SeekAdjustmentTest, IncreaseAndDecreaseStepFifteenSecondsWithinTheTrack) {
    // Steps are 15 seconds and stop at the track's ends: 60 goes to 75, 10 would go to -5 and
    // stops at 0, and 175 would go to 190 and stops at 180.
    const struct {
        double position;
        QString action;
        double target;
    } cases[] = {{60, QAccessibleActionInterface::increaseAction(), 75},
                 {10, QAccessibleActionInterface::decreaseAction(), 0},
                 {175, QAccessibleActionInterface::increaseAction(), 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        MediaWidgetModel& media = playing(c.position, 180);
        auto* row = new MediaTimelineRow(c.position, 180.0, true, {});
        test::PictureHost host(row, 300);
        // The row has no seek callbacks of its own here, so a seek can only come through this
        // adjustment and the model. The position is passed as a function, which lets it be asked
        // for again after the model has changed.
        SeekAdjustment::apply(row, true, media, [&] { return media.displayPosition(clock.now()); });
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Playback position"));
        EXPECT_EQ(element->text(QAccessible::Value), mediaClock(c.position) + QStringLiteral(" of 3:00"));
        // The row presents itself as a single control; the seek bar inside it isn't offered as a
        // second one.
        EXPECT_EQ(element->childCount(), 0);
        ASSERT_NE(element->actionInterface(), nullptr);
        element->actionInterface()->doAction(c.action);
        ASSERT_TRUE(lastSeek().has_value());
        // The players keep their list across rounds, so a round that sent nothing would find the
        // seek before it. The three targets differ, which turns that into a failure.
        EXPECT_DOUBLE_EQ(*lastSeek(), c.target);
    }
}

TEST_F(SeekAdjustmentTest, NotSeekableOffersNoAdjustment) {
    MediaWidgetModel& media = playing(60, 180);
    auto* row = new MediaTimelineRow(60, 180.0, false, {});
    test::PictureHost host(row, 300);
    // The model has a track that could be sought, so it is the false given here that must hold the
    // adjustment back.
    SeekAdjustment::apply(row, false, media, [&] { return media.displayPosition(clock.now()); });
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->actionInterface(), nullptr);
    // Offering no action isn't enough: a caller may still ask for one by name, and the increase
    // requested next must leave the players without a seek.
    EXPECT_TRUE(element->actionInterface()->actionNames().isEmpty());
    element->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_FALSE(lastSeek().has_value());
}

}  // namespace
}  // namespace corvane
