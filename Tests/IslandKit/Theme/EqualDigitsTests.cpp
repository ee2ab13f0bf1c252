#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

class EqualDigitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
    }
};

TEST_F(EqualDigitsTest, EveryNumberOfOneLengthTakesOneWidth) {
    const QFont font = Theme::font(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // The pinned font's own digits differ in width, or this helper would have nothing to do.
    ASSERT_NE(metrics.horizontalAdvance(QStringLiteral("1")), metrics.horizontalAdvance(QStringLiteral("0")));
    const double timer = equalDigitsWidth(font, QStringLiteral("0:00"));
    for (const char* text : {"1:11", "7:47", "0:59", "9:08"})
        EXPECT_DOUBLE_EQ(equalDigitsWidth(font, QString::fromLatin1(text)), timer) << text;
    // Letters keep their own advance.
    EXPECT_DOUBLE_EQ(equalDigitsWidth(font, QStringLiteral("Muted")),
                     metrics.horizontalAdvance(QStringLiteral("Muted")));
    EXPECT_DOUBLE_EQ(equalDigitsWidth(font, QString()), 0);
}

TEST_F(EqualDigitsTest, DrawsEveryDigitCentredInItsCell) {
    const QFont font = Theme::font(22, QFont::DemiBold);
    auto ink = [&](const QString& text) {
        QImage image(120, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        drawEqualDigits(painter, font, QPointF(10, 30), text);
        painter.end();
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) left = std::min(left, x), right = std::max(right, x);
        return std::pair{left, right};
    };
    // A narrow "1" sits in the middle of a cell as wide as the widest digit, so "11" ends where
    // its cells end, not where two narrow glyphs would.
    const auto [l1, r1] = ink(QStringLiteral("11"));
    const auto [l0, r0] = ink(QStringLiteral("00"));
    EXPECT_GT(l1, l0);
    EXPECT_LT(r1, r0);
    EXPECT_NEAR((l1 + r1) / 2.0, (l0 + r0) / 2.0, 2.0);
}

}  // namespace
}  // namespace corvane
