/*
 * Checks how a process is traced to the application that owns it, and how the facts for that are
 * read from stat lines, program links and environments. The ownership rules run on an in-memory
 * process tree that counts parent lookups. The reading side runs on the real /proc and on made-up
 * trees in the temporary folder that take its place. Snapshots are short-lived, while a shared
 * KnownProcesses carries what was read from one snapshot to the next, so its counters show which
 * processes were read again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"

namespace corvane {
namespace {

// Turns a missing owner into "none", so that each expectation compares plain strings.
std::string ownerId(pid_t pid, std::optional<std::string> appId, test::FakeRunningApplications& processes) {
    auto owner = ownerOfProcess(pid, appId, processes);
    return owner ? owner->id : "none";
}

TEST(AudioProcesses, OwnersOverProcessTrees) {
    test::FakeRunningApplications tree;
    // Each entry is pid, parent, id and whether it is regular. Three cases share the tree: a
    // terminal chain 102 → 101 → 100, a helper (300) tied to its application by id alone, and a
    // pair (400, 401) with nothing regular in it.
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
    // 200 is regular and has exactly the id passed in, yet the regular ancestor 100 is chosen: a
    // player started from a terminal belongs to the terminal.
    EXPECT_EQ(ownerId(102, "org.player", tree), "debian-xterm") << "the chain wins over the id";
    // The parent chain of 300 has nothing regular, so the id decides: "org.player" is what remains
    // of "org.player.helper.gpu" without its last two parts, and 200 is regular under that id.
    EXPECT_EQ(ownerId(300, "org.player.helper.gpu", tree), "org.player") << "a dotted parent by its id";
    // 401 has an empty id and so cannot be the owner itself; its parent 400 is the next one with
    // an id.
    EXPECT_EQ(ownerId(401, std::nullopt, tree), "agent") << "nothing regular: the nearest ancestor";
    EXPECT_EQ(ownerId(400, "net.none", tree), "agent") << "nothing regular: its own application";
    EXPECT_EQ(ownerId(999, std::nullopt, tree), "none");

    // Never more than six generations up.
    test::FakeRunningApplications deep;
    // The regular "top" (10) stands eight generations above 18. Six steps from 18 end at 12, so
    // "top" is out of reach and the process falls back to its own application.
    deep.add(10, 1, "top", true);
    for (pid_t pid = 11; pid <= 18; ++pid) deep.add(pid, pid - 1, "layer" + std::to_string(pid), false);
    EXPECT_EQ(ownerId(18, std::nullopt, deep), "layer18");
    // Without an application of its own, 18 still has its parent link, so the nearest ancestor,
    // 17, answers.
    deep.apps.erase(18);
    EXPECT_EQ(ownerId(18, std::nullopt, deep), "layer17");
    // The counter runs over both lookups: each climbs the full six generations, because no regular
    // application ends the climb early.
    EXPECT_EQ(deep.parentReads, 6 + 6);
}

TEST(AudioProcesses, ParentsReadAfterTheLastParenthesis) {
    // A program's name may hold parentheses itself: in "77 (a) b) R 42" the fields start after the
    // second ")", and cutting at the first would shift them by one. Parent 0 means there is no
    // parent, so it gives nullopt, as does a line that cannot be read.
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
    // The test passes its own pid as a window owner; that set is what makes the process regular
    // further down, as no real window is opened.
    auto running = RunningApplications::snapshot(*installed, {::getpid()});
    auto self = running->ofProcess(::getpid());
    ASSERT_TRUE(self);
    // The id is the file name of the test program, so renaming the test binary breaks this line
    // and the same check in ARealProcessIsKnownAfterOneRead.
    EXPECT_EQ(self->id, "SoundModelTests");
    EXPECT_TRUE(self->regular) << "a process owning a managed window is regular";
    EXPECT_EQ(running->parentOf(::getpid()), ::getppid());
}

TEST(AudioProcesses, StartTimesReadAfterTheLastParenthesis) {
    // The start time is the 20th field after the last ")", counting the state letter as the first.
    // A line that ends before it, like the one of init here, gives nullopt rather than some other
    // field.
    const std::pair<std::string, std::optional<unsigned long long>> table[] = {
        {"1234 (paplay) S 1200 1234 1200 0 -1 4194560 107 0 0 0 0 0 0 0 20 0 1 0 8675309 9000 100", 8675309},
        {"77 (a) b) R 42 77 77 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 31 0 0", 31},
        {"5 (init) S 0 0 0", std::nullopt},
        {"garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [stat, start] : table) EXPECT_EQ(startTimeInStat(stat), start) << stat;
}

// No desktop entries at all: every made-up process is known by its program's file name.
class NoApplications final : public InstalledApplications {
public:
    std::vector<InstalledApplication> all() const override { return {}; }
    std::optional<InstalledApplication> withId(std::string_view) const override { return std::nullopt; }
    std::optional<InstalledApplication> withWindowClass(std::string_view) const override { return std::nullopt; }
    std::optional<InstalledApplication> withExecutable(const std::filesystem::path&) const override {
        return std::nullopt;
    }
};

// A made-up process under `root`: its stat line (with its start time), its program (the exe link)
// and its environment.
struct MadeUpProcess {
    pid_t pid;
    unsigned long long start;
    std::string program;
    std::string environment;
};

// Rebuilds the whole tree, so a process left out of the list is gone. The stat line puts the start
// time in the 20th field after the name, where startTimeInStat looks for it. The exe links need no
// existing target, since only the path they hold matters.
void writeTree(const std::filesystem::path& root, const std::vector<MadeUpProcess>& processes) {
    std::filesystem::remove_all(root);
    for (const auto& process : processes) {
        const auto folder = root / std::to_string(process.pid);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "stat") << process.pid << " ("
                                       << std::filesystem::path(process.program).filename().string()
                                       << ") S 1 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " << process.start << " 0 0\n";
        std::ofstream(folder / "environ") << process.environment;
        std::ofstream(folder / "cmdline") << process.program;
        // A kernel thread has no program at all.
        if (!process.program.empty()) std::filesystem::create_symlink(process.program, folder / "exe");
    }
}

// What a pass finds is what a fresh read of every process would find; only what changed is read
// again in full.
TEST(AudioProcesses, KnownProcessesAreReadAgainOnlyWhenTheyChanged) {
    // One pass over a changed tree. The steps build on each other through the same KnownProcesses:
    // `fullReads` is the running total since the first step, while `kept` is how many processes
    // are remembered after this one.
    struct Step {
        const char* what;
        std::vector<MadeUpProcess> tree;
        std::set<pid_t> windowOwners;
        std::vector<std::pair<std::string, bool>> found;  // id and whether regular, by pid
        size_t fullReads;
        size_t kept;
    };
    const std::string alpha = "/opt/made-up/corvane-alpha";
    const std::string beta = "/opt/made-up/corvane-beta";
    const std::string gamma = "/opt/made-up/corvane-gamma";
    const std::string appImage = "APPIMAGE=/home/someone/Corvane-Epsilon.AppImage";
    // A process counts as unchanged when both start time and program match. Pid 10 covers each
    // case: start 100 → 400 with another program, the same start 400 with another program (as exec
    // leaves it), then start 500 with the same program. Owning a window is not remembered: in the
    // second step 11 turns regular without a new read. Pid 13 has no program, so it is missing
    // from `found` but still kept, which spares reading it on each pass.
    const Step steps[] = {
        {"new processes are read",
         {{10, 100, alpha, ""}, {11, 200, beta, ""}},
         {},
         {{"corvane-alpha", false}, {"corvane-beta", false}},
         2,
         2},
        {"the same processes again are not",
         {{10, 100, alpha, ""}, {11, 200, beta, ""}},
         {11},
         {{"corvane-alpha", false}, {"corvane-beta", true}},
         2,
         2},
        {"a gone process is forgotten", {{10, 100, alpha, ""}}, {}, {{"corvane-alpha", false}}, 2, 1},
        {"a new one beside a known one",
         {{10, 100, alpha, ""}, {12, 300, gamma, ""}},
         {},
         {{"corvane-alpha", false}, {"corvane-gamma", false}},
         3,
         2},
        {"a pid taken by a later process",
         {{10, 400, beta, ""}, {12, 300, gamma, ""}},
         {},
         {{"corvane-beta", false}, {"corvane-gamma", false}},
         4,
         2},
        {"a process that ran another program",
         {{10, 400, alpha, ""}, {12, 300, gamma, ""}},
         {},
         {{"corvane-alpha", false}, {"corvane-gamma", false}},
         5,
         2},
        {"a pid taken by a later run of the same program",
         {{10, 500, alpha, appImage}, {12, 300, gamma, ""}},
         {10},
         {{"Corvane-Epsilon", true}, {"corvane-gamma", false}},
         6,
         2},
        {"a process without a program is read once",
         {{10, 500, alpha, appImage}, {12, 300, gamma, ""}, {13, 50, "", ""}},
         {},
         {{"Corvane-Epsilon", false}, {"corvane-gamma", false}},
         7,
         3},
        {"and not again",
         {{10, 500, alpha, appImage}, {12, 300, gamma, ""}, {13, 50, "", ""}},
         {},
         {{"Corvane-Epsilon", false}, {"corvane-gamma", false}},
         7,
         3},
    };
    // The pid in the name keeps test runs going on at the same time out of each other's trees.
    const auto root = std::filesystem::temp_directory_path() / ("known-" + std::to_string(::getpid()));
    const NoApplications installed;
    const auto known = std::make_shared<KnownProcesses>();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        writeTree(root, step.tree);
        auto running = RunningApplications::snapshot(installed, step.windowOwners, root, known);
        std::map<pid_t, RunningApp> byPid;
        // Sorted by pid, so that the comparison does not depend on the order in which the folder
        // is listed.
        for (const auto& app : running->all()) byPid.emplace(app.pid, app);
        std::vector<std::pair<std::string, bool>> found;
        for (const auto& [pid, app] : byPid) found.emplace_back(app.id, app.regular);
        EXPECT_EQ(found, step.found);
        EXPECT_EQ(known->fullReads(), step.fullReads);
        EXPECT_EQ(known->size(), step.kept);
        // A fresh read of every process finds the same.
        auto fresh = RunningApplications::snapshot(installed, step.windowOwners, root);
        EXPECT_EQ(fresh->all().size(), byPid.size());
        for (const auto& [pid, app] : byPid) EXPECT_EQ(fresh->ofProcess(pid), app) << pid;
    }

    // One process asked for alone: read when new, then kept; forgotten once gone.
    writeTree(root, {{20, 700, beta, ""}});
    // Each line takes a new snapshot, so only `known` can spare the second read. The total goes
    // from 7 to 8 for both together.
    EXPECT_EQ(RunningApplications::snapshot(installed, {}, root, known)->ofProcess(20)->id, "corvane-beta");
    EXPECT_EQ(RunningApplications::snapshot(installed, {}, root, known)->ofProcess(20)->id, "corvane-beta");
    EXPECT_EQ(known->fullReads(), 8u);
    std::filesystem::remove_all(root);
    // Asking for 20 finds it gone and drops it alone: 10, 12 and 13 from the last step remain,
    // although their folders are gone too.
    EXPECT_EQ(RunningApplications::snapshot(installed, {}, root, known)->ofProcess(20), std::nullopt);
    EXPECT_EQ(known->size(), 3u) << "the others are forgotten by a whole listing";
    std::filesystem::create_directories(root);
    // The root must exist again, but empty: this listing succeeds and finds nobody, which clears
    // the remaining three.
    EXPECT_TRUE(RunningApplications::snapshot(installed, {}, root, known)->all().empty());
    EXPECT_EQ(known->size(), 0u);
    std::filesystem::remove_all(root);
}

TEST(AudioProcesses, ARealProcessIsKnownAfterOneRead) {
    auto installed = InstalledApplications::fromDesktopEntries();
    const auto known = std::make_shared<KnownProcesses>();
    // Three snapshots with two lookups each make six questions about this process, answered by a
    // single full read.
    for (int pass = 0; pass < 3; ++pass) {
        auto running = RunningApplications::snapshot(*installed, {}, "/proc", known);
        ASSERT_TRUE(running->ofProcess(::getpid()));
        EXPECT_EQ(running->ofProcess(::getpid())->id, "SoundModelTests");
    }
    EXPECT_EQ(known->fullReads(), 1u) << "its start time and program read the same on every pass";
}

// A process that ends while it is read fails the read itself (as a folder in place of the file
// does): that process tells nothing, and nothing throws.
TEST(AudioProcesses, AReadThatFailsTellsNothing) {
    const auto root = std::filesystem::temp_directory_path() / ("proc-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    // Opening a folder as a file can succeed on Linux while reading from it fails, so this reaches
    // the failure after the opening, which a missing file would not.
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
