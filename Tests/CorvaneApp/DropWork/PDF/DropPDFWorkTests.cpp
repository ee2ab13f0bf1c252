#include <gtest/gtest.h>

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <map>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/PDF/DropPDFWork.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PictureFixtures.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

class DropPDFWorkTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    fs::path out(const std::string& name) { return folder.path() / name; }

    // A PDF of text pages, one per entry, on paper of `size`.
    fs::path textPDF(const std::string& name, const std::vector<QString>& pages,
                     QPageSize size = QPageSize(QPageSize::A4)) {
        QPdfWriter writer(QString::fromStdString(out(name).string()));
        writer.setPageSize(size);
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(24);
        painter.setFont(font);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) writer.newPage();
            painter.drawText(60, 100, pages[i]);
        }
        painter.end();
        return out(name);
    }
    static DropWork::Failure::Case failureOf(const std::function<void()>& work) {
        try {
            work();
        } catch (const DropWork::Failure& failure) {
            return failure.failure();
        }
        ADD_FAILURE() << "no failure";
        return DropWork::Failure::Case::unwritable;
    }
    static std::vector<std::string> namesIn(const fs::path& at) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(at)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TemporaryFolder folder;
};

std::string pdfOfObjects(const std::vector<std::string>& objects);

// A one-page PDF showing `photo` as a flate-compressed RGB image, as scanners and many
// converters write them.
std::string flatePhotoPDF(const QImage& photo) {
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    QByteArray raw;
    for (int y = 0; y < rgb.height(); ++y)
        raw.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    const QByteArray zlib = qCompress(raw, 9).mid(4);
    const std::string w = std::to_string(rgb.width()), h = std::to_string(rgb.height());
    const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
            "] /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image /Width " + w + " /Height " + h +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(zlib.size()) +
            " >>\nstream\n" + zlib.toStdString() + "\nendstream",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    return pdfOfObjects(objects);
}

// A PDF file of `objects`, numbered from 1, the first the catalog.
std::string pdfOfObjects(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace

// Split pages and pages as pictures: named per page in a new folder; an A4 page renders at twice
// its points on white; an existing folder is the file system's error.
TEST_F(DropPDFWorkTest, PagesAndSplit) {
    const fs::path minutes = textPDF("Minutes.pdf", {QStringLiteral("First"), QStringLiteral("Second")});
    DropPDFWork::split(minutes, out("Minutes pages"));
    EXPECT_EQ(namesIn(out("Minutes pages")), (std::vector<std::string>{"Minutes page 1.pdf", "Minutes page 2.pdf"}));
    EXPECT_EQ(DropPDFWork::text(out("Minutes pages") / "Minutes page 2.pdf").find("Second") != std::string::npos, true);
    EXPECT_THROW(DropPDFWork::split(minutes, out("Minutes pages")), fs::filesystem_error);

    DropPDFWork::pages(minutes, PictureFormat::png, out("Minutes pictures"));
    EXPECT_EQ(namesIn(out("Minutes pictures")), (std::vector<std::string>{"Page 1.png", "Page 2.png"}));
    const QImage page(QString::fromStdString((out("Minutes pictures") / "Page 1.png").string()));
    EXPECT_EQ(page.size(), QSize(1190, 1684));
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));

    const fs::path letter = textPDF("Letter.pdf", {QStringLiteral("Hi")}, QPageSize(QPageSize::Letter));
    EXPECT_EQ(DropPDFWork::picture(letter, 0)->size(), QSize(1224, 1584));
}

// A PDF with text gives it unchanged; one of pictures only gives the words read on its pages.
TEST_F(DropPDFWorkTest, TextOwnOrRead) {
    const fs::path typed = textPDF("typed.pdf", {QStringLiteral("Agenda for Monday")});
    EXPECT_NE(DropPDFWork::text(typed).find("Agenda for Monday"), std::string::npos);

    QImage scan(1200, 300, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        QPainter painter(&scan);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(64);
        painter.setFont(font);
        painter.drawText(60, 180, QStringLiteral("Invoice paid"));
    }
    PictureConverter::makePDF({PictureInput::ofData(test::encoded(scan, "png"), "scan.png")}, out("scan.pdf"));
    EXPECT_EQ(DropPDFWork::text(out("scan.pdf")), "Invoice paid");
}

