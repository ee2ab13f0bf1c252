/*
 * Checks the record of where shelf items came from, first as text and then as a hidden file in the
 * shelf folder. Writing turns a map of names to paths into JSON, and parsing turns it back while
 * dropping what it cannot use. Storing and reading put the same text on disk, where an empty map
 * means no file at all. Damaged input gives fewer origins or none, and a failed store is reported
 * by its return value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Shelf/ShelfOrigins.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

using Origins = std::map<std::string, fs::path>;

TEST(ShelfOriginsTest, ReadsWhatItWrote) {
    const Origins origins{{"notes.txt", "/home/ada/Documents/notes.txt"},
                          {"Año nuevo.pdf", "/home/ada/Año/Año nuevo.pdf"},
                          {"photos", "/media/disk/photos"}};
    const std::string text = ShelfOrigins::write(origins);
    EXPECT_EQ(ShelfOrigins::parse(text), origins);
    // The exact text is pinned, key names and spacing included, since files stored earlier must
    // stay readable.
    EXPECT_EQ(ShelfOrigins::write({{"a.txt", "/x/a.txt"}}), R"({"items":[{"name":"a.txt","origin":"/x/a.txt"}]})");
}

// Damage is contained at the level where it occurs. If the document or its list is unusable the
// result is empty, but one bad record is dropped alone and the good a.txt beside it survives.
// Names must be plain and visible, which also keeps out the store's own file, and origins must be
// absolute. Dot folders are resolved, so /x/y/../a.txt is read as /x/a.txt.
TEST(ShelfOriginsTest, PassesOverRecordsItCannotUse) {
    struct Case {
        const char* what;
        const char* text;
        Origins expected;
    };
    const Origins one{{"a.txt", "/x/a.txt"}};
    const std::vector<Case> cases = {
        {"an empty file, as before origins were kept", "", {}},
        {"not JSON", "{\"items\":[", {}},
        {"not an object", "[1,2]", {}},
        {"no items", "{}", {}},
        {"items not a list", R"({"items":{"a.txt":"/x/a.txt"}})", {}},
        {"a record without an origin", R"({"items":[{"name":"b.txt"},{"name":"a.txt","origin":"/x/a.txt"}]})", one},
        {"a null origin", R"({"items":[{"name":"b.txt","origin":null},{"name":"a.txt","origin":"/x/a.txt"}]})", one},
        {"an origin of the wrong type",
         R"({"items":[{"name":"b.txt","origin":7},{"name":"a.txt","origin":"/x/a.txt"}]})", one},
        {"a relative origin", R"({"items":[{"name":"b.txt","origin":"x/b.txt"},{"name":"a.txt","origin":"/x/a.txt"}]})",
         one},
        {"a name with a folder",
         R"({"items":[{"name":"../b.txt","origin":"/x/b.txt"},{"name":"a.txt","origin":"/x/a.txt"}]})", one},
        {"a hidden name",
         R"({"items":[{"name":".corvane-shelf.json","origin":"/x/b"},{"name":"a.txt","origin":"/x/a.txt"}]})", one},
        {"a record that is not an object", R"({"items":["a.txt",{"name":"a.txt","origin":"/x/a.txt"}]})", one},
        {"unknown keys", R"({"version":3,"items":[{"name":"a.txt","origin":"/x/a.txt","size":4}]})", one},
        {"an origin with dot folders", R"({"items":[{"name":"a.txt","origin":"/x/y/../a.txt"}]})", one},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShelfOrigins::parse(c.text), c.expected);
    }
}

TEST(ShelfOriginsTest, DeeplyNestedTextReadsAsNone) {
    // The brackets balance, so this is valid JSON, 100,000 levels deep. A parser that calls itself
    // for each level could run out of stack here; the test needs it to return normally.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_TRUE(ShelfOrigins::parse(deep).empty());
}

class ShelfOriginsFileTest : public IsolatedTest {};

TEST_F(ShelfOriginsFileTest, IsKeptPrivatelyInTheShelfFolderAndGoesWhenEmpty) {
    const fs::path shelf = home.root() / "tray";
    fs::create_directories(shelf);
    EXPECT_TRUE(ShelfOrigins::read(shelf).empty()) << "a shelf that never kept origins";
    const Origins origins{{"a.txt", home.root() / "Documents" / "a.txt"}};
    ASSERT_TRUE(ShelfOrigins::store(shelf, origins));
    struct stat status {};
    ASSERT_EQ(::stat((shelf / ".corvane-shelf.json").c_str(), &status), 0);
    // st_mode also holds the file type, so the mask keeps the permission bits alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(ShelfOrigins::read(shelf), origins);
    // Storing an empty map removes the file instead of writing an empty list.
    ASSERT_TRUE(ShelfOrigins::store(shelf, {}));
    EXPECT_FALSE(fs::exists(shelf / ".corvane-shelf.json"));
    EXPECT_TRUE(ShelfOrigins::store(shelf, {})) << "nothing to remove is no failure";
}

TEST_F(ShelfOriginsFileTest, SaysWhenItCouldNotBeWritten) {
    const fs::path notAFolder = home.root() / "tray";
    writeFile(notAFolder, "a file where the shelf folder should be");
    // The path exists but is no folder, so nothing can be created under it. The store answers
    // false without throwing, and reading the same place gives an empty map.
    EXPECT_FALSE(ShelfOrigins::store(notAFolder, {{"a.txt", "/x/a.txt"}}));
    EXPECT_TRUE(ShelfOrigins::read(notAFolder).empty());
}
