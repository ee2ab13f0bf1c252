#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneCore/Clipboard/ClipboardTestItems.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

std::string lowercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string uppercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class ClipboardStoreTest : public IsolatedTest {
protected:
    void SetUp() override {
        state = home.root() / "state" / "deeper";
        home.setEnv("CORVANE_STATE_HOME", state.string());
    }

    // A text, a picture (its file written through the store) and a file reference.
    ClipboardHistory threeKinds(const ClipboardStore& store) {
        ClipboardItem text = textItem(RandomIdentifier::uuid(), "Grüße\n\"quoted\" / slash", 1700000000.1234567);
        text.sourceAppId = "org.gnome.TextEditor";
        text.sourceAppName = "Text Editor";
        text.copyCount = 3;
        const std::string png = "\x89PNG\r\n\x1a\n-bytes";
        ClipboardItem picture = imageItem(RandomIdentifier::uuid(), store.writeImage(png, "png"), 1700000001, true);
        picture.fingerprint = ClipboardItem::imageFingerprint(png);
        ClipboardItem file = fileItem(RandomIdentifier::uuid(), "/home/p/Report.pdf", 1700000002);
        return ClipboardHistory({text, picture, file});
    }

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
    EXPECT_EQ(store.displayDirectory(), "~/state/deeper");
    home.setEnv("CORVANE_STATE_HOME", std::nullopt);
    EXPECT_EQ(ClipboardStore::defaultFilePath(), home.root() / ".local/share/Corvane/clipboard.json");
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
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) inString = !inString;
        if (!inString) outside += text[i];
    }
    EXPECT_EQ(outside.find_first_of(" \n\t\r"), std::string::npos) << text;
    EXPECT_NE(text.find("Gr\xC3\xBC\xC3\x9F"
                        "e"),
              std::string::npos);
    EXPECT_EQ(jq({"-c", "keys_unsorted", "--"}, store.filePath()), "[\"items\"]\n");
    EXPECT_EQ(jq({"-c", ".items[] | keys_unsorted == keys"}, store.filePath()), "true\ntrue\ntrue\n");
    EXPECT_EQ(jq({"-c", ".items[].payload | keys_unsorted"}, store.filePath()),
              "[\"image\"]\n[\"file\"]\n[\"text\"]\n");
    const std::string payloads = jq({"-c", ".items[].payload"}, store.filePath());
    EXPECT_EQ(payloads,
              "{\"image\":{\"file\":\"" + *history.items[0].imageFile() +
                  "\",\"height\":800,\"width\":1280}}\n{\"file\":{\"path\":\"/home/p/Report.pdf\"}}\n{\"text\":{\"_0\":"
                  "\"Grüße\\n\\\"quoted\\\" / slash\"}}\n");
    EXPECT_EQ(jq({"-c", "[.items[] | has(\"sourceBundleID\")]"}, store.filePath()), "[false,false,true]\n");

    EXPECT_EQ(store.load(), history);
    EXPECT_NEAR(store.load().items[2].copiedAt.secondsSince1970, 1700000000.1234567, 1e-6);
}

TEST_F(ClipboardStoreTest, ACopyEditedElsewhereLoadsTheSameItems) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    ClipboardHistory history = threeKinds(store);
    for (ClipboardItem& item : history.items) {
        item.sourceAppId.reset();
        item.sourceAppName.reset();
    }
    store.save(history);
    const std::string edited =
        jq({".extra = 1 | .items |= map(.id |= ascii_downcase | .sourceBundleID = null | .sourceAppName = null | "
            ".another = {\"x\": [1]} | .payload[] += {\"unknown\": true})"},
           store.filePath());
    writeFile(store.filePath(), edited);
    EXPECT_NE(edited.find(lowercased(history.items[0].id)), std::string::npos);
    EXPECT_EQ(store.load(), history);
}

