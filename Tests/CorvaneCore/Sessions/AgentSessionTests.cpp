/*
 * Checks how AgentSession and its nested TerminalInfo and JumpTarget turn into JSON and back, then
 * the small rules a session answers about its queue and its finished turns. Two builders supply
 * the data: one sets just what a session needs, the other fills the optional members as well.
 * Tests alter a copy of the session or its JSON and expect either an equal session or a
 * JsonTypeError.
 */
#include <gtest/gtest.h>

#include <set>

#include "Foundation/JsonWriter.hpp"
#include "SessionTestSupport.hpp"
#include "Sessions/AgentSession.hpp"

namespace corvane {
namespace {

using test::at;

// lastSummary is left at its empty default, yet it is still written, because it is required and
// not optional.
AgentSession minimalSession() {
    AgentSession session;
    session.id = "s1";
    session.agent = AgentKind::codex;
    session.projectName = "session";
    session.status = SessionStatus::idle;
    // at counts seconds from 1,700,000,000, so at(10) is written as 1700000010000 milliseconds.
    session.lastActivity = at(10);
    session.lastSequence = 1'700'000'000'123ULL;
    session.turns = 2;
    return session;
}

// The round trip test only covers what is set here, so a new optional member needs a value in this
// function to be checked.
AgentSession fullSession() {
    AgentSession session = minimalSession();
    session.cwd = "/home/me/proj";
    session.terminal = TerminalInfo{"iTerm.app", "/dev/ttys001", "w0t0p0:1", "zsh"};
    session.lastSummary = "Working\u2026";
    session.title = "Fix the bug";
    session.lastPrompt = "Fix the bug";
    session.lastResponse = "Done.";
    // Set to false on purpose: a present false must come back as false and not as absent.
    session.titleExplicit = false;
    session.transcriptPath = "/tmp/a/b.jsonl";
    session.startedAt = at(1);
    session.pendingPermission = test::askRequest("r1", {test::question("Q1", "H1"), test::question("Q2")});
    session.queuedPermissions = std::vector<PermissionRequest>{test::request("r2")};
    session.pendingQuestion = "Which one?";
    session.jumpTarget = JumpTarget{"tmux", "/dev/pts/3", "%4", "org.example", 4242};
    session.questionReceipt = QuestionReceipt{"Q0", "H0", QuestionReceipt::Reason::agentExited, at(5)};
    session.answeredAt = at(7);
    session.backgroundTasks = std::vector<BackgroundTask>{BackgroundTask{"c1", "b1", at(3)}};
    return session;
}

// Collects keys without their order, so a comparison shows exactly which are missing or extra.
std::set<std::string> keysOf(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.insert(key);
    return keys;
}

TEST(AgentSessionJsonTest, AbsentOptionalsWriteExactlyTheRequiredKeys) {
    const auto json = minimalSession().toJson();
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"id", "agent", "projectName", "status", "lastSummary",
                                                   "lastActivity", "lastSequence", "turns"}));
    // Sorted keys make the text predictable, so the whole record can be compared as one string.
    EXPECT_EQ(writeJson(json, kCompactSorted),
              R"({"agent":"codex","id":"s1","lastActivity":1700000010000,"lastSequence":1700000000123,)"
              R"("lastSummary":"","projectName":"session","status":"idle","turns":2})");
    EXPECT_EQ(AgentSession::fromJson(json), minimalSession());
}

