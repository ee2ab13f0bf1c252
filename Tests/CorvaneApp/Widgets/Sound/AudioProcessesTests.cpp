#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"

namespace corvane {
namespace {

std::string ownerId(pid_t pid, std::optional<std::string> appId, test::FakeRunningApplications& processes) {
    auto owner = ownerOfProcess(pid, appId, processes);
    return owner ? owner->id : "none";
}

TEST(AudioProcesses, OwnersOverProcessTrees) {
    test::FakeRunningApplications tree;
    tree.add(100, 1, "debian-xterm", true);
    tree.add(101, 100, "bash", false);
    tree.add(102, 101, "paplay", false);
    tree.add(200, 1, "org.player", true);
    tree.add(300, 1, "org.player.helper.gpu", false);
    tree.add(400, 1, "agent", false);
    tree.add(401, 400, "", false);

    EXPECT_EQ(ownerId(100, std::nullopt, tree), "debian-xterm");
    EXPECT_EQ(tree.parentReads, 0) << "a regular application of its own needs no parent";
    EXPECT_EQ(ownerId(102, std::nullopt, tree), "debian-xterm") << "the chain reaches the terminal";
    EXPECT_EQ(ownerId(102, "org.player", tree), "debian-xterm") << "the chain wins over the id";
    EXPECT_EQ(ownerId(300, "org.player.helper.gpu", tree), "org.player") << "a dotted parent by its id";
    EXPECT_EQ(ownerId(401, std::nullopt, tree), "agent") << "nothing regular: the nearest ancestor";
    EXPECT_EQ(ownerId(400, "net.none", tree), "agent") << "nothing regular: its own application";
    EXPECT_EQ(ownerId(999, std::nullopt, tree), "none");

    // Never more than six generations up.
    test::FakeRunningApplications deep;
    deep.add(10, 1, "top", true);
    for (pid_t pid = 11; pid <= 18; ++pid) deep.add(pid, pid - 1, "layer" + std::to_string(pid), false);
    EXPECT_EQ(ownerId(18, std::nullopt, deep), "layer18");
    deep.apps.erase(18);
    EXPECT_EQ(ownerId(18, std::nullopt, deep), "layer17");
    EXPECT_EQ(deep.parentReads, 6 + 6);
}

TEST(AudioProcesses, ParentsReadAfterTheLastParenthesis) {
    const std::pair<std::string, std::optional<pid_t>> table[] = {
        {"1234 (paplay) S 1200 1234 1200 0", 1200},
        {"77 (a) b) R 42 77 77 0", 42},
        {"5 (init) S 0 0 0", std::nullopt},
        {"garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [stat, parent] : table) EXPECT_EQ(parentInStat(stat), parent) << stat;
}

TEST(AudioProcesses, TheSnapshotReadsARealProcess) {
    // This very test program: its parent is whatever ran it, and it is one of the person's
    // processes with an id of its own.
    auto installed = InstalledApplications::fromDesktopEntries();
    auto running = RunningApplications::snapshot(*installed, {::getpid()});
    auto self = running->ofProcess(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->id, "SoundModelTests");
    EXPECT_TRUE(self->regular) << "a process owning a managed window is regular";
    EXPECT_EQ(running->parentOf(::getpid()), ::getppid());
}

// A process that ends while it is read fails the read itself (as a folder in place of the file
// does): that process tells nothing, and nothing throws.
TEST(AudioProcesses, AReadThatFailsTellsNothing) {
    const auto root = std::filesystem::temp_directory_path() / ("proc-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    for (const char* file : {"stat", "environ", "cmdline", "comm"})
        std::filesystem::create_directories(root / "4242" / file);
    auto installed = InstalledApplications::fromDesktopEntries();
    auto running = RunningApplications::snapshot(*installed, {4242}, root);
    EXPECT_EQ(running->parentOf(4242), std::nullopt);
    EXPECT_NO_THROW(running->ofProcess(4242));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace corvane
