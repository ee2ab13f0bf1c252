/*
 * Drives a ShelfModel over real folders on disk and checks what it lists, takes in, sends out and
 * reports as errors. A test lays out files under its own home, gets a started model from makeModel
 * and hands it drops built as QMimeData. Much of the model's work ends after the call that began
 * it, so the tests poll until the list, the ingesting names or the departing names settle and then
 * read the disk. Services such as the move or the clipboard are swapped before the model is built.
 * Time for undo offers and drag-outs comes from a clock the test advances by hand.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "Shelf/ShelfOrigins.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/PlainProblem.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

// Carries file URLs and nothing else. The files need not exist, which lets a test drop a path that
// will fail. Callers often dereference the result as a temporary, so the data dies at the end of
// that statement: accept has to take what it needs before it returns.
std::unique_ptr<QMimeData> filesDrop(const std::vector<fs::path>& files) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& file : files) urls.append(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    data->setUrls(urls);
    return data;
}

// Encodes a real 4 by 4 PNG, so the bytes can be decoded and begin with a true PNG signature. No
// URL is set, so such a drop has neither a file behind it nor a hint for a name unless the test
// adds one.
std::unique_ptr<QMimeData> pictureDrop() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/png"), png);
    return data;
}

// Sorted because the shelf's own order follows file dates, which tests that write several files at
// once can't rely on. Repeated names are kept, so an item listed twice makes a comparison fail.
std::vector<std::string> namesOf(const std::deque<ShelfItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.path.filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a home with an outside folder, a downloads folder and a data folder. The model
// is a local of the test body, so it is gone before the members it points to.
class ShelfModelTest : public IsolatedTest {
protected:
    // The workspace and its tray are left out on purpose of the folders made here: what start does
    // when they are absent, present or blocked is part of what the tests check.
    void SetUp() override {
        ensureApplication();
        layout = WorkspaceLayout{home.root() / "w"};
        outside = home.root() / "outside";
        downloads = home.root() / "Downloads";
        fs::create_directories(outside);
        fs::create_directories(downloads);
        // The desktop's trash lives in the data folder, which a desktop always has.
        fs::create_directories(home.root() / "data");
        // Has to be set before a model recycles anything, so that trashed files land in this
        // test's home and trash-list finds them there.
        home.setEnv("XDG_DATA_HOME", (home.root() / "data").string());
    }

    // Replaces downloads and clock in whatever services it is given, so a test's own values for
    // those two would be lost; the other services stay as passed. The model keeps a pointer to the
    // fixture's clock and a lambda holding this. Since start runs before the return, files already
    // in the tray are listed when the caller gets the model.
    std::unique_ptr<ShelfModel> makeModel(ShelfModel::Services services = ShelfModel::desktopServices()) {
        services.downloads = [this] { return std::optional(downloads); };
        services.clock = &clock;
        auto model = std::make_unique<ShelfModel>(layout, std::move(services));
        model->start();
        return model;
    }

    // Compares the whole list, so an extra item fails as surely as an absent one, and an empty
    // list of names means an empty shelf. Both sides are sorted the same way. It returns true as
    // soon as the names match, which may be at the first look, and false when the wait runs out.
    bool hasItems(const ShelfModel& model, std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return waitUntil([&] { return namesOf(model.items()) == names; });
    }

    WorkspaceLayout layout;
    fs::path outside, downloads;
    // Stands still unless a test advances it, so an undo offer can't run out because the machine
    // is slow.
    HandClock clock;
};

}  // namespace

TEST_F(ShelfModelTest, StartMakesTheFoldersAndTheWatchSeesChanges) {
    auto model = makeModel();
    // Mode 0700 keeps the folders to their owner. The meetings folder is not start's to make, as
    // the check two lines down shows.
    EXPECT_EQ(modeOf(layout.workspace()), 0700u);
    EXPECT_EQ(modeOf(layout.tray()), 0700u);
    EXPECT_FALSE(fs::exists(layout.meetings()));
    EXPECT_TRUE(model->items().empty());
    EXPECT_FALSE(model->lastError());

    int changes = 0;
    model->onChange = [&] { ++changes; };
    writeFile(layout.tray() / "a.txt", "12345");
    // Written after a.txt so that a watch which let dotfiles through would list two names and the
    // wait for a.txt alone would not hold.
    writeFile(layout.tray() / ".hidden", "x");
    ASSERT_TRUE(hasItems(*model, {"a.txt"}));
    EXPECT_EQ(model->items()[0].size, 5);
    // A lower bound, since the number of notices depends on how the file events are grouped: two
    // writes may be reported together or in several steps.
    EXPECT_GE(changes, 1);

    fs::rename(layout.tray() / "a.txt", layout.tray() / "b.txt");
    ASSERT_TRUE(hasItems(*model, {"b.txt"}));
    fs::remove(layout.tray() / "b.txt");
    ASSERT_TRUE(hasItems(*model, {}));
}

TEST_F(ShelfModelTest, WatchedChangesLeaveTheItemsAFreshScanWouldFind) {
    // Dates a second apart, so that the order is the date's alone.
    const auto dated = [&](const std::string& name, int age, const std::string& text = "x") {
        writeFile(layout.tray() / name, text);
        // The date is set after the write, so a running watch can first meet the file as brand new
        // and must then move it to its place when the date changes.
        fs::last_write_time(layout.tray() / name, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    };
    // Ages run from 100 to 119 seconds, present before the model starts, so they come from its
    // first scan. The changes below then reach it through the watch.
    for (int i = 0; i < 20; ++i) dated("old " + std::to_string(i) + ".txt", 100 + i);
    auto model = makeModel();
    dated("newest.txt", 1, "fresh");
    // Shares its age with old 5.txt, so it belongs in among the old files. A watch that merely
    // added arrivals at the front or the back would get the order wrong.
    dated("middle.txt", 105);
    dated(".hidden", 0);
    fs::remove(layout.tray() / "old 3.txt");
    fs::rename(layout.tray() / "old 7.txt", layout.tray() / "renamed.txt");
    // Builds a second model over the same tray and returns a copy of its items, which outlives
    // that model. It scans afresh at each poll, so both sides are compared as the folder stands at
    // that moment, order and sizes included.
    const auto expected = [&] {
        ShelfModel::Services services = ShelfModel::desktopServices();
        services.clock = &clock;
        ShelfModel fresh(layout, std::move(services));
        fresh.start();
        return fresh.items();
    };
    ASSERT_TRUE(waitUntil([&] { return model->items() == expected(); }));
    EXPECT_EQ(model->items().front().path.filename(), "newest.txt");
    EXPECT_EQ(model->items().front().size, 5);
    // 20 old files plus newest.txt and middle.txt make 22, less the removed old 3.txt gives 21.
    // The rename keeps the count and the dotfile adds nothing.
    EXPECT_EQ(model->items().size(), 21u);

    // Made empty, then written and closed: the size follows once the writer is done.
    std::FILE* growing = std::fopen((layout.tray() / "growing.txt").c_str(), "w");
    ASSERT_NE(growing, nullptr);
    // Waits for the empty file to be listed before writing, so that the size has to come from a
    // later change and not from the first sight of the file.
    ASSERT_TRUE(waitUntil([&] { return model->items().size() == 22u; }));
    std::fputs("seven b", growing);
    // The text may sit in the stream's buffer until here; closing flushes it, and the 7 bytes of
    // "seven b" reach the file.
    std::fclose(growing);
    ASSERT_TRUE(waitUntil([&] {
        const auto items = model->itemsFor({(layout.tray() / "growing.txt").string()});
        return items.size() == 1 && items[0].size == 7;
    }));
}

TEST_F(ShelfModelTest, FoldersAreMeasuredWithoutFollowingLinks) {
    fs::create_directories(layout.tray() / "photos" / "inner");
    writeFile(layout.tray() / "photos" / "a.jpg", std::string(3000, 'a'));
    writeFile(layout.tray() / "photos" / "inner" / "b.jpg", std::string(500, 'b'));
    // A measurement that followed this link would walk the whole file system. The exact total
    // below shows that neither the link's target nor the link itself is counted.
    fs::create_directory_symlink("/", layout.tray() / "photos" / "root");
    writeFile(layout.tray() / "note.txt", "12");
    auto model = makeModel();
    ASSERT_TRUE(waitUntil([&] {
        return model->items().size() == 2 && std::all_of(model->items().begin(), model->items().end(),
                                                         [](const ShelfItem& item) { return item.sizeIsKnown; });
    }));
    // 3000 and 500 bytes in the photos folder and its inner folder, plus 2 for note.txt. The wait
    // for sizeIsKnown comes first because an item can be listed before its size has been worked
    // out.
    EXPECT_EQ(model->totalSize(), 3502);
}

// A folder the watch sees arrive is measured like one there at start, while the rest stay as read.
TEST_F(ShelfModelTest, AFolderMovedInIsMeasured) {
    writeFile(layout.tray() / "note.txt", "12");
    auto model = makeModel();
    ASSERT_TRUE(waitUntil([&] { return model->items().size() == 1 && model->items().front().sizeIsKnown; }));
    // Built outside the tray and renamed in, so the folder arrives in one step with its contents
    // in place. The model can't count on seeing the inner files being written.
    const fs::path elsewhere = home.root() / "made elsewhere";
    fs::create_directories(elsewhere / "inner");
    writeFile(elsewhere / "a.txt", std::string(300, 'a'));
    writeFile(elsewhere / "inner" / "b.txt", std::string(40, 'b'));
    fs::rename(elsewhere, layout.tray() / "moved in");
    ASSERT_TRUE(waitUntil([&] {
        return model->items().size() == 2 && std::all_of(model->items().begin(), model->items().end(),
                                                         [](const ShelfItem& item) { return item.sizeIsKnown; });
    }));
    // 2 bytes for note.txt, 300 for a.txt and 40 for inner/b.txt.
    EXPECT_EQ(model->totalSize(), 342);
}

TEST_F(ShelfModelTest, DroppedFilesMoveOrCopyAndReserveTheirNamesWhileInFlight) {
    // The first move is held until the test has looked at the shelf in flight.
    std::atomic<bool> release{false};
    ShelfModel::Services services = ShelfModel::desktopServices();
    // Taken before the service is replaced, so the wrapper can still do the real move. It and
    // release are declared ahead of the model and so outlive it, which matters because the wrapper
    // holds them by reference.
    auto realMove = services.files.move;
    services.files.move = [&](const fs::path& from, const fs::path& to) {
        // The limit keeps a failed assertion from leaving the move spinning for good: once it
        // passes, the move goes ahead without release.
        const auto deadline = std::chrono::steady_clock::now() + patience(std::chrono::seconds(5));
        while (!release && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return realMove(from, to);
    };
    auto model = makeModel(std::move(services));
    writeFile(outside / "invoice.pdf", "first");
    // With this gesture the original leaves its folder; with {true, false} below it stays. The
    // call returns while the move is still held, so the move can't be running inside it.
    ASSERT_TRUE(model->accept(*filesDrop({outside / "invoice.pdf"}), ShelfIngestGesture{true, true}));
    // The name is held from the moment accept returns, before any file of that name is in the
    // tray. That is what the second drop has to steer clear of.
    EXPECT_EQ(model->ingesting(), std::vector<std::string>{"invoice.pdf"});
    EXPECT_TRUE(model->isIngesting());

    // A second drop of the same name while the first is on its way gets the next name.
    fs::create_directories(home.root() / "other");
    writeFile(home.root() / "other" / "invoice.pdf", "second");
    // This drop is a copy, so it doesn't pass through the held move and can finish first. It
    // becomes "invoice 2.pdf" though no invoice.pdf is on the shelf yet.
    ASSERT_TRUE(model->accept(*filesDrop({home.root() / "other" / "invoice.pdf"}), ShelfIngestGesture{true, false}));
    ASSERT_TRUE(hasItems(*model, {"invoice 2.pdf"}));
    EXPECT_EQ(model->ingesting(), std::vector<std::string>{"invoice.pdf"});
    release = true;
    ASSERT_TRUE(hasItems(*model, {"invoice.pdf", "invoice 2.pdf"}));
    EXPECT_TRUE(model->ingesting().empty());
    EXPECT_FALSE(fs::exists(outside / "invoice.pdf"));
    EXPECT_TRUE(fs::exists(home.root() / "other" / "invoice.pdf"));
    EXPECT_EQ(readFile(layout.tray() / "invoice 2.pdf"), "second");

    // Files already on the shelf are passed over without a word.
    EXPECT_FALSE(model->accept(*filesDrop({layout.tray() / "invoice.pdf"}), ShelfIngestGesture{true, true}));
    EXPECT_FALSE(model->lastError());
}

TEST_F(ShelfModelTest, AFailingFileIsNamedAndTheRestArrive) {
    auto model = makeModel();
    writeFile(outside / "good.txt", "good");
    // Accepted although one path doesn't exist: that failure turns up while the files are brought
    // in and is reported through lastError, and the good file after it still arrives.
    ASSERT_TRUE(model->accept(*filesDrop({outside / "missing.txt", outside / "good.txt"}), ShelfIngestGesture{}));
    ASSERT_TRUE(hasItems(*model, {"good.txt"}));
    ASSERT_TRUE(waitUntil([&] { return model->lastError().has_value(); }));
    EXPECT_EQ(*model->lastError(), "missing.txt couldn't go on the Shelf. " +
                                       PlainProblem::file(std::make_error_code(std::errc::no_such_file_or_directory)));
}

TEST_F(ShelfModelTest, PictureDataBecomesNewFilesUnderUniqueNames) {
    auto model = makeModel();
    ASSERT_TRUE(model->accept(*pictureDrop(), ShelfIngestGesture{}));
    ASSERT_TRUE(model->accept(*pictureDrop(), ShelfIngestGesture{}));
    ASSERT_TRUE(hasItems(*model, {"Dropped image.png", "Dropped image 2.png"}));
    // A PNG file begins with one non-letter byte followed by the letters PNG, hence the three
    // characters from position 1.
    EXPECT_EQ(readFile(layout.tray() / "Dropped image 2.png").substr(1, 3), "PNG");

    // A hint from the picture's address names it, made safe.
    auto hinted = pictureDrop();
    // The last part of the address decodes to "../.photo.jpeg". The step up and the leading dot
    // are dropped, and the ending follows the data, which is PNG, so the file is named photo.png.
    hinted->setUrls({QUrl(QStringLiteral("https://example.com/a/..%2F.photo.jpeg"))});
    ASSERT_TRUE(model->accept(*hinted, ShelfIngestGesture{}));
    // Checked without waiting: picture data is on disk by the time accept returns.
    EXPECT_TRUE(fs::exists(layout.tray() / "photo.png")) << namesOf(model->items()).size();

    auto unreadable = std::make_unique<QMimeData>();
    // Four bytes of a header make no picture, so the drop is refused at once with false.
    unreadable->setData(QStringLiteral("image/webp"), QByteArray("RIFF"));
    EXPECT_FALSE(model->accept(*unreadable, ShelfIngestGesture{}));
}

TEST_F(ShelfModelTest, AWorkspaceThatIsAFileRefusesDropsWithAPlainSentence) {
    fs::create_directories(layout.root);
    // A plain file sits where the workspace folder should be, so no folder can be made at or below
    // that path.
    writeFile(layout.workspace(), "in the way");
    auto model = makeModel();
    ASSERT_TRUE(model->lastError());
    // rfind with position 0 tests for a prefix. The rest of the sentence carries the cause and is
    // left open here.
    EXPECT_EQ(model->lastError()->rfind("The Shelf's folder couldn't be made, so nothing can go on it yet. ", 0), 0u);
    writeFile(outside / "a.txt", "a");
    EXPECT_FALSE(model->accept(*filesDrop({outside / "a.txt"}), ShelfIngestGesture{}));
    // The refused drop replaces the error from start, and the picture below replaces it again, so
    // lastError tells of the latest attempt.
    EXPECT_EQ(model->lastError()->rfind("That couldn't go on the Shelf. ", 0), 0u);
    EXPECT_FALSE(model->accept(*pictureDrop(), ShelfIngestGesture{}));
    EXPECT_EQ(model->lastError()->rfind("The picture couldn't go on the Shelf. ", 0), 0u);
}

TEST_F(ShelfModelTest, ConvertAndPerformNeedTheirWork) {
    auto model = makeModel();
    writeFile(outside / "photo.png", "x");
    auto drop = filesDrop({outside / "photo.png"});
    const PictureTarget target = PictureTarget::onePDF();
    const DropChoice choice{};
    // Until the work is set, convert and perform return false. The callback given to the refused
    // perform must not be kept for later either, which is why called is looked at again after a
    // run has really ended.
    EXPECT_FALSE(model->convert(*drop, target));
    bool called = false;
    EXPECT_FALSE(model->perform(*drop, choice, [&](const DropWorkResult&) { called = true; }));

    model->setDropBoxWork([](const std::vector<PictureInput>& inputs, const DropChoice&, const fs::path& tray,
                             const std::set<std::string>&) {
        DropWorkResult result;
        writeFile(tray / ("made from " + inputs.front().displayName()), "made");
        result.made = 1;
        // Reports one thing made and one failure in the same run, to show that a partly good
        // result still sets lastError and still reaches the callback.
        result.failures.push_back({"other.png", "It couldn't be read."});
        return result;
    });
    std::optional<DropWorkResult> done;
    ASSERT_TRUE(model->perform(*drop, choice, [&](const DropWorkResult& result) { done = result; }));
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    EXPECT_EQ(done->made, 1);
    EXPECT_TRUE(model->lastError().has_value());
    ASSERT_TRUE(hasItems(*model, {"made from photo.png"}));
    EXPECT_FALSE(called);

    model->setPictureConversion([](const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                   const fs::path& tray, const std::set<std::string>&) {
        for (const auto& input : inputs) writeFile(tray / (input.displayName() + ".webp"), "webp");
        return PictureConversionResult{target, 1, {{"other.png", PictureConversionResult::unreadable()}}};
    });
    ASSERT_TRUE(model->convert(*drop, target));
    ASSERT_TRUE(hasItems(*model, {"made from photo.png", "photo.png.webp"}));
    // The watch can show the new copy before the conversion has reported its end.
    const std::optional<std::string> expected =
        PictureConversionResult{target, 1, {{"other.png", PictureConversionResult::unreadable()}}}.message();
    EXPECT_TRUE(waitUntil([&] { return model->lastError() == expected; })) << model->lastError().value_or("none");

    // Picture data without a file reaches the work under its name once the app's reader reads it.
    auto data = pictureDrop();
    // This drop holds bytes and no file URL, so before an input reader is set there is nothing to
    // hand to the conversion, although the conversion itself is already in place.
    EXPECT_FALSE(model->convert(*data, target));
    model->setInputReader([](const QMimeData& dropped) {
        return std::vector<PictureInput>{
            PictureInput::ofData(dropped.data(QStringLiteral("image/png")).toStdString(), "Dropped image.png")};
    });
    ASSERT_TRUE(model->convert(*data, target));
    ASSERT_TRUE(hasItems(*model, {"Dropped image.png.webp", "made from photo.png", "photo.png.webp"}));
    // Passes an empty callback: a caller that doesn't want the result may leave it out, and the
    // work still runs.
    ASSERT_TRUE(model->perform(*data, choice, {}));
    ASSERT_TRUE(hasItems(
        *model, {"Dropped image.png.webp", "made from Dropped image.png", "made from photo.png", "photo.png.webp"}));
}

// A conversion holds its copies' names while it runs, as the conversion itself will choose them:
// unique against what the shelf holds, and left out of the shelf's list until it ends.
TEST_F(ShelfModelTest, AConversionHoldsItsCopiesNamesWhileItRuns) {
    auto model = makeModel();
    // Takes the name photo.png would get as a JPEG, so the conversion has to settle for "photo
    // 2.jpg", while map.png can become map.jpg.
    writeFile(layout.tray() / "photo.jpg", "already there");
    ASSERT_TRUE(hasItems(*model, {"photo.jpg"}));
    writeFile(outside / "photo.png", "x");
    writeFile(outside / "map.png", "y");
    std::atomic<bool> release{false};
    std::vector<std::string> chosen;
    model->setPictureConversion([&](const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                    const fs::path& tray, const std::set<std::string>& taken) {
        const auto deadline = std::chrono::steady_clock::now() + patience(std::chrono::seconds(5));
        while (!release && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        std::vector<std::string> shown;
        for (const auto& input : inputs) shown.push_back(input.displayName());
        // Chooses names from the taken set the model passes in. The result has to equal the names
        // the model already holds: if its own held names were counted as taken, the copies would
        // be numbered once more.
        chosen = PictureCopyNames::names(shown, target, taken);
        for (const auto& name : chosen) writeFile(tray / name, "copy");
        return PictureConversionResult{target, static_cast<long long>(chosen.size()), {}};
    });
    ASSERT_TRUE(model->convert(*filesDrop({outside / "photo.png", outside / "map.png"}),
                               PictureTarget::format(PictureFormat::jpeg)));
    // Read while the conversion is held by release, in the order the files were dropped.
    EXPECT_EQ(model->ingesting(), (std::vector<std::string>{"photo 2.jpg", "map.jpg"}));
    release = true;
    ASSERT_TRUE(hasItems(*model, {"map.jpg", "photo 2.jpg", "photo.jpg"}));
    EXPECT_TRUE(model->ingesting().empty());
    // The work writes chosen without a lock, so it is read here, after the list and the empty
    // ingesting names have shown that the run is over.
    EXPECT_EQ(chosen, (std::vector<std::string>{"photo 2.jpg", "map.jpg"}));
}

TEST_F(ShelfModelTest, WordsARunGatheredGoOnTheClipboardOnceItEnds) {
    ShelfModel::Services services = ShelfModel::desktopServices();
    std::vector<std::string> copied;
    services.copyText = [&](const std::string& text) { copied.push_back(text); };
    auto model = makeModel(std::move(services));
    writeFile(outside / "minutes.md", "x");
    auto drop = filesDrop({outside / "minutes.md"});
    // Held by reference so that one piece of work serves both runs. It is changed between them,
    // once the first has reported its end.
    bool withWords = true;
    model->setDropBoxWork([&withWords](const std::vector<PictureInput>&, const DropChoice&, const fs::path&,
                                       const std::set<std::string>&) {
        DropWorkResult result;
        if (withWords)
            result.text = "Agenda\n\nNotes";
        else
            result.failures.push_back({"minutes.md", DropWorkResult::noWords()});
        return result;
    });
    std::optional<DropWorkResult> done;
    ASSERT_TRUE(model->perform(*drop, DropChoice{}, [&](const DropWorkResult& result) { done = result; }));
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    EXPECT_EQ(copied, std::vector<std::string>{"Agenda\n\nNotes"});

    // A run that found no words leaves the clipboard alone.
    withWords = false;
    // Without the reset the next wait would pass at once on the first run's result, and the checks
    // would run before the second run had ended.
    done.reset();
    ASSERT_TRUE(model->perform(*drop, DropChoice{}, [&](const DropWorkResult& result) { done = result; }));
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    EXPECT_EQ(copied.size(), 1u);
    EXPECT_TRUE(model->lastError().has_value());
}

TEST_F(ShelfModelTest, ItemsLeaveForDownloadsAndTheTrash) {
    auto model = makeModel();
    writeFile(layout.tray() / "report.pdf", "newer");
    writeFile(layout.tray() / "old.txt", "old");
    // Already holds the name the shelf's report.pdf wants in Downloads, so the newcomer must
    // become "report 2.pdf" and leave this one untouched.
    writeFile(downloads / "report.pdf", "older");
    writeFile(outside / "elsewhere.txt", "not ours");
    ASSERT_TRUE(hasItems(*model, {"old.txt", "report.pdf"}));

    // Only the shelf's own files go out, links resolved.
    fs::create_symlink(outside / "elsewhere.txt", home.root() / "link.txt");
    auto drop = filesDrop({layout.tray() / "report.pdf", outside / "elsewhere.txt", home.root() / "link.txt"});
    // Of the three paths one is left: elsewhere.txt lies outside the tray, and link.txt leads
    // there once resolved.
    const auto owned = model->shelfURLs(*drop);
    ASSERT_EQ(owned, std::vector<std::string>{(layout.tray() / "report.pdf").string()});

    ASSERT_TRUE(model->moveOut(owned));
    ASSERT_TRUE(hasItems(*model, {"old.txt"}));
    // The item leaves the list before its file has necessarily arrived. An empty departing list
    // marks the end of the move, so the disk is read after it.
    ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
    EXPECT_EQ(readFile(downloads / "report 2.pdf"), "newer");
    EXPECT_EQ(readFile(downloads / "report.pdf"), "older");

    ASSERT_TRUE(model->recycle({(layout.tray() / "old.txt").string()}));
    ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
    ASSERT_TRUE(hasItems(*model, {}));
    EXPECT_FALSE(model->lastError());
    // The desktop's trash, as trash-cli reads it from the same XDG data folder.
    const ChildRun listed = ChildProcess::run("trash-list", {});
    // Asserted first, so that a trash-list that can't run shows up as such and not as a file
    // absent from the trash.
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_NE(listed.out.find((layout.tray() / "old.txt").string()), std::string::npos) << listed.out;
}

TEST_F(ShelfModelTest, AMovedFileGoesBackToTheFolderItCameFrom) {
    auto model = makeModel();
    writeFile(outside / "notes.txt", "moved");
    fs::create_directories(home.root() / "other");
    writeFile(home.root() / "other" / "copy.txt", "copied");
    ASSERT_TRUE(model->accept(*filesDrop({outside / "notes.txt"}), ShelfIngestGesture{true, true}));
    ASSERT_TRUE(model->accept(*filesDrop({home.root() / "other" / "copy.txt"}), ShelfIngestGesture{true, false}));
    ASSERT_TRUE(hasItems(*model, {"copy.txt", "notes.txt"}));
    // The names can be listed before the ingest has fully ended, so the origins are asked for
    // after this wait.
    ASSERT_TRUE(waitUntil([&] { return !model->isIngesting(); }));
    const auto moved = model->itemsFor({(layout.tray() / "notes.txt").string()});
    const auto copied = model->itemsFor({(layout.tray() / "copy.txt").string()});
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(model->origin(moved[0]), outside / "notes.txt");
    EXPECT_EQ(model->origin(copied[0]), std::nullopt) << "a copy's original never left";
    // Items with no known origin can't be put back, and the call says so with false instead of
    // starting anything.
    EXPECT_FALSE(model->putBack(copied));

    // Something new took the old name meanwhile: the file comes back beside it, replacing nothing.
    writeFile(outside / "notes.txt", "newer");
    ASSERT_TRUE(model->putBack(moved));
    ASSERT_TRUE(hasItems(*model, {"copy.txt"}));
    ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
    EXPECT_EQ(readFile(outside / "notes 2.txt"), "moved");
    EXPECT_EQ(readFile(outside / "notes.txt"), "newer");
    EXPECT_FALSE(model->lastError());
}

TEST_F(ShelfModelTest, PuttingBackIntoAFolderThatWentSaysSoAndKeepsTheFile) {
    auto model = makeModel();
    fs::create_directories(outside / "gone");
    writeFile(outside / "gone" / "a.txt", "data");
    ASSERT_TRUE(model->accept(*filesDrop({outside / "gone" / "a.txt"}), ShelfIngestGesture{true, true}));
    ASSERT_TRUE(hasItems(*model, {"a.txt"}));
    ASSERT_TRUE(waitUntil([&] { return !model->isIngesting(); }));
    // The move has emptied this folder already, so removing it loses no data; it takes away the
    // place a.txt would return to.
    fs::remove_all(outside / "gone");
    // Still returns true, since the origin is known. That the folder has gone is found out when
    // the move is tried, hence the wait for lastError.
    ASSERT_TRUE(model->putBack(model->itemsFor({(layout.tray() / "a.txt").string()})));
    ASSERT_TRUE(waitUntil([&] { return model->lastError().has_value(); }));
    // Names the folder by its last part, not by its whole path.
    EXPECT_EQ(*model->lastError(), "gone is no longer there, so nothing could go back to it.");
    // The item may be off the list while it is departing; after the failure it has to be listed
    // again with its file unharmed.
    ASSERT_TRUE(hasItems(*model, {"a.txt"}));
    EXPECT_EQ(readFile(layout.tray() / "a.txt"), "data");
}

TEST_F(ShelfModelTest, WhereAMovedFileCameFromOutlivesARestart) {
    fs::create_directories(outside / "Documents");
    writeFile(outside / "Documents" / "plan.txt", "moved");
    {
        auto model = makeModel();
        // The shelf holds a plan.txt already: the new one lands as "plan 2.txt".
        writeFile(layout.tray() / "plan.txt", "older");
        // Reads the tray at once instead of waiting for the watch, so plan.txt is known to be
        // taken when the drop below picks its name.
        model->reload();
        ASSERT_TRUE(model->accept(*filesDrop({outside / "Documents" / "plan.txt"}), ShelfIngestGesture{true, true}));
        ASSERT_TRUE(hasItems(*model, {"plan 2.txt", "plan.txt"}));
        ASSERT_TRUE(waitUntil([&] { return !model->isIngesting(); }));
    }
    // The first model has been destroyed with its block, so what this one knows of origins was
    // read from the tray.
    auto model = makeModel();
    ASSERT_TRUE(hasItems(*model, {"plan 2.txt", "plan.txt"}));
    const auto moved = model->itemsFor({(layout.tray() / "plan 2.txt").string()});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(model->origin(moved[0]), outside / "Documents" / "plan.txt");
    // The older plan.txt was never dropped. It must not inherit the origin of the file that landed
    // as "plan 2.txt", though that origin ends in plan.txt.
    EXPECT_EQ(model->origin(model->itemsFor({(layout.tray() / "plan.txt").string()}).at(0)), std::nullopt);
    EXPECT_TRUE(model->undoableDrop().empty()) << "Undo belongs to the moment after the drop, not to a restart";

    // It goes back under the name it had there, not the one the shelf gave it.
    ASSERT_TRUE(model->putBack(moved));
    ASSERT_TRUE(hasItems(*model, {"plan.txt"}));
    ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
    EXPECT_EQ(readFile(outside / "Documents" / "plan.txt"), "moved");
    EXPECT_FALSE(fs::exists(outside / "Documents" / "plan 2.txt"));
    EXPECT_FALSE(model->lastError());
    // What went back is no longer kept: a third start knows no origin for it.
    EXPECT_EQ(ShelfOrigins::read(layout.tray()), (std::map<std::string, fs::path>{}));
}

TEST_F(ShelfModelTest, AShelfFromBeforeOriginsWereKeptReadsAsBefore) {
    fs::create_directories(layout.tray());
    writeFile(layout.tray() / "old.txt", "kept");
    auto model = makeModel();
    ASSERT_TRUE(hasItems(*model, {"old.txt"}));
    const auto items = model->itemsFor({(layout.tray() / "old.txt").string()});
    EXPECT_EQ(model->origin(items.at(0)), std::nullopt);
    EXPECT_FALSE(model->putBack(items));
    EXPECT_FALSE(fs::exists(layout.tray() / ".corvane-shelf.json")) << "nothing to keep, nothing written";
}

TEST_F(ShelfModelTest, AnOriginKeptForAnItemThatLeftMeanwhileIsDropped) {
    fs::create_directories(layout.tray());
    writeFile(layout.tray() / "here.txt", "here");
    // Stored before a model exists, as an earlier run would leave it: one entry for a file still
    // in the tray and one for a file that isn't.
    ASSERT_TRUE(
        ShelfOrigins::store(layout.tray(), {{"here.txt", outside / "here.txt"}, {"gone.txt", outside / "gone.txt"}}));
    auto model = makeModel();
    ASSERT_TRUE(hasItems(*model, {"here.txt"}));
    EXPECT_EQ(model->origin(model->items().front()), outside / "here.txt");
    // Reads the stored origins back from disk: start has dropped the entry for gone.txt there too,
    // not just in memory.
    EXPECT_EQ(ShelfOrigins::read(layout.tray()), (std::map<std::string, fs::path>{{"here.txt", outside / "here.txt"}}));
}

TEST_F(ShelfModelTest, UndoRightAfterADropReturnsWhatItMoved) {
    auto model = makeModel();
    writeFile(outside / "a.txt", "a");
    writeFile(outside / "b.txt", "b");
    ASSERT_TRUE(model->accept(*filesDrop({outside / "a.txt", outside / "b.txt"}), ShelfIngestGesture{true, true}));
    ASSERT_TRUE(waitUntil([&] { return !model->isIngesting(); }));
    ASSERT_TRUE(hasItems(*model, {"a.txt", "b.txt"}));
    EXPECT_EQ(model->undoableDrop(), (std::vector<std::string>{"a.txt", "b.txt"}));
    ASSERT_TRUE(model->undoDrop());
    // The offer is used up by the call itself, before the files have finished going back, so a
    // second undo can't start on the same drop.
    EXPECT_TRUE(model->undoableDrop().empty());
    ASSERT_TRUE(hasItems(*model, {}));
    ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
    EXPECT_EQ(readFile(outside / "a.txt"), "a");
    EXPECT_EQ(readFile(outside / "b.txt"), "b");
    EXPECT_FALSE(model->undoDrop()) << "once undone there is nothing left to undo";
}

TEST_F(ShelfModelTest, ACopiedDropOffersNoUndoAndTheOfferEnds) {
    auto model = makeModel();
    writeFile(outside / "copy.txt", "c");
    ASSERT_TRUE(model->accept(*filesDrop({outside / "copy.txt"}), ShelfIngestGesture{true, false}));
    ASSERT_TRUE(waitUntil([&] { return !model->isIngesting(); }));
    EXPECT_TRUE(model->undoableDrop().empty());
    EXPECT_FALSE(model->undoDrop());

    writeFile(outside / "moved.txt", "m");
    ASSERT_TRUE(model->accept(*filesDrop({outside / "moved.txt"}), ShelfIngestGesture{true, true}));
    ASSERT_TRUE(waitUntil([&] { return !model->undoableDrop().empty(); }));
    // One unit short of the window the offer still stands; at exactly the window it is over, so
    // the end is not part of the offer.
    clock.advance(ShelfModel::kUndoWindow - 1);
    EXPECT_FALSE(model->undoableDrop().empty());
    clock.advance(1);
    EXPECT_TRUE(model->undoableDrop().empty()) << "the offer lasts only a while after the drop";
    EXPECT_EQ(model->origin(model->itemsFor({(layout.tray() / "moved.txt").string()}).at(0)), outside / "moved.txt")
        << "Put back still knows the way";

    // An item that leaves the shelf ends the offer too.
    writeFile(outside / "next.txt", "n");
    ASSERT_TRUE(model->accept(*filesDrop({outside / "next.txt"}), ShelfIngestGesture{true, true}));
    ASSERT_TRUE(waitUntil([&] { return !model->undoableDrop().empty(); }));
    fs::remove(layout.tray() / "next.txt");
    // Reload notices the removed file straight away, so the check below needs no wait for the
    // watch.
    model->reload();
    EXPECT_TRUE(model->undoableDrop().empty());
}

TEST_F(ShelfModelTest, UndoIntoAFolderThatWentOrNowHoldsThatName) {
    struct Case {
        const char* what;
        bool removeFolder;
        bool takeName;
    };
    for (const Case& c : {Case{"the folder went", true, false}, Case{"the name was taken", false, true}}) {
        SCOPED_TRACE(c.what);
        // Clears the tray with its stored origins, because the first case ends with a failed undo
        // that leaves x.txt and its origin behind.
        fs::remove_all(layout.tray());
        fs::remove_all(outside / "from");
        auto model = makeModel();
        fs::create_directories(outside / "from");
        writeFile(outside / "from" / "x.txt", "dropped");
        ASSERT_TRUE(model->accept(*filesDrop({outside / "from" / "x.txt"}), ShelfIngestGesture{true, true}));
        ASSERT_TRUE(waitUntil([&] { return !model->undoableDrop().empty(); }));
        if (c.removeFolder) fs::remove_all(outside / "from");
        if (c.takeName) writeFile(outside / "from" / "x.txt", "new");
        // True in both cases: the undo starts either way, and what became of the folder shows in
        // the error or in the name the file returns under.
        ASSERT_TRUE(model->undoDrop());
        ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
        if (c.removeFolder) {
            ASSERT_TRUE(waitUntil([&] { return model->lastError().has_value(); }));
            EXPECT_EQ(*model->lastError(), "from is no longer there, so nothing could go back to it.");
            ASSERT_TRUE(hasItems(*model, {"x.txt"}));
            EXPECT_EQ(readFile(layout.tray() / "x.txt"), "dropped");
            EXPECT_EQ(model->origin(model->items().front()), outside / "from" / "x.txt")
                << "a failed undo leaves the way back for later";
            EXPECT_EQ(ShelfOrigins::read(layout.tray()).count("x.txt"), 1u);
        } else {
            ASSERT_TRUE(hasItems(*model, {}));
            EXPECT_EQ(readFile(outside / "from" / "x.txt"), "new");
            // The returning file gives way to the new x.txt and takes the next free name beside
            // it.
            EXPECT_EQ(readFile(outside / "from" / "x 2.txt"), "dropped");
            EXPECT_FALSE(model->lastError());
        }
    }
}

TEST_F(ShelfModelTest, TheFileManagersCopiedFilesAreCopiedIn) {
    std::vector<fs::path> copied;
    ShelfModel::Services services = ShelfModel::desktopServices();
    // Looks at copied anew at each call, so the test can go from an empty clipboard to one file
    // without building another model.
    services.copiedFiles = [&] { return copied; };
    auto model = makeModel(std::move(services));
    model->addFileManagerSelection();
    EXPECT_EQ(model->lastError(), "Nothing is selected in the file manager.");

    writeFile(outside / "a.txt", "a");
    copied = {outside / "a.txt"};
    model->addFileManagerSelection();
    ASSERT_TRUE(hasItems(*model, {"a.txt"}));
    EXPECT_TRUE(fs::exists(outside / "a.txt"));
    // The successful copy has also cleared the error left by the empty attempt.
    EXPECT_FALSE(model->lastError());
}

TEST_F(ShelfModelTest, DragOutOutcomes) {
    auto model = makeModel();
    writeFile(layout.tray() / "kept.txt", "k");
    writeFile(layout.tray() / "copied.txt", "c");
    writeFile(layout.tray() / "moved.txt", "m");
    ASSERT_TRUE(hasItems(*model, {"copied.txt", "kept.txt", "moved.txt"}));

    // A copy leaves the shelf as it was.
    model->finishedDragOut({layout.tray() / "kept.txt"}, {ShelfDragOperation::copy});
    EXPECT_TRUE(model->departing().empty());

    // A move the receiver really made: the file is gone, nothing goes to the Trash.
    fs::rename(layout.tray() / "moved.txt", outside / "moved.txt");
    model->finishedDragOut({layout.tray() / "moved.txt"}, {ShelfDragOperation::move});
    // A move that only copied: the shelf takes its own file away, into the Trash.
    model->finishedDragOut({layout.tray() / "copied.txt"}, {ShelfDragOperation::move});
    // Both names are listed at once, in the order of the calls, even moved.txt, whose file has
    // already gone. The shelf hides them while their fate is open.
    EXPECT_EQ(model->departing(), (std::vector<std::string>{"moved.txt", "copied.txt"}));
    ASSERT_TRUE(hasItems(*model, {"kept.txt"}));
    // The receiver has half a second of the island's clock to let go; until then nothing moves.
    clock.advance(0.49);
    // Lets work that is already due run, so that a file taken away too early would show in the
    // checks that follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->departing().size(), 2u);
    EXPECT_TRUE(fs::exists(layout.tray() / "copied.txt"));
    // 0.49 and 0.01 make the full 0.5, and the wait is over at exactly that point.
    clock.advance(0.01);
    ASSERT_TRUE(waitUntil([&] { return model->departing().empty(); }));
    ASSERT_TRUE(hasItems(*model, {"kept.txt"}));
    EXPECT_FALSE(fs::exists(layout.tray() / "copied.txt"));
    const ChildRun listed = ChildProcess::run("trash-list", {});
    EXPECT_NE(listed.out.find((layout.tray() / "copied.txt").string()), std::string::npos) << listed.out;
    // The receiver took moved.txt itself, so finding it in the trash would mean the shelf had
    // acted on a file that was no longer its own.
    EXPECT_EQ(listed.out.find("moved.txt"), std::string::npos) << listed.out;
}

TEST_F(ShelfModelTest, SelectionFollowsTheItems) {
    writeFile(layout.tray() / "a.txt", "a");
    writeFile(layout.tray() / "b.txt", "b");
    auto model = makeModel();
    // Needs no wait, because start has read the folder before makeModel returns.
    ASSERT_EQ(model->items().size(), 2u);
    int notices = 0;
    QObject::connect(model.get(), &ShelfModel::selectionChanged, [&] { ++notices; });
    // Copies, not references: the list changes below, while first and second are still needed for
    // their paths.
    const ShelfItem first = model->items()[0], second = model->items()[1];
    model->press(first, ShelfSelection::Modifier::none);
    // Extends from the item pressed first to this one, so both are selected.
    model->press(second, ShelfSelection::Modifier::extend);
    EXPECT_EQ(model->selection().selected.size(), 2u);
    // Asking for the targets of an item inside the selection gives the whole selection, here both
    // files, and not just the item asked about.
    const auto targets =
        model->itemsFor(model->selection().targets(first.path.string(), {first.path.string(), second.path.string()}));
    EXPECT_EQ(targets.size(), 2u);

    // An item that leaves the folder leaves the selection.
    fs::remove(second.path);
    ASSERT_TRUE(waitUntil([&] { return model->selection().selected.size() == 1; }));
    EXPECT_TRUE(model->selection().contains(first.path.string()));
    const int before = notices;
    model->clearSelection();
    // The second call finds nothing to clear and must stay silent, so the two calls together add
    // exactly one notice.
    model->clearSelection();
    EXPECT_EQ(notices, before + 1);
    // The anchor goes along with the selection, so a later extend can't reach back to an item
    // chosen before the clearing.
    EXPECT_FALSE(model->selection().anchor);
}
