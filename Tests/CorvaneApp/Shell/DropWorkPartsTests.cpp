#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <optional>

#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Shell/DropWorkParts.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
namespace fs = std::filesystem;

namespace {

// The app's own table over real files: what the drop box offers for them, and what a choice run
// as one job on the blocking pool leaves in the shelf folder and hands back on the main thread.
class DropWorkPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        fs::create_directories(shelf);
        fs::create_directories(desk);
    }
    PictureInput document(const std::string& name, std::string_view words) {
        test::writeFile(desk / name, words);
        return PictureInput::ofFile(desk / name);
    }
    // As the shelf model runs a drop: the files, the choice, the names already taken.
    DropWorkResult runOnThePool(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                                const std::set<std::string>& taken = {}) {
        std::optional<DropWorkResult> result;
        int deliveries = 0;
        BlockingWork::run(
            nullptr,
            [work = shelfDropWork(), inputs, choice, tray = shelf, taken] { return work(inputs, choice, tray, taken); },
            [&](DropWorkResult value) {
                ++deliveries;
                result = std::move(value);
            });
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(deliveries, 1);
        return result.value_or(DropWorkResult{});
    }
    std::vector<std::string> shelfNames() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(shelf)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    test::TemporaryFolder folder;
    fs::path shelf = folder.path() / "w" / "tray";
    fs::path desk = folder.path() / "desk";
};

TEST_F(DropWorkPartsTest, ThreeDocumentsAreOfferedTheirChoicesAndCopiedInOrder) {
    const std::vector<PictureInput> inputs{document("minutes.md", "# Minutes\n\nWe met.\n"),
                                           document("todo.md", "- call back\n"), document("plan.txt", "  the plan\n")};
    QMimeData drag;
    for (const auto& input : inputs)
        drag.setUrls(drag.urls() << QUrl::fromLocalFile(QString::fromStdString(*input.file)));
    DropAbilities abilities;
    const DropOffer offer = DropOffer::make(DropFileTypes::sources(drag), abilities);
    std::vector<std::string> labels;
    for (const DropChoice& choice : offer.all()) labels.push_back(choice.label(offer.count));
    EXPECT_EQ(labels, (std::vector<std::string>{"PDF", "RTF", "One PDF", "Copy text", "Name in order"}));

    const DropWorkResult named = runOnThePool(inputs, DropChoice{"nameInOrder"});
    EXPECT_EQ(named, (DropWorkResult{DropChoice{"nameInOrder"}, 3, {}, std::nullopt}));
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"minutes 1.md", "minutes 2.md", "minutes 3.txt"}));
    EXPECT_EQ(test::readFile(shelf / "minutes 3.txt"), "  the plan\n");
    EXPECT_TRUE(fs::exists(desk / "plan.txt"));

    EXPECT_EQ(runOnThePool(inputs, DropChoice{"copyText"}),
              (DropWorkResult{DropChoice{"copyText"}, 0, {}, "# Minutes\n\nWe met.\n\n- call back\n\nthe plan"}));
    EXPECT_EQ(shelfNames().size(), 3u);

    // Names taken meanwhile by the folder or by runs in progress are not used again.
    EXPECT_EQ(runOnThePool({inputs[2]}, DropChoice{"nameInOrder"}, {"plan 1.txt"}).made, 1);
    EXPECT_TRUE(fs::exists(shelf / "plan 1 2.txt"));
}

TEST_F(DropWorkPartsTest, ADocumentWithoutWordsCopiesNothing) {
    EXPECT_EQ(runOnThePool({document("blank.txt", "  \n\n \n")}, DropChoice{"copyText"}),
              (DropWorkResult{DropChoice{"copyText"}, 0, {{"blank.txt", DropWorkResult::noWords()}}, std::nullopt}));
    // A document that cannot be read fails its input and leaves nothing behind.
    const PictureInput broken = document("notes.docx", "");
    fs::remove(*broken.file);
    EXPECT_EQ(
        runOnThePool({broken}, DropChoice{"documentPDF"}),
        (DropWorkResult{DropChoice{"documentPDF"}, 0, {{"notes.docx", DropWorkResult::unreadable()}}, std::nullopt}));
    EXPECT_TRUE(shelfNames().empty());
}

TEST_F(DropWorkPartsTest, DocumentsClipsAndFoldersBecomeFilesOnTheShelf) {
    EXPECT_EQ(runOnThePool({document("notes.txt", "words")}, DropChoice{"documentPDF"}).made, 1);
    EXPECT_EQ(test::readFile(shelf / "notes.pdf").rfind("%PDF-", 0), 0u);

    const fs::path clip = desk / "clip.mov";
    const test::ChildRun made =
        test::ChildProcess::run("ffmpeg",
                                {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                 "testsrc2=size=320x240:rate=25:duration=1", "-c:v", "mpeg4", clip.string()},
                                {}, std::chrono::seconds(120));
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    EXPECT_EQ(runOnThePool({PictureInput::ofFile(clip)}, DropChoice{"gif"}).made, 1);
    EXPECT_EQ(test::readFile(shelf / "clip.gif").rfind("GIF89a", 0), 0u);
    EXPECT_EQ(runOnThePool({PictureInput::ofFile(clip)}, DropChoice{"soundOnly"}),
              (DropWorkResult{DropChoice{"soundOnly"}, 0, {{"clip.mov", DropWorkResult::noSound()}}, std::nullopt}));

    fs::create_directories(desk / "Plans");
    test::writeFile(desk / "Plans/floor.txt", "floor\n");
    EXPECT_EQ(runOnThePool({PictureInput::ofFile(desk / "Plans")}, DropChoice{"zip"}).made, 1);
    // Every output under its final name, and no private work folder left beside them.
    EXPECT_EQ(shelfNames(), (std::vector<std::string>{"Plans.zip", "clip.gif", "notes.pdf"}));
}

TEST_F(DropWorkPartsTest, APDFWithoutAnExtensionIsOfferedAsAPDF) {
    test::writeFile(desk / "scan", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    QMimeData drag;
    drag.setUrls({QUrl::fromLocalFile(QString::fromStdString((desk / "scan").string()))});
    DropAbilities abilities;
    abilities.writablePictures = {"public.png"};
    const DropOffer offer = DropOffer::make(DropFileTypes::sources(drag), abilities);
    EXPECT_EQ(offer.formats, (std::vector<DropChoice>{DropChoice::pages(PictureFormat::png), DropChoice{"textFile"}}));
}

}  // namespace

namespace {

// Whether this process has loaded one of Qt's image format plugins.
bool imagePluginsLoaded() {
    return test::readFile("/proc/self/maps").find("/plugins/imageformats/") != std::string::npos;
}

}  // namespace

// Start-up makes the shelf's drop work without learning which pictures the machine reads (which
// loads every image plugin); the first job learns it on the pool, and its result is the same.
TEST_F(DropWorkPartsTest, TheDropWorkLearnsThePictureFormatsOnlyWhenAJobRuns) {
    ASSERT_FALSE(imagePluginsLoaded()) << "this test runs in a process of its own, as ctest runs it";
    const ShelfDropWork work = shelfDropWork();
    const DropWorkRun run = appDropWork();
    EXPECT_FALSE(imagePluginsLoaded());

    const DropWorkResult named =
        runOnThePool({document("a.md", "# A\n"), document("b.txt", "b\n")}, DropChoice{"nameInOrder"});
    EXPECT_EQ(named, (DropWorkResult{DropChoice{"nameInOrder"}, 2, {}, std::nullopt}));
    EXPECT_TRUE(imagePluginsLoaded());
}
