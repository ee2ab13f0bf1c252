#include <gtest/gtest.h>

#include <QImageReader>
#include <QPainter>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Pictures/GifWriter.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PictureFixtures.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

class PictureConversion : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    fs::path file(const std::string& name, const std::string& bytes) {
        return test::saved(folder.path() / name, bytes);
    }
    fs::path out(const std::string& name) { return folder.path() / name; }
    QImage read(const fs::path& path) { return QImage(QString::fromStdString(path.string())); }

    test::TemporaryFolder folder;
};

// A PNG whose header says it is `width` × `height`; its pixels are never there.
std::string pngClaiming(int width, int height) {
    std::string bytes = test::encoded(QImage(1, 1, QImage::Format_RGB32), "png");
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    };
    put32(16, static_cast<uint32_t>(width));
    put32(20, static_cast<uint32_t>(height));
    uint32_t crc = 0xffffffffu;
    for (size_t i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return bytes;
}

}  // namespace

// The readable and writable sets are what the libraries report, HEIC and AVIF by libheif, GIF and
// WebP by our own writers.
TEST_F(PictureConversion, TypeSetsComeFromTheLibraries) {
    const auto& writable = PictureConverter::writableTypeIdentifiers();
    for (const char* type : {"public.png", "public.jpeg", "public.tiff", "com.microsoft.bmp", "com.compuserve.gif",
                             "org.webmproject.webp", "public.heic", "public.avif"})
        EXPECT_TRUE(writable.count(type)) << type;
    const auto& readable = PictureConverter::readableTypeIdentifiers();
    for (const char* type :
         {"public.png", "public.jpeg", "com.compuserve.gif", "org.webmproject.webp", "public.heic", "public.avif"})
        EXPECT_TRUE(readable.count(type)) << type;
}

// A transparent PNG as JPEG is drawn on white; PNG to WebP is lossless, BMP to WebP lossy; HEIC and
// AVIF carry their codecs; a GIF copy is a GIF.
TEST_F(PictureConversion, CopiesInEveryFormat) {
    QImage clear = test::halves(40, 30);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) clear.setPixelColor(x, y, QColor(0, 0, 0, 0));
    const auto png = PictureInput::ofFile(file("clear.png", test::encoded(clear, "png")));
    const auto bmp = PictureInput::ofFile(file("flat.bmp", test::encoded(test::halves(40, 30), "bmp")));

    PictureConverter::convert(png, PictureFormat::jpeg, out("clear.jpg"));
    const QImage jpeg = read(out("clear.jpg"));
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_GT(jpeg.pixelColor(2, 2).lightness(), 245);
    EXPECT_FALSE(jpeg.hasAlphaChannel());

    PictureConverter::convert(png, PictureFormat::webp, out("clear.webp"));
    EXPECT_NE(test::tool("webpinfo", {out("clear.webp").string()}).find("Format: Lossless"), std::string::npos);
    PictureConverter::convert(bmp, PictureFormat::webp, out("flat.webp"));
    EXPECT_NE(test::tool("webpinfo", {out("flat.webp").string()}).find("Format: Lossy"), std::string::npos);

    PictureConverter::convert(png, PictureFormat::heic, out("clear.heic"));
    const std::string heic = test::tool("heif-info", {"-d", out("clear.heic").string()});
    EXPECT_NE(heic.find("hvc1"), std::string::npos) << heic;
    PictureConverter::convert(bmp, PictureFormat::avif, out("flat.avif"));
    const std::string avif = test::tool("heif-info", {"-d", out("flat.avif").string()});
    EXPECT_NE(avif.find("av01"), std::string::npos) << avif;

    // Read back by the converter itself: HEIC in, PNG out, the halves still there.
    PictureConverter::convert(PictureInput::ofFile(out("flat.avif")), PictureFormat::png, out("again.png"));
    const QImage again = read(out("again.png"));
    ASSERT_EQ(again.size(), QSize(40, 30));
    EXPECT_GT(again.pixelColor(5, 20).red(), 200);
    EXPECT_GT(again.pixelColor(35, 20).blue(), 200);

    PictureConverter::convert(png, PictureFormat::gif, out("clear.gif"));
    QImageReader gif(QString::fromStdString(out("clear.gif").string()));
    EXPECT_EQ(gif.format(), "gif");
    const QImage fromGif = gif.read();
    EXPECT_EQ(fromGif.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(fromGif.pixelColor(30, 20), QColor(Qt::blue));

    // Nothing is written over: the output's place must be free.
    EXPECT_THROW(PictureConverter::convert(png, PictureFormat::png, out("clear.jpg")), DropWork::Failure);
}

