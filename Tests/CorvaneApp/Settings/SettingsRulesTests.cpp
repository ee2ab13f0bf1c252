#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <filesystem>

#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/GateLogStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

GateRecord record(const std::string& command, GateOutcome outcome, double at,
                  std::optional<std::string> project = std::nullopt) {
    GateRecord gate;
    gate.id = GateRecord::newID();
    gate.toolName = "Bash";
    gate.subject = command;
    gate.ruleText = "Bash(" + command + ")";
    gate.outcome = outcome;
    gate.agent = "claude-code";
    gate.projectRoot = std::move(project);
    gate.decidedAt = Date{at};
    return gate;
}

std::vector<std::string> texts(const std::vector<PolicyRule>& rules) {
    std::vector<std::string> out;
    for (const auto& rule : rules) out.push_back(rule.text);
    return out;
}

// The rules half of the settings model over the real policy files of a temporary home, and a
// running gate log kept in memory the way the agent model keeps it.
class SettingsRulesTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        model = std::make_unique<SettingsModel>([this] { return sessionRoots; });
        model->setPolicyStore(PolicyStore(home.root() / ".corvane/policy.yaml"));
        SettingsModel::GateLogAccess access;
        access.read = [this] { return running; };
        access.removeWhere = [this](const std::function<bool(const GateRecord&)>& drop) {
            std::erase_if(running.records, drop);
            ++runningSaves;
        };
        access.clear = [this] {
            running.clear();
            ++runningSaves;
        };
        model->setGateLog(access);
        model->restorePlace(*defaults);
    }

    fs::path global() const { return home.root() / ".corvane/policy.yaml"; }

    fs::path makeProject(const std::string& name, std::optional<std::string> rules = std::nullopt) {
        fs::path root = home.root() / "work" / name;
        fs::create_directories(root);
        if (rules) test::writeFile(root / ".corvane/policy.yaml", *rules);
        return root;
    }

    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<SettingsModel> model;
    std::vector<std::string> sessionRoots;
    GateLog running;
    int runningSaves = 0;
};

TEST_F(SettingsRulesTest, EditsSayWhatHappenedAndLeaveTheFileAsItWas) {
    model->createStarterPolicy();
    ASSERT_TRUE(fs::exists(global()));
    EXPECT_TRUE(model->policy().exists);
    EXPECT_EQ(model->policy().askTimeout, 300);
    const std::string original = test::readFile(global());

    model->addPolicyRule("Bash(npm run *)", PolicyRuleKind::allow);
    EXPECT_EQ(model->policyNote(), "Added allow rule Bash(npm run *).");
    auto allow = texts(model->scopedPolicy().allow);
    EXPECT_NE(std::find(allow.begin(), allow.end(), "Bash(npm run *)"), allow.end());
    const std::string grown = test::readFile(global());

    model->addPolicyRule("Bash(npm run *)", PolicyRuleKind::allow);
    EXPECT_EQ(model->policyNote(), "Bash(npm run *) is already in the allow list.");
    EXPECT_EQ(test::readFile(global()), grown);

    PolicyRule rule = PolicyRule::parsing("Bash(npm run *)");
    model->removePolicyRule(rule, PolicyRuleKind::allow);
    EXPECT_EQ(model->policyNote(), "Removed Bash(npm run *).");
    EXPECT_EQ(test::readFile(global()), original);
    model->removePolicyRule(rule, PolicyRuleKind::allow);
    EXPECT_EQ(model->policyNote(),
              "Bash(npm run *) is no longer in policy.yaml — it may have been edited outside Corvane.");
}

TEST_F(SettingsRulesTest, ARefusedWriteIsNotedAndChangesNothing) {
    model->createStarterPolicy();
    const std::string original = test::readFile(global());
    model->addPolicyRule("Bash(curl -H 'Authorization: Bearer sk-abcdefghijklmnopqrstuvwxyz123456')",
                         PolicyRuleKind::allow);
    ASSERT_TRUE(model->policyNote());
    EXPECT_EQ(model->policyNote()->rfind("Your rules couldn't be saved. ", 0), 0u) << *model->policyNote();
    EXPECT_EQ(test::readFile(global()), original);
}

TEST_F(SettingsRulesTest, AStarterFileThatCannotBeMadeIsANoteNotAProblem) {
    // A file where the rules folder should be.
    test::writeFile(home.root() / ".corvane", "in the way");
    model->createStarterPolicy();
    ASSERT_TRUE(model->policyNote());
    EXPECT_EQ(model->policyNote()->rfind("Your rules file couldn't be made. ", 0), 0u) << *model->policyNote();
    EXPECT_FALSE(model->policy().exists);
    EXPECT_TRUE(model->policy().problems.empty());
}