TEST(AgentSessionJsonTest, EveryFieldRoundTrips) {
    const auto session = fullSession();
    // Goes through text instead of handing the JSON value straight back, so that escaping and
    // number formatting are part of the round trip.
    const auto text = writeJson(session.toJson(), kPrettySorted);
    const auto parsed = parseJson(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(AgentSession::fromJson(*parsed), session);
    EXPECT_NE(text.find(R"("lastActivity" : 1700000010000)"), std::string::npos) << text;
    // The literal is raw, so the backslashes before the slashes are real characters of the output.
    EXPECT_NE(text.find(R"("transcriptPath" : "\/tmp\/a\/b.jsonl")"), std::string::npos) << text;
}

// A present but empty list is kept apart from an absent one: it gives [], while an absent list
// gives no key at all.
TEST(AgentSessionJsonTest, PresentEmptyListsAreWrittenAsEmptyArrays) {
    auto session = minimalSession();
    session.queuedPermissions = std::vector<PermissionRequest>{};
    session.backgroundTasks = std::vector<BackgroundTask>{};
    const auto json = session.toJson();
    EXPECT_EQ(json.at("queuedPermissions"), nlohmann::json::array());
    EXPECT_EQ(json.at("backgroundTasks"), nlohmann::json::array());
}

// Starts from the minimal record, which has none of these keys, and adds them as null. The result
// must equal the session without them, so null and missing mean the same for an optional.
TEST(AgentSessionJsonTest, MissingOptionalsAndNullsLoadAsAbsent) {
    auto json = minimalSession().toJson();
    for (const char* key : {"titleExplicit", "startedAt", "queuedPermissions", "answeredAt", "backgroundTasks", "cwd",
                            "terminal", "jumpTarget", "pendingPermission", "questionReceipt"})
        json[key] = nullptr;
    json["somethingNew"] = 1;  // unknown keys are ignored
    const auto session = AgentSession::fromJson(json);
    EXPECT_EQ(session, minimalSession());
    EXPECT_FALSE(session.titleExplicit);
    EXPECT_FALSE(session.startedAt);
    EXPECT_FALSE(session.queuedPermissions);
    EXPECT_FALSE(session.answeredAt);
    EXPECT_FALSE(session.backgroundTasks);
}

// Each required key is tried both missing and null. Unlike for the optionals, null does not count
// as a default here; it fails the whole record.
TEST(AgentSessionJsonTest, MissingRequiredKeyFailsTheRecord) {
    for (const char* key :
         {"id", "agent", "projectName", "status", "lastSummary", "lastActivity", "lastSequence", "turns"}) {
        SCOPED_TRACE(key);
        auto json = minimalSession().toJson();
        json.erase(key);
        EXPECT_THROW(AgentSession::fromJson(json), JsonTypeError);
        json[key] = nullptr;
        EXPECT_THROW(AgentSession::fromJson(json), JsonTypeError);
    }
}

// Names of agents and states are matched with exact case, so "Codex" and "Idle" fail. A sequence
// must be a whole number that is not negative, and 4294967296, which is 2 to the power 32, does
// not fit the process id. A fault inside a nested object or list element fails the whole session,
// even where that member is optional.
TEST(AgentSessionJsonTest, WrongTypesAndUnknownValuesFailTheRecord) {
    const std::vector<std::pair<std::string, nlohmann::json>> cases{
        {"id", 3},
        {"agent", "claude"},
        {"agent", "Codex"},
        {"status", "paused"},
        {"status", "Idle"},
        {"lastSummary", false},
        {"lastActivity", "2024-01-01"},
        {"lastSequence", -1},
        {"lastSequence", 1.5},
        {"turns", "2"},
        {"titleExplicit", "true"},
        {"startedAt", "yesterday"},
        {"queuedPermissions", nlohmann::json::object()},
        {"queuedPermissions", nlohmann::json::array({1})},
        {"backgroundTasks", nlohmann::json::array({nlohmann::json{{"callID", "c"}}})},
        {"terminal", nlohmann::json{{"tty", "/dev/pts/1"}}},
        {"jumpTarget", nlohmann::json{{"agentPID", "42"}}},
        {"jumpTarget", nlohmann::json{{"agentPID", 4294967296LL}}},
        {"pendingPermission", nlohmann::json{{"id", "r"}}},
        {"questionReceipt", nlohmann::json{{"question", "q"}, {"reason", "Ignored"}, {"at", 1}}},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key + " = " + value.dump());
        // Begins again from a complete valid record for each row, so the replaced value is the
        // only reason to throw.
        auto json = fullSession().toJson();
        json[key] = value;
        EXPECT_THROW(AgentSession::fromJson(json), JsonTypeError);
    }
}

TEST(TerminalInfoTest, JsonRequiresApp) {
    const TerminalInfo terminal{"xterm", std::nullopt, "%1", std::nullopt};
    // The absent tty and the other unset member leave no key behind, in line with the session's
    // own optionals.
    EXPECT_EQ(writeJson(terminal.toJson(), kCompactSorted), R"({"app":"xterm","sessionID":"%1"})");
    EXPECT_EQ(TerminalInfo::fromJson(terminal.toJson()), terminal);
    EXPECT_THROW(TerminalInfo::fromJson(nlohmann::json{{"tty", "x"}}), JsonTypeError);
    // An array is rejected as a type error, just like an object without app.
    EXPECT_THROW(TerminalInfo::fromJson(nlohmann::json::array()), JsonTypeError);
}

