#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// The box around the pixels a drawing covered (more than half opaque).
QRectF inkBounds(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

QImage canvas(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

class SymbolPainterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
};

// The filled circle of "xmark.circle.fill" spans the glyph's whole live area, so it shows where and
// how large a symbol lands.
TEST_F(SymbolPainterTest, FillsTheSquareCentredInItsColour) {
    struct Case {
        QRectF square;
    };
    const Case cases[] = {
        {QRectF(1.5, 1.5, 11, 11)},                           // the search field's clear button
        {QRectF(13, 10, 12, 12)},                             // a sidebar tab's symbol
        {QRectF(8, 8, 32, 32)},     {QRectF(4, 20, 56, 24)},  // not square: the shorter side counts
        {QRectF(0, 0, 64, 64)},
    };
    const QColor colour = QColor::fromRgbF(0.57f, 0.61f, 0.68f);
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(c.square.x())
                         .arg(c.square.y())
                         .arg(c.square.width())
                         .arg(c.square.height())
                         .toStdString());
        QImage image = canvas(64);
        QPainter painter(&image);
        EXPECT_TRUE(drawSymbol(painter, "xmark.circle.fill", c.square, colour));
        painter.end();

        const double side = std::min(c.square.width(), c.square.height());
        const double tolerance = std::max(1.5, side * 0.06);
        QRectF ink = inkBounds(image);
        EXPECT_NEAR(ink.width(), side, tolerance);
        EXPECT_NEAR(ink.height(), side, tolerance);
        EXPECT_NEAR(ink.center().x(), c.square.center().x(), 1.0);
        EXPECT_NEAR(ink.center().y(), c.square.center().y(), 1.0);

        // Inside the ring, left of the cross: the colour itself, fully opaque.
        QPoint solid = (c.square.center() - QPointF(side * 0.38, 0)).toPoint();
        QColor seen = QColor::fromRgba(image.pixel(solid));
        EXPECT_EQ(seen.alpha(), 255);
        EXPECT_NEAR(seen.red(), colour.red(), 2);
        EXPECT_NEAR(seen.green(), colour.green(), 2);
        EXPECT_NEAR(seen.blue(), colour.blue(), 2);
        // The cross is cut out of the circle, so the ground shows through at its middle.
        if (side >= 24) {
            EXPECT_LT(qAlpha(image.pixel(c.square.center().toPoint())), 64);
        }
    }
}

TEST_F(SymbolPainterTest, LeavesThePainterAsItFoundIt) {
    QImage image = canvas(32);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 3));
    painter.setBrush(Qt::blue);
    painter.setOpacity(0.5);
    drawSymbol(painter, "gearshape", QRectF(4, 4, 24, 24), Qt::red);
    EXPECT_EQ(painter.pen(), QPen(Qt::green, 3));
    EXPECT_EQ(painter.brush(), QBrush(Qt::blue));
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
}

// A name the table lacks draws the outline of its square and says so, rather than nothing.
TEST_F(SymbolPainterTest, AMissingNameDrawsAnOutlineAndIsReported) {
    test::LogCapture log;
    QImage image = canvas(32);
    QPainter painter(&image);
    EXPECT_FALSE(drawSymbol(painter, "painter.missing.symbol", QRectF(4, 4, 24, 24), Qt::red));
    painter.end();
    EXPECT_GT(qAlpha(image.pixel(4, 16)), 128);
    EXPECT_GT(qAlpha(image.pixel(16, 27)), 128);
    EXPECT_EQ(qAlpha(image.pixel(16, 16)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_TRUE(log.contains("app", "\"painter.missing.symbol\""));
}

}  // namespace
}  // namespace corvane