TEST_F(SettingsRulesTest, AFileThatDoesNotParseIsOneProblemWithNoRules) {
    test::writeFile(global(), "allow: [unclosed\n  - : :\n");
    model->refresh();
    EXPECT_TRUE(model->policy().exists);
    EXPECT_TRUE(model->policy().allow.empty());
    EXPECT_TRUE(model->policy().deny.empty());
    EXPECT_EQ(model->policy().askTimeout, 300);
    ASSERT_EQ(model->policy().problems.size(), 1u);
    EXPECT_NE(model->policy().problems[0].find(global().string()), std::string::npos);
}

TEST_F(SettingsRulesTest, AProjectScopeIsRememberedListsItsOwnFileAndTestsBothWithTheirSources) {
    test::writeFile(global(), "allow:\n  - Bash(git status)\n");
    fs::path project = makeProject("app", "allow:\n  - Bash(make *)\n");
    int scopeChanges = 0;
    QObject::connect(model.get(), &SettingsModel::policyScopeChanged, [&] { ++scopeChanges; });
    auto scope = PolicyScope::project(project.string(), global());
    ASSERT_TRUE(scope);
    model->setPolicyScope(*scope);
    EXPECT_EQ(defaults->string(SettingsModel::kScopeRootKey), project.string());
    EXPECT_EQ(texts(model->scopedPolicy().allow), std::vector<std::string>{"Bash(make *)"});
    EXPECT_EQ(texts(model->policy().allow), std::vector<std::string>{"Bash(git status)"});

    struct Case {
        std::string tool, subject;
        bool allowed;
        std::optional<fs::path> source;
    };
    for (const Case& c : std::vector<Case>{{"  Bash\t", "make test", true, project / ".corvane/policy.yaml"},
                                           {"Bash", "git status", true, global()},
                                           {"Bash", "rm -rf /", false, std::nullopt}}) {
        auto test = model->testPolicyWithSource(c.tool, c.subject);
        EXPECT_EQ(test.verdict.isAllow(), c.allowed) << c.subject;
        EXPECT_EQ(test.sourceFile, c.source ? std::optional<std::string>(c.source->string()) : std::nullopt)
            << c.subject;
    }

    // The same scope again keeps the note and writes nothing.
    model->setPolicyNote("kept");
    defaults->remove(SettingsModel::kScopeRootKey);
    model->setPolicyScope(*scope);
    EXPECT_EQ(model->policyNote(), "kept");
    EXPECT_FALSE(defaults->string(SettingsModel::kScopeRootKey));
    EXPECT_EQ(scopeChanges, 1);

    // Everywhere forgets the key and clears the note; a new model finds a remembered project.
    defaults->set(SettingsModel::kScopeRootKey, project.string());
    SettingsModel again;
    again.setPolicyStore(PolicyStore(global()));
    again.restorePlace(*defaults);
    EXPECT_EQ(again.policyScope(), *scope);
    model->setPolicyScope(PolicyScope::everywhere());
    EXPECT_FALSE(defaults->string(SettingsModel::kScopeRootKey));
    EXPECT_EQ(model->policyNote(), std::nullopt);
    EXPECT_EQ(model->scopedPolicy().path, global().string());
}

TEST_F(SettingsRulesTest, SuggestionsProvenanceAndRecentRequestsReadTheRunningLog) {
    model->createStarterPolicy();
    running.append(record("npm test", GateOutcome::allowedOnce, 100));
    running.append(record("npm test", GateOutcome::allowedOnce, 200));
    running.append(record("git status", GateOutcome::autoAllowed, 300));
    running.append(record("ls", GateOutcome::allowedOnce, 400));
    running.append(record("ls", GateOutcome::allowedOnce, 500));
    // The file on disk says nothing: only the running log counts.
    GateLogStore(GateLogStore::defaultFilePath()).save(GateLog{});

    int suggestionTold = 0, gatesTold = 0, policyTold = 0;
    QObject::connect(model.get(), &SettingsModel::suggestionsChanged, [&] { ++suggestionTold; });
    QObject::connect(model.get(), &SettingsModel::gatesChanged, [&] { ++gatesTold; });
    QObject::connect(model.get(), &SettingsModel::policyChanged, [&] { ++policyTold; });
    model->refresh();
    model->refresh();
    EXPECT_EQ(suggestionTold, 1);
    EXPECT_EQ(gatesTold, 1);
    EXPECT_EQ(policyTold, 2);
    ASSERT_EQ(model->suggestions().size(), 2u);
    EXPECT_EQ(model->recentGates().size(), 5u);
    EXPECT_EQ(model->recentGates().front().subject, "ls");
    EXPECT_EQ(model->provenanceOf(PolicyRule::parsing("Bash( git  status )")).matches, 1);
    EXPECT_TRUE(model->provenanceOf(PolicyRule::parsing("Bash(npm run *)")).hasNeverMatched());

    PolicySuggestion npm;
    for (const auto& s : model->suggestions())
        if (s.ruleText == "Bash(npm test)") npm = s;
    ASSERT_EQ(npm.ruleText, "Bash(npm test)");
    model->dismiss(npm);
    EXPECT_EQ(runningSaves, 1);
    EXPECT_EQ(model->suggestions().size(), 1u);
    EXPECT_EQ(model->recentGates().size(), 3u);

    model->clearGateHistory();
    EXPECT_EQ(runningSaves, 2);
    EXPECT_TRUE(model->recentGates().empty());
    EXPECT_TRUE(model->suggestions().empty());
    EXPECT_EQ(model->policyNote(), "Cleared the request history.");
}

