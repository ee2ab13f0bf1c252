/*
 * Tests reading process data from a /proc tree: terminal numbers, stat lines, command lines, and
 * the searches that climb from a process to an ancestor. Tests of the searches build a small fake
 * tree and pass its root along, while the last test reads the real /proc. The full snapshot, the
 * ancestry, the lineage and the command lineage are compared with one another, so a change to one
 * must keep its answers in step with the others. Helpers record which files a search opens and how
 * many descriptors are left, since a search must read no more than its answer needs.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "Support/TestEnvironment.hpp"
#include "Wire/ProcessMatch.hpp"
#include "Wire/ProcessSnapshot.hpp"

namespace corvane {
namespace {

using Entry = ProcessSnapshot::Entry;

// A /proc-like folder with the two files of each process that the snapshot reads.
class FakeProc {
public:
    explicit FakeProc(const std::filesystem::path& root) : root_(root / "proc") {
        std::filesystem::create_directories(root_);
    }
    // Callers pass cmdline with an explicit length because it holds NUL bytes, at which a view
    // made from the bare literal would end. The stat line written here stops before the processor
    // times, which parseStat must accept.
    void add(int pid, int ppid, std::string_view comm, int64_t ttyNumber, std::string_view cmdline) {
        auto folder = root_ / std::to_string(pid);
        std::filesystem::create_directories(folder);
        test::writeFile(folder / "stat", std::to_string(pid) + " (" + std::string(comm) + ") S " +
                                             std::to_string(ppid) + " " + std::to_string(pid) + " 1 " +
                                             std::to_string(ttyNumber) + " -1 4194560 100 0 0 0\n");
        test::writeFile(folder / "cmdline", cmdline);
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Packs a terminal number the way Linux does in stat: the major number 136 from bit 8, the low
// eight bits of n at the bottom, and the rest of n moved up to bit 20 and beyond. For n = 300,
// which is 256 + 44, that is 34816 + 44 + 1048576 = 1083436.
constexpr int64_t pts(int n) { return (136 << 8) | (n & 0xff) | (static_cast<int64_t>(n & ~0xff) << 12); }

// Zero means no terminal. Major numbers above 136 continue the count in steps of 256, so major 137
// with minor 2 is (137 - 136) * 256 + 2 = 258. Major 4 changes meaning at minor 64: consoles lie
// below it and serial lines start there, so 64 becomes ttyS0. Other majors give no path.
TEST(ProcessSnapshotTests, TerminalNumbers) {
    const std::pair<int64_t, std::optional<std::string>> table[]{
        {0, std::nullopt},
        {pts(0), "/dev/pts/0"},
        {pts(3), "/dev/pts/3"},
        {pts(300), "/dev/pts/300"},
        {pts(5000), "/dev/pts/5000"},
        {(137 << 8) | 2, "/dev/pts/258"},
        {(4 << 8) | 2, "/dev/tty2"},
        {(4 << 8) | 64, "/dev/ttyS0"},
        {(5 << 8) | 1, std::nullopt},
        {(1 << 8) | 3, std::nullopt},
    };
    for (const auto& [number, path] : table) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ProcessSnapshot::terminalPath(number), path);
    }
}

TEST(ProcessSnapshotTests, StatLines) {
    // The name may itself hold blanks and parentheses, so it ends at the last closing parenthesis.
    // Splitting the line at blanks or at the first parenthesis would shift every field after it.
    auto fields = ProcessSnapshot::parseStat("42 (my (odd) name) S 7 42 42 34816 42 0\n");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->pid, 42);
    EXPECT_EQ(fields->ppid, 7);
    EXPECT_EQ(fields->ttyNumber, 34816);
    EXPECT_EQ(fields->name, "my (odd) name");
    EXPECT_EQ(fields->state, 'S');
    EXPECT_FALSE(fields->times);  // the line ends before the processor times
    auto full = ProcessSnapshot::parseStat(
        "7 (yes) R 1 7 7 0 -1 4194304 90 0 0 0 1234 56 -3 8 20 0 1 0 998877 8000 100 18446744073709551615\n");
    ASSERT_TRUE(full && full->times);
    // The third time is -3 in the line and comes out as 0. The last value, 998877, stands after
    // four fields that are skipped, 20 0 1 0. The huge number ending the line does not fit a
    // signed 64-bit integer and must not make the parse fail.
    EXPECT_EQ(*full->times, (ProcessSnapshot::StatFields::Times{1234, 56, 0, 8, 998877}));
    EXPECT_EQ(full->state, 'R');
    // These lack fields, have text where a number belongs, miss the parentheses, or give a parent
    // pid that does not fit 32 bits. Each yields an empty result, not a partly filled one.
    for (const char* bad : {"", "42 (name) S", "x (name) S 1 2 3 4", "42 (name) S one 2 3 4", "42 name S 1 2 3 4",
                            "42 (name) S 99999999999 2 3 4"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ProcessSnapshot::parseStat(bad));
    }
}

// The NUL bytes between arguments turn into blanks, and a command line that is just one NUL
// becomes empty.
TEST(ProcessSnapshotTests, CommandLines) {
    EXPECT_EQ(ProcessSnapshot::commandLine(std::string_view("node\0/opt/lib/claude\0--resume\0", 29)),
              "node /opt/lib/claude --resume");
    EXPECT_EQ(ProcessSnapshot::commandLine(std::string_view("a  b\0c", 6)), "a  b c") << "inner spaces stay";
    EXPECT_EQ(ProcessSnapshot::commandLine(std::string_view("\0", 1)), "");
    // The byte ff cannot occur in UTF-8 and is replaced by U+FFFD, encoded as ef bf bd, so the
    // result is valid text.
    EXPECT_EQ(ProcessSnapshot::commandLine("x\xff"), "x\xef\xbf\xbd");
}

class ProcessSnapshotFileTests : public test::IsolatedTest {};

TEST_F(ProcessSnapshotFileTests, CaptureReadsEveryUserProcessAndSkipsKernelThreads) {
    FakeProc proc(home.root());
    proc.add(1, 0, "init", 0, std::string_view("/sbin/init\0", 11));
    // Kernel threads have an empty command line, and that is what keeps pid 2 out of the snapshot.
    proc.add(2, 0, "kthreadd", 0, "");
    proc.add(100, 1, "zsh", pts(4), std::string_view("-zsh\0", 5));
    proc.add(200, 100, "claude", pts(4), std::string_view("node\0/usr/lib/claude\0", 21));
    // A folder whose name is not a number is not a process and must be passed over.
    std::filesystem::create_directories(proc.root() / "self");
    std::filesystem::create_directories(proc.root() / "300");  // a process that ended while being read

    auto snapshot = ProcessSnapshot::capture(proc.root());
    ASSERT_TRUE(snapshot);
    // Pids 1, 100 and 200 remain. The folder without files is skipped and does not fail the whole
    // capture.
    EXPECT_EQ(snapshot->byPID.size(), 3u);
    EXPECT_FALSE(snapshot->entry(2));
    ASSERT_TRUE(snapshot->entry(200));
    EXPECT_EQ(*snapshot->entry(200), (Entry{200, 100, "/dev/pts/4", "node /usr/lib/claude"}));
    EXPECT_EQ(snapshot->entry(1)->tty, std::nullopt);

    // A root that does not exist gives no snapshot at all, which callers can tell from an empty
    // one.
    EXPECT_FALSE(ProcessSnapshot::capture(home.root() / "missing"));
}

TEST_F(ProcessSnapshotFileTests, AncestryReadsOnlyTheChain) {
    FakeProc proc(home.root());
    proc.add(1, 0, "init", 0, std::string_view("init\0", 5));
    proc.add(10, 1, "a", 0, std::string_view("a\0", 2));
    proc.add(11, 10, "b", 0, std::string_view("b\0", 2));
    proc.add(12, 11, "c", 0, std::string_view("c\0", 2));
    proc.add(13, 12, "hook", 0, std::string_view("corvane-hook\0", 13));
    proc.add(50, 1, "other", 0, std::string_view("other\0", 6));

    auto chain = ProcessSnapshot::captureAncestry(13, 8, proc.root());
    EXPECT_EQ(chain.byPID.size(), 4u) << "13, 12, 11, 10; never pid 1 or unrelated processes";
    EXPECT_FALSE(chain.entry(50));
    EXPECT_FALSE(chain.entry(1));

    // The limit counts steps upward and not entries: two hops from 13 give 13 itself, 12 and 11.
    auto limited = ProcessSnapshot::captureAncestry(13, 2, proc.root());
    EXPECT_EQ(limited.byPID.size(), 3u);

    auto full = *ProcessSnapshot::capture(proc.root());
    auto isA = [](const Entry& e) { return e.command == "a"; };
    // The short chain must answer as the full snapshot does for every limit. Process a is three
    // steps above 13, so limits 0 to 2 find nothing and 3 or more find pid 10.
    for (int hops : {0, 1, 2, 3, 4, 8}) {
        SCOPED_TRACE(hops);
        EXPECT_EQ(ProcessSnapshot::captureAncestry(13, hops, proc.root()).ancestor(13, hops, isA),
                  full.ancestor(13, hops, isA));
    }
    // A start process that cannot be read gives an empty snapshot here, whereas lineage gives no
    // result at all.
    EXPECT_TRUE(ProcessSnapshot::captureAncestry(999, 8, proc.root()).byPID.empty());

    // Stopping at the wanted ancestor reads nothing above it and finds the same one.
    auto isB = [](const Entry& e) { return e.command == "b"; };
    auto stopped = ProcessSnapshot::captureAncestry(13, 8, proc.root(), isB);
    EXPECT_EQ(stopped.byPID.size(), 3u) << "13, 12, 11";
    EXPECT_FALSE(stopped.entry(10));
    EXPECT_EQ(stopped.ancestor(13, 8, isB), full.ancestor(13, 8, isB));
    // The wanted process is the topmost one captured, so stopping there saves nothing and all four
    // entries remain.
    EXPECT_EQ(ProcessSnapshot::captureAncestry(13, 8, proc.root(), isA).byPID.size(), 4u);
}

TEST_F(ProcessSnapshotFileTests, LineageFindsWhatTheAncestryFindsWithoutTheOwnCommandLine) {
    FakeProc proc(home.root());
    proc.add(1, 0, "init", 0, std::string_view("init\0", 5));
    proc.add(10, 1, "a", pts(2), std::string_view("a\0", 2));
    proc.add(11, 10, "b", 0, std::string_view("b\0", 2));
    proc.add(12, 11, "c", 0, std::string_view("c\0", 2));
    // The terminal differs from the one of process a, so a mix-up between the process's own
    // terminal and its ancestor's shows up.
    proc.add(13, 12, "hook", pts(7), std::string_view("corvane-hook\0", 13));
    auto named = [](std::string name) { return [name](const Entry& e) { return e.command == name; }; };

    // From 13, c is one step up, b two and a three. Each also appears with a limit one too small,
    // where nothing may be found. Pid 1 is not tested, so init stays unfound even with steps to
    // spare.
    const struct {
        const char* wanted;
        int hops;
    } table[]{{"a", 8}, {"a", 3}, {"a", 2}, {"b", 2}, {"b", 1}, {"c", 1}, {"c", 0}, {"init", 8}, {"nobody", 8}};
    for (const auto& row : table) {
        SCOPED_TRACE(std::string(row.wanted) + " within " + std::to_string(row.hops));
        auto lineage = ProcessSnapshot::lineage(13, row.hops, named(row.wanted), proc.root());
        ASSERT_TRUE(lineage);
        EXPECT_EQ(lineage->tty, "/dev/pts/7");
        EXPECT_EQ(lineage->ancestor, ProcessSnapshot::captureAncestry(13, row.hops, proc.root(), named(row.wanted))
                                         .ancestor(13, row.hops, named(row.wanted)));
    }
    // The ancestor keeps its own terminal, pts/2, beside the lineage's pts/7.
    EXPECT_EQ(ProcessSnapshot::lineage(13, 8, named("a"), proc.root())->ancestor, (Entry{10, 1, "/dev/pts/2", "a"}));

    // Its own command line is never read: without one the process is still found, with its terminal.
    std::filesystem::remove(proc.root() / "13" / "cmdline");
    auto withoutOwnCommand = ProcessSnapshot::lineage(13, 8, named("b"), proc.root());
    ASSERT_TRUE(withoutOwnCommand);
    EXPECT_EQ(withoutOwnCommand->tty, "/dev/pts/7");
    EXPECT_EQ(withoutOwnCommand->ancestor, (Entry{11, 10, std::nullopt, "b"}));

    // Without a test no ancestor is read; a process that cannot be read has no lineage.
    EXPECT_EQ(ProcessSnapshot::lineage(13, 8, {}, proc.root()), (ProcessSnapshot::Lineage{"/dev/pts/7", std::nullopt}));
    EXPECT_FALSE(ProcessSnapshot::lineage(999, 8, named("a"), proc.root()));
    // A parent that is gone ends the walk.
    std::filesystem::remove_all(proc.root() / "11");
    // Process a still exists as pid 10, but the way to it led through 11. The lineage itself is
    // still returned, just without an ancestor.
    EXPECT_EQ(ProcessSnapshot::lineage(13, 8, named("a"), proc.root())->ancestor, std::nullopt);
}

// The /proc files a search opens, as "pid/name", seen through inotify on each process folder.
class OpenedFiles {
public:
    // Watches are placed on the process folders that exist at this moment, so the fake tree has to
    // be complete before this is constructed. The descriptor is non-blocking so that take() can
    // drain the queue and return instead of waiting for more.
    explicit OpenedFiles(const std::filesystem::path& proc) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const auto& folder : std::filesystem::directory_iterator(proc))
            folders_[::inotify_add_watch(fd_, folder.path().c_str(), IN_OPEN)] = folder.path().filename().string();
    }
    ~OpenedFiles() { ::close(fd_); }
    // What was opened since the last call. Events are queued as each open happens, so all of them
    // are there once the search has returned.
    std::set<std::string> take() {
        // A set shows which files were opened but not how often or in which order.
        std::set<std::string> opened;
        // One read returns several events of varying size, each a header followed by its name. The
        // buffer is aligned so that it can be read as inotify_event.
        alignas(inotify_event) char buffer[8192];
        // Once the queue is empty the non-blocking read returns -1, which ends the loop.
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Events about the watched folder itself have no name and a length of zero. They
                // are left out, so listing a folder does not count as opening a file.
                if (event->len > 0) opened.insert(folders_[event->wd] + "/" + event->name);
                // The length includes the padding after the name, so header plus length lands
                // exactly on the next event.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opened;
    }

private:
    int fd_;
    std::map<int, std::string> folders_;
};

// Listing the folder takes a descriptor of its own, which is counted too. That happens on every
// call, so only the difference between two results is meaningful.
size_t openDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(ProcessSnapshotFileTests, CommandLineageFindsWhatTheLineageFinds) {
    auto named = [](std::string name) { return [name](const Entry& e) { return e.command == name; }; };
    // This test sees the command line alone and not a whole entry, which is what lets
    // commandLineage judge a process before reading its stat line.
    auto commandNamed = [](std::string name) { return [name](std::string_view command) { return command == name; }; };
    const struct {
        const char* wanted;
        int hops;
    } table[]{{"a", 8}, {"a", 3}, {"a", 2}, {"b", 2}, {"b", 1}, {"c", 1}, {"c", 0}, {"init", 8}, {"nobody", 8}};
    // The process's own terminal, and none: then the terminal is the ancestor's.
    for (int64_t ownTerminal : {pts(7), int64_t{0}}) {
        // Each terminal gets a tree of its own, named after its number. The check after the loops
        // relies on this when it opens the tree named 0.
        FakeProc proc(home.root() / std::to_string(ownTerminal));
        proc.add(1, 0, "init", 0, std::string_view("init\0", 5));
        proc.add(10, 1, "a", pts(2), std::string_view("a\0", 2));
        proc.add(11, 10, "b", 0, std::string_view("b\0", 2));
        proc.add(12, 11, "c", pts(5), std::string_view("c\0", 2));
        proc.add(13, 12, "hook", ownTerminal, std::string_view("corvane-hook\0", 13));
        for (const auto& row : table) {
            SCOPED_TRACE(std::string(row.wanted) + " within " + std::to_string(row.hops) + ", own terminal " +
                         std::to_string(ownTerminal));
            auto lineage = ProcessSnapshot::lineage(13, row.hops, named(row.wanted), proc.root());
            ASSERT_TRUE(lineage);
            // The expected result is derived from the lineage: the ancestor's pid, and its
            // terminal where the process has none. Searching for c without an own terminal gives
            // pts/5, for example, but if nobody matches the terminal stays empty, although
            // processes on the way have one.
            ProcessSnapshot::CommandLineage expected{lineage->tty, std::nullopt};
            if (lineage->ancestor) {
                expected.ancestorPID = lineage->ancestor->pid;
                if (!expected.tty) expected.tty = lineage->ancestor->tty;
            }
            EXPECT_EQ(ProcessSnapshot::commandLineage(13, row.hops, commandNamed(row.wanted), proc.root()), expected);
            // None of them is a shell: reading stat lines first finds the same.
            EXPECT_EQ(ProcessSnapshot::commandLineage(13, row.hops, commandNamed(row.wanted), proc.root(),
                                                      &ProcessMatch::isShell),
                      expected);
        }
        // Without a test nobody is searched for, so no ancestor can lend its terminal either.
        EXPECT_EQ(ProcessSnapshot::commandLineage(13, 8, {}, proc.root()),
                  (ProcessSnapshot::CommandLineage{ProcessSnapshot::terminalPath(ownTerminal), std::nullopt}));
        EXPECT_FALSE(ProcessSnapshot::commandLineage(999, 8, commandNamed("a"), proc.root()));
    }
    EXPECT_EQ(ProcessSnapshot::commandLineage(13, 8, commandNamed("b"), home.root() / "0" / "proc"),
              (ProcessSnapshot::CommandLineage{std::nullopt, 11}))
        << "b has no terminal either";
}

TEST_F(ProcessSnapshotFileTests, CommandLineageOpensOnlyTheFilesItsAnswerNeeds) {
    FakeProc proc(home.root());
    proc.add(1, 0, "init", 0, std::string_view("init\0", 5));
    proc.add(10, 1, "a", pts(2), std::string_view("a\0", 2));
    proc.add(11, 10, "b", pts(3), std::string_view("b\0", 2));
    proc.add(12, 11, "c", 0, std::string_view("c\0", 2));
    proc.add(13, 12, "hook", pts(7), std::string_view("corvane-hook\0", 13));
    proc.add(14, 12, "hook", 0, std::string_view("corvane-hook\0", 13));
    auto commandNamed = [](std::string name) { return [name](std::string_view command) { return command == name; }; };
    OpenedFiles opened(proc.root());
    // Counted after the watcher has opened its own descriptor, so that one is not taken for a
    // leftover of the search.
    const size_t descriptors = openDescriptors();

    // Nobody wanted within 3: the third ancestor's parent is never needed, so neither is its stat line.
    EXPECT_EQ(ProcessSnapshot::commandLineage(13, 3, commandNamed("nobody"), proc.root()),
              (ProcessSnapshot::CommandLineage{"/dev/pts/7", std::nullopt}));
    // At each step the command line is tested first, and the stat line is opened only to learn the
    // next parent. The start process gives just its stat line, as its own command is not tested.
    EXPECT_EQ(opened.take(),
              (std::set<std::string>{"13/stat", "12/cmdline", "12/stat", "11/cmdline", "11/stat", "10/cmdline"}));
    // With a terminal of its own, the ancestor found is known by its command line alone.
    EXPECT_EQ(ProcessSnapshot::commandLineage(13, 8, commandNamed("b"), proc.root()),
              (ProcessSnapshot::CommandLineage{"/dev/pts/7", 11}));
    EXPECT_EQ(opened.take(), (std::set<std::string>{"13/stat", "12/cmdline", "12/stat", "11/cmdline"}));
    // Without one, the terminal comes from the ancestor's stat line.
    EXPECT_EQ(ProcessSnapshot::commandLineage(14, 8, commandNamed("b"), proc.root()),
              (ProcessSnapshot::CommandLineage{"/dev/pts/3", 11}));
    EXPECT_EQ(opened.take(), (std::set<std::string>{"14/stat", "12/cmdline", "12/stat", "11/cmdline", "11/stat"}));
    EXPECT_EQ(openDescriptors(), descriptors) << "every file is closed when the search ends";
}

TEST_F(ProcessSnapshotFileTests, ShellsAboveTheParentArePassedByTheirStatLines) {
    FakeProc proc(home.root());
    proc.add(1, 0, "init", 0, std::string_view("init\0", 5));
    proc.add(8, 1, "claude", pts(2), std::string_view("claude\0", 7));
    proc.add(9, 8, "bash", 0, std::string_view("claude\0", 7));  // exec -a claude bash: still a shell
    proc.add(10, 9, "bash", 0, std::string_view("bash\0", 5));
    proc.add(11, 10, "make", 0, std::string_view("make\0test\0", 10));
    proc.add(12, 11, "sh", 0, std::string_view("sh\0-c\0corvane-hook\0", 19));
    proc.add(13, 12, "hook", pts(7), std::string_view("corvane-hook\0", 13));
    proc.add(14, 12, "hook", 0, std::string_view("corvane-hook\0", 13));
    // The command line of pid 9 passes this test although the process is a shell, so only the name
    // in its stat line can rule it out.
    const auto isAgent = [](std::string_view command) { return ProcessMatch::matches(command, "claude"); };
    OpenedFiles opened(proc.root());
    const size_t descriptors = openDescriptors();
    // The files column is the price of each search. Pid 14 has no terminal and takes pts/2 from
    // pid 8, but that costs no further file, because the stat line of 8 was already read to see
    // whether it is a shell. With three hops the search ends at pid 10, a shell, so neither its
    // command line nor anything above it is opened.
    const struct {
        int32_t pid;
        int hops;
        ProcessSnapshot::CommandLineage found;
        std::set<std::string> files;
    } table[]{
        // The parent's command line comes first, as the agent is most often the parent; above it a
        // shell costs its stat line alone, anything else its command line too.
        {13,
         8,
         {"/dev/pts/7", 8},
         {"13/stat", "12/cmdline", "12/stat", "11/stat", "11/cmdline", "10/stat", "9/stat", "8/stat", "8/cmdline"}},
        {14,
         8,
         {"/dev/pts/2", 8},
         {"14/stat", "12/cmdline", "12/stat", "11/stat", "11/cmdline", "10/stat", "9/stat", "8/stat", "8/cmdline"}},
        {13, 3, {"/dev/pts/7", std::nullopt}, {"13/stat", "12/cmdline", "12/stat", "11/stat", "11/cmdline", "10/stat"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(std::to_string(row.pid) + " within " + std::to_string(row.hops));
        EXPECT_EQ(ProcessSnapshot::commandLineage(row.pid, row.hops, isAgent, proc.root(), &ProcessMatch::isShell),
                  row.found);
        EXPECT_EQ(opened.take(), row.files);
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "every file is closed when the search ends";
    // Read without the shells' rule, the shell named like the agent is taken for it.
    EXPECT_EQ(ProcessSnapshot::commandLineage(13, 8, isAgent, proc.root()),
              (ProcessSnapshot::CommandLineage{"/dev/pts/7", 9}));
}

TEST_F(ProcessSnapshotFileTests, ALongSearchClosesEveryFile) {
    // More files than are held open together: the search still closes every one of them.
    FakeProc proc(home.root());
    proc.add(1, 0, "init", 0, std::string_view("init\0", 5));
    // The pids run from 100 to 139 with the agent at the top, 39 steps above the last one. A limit
    // of 40 reaches it, while a limit of 38 ends at pid 101 and finds nobody.
    constexpr int kChain = 40;
    for (int pid = 100; pid < 100 + kChain; ++pid) {
        std::string command = pid == 100 ? "agent" : "sh";
        // The NUL is appended as a one-character string, because adding the literal "\0" would
        // append nothing.
        proc.add(pid, pid == 100 ? 1 : pid - 1, command, 0, command + std::string(1, '\0'));
    }
    const size_t descriptors = openDescriptors();
    auto isAgent = [](std::string_view command) { return command == "agent"; };
    const int32_t last = 100 + kChain - 1;
    EXPECT_EQ(ProcessSnapshot::commandLineage(last, kChain, isAgent, proc.root()),
              (ProcessSnapshot::CommandLineage{std::nullopt, 100}));
    EXPECT_EQ(ProcessSnapshot::commandLineage(last, kChain - 2, isAgent, proc.root()),
              (ProcessSnapshot::CommandLineage{std::nullopt, std::nullopt}));
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(ProcessSnapshotFileTests, ALongCommandLineIsReadWhole) {
    FakeProc proc(home.root());
    std::string arguments = "node";
    // More than 20000 bytes take several reads of 4096, so an argument that crosses the edge
    // between two reads must come out in one piece.
    for (int i = 0; arguments.size() < 20000; ++i) arguments += std::string(1, '\0') + "--flag-" + std::to_string(i);
    proc.add(20, 1, "node", 0, arguments + std::string(1, '\0'));
    auto entry = ProcessSnapshot::read(20, proc.root());
    ASSERT_TRUE(entry);
    // The closing NUL is not part of this text, so the expected command has no blank at its end.
    std::string joined = arguments;
    for (auto& c : joined)
        if (c == '\0') c = ' ';
    EXPECT_EQ(entry->command, joined);
    // Exactly one buffer's worth, so that the end shows only on the read after it.
    std::string exact = "x" + std::string(4095, 'y');
    // 1 + 4095 characters make 4096 bytes without a closing NUL, so no byte may be cut off as a
    // terminator.
    proc.add(21, 1, "x", 0, exact);
    EXPECT_EQ(ProcessSnapshot::read(21, proc.root())->command, exact);
}

TEST(ProcessSnapshotTests, AncestorWalk) {
    // Built from entries directly, without files. Pid 40 names a parent that is not in the list,
    // which ends its walk at once.
    ProcessSnapshot snapshot({{1, 0, std::nullopt, "init"},
                              {10, 1, std::nullopt, "claude"},
                              {20, 10, std::nullopt, "sh"},
                              {30, 20, std::nullopt, "corvane-hook"},
                              {40, 99, std::nullopt, "orphan"}});
    auto named = [](std::string name) { return [name](const Entry& e) { return e.command == name; }; };
    // From 30 the walk tests 20 and then 10, so two of the eight hops are enough.
    EXPECT_EQ(snapshot.ancestor(30, 8, named("claude"))->pid, 10);
    EXPECT_FALSE(snapshot.ancestor(30, 1, named("claude"))) << "one hop tests the parent only";
    EXPECT_EQ(snapshot.ancestor(30, 1, named("sh"))->pid, 20);
    EXPECT_FALSE(snapshot.ancestor(30, 0, named("sh")));
    EXPECT_FALSE(snapshot.ancestor(30, 8, named("corvane-hook"))) << "the process itself is never tested";
    EXPECT_FALSE(snapshot.ancestor(30, 8, named("init"))) << "pid 1 is never tested";
    EXPECT_FALSE(snapshot.ancestor(40, 8, [](const Entry&) { return true; })) << "parent missing";
    EXPECT_FALSE(snapshot.ancestor(77, 8, [](const Entry&) { return true; })) << "pid missing";
}

// When a pid appears twice in the list, the later entry replaces the earlier one.
TEST(ProcessSnapshotTests, LaterEntryWins) {
    ProcessSnapshot snapshot({{5, 1, std::nullopt, "first"}, {5, 2, std::nullopt, "second"}});
    EXPECT_EQ(snapshot.entry(5)->command, "second");
}

TEST(ProcessSnapshotTests, RealProcFindsThisProcessAndItsParent) {
    auto self = ProcessSnapshot::read(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->ppid, ::getppid());
    // Holds only while the test program's command line contains WireTests, so renaming the program
    // or running it under another name breaks this line.
    EXPECT_NE(self->command.find("WireTests"), std::string::npos) << self->command;

    auto chain = ProcessSnapshot::captureAncestry(::getpid(), 8);
    ASSERT_TRUE(chain.entry(::getpid()));
    // Pid 1 is neither captured nor tested as an ancestor, so when it is the parent, as can happen
    // in a container, there is nothing to compare.
    if (::getppid() > 1) {
        EXPECT_TRUE(chain.entry(::getppid()));
        auto parent = ProcessSnapshot::lineage(::getpid(), 1, [](const Entry&) { return true; });
        ASSERT_TRUE(parent);
        ASSERT_TRUE(parent->ancestor);
        EXPECT_EQ(*parent->ancestor, *chain.entry(::getppid()));
        EXPECT_EQ(parent->tty, self->tty);
        auto search = ProcessSnapshot::commandLineage(::getpid(), 1, [](std::string_view) { return true; });
        ASSERT_TRUE(search);
        EXPECT_EQ(search->ancestorPID, ::getppid());
        // The process's own terminal comes first, and the parent's is used only when there is
        // none. Either may be empty, for example when the tests run without a terminal.
        EXPECT_EQ(search->tty, self->tty ? self->tty : parent->ancestor->tty);
    }

    auto all = ProcessSnapshot::capture();
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->entry(::getpid()));
}

}  // namespace
}  // namespace corvane