// A type is told by content, not by the name; a file that is no picture is unreadable.
TEST_F(PictureConversion, ToldByContent) {
    const auto disguised = PictureInput::ofFile(file("photo.txt", test::encoded(test::halves(8, 8), "jpeg")));
    EXPECT_EQ(PictureConverter::source(disguised).type, "public.jpeg");
    const auto words = PictureInput::ofFile(file("notes.png", "just words\n"));
    try {
        PictureConverter::convert(words, PictureFormat::jpeg, out("notes.jpg"));
        FAIL() << "words converted";
    } catch (const DropWork::Failure& failure) {
        EXPECT_EQ(failure.failure(), DropWork::Failure::Case::unreadable);
    }
    EXPECT_FALSE(fs::exists(out("notes.jpg")));
}

// Over 150 million pixels a picture is unreadable before any buffer is made; a long side alone is
// no reason to refuse it.
TEST_F(PictureConversion, RefusesHugePicturesByTheirHeader) {
    struct Row {
        int width, height;
        bool opens;
    } rows[] = {{16384, 1, true},    {1, 16384, true},     {40000, 3000, true},   {12300, 12300, false},
                {16383, 9000, true}, {12000, 12000, true}, {150'001, 1000, false}};
    for (const Row& row : rows) {
        const auto input = PictureInput::ofData(pngClaiming(row.width, row.height), "big.png");
        if (row.opens) {
            EXPECT_NO_THROW(PictureConverter::source(input)) << row.width << "x" << row.height;
        } else {
            EXPECT_THROW(PictureConverter::source(input), DropWork::Failure) << row.width << "x" << row.height;
        }
    }
    // A real picture just inside the side limit opens and decodes.
    const auto wide = PictureInput::ofData(test::encoded(QImage(16383, 2, QImage::Format_RGB32), "png"), "wide.png");
    const auto opened = PictureConverter::source(wide);
    EXPECT_EQ(PictureConverter::orientedImage(opened)->width(), 16383);
}

// A picture 16384 pixels wide converts to every format but WebP, whose encoder cannot take the
// side: that one copy fails as a writing failure, and leaves nothing behind.
TEST_F(PictureConversion, OnlyTheWebPCopyRefusesAVeryWidePicture) {
    QImage strip(16384, 4, QImage::Format_RGB32);
    strip.fill(Qt::red);
    const auto wide = PictureInput::ofFile(file("wide.png", test::encoded(strip, "png")));
    for (auto [format, name] : std::vector<std::pair<PictureFormat, std::string>>{{PictureFormat::jpeg, "wide.jpg"},
                                                                                  {PictureFormat::png, "wide 2.png"},
                                                                                  {PictureFormat::tiff, "wide.tiff"},
                                                                                  {PictureFormat::gif, "wide.gif"}}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(PictureConverter::convert(wide, format, out(name)));
        EXPECT_EQ(read(out(name)).size(), QSize(16384, 4));
    }
    try {
        PictureConverter::convert(wide, PictureFormat::webp, out("wide.webp"));
        FAIL() << "a WebP 16384 pixels wide was written";
    } catch (const DropWork::Failure& failure) {
        EXPECT_EQ(failure.failure(), DropWork::Failure::Case::unwritable);
    }
    EXPECT_FALSE(fs::exists(out("wide.webp")));
}

// Stored pixels and the orientation tag travel together: a JPEG tagged "turn right" as PNG keeps
// its pixels as stored and the tag.
TEST_F(PictureConversion, KeepsStoredPixelsWithTheirOrientation) {
    const auto jpeg = file("turned.jpg", test::encoded(test::halves(60, 20), "jpeg", 95));
    test::tool("exiftool", {"-q", "-overwrite_original", "-Orientation=6", "-n", "-Artist=Ann", jpeg.string()});
    PictureConverter::convert(PictureInput::ofFile(jpeg), PictureFormat::png, out("turned.png"));
    QImageReader stored(QString::fromStdString(out("turned.png").string()));
    stored.setAutoTransform(false);
    EXPECT_EQ(stored.read().size(), QSize(60, 20));
    const std::string tags = test::tool("exiftool", {"-n", "-Orientation", "-Artist", out("turned.png").string()});
    EXPECT_NE(tags.find(": 6"), std::string::npos) << tags;
    EXPECT_NE(tags.find("Ann"), std::string::npos) << tags;
    // WebP is made from the upright picture.
    PictureConverter::convert(PictureInput::ofFile(jpeg), PictureFormat::webp, out("turned.webp"));
    EXPECT_EQ(read(out("turned.webp")).size(), QSize(20, 60));
}

// Page sizes follow each picture's resolution, one point a pixel without one.
TEST_F(PictureConversion, MakesPDFPagesSizedByResolution) {
    QImage sharp = test::halves(600, 300);
    sharp.setDotsPerMeterX(qRound(144 / 0.0254));
    sharp.setDotsPerMeterY(qRound(144 / 0.0254));
    std::string plain = test::encoded(test::halves(200, 100), "png");
    const std::vector<PictureInput> inputs{PictureInput::ofFile(file("sharp.png", test::encoded(sharp, "png"))),
                                           PictureInput::ofData(test::encoded(test::halves(50, 80), "jpeg"), "d.jpg")};
    // Qt writes a default resolution into every PNG; a PNG without pHYs has none.
    const size_t phys = plain.find("pHYs");
    if (phys != std::string::npos) plain.erase(phys - 4, 21);
    std::vector<PictureInput> all = inputs;
    all.push_back(PictureInput::ofData(plain, "plain.png"));
    PictureConverter::makePDF(all, out("all.pdf"));
    const std::string info = test::tool("pdfinfo", {"-f", "1", "-l", "3", out("all.pdf").string()});
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    1 size:  300 x 150 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  200 x 100 pts"), std::string::npos) << info;
}

// The picture row's run: pairs by position, one failure line per input that fails, nothing
// replaced in the shelf folder, and one PDF named after the first name.
TEST_F(PictureConversion, RunsThePictureRow) {
    const fs::path tray = folder.path() / "tray";
    fs::create_directories(tray);
    test::saved(tray / "taken.png", "mine");
    const std::vector<PictureInput> inputs{
        PictureInput::ofData(test::encoded(test::halves(8, 8), "png"), "a.png"),
        PictureInput::ofData("not a picture", "b.png"),
        PictureInput::ofData(test::encoded(test::halves(8, 8), "png"), "c.png"),
        PictureInput::ofData(test::encoded(test::halves(8, 8), "png"), "d.png"),
    };
    const auto result =
        PictureConverter::run(inputs, PictureTarget::format(PictureFormat::png), {"a.png", "b.png", "taken.png"}, tray);
    EXPECT_EQ(result.made, 1);
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_EQ(result.failures[0], (ShelfFailure{"b.png", PictureConversionResult::unreadable()}));
    EXPECT_EQ(result.failures[1].name, "c.png");
    EXPECT_NE(result.failures[1].reason, PictureConversionResult::unreadable());
    EXPECT_EQ(test::contents(tray / "taken.png"), "mine");
    EXPECT_FALSE(fs::exists(tray / "b.png"));

    const auto pdf = PictureConverter::run(inputs, PictureTarget::onePDF(), {"a.pdf"}, tray);
    EXPECT_EQ(pdf.made, 0);
    ASSERT_EQ(pdf.failures.size(), 1u);
    EXPECT_EQ(pdf.failures[0].name, "a.pdf");
    const std::vector<PictureInput> good{inputs[0], inputs[2]};
    EXPECT_EQ(PictureConverter::run(good, PictureTarget::onePDF(), {"a.pdf"}, tray).made, 1);
    EXPECT_TRUE(PictureConverter::run(good, PictureTarget::onePDF(), {}, tray).failures.empty());
    // Nothing is left behind but the outputs.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tray)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.pdf", "a.png", "taken.png"}));
}

// A moving GIF keeps every frame, its delays and its loop count.
TEST_F(PictureConversion, WritesMovingGifs) {
    std::vector<GifWriter::Frame> frames;
    for (int i = 0; i < 5; ++i) frames.push_back({test::halves(30, 20, QColor(i * 50, 0, 0), Qt::white), 40 + i * 10});
    ASSERT_TRUE(GifWriter::write(frames, 0, out("moving.gif")));
    EXPECT_FALSE(GifWriter::write(frames, 0, out("moving.gif")));
    const auto moving =
        PictureConverter::frames(PictureConverter::source(PictureInput::ofFile(out("moving.gif"))), std::nullopt);
    ASSERT_TRUE(moving);
    ASSERT_EQ(moving->frames.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(moving->frames[i].second, 40 + i * 10);
    EXPECT_EQ(moving->loops, 0);
    const std::string identify = test::tool("identify", {"-format", "%T %wx%h\n", out("moving.gif").string()});
    EXPECT_EQ(identify, "4 30x20\n5 30x20\n6 30x20\n7 30x20\n8 30x20\n");
}