TEST_F(SettingsRulesTest, ProjectFilesAreGatheredFromScopesAndLoggedRequests) {
    fs::path fromSession = makeProject("session", "allow:\n  - Bash(make *)\n");
    fs::path fromLog = makeProject("logged", "deny:\n  - Bash(rm *)\n");
    fs::path withoutFile = makeProject("plain");
    sessionRoots = {fromSession.string() + "/", withoutFile.string(), "relative/path"};
    running.append(record("make", GateOutcome::autoAllowed, 10, fromLog.string()));
    running.append(record("make", GateOutcome::autoAllowed, 20, fromSession.string()));
    // The folder that holds the person's own file is never a project.
    test::writeFile(global(), "allow:\n  - Read\n");
    running.append(record("x", GateOutcome::allowedOnce, 30, home.root().string() + "/.corvane"));
    model->refresh();
    ASSERT_EQ(model->projectRules().size(), 2u);
    EXPECT_EQ(model->projectRules()[0].root, fromSession.string());
    EXPECT_EQ(texts(model->projectRules()[0].info.allow), std::vector<std::string>{"Bash(make *)"});
    EXPECT_EQ(model->projectRules()[1].root, fromLog.string());
    EXPECT_EQ(texts(model->projectRules()[1].info.deny), std::vector<std::string>{"Bash(rm *)"});
}

TEST_F(SettingsRulesTest, APreviewChangesNoRulesScopeOrLog) {
    running.append(record("ls", GateOutcome::allowedOnce, 1));
    running.append(record("ls", GateOutcome::allowedOnce, 2));
    SettingsModel::PolicyInfo canned;
    canned.path = "/canned/policy.yaml";
    canned.exists = true;
    canned.allow = {PolicyRule::parsing("Read")};
    model->setPreview({}, canned);
    EXPECT_EQ(model->policy(), canned);
    EXPECT_EQ(model->scopedPolicy(), canned);
    model->createStarterPolicy();
    model->addPolicyRule("Bash(ls)", PolicyRuleKind::allow);
    model->setPolicyScope(*PolicyScope::project(makeProject("p").string(), global()));
    PolicySuggestion suggestion;
    suggestion.ruleText = "Bash(ls)";
    model->dismiss(suggestion);
    model->clearGateHistory();
    EXPECT_FALSE(fs::exists(global()));
    EXPECT_EQ(model->policyScope(), PolicyScope::everywhere());
    EXPECT_EQ(running.records.size(), 2u);
    EXPECT_EQ(runningSaves, 0);
    EXPECT_EQ(model->policyNote(), std::nullopt);
}

TEST_F(SettingsRulesTest, RulesFollowTheFilesAndTheLogAsTheyChange) {
    test::ensureApplication();  // the file watch reports through the event loop
    std::function<void()> logChanged;
    SettingsModel::GateLogAccess access;
    access.read = [this] { return running; };
    access.watch = [&logChanged](QObject*, std::function<void()> changed) { logChanged = std::move(changed); };
    model->setGateLog(access);
    ASSERT_TRUE(logChanged);
    model->setOnScreen(true);
    model->refresh();
    EXPECT_FALSE(model->policy().exists);

    // Written by hand where no folder was yet, then changed in place, then replaced by a rename
    // the way editors save.
    fs::create_directories(global().parent_path());
    test::writeFile(global(), "deny:\n  - Bash(rm -rf *)\n");
    ASSERT_TRUE(
        test::waitUntil([&] { return texts(model->policy().deny) == std::vector<std::string>{"Bash(rm -rf *)"}; }));
    test::writeFile(global(), "allow:\n  - Read\ndeny:\n  - Bash(rm -rf *)\n");
    ASSERT_TRUE(test::waitUntil([&] { return texts(model->policy().allow) == std::vector<std::string>{"Read"}; }));
    test::writeFile(home.root() / "next.yaml", "deny:\n  - Bash(sudo *)\n");
    fs::rename(home.root() / "next.yaml", global());
    ASSERT_TRUE(
        test::waitUntil([&] { return texts(model->policy().deny) == std::vector<std::string>{"Bash(sudo *)"}; }));
    EXPECT_TRUE(model->policy().allow.empty());

    // A decision the rule made counts for it as soon as the log tells.
    const PolicyRule sudo = PolicyRule::parsing("Bash(sudo *)");
    EXPECT_TRUE(model->provenanceOf(sudo).hasNeverMatched());
    running.append(record("sudo reboot", GateOutcome::autoDenied, 100));
    logChanged();
    ASSERT_TRUE(test::waitUntil([&] { return model->provenanceOf(sudo).matches == 1; }));
}

