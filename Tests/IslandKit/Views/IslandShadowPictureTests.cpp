// The island's shadow picture: the cached one against the silhouette blurred afresh.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "IslandKit/Views/ContentTransition.hpp"
#include "IslandKit/Views/IslandShadowPicture.hpp"
#include "IslandKit/Views/IslandShape.hpp"

namespace corvane {
namespace {

// The shadow blurred afresh, as the island did on every paint: the silhouette drawn from the
// outline's bounds (moved to the origin, so that where the island stands does not change how its
// curves are rasterised), blurred with the kit's general blur.
IslandShadowPicture freshShadow(const QPainterPath& placed, double radius, double scale) {
    const QPointF origin = placed.boundingRect().topLeft();
    const QPainterPath outline = placed.translated(-origin);
    const double reach = std::max(0.0, radius) * 2 + 2;
    const QRectF bounds = outline.boundingRect().adjusted(-reach, -reach, reach, reach);
    QImage silhouette(QSize(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale))),
                      QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(-bounds.topLeft());
        painter.fillPath(outline, Qt::black);
    }
    int margin = 0;
    QImage blurred = gaussianBlurred(silhouette, radius * scale, &margin);
    const double m = margin / scale;
    return {blurred, QRectF(origin.x() + bounds.left() - m, origin.y() + bounds.top() - m, blurred.width() / scale,
                            blurred.height() / scale)};
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                                       b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

struct ShadowCase {
    const char* name;
    IslandShape shape;
    QRectF rect;  // whole-pixel corners, as the island's face places it
    double radius;
    double scale;
};

TEST(IslandShadowPictureTest, TheCachedShadowIsPixelEqualToAFreshBlur) {
    const std::vector<ShadowCase> cases = {
        {"compact", {6, 14}, {300, 0, 220, 37}, 10, 0.5},
        {"open", {19, 24}, {20, 0, 640, 420}, 10, 0.5},
        {"hovered", {6, 14}, {301, 0, 230, 38}, IslandShadow::largestRadius, 0.5},
        {"full scale", {10, 20}, {40, 3, 300, 120}, 7.5, 1},
        {"no blur", {6, 14}, {300, 0, 220, 37}, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IslandShadowCache cache;
        const QPainterPath outline = c.shape.path(c.rect);
        const IslandShadowPicture fresh = freshShadow(outline, c.radius, c.scale);
        const IslandShadowPicture& cached = cache.picture(outline, c.radius, c.scale);
        EXPECT_TRUE(samePixels(cached.image, fresh.image));
        EXPECT_EQ(cached.at, fresh.at);

        // Painted again as it stands: the same picture, no new blur.
        EXPECT_TRUE(samePixels(cache.picture(outline, c.radius, c.scale).image, fresh.image));
        EXPECT_EQ(cache.blurs(), 1);

        // Moved: what a fresh blur gives there (blurred again where moving the outline changed its
        // shape in the last bits, which may rasterise differently).
        const QPainterPath moved = outline.translated(37, 5);
        const IslandShadowPicture movedFresh = freshShadow(moved, c.radius, c.scale);
        const IslandShadowPicture& movedCached = cache.picture(moved, c.radius, c.scale);
        EXPECT_TRUE(samePixels(movedCached.image, movedFresh.image));
        EXPECT_EQ(movedCached.at, movedFresh.at);

        // Another size is blurred again, and is again what a fresh blur gives; so is a new radius.
        const int blurs = cache.blurs();
        const QPainterPath wider = c.shape.path(c.rect.adjusted(-10, 0, 10, 6));
        EXPECT_TRUE(
            samePixels(cache.picture(wider, c.radius, c.scale).image, freshShadow(wider, c.radius, c.scale).image));
        EXPECT_EQ(cache.blurs(), blurs + 1);
        EXPECT_TRUE(samePixels(cache.picture(wider, c.radius + 1, c.scale).image,
                               freshShadow(wider, c.radius + 1, c.scale).image));
        EXPECT_EQ(cache.blurs(), blurs + 2) << "a new radius blurs again";
    }
}

// The largest difference of any channel between two pictures of one size.
int widestDifference(const QImage& a, const QImage& b) {
    int widest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            widest = std::max({widest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                               std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return widest;
}

// The shadow blurred from an outline cut short and stretched back gives a fresh blur's pixels, for
// the heights a tab's ease passes through, the widths an open passes through, both island styles,
// the hover's wider blur, and outlines too small to cut.
TEST(IslandShadowPictureTest, TheSlicedShadowIsAFreshBlur) {
    struct Outline {
        std::string name;
        QPainterPath path;
        double radius;
    };
    std::vector<Outline> outlines;
    for (double height = 180; height <= 420; height += 17.37)
        outlines.push_back({"tab ease " + std::to_string(height), IslandShape{15, 20}.path({160, 0, 640, height}), 10});
    for (double grow = 0; grow <= 1; grow += 0.125) {
        const IslandShape shape = IslandShape{6, 14}.interpolated({15, 20}, grow);
        const QRectF rect(400 - 190 * grow, 0, 220 + 420 * grow + 0.3, 37 + 330 * grow);
        outlines.push_back({"open " + std::to_string(grow), shape.path(rect), 10});
        outlines.push_back({"hovered " + std::to_string(grow), shape.path(rect), IslandShadow::largestRadius});
    }
    QPainterPath floating;
    floating.addRoundedRect(QRectF(171.5, 40.25, 617, 333.6), 20, 20);
    outlines.push_back({"floating", floating, 10});
    outlines.push_back({"compact", IslandShape{6, 14}.path({300, 0, 220, 37}), 10});
    outlines.push_back({"too small to cut", IslandShape{6, 14}.path({300, 0, 40, 30}), 10});
    int exact = 0;
    for (const auto& o : outlines) {
        SCOPED_TRACE(o.name);
        const IslandShadowPicture fresh = freshShadow(o.path, o.radius, 0.5);
        const IslandShadowPicture sliced = IslandShadowPicture::sliced(o.path, o.radius, 0.5);
        ASSERT_EQ(sliced.image.size(), fresh.image.size());
        EXPECT_EQ(sliced.at, fresh.at);
        EXPECT_LE(widestDifference(sliced.image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                   fresh.image.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
                  1);
        // The shadow is really there: dark just below the island's middle, none far from it.
        const QRectF island = o.path.boundingRect();
        const QPointF below(island.center().x(), island.bottom() + 3);
        const QPoint pixel(int((below.x() - fresh.at.left()) * 0.5), int((below.y() - fresh.at.top()) * 0.5));
        EXPECT_GT(qAlpha(sliced.image.pixel(pixel)), 20);
        EXPECT_EQ(qAlpha(sliced.image.pixel(0, 0)), 0);
        exact += samePixels(sliced.image, fresh.image);
    }
    EXPECT_EQ(exact, int(outlines.size())) << "every sliced shadow is even the same to the last bit";
}

TEST(IslandShadowPictureTest, AMovedIslandReusesItsShadow) {
    // A plain rounded rectangle in whole pixels, moved within one binary order of magnitude:
    // moving it leaves its shape the same to the last bit.
    IslandShadowCache cache;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(256, 0, 128, 32), 8, 8);
    const IslandShadowPicture first = cache.picture(outline, 10, 0.5);
    for (const QPointF by : {QPointF(64, 0), QPointF(100, 0), QPointF(-128, 0)}) {
        const QPainterPath moved = outline.translated(by);
        const IslandShadowPicture& picture = cache.picture(moved, 10, 0.5);
        EXPECT_EQ(cache.blurs(), 1);
        EXPECT_TRUE(samePixels(picture.image, freshShadow(moved, 10, 0.5).image));
        EXPECT_EQ(picture.at, first.at.translated(by));
    }
}

TEST(IslandShadowPictureTest, TheShadeBlurEqualsTheGeneralBlurOnBlackShapes) {
    for (double radius : {0.5, 3.0, 10.0, 21.0}) {
        SCOPED_TRACE(radius);
        QImage shape(QSize(61, 23), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::black);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(3.3, 2.7, 40.2, 15.1));
        }
        int shadeMargin = -1, generalMargin = -2;
        const QImage shade = gaussianBlurredShade(shape, radius, &shadeMargin);
        const QImage general = gaussianBlurred(shape, radius, &generalMargin);
        EXPECT_EQ(shadeMargin, generalMargin);
        EXPECT_TRUE(samePixels(shade, general));
        EXPECT_GT(qAlpha(shade.pixel(shade.width() / 2 - 10, shade.height() / 2)), 0);
    }
}

// Long runs of equal columns and rows (flat edges, straight sides) are blurred once and reused:
// runs just shorter than, as long as and longer than the blur's window, next to each other and to
// the picture's edges, must still give the general blur's pixels.
TEST(IslandShadowPictureTest, RunsOfEqualLinesAroundTheBlursWindowKeepThePixels) {
    for (double radius : {2.0, 5.0}) {
        const int window = 2 * int(std::ceil(radius / 2 * 3)) + 1;
        SCOPED_TRACE(radius);
        QImage bands(QSize(4 * window + 9, 3 * window + 7), QImage::Format_ARGB32_Premultiplied);
        bands.fill(Qt::transparent);
        // Column runs of window - 1, window, window + 1 and 2 × window; a row pattern of runs the
        // same lengths, with partly covered lines between the runs.
        const std::vector<int> lengths = {window - 1, window, window + 1, 2 * window};
        int x = 1;
        for (size_t i = 0; i < lengths.size() && x < bands.width(); ++i) {
            for (int c = x; c < std::min(bands.width(), x + lengths[i]); ++c)
                for (int y = 0; y < bands.height(); ++y) {
                    const int band = (y / (window + 1)) % 3;
                    const int alpha = band == 0 ? 255 : band == 1 ? int(40 + 50 * i) : 0;
                    bands.setPixel(c, y, qRgba(0, 0, 0, alpha));
                }
            x += lengths[i] + 1;  // one clear line between runs
        }
        int shadeMargin = -1, generalMargin = -2;
        EXPECT_TRUE(samePixels(gaussianBlurredShade(bands, radius, &shadeMargin),
                               gaussianBlurred(bands, radius, &generalMargin)));
        EXPECT_EQ(shadeMargin, generalMargin);
    }
}

}  // namespace
}  // namespace corvane
