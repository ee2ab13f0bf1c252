#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "Foundation/AtomicFile.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/GateLogStore.hpp"
#include "PolicyTestSupport.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::readFile;
using test::shellRequest;
using test::toolRequest;
using test::writeFile;
namespace fs = std::filesystem;

GateRecord record(std::string id, GateOutcome outcome, double milliseconds) {
    GateRecord r;
    r.id = std::move(id);
    r.toolName = "Bash";
    r.subject = "git status";
    r.ruleText = "Bash(git status)";
    r.outcome = outcome;
    r.decidedAt = Date::fromMilliseconds(milliseconds);
    return r;
}

std::string numberedID(int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "00000000-0000-4000-8000-%012d", n);
    return buffer;
}

TEST(GateOutcome, TextValuesLabelsAndDecisions) {
    struct Case {
        GateOutcome outcome;
        const char* text;
        const char* label;
        bool human;
    };
    const Case cases[] = {
        {GateOutcome::allowedOnce, "allowedOnce", "Allowed once", true},
        {GateOutcome::denied, "denied", "Denied", true},
        {GateOutcome::alwaysAllowed, "alwaysAllowed", "Always allowed", false},
        {GateOutcome::deferred, "deferred", "Deferred to terminal", false},
        {GateOutcome::autoAllowed, "autoAllowed", "Auto-approved", false},
        {GateOutcome::autoDenied, "autoDenied", "Auto-denied", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toString(c.outcome), c.text);
        EXPECT_EQ(parseGateOutcome(c.text), c.outcome);
        EXPECT_EQ(label(c.outcome), c.label);
        EXPECT_EQ(isHumanDecision(c.outcome), c.human);
    }
    EXPECT_EQ(parseGateOutcome("approved"), std::nullopt);
    EXPECT_EQ(parseGateOutcome("AllowedOnce"), std::nullopt);
    EXPECT_EQ(gateOutcome(PermissionDecision::allowOnce), GateOutcome::allowedOnce);
    EXPECT_EQ(gateOutcome(PermissionDecision::deny), GateOutcome::denied);
    EXPECT_EQ(gateOutcome(PermissionDecision::alwaysAllow), GateOutcome::alwaysAllowed);
    EXPECT_EQ(gateOutcome(PermissionDecision::deferred), GateOutcome::deferred);
}

TEST(GateRecord, FromARequest) {
    const Date at = Date::fromMilliseconds(1700000000123.5);
    auto r = GateRecord::from(shellRequest("git   status\n"), GateOutcome::autoAllowed, "claude-code", "/w/app", at);
    EXPECT_EQ(r.toolName, "Bash");
    EXPECT_EQ(r.subject, "git status");
    EXPECT_EQ(r.ruleText, "Bash(git status)");
    EXPECT_EQ(r.outcome, GateOutcome::autoAllowed);
    EXPECT_EQ(r.riskReason, std::nullopt);
    EXPECT_EQ(r.agent, "claude-code");
    EXPECT_EQ(r.projectRoot, "/w/app");
    EXPECT_EQ(r.decidedAt, at);
    EXPECT_EQ(GateRecord::normalizedID(r.id), r.id);
    EXPECT_EQ(r.id[14], '4');

    auto both =
        GateRecord::from(toolRequest("Edit", "/a/b.txt", "cmd"), GateOutcome::denied, std::nullopt, std::nullopt, at);
    EXPECT_EQ(both.subject, "/a/b.txt");
    auto neither = GateRecord::from(toolRequest("Read"), GateOutcome::denied, std::nullopt, std::nullopt, at);
    EXPECT_EQ(neither.subject, std::nullopt);
    EXPECT_EQ(neither.ruleText, "Read");
    auto blank = GateRecord::from(shellRequest("  "), GateOutcome::denied, std::nullopt, std::nullopt, at);
    EXPECT_EQ(blank.subject, "");
    EXPECT_EQ(blank.ruleText, "Bash()");
    auto risky = GateRecord::from(shellRequest("sudo ls"), GateOutcome::allowedOnce, std::nullopt, std::nullopt, at);
    EXPECT_EQ(risky.riskReason, "elevated privileges");
}

