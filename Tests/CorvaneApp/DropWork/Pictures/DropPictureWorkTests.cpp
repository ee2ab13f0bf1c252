#include <gtest/gtest.h>

#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <map>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Pictures/DropPictureWork.hpp"
#include "CorvaneApp/DropWork/Pictures/GifWriter.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PictureFixtures.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

class DropPictureWorkTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    fs::path file(const std::string& name, const std::string& bytes) {
        return test::saved(folder.path() / name, bytes);
    }
    fs::path out(const std::string& name) { return folder.path() / name; }
    static DropWork::Failure::Case failureOf(const std::function<void()>& work) {
        try {
            work();
        } catch (const DropWork::Failure& failure) {
            return failure.failure();
        }
        ADD_FAILURE() << "no failure";
        return DropWork::Failure::Case::unreadable;
    }
    // Sizes as a fake reader tells them.
    static DropPictureWork::SizeReader unknownSizes() {
        return [](const fs::path&) { return std::optional<std::uintmax_t>(); };
    }

    test::TemporaryFolder folder;
};

}  // namespace

// The ladder of the smaller copy: not smaller than its input is already small; an unknown size
// on either side counts as made.
TEST_F(DropPictureWorkTest, SmallerOnlyWhenTheCopyIsSmaller) {
    const fs::path photo = file("photo.png", test::encoded(test::halves(64, 64), "png"));
    struct Row {
        std::optional<std::uintmax_t> input, copy;
        bool made;
    } rows[] = {
        {1000, 999, true},        {1000, 1000, false},        {1000, 1001, false},
        {std::nullopt, 10, true}, {1000, std::nullopt, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        const fs::path at = out("copy" + std::to_string(n++) + ".jpg");
        const auto sizes = [&](const fs::path& path) { return path == photo ? row.input : row.copy; };
        if (row.made) {
            EXPECT_NO_THROW(DropPictureWork::smaller(PictureInput::ofFile(photo), at, sizes));
        } else {
            EXPECT_EQ(failureOf([&] { DropPictureWork::smaller(PictureInput::ofFile(photo), at, sizes); }),
                      DropWork::Failure::Case::alreadySmall);
        }
        EXPECT_TRUE(fs::exists(at));
    }
    // Data inputs count their bytes.
    EXPECT_EQ(DropPictureWork::size(PictureInput::ofData("12345", "a.png")), 5u);
    EXPECT_FALSE(DropPictureWork::fileSize(out("missing.png")));
}

// A big photo shrinks to 2048 on its long side without its metadata; a see-through PNG as JPEG
// goes on white, as PNG keeps its transparency.
TEST_F(DropPictureWorkTest, SmallerStillPictures) {
    const fs::path photo = file("big.jpg", test::encoded(test::halves(4000, 3000), "jpeg"));
    test::tool("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", photo.string()});
    DropPictureWork::smaller(PictureInput::ofFile(photo), out("big small.jpg"));
    EXPECT_EQ(QImageReader(QString::fromStdString(out("big small.jpg").string())).size(), QSize(2048, 1536));
    EXPECT_EQ(test::tool("exiftool", {"-Artist", out("big small.jpg").string()}), "");

    QImage clear = test::halves(3000, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) clear.setPixelColor(x, y, QColor(0, 0, 0, 0));
    const auto input = PictureInput::ofFile(file("clear.png", test::encoded(clear, "png")));
    DropPictureWork::smaller(input, out("clear.jpg"), unknownSizes());
    DropPictureWork::smaller(input, out("clear small.png"), unknownSizes());
    const QImage jpeg(QString::fromStdString(out("clear.jpg").string()));
    EXPECT_EQ(jpeg.width(), 2048);
    EXPECT_GT(jpeg.pixelColor(5, 30).lightness(), 240);
    EXPECT_EQ(QImage(QString::fromStdString(out("clear small.png").string())).pixelColor(5, 30).alpha(), 0);
}

