/*
 * Checks the registry that maps a source name or an AgentKind to an integration, and what the
 * built-in Claude Code and Codex integrations answer through the shared interface. A small fake
 * integration tests the registry's replacement rule without any agent's behaviour. The file-based
 * tests then go from an integration to its installer, and run HookUpgrade over several installers
 * to see that each reports its own outcome. They use the isolated home, because the installers'
 * default paths lie in the home folder.
 */
#include <gtest/gtest.h>

#include "Integrations/AgentRegistry.hpp"
#include "Integrations/ClaudeCodeIntegration.hpp"
#include "Integrations/ClaudeHookInstaller.hpp"
#include "Integrations/CodexHookInstaller.hpp"
#include "Integrations/CodexIntegration.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using json = nlohmann::json;

TEST(AgentRegistryTests, BuiltInRegistryInRegistrationOrder) {
    const AgentRegistry registry = AgentRegistry::builtIn();
    // The order matters as well as the content: the checks below index into this list, with Claude
    // Code first.
    auto all = registry.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->source(), "claude-code");
    EXPECT_EQ(all[0]->kind(), AgentKind::claudeCode);
    EXPECT_EQ(all[1]->source(), "codex");
    EXPECT_EQ(all[1]->kind(), AgentKind::codex);
    const AgentRegistry another = AgentRegistry::builtIn();
    ASSERT_EQ(another.all().size(), 2u);
    EXPECT_EQ(another.all()[0]->source(), "claude-code") << "every build lists the same agents";
    EXPECT_EQ(another.all()[1]->source(), "codex");
}

TEST(AgentRegistryTests, Lookups) {
    const AgentRegistry registry = AgentRegistry::builtIn();
    ASSERT_TRUE(registry.integration("claude-code"));
    EXPECT_EQ(registry.integration("claude-code")->kind(), AgentKind::claudeCode);
    // Lookup by kind and lookup by source must lead to the same object, not to two equal ones.
    EXPECT_EQ(registry.integration(AgentKind::codex), registry.integration("codex"));
    // A source must match exactly, including case. "cursor" is refused although AgentKind::cursor
    // exists, because no built-in integration is registered for it.
    for (const char* source : {"cursor", "Claude-Code", "", "unknown"}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(registry.integration(std::string_view(source)));
    }
    EXPECT_FALSE(registry.integration(AgentKind::cursor));
    EXPECT_FALSE(registry.integration(AgentKind::unknown));
}

// An integration that only has a source, for the registry's own rules.
class NamedIntegration final : public AgentIntegration {
public:
    NamedIntegration(AgentKind kind, std::string source) : kind_(kind), source_(std::move(source)) {}
    AgentKind kind() const override { return kind_; }
    std::string_view source() const override { return source_; }
    bool isBlocking(const std::optional<std::string>&) const override { return false; }
    std::vector<AgentEvent> decodeEvents(std::string_view, const HookContext&) const override { return {}; }
    std::optional<std::string> directiveOutput(const HookDirective&, const std::optional<std::string>&,
                                               std::string_view) const override {
        return std::nullopt;
    }
    // The registry test that uses this class does not ask for an installer, so null is enough
    // here.
    std::shared_ptr<HookInstaller> installer() const override { return nullptr; }

private:
    AgentKind kind_;
    std::string source_;
};

// Three integrations go in and two stay: the later "x" takes the slot of the earlier one, so the
// order is x, y and not y, x. The replaced one must also vanish from lookup by kind, which is why
// claudeCode finds nothing afterwards.
TEST(AgentRegistryTests, ALaterIntegrationWithTheSameSourceReplacesTheEarlier) {
    auto first = std::make_shared<NamedIntegration>(AgentKind::claudeCode, "x");
    auto other = std::make_shared<NamedIntegration>(AgentKind::codex, "y");
    auto second = std::make_shared<NamedIntegration>(AgentKind::cursor, "x");
    AgentRegistry registry({first, other, second});
    EXPECT_EQ(registry.integration("x"), second.get());
    ASSERT_EQ(registry.all().size(), 2u);
    EXPECT_EQ(registry.all()[0].get(), second.get());
    EXPECT_FALSE(registry.integration(AgentKind::claudeCode));
    EXPECT_FALSE(registry.all()[0]->matchesProcess("x")) << "the default process match is false";
}

