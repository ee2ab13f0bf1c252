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
    s.startedAt = Date::fromMilliseconds(1700000000000.5);
    s.lastActivity = Date::fromMilliseconds(1700000005000);
    s.lastSequence = 1700000005000;
    s.turns = 2;
    return s;
}

SessionState sampleState() {
    SessionState state;
    for (const char* id : {"a", "b", "demo-1"}) state.sessions.emplace(id, sampleSession(id));
    return state;
}

}  // namespace

class SessionRegistryTest : public IsolatedTest {
protected:
    std::filesystem::path file() const { return home.root() / "new" / "state" / "sessions.json"; }
};

TEST_F(SessionRegistryTest, DefaultLocation) {
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "st").string());
    EXPECT_EQ(SessionRegistry::defaultFilePath(), home.root() / "st" / "sessions.json");
    home.setEnv("CORVANE_STATE_HOME", std::nullopt);
    home.setEnv("XDG_DATA_HOME", (home.root() / "data").string());
    EXPECT_EQ(SessionRegistry::defaultFilePath(), home.root() / "data" / "Corvane" / "sessions.json");
}

TEST_F(SessionRegistryTest, SaveThenLoadGivesTheKeptSessions) {
    SessionRegistry registry(file());
    auto state = sampleState();
    registry.save(state, {"demo-1", "not-there"});
    auto loaded = registry.load();
    ASSERT_TRUE(loaded.has_value());
    state.sessions.erase("demo-1");
    EXPECT_EQ(*loaded, state);
}

TEST_F(SessionRegistryTest, FileFormIsPrettySortedWithEscapedSlashesAndMilliseconds) {
    SessionRegistry registry(file());
    registry.save(sampleState(), {"a", "b"});
    std::string text = readFile(file());
    EXPECT_NE(text.find("\"cwd\" : \"\\/Users\\/me\\/src\\/app\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"lastActivity\" : 1700000005000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"startedAt\" : 1700000000000.5"), std::string::npos) << text;
    EXPECT_LT(text.find("\"agent\""), text.find("\"cwd\""));
    EXPECT_EQ(text.find("\"answeredAt\""), std::string::npos);  // absent optionals are left out
    EXPECT_EQ(text.find("null"), std::string::npos);

    registry.save(sampleState(), {"a", "b", "demo-1"});
    EXPECT_EQ(nlohmann::json::parse(readFile(file())), nlohmann::json::parse(R"({"sessions":{}})"));
}

TEST_F(SessionRegistryTest, ModesOfCreatedFoldersAndTheFile) {
    writeFile(home.root() / "old" / "sessions.json", "{}");
    ::chmod((home.root() / "old" / "sessions.json").c_str(), 0644);
    SessionRegistry old(home.root() / "old" / "sessions.json");
    old.save(sampleState());
    EXPECT_EQ(modeOf(old.filePath), 0600u);

    SessionRegistry fresh(file());
    fresh.save(sampleState());
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(modeOf(file().parent_path()), 0700u);
    EXPECT_EQ(modeOf(file().parent_path().parent_path()), 0700u);
}

TEST_F(SessionRegistryTest, MissingFileLoadsAsNothingWithoutALogLine) {
    LogCapture log;
    EXPECT_FALSE(SessionRegistry(file()).load().has_value());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SessionRegistryTest, CorruptFilesLoadAsNothingAreLoggedAndLeftAlone) {
    SessionRegistry registry(file());
    registry.save(sampleState());
    auto good = nlohmann::json::parse(readFile(file()));

    auto oneBadRecord = good;
    oneBadRecord["sessions"]["b"].erase("lastActivity");
    auto wrongType = good;
    wrongType["sessions"]["a"]["turns"] = "two";
    std::string cases[] = {"not json at all", "[]", R"({"other":{}})", oneBadRecord.dump(), wrongType.dump()};
    for (const auto& contents : cases) {
        SCOPED_TRACE(contents.substr(0, 40));
        writeFile(file(), contents);
        struct stat before {};
        ASSERT_EQ(::stat(file().c_str(), &before), 0);
        LogCapture log;
        EXPECT_FALSE(registry.load().has_value());
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].category, "session");
        EXPECT_EQ(lines[0].level, LogLevel::error);
        EXPECT_EQ(lines[0].message, "ignoring corrupt session cache at <private>: <private>");
        EXPECT_EQ(readFile(file()), contents);  // not rewritten
        struct stat after {};
        ASSERT_EQ(::stat(file().c_str(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino);
    }
}

TEST_F(SessionRegistryTest, UnknownMembersAreIgnored) {
    SessionRegistry registry(file());
    registry.save(sampleState());
    auto value = nlohmann::json::parse(readFile(file()));
    value["sessions"]["a"]["somethingNew"] = 1;
    value["version"] = 3;
    writeFile(file(), value.dump());
    auto loaded = registry.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->sessions.size(), 3u);
}

TEST_F(SessionRegistryTest, SaveFailuresAreThrownAndKeepTheOldFile) {
    writeFile(home.root() / "blocker", "x");
    SessionRegistry blocked(home.root() / "blocker" / "sessions.json");
    EXPECT_THROW(blocked.save(sampleState()), FileError);

    // A name so long that no temporary file can be made beside it: the save fails before the move.
    SessionRegistry registry(home.root() / (std::string(245, 'n') + ".json"));
    const std::string before = R"({"sessions":{}})";
    writeFile(registry.filePath, before);
    EXPECT_THROW(registry.save(sampleState()), FileError);
    EXPECT_EQ(readFile(registry.filePath), before);
}