TEST(GateRecord, IdsAreNewUpperCaseUuids) {
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        auto id = GateRecord::newID();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_EQ(GateRecord::normalizedID(id), id);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(GateRecord::normalizedID("0a1b2c3d-4e5f-4a6b-8c7d-9e0fabcdef12"), "0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12");
    EXPECT_EQ(GateRecord::normalizedID("0a1b2c3d4e5f-4a6b-8c7d-9e0fabcdef12-"), std::nullopt);
    EXPECT_EQ(GateRecord::normalizedID("0a1b2c3d-4e5f-4a6b-8c7d-9e0fabcdef1g"), std::nullopt);
    EXPECT_EQ(GateRecord::normalizedID(""), std::nullopt);
}

TEST(GateRecord, AsRequest) {
    auto r = record("0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12", GateOutcome::allowedOnce, 5000);
    PermissionRequest request = r.asRequest();
    EXPECT_EQ(request.id, r.id);
    EXPECT_EQ(request.toolName, "Bash");
    EXPECT_EQ(request.summary, "Bash(git status)");
    EXPECT_EQ(request.command, "git status");
    EXPECT_EQ(request.target, "git status");
    EXPECT_EQ(request.createdAt, r.decidedAt);
    EXPECT_EQ(request.activity, std::nullopt);
    EXPECT_EQ(request.question, std::nullopt);
    r.subject.reset();
    r.ruleText = "Bash";
    request = r.asRequest();
    EXPECT_EQ(request.command, std::nullopt);
    EXPECT_EQ(request.target, std::nullopt);
    EXPECT_EQ(request.summary, "Bash");
}

TEST(GateLog, AppendKeepsNewestFirstWithinTheCapacity) {
    GateLog log;
    for (int i = 0; i < 500; ++i) log.append(record(numberedID(i), GateOutcome::denied, i));
    ASSERT_EQ(log.records.size(), 500u);
    EXPECT_EQ(log.records.front().id, numberedID(499));
    EXPECT_EQ(log.records.back().id, numberedID(0));
    log.append(record(numberedID(500), GateOutcome::denied, 500), GateLog::defaultCapacity);
    ASSERT_EQ(log.records.size(), 500u);
    EXPECT_EQ(log.records.front().id, numberedID(500));
    EXPECT_EQ(log.records.back().id, numberedID(1));

    GateLog five;
    for (int i = 0; i < 5; ++i) five.records.push_back(record(numberedID(4 - i), GateOutcome::denied, 4 - i));
    five.append(record(numberedID(9), GateOutcome::denied, 9), 3);
    ASSERT_EQ(five.records.size(), 3u);
    EXPECT_EQ(five.records[0].id, numberedID(9));
    EXPECT_EQ(five.records[1].id, numberedID(4));
    EXPECT_EQ(five.records[2].id, numberedID(3));
    five.append(record(numberedID(10), GateOutcome::denied, 10), 0);
    EXPECT_TRUE(five.records.empty());
    five.append(record(numberedID(11), GateOutcome::denied, 11));
    five.clear();
    EXPECT_TRUE(five.records.empty());
}

