#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/SideTab.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

constexpr QSize kTabSize{152, 32};

bool near(QRgb pixel, const QColor& colour, int tolerance) {
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The tab as the sidebar shows it: on the window's ground, at the width of the sidebar's column.
QImage render(SideTab& tab) {
    tab.resize(kTabSize);
    QImage image(kTabSize, QImage::Format_RGB32);
    image.fill(Theme::ground());
    tab.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

class SideTabTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(SideTabTest, IsAButtonThatNeverTakesTheFocus) {
    SideTab tab(QStringLiteral("General"), "gearshape", QStringLiteral("Startup, updates and diagnostics"));
    EXPECT_EQ(tab.text(), QStringLiteral("General"));
    EXPECT_EQ(tab.toolTip(), QStringLiteral("Startup, updates and diagnostics"));
    EXPECT_EQ(tab.symbol(), "gearshape");
    EXPECT_EQ(tab.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(tab.isSelected());
    tab.setSelected(true);
    EXPECT_TRUE(tab.isSelected());

    tab.resize(kTabSize);
    QSignalSpy clicks(&tab, &QAbstractButton::clicked);
    QTest::mouseClick(&tab, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SideTabTest, HeightFollowsTheTitleFontAndTheWidthTheColumn) {
    SideTab tab(QStringLiteral("Permissions"), "lock.shield", QString());
    QFontMetrics metrics(Theme::font(13, QFont::DemiBold));
    EXPECT_EQ(tab.sizeHint().height(), std::max(18, metrics.height()) + 14);
    EXPECT_EQ(tab.minimumSizeHint().height(), tab.sizeHint().height());
    EXPECT_GE(tab.sizeHint().width(), SideTab::kTitleLeft + metrics.horizontalAdvance(tab.text()));
    // A long title elides instead of widening the sidebar.
    SideTab longer(QString(60, QLatin1Char('W')), "gearshape", QString());
    EXPECT_LE(longer.minimumSizeHint().width(), kTabSize.width());
    EXPECT_EQ(tab.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

// The symbol sits in its square left of the title, in the title's colour; the selection adds the
// rounded fill behind both.
TEST_F(SideTabTest, DrawsTheSymbolInItsSquareInTheTitlesColour) {
    struct Case {
        bool selected;
        QColor colour;
    };
    const Case cases[] = {{false, Theme::textSecondary()}, {true, Theme::textPrimary()}};
    test::LogCapture log;  // a symbol missing from the table would be drawn as a box and logged
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected ? "selected" : "not selected");
        SideTab tab(QStringLiteral("General"), "gearshape", QString());
        tab.setSelected(c.selected);
        QImage image = render(tab);

        const QRect square(SideTab::kSymbolLeft + 3, (kTabSize.height() - SideTab::kSymbolSize) / 2 + 3,
                           SideTab::kSymbolSize - 6, SideTab::kSymbolSize - 6);
        int inColour = 0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x) inColour += near(image.pixel(x, y), c.colour, 6);
        EXPECT_GE(inColour, 20) << "of " << square.width() * square.height();
        // Between the edge and the symbol's square (clear of the rounded corners) there is only the
        // ground or the selection.
        const QColor behind =
            c.selected ? QColor(image.pixel(kTabSize.width() - 12, kTabSize.height() / 2)) : Theme::ground();
        for (int y = 10; y < kTabSize.height() - 10; ++y)
            for (int x = 2; x < square.left() - 1; ++x)
                EXPECT_TRUE(near(image.pixel(x, y), behind, 3)) << x << "," << y;
        // The selection's fill is lighter than the ground; without it the ground shows.
        QRgb empty = image.pixel(kTabSize.width() - 12, kTabSize.height() / 2);
        if (c.selected)
            EXPECT_GT(qRed(empty), Theme::ground().red() + 15);
        else
            EXPECT_TRUE(near(empty, Theme::ground(), 1));
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace corvane