TEST_F(ClipboardStoreTest, AFileFromAnEarlierVersionReadsAndWritesBackUnchanged) {
    // As earlier versions wrote it: every kind of item, pinned ones first and then the newest, the
    // source under its old key, slashes escaped.
    const std::string earlier =
        R"({"items":[{"copiedAt":1700000001000,"copyCount":1,"fingerprint":"i:def","id":)"
        R"("7C9E6679-7425-40DE-944B-E07FC1F90AE7","payload":{"image":{"file":"A.png","height":20,"width":40}},)"
        R"("pinned":true},{"copiedAt":1700000002000,"copyCount":1,"fingerprint":"f:0a1","id":)"
        R"("E4EAAAF2-D142-11E1-B3E4-080027620CDD","payload":{"file":{"path":"\/home\/p\/Report.pdf"}},)"
        R"("pinned":false,"sourceBundleID":"org.gnome.Nautilus"},{"copiedAt":1700000000123,"copyCount":3,)"
        R"("fingerprint":"t:abc","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","payload":{"text":{"_0":"Grüße"}},)"
        R"("pinned":false,"sourceAppName":"KeePassXC","sourceBundleID":"org.keepassxc.KeePassXC"}]})";
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    fs::create_directories(store.imagesPath());
    writeFile(store.imagePath("A.png"), "\x89PNG\r\n\x1a\n-bytes");
    writeFile(store.filePath(), earlier);
    const ClipboardHistory history = store.load();
    ASSERT_EQ(history.items.size(), 3u);
    EXPECT_EQ(history.items[0].imageFile(), "A.png");
    EXPECT_EQ(history.items[1].filePath(), "/home/p/Report.pdf");
    EXPECT_EQ(history.items[2].sourceAppId, "org.keepassxc.KeePassXC");
    store.save(history);
    EXPECT_EQ(readFile(store.filePath()), earlier);
}

TEST_F(ClipboardStoreTest, ACorruptFileEmptiesTheWholeLoadAndStaysUntilTheNextSave) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const ClipboardHistory history = threeKinds(store);
    store.save(history);
    const std::string good = readFile(store.filePath());
    struct Row {
        const char* name;
        std::vector<std::string> filter;
    };
    const Row rows[] = {
        {"two payload keys", {".items[0].payload.file = {\"path\": \"/x\"}"}},
        {"no payload key", {".items[1].payload = {\"other\": {}}"}},
        {"the second item without pinned", {"del(.items[1].pinned)"}},
        {"an id that is no UUID", {".items[2].id = \"not-a-uuid\""}},
        {"a count of the wrong type", {".items[0].copyCount = \"3\""}},
        {"no items", {"del(.items)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(store.filePath(), good);
        const std::string broken = jq(row.filter, store.filePath());
        writeFile(store.filePath(), broken);
        LogCapture log;
        EXPECT_TRUE(store.load().items.empty());
        int lines = 0;
        for (const auto& line : log.lines())
            if (line.category == "widgets" && line.level == LogLevel::error &&
                line.message.rfind("ignoring corrupt clipboard cache at ", 0) == 0)
                ++lines;
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(readFile(store.filePath()), broken);
    }
    writeFile(store.filePath(), "{not json");
    EXPECT_TRUE(store.load().items.empty());
    store.save(history);
    EXPECT_EQ(store.load(), history);
}

TEST_F(ClipboardStoreTest, MissingFilesAndMissingPictures) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    EXPECT_TRUE(store.load().items.empty());
    EXPECT_TRUE(store.imageSizes().empty());
    EXPECT_EQ(store.pruneOrphanedImages({}), 0);

    const ClipboardHistory history = threeKinds(store);
    store.save(history);
    fs::remove(store.imagePath(*history.items[0].imageFile()));
    const ClipboardHistory loaded = store.load();
    ASSERT_EQ(loaded.items.size(), 2u);
    EXPECT_TRUE(loaded.items[0].isFile());  // the file it names does not exist, and it stays
}

TEST_F(ClipboardStoreTest, PictureFolderUpkeep) {
    const ClipboardStore store(ClipboardStore::defaultFilePath());
    const std::string a = store.writeImage("same", "png");
    const std::string b = store.writeImage("same", "png");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 40u);
    EXPECT_EQ(a.substr(36), ".png");
    EXPECT_EQ(a.substr(0, 36), uppercased(a.substr(0, 36)));
    writeFile(store.imagesPath() / ".hidden", "12345");
    EXPECT_EQ(store.imageSizes(), (std::map<std::string, long long>{{a, 4}, {b, 4}, {".hidden", 5}}));
    EXPECT_EQ(store.pruneOrphanedImages({a, "not-there.png"}), 2);
    EXPECT_EQ(store.imageSizes(), (std::map<std::string, long long>{{a, 4}}));
    store.deleteImage(a);
    store.deleteImage("never-was.png");
    EXPECT_TRUE(store.imageSizes().empty());
    store.deleteAllImages();
    EXPECT_FALSE(fs::exists(store.imagesPath()));
    store.deleteAllImages();
    EXPECT_NE(store.writeImage("x", "png"), "");
    EXPECT_EQ(modeOf(store.imagesPath()), 0700u);
}

}  // namespace