// No member of a jump target is required, so an empty object is valid, in contrast to a terminal,
// which needs app.
TEST(JumpTargetTest, EmptyTargetIsAnEmptyObjectAndReadsBack) {
    const JumpTarget empty;
    EXPECT_EQ(writeJson(empty.toJson(), kCompactSorted), "{}");
    EXPECT_EQ(JumpTarget::fromJson(nlohmann::json::object()), empty);
    // The negative process id shows that the number is read as signed and is not refused for its
    // sign.
    const JumpTarget full{"Terminal", "/dev/pts/2", "%3", "com.apple.Terminal", -5};
    EXPECT_EQ(JumpTarget::fromJson(full.toJson()), full);
}

TEST(AgentSessionTest, WaitingPermissionsAndQueueCounter) {
    auto session = minimalSession();
    EXPECT_TRUE(session.waitingPermissions().empty());
    EXPECT_EQ(session.queueCounter(), std::nullopt);

    session.queuedPermissions = std::vector<PermissionRequest>{test::request("q1")};
    EXPECT_EQ(session.queueCounter(), std::nullopt) << "queued requests without a pending one give no counter";

    session.queuedPermissions.reset();
    session.pendingPermission = test::request("p");
    // The pending request alone counts as waiting, but a counter appears only once something is
    // queued behind it.
    ASSERT_EQ(session.waitingPermissions().size(), 1u);
    EXPECT_EQ(session.queueCounter(), std::nullopt);

    session.queuedPermissions = std::vector<PermissionRequest>{test::request("q1")};
    // The number includes the pending request: one pending and one queued make 2.
    EXPECT_EQ(session.queueCounter(), "2 waiting");
    session.queuedPermissions->push_back(test::request("q2"));
    EXPECT_EQ(session.queueCounter(), "3 waiting");
    // The pending request comes first and the queued ones follow in the order they were added.
    const auto waiting = session.waitingPermissions();
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].id, "p");
    EXPECT_EQ(waiting[1].id, "q1");
    EXPECT_EQ(waiting[2].id, "q2");
}

// A finished turn needs three things at once: a previous version to compare with, a higher turn
// count than its 1, and a status of idle or done. The rows break one condition at a time before
// the two that meet them all.
TEST(AgentSessionTest, FinishedTurn) {
    auto previous = minimalSession();
    previous.turns = 1;
    previous.status = SessionStatus::running;
    struct Row {
        const char* name;
        int64_t turns;
        SessionStatus status;
        bool withPrevious;
        bool expected;
    };
    const Row rows[] = {
        {"no previous version", 2, SessionStatus::idle, false, false},
        {"turns unchanged", 1, SessionStatus::idle, true, false},
        {"turns fell", 0, SessionStatus::idle, true, false},
        {"grew but running", 2, SessionStatus::running, true, false},
        {"grew but waiting", 2, SessionStatus::needsAttention, true, false},
        {"grew and idle", 2, SessionStatus::idle, true, true},
        {"grew and done", 2, SessionStatus::done, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto now = minimalSession();
        now.turns = row.turns;
        now.status = row.status;
        // A null pointer stands for a session seen for the first time, whose earlier turns must
        // not be announced as newly finished.
        EXPECT_EQ(now.finishedTurn(row.withPrevious ? &previous : nullptr), row.expected);
    }
}

TEST(AgentSessionTest, FinishIsNewsTwentySecondsAfterAnAnswer) {
    auto session = minimalSession();
    // Without an answer there is no quiet period, so a finish is news at any time.
    EXPECT_TRUE(session.finishIsNews(at(0)));
    // The quiet period runs from 100 to 120: at 119.9 only 19.9 seconds have passed and the finish
    // is still held back, while exactly 20 seconds is already enough.
    session.answeredAt = at(100);
    EXPECT_FALSE(session.finishIsNews(at(100)));
    EXPECT_FALSE(session.finishIsNews(at(119.9)));
    EXPECT_TRUE(session.finishIsNews(at(120)));
    EXPECT_TRUE(session.finishIsNews(at(500)));
    EXPECT_EQ(AgentSession::quietAfterAnswer, 20.0);
}

}  // namespace
}  // namespace corvane