TEST(GateLogStoreFormat, ExactCompactForm) {
    GateLog log;
    GateRecord full = record("0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12", GateOutcome::autoAllowed, 1700000000123.5);
    full.subject = "/a/b c.txt";
    full.toolName = "Edit";
    full.ruleText = "Edit(/a/b c.txt)";
    full.riskReason = "production deploy";
    full.agent = "codex";
    full.projectRoot = "/a";
    log.records.push_back(full);
    GateRecord bare = record("00000000-0000-4000-8000-000000000001", GateOutcome::denied, 1700000000000);
    bare.subject.reset();
    bare.ruleText = "Bash";
    log.records.push_back(bare);
    EXPECT_EQ(GateLogStore::encode(log),
              "{\"records\":[{\"agent\":\"codex\",\"decidedAt\":1700000000123.5,\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-"
              "9E0FABCDEF12\",\"outcome\":\"autoAllowed\",\"projectRoot\":\"\\/a\",\"riskReason\":\"production "
              "deploy\",\"ruleText\":\"Edit(\\/a\\/b c.txt)\",\"subject\":\"\\/a\\/b c.txt\",\"toolName\":\"Edit\"},"
              "{\"decidedAt\":1700000000000,\"id\":\"00000000-0000-4000-8000-000000000001\",\"outcome\":\"denied\","
              "\"ruleText\":\"Bash\",\"toolName\":\"Bash\"}]}");
    EXPECT_EQ(GateLogStore::decode(GateLogStore::encode(log)), log);
    EXPECT_EQ(GateLogStore::encode(GateLog{}), "{\"records\":[]}");
}

TEST(GateLogStoreFormat, ReadingRules) {
    // Optional keys may be missing or null; ids may be lower-case; unknown keys are ignored.
    auto log = GateLogStore::decode(
        "{\"records\":[{\"id\":\"0a1b2c3d-4e5f-4a6b-8c7d-9e0fabcdef12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"deferred\",\"decidedAt\":12,\"subject\":null,\"riskReason\":null,\"agent\":null,"
        "\"projectRoot\":null,\"extra\":[1]}],\"other\":true}");
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].id, "0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12");
    EXPECT_EQ(log.records[0].subject, std::nullopt);
    EXPECT_EQ(log.records[0].agent, std::nullopt);
    EXPECT_EQ(log.records[0].decidedAt, Date::fromMilliseconds(12));

    const std::string good =
        "{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"denied\",\"decidedAt\":1}";
    const std::string bad[] = {
        "not json",
        "[]",
        "{}",
        "{\"records\":{}}",
        "{\"records\":[" + good +
            ",{\"id\":\"x\",\"toolName\":\"Read\",\"ruleText\":\"Read\",\"outcome\":\"denied\","
            "\"decidedAt\":1}]}",
        "{\"records\":[{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"approved\",\"decidedAt\":1}]}",
        "{\"records\":[{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"denied\"}]}",
        "{\"records\":[{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"denied\",\"decidedAt\":\"1\"}]}",
        "{\"records\":[{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"denied\",\"decidedAt\":1,\"agent\":3}]}",
        "{\"records\":[" + good + ",7]}",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_ANY_THROW(GateLogStore::decode(text));
    }
}

class GateLogStoreTest : public test::IsolatedTest {};

TEST_F(GateLogStoreTest, DefaultLocationFollowsTheStateFolder) {
    EXPECT_EQ(GateLogStore::defaultFilePath(), home.root() / ".local/share/Corvane/gates.json");
    home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
    EXPECT_EQ(GateLogStore::defaultFilePath(), home.root() / "state" / "gates.json");
}

TEST_F(GateLogStoreTest, SavesOwnerOnlyAndLoadsBack) {
    const GateLogStore store(home.root() / "new/folder/gates.json");
    EXPECT_EQ(store.load(), GateLog{});
    GateLog log;
    for (int i = 0; i < 3; ++i)
        log.append(GateRecord::from(shellRequest("ls /tmp/" + std::to_string(i)), GateOutcome::allowedOnce,
                                    "claude-code", "/w", Date::fromMilliseconds(1000 + i)));
    store.save(log);
    EXPECT_EQ(test::modeOf(store.filePath()), 0600u);
    EXPECT_EQ(test::modeOf(store.filePath().parent_path()), 0700u);
    const std::string bytes = readFile(store.filePath());
    EXPECT_NE(bytes.back(), '\n');
    EXPECT_NE(bytes.find("\"subject\":\"ls \\/tmp\\/2\""), std::string::npos);
    EXPECT_EQ(store.load(), log);

    store.remove();
    EXPECT_FALSE(fs::exists(store.filePath()));
    EXPECT_EQ(store.load(), GateLog{});
    store.remove();  // a missing file is fine
}

