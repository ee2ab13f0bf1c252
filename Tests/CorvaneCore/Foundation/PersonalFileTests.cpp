/*
 * Checks how a settings file that belongs to the user is read, replaced, moved aside or copied
 * without losing what was in it. setAside takes an unreadable file out of the way, keepCopy leaves
 * the original in place and write replaces the contents; each first gives way to a file that must
 * be kept as it is. Links are followed to the real file and stay links. The names of set-aside
 * files hold local time, so the fixture pins the time zone and the tests pass in a fixed moment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "Foundation/Log.hpp"
#include "Foundation/PersonalFile.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// 2026-03-04 05:06:07 UTC.
constexpr Date kFaultTime{1772600767};

// lstat looks at the link itself, so a dangling link still counts; a missing path gives false.
bool isLink(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

class PersonalFileTest : public IsolatedTest {
protected:
    void SetUp() override {
        // If TZ was not set, savedZone_ stays empty, and TearDown hands that on to setEnv instead
        // of a made-up zone.
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
        home.setEnv("TZ", "UTC");
        ::tzset();
    }
    // The time zone is process-wide: put it back before the next test reads local times.
    void TearDown() override {
        home.setEnv("TZ", savedZone_);
        ::tzset();
    }

    std::filesystem::path folder() const { return home.root() / "config"; }
    // Builds a new object per call, so calls of file() share only what is on disk.
    PersonalFile file(const std::string& name = "defaults.json") const {
        return PersonalFile(folder() / name, Log::category("files"), "settings file");
    }

private:
    std::optional<std::string> savedZone_;
};

TEST_F(PersonalFileTest, AsideNameCarriesTheLocalTime) {
    EXPECT_EQ(PersonalFile::asideName("defaults.json", kFaultTime), "defaults.json.unreadable-20260304-050607");
    // In early March Madrid is one hour ahead of UTC, so 05:06:07 becomes 060607. tzset makes the
    // C library take up the changed variable.
    home.setEnv("TZ", "Europe/Madrid");
    ::tzset();
    EXPECT_EQ(PersonalFile::asideName("gates.json", kFaultTime), "gates.json.unreadable-20260304-060607");
}

TEST_F(PersonalFileTest, AFileThatCannotBeParsedIsMovedAsideOnceByteForByte) {
    const std::string broken = "{\"island.width\": 3,}\n";
    writeFile(folder() / "defaults.json", broken);
    LogCapture log;
    auto aside = file().setAside(kFaultTime);
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(*aside, folder() / "defaults.json.unreadable-20260304-050607");
    EXPECT_EQ(readFile(*aside), broken);
    // The file was moved, not copied, so the next start finds no broken file.
    EXPECT_FALSE(std::filesystem::exists(folder() / "defaults.json"));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "files");
    EXPECT_EQ(lines[0].message,
              "settings file defaults.json cannot be read; moved aside as "
              "defaults.json.unreadable-20260304-050607, starting from defaults");

    // A second fault within the same second never replaces the first copy.
    writeFile(folder() / "defaults.json", "[also broken");
    aside = file().setAside(kFaultTime);
    ASSERT_TRUE(aside.has_value());
    // The name with the plain time is taken, so a "-2" is added to it.
    EXPECT_EQ(aside->filename(), "defaults.json.unreadable-20260304-050607-2");
    EXPECT_EQ(readFile(folder() / "defaults.json.unreadable-20260304-050607"), broken);
    EXPECT_EQ(readFile(*aside), "[also broken");
}

TEST_F(PersonalFileTest, ALinkIsWrittenThroughAndStaysALink) {
    const auto dotfiles = home.root() / "dotfiles" / "corvane.json";
    writeFile(dotfiles, "{}");
    std::filesystem::create_directories(folder());
    // A relative target counts from the folder of the link, here config, and not from the working
    // directory.
    std::filesystem::create_symlink("../dotfiles/corvane.json", folder() / "defaults.json");

    EXPECT_TRUE(file().write("{\"a\":1}"));
    // Renaming a new file onto defaults.json itself would have put a regular file in the place of
    // the link.
    EXPECT_TRUE(isLink(folder() / "defaults.json"));
    EXPECT_EQ(readFile(dotfiles), "{\"a\":1}");
    // The expected path is made canonical too, as the home may itself be reached through a link.
    EXPECT_EQ(file().realFile(), std::filesystem::canonical(dotfiles));

    // A broken target is moved aside beside itself; the next write goes through the link again.
    writeFile(dotfiles, "{,}");
    auto aside = file().setAside(kFaultTime);
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(aside->parent_path(), std::filesystem::canonical(dotfiles.parent_path()));
    EXPECT_EQ(readFile(*aside), "{,}");
    // At this moment the link dangles, because its target was moved away; the write below creates
    // the target again.
    EXPECT_TRUE(isLink(folder() / "defaults.json"));
    EXPECT_TRUE(file().write("{\"b\":2}"));
    EXPECT_TRUE(isLink(folder() / "defaults.json"));
    EXPECT_EQ(readFile(dotfiles), "{\"b\":2}");
}

TEST_F(PersonalFileTest, ALinkThatDanglesGetsItsTargetMade) {
    std::filesystem::create_directories(folder());
    std::filesystem::create_symlink(home.root() / "elsewhere" / "gates.json", folder() / "gates.json");
    // The folder "elsewhere" does not exist either, so the write has to make it before the file.
    EXPECT_TRUE(file("gates.json").write("{\"records\":[]}"));
    EXPECT_TRUE(isLink(folder() / "gates.json"));
    EXPECT_EQ(readFile(home.root() / "elsewhere" / "gates.json"), "{\"records\":[]}");
}

TEST_F(PersonalFileTest, LinksInACircleFailTheWriteAndLeaveTheLinks) {
    std::filesystem::create_directories(folder());
    std::filesystem::create_symlink("b.json", folder() / "a.json");
    std::filesystem::create_symlink("a.json", folder() / "b.json");
    // The two links lead only to each other, so there is no real file to write. This is an
    // exception, whereas a file that is deliberately left alone makes write return false.
    EXPECT_THROW(file("a.json").write("{}"), FileError);
    EXPECT_TRUE(isLink(folder() / "a.json"));
    EXPECT_TRUE(isLink(folder() / "b.json"));
}

// The decision rests on the file's bits, so it holds for a privileged process too (these tests may
// run as root, which passes every access check).
TEST_F(PersonalFileTest, AReadOnlyFileIsLeftAsItIsWithOneLogLine) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // One file is sound and one is broken, yet both are treated alike: the mode decides, not the
    // contents.
    for (const Case& each : {Case{"good", "{\"a\":1}"}, Case{"broken", "{\"a\":,}"}}) {
        SCOPED_TRACE(each.name);
        const auto path = folder() / (std::string(each.name) + ".json");
        writeFile(path, each.contents);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        // Keeps the inode number for later. Replacing the file would give it a new one even if the
        // bytes were equal.
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        // One object serves the whole case, so that a repeated refusal can be told from the first.
        const auto kept = file(std::string(each.name) + ".json");
        LogCapture log;
        EXPECT_TRUE(kept.isKeptAsItIs());
        EXPECT_FALSE(kept.write("{\"b\":2}"));
        EXPECT_FALSE(kept.write("{\"b\":3}"));
        EXPECT_FALSE(kept.setAside(kFaultTime).has_value());
        EXPECT_FALSE(kept.keepCopy(kFaultTime).has_value());

        EXPECT_EQ(readFile(path), each.contents);
        EXPECT_EQ(modeOf(path), 0444u);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(std::filesystem::exists(folder() / PersonalFile::asideName(path.filename(), kFaultTime)));
        auto lines = log.lines();
        // Four calls were refused but two lines written: the second write and keepCopy add none.
        ASSERT_EQ(lines.size(), 2u);  // one for the refused writes, one for the refused move
        EXPECT_EQ(lines[0].message, "settings file " + path.filename().string() +
                                        " is read-only; left as it is, changes are kept until the program quits");
        EXPECT_EQ(lines[1].message, "settings file " + path.filename().string() +
                                        " cannot be read and is read-only; left as it is, starting from defaults");

        // Made writable again, it is written; a later refusal is told again.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        // A write that succeeds ends the silence, so the refusal after it is logged afresh and
        // brings the count from two to three.
        EXPECT_TRUE(kept.write("{\"c\":4}"));
        EXPECT_EQ(readFile(path), "{\"c\":4}");
        ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
        EXPECT_FALSE(kept.write("{\"d\":5}"));
        EXPECT_EQ(log.lines().size(), 3u);
    }
}

TEST_F(PersonalFileTest, WhatIsNotARegularFileOrCannotBeReadIsLeftAlone) {
    std::filesystem::create_directories(folder() / "defaults.json");
    // Opening a fifo for reading waits until someone opens it for writing, so its type has to be
    // looked at before any attempt to read.
    ASSERT_EQ(::mkfifo((folder() / "fifo.json").c_str(), 0600), 0);
    writeFile(folder() / "hidden.json", "{\"kept\":true}");
    // Writable but not readable: replacing it would destroy contents that nobody could look at
    // first.
    ASSERT_EQ(::chmod((folder() / "hidden.json").c_str(), 0200), 0);
    for (const char* name : {"defaults.json", "fifo.json", "hidden.json"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(file(name).isKeptAsItIs());
        EXPECT_FALSE(file(name).write("{}"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "defaults.json"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder() / "fifo.json"));
    EXPECT_EQ(modeOf(folder() / "hidden.json"), 0200u);
    // An ordinary user needs the read permission back before the contents can be compared.
    ASSERT_EQ(::chmod((folder() / "hidden.json").c_str(), 0600), 0);
    EXPECT_EQ(readFile(folder() / "hidden.json"), "{\"kept\":true}");
}

TEST_F(PersonalFileTest, APartlyReadFileKeepsACopyAndStays) {
    const auto path = folder() / "sessions.json";
    // This is well-formed JSON. keepCopy serves a file of which a part was usable, so unlike
    // setAside it leaves the original where it is.
    const std::string bytes = "{\"sessions\":{\"a\":{\"status\":\"dancing\"}}}";
    writeFile(path, bytes);
    LogCapture log;
    const auto kept = file("sessions.json");
    auto copy = kept.keepCopy(kFaultTime);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->filename(), "sessions.json.unreadable-20260304-050607");
    EXPECT_EQ(readFile(*copy), bytes);
    // The copy holds the same personal data, so it must be private too.
    EXPECT_EQ(modeOf(*copy), 0600u);
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message,
              "settings file sessions.json could be read only in part; a copy is kept as "
              "sessions.json.unreadable-20260304-050607");
    EXPECT_TRUE(kept.write("{\"sessions\":{}}"));
    // Writing the file anew may not reach into the copy, which is now the only place with the old
    // bytes.
    EXPECT_EQ(readFile(*copy), bytes);
}

TEST_F(PersonalFileTest, WritesArePrivateAndReplaceAWiderFile) {
    const auto path = folder() / "defaults.json";
    // The folder does not exist yet; the write makes it, open to its owner only.
    EXPECT_TRUE(file().write("{}"));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_TRUE(file().write("{\"a\":1}"));
    // The wider 0644 is not carried over to the new contents.
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(file().read(), std::optional<std::string>("{\"a\":1}"));
    // A missing file gives no value, which keeps it apart from an empty one.
    EXPECT_FALSE(file("missing.json").read().has_value());
}
