#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// The codec libraries of /proc/self/maps that only the module brings.
std::vector<std::string> codecLibrariesMapped() {
    std::ifstream maps("/proc/self/maps");
    std::stringstream all;
    all << maps.rdbuf();
    std::vector<std::string> out;
    for (const char* library : {"libtesseract.so", "libqpdf.so", "libheif.so", "libexiv2.so", "libQt6Pdf.so",
                                "libavformat.so", "libavfilter.so"})
        if (all.str().find(library) != std::string::npos) out.push_back(library);
    return out;
}

TEST(DropWorkModuleLocation, LiesBesideTheProgramsFolder) {
    const struct {
        const char* program;
        const char* module;
    } cases[] = {
        {"/usr/bin", "/usr/lib/corvane/modules/corvane-drop-work.so"},
        {"/opt/corvane/bin", "/opt/corvane/lib/corvane/modules/corvane-drop-work.so"},
        {"/home/a/build/bin", "/home/a/build/lib/corvane/modules/corvane-drop-work.so"},
        {"/home/a/build/tests", "/home/a/build/lib/corvane/modules/corvane-drop-work.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(DropWorkModule::location(c.program), fs::path(c.module));
    }
}

TEST(DropWorkModuleOpening, RefusesWhatIsNotThisProgramsModule) {
    const fs::path tests = test::buildBin().parent_path() / "tests";
    const struct {
        fs::path file;
        const char* problem;  // a piece of the reason, or empty for dlopen's own
    } cases[] = {
        {tests / "no-such-module.so", ""},
        {tests / "drop-work-stranger.so", "not the drop work module"},
        {tests / "drop-work-other-build.so", "another version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const DropWorkModule::Opened opened = DropWorkModule::open(c.file);
        EXPECT_EQ(opened.entries, nullptr);
        EXPECT_FALSE(opened.problem.empty());
        EXPECT_NE(opened.problem.find(c.problem), std::string::npos) << opened.problem;
    }
}

// One test, since the module loads once a process: nothing of it before the first use, every
// entry working after.
TEST(DropWorkModuleOpening, LoadsTheCodecsOnlyWhenFirstAsked) {
    test::ensureApplication();
    EXPECT_FALSE(DropWorkModule::tried());
    EXPECT_EQ(codecLibrariesMapped(), std::vector<std::string>{});

    const DropWorkEntries* entries = DropWorkModule::entries();
    ASSERT_NE(entries, nullptr) << "the module beside the program did not open";
    EXPECT_TRUE(DropWorkModule::tried());
    const std::vector<std::string> mapped = codecLibrariesMapped();
    for (const char* library : {"libtesseract.so", "libqpdf.so", "libheif.so", "libQt6Pdf.so", "libavformat.so"})
        EXPECT_NE(std::find(mapped.begin(), mapped.end(), library), mapped.end()) << library;

    // The drop reader's answers come from the module's codecs.
    EXPECT_TRUE(DropFileTypes::readablePictures().count("image/png"));
    EXPECT_TRUE(DropFileTypes::playableExtensions().count("wav"));
    EXPECT_TRUE(DropFileTypes::playableExtensions().count("mp4"));
    EXPECT_EQ(&DropFileTypes::readablePictures(), &entries->readablePictures());
    const std::set<std::string>& writable = DropWorkModule::writablePictureTypes();
    // Qt's writers and the module's own GIF and WebP writers.
    for (PictureFormat format : {PictureFormat::png, PictureFormat::gif, PictureFormat::webp})
        EXPECT_TRUE(writable.count(std::string(pictureTypeIdentifier(format)))) << pictureTypeIdentifier(format);

    // The workers' table gets its picture, PDF and media entries.
    DropWorkers workers;
    DropWorkModule::addWorkers(workers);
    EXPECT_TRUE(workers.pdf.pages && workers.pdf.join && workers.pdf.text && workers.pdf.smaller);
    EXPECT_TRUE(workers.picture.convert && workers.picture.text && workers.picture.withoutLocation);
    EXPECT_TRUE(workers.media.mp4 && workers.media.m4a && workers.media.writtenOut);
    EXPECT_TRUE(workers.readable.pictures.count("image/png"));

    // A PDF's first page, drawn by QtPdf inside the module, fitted inside the bounds.
    test::TemporaryFolder folder;
    const fs::path pdf = folder.path() / "page.pdf";
    {
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
    }
    const QImage page = DropWorkModule::pdfFirstPage(pdf, QSize(256, 224));
    ASSERT_FALSE(page.isNull());
    EXPECT_LE(page.width(), 256);
    EXPECT_EQ(page.height(), 224);
    // Not a PDF: no page, no throw across the module's edge.
    const fs::path text = folder.path() / "not.pdf";
    std::ofstream(text) << "plain words";
    EXPECT_TRUE(DropWorkModule::pdfFirstPage(text, QSize(256, 224)).isNull());
}

}  // namespace