TEST_F(GateLogStoreTest, ACorruptFileLoadsEmptyWithALogLineAndIsMovedAsideByteForByte) {
    const GateLogStore store(home.root() / "gates.json");
    const std::string corrupt =
        "{\"records\":[{\"id\":\"0A1B2C3D-4E5F-4A6B-8C7D-9E0FABCDEF12\",\"toolName\":\"Read\",\"ruleText\":\"Read\","
        "\"outcome\":\"approved\",\"decidedAt\":1}]}";
    writeFile(store.filePath(), corrupt);
    test::LogCapture capture;
    EXPECT_EQ(store.load(), GateLog{});
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].category, "policy");
    EXPECT_EQ(lines[0].level, LogLevel::error);
    EXPECT_TRUE(
        lines[0].message.starts_with("gate log gates.json cannot be read; moved aside as gates.json.unreadable-"));
    EXPECT_FALSE(fs::exists(store.filePath()));
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(home.root()))
        if (entry.path().filename().string().starts_with("gates.json.unreadable-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), corrupt);

    // The next save writes a fresh log and leaves the kept one alone.
    GateLog log;
    log.append(record(numberedID(1), GateOutcome::denied, 1));
    EXPECT_TRUE(store.save(log));
    EXPECT_EQ(store.load(), log);
    EXPECT_EQ(readFile(aside[0]), corrupt);
}

TEST_F(GateLogStoreTest, ALinkIsWrittenThroughAndAReadOnlyFileIsLeftAsItIs) {
    const fs::path target = home.root() / "dotfiles" / "gates.json";
    writeFile(target, "{\"records\":[]}");
    fs::create_symlink(target, home.root() / "gates.json");
    const GateLogStore store(home.root() / "gates.json");
    GateLog log;
    log.append(record(numberedID(1), GateOutcome::denied, 1));
    EXPECT_TRUE(store.save(log));
    EXPECT_TRUE(fs::is_symlink(store.filePath()));
    EXPECT_EQ(GateLogStore(target).load(), log);
    EXPECT_EQ(test::modeOf(target), 0600u);

    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const std::string before = readFile(target);
    log.append(record(numberedID(2), GateOutcome::denied, 2));
    test::LogCapture capture;
    EXPECT_FALSE(store.save(log));
    EXPECT_FALSE(store.save(log));
    EXPECT_EQ(readFile(target), before);
    EXPECT_EQ(test::modeOf(target), 0444u);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(GateLogStoreTest, AMissingFileLoadsEmptyWithoutALogLine) {
    test::LogCapture capture;
    EXPECT_EQ(GateLogStore(home.root() / "none.json").load(), GateLog{});
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(GateLogStoreTest, ALargerFileLoadsWholeAndTheNextAppendCaps) {
    GateLog big;
    for (int i = 0; i < 600; ++i) big.records.push_back(record(numberedID(600 - i), GateOutcome::denied, 600 - i));
    const GateLogStore store(home.root() / "gates.json");
    store.save(big);
    GateLog loaded = store.load();
    EXPECT_EQ(loaded.records.size(), 600u);
    loaded.append(record(numberedID(601), GateOutcome::denied, 601), GateLog::defaultCapacity);
    EXPECT_EQ(loaded.records.size(), 500u);
    EXPECT_EQ(loaded.records.front().id, numberedID(601));
}

TEST_F(GateLogStoreTest, SaveFailuresReachTheCaller) {
    writeFile(home.root() / "blocker", "file");
    const GateLogStore store(home.root() / "blocker/gates.json");
    EXPECT_THROW(store.save(GateLog{}), FileError);
}

}  // namespace
}  // namespace corvane
