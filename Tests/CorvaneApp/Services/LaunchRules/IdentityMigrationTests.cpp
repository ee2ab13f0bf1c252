/*
 * Exercises the carry-over of folders and settings from a former app name to the current one.
 * `plan` narrows the candidate moves to those whose source exists, and `perform` copies files,
 * leaves the source in place and marks a finished move so that it is not repeated. Settings take a
 * separate path: `migrateDefaults` fills in missing keys and sets a sentinel key in the store
 * itself. The folder tests name their folders relative to the isolated home.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "CorvaneApp/Services/LaunchRules/IdentityMigration.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using corvane::test::modeOf;
using corvane::test::readFile;
using corvane::test::writeFile;
namespace fs = std::filesystem;

namespace {

class IdentityMigrationTest : public corvane::test::IsolatedTest {
protected:
    fs::path root() const { return home.root(); }
    // Lies beside the copied folders and not inside them, so marker files do not show up in the
    // listings that the tests compare.
    fs::path markers() const { return root() / "markers"; }
    IdentityMigration::Move move(const std::string& from, const std::string& to) const {
        return {root() / from, root() / to};
    }
};

// Gives paths relative to `folder`, as a set, because directory order is unspecified. The walk
// does not descend into linked folders, but a link to a regular file would be listed, so a wrongly
// copied file link shows up. A missing folder throws.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

}  // namespace

TEST_F(IdentityMigrationTest, StandardCandidatesInOrder) {
    auto moves = IdentityMigration::standardCandidates("/h", "/h/.local/share");
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], (IdentityMigration::Move{"/h/.tessivar", "/h/.corvane"}));
    EXPECT_EQ(moves[1], (IdentityMigration::Move{"/h/.local/share/Tessivar", "/h/.local/share/Corvane"}));
    EXPECT_EQ(moves[2], (IdentityMigration::Move{"/h/tessivar", "/h/Corvane"}));
}

TEST_F(IdentityMigrationTest, PlanKeepsCandidatesWhoseSourceExists) {
    auto candidates = IdentityMigration::standardCandidates(root(), root() / "support");
    fs::create_directories(root() / "tessivar");
    // The existence check is a parameter: this call looks at the real disk, while the two below
    // pretend that no source exists.
    auto plan = IdentityMigration::plan(candidates, false, IdentityMigration::existsWithoutFollowing);
    ASSERT_EQ(plan.copies.size(), 1u);
    EXPECT_EQ(plan.copies[0].from, root() / "tessivar");
    EXPECT_FALSE(plan.isEmpty());

    auto none = IdentityMigration::plan(candidates, false, [](const fs::path&) { return false; });
    EXPECT_TRUE(none.isEmpty());
    // The second argument asks for hooks to be reinstalled, which alone makes a plan worth
    // carrying out even with nothing to copy.
    auto hooks = IdentityMigration::plan(candidates, true, [](const fs::path&) { return false; });
    EXPECT_FALSE(hooks.isEmpty());
    EXPECT_TRUE(hooks.reinstallsHooks);
}

TEST_F(IdentityMigrationTest, CopiesNestedAndHiddenFilesPrivately) {
    writeFile(root() / "old/a.txt", "a");
    writeFile(root() / "old/.hidden", "h");
    writeFile(root() / "old/deep/er/b.json", "b");
    ::chmod((root() / "old/a.txt").c_str(), 0644);
    auto made = IdentityMigration::perform({move("old", "new/inner")}, markers());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(filesBelow(root() / "new/inner"), (std::set<std::string>{"a.txt", ".hidden", "deep/er/b.json"}));
    EXPECT_EQ(readFile(root() / "new/inner/deep/er/b.json"), "b");
    // The source was set to 0644, so the copy does not inherit the read permission of group and
    // others.
    EXPECT_EQ(modeOf(root() / "new/inner/a.txt"), 0600u);
    EXPECT_EQ(modeOf(root() / "new/inner"), 0700u);
    EXPECT_EQ(modeOf(root() / "new/inner/deep/er"), 0700u);
    EXPECT_EQ(modeOf(root() / "new"), 0700u);  // the created parent
    // The former folder is untouched.
    EXPECT_EQ(filesBelow(root() / "old"), (std::set<std::string>{"a.txt", ".hidden", "deep/er/b.json"}));
    EXPECT_EQ(modeOf(IdentityMigration::markerFile(made[0], markers())), 0600u);
}

TEST_F(IdentityMigrationTest, KeepsExistingFilesAndReportsNothingWhenAllPresent) {
    writeFile(root() / "old/a.txt", "former");
    writeFile(root() / "new/a.txt", "current");
    auto made = IdentityMigration::perform({move("old", "new")}, markers());
    // The result lists moves that copied something. The only file was already there, so the move
    // is not reported.
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(readFile(root() / "new/a.txt"), "current");
}

TEST_F(IdentityMigrationTest, ExecutableFilesStayExecutableForTheOwnerOnly) {
    writeFile(root() / "old/bin/tool", "#!/bin/sh\n");
    ::chmod((root() / "old/bin/tool").c_str(), 0755);
    IdentityMigration::perform({move("old", "new")}, markers());
    // From 0755 the owner's execute permission survives and everything for group and others is
    // dropped.
    EXPECT_EQ(modeOf(root() / "new/bin/tool"), 0700u);
}

TEST_F(IdentityMigrationTest, ASecondRunCopiesNothingAndADeletedFileStaysDeleted) {
    writeFile(root() / "old/a.txt", "a");
    writeFile(root() / "old/b.txt", "b");
    auto first = IdentityMigration::perform({move("old", "new")}, markers());
    ASSERT_EQ(first.size(), 1u);
    // Leaves a gap that a run comparing only the two folders would fill again; the marker of the
    // first run has to prevent that.
    fs::remove(root() / "new/a.txt");
    auto second = IdentityMigration::perform({move("old", "new")}, markers());
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(fs::exists(root() / "new/a.txt"));
}

TEST_F(IdentityMigrationTest, SymbolicLinksAreNeverFollowed) {
    writeFile(root() / "secret/key", "private");
    writeFile(root() / "old/real.txt", "r");
    // One link leads to a folder and one to a file, both outside the source, since a copy could
    // follow either kind.
    fs::create_symlink(root() / "secret", root() / "old/linked-folder");
    fs::create_symlink(root() / "secret/key", root() / "old/linked-file");
    auto made = IdentityMigration::perform({move("old", "new")}, markers());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(filesBelow(root() / "new"), (std::set<std::string>{"real.txt"}));
    // Asks about the entry itself and not its target, so a copied link would be noticed even if it
    // pointed nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "new/linked-folder")));
}

TEST_F(IdentityMigrationTest, ASymlinkedDestinationIsRefusedAndRetriedLater) {
    writeFile(root() / "old/sub/a.txt", "a");
    fs::create_directories(root() / "elsewhere");
    fs::create_directories(root() / "new");
    // Writing through this link would put a.txt into `elsewhere`, outside the destination.
    fs::create_symlink(root() / "elsewhere", root() / "new/sub");
    corvane::test::LogCapture log;
    auto made = IdentityMigration::perform({move("old", "new")}, markers());
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(fs::is_empty(root() / "elsewhere"));
    // The log entry shows neither the path nor the reason in clear text.
    EXPECT_TRUE(log.contains("migration", "could not migrate <private> — <private>"));
    // No marker after a failed move: once the obstacle is gone, the next launch completes it.
    fs::remove(root() / "new/sub");
    auto retried = IdentityMigration::perform({move("old", "new")}, markers());
    ASSERT_EQ(retried.size(), 1u);
    EXPECT_EQ(readFile(root() / "new/sub/a.txt"), "a");
}

TEST_F(IdentityMigrationTest, AFailedMoveDoesNotStopTheOthers) {
    writeFile(root() / "one/a.txt", "a");
    writeFile(root() / "two/b.txt", "b");
    writeFile(root() / "blocked", "a file where a folder should go");
    // The failing move comes first, so the success of the second shows that the loop went on.
    auto made = IdentityMigration::perform({move("one", "blocked"), move("two", "dest")}, markers());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].to, root() / "dest");
    EXPECT_EQ(readFile(root() / "blocked"), "a file where a folder should go");
}

class IdentityDefaultsTest : public corvane::test::IsolatedTest {
protected:
    fs::path former() const { return home.root() / "former/defaults.json"; }
    DefaultsStore store{home.root() / "current/defaults.json"};
};

TEST_F(IdentityDefaultsTest, CarriesMissingValuesOnceAndKeepsCurrentOnes) {
    writeFile(former(), R"({"feel.sounds":"all","widget.order":["a","b"],"app.language":"spanish"})");
    store.set("app.language", "english");
    // The count is 2 for feel.sounds and widget.order. The current app.language stays, and the
    // sentinel is not counted.
    EXPECT_EQ(IdentityMigration::migrateDefaults(former(), store, IdentityMigration::kDefaultsSentinel), 2);
    EXPECT_EQ(store.string("feel.sounds"), "all");
    EXPECT_EQ(store.value("widget.order"), nlohmann::json::parse(R"(["a","b"])"));
    EXPECT_EQ(store.string("app.language"), "english");
    EXPECT_EQ(store.value(IdentityMigration::kDefaultsSentinel), nlohmann::json(true));

    // This key is missing from the store and would be carried over if the sentinel did not end the
    // second run early.
    writeFile(former(), R"({"notch.hidesIdleStandIn":true})");
    EXPECT_EQ(IdentityMigration::migrateDefaults(former(), store, IdentityMigration::kDefaultsSentinel), 0);
    EXPECT_FALSE(store.contains("notch.hidesIdleStandIn"));
}

TEST_F(IdentityDefaultsTest, MissingOrBrokenFormerSettingsStillSetTheSentinel) {
    // The empty string stands for a missing file. The others are an object without keys, text that
    // does not parse, and valid JSON that is not an object.
    for (std::string contents : {std::string(), std::string("{}"), std::string("not json"), std::string("[1]")}) {
        SCOPED_TRACE(contents);
        // The previous round set the sentinel; left in place, it would make the later rounds pass
        // without their file being looked at.
        store.remove(IdentityMigration::kDefaultsSentinel);
        if (contents.empty())
            fs::remove(former());
        else
            writeFile(former(), contents);
        EXPECT_EQ(IdentityMigration::migrateDefaults(former(), store, IdentityMigration::kDefaultsSentinel), 0);
        EXPECT_TRUE(store.contains(IdentityMigration::kDefaultsSentinel));
    }
}

TEST_F(IdentityDefaultsTest, PermissionReviewFlag) {
    EXPECT_FALSE(IdentityMigration::needsPermissionReview(store));
    IdentityMigration::flagPermissionReview(store);
    EXPECT_TRUE(IdentityMigration::needsPermissionReview(store));
    IdentityMigration::clearPermissionReview(store);
    EXPECT_FALSE(IdentityMigration::needsPermissionReview(store));
    // Clearing removes the key instead of storing false.
    EXPECT_FALSE(store.contains(IdentityMigration::kPermissionsNeedReview));
}

TEST_F(IdentityDefaultsTest, LegacyDefaultsFileSitsBesideTheCurrentConfigFolder) {
    // The function expects the folder that holds both apps' config folders, hence the parent of
    // the current one.
    EXPECT_EQ(IdentityMigration::Legacy::defaultsFile(locations::configFolder().parent_path()),
              home.root() / ".config/Tessivar/defaults.json");
    EXPECT_EQ(IdentityMigration::standardMarkerFolder(), home.root() / ".config/Corvane/identity-moves");
}
