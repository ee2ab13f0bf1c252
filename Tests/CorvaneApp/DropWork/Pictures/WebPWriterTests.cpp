/*
 * Checks the WebP writer at three levels: the colour arithmetic on single pixels, whole pictures
 * encoded and read back, and the limits on a picture's sides. The round trip relies on the command
 * line tools dwebp and webpinfo, so the encoder's output is judged by another program. Files go to
 * a temporary folder that lives as long as the test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <array>

#include "CorvaneApp/DropWork/Pictures/WebPWriter.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PictureFixtures.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

// Premultiplied colours become straight ones, rounded to the nearest whole number; fully
// transparent and fully opaque pixels keep their bytes.
TEST(WebPWriter, UnpremultipliesInWholeNumbers) {
    // Each colour becomes colour * 255 / alpha, rounded and capped at 255. With alpha 128, 64
    // gives 127.5 and so 128; with alpha 100, 200 gives 510 and so 255. Alpha 0 would divide by
    // zero, so that pixel stays as it is.
    struct Row {
        std::array<unsigned char, 4> in;
        std::array<unsigned char, 4> out;
    } rows[] = {
        {{128, 64, 0, 128}, {255, 128, 0, 128}},
        {{1, 2, 3, 0}, {1, 2, 3, 0}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{1, 0, 1, 2}, {128, 0, 128, 2}},
        {{200, 100, 50, 100}, {255, 255, 128, 100}},
        {{3, 2, 1, 3}, {255, 170, 85, 3}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Row& row : rows) {
        // The call rewrites the bytes in place; working on a copy keeps the input for the failure
        // message.
        auto pixel = row.in;
        WebPWriter::unpremultiply(pixel.data(), 1);
        EXPECT_EQ(pixel, row.out) << int(row.in[0]) << "," << int(row.in[1]) << "," << int(row.in[2]) << ","
                                  << int(row.in[3]);
    }
}

// A lossless WebP decodes with dwebp to exactly the pixels it was made of, half-transparent ones
// included; a lossy one is VP8 and comes back close.
TEST(WebPWriter, RoundTripsThroughDwebp) {
    test::ensureApplication();
    test::TemporaryFolder folder;
    QImage picture(37, 21, QImage::Format_ARGB32);
    // Red reaches 216 and green 240, so no colour leaves the 0 to 255 range. Columns 0 to 9 are
    // opaque, 10 to 19 half transparent and 20 to 36 fully transparent.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 6, y * 12, 200, x < 10 ? 255 : (x < 20 ? 128 : 0)));
    const auto lossless = WebPWriter::data(picture, 90, true);
    ASSERT_TRUE(lossless);
    // A WebP file opens with RIFF, a four-byte size and WEBP, so the first chunk's name sits at
    // bytes 12 to 15. VP8L marks lossless data.
    EXPECT_EQ(lossless->substr(12, 4), "VP8L");
    const auto webp = test::saved(folder.path() / "a.webp", *lossless);
    test::tool("dwebp", {webp.string(), "-pam", "-o", (folder.path() / "a.pam").string()});
    const std::string pam = test::contents(folder.path() / "a.pam");
    // A PAM file is a text header closed by this line, seven bytes long, with the raw samples
    // right after it.
    const size_t header = pam.find("ENDHDR\n");
    ASSERT_NE(header, std::string::npos);
    const auto* pixels = reinterpret_cast<const unsigned char*>(pam.data() + header + 7);
    // Four bytes for each of 37 * 21 pixels make 3108. The check must come before the loop, which
    // indexes the buffer without further bounds tests.
    ASSERT_EQ(pam.size() - header - 7, size_t(37 * 21 * 4));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor want = picture.pixelColor(x, y);
            // Rows follow each other without padding: x 1, y 2 starts at byte (2 * 37 + 1) * 4 =
            // 300.
            const unsigned char* got = pixels + (y * 37 + x) * 4;
            ASSERT_EQ(got[3], want.alpha()) << x << "," << y;
            // The colour behind a fully transparent pixel can't be seen, so only its alpha has to
            // match.
            if (want.alpha() == 0) continue;
            // Drawn premultiplied and made straight again: at most one step off at half alpha.
            EXPECT_NEAR(got[0], want.red(), 1) << x << "," << y;
            EXPECT_NEAR(got[1], want.green(), 1) << x << "," << y;
            EXPECT_NEAR(got[2], want.blue(), 1) << x << "," << y;
        }
    const auto lossy = WebPWriter::data(picture, 90, false);
    ASSERT_TRUE(lossy);
    const std::string info = test::tool("webpinfo", {test::saved(folder.path() / "b.webp", *lossy).string()});
    EXPECT_NE(info.find("Format: Lossy"), std::string::npos) << info;
}

// WebP holds at most 16383 pixels a side: that width is accepted and one more is refused, as is a
// null image, whose sides are 0. The pixels are never filled in, since only success or refusal is
// looked at.
TEST(WebPWriter, RefusesSidesOutOfRange) {
    test::ensureApplication();
    EXPECT_FALSE(WebPWriter::data(QImage(), 90, false));
    EXPECT_FALSE(WebPWriter::data(QImage(16384, 1, QImage::Format_ARGB32), 90, false));
    EXPECT_TRUE(WebPWriter::data(QImage(16383, 1, QImage::Format_ARGB32), 90, true));
}
