/*
 * Feeds made-up usage readings to UsageLineView and checks what it shows: its pieces, their
 * colours and widths, its spoken name and its click. The view judges a reading's age from the
 * moment given to setNow and the snapshot's capturedAt, so each test sets the clock first and the
 * usage after it. That age decides whether the line is plain, marked as old and clickable, or
 * hidden altogether. The last test also saves a picture of the plain line and of the old one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "CorvaneApp/Widgets/Agents/UsageLineView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// A fixed present keeps ages and reset times exact to the second, however long the test takes.
constexpr Date kNow{1767225600};

RateLimitWindow window(double percent, std::optional<Date> resetsAt = std::nullopt) {
    RateLimitWindow w;
    w.usedPercentage = percent;
    w.resetsAt = resetsAt;
    return w;
}

// The age is in seconds before kNow; a negative one puts the reading in the future, as -600 does
// below.
UsageSnapshot snapshot(std::optional<RateLimitWindow> five, std::optional<RateLimitWindow> week, double age) {
    UsageSnapshot s;
    s.fiveHour = five;
    s.sevenDay = week;
    s.capturedAt = kNow.addingSeconds(-age);
    return s;
}

class UsageLineTest : public ::testing::Test {
protected:
    // Widths and the saved pictures depend on the fonts, so these are pinned before the
    // application is ensured.
    static void SetUpTestSuite() {
        test::usePinnedFonts();
        test::ensureApplication();
    }
};

TEST_F(UsageLineTest, PiecesByReading) {
    struct Case {
        const char* name;
        std::optional<UsageSnapshot> usage;
        std::vector<std::string> texts;  // symbols in brackets
        bool old;
        std::string spoken;
    };
    // A reading counts as current at 29 minutes, as old at 31, and is gone at exactly 43200
    // seconds. A window whose reset time has passed, here by one second, keeps its label with a
    // dash for the figure and is left out of the spoken name. A reading with neither window still
    // shows its symbol, so the view is not hidden.
    const Case cases[] = {
        {"no reading", std::nullopt, {}, false, ""},
        {"29 min old",
         snapshot(window(42), window(13), 29 * 60),
         {"[sparkle]", "5h", "42%", "\u00B7", "7d", "13%"},
         false,
         "Claude usage: 5-hour limit 42% used, weekly limit 13% used"},
        {"31 min old",
         snapshot(window(42), window(13), 31 * 60),
         {"[arrow.clockwise]", "5h", "42%", "\u00B7", "7d", "13%", "31 min ago"},
         true,
         "Claude usage: 5-hour limit 42% used, weekly limit 13% used, as of 31 min ago"},
        {"exactly 12 h old", snapshot(window(42), window(13), 43200), {}, false, ""},
        {"only weekly",
         snapshot(std::nullopt, window(7), 0),
         {"[sparkle]", "7d", "7%"},
         false,
         "Claude usage: weekly limit 7% used"},
        {"spent five-hour window",
         snapshot(window(99, kNow.addingSeconds(-1)), window(50), 0),
         {"[sparkle]", "5h", "\u2014", "\u00B7", "7d", "50%"},
         false,
         "Claude usage: weekly limit 50% used"},
        {"no windows", snapshot(std::nullopt, std::nullopt, 10), {"[sparkle]"}, false, "Claude usage: "},
        {"from the future",
         snapshot(window(1), std::nullopt, -600),
         {"[sparkle]", "5h", "1%"},
         false,
         "Claude usage: 5-hour limit 1% used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsageLineView view;
        view.setNow(kNow);
        view.setUsage(c.usage);
        std::vector<std::string> texts;
        for (const auto& piece : view.pieces())
            texts.push_back(piece.symbol.empty() ? piece.text : "[" + piece.symbol + "]");
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(view.isOld(), c.old);
        EXPECT_EQ(view.isHidden(), c.texts.empty());
        EXPECT_EQ(view.accessibleName().toStdString(), c.spoken);
    }
}

TEST_F(UsageLineTest, ValueColours) {
    struct Case {
        double percent;
        double age;
        std::string text;
        QColor colour;
    };
    UsageLineView probe;
    // The colour follows the exact percentage, the text the rounded one: 69.6 reads 70% but keeps
    // the colour of values below 70, and 89.5 reads 90% without the danger colour. Halves round
    // up, so 2.5 gives 3% and not the even 2%. Age outranks the value: 95 at 3600 seconds is
    // tertiary.
    const Case cases[] = {
        {69.4, 0, "69%", Theme::textPrimary(&probe)},
        {69.6, 0, "70%", Theme::textPrimary(&probe)},
        {70, 0, "70%", Theme::needs()},
        {89.5, 0, "90%", Theme::needs()},
        {90, 0, "90%", Theme::danger()},
        {95, 3600, "95%", Theme::textTertiary(&probe)},
        {2.5, 0, "3%", Theme::textPrimary(&probe)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        UsageLineView view;
        view.setNow(kNow);
        view.setUsage(snapshot(window(c.percent), std::nullopt, c.age));
        // Symbol, window label and figure come in that order, so the figure is at index 2.
        ASSERT_GE(view.pieces().size(), 3u);
        EXPECT_EQ(view.pieces()[2].text, c.text);
        EXPECT_EQ(view.pieces()[2].colour, c.colour);
    }
}

// A figure that changes keeps its width, so the pieces after it stay where they were.
TEST_F(UsageLineTest, FiguresWithOtherDigitsTakeTheSameWidth) {
    std::vector<int> widths, lineWidths;
    // In many fonts a 1 is narrower than an 8, so 11 and 88 would differ without equal digits.
    // Both windows get the same figure, so the line's width would show a difference twice.
    for (const double percent : {11.0, 48.0, 88.0}) {
        UsageLineView view;
        view.setNow(kNow);
        view.setUsage(snapshot(window(percent), window(percent), 0));
        ASSERT_GE(view.pieces().size(), 3u);
        EXPECT_TRUE(view.pieces()[2].equalDigits);
        EXPECT_FALSE(view.pieces()[1].equalDigits);
        widths.push_back(view.pieces()[2].width);
        lineWidths.push_back(view.sizeHint().width());
    }
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_EQ(widths[1], widths[2]);
    EXPECT_EQ(lineWidths[0], lineWidths[2]);
}

TEST_F(UsageLineTest, OnlyAnOldReadingIsAButtonAndPicturesOfBoth) {
    UsageLineView view;
    Theme::pinColorScheme(&view, ColorScheme::dark);
    view.setNow(kNow);
    QSignalSpy opens(&view, &UsageLineView::openTerminalRequested);
    const std::pair<double, const char*> readings[] = {{120, "usage-line-current.png"}, {7300, "usage-line-old.png"}};
    // One view takes both readings in turn, so it has to become a button when the second one
    // arrives.
    for (auto [age, file] : readings) {
        view.setUsage(snapshot(window(91.7), window(72), age));
        view.resize(view.sizeHint());
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        // Only the children are drawn, without the window background, so the black fill stays
        // behind the text.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(QString::fromStdString((test::screensFolder() / file).string()));
        EXPECT_GT(view.width(), 60);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() / 2, view.height() / 2));
    }
    // Both passes clicked the middle, and only the old one counted. Its 7300 seconds are a little
    // over two hours, which reads as 2 h.
    EXPECT_EQ(opens.count(), 1);
    EXPECT_TRUE(view.toolTip().startsWith(QStringLiteral("Claude usage from 2 h ago.")));
}

}  // namespace
}  // namespace corvane