TEST_F(SettingsRulesTest, OffScreenTheHistoryIsOnlyNotedAndShowingItReadsTheSameRows) {
    test::ensureApplication();  // the reads on screen come through the event loop
    test::writeFile(global(), "deny:\n  - Bash(sudo *)\n");
    const fs::path project = makeProject("app", "allow:\n  - Bash(make)\n");
    int reads = 0;
    std::function<void()> logChanged;
    SettingsModel::GateLogAccess access;
    access.read = [this, &reads] {
        ++reads;
        return running;
    };
    access.watch = [&logChanged](QObject*, std::function<void()> changed) { logChanged = std::move(changed); };
    model->setGateLog(access);
    model->refresh();
    ASSERT_EQ(reads, 1);

    // Requests come while the window is away: none is read.
    running.append(record("npm test", GateOutcome::allowedOnce, 10));
    running.append(record("npm test", GateOutcome::allowedOnce, 11));
    running.append(record("sudo reboot", GateOutcome::autoDenied, 12));
    running.append(record("make", GateOutcome::autoAllowed, 13, project.string()));
    for (int i = 0; i < 3; ++i) logChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(model->recentGates().empty());

    // Shown, it reads them once and shows what a fresh read of everything shows.
    model->setOnScreen(true);
    ASSERT_TRUE(test::waitUntil([&] { return model->recentGates().size() == 4; }));
    EXPECT_EQ(reads, 2);
    SettingsModel fresh([this] { return sessionRoots; });
    fresh.setPolicyStore(PolicyStore(global()));
    SettingsModel::GateLogAccess direct;
    direct.read = [this] { return running; };
    fresh.setGateLog(direct);
    fresh.refresh();
    EXPECT_EQ(model->recentGates(), fresh.recentGates());
    EXPECT_EQ(model->suggestions(), fresh.suggestions());
    EXPECT_FALSE(model->suggestions().empty());
    EXPECT_EQ(model->provenance(), fresh.provenance());
    EXPECT_EQ(model->provenanceOf(PolicyRule::parsing("Bash(sudo *)")).matches, 1);
    EXPECT_EQ(model->projectRules(), fresh.projectRules());
    ASSERT_EQ(model->projectRules().size(), 1u);

    // A burst on screen is one read, not one per request.
    for (int i = 0; i < 50; ++i) {
        running.append(record("ls " + std::to_string(i), GateOutcome::allowedOnce, 20 + i));
        logChanged();
    }
    ASSERT_TRUE(test::waitUntil([&] { return model->recentGates().size() == 54; }));
    EXPECT_EQ(reads, 3);

    // Away again: nothing more is read.
    model->setOnScreen(false);
    running.append(record("pwd", GateOutcome::allowedOnce, 90));
    logChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 3);
}

TEST(SettingsRuleOrigin, OnlyTheStarterFilesRulesReadAsTheTemplates) {
    struct Case {
        const char* rule;
        PolicyRuleKind kind;
        bool inTemplate;
    };
    for (const Case& c :
         {Case{"Read", PolicyRuleKind::allow, true}, Case{"Bash( git  diff * )", PolicyRuleKind::allow, true},
          Case{"Read", PolicyRuleKind::deny, false}, Case{"Bash(*rm -rf /*)", PolicyRuleKind::deny, false},
          Case{"Bash(make)", PolicyRuleKind::allow, false}}) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(SettingsModel::isTemplateRule(PolicyRule::parsing(c.rule), c.kind), c.inTemplate);
    }
}

TEST(SettingsGateLogOverFile, DismissAndClearRewriteTheFile) {
    test::TemporaryHome home;
    fs::path file = home.root() / "gates.json";
    GateLog log;
    log.append(record("a", GateOutcome::allowedOnce, 1));
    log.append(record("b", GateOutcome::allowedOnce, 2));
    GateLogStore(file).save(log);
    auto access = SettingsModel::GateLogAccess::overFile(file);
    access.removeWhere([](const GateRecord& gate) { return gate.subject == "a"; });
    ASSERT_EQ(GateLogStore(file).load().records.size(), 1u);
    EXPECT_EQ(GateLogStore(file).load().records.front().subject, "b");
    access.clear();
    EXPECT_TRUE(GateLogStore(file).load().records.empty());
}

}  // namespace
}  // namespace corvane