// A locked PDF fails every operation as unreadable, and so does a file that is no PDF.
TEST_F(DropPDFWorkTest, LockedOrBrokenIsUnreadable) {
    const fs::path open = textPDF("open.pdf", {QStringLiteral("Secret")});
    test::tool("qpdf", {"--encrypt", "user", "owner", "256", "--", open.string(), out("locked.pdf").string()});
    const fs::path broken = test::saved(out("broken.pdf"), "%PDF-1.4 and then nothing");
    for (const fs::path& pdf : {out("locked.pdf"), broken}) {
        using Case = DropWork::Failure::Case;
        EXPECT_EQ(failureOf([&] { DropPDFWork::text(pdf); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] { DropPDFWork::split(pdf, out("split")); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] { DropPDFWork::pages(pdf, PictureFormat::png, out("pages")); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] { DropPDFWork::smaller(pdf, out("small.pdf")); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] {
                      DropPDFWork::join({PictureInput::ofFile(pdf)}, out("joined.pdf"), DropFileTypes::readable(), {});
                  }),
                  Case::unreadable);
    }
    EXPECT_FALSE(fs::exists(out("split")));
}

// The 95 % rule over a fake size reader: over it is already small, at it the copy is made, and
// an unknown size counts as made.
TEST_F(DropPDFWorkTest, SmallerLadder) {
    const fs::path pdf = textPDF("notes.pdf", {QStringLiteral("Notes")});
    struct Row {
        std::optional<std::uintmax_t> dropped, copy;
        bool made;
    } rows[] = {{1000, 950, true},
                {1000, 951, false},
                {1000, 1200, false},
                {std::nullopt, 5000, true},
                {1000, std::nullopt, true}};
    int n = 0;
    for (const Row& row : rows) {
        const fs::path at = out("small" + std::to_string(n++) + ".pdf");
        const auto sizes = [&](const fs::path& path) { return path == pdf ? row.dropped : row.copy; };
        if (row.made) {
            EXPECT_NO_THROW(DropPDFWork::smaller(pdf, at, sizes));
        } else {
            EXPECT_EQ(failureOf([&] { DropPDFWork::smaller(pdf, at, sizes); }), DropWork::Failure::Case::alreadySmall);
        }
        EXPECT_GT(fs::file_size(at), 0u);
    }
}

// A PDF holding a big photo gets smaller with its picture as JPEG; the copy made smaller again is
// already about as small as it gets.
TEST_F(DropPDFWorkTest, SmallerRecompressesPhotos) {
    // Smooth shades with a camera's grain: flate keeps every grain, JPEG does not.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    uint32_t grain = 12345;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int g = static_cast<int>(grain >> 28) - 8;
            photo.setPixel(x, y,
                           qRgb(std::clamp(60 + x / 10 + g, 0, 255), std::clamp(90 + y / 8 + g, 0, 255),
                                std::clamp(140 + g, 0, 255)));
        }
    test::saved(out("photo.pdf"), flatePhotoPDF(photo));
    ASSERT_EQ(test::tool("pdfimages", {"-list", out("photo.pdf").string()}).find("jpeg"), std::string::npos);
    DropPDFWork::smaller(out("photo.pdf"), out("photo small.pdf"));
    EXPECT_LT(fs::file_size(out("photo small.pdf")), fs::file_size(out("photo.pdf")));
    EXPECT_NE(test::tool("pdfimages", {"-list", out("photo small.pdf").string()}).find("jpeg"), std::string::npos);
    EXPECT_EQ(failureOf([&] { DropPDFWork::smaller(out("photo small.pdf"), out("photo smaller.pdf")); }),
              DropWork::Failure::Case::alreadySmall);
}

