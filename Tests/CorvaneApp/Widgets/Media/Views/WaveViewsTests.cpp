/*
 * Renders the wave and its status line to pictures and checks them against the widgets' own
 * geometry and state. The wave test feeds fixed levels through a callback, waits for the view's
 * scales to reach them, then measures the bars in the picture. The status test lays each line out
 * at one width and compares heights, then checks the card's fields.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

#include "CorvaneApp/CompactSides/MediaWave.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/WaveTapStatusLine.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of it, so it must not be deleted here.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

// The bars' drawn heights in a scale-2 picture: the lit rows of each bar's column.
std::array<double, 5> barHeights(const QImage& image, const QWidget& wave) {
    std::array<double, 5> heights{};
    const double left = (wave.width() - MediaWaveView::rowWidth) / 2;
    for (int bar = 0; bar < 5; ++bar) {
        // The centre of the bar, in points; it is doubled below to give the pixel column.
        const double x =
            left + bar * (MediaWaveView::barWidth + MediaWaveView::barSpacing) + MediaWaveView::barWidth / 2;
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(int(x * 2), y)) > 60) ++lit;
        // Two pixel rows make one point, so 24 lit rows give a height of 12.
        heights[std::size_t(bar)] = lit / 2.0;
    }
    return heights;
}

TEST(WaveViews, LiveWaveStandsAtTheGivenLevels) {
    struct Case {
        const char* name;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {"wave-live-silence", {0.12, 0.12, 0.12, 0.12, 0.12}},
        {"wave-live-music", {0.4, 1.0, 0.7, 0.3, 0.12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the host because the wave's callback refers to it: the host, which owns
        // the wave, is destroyed first.
        std::vector<double> levels = c.levels;
        QWidget host;
        host.resize(40, 20);
        auto* wave = new MediaWaveView(
            QColor(255, 255, 255), true, [&levels] { return levels; }, &host);
        wave->setGeometry(0, 0, 40, 20);
        host.show();
        // A picture taken before the scales arrive would show bars at other heights than the ones
        // expected below.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto scales = wave->scales();
            for (std::size_t i = 0; i < 5; ++i)
                if (std::abs(scales[i] - levels[i]) > 1e-6) return false;
            return true;
        }));
        EXPECT_TRUE(wave->isLive());
        const QImage image = test::picture(wave, c.name);
        const auto drawn = barHeights(image, *wave);
        // The tolerance of one point allows two pixel rows of difference, such as from softened
        // bar ends.
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(drawn[i], MediaWaveView::heights[i] * levels[i], 1.0) << "bar " << i;
    }
}

TEST(WaveViews, StatusNoteWrapsAndTheProblemIsACardWithoutAButton) {
    const std::string note = waveTapMessage(WaveTapDiagnosis::following, "Spotify");
    WaveTapStatusLine line(note, false, true);
    EXPECT_EQ(line.card(), nullptr);
    test::PictureHost::layOut(&line, 320);
    const QImage notePicture = test::picture(&line, "wave-status-note");
    EXPECT_LE(line.height(), 20);

    const std::string long_ = waveTapMessage(WaveTapDiagnosis::neverDelivered, "Spotify");
    WaveTapStatusLine wrapped(long_, false, false);
    test::PictureHost::layOut(&wrapped, 320);
    test::picture(&wrapped, "wave-status-note-wrapped");
    // The one-line note's height serves as the unit: at 16 points, the wrapped note must reach at
    // least 46.
    EXPECT_GE(wrapped.height(), 3 * line.height() - 2);

    for (const bool needsPermission : {true, false}) {
        SCOPED_TRACE(needsPermission);
        WaveTapStatusLine problem(waveTapMessage(WaveTapDiagnosis::deniedCapture, "Spotify"), true, needsPermission);
        // Fatal on failure, since the checks below dereference the card.
        ASSERT_NE(problem.card(), nullptr);
        EXPECT_EQ(problem.card()->fields().icon, "exclamationmark.circle");
        EXPECT_EQ(problem.card()->fields().tone, ProblemCard::Tone::needs);
        EXPECT_FALSE(problem.card()->fields().button);
        EXPECT_FALSE(problem.card()->fields().face);
        setProblemCardLook(&problem, ProblemCardLook::settings);
        test::PictureHost::layOut(&problem, 320);
        test::picture(&problem, needsPermission ? "wave-status-card-permission" : "wave-status-card");
        EXPECT_GT(problem.height(), 10);
    }
}

}  // namespace
}  // namespace corvane
