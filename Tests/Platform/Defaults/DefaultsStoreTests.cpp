/*
 * Checks DefaultsStore through the file it leaves on disk as much as through its answers. Most
 * tests write a settings file, open a store on it, change a value and compare the exact bytes, the
 * mode and the neighbouring files. A second store opened on the same path shows what was really
 * saved, since it shares no memory with the first. The last test does the reverse and shows that a
 * store in memory leaves an existing file alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

class DefaultsStoreTest : public IsolatedTest {
protected:
    // Lies under the test's own home, so the settings of whoever runs the tests are not touched.
    fs::path file() const { return home.root() / ".config" / "Corvane" / "defaults.json"; }

    // Finds the copies moved aside next to the given file by their name, which is the file's name,
    // .unreadable- and an ending that is not checked. The folder must exist, or the iterator
    // throws.
    std::vector<fs::path> keptAside(const fs::path& beside) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(beside.parent_path()))
            if (entry.path().filename().string().starts_with(beside.filename().string() + ".unreadable-"))
                found.push_back(entry.path());
        return found;
    }
};

TEST_F(DefaultsStoreTest, ValuesAreKeptSortedAndOwnerOnly) {
    DefaultsStore store(file());
    store.set("b", 2);
    store.set("a", "x");
    store.setData("d", "\x01\x02");
    EXPECT_EQ(readFile(file()), "{\n  \"a\" : \"x\",\n  \"b\" : 2,\n  \"d\" : {\n    \"$data\" : \"AQI=\"\n  }\n}\n");
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(DefaultsStore(file()).data("d"), std::optional<std::string>("\x01\x02"));
}

TEST_F(DefaultsStoreTest, AFileWithASyntaxErrorIsMovedAsideNotSavedOver) {
    // The comma after the last value is the error; the rest would parse, so this is what a small
    // slip in hand editing looks like.
    const std::string broken = "{\n  \"island.width\" : 420,\n  \"feel.sounds\" : true,\n}\n";
    writeFile(file(), broken);
    // Has to exist before the store is opened, or a line logged while loading would be missed.
    LogCapture log;
    DefaultsStore store(file());
    EXPECT_FALSE(store.value("island.width").has_value());  // starts from defaults
    store.set("HoverTrace", true);

    auto kept = keptAside(file());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), broken);  // byte for byte
    // Nothing is rescued from the broken file: the new one holds only what was set since.
    EXPECT_EQ(readFile(file()), "{\n  \"HoverTrace\" : true\n}\n");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "app");
    EXPECT_TRUE(lines[0].message.starts_with(
        "settings file defaults.json cannot be read; moved aside as defaults.json.unreadable-"));

    // Once: the fresh file is the store's from now on.
    store.set("other", 1);
    EXPECT_EQ(keptAside(file()).size(), 1u);
    EXPECT_EQ(DefaultsStore(file()).value("HoverTrace"), nlohmann::json(true));
}

TEST_F(DefaultsStoreTest, ALinkedFileIsWrittenThroughAndStaysALink) {
    const fs::path target = home.root() / "dotfiles" / "corvane" / "defaults.json";
    writeFile(target, "{\"feel.sounds\" : false}");
    // The link needs its folder to exist. Its target is relative and is resolved from that folder,
    // so the two steps up from .config/Corvane lead to the home root.
    fs::create_directories(file().parent_path());
    fs::create_symlink("../../dotfiles/corvane/defaults.json", file());

    DefaultsStore store(file());
    EXPECT_EQ(store.value("feel.sounds"), nlohmann::json(false));
    store.set("HoverTrace", true);
    // Renaming a new file over this path would have replaced the link with a plain file and left
    // the target stale.
    EXPECT_TRUE(fs::is_symlink(file()));
    // The old value survives beside the new one. HoverTrace comes first because capitals sort
    // before small letters.
    EXPECT_EQ(readFile(target), "{\n  \"HoverTrace\" : true,\n  \"feel.sounds\" : false\n}\n");

    // A broken target is kept beside itself, and the link still leads to the new file.
    writeFile(target, "{\"feel.sounds\" : false,}");
    DefaultsStore again(file());
    again.set("x", 1);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readFile(target), "{\n  \"x\" : 1\n}\n");
    // Searched for in the target's folder, not in the link's.
    auto kept = keptAside(target);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), "{\"feel.sounds\" : false,}");
}

// Decided by the file's bits, so this holds under root as well.
TEST_F(DefaultsStoreTest, AReadOnlyFileIsLeftAsItIsAndChangesStayInMemory) {
    const std::string before = "{\"feel.sounds\" : false}";
    writeFile(file(), before);
    ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
    LogCapture log;
    DefaultsStore store(file());
    store.set("HoverTrace", true);
    store.set("feel.sounds", true);
    EXPECT_EQ(store.value("HoverTrace"), nlohmann::json(true));
    EXPECT_EQ(store.value("feel.sounds"), nlohmann::json(true));
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(modeOf(file()), 0444u);
    auto lines = log.lines();
    // Two changes were made, but the notice is given once.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message,
              "settings file defaults.json is read-only; left as it is, changes are kept until the program quits");

    // A broken read-only file is left too: nothing is moved and nothing written.
    const std::string broken = "{,}";
    // The write bits are put back only so that the test can replace the contents; they are gone
    // again before the next store opens.
    ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
    writeFile(file(), broken);
    ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
    DefaultsStore other(file());
    other.set("a", 1);
    EXPECT_EQ(other.value("a"), nlohmann::json(1));
    EXPECT_EQ(readFile(file()), broken);
    EXPECT_EQ(modeOf(file()), 0444u);
    // Being read-only outweighs being unreadable: moving the file aside would change what its
    // owner had locked.
    EXPECT_TRUE(keptAside(file()).empty());
}

TEST_F(DefaultsStoreTest, RegisteredValuesAreReadWhenAbsentAndNeverWritten) {
    writeFile(file(), "{\"island.width\" : 420}");
    DefaultsStore store(file());
    store.registerDefaults({{"island.width", 380}, {"feel.sounds", true}, {"clipboard.limit", 50}});
    EXPECT_EQ(store.value("feel.sounds"), nlohmann::json(true));
    EXPECT_EQ(store.value("island.width"), nlohmann::json(420));  // the stored value wins
    EXPECT_EQ(store.value("never.registered"), std::nullopt);
    EXPECT_EQ(readFile(file()), "{\"island.width\" : 420}");

    // A save writes what was set, not what was registered; removing a stored value uncovers the
    // registered one again.
    store.set("island.width", 500);
    store.remove("island.width");
    EXPECT_EQ(store.value("island.width"), nlohmann::json(380));
    // The stored value went from 420 to 500 and was then removed. The registered 380 answers for
    // it again but stays out of the file, which is left as an empty object.
    EXPECT_EQ(readFile(file()), "{}\n");

    // A later registration replaces a key's value and keeps the others.
    store.registerDefaults({{"feel.sounds", false}});
    EXPECT_EQ(store.value("feel.sounds"), nlohmann::json(false));
    EXPECT_EQ(store.value("clipboard.limit"), nlohmann::json(50));
}

TEST_F(DefaultsStoreTest, AStoreInMemoryReadsAndWritesNoFile) {
    // Holds false, so a store that read it would answer false below where nothing is expected.
    writeFile(file(), "{\"feel.sounds\" : false}");
    auto store = DefaultsStore::inMemory();
    EXPECT_EQ(store->value("feel.sounds"), std::nullopt);
    store->registerDefaults({{"feel.sounds", true}});
    EXPECT_EQ(store->value("feel.sounds"), nlohmann::json(true));
    store->set("feel.sounds", false);
    store->setData("shortcut", "\x01");
    EXPECT_EQ(store->value("feel.sounds"), nlohmann::json(false));
    EXPECT_EQ(store->data("shortcut"), std::optional<std::string>("\x01"));
    store->remove("feel.sounds");
    EXPECT_EQ(store->value("feel.sounds"), nlohmann::json(true));
    EXPECT_EQ(readFile(file()), "{\"feel.sounds\" : false}");
    // Counts the folder's entries: the settings file alone, with no temporary or moved copy beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator()), 1);
}