// One PDF: a picture, a PDF's pages and a document's pages in the order dropped, the picture's page
// made in the output's own folder and gone again; a sound cannot join.
TEST_F(DropPDFWorkTest, JoinsInOrder) {
    const fs::path run = out("run");
    fs::create_directory(run);
    QImage cover = test::halves(100, 50);
    cover.setDotsPerMeterX(qRound(72 / 0.0254));
    cover.setDotsPerMeterY(qRound(72 / 0.0254));
    const fs::path jpeg = test::saved(out("cover.jpg"), test::encoded(cover, "jpeg"));
    const fs::path three =
        textPDF("three.pdf", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, QPageSize(QPageSize::A5));
    const fs::path letter = textPDF("letter.pdf", {QStringLiteral("Dear")}, QPageSize(QPageSize::Letter));
    const fs::path docx = test::saved(out("plan.docx"), "PK\x03\x04 a document");
    std::vector<fs::path> asked;
    const auto documentPDF = [&](const fs::path& document) {
        asked.push_back(document);
        return test::contents(letter);
    };
    DropPDFWork::join({PictureInput::ofFile(jpeg), PictureInput::ofFile(three), PictureInput::ofFile(docx)},
                      run / "cover.pdf", DropFileTypes::readable(), documentPDF);
    EXPECT_EQ(asked, std::vector<fs::path>{docx});
    const auto sizes = DropPDFWork::pageSizes(run / "cover.pdf");
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[0].toSize(), QSize(100, 50));
    EXPECT_EQ(sizes[1].toSize(), QSize(420, 595));
    EXPECT_EQ(sizes[3].toSize(), QSize(420, 595));
    EXPECT_EQ(sizes[4].toSize(), QSize(612, 792));
    EXPECT_EQ(namesIn(run), std::vector<std::string>{"cover.pdf"});

    const fs::path sound = test::saved(out("hum.wav"), std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    EXPECT_EQ(failureOf([&] {
                  DropPDFWork::join({PictureInput::ofFile(sound), PictureInput::ofFile(three)}, run / "x.pdf",
                                    DropFileTypes::readable(), documentPDF);
              }),
              DropWork::Failure::Case::unreadable);
}

// A page tree that holds itself, and one of 10,000 pages: every PDF action ends within its cap with
// the unreadable sentence, leaving no output behind.
TEST_F(DropPDFWorkTest, HostilePageTreesEndWithinTheirCap) {
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>";
    const std::string content = "<< /Length 18 >>\nstream\nBT /F1 12 Tf ET  \nendstream";
    const fs::path looping = test::saved(
        out("looping.pdf"), pdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                                          "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", page, content}));
    std::string kids;
    for (int i = 0; i < 10000; ++i) kids += "3 0 R ";
    std::vector<std::string> many{"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Kids [" + kids + "] /Count 10000 >>", page, content};
    const fs::path thousands = test::saved(out("thousands.pdf"), pdfOfObjects(many));
    for (const fs::path& pdf : {looping, thousands}) {
        SCOPED_TRACE(pdf.filename().string());
        using Case = DropWork::Failure::Case;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failureOf([&] { DropPDFWork::text(pdf); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] { DropPDFWork::split(pdf, out("split")); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] { DropPDFWork::pages(pdf, PictureFormat::png, out("pages")); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] { DropPDFWork::smaller(pdf, out("small.pdf")); }), Case::unreadable);
        EXPECT_EQ(failureOf([&] {
                      DropPDFWork::join({PictureInput::ofFile(pdf)}, out("joined.pdf"), DropFileTypes::readable(), {});
                  }),
                  Case::unreadable);
        // A page tree walked without a guard loops for ever or for hours; the five refusals take
        // milliseconds, so the deadline a test gives a 30 s event tells the two apart on any machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, test::patience(std::chrono::seconds(30)));
        EXPECT_FALSE(fs::exists(out("split")));
        EXPECT_FALSE(fs::exists(out("joined.pdf")));
    }
}