TEST(AgentRegistryTests, IntegrationsAnswerLikeTheHookRules) {
    const AgentRegistry registry = AgentRegistry::builtIn();
    const auto& claude = *registry.integration("claude-code");
    const auto& codex = *registry.integration("codex");
    EXPECT_TRUE(claude.isBlocking("PreToolUse"));
    // Event names are compared with their case, so only the exact spelling blocks.
    EXPECT_FALSE(claude.isBlocking("pretooluse"));
    // Codex does not wait on the event that blocks Claude Code. This agrees with the decoding
    // below, where the same call becomes a permission request for Claude Code and a question for
    // Codex.
    EXPECT_FALSE(codex.isBlocking("PreToolUse"));
    EXPECT_TRUE(claude.matchesProcess("node /opt/lib/claude --resume"));
    EXPECT_TRUE(codex.matchesProcess("codex-aarch64-apple-darwin"));
    // Compared as text, so the order of the keys and the absence of spaces are part of what is
    // checked.
    EXPECT_EQ(claude.directiveOutput(HookDirective{HookDirective::Action::allow}, "PermissionRequest"),
              R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})");
    EXPECT_FALSE(codex.directiveOutput(HookDirective{HookDirective::Action::allow}, "PreToolUse"));

    // The context names "codex" for both decodings, yet the Claude Code events must still carry
    // claudeCode: the agent of an event comes from the integration that decodes it, not from the
    // context's source.
    HookContext context{"codex", "/w", std::nullopt, std::nullopt, Date{100}};
    json call = {{"session_id", "s"},
                 {"hook_event_name", "PreToolUse"},
                 {"tool_name", "Bash"},
                 {"tool_input", {{"command", "ls"}}}};
    auto fromClaude = claude.decodeEvents(call.dump(), context);
    auto fromCodex = codex.decodeEvents(call.dump(), context);
    ASSERT_EQ(fromClaude.size(), 1u);
    ASSERT_EQ(fromCodex.size(), 1u);
    EXPECT_TRUE(fromClaude[0].kind.is<AgentEvent::PermissionRequested>());
    EXPECT_EQ(fromClaude[0].agent, AgentKind::claudeCode);
    EXPECT_TRUE(fromCodex[0].kind.is<AgentEvent::QuestionAsked>());
    EXPECT_EQ(fromCodex[0].agent, AgentKind::codex);
}

TEST(AgentRegistryTests, HookContextFromAPayload) {
    HookPayload payload;
    payload.source = "codex";
    payload.cwd = "/w";
    payload.terminal = TerminalInfo{"xterm", std::nullopt, std::nullopt, std::nullopt};
    payload.agentPID = 12;
    payload.receivedAt = Date{5};
    // Every field set above must arrive unchanged; the process id and the time are given different
    // numbers, so a mix-up would show.
    EXPECT_EQ(HookContext::from(payload), (HookContext{"codex", "/w", payload.terminal, 12, Date{5}}));
}

// The isolated home keeps these tests from reading or changing the settings of the person who runs
// them.
class AgentRegistryFileTests : public test::IsolatedTest {};

TEST_F(AgentRegistryFileTests, InstallersAtTheirDefaultPlaces) {
    const AgentRegistry registry = AgentRegistry::builtIn();
    auto claude = registry.integration("claude-code")->installer();
    auto codex = registry.integration("codex")->installer();
    EXPECT_EQ(claude->configPath(), (home.root() / ".claude" / "settings.json").string());
    EXPECT_EQ(codex->configPath(), (home.root() / ".codex" / "config.toml").string());
    EXPECT_TRUE(codex->upgrade().empty()) << "Codex has nothing to upgrade";
}

// Fails in upgrade alone, with a known message, so that the text HookUpgrade reports can be
// compared exactly.
class FailingInstaller final : public HookInstaller {
public:
    std::string configPath() const override { return "/nowhere"; }
    void install(std::string_view) const override {}
    HookInstallStatus status() const override { return HookInstallStatus::notInstalled(); }
    void uninstall() const override {}
    std::vector<std::string> upgrade() const override { throw HookInstallError("Could not read /nowhere."); }
};

TEST_F(AgentRegistryFileTests, HookUpgradeRunsEveryInstaller) {
    // No installers is a valid input and gives no outcomes.
    EXPECT_TRUE(HookUpgrade::run({}).empty());

    auto settings = home.root() / ".claude" / "settings.json";
    ClaudeHookInstaller claude(settings);
    claude.install("/opt/corvane-hook");
    auto hooks = json::parse(test::readFile(settings));
    // Removing one event from a full install leaves upgrade exactly one thing to add, and that
    // name must appear in the outcome below.
    hooks["hooks"].erase("Notification");
    test::writeFile(settings, hooks.dump());

    // The failing installer comes first on purpose: if its exception ended the run, the Claude
    // Code outcome would be missing.
    auto outcomes = HookUpgrade::run({{AgentKind::codex, std::make_shared<FailingInstaller>()},
                                      {AgentKind::claudeCode, std::make_shared<ClaudeHookInstaller>(settings)}});
    ASSERT_EQ(outcomes.size(), 2u);
    // A failure becomes an outcome with no events and the exception's message; a success has its
    // added events and no message. Outcomes keep the order of the input.
    EXPECT_EQ(outcomes[0], (HookUpgrade::Outcome{AgentKind::codex, {}, "Could not read /nowhere."}));
    EXPECT_EQ(outcomes[1], (HookUpgrade::Outcome{AgentKind::claudeCode, {"Notification"}, std::nullopt}));
}

}  // namespace
}  // namespace corvane
