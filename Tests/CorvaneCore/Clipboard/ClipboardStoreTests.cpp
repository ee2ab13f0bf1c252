/*
 * Runs the clipboard store against real files in a temporary home: saving and loading the history,
 * setting damaged files aside, and the upkeep of the picture folder beside it. Most of the care
 * goes into what must not be lost. Pruning removes nothing until load() has read a history, or
 * found that there is none, and it spares pictures that a set-aside copy names. The order of
 * load(), save() and pruneOrphanedImages() in these tests is therefore part of what they check.
 * The jq and stat programs are used to judge the results independently of the store's own reader.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneCore/Clipboard/ClipboardTestItems.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

std::string lowercased(std::string text) {
    // std::tolower is undefined for negative values, and the bytes of UTF-8 text are negative
    // where char is signed; the cast keeps them in range.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string uppercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Gives each test a state folder of its own and points CORVANE_STATE_HOME at it, so that
// defaultFilePath() leads there and not to the person's own history. Helpers that build a history
// or question the file with jq live here as well.
class ClipboardStoreTest : public IsolatedTest {
protected:
    void SetUp() override {
        // Two levels that do not exist yet, so the store has to create the parents too.
        state = home.root() / "state" / "deeper";
        home.setEnv("CORVANE_STATE_HOME", state.string());
    }

    // A text, a picture (its file written through the store) and a file reference.
    ClipboardHistory threeKinds(const ClipboardStore& store) {
        // The text is awkward on purpose: letters outside ASCII, a line break, quotes and a slash
        // all need care in JSON, and the time has a fraction finer than a millisecond.
        ClipboardItem text = textItem(RandomIdentifier::uuid(), "Grüße\n\"quoted\" / slash", 1700000000.1234567);
        text.sourceAppId = "org.gnome.TextEditor";
        text.sourceAppName = "Text Editor";
        text.copyCount = 3;
        const std::string png = "\x89PNG\r\n\x1a\n-bytes";
        ClipboardItem picture = imageItem(RandomIdentifier::uuid(), store.writeImage(png, "png"), 1700000001, true);
        picture.fingerprint = ClipboardItem::imageFingerprint(png);
        ClipboardItem file = fileItem(RandomIdentifier::uuid(), "/home/p/Report.pdf", 1700000002);
        // The history puts pinned items first and then the newest, whatever order they are given
        // in. The picture is pinned and becomes items[0], the file reference items[1] and the
        // older text items[2]; the tests below count on these places.
        return ClipboardHistory({text, picture, file});
    }

    // The file goes last, after the options and the filter. A failing jq is reported with its
    // error text, and the output is returned all the same. EXPECT is used because the ASSERT
    // macros work only in functions that return void.
    std::string jq(const std::vector<std::string>& arguments, const fs::path& file) {
        std::vector<std::string> all = arguments;
        all.push_back(file.string());
        const ChildRun run = ChildProcess::run("jq", all);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return run.out;
    }

    fs::path state;
};

TEST_F(ClipboardStoreTest, DefaultPlaceIsTheStateFolder) {
    EXPECT_EQ(ClipboardStore::defaultFilePath(), state / "clipboard.json");
    ClipboardStore store(ClipboardStore::defaultFilePath());
    EXPECT_EQ(store.imagesPath(), state / "clipboard-images");
    EXPECT_EQ(store.displayFileName(), "clipboard.json");
    EXPECT_EQ(store.displayImagesName(), "clipboard-images");
    // The home folder is shortened to a tilde for display.
    EXPECT_EQ(store.displayDirectory(), "~/state/deeper");
    // Without the variable the path falls back to the data folder under the home.
    home.setEnv("CORVANE_STATE_HOME", std::nullopt);
    EXPECT_EQ(ClipboardStore::defaultFilePath(), home.root() / ".local/share/Corvane/clipboard.json");
    // Asking for paths must not create anything on disk.
    EXPECT_FALSE(fs::exists(state));
}

TEST_F(ClipboardStoreTest, SavedFileIsPrivateCompactSortedAndReadBySeparateTools) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const ClipboardHistory history = threeKinds(store);
    store.save(history);

    for (const fs::path& folder : {state, store.imagesPath()}) {
        const ChildRun stat = ChildProcess::run("stat", {"-c", "%a", folder.string()});
        EXPECT_EQ(stat.out, "700\n") << folder;
    }
    // items[0] is the picture, so its imageFile() has a value to dereference.
    for (const fs::path& file : {store.filePath(), store.imagePath(*history.items[0].imageFile())}) {
        const ChildRun stat = ChildProcess::run("stat", {"-c", "%a", file.string()});
        EXPECT_EQ(stat.out, "600\n") << file;
    }

    const std::string text = readFile(store.filePath());
    // No space or line break outside strings: every space in the file is inside the two strings
    // that hold one.
    std::string outside;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A quote after a backslash belongs to the string and does not end it. Looking back one
        // byte is enough here because no string in this file ends in a backslash.
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) inString = !inString;
        if (!inString) outside += text[i];
    }
    EXPECT_EQ(outside.find_first_of(" \n\t\r"), std::string::npos) << text;
    // The literal is split because a hex escape takes in every hex digit that follows: with the
    // "e" joined on, \x9Fe would be read as one escape.
    EXPECT_NE(text.find("Gr\xC3\xBC\xC3\x9F"
                        "e"),
              std::string::npos);
    EXPECT_EQ(jq({"-c", "keys_unsorted", "--"}, store.filePath()), "[\"items\"]\n");
    // keys_unsorted gives the keys as they stand in the file and keys gives them sorted, so they
    // are equal only if the file was written in sorted order.
    EXPECT_EQ(jq({"-c", ".items[] | keys_unsorted == keys"}, store.filePath()), "true\ntrue\ntrue\n");
    EXPECT_EQ(jq({"-c", ".items[].payload | keys_unsorted"}, store.filePath()),
              "[\"image\"]\n[\"file\"]\n[\"text\"]\n");
    const std::string payloads = jq({"-c", ".items[].payload"}, store.filePath());
    EXPECT_EQ(payloads,
              "{\"image\":{\"file\":\"" + *history.items[0].imageFile() +
                  "\",\"height\":800,\"width\":1280}}\n{\"file\":{\"path\":\"/home/p/Report.pdf\"}}\n{\"text\":{\"_0\":"
                  "\"Grüße\\n\\\"quoted\\\" / slash\"}}\n");
    // An optional field that is empty is left out and not written as null, so only the text, which
    // has a source, carries the key.
    EXPECT_EQ(jq({"-c", "[.items[] | has(\"sourceBundleID\")]"}, store.filePath()), "[false,false,true]\n");

    EXPECT_EQ(store.load(), history);
    // Rounding to whole milliseconds would turn .1234567 into .123, which is off by about 0.00046
    // and far outside this tolerance.
    EXPECT_NEAR(store.load().items[2].copiedAt.secondsSince1970, 1700000000.1234567, 1e-6);
}

TEST_F(ClipboardStoreTest, ACopyEditedElsewhereLoadsTheSameItems) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    ClipboardHistory history = threeKinds(store);
    // The edit below sets the sources to null. They are emptied here first, since a null is
    // expected to read back as no source at all.
    for (ClipboardItem& item : history.items) {
        item.sourceAppId.reset();
        item.sourceAppName.reset();
    }
    store.save(history);
    // The edit changes what must not matter: identifiers in lower case, nulls for absent fields,
    // unknown keys at each level, and the white space jq adds when it is not asked for compact
    // output.
    const std::string edited =
        jq({".extra = 1 | .items |= map(.id |= ascii_downcase | .sourceBundleID = null | .sourceAppName = null | "
            ".another = {\"x\": [1]} | .payload[] += {\"unknown\": true})"},
           store.filePath());
    writeFile(store.filePath(), edited);
    // Proves that the edit reached the file; otherwise the load below would show nothing.
    EXPECT_NE(edited.find(lowercased(history.items[0].id)), std::string::npos);
    EXPECT_EQ(store.load(), history);
}

// A copy of several files is stored as one item whose first path stands where a lone file's does,
// the others beside it in their order; it reads back the same.
TEST_F(ClipboardStoreTest, ACopyOfSeveralFilesIsOneItemAndReadsBack) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const std::vector<std::string> paths{"/home/p/a.txt", "/home/p/b c.txt", "/home/p/ü.png"};
    ClipboardItem files = test::fileItem(RandomIdentifier::uuid(), paths.front(), 1700000003);
    files.payload = ClipboardItem::File{paths[0], {paths[1], paths[2]}};
    // Taken over all three paths, so copying a.txt alone is a different item from copying it with
    // the others.
    files.fingerprint = ClipboardItem::filesFingerprint(paths);
    ClipboardHistory history;
    // The items are set directly and not through the constructor that puts them in order, so they
    // are listed newest first here.
    history.items = {files, test::fileItem(RandomIdentifier::uuid(), "/home/p/alone.pdf", 1700000002)};
    store.save(history);
    // The key for further paths is left out when there are none, so a lone file keeps its plain
    // form.
    EXPECT_EQ(jq({"-c", ".items[].payload"}, store.filePath()),
              "{\"file\":{\"morePaths\":[\"/home/p/b c.txt\",\"/home/p/ü.png\"],\"path\":\"/home/p/a.txt\"}}\n"
              "{\"file\":{\"path\":\"/home/p/alone.pdf\"}}\n");
    EXPECT_EQ(store.load(), history);
    EXPECT_EQ(store.load().items[0].filePaths(), paths);
    EXPECT_NE(files.fingerprint, ClipboardItem::fileFingerprint(paths.front()));
    // A list of one path must give the fingerprint of a lone file, or the same copy would count as
    // two different items depending on the function used.
    EXPECT_EQ(ClipboardItem::filesFingerprint({paths.front()}), ClipboardItem::fileFingerprint(paths.front()));
}

TEST_F(ClipboardStoreTest, AFileFromAnEarlierVersionReadsAndWritesBackUnchanged) {
    // As earlier versions wrote it: every kind of item, pinned ones first and then the newest, the
    // source under its old key, slashes escaped.
    const std::string earlier =
        R"({"items":[{"copiedAt":1700000001000,"copyCount":1,"fingerprint":"i:def","id":)"
        R"("7C9E6679-7425-40DE-944B-E07FC1F90AE7","payload":{"image":{"file":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8.png","height":20,"width":40}},)"
        R"("pinned":true},{"copiedAt":1700000002000,"copyCount":1,"fingerprint":"f:0a1","id":)"
        R"("E4EAAAF2-D142-11E1-B3E4-080027620CDD","payload":{"file":{"path":"\/home\/p\/Report.pdf"}},)"
        R"("pinned":false,"sourceBundleID":"org.gnome.Nautilus"},{"copiedAt":1700000000123,"copyCount":3,)"
        R"("fingerprint":"t:abc","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","payload":{"text":{"_0":"Grüße"}},)"
        R"("pinned":false,"sourceAppName":"KeePassXC","sourceBundleID":"org.keepassxc.KeePassXC"}]})";
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    fs::create_directories(store.imagesPath());
    // The picture has to exist on disk, because load() drops a picture item whose file is missing.
    writeFile(store.imagePath("6BA7B810-9DAD-11D1-80B4-00C04FD430C8.png"), "\x89PNG\r\n\x1a\n-bytes");
    writeFile(store.filePath(), earlier);
    const ClipboardHistory history = store.load();
    ASSERT_EQ(history.items.size(), 3u);
    EXPECT_EQ(history.items[0].imageFile(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8.png");
    EXPECT_EQ(history.items[1].filePath(), "/home/p/Report.pdf");
    EXPECT_EQ(history.items[2].sourceAppId, "org.keepassxc.KeePassXC");
    store.save(history);
    // Compared byte for byte, so key order, whole-number times and the escaped slashes all have to
    // come out as they went in.
    EXPECT_EQ(readFile(store.filePath()), earlier);
}

// The one picture item's file name.
std::string pictureOf(const ClipboardHistory& history) {
    for (const auto& item : history.items)
        if (auto file = item.imageFile()) return *file;
    // ADD_FAILURE and not FAIL, which returns without a value and so does not compile in a
    // function that returns a string.
    ADD_FAILURE() << "no picture item";
    return {};
}

// Every file beside the history named "<name>.unreadable-…", with its bytes.
std::vector<std::string> asideCopies(const ClipboardStore& store) {
    // A folder is listed in no particular order, so callers search or count these copies and do
    // not rely on their places.
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(store.filePath().parent_path()))
        if (entry.path().filename().string().rfind("clipboard.json.unreadable-", 0) == 0)
            copies.push_back(readFile(entry.path()));
    return copies;
}

TEST_F(ClipboardStoreTest, ACorruptFileIsSetAsideWholeAndItsPicturesStay) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const ClipboardHistory history = threeKinds(store);
    store.save(history);
    const std::string good = readFile(store.filePath());
    const std::string picture = pictureOf(history);
    struct Row {
        const char* name;
        std::vector<std::string> filter;
    };
    // Each filter breaks one thing in an otherwise good history. A single bad item is enough to
    // condemn the whole file: nothing is loaded from it, so no item is dropped unnoticed.
    const Row rows[] = {
        {"two payload keys", {".items[0].payload.file = {\"path\": \"/x\"}"}},
        {"no payload key", {".items[1].payload = {\"other\": {}}"}},
        {"the second item without pinned", {"del(.items[1].pinned)"}},
        {"an id that is no UUID", {".items[2].id = \"not-a-uuid\""}},
        {"a count of the wrong type", {".items[0].copyCount = \"3\""}},
        {"no items", {"del(.items)"}},
    };
    std::vector<std::string> broken;
    for (const Row& row : rows) {
        // The good file is put back before each filter, as jq reads it from disk and each row
        // should hold its own damage only.
        writeFile(store.filePath(), good);
        broken.push_back(jq(row.filter, store.filePath()));
    }
    broken.push_back(good.substr(0, good.size() / 2));          // cut in half
    // The compact file ends in "]}" with no line break after it. Taking two bytes off and adding
    // ",]}" leaves a comma after the last item.
    broken.push_back(good.substr(0, good.size() - 2) + ",]}");  // a trailing comma
    for (const std::string& bytes : broken) {
        SCOPED_TRACE(bytes);
        writeFile(store.filePath(), bytes);
        // Has to exist before load() so that it catches the lines logged there.
        LogCapture log;
        EXPECT_TRUE(store.load().items.empty());
        // An empty result alone does not tell a damaged history from none at all; this flag does,
        // and it holds the pruning back below.
        EXPECT_FALSE(store.historyWasRead());
        EXPECT_FALSE(fs::exists(store.filePath()));
        const auto copies = asideCopies(store);
        EXPECT_NE(std::find(copies.begin(), copies.end(), bytes), copies.end());
        // The launch prunes with an empty history: the pictures the broken file names stay.
        EXPECT_EQ(store.pruneOrphanedImages({}), 0);
        EXPECT_TRUE(fs::exists(store.imagePath(picture)));
        // The log may mention the trouble but must not give away the path of the state folder.
        for (const auto& line : log.lines()) EXPECT_EQ(line.message.find(state.string()), std::string::npos);
    }
    // The next save starts a new file; the aside copies are never written over.
    const size_t before = asideCopies(store).size();
    store.save(ClipboardHistory{});
    EXPECT_EQ(asideCopies(store).size(), before);
    store.save(history);
    EXPECT_EQ(store.load(), history);
    EXPECT_TRUE(store.historyWasRead());
}

TEST_F(ClipboardStoreTest, PicturesAnAsideCopyNamesOutliveTheNextLaunches) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const ClipboardHistory history = threeKinds(store);
    const std::string named = pictureOf(history);
    store.save(history);
    const std::string good = readFile(store.filePath());
    // A picture that no history names, in either case, is still the upkeep's to remove.
    const std::string orphan = store.writeImage("orphan", "png");

    // The damaged file goes aside at one launch, the next copy saves a history of its own, and
    // the launch after that reads it whole: the pictures the aside copy names must stay.
    writeFile(store.filePath(), good.substr(0, good.size() - 2) + ",]}");
    EXPECT_TRUE(store.load().items.empty());
    ASSERT_EQ(asideCopies(store).size(), 1u);
    const ClipboardHistory next({textItem(RandomIdentifier::uuid(), "after", 1700000100)});
    store.save(next);
    EXPECT_EQ(store.load(), next);
    ASSERT_TRUE(store.historyWasRead());
    // The orphan is not in the set, which is what lets the next line remove exactly one picture.
    EXPECT_EQ(store.picturesNamedAside(), std::set<std::string>{named});
    EXPECT_EQ(store.pruneOrphanedImages(next.referencedImageFiles()), 1);
    EXPECT_TRUE(fs::exists(store.imagePath(named)));
    EXPECT_FALSE(fs::exists(store.imagePath(orphan)));
    // Clearing everything the history shows leaves them too.
    const std::string shown = store.writeImage("shown", "png");
    store.deleteAllImages();
    EXPECT_TRUE(fs::exists(store.imagePath(named)));
    EXPECT_FALSE(fs::exists(store.imagePath(shown)));

    // A name written in lower case in the aside copy holds the same picture.
    for (const auto& entry : fs::directory_iterator(state))
        if (entry.path().filename().string().starts_with("clipboard.json.unreadable-"))
            writeFile(entry.path(), "{\"items\":[{\"file\":\"" + lowercased(named.substr(0, 36)) + ".png\"");
    (void)store.load();
    // The text just written is cut off and is no valid JSON, yet the name in it still counts:
    // names are found by searching the bytes. The file on disk is named in upper case and the copy
    // in lower case, so the match must ignore case.
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);
    EXPECT_TRUE(fs::exists(store.imagePath(named)));

    // An aside copy that cannot be searched (here a FIFO under the aside name) may name anything:
    // nothing is pruned while it is there.
    const fs::path fifo = state / "clipboard.json.unreadable-20260101-000000";
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a store that
    // opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string another = store.writeImage("another", "png");
    (void)store.load();
    EXPECT_FALSE(store.picturesNamedAsideKnown());
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);
    // Clearing everything is held back as well while the names are not known.
    store.deleteAllImages();
    EXPECT_TRUE(fs::exists(store.imagePath(another)));
    fs::remove(fifo);

    // Once the person removes the aside copy, the picture is an orphan like any other.
    for (const auto& entry : fs::directory_iterator(state))
        if (entry.path().filename().string().starts_with("clipboard.json.unreadable-")) fs::remove(entry.path());
    (void)store.load();
    EXPECT_TRUE(store.picturesNamedAside().empty());
    // The two are the picture once named aside and "another". The first orphan and "shown" were
    // removed further up.
    EXPECT_EQ(store.pruneOrphanedImages({}), 2);
    EXPECT_FALSE(fs::exists(store.imagePath(named)));
    EXPECT_FALSE(fs::exists(store.imagePath(another)));
}

TEST_F(ClipboardStoreTest, AFileThatCannotBeReadKeepsItsPicturesAndIsLeftAlone) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    // Nothing is saved yet, so the file's place is free for the FIFO, which mkfifo requires.
    // Writing the picture has already created the state folder.
    const ClipboardHistory history = threeKinds(store);
    const std::string picture = pictureOf(history);
    const fs::path target = store.filePath();

    // A FIFO in the file's place: reading must neither block nor count it as no history.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    EXPECT_TRUE(store.load().items.empty());
    EXPECT_FALSE(store.historyWasRead());
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);
    EXPECT_TRUE(fs::exists(store.imagePath(picture)));
    // Still in its place: what cannot be read is not set aside, unlike a file that is read and
    // found damaged.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(target)));
    fs::remove(target);

    // A read-only file is read and never rewritten, nor made 0600.
    store.save(history);
    // Replacing a file by a rename needs write access to the folder only, so the store has to heed
    // the file's own mode for this to hold. The refused save does not throw.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const std::string before = readFile(target);
    EXPECT_EQ(store.load(), history);
    store.save(ClipboardHistory{});
    EXPECT_EQ(readFile(target), before);
    EXPECT_EQ(modeOf(target), 0444u);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    fs::remove(target);

    // A link to the history is written through and stays a link.
    const fs::path real = home.root() / "elsewhere.json";
    store.save(history);
    // The history moves out of the state folder and a link takes its place. A rename onto the link
    // would replace it with a plain file and leave the real history out of date.
    fs::rename(target, real);
    fs::create_symlink(real, target);
    EXPECT_EQ(store.load(), history);
    store.save(ClipboardHistory({history.items[0]}));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
    EXPECT_EQ(store.load(), ClipboardHistory({history.items[0]}));
}

TEST_F(ClipboardStoreTest, OnlyTheProgramsOwnPictureNamesLoadAsPictures) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const ClipboardHistory history = threeKinds(store);
    store.save(history);
    const std::string good = readFile(store.filePath());
    fs::create_directories(store.imagesPath() / "sub");
    // This file exists, so "sub/x.png" below is refused for its name and not because the picture
    // is missing.
    writeFile(store.imagesPath() / "sub" / "x.png", "x");
    for (const std::string name :
         {"/etc/passwd", "../clipboard.json", "sub/x.png", "", ".png", "00000000-0000-0000-0000-00000000000G.png"}) {
        SCOPED_TRACE(name);
        writeFile(store.filePath(), good);
        // jq runs while the arguments are evaluated, before writeFile() touches the file, so it
        // still reads the good history.
        writeFile(store.filePath(), jq({".items[0].payload.image.file = \"" + name + "\""}, store.filePath()));
        const ClipboardHistory loaded = store.load();
        // Only the picture item goes. Unlike a damaged history, a name the program would not have
        // made costs one item and not the whole file.
        EXPECT_EQ(loaded.items.size(), 2u);
        for (const auto& item : loaded.items) EXPECT_FALSE(item.imageFile().has_value());
    }
    EXPECT_TRUE(ClipboardStore::isPictureName(pictureOf(history)));
    EXPECT_TRUE(ClipboardStore::isPictureName(lowercased(pictureOf(history))));
}

TEST_F(ClipboardStoreTest, APictureFolderThatIsALinkIsNeverEmptied) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const fs::path pictures = home.root() / "Pictures";
    fs::create_directories(pictures);
    // A name just like those the program gives its pictures, so the name alone would not protect
    // this file from the upkeep.
    const std::string ours = RandomIdentifier::uuid() + ".png";
    // c_str() gives the braces one element type, const char*, which the loop needs in order to
    // deduce the list.
    for (const std::string name : {"holiday.jpg", ours.c_str(), "notes.txt"}) writeFile(pictures / name, name);
    fs::create_directories(state);
    fs::create_symlink(pictures, store.imagesPath());
    store.save(ClipboardHistory{});
    (void)store.load();
    // Without a history that was read, pruning would remove nothing anyway; this makes sure that
    // the zero below comes from the folder being a link.
    ASSERT_TRUE(store.historyWasRead());
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);
    store.deleteImage(ours);
    store.deleteAllImages();
    // Writing through the link would put a file among the person's own, so it is refused with an
    // error and not passed over in silence.
    EXPECT_THROW(store.writeImage("x", "png"), FileError);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(pictures)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"holiday.jpg", ours, "notes.txt"}));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(store.imagesPath())));
}

TEST_F(ClipboardStoreTest, MissingFilesAndMissingPictures) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    // No folder exists yet, and each of these answers with nothing instead of failing.
    EXPECT_TRUE(store.load().items.empty());
    EXPECT_TRUE(store.imageSizes().empty());
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);

    const ClipboardHistory history = threeKinds(store);
    store.save(history);
    fs::remove(store.imagePath(*history.items[0].imageFile()));
    const ClipboardHistory loaded = store.load();
    // Only the item whose picture is gone is dropped, so the file reference moves up to the first
    // place.
    ASSERT_EQ(loaded.items.size(), 2u);
    EXPECT_TRUE(loaded.items[0].isFile());  // the file it names does not exist, and it stays
}

TEST_F(ClipboardStoreTest, PictureFolderUpkeep) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    // Before the history is read nothing is pruned: it may name every picture.
    const std::string early = store.writeImage("early", "png");
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);
    // No file at all counts as a history that was read and is empty, so the pruning below may go
    // ahead.
    EXPECT_TRUE(store.load().items.empty());
    EXPECT_EQ(store.pruneOrphanedImages({}), 1);
    EXPECT_FALSE(fs::exists(store.imagePath(early)));
    const std::string a = store.writeImage("same", "png");
    const std::string b = store.writeImage("same", "png");
    // Names are random and not taken from the content, so two items with equal pictures never
    // share a file and one can be deleted without harm to the other.
    EXPECT_NE(a, b);
    // 36 characters of UUID in upper case and 4 of ".png".
    EXPECT_EQ(a.size(), 40u);
    EXPECT_EQ(a.substr(36), ".png");
    EXPECT_EQ(a.substr(0, 36), uppercased(a.substr(0, 36)));
    writeFile(store.imagesPath() / ".hidden", "12345");
    // Sizes cover whatever lies in the folder, ".hidden" included, although the upkeep will not
    // remove that one.
    EXPECT_EQ(store.imageSizes(), (std::map<std::string, long long>{{a, 4}, {b, 4}, {".hidden", 5}}));
    // Only names the program made go; anything else in the folder is the person's.
    EXPECT_EQ(store.pruneOrphanedImages({a, "not-there.png"}), 1);
    EXPECT_EQ(store.imageSizes(), (std::map<std::string, long long>{{a, 4}, {".hidden", 5}}));
    store.deleteImage(a);
    // Deleting a picture that is not there is no error.
    store.deleteImage("never-was.png");
    store.deleteImage(".hidden");
    EXPECT_EQ(store.imageSizes(), (std::map<std::string, long long>{{".hidden", 5}}));
    // The folder stays as long as it holds something of the person's. Once ".hidden" is gone the
    // next call removes the folder itself, and a further call on the missing folder does nothing.
    store.deleteAllImages();
    EXPECT_TRUE(fs::exists(store.imagesPath() / ".hidden"));
    fs::remove(store.imagesPath() / ".hidden");
    store.deleteAllImages();
    EXPECT_FALSE(fs::exists(store.imagesPath()));
    store.deleteAllImages();
    // The first picture after that creates the folder again, private to its owner as before.
    EXPECT_NE(store.writeImage("x", "png"), "");
    EXPECT_EQ(modeOf(store.imagesPath()), 0700u);
}

}  // namespace
