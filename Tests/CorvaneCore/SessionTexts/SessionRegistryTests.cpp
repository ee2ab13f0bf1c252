/*
 * Exercises SessionRegistry against real files in a per-test home folder: where the cache lives,
 * what a save writes, and how a load treats contents it cannot read. A typical test saves sample
 * sessions, alters the JSON on disk, loads it through the registry, then compares the returned
 * state and the files left beside the cache. Log lines are checked too, so a LogCapture is opened
 * only after the setup whose output should not be counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SessionTexts/SessionRegistry.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using corvane::test::IsolatedTest;
using corvane::test::LogCapture;
using corvane::test::modeOf;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

// Leaves some optionals unset, answeredAt among them, so the file form test can see that absent
// ones are omitted.
AgentSession sampleSession(const std::string& id) {
    AgentSession s;
    s.id = id;
    s.agent = AgentKind::codex;
    s.projectName = "app";
    s.cwd = "/Users/me/src/app";
    s.terminal = TerminalInfo{"tmux", "/dev/ttys003", "%4", std::nullopt};
    s.status = SessionStatus::idle;
    s.lastSummary = "Ran: ls";
    s.title = "List files";
    s.lastPrompt = "list the files";
    // The half millisecond has to survive as 1700000000000.5 in the file, while the whole value of
    // lastActivity below has to be written without a fraction.
    s.startedAt = Date::fromMilliseconds(1700000000000.5);
    s.lastActivity = Date::fromMilliseconds(1700000005000);
    s.lastSequence = 1700000005000;
    s.turns = 2;
    return s;
}

SessionState sampleState() {
    SessionState state;
    // Each map key repeats the id inside its session. A record whose id differs from its key is
    // skipped on load, so breaking this pairing would make the other tests lose sessions.
    for (const char* id : {"a", "b", "demo-1"}) state.sessions.emplace(id, sampleSession(id));
    return state;
}

}  // namespace

class SessionRegistryTest : public IsolatedTest {
protected:
    // Neither folder on this path exists when a test begins, so a first save through it has to
    // create both levels.
    std::filesystem::path file() const { return home.root() / "new" / "state" / "sessions.json"; }
};

// CORVANE_STATE_HOME names the folder that holds sessions.json directly, whereas XDG_DATA_HOME
// gets a Corvane folder below it.
TEST_F(SessionRegistryTest, DefaultLocation) {
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "st").string());
    EXPECT_EQ(SessionRegistry::defaultFilePath(), home.root() / "st" / "sessions.json");
    // Cleared first, so that the second expectation does not run with both variables set.
    home.setEnv("CORVANE_STATE_HOME", std::nullopt);
    home.setEnv("XDG_DATA_HOME", (home.root() / "data").string());
    EXPECT_EQ(SessionRegistry::defaultFilePath(), home.root() / "data" / "Corvane" / "sessions.json");
}

TEST_F(SessionRegistryTest, SaveThenLoadGivesTheKeptSessions) {
    SessionRegistry registry(file());
    auto state = sampleState();
    // The second argument lists ids to leave out of the file. An id with no session, such as
    // not-there, is no error, so of a, b and demo-1 the file receives a and b.
    registry.save(state, {"demo-1", "not-there"});
    auto loaded = registry.load();
    ASSERT_TRUE(loaded.has_value());
    state.sessions.erase("demo-1");
    EXPECT_EQ(*loaded, state);
}

TEST_F(SessionRegistryTest, FileFormIsPrettySortedWithEscapedSlashesAndMilliseconds) {
    SessionRegistry registry(file());
    // Leaving out a and b puts demo-1 alone in the file, so each search below looks at a single
    // record.
    registry.save(sampleState(), {"a", "b"});
    std::string text = readFile(file());
    EXPECT_NE(text.find("\"cwd\" : \"\\/Users\\/me\\/src\\/app\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"lastActivity\" : 1700000005000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"startedAt\" : 1700000000000.5"), std::string::npos) << text;
    // With one record, the first hits show the key order inside it: agent sorts before cwd.
    EXPECT_LT(text.find("\"agent\""), text.find("\"cwd\""));
    EXPECT_EQ(text.find("\"answeredAt\""), std::string::npos);  // absent optionals are left out
    EXPECT_EQ(text.find("null"), std::string::npos);

    // When all sessions are left out, the file still holds an empty sessions table rather than
    // null or no content.
    registry.save(sampleState(), {"a", "b", "demo-1"});
    EXPECT_EQ(nlohmann::json::parse(readFile(file())), nlohmann::json::parse(R"({"sessions":{}})"));
}

TEST_F(SessionRegistryTest, ModesOfCreatedFoldersAndTheFile) {
    // An existing file that others may read has to be tightened to 0600 by the save, not left with
    // the mode it had.
    writeFile(home.root() / "old" / "sessions.json", "{}");
    ::chmod((home.root() / "old" / "sessions.json").c_str(), 0644);
    SessionRegistry old(home.root() / "old" / "sessions.json");
    old.save(sampleState());
    EXPECT_EQ(modeOf(old.filePath), 0600u);

    // Both missing folders are created here, and the outer one must be as private as the inner
    // one.
    SessionRegistry fresh(file());
    fresh.save(sampleState());
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(modeOf(file().parent_path()), 0700u);
    EXPECT_EQ(modeOf(file().parent_path().parent_path()), 0700u);
}

// A missing cache gives the same empty result as an unreadable one but is no error, so it must
// stay silent.
TEST_F(SessionRegistryTest, MissingFileLoadsAsNothingWithoutALogLine) {
    LogCapture log;
    EXPECT_FALSE(SessionRegistry(file()).load().has_value());
    EXPECT_TRUE(log.lines().empty());
}

// The files beside the cache whose names mark them as kept because they could not be read.
std::vector<std::filesystem::path> keptAside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    // Only the prefix is compared, because the rest of the name varies. Directory order is
    // unspecified, so callers check that there is exactly one match before using the first.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-"))
            found.push_back(entry.path());
    return found;
}

TEST_F(SessionRegistryTest, AFileThatIsNoTableIsMovedAsideAndLoadsAsNothing) {
    SessionRegistry registry(file());
    // keptAside lists this folder before the first file is written, and directory_iterator throws
    // if the folder does not exist.
    std::filesystem::create_directories(file().parent_path());
    // The cases fail at successive depths: no JSON, JSON that is no object, an object without
    // sessions, and sessions that is an array instead of an object.
    std::string cases[] = {"not json at all", "[]", R"({"other":{}})", R"({"sessions":[]})"};
    for (const auto& contents : cases) {
        SCOPED_TRACE(contents);
        // Copies kept by the previous case are removed, or the count of one below would fail from
        // the second case on.
        for (const auto& old : keptAside(file())) std::filesystem::remove(old);
        writeFile(file(), contents);
        LogCapture log;
        EXPECT_FALSE(registry.load().has_value());
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].category, "session");
        EXPECT_EQ(lines[0].level, LogLevel::error);
        EXPECT_TRUE(lines[0].message.starts_with(
            "session cache sessions.json cannot be read; moved aside as sessions.json.unreadable-"));
        auto kept = keptAside(file());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), contents);  // byte for byte
        // The unreadable file is moved, not copied, so nothing remains under the cache's own name.
        EXPECT_FALSE(std::filesystem::exists(file()));

        // The next save starts afresh and leaves the kept file alone.
        registry.save(sampleState());
        EXPECT_EQ(registry.load()->sessions.size(), 3u);
        EXPECT_EQ(readFile(kept[0]), contents);
    }
}

TEST_F(SessionRegistryTest, ARecordThatCannotBeReadIsSkippedAndTheFileKeptBeforeTheRewrite) {
    SessionRegistry registry(file());
    registry.save(sampleState());
    // Each variant below damages record b alone, so a and demo-1 must still load.
    auto good = nlohmann::json::parse(readFile(file()));

    auto missingMember = good;
    missingMember["sessions"]["b"].erase("lastActivity");
    auto wrongType = good;
    wrongType["sessions"]["b"]["turns"] = "two";
    auto unknownStatus = good;
    unknownStatus["sessions"]["b"]["status"] = "dancing";
    // This record is well formed but claims the id of another session. It has to be dropped, not
    // stored under either id.
    auto otherID = good;
    otherID["sessions"]["b"]["id"] = "a";
    for (const auto& value : {missingMember, wrongType, unknownStatus, otherID}) {
        const std::string contents = value.dump();
        SCOPED_TRACE(contents.substr(0, 60));
        for (const auto& old : keptAside(file())) std::filesystem::remove(old);
        writeFile(file(), contents);
        LogCapture log;
        auto loaded = registry.load();
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->sessions.size(), 2u);
        EXPECT_TRUE(loaded->sessions.contains("a"));
        EXPECT_TRUE(loaded->sessions.contains("demo-1"));
        auto lines = log.lines();
        // One line names the skipped record, then one reports the kept copy, in that order.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].category, "session");
        EXPECT_EQ(lines[0].message, "skipping unreadable session record b");
        EXPECT_TRUE(lines[1].message.starts_with(
            "session cache sessions.json could be read only in part; a copy is kept as sessions.json.unreadable-"));
        auto kept = keptAside(file());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), contents);
        EXPECT_EQ(readFile(file()), contents);  // still there until the next save

        // This rewrite drops record b from the cache, so from here on the kept copy is the only
        // place that still holds it.
        registry.save(*loaded);
        EXPECT_EQ(readFile(kept[0]), contents);
        EXPECT_EQ(registry.load()->sessions.size(), 2u);
    }
}

TEST_F(SessionRegistryTest, OneUnknownStatusAmongTwoThousandCostsThatRecordAlone) {
    SessionRegistry registry(file());
    SessionState state;
    for (int i = 0; i < 2000; ++i) {
        auto id = "session-" + std::to_string(i);
        state.sessions.emplace(id, sampleSession(id));
    }
    registry.save(state);
    auto value = nlohmann::json::parse(readFile(file()));
    value["sessions"]["session-1234"]["status"] = "somethingNew";
    writeFile(file(), value.dump());

    LogCapture log;
    auto loaded = registry.load();
    ASSERT_TRUE(loaded.has_value());
    // 2000 saved sessions less the one with the unknown status. The damage must not spread to the
    // records after it.
    EXPECT_EQ(loaded->sessions.size(), 1999u);
    EXPECT_FALSE(loaded->sessions.contains("session-1234"));
    EXPECT_TRUE(log.contains("session", "skipping unreadable session record session-1234"));
}

TEST_F(SessionRegistryTest, ALinkIsWrittenThroughAndAReadOnlyFileIsLeftAlone) {
    const auto target = home.root() / "dotfiles" / "sessions.json";
    writeFile(target, R"({"sessions":{}})");
    std::filesystem::create_directories(file().parent_path());
    // The cache path is now a link to the file under dotfiles. A save that renamed a new file over
    // this path would replace the link and leave the target stale.
    std::filesystem::create_symlink(target, file());
    SessionRegistry registry(file());
    registry.save(sampleState());
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    // Loading from the target's own path shows that the three sessions landed there.
    EXPECT_EQ(SessionRegistry(target).load()->sessions.size(), 3u);

    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const std::string before = readFile(target);
    LogCapture log;
    // An empty state differs from the three sessions on disk, so any write would show in the
    // contents. Neither save throws, and the two together log one line, so a repeated refusal
    // stays quiet.
    registry.save(SessionState{});
    registry.save(SessionState{});
    EXPECT_EQ(readFile(target), before);
    EXPECT_EQ(modeOf(target), 0444u);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SessionRegistryTest, UnknownMembersAreIgnored) {
    SessionRegistry registry(file());
    registry.save(sampleState());
    auto value = nlohmann::json::parse(readFile(file()));
    // One unknown member goes inside a record and one beside the sessions table, as both levels
    // have to tolerate them.
    value["sessions"]["a"]["somethingNew"] = 1;
    value["version"] = 3;
    writeFile(file(), value.dump());
    auto loaded = registry.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->sessions.size(), 3u);
}

TEST_F(SessionRegistryTest, SaveFailuresAreThrownAndKeepTheOldFile) {
    // A plain file stands where the save needs a folder, so the folder cannot be made.
    writeFile(home.root() / "blocker", "x");
    SessionRegistry blocked(home.root() / "blocker" / "sessions.json");
    EXPECT_THROW(blocked.save(sampleState()), FileError);

    // A name so long that no temporary file can be made beside it: the save fails before the move.
    SessionRegistry registry(home.root() / (std::string(245, 'n') + ".json"));
    // The name has 245 + 5 = 250 characters. That fits the usual limit of 255 bytes, so the direct
    // write below works, but it leaves almost no room for a suffix.
    const std::string before = R"({"sessions":{}})";
    writeFile(registry.filePath, before);
    EXPECT_THROW(registry.save(sampleState()), FileError);
    EXPECT_EQ(readFile(registry.filePath), before);
}
