// The gallery's own PNG writer, read back by the toolkit's reader and by libpng's tools.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryPng.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Flat colours, sharp edges, a gradient and noise: every difference a row can hold, wrapping
// below zero included.
QImage sample(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(41, 43, 48));
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::white);
    ramp.setColorAt(1, QColor(255, 0, 128));
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 3), ramp);
    for (int x = 2; x < size.width(); x += 5) painter.fillRect(QRect(x, size.height() / 3, 2, 9), Qt::black);
    painter.end();
    std::mt19937 noise(7);
    for (int y = 2 * size.height() / 3; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, noise() | 0xff000000u);
    return image;
}

}  // namespace

TEST(GalleryPngTest, PicturesReadBackPixelForPixelWithTheirResolution) {
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(640, 97), QSize(1352, 360)}) {
        QImage image = sample(size);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(7560);
        const std::optional<QByteArray> png = StateGallery::encodePng(image);
        ASSERT_TRUE(png.has_value()) << size.width();
        QImage read;
        ASSERT_TRUE(read.loadFromData(*png, "PNG")) << size.width();
        EXPECT_FALSE(read.hasAlphaChannel());
        ASSERT_EQ(read.size(), size);
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image) << size.width();
        EXPECT_EQ(read.dotsPerMeterX(), 3780);
        EXPECT_EQ(read.dotsPerMeterY(), 7560);
    }
    EXPECT_FALSE(StateGallery::encodePng(QImage()).has_value());
}

// A picture with an alpha channel is written as its colours alone, the way an opaque frame is.
TEST(GalleryPngTest, AnOtherFormatIsWrittenAsItsOpaqueColours) {
    QImage image = sample(QSize(40, 30)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::optional<QByteArray> png = StateGallery::encodePng(image);
    ASSERT_TRUE(png.has_value());
    QImage read;
    ASSERT_TRUE(read.loadFromData(*png, "PNG"));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}

// Another reader than Qt's: libpng's own checker, which reads every chunk's checksum and the whole
// deflate stream.
TEST(GalleryPngTest, LibpngsOwnToolFindsTheFileSound) {
    TemporaryFolder folder;
    const auto path = folder.path() / "sample.png";
    const std::optional<QByteArray> png = StateGallery::encodePng(sample(QSize(300, 120)));
    ASSERT_TRUE(png.has_value());
    writeFile(path, std::string_view(png->constData(), static_cast<size_t>(png->size())));
    const ChildRun run = ChildProcess::run("/usr/bin/pngfix", {path.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
}