// A moving GIF made smaller as a GIF keeps every frame and its delay; as a PNG only its first.
TEST_F(DropPictureWorkTest, SmallerMovingGif) {
    std::vector<GifWriter::Frame> frames;
    for (int i = 0; i < 3; ++i) frames.push_back({test::halves(3000, 1500, QColor(80 * i, 0, 0), Qt::white), 70});
    ASSERT_TRUE(GifWriter::write(frames, 0, out("moving.gif")));
    DropPictureWork::smaller(PictureInput::ofFile(out("moving.gif")), out("moving small.gif"));
    EXPECT_EQ(test::tool("identify", {"-format", "%T %wx%h\n", out("moving small.gif").string()}),
              "7 2048x1024\n7 2048x1024\n7 2048x1024\n");
    DropPictureWork::smaller(PictureInput::ofFile(out("moving.gif")), out("still.png"));
    EXPECT_EQ(test::tool("identify", {"-format", "%wx%h\n", out("still.png").string()}), "2048x1024\n");
}

// Without location: the same format keeps its bytes but the GPS fields; another format is written
// again without them; the artist stays in both.
TEST_F(DropPictureWorkTest, WithoutLocation) {
    const fs::path webp = file("walk.webp", test::encoded(test::halves(40, 30), "webp"));
    const fs::path jpeg = file("walk.jpg", test::encoded(test::halves(40, 30), "jpeg"));
    for (const fs::path& path : {webp, jpeg})
        test::tool("exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-GPSLatitude=48.85", "-GPSLatitudeRef=N",
                                "-GPSLongitude=2.35", "-GPSLongitudeRef=E", path.string()});
    ASSERT_NE(test::tool("exiftool", {"-GPSLatitude", webp.string()}), "");

    DropPictureWork::withoutLocation(PictureInput::ofFile(webp), out("walk out.webp"));
    DropPictureWork::withoutLocation(PictureInput::ofFile(jpeg), out("walk out.jpg"));
    DropPictureWork::withoutLocation(PictureInput::ofFile(jpeg), out("walk out.png"));
    for (const char* name : {"walk out.webp", "walk out.jpg", "walk out.png"}) {
        const std::string tags = test::tool("exiftool", {"-a", "-G1", out(name).string()});
        EXPECT_EQ(tags.find("GPS"), std::string::npos) << name << "\n" << tags;
        EXPECT_NE(tags.find("Ann"), std::string::npos) << name << "\n" << tags;
    }
    // The same pixels, not encoded again.
    EXPECT_EQ(QImage(QString::fromStdString(out("walk out.jpg").string())),
              QImage(QString::fromStdString(jpeg.string())));
    EXPECT_EQ(failureOf([&] { DropPictureWork::withoutLocation(PictureInput::ofFile(jpeg), out("walk.txt")); }),
              DropWork::Failure::Case::unwritable);
}

// Words in a picture come back a line each; a photo without writing reads as nothing; a cut-out
// cannot be made here.
TEST_F(DropPictureWorkTest, ReadsTheWordsOnly) {
    QImage page(900, 260, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(48);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(40, 90, QStringLiteral("Quarterly report"));
        painter.drawText(40, 190, QStringLiteral("Budget approved"));
    }
    const std::string words = DropPictureWork::text(PictureInput::ofData(test::encoded(page, "png"), "page.png"));
    EXPECT_EQ(words, "Quarterly report\nBudget approved");

    // A sky over a hill with the sun: shapes and shades, no writing.
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(90 + y / 3, 140 + y / 4, 230 - y / 5));
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 220, 90));
        painter.drawEllipse(QPointF(300, 70), 35, 35);
        painter.setBrush(QColor(70, 130, 60));
        painter.drawEllipse(QPointF(150, 380), 300, 170);
    }
    EXPECT_EQ(DropPictureWork::text(photo), "");

    EXPECT_EQ(failureOf([&] {
                  DropPictureWork::cutOut(PictureInput::ofData(test::encoded(photo, "png"), "p.png"), out("p.png"));
              }),
              DropWork::Failure::Case::unwritable);
}
