#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Basis = AgentsPresence::Basis;

constexpr const char* kNothingYet =
    "On, but nothing is connected yet: the Agents tab is showing so you can connect from it. Once you do, the agent "
    "icons and Claude usage turn on too. Don't use coding agents? Switch this off and it stays off.";

class AgentsWidgetTest : public test::IsolatedTest {
protected:
    void SetUp() override { test::ensureApplication(); }

    fs::path claudeSettings() const { return home.root() / ".claude" / "settings.json"; }
    fs::path staged() const { return home.root() / ".corvane" / "bin" / "corvane-hook"; }
    // The built hook tool stands in for the executable: the tool lies beside it.
    AgentsWidgetModel::Places realPlaces() const { return {test::buildBin() / "corvane-hook", {}}; }

    DefaultsStore store{home.root() / "defaults.json"};
};

TEST_F(AgentsWidgetTest, TheSwitchAndWhy) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> choice;
        bool claudeFile;
        bool hooks;
        Basis basis;
        bool enabled;
        std::vector<std::string> unwired;
        std::string explanationStart;
    };
    const Case cases[] = {
        {"fresh computer", std::nullopt, false, false, {Basis::NoHooksInstalled{}}, false, {}, kNothingYet},
        {"Claude present, not wired",
         std::nullopt,
         true,
         false,
         {Basis::NoHooksInstalled{}},
         false,
         {"Claude Code"},
         kNothingYet},
        {"hooks installed",
         std::nullopt,
         true,
         true,
         {Basis::HooksInstalled{}},
         true,
         {},
         "On because a coding agent is connected."},
        {"chosen off with hooks",
         false,
         true,
         true,
         {Basis::Chosen{false}},
         false,
         {},
         "Off because you turned it off"},
        {"chosen on without hooks",
         true,
         true,
         false,
         {Basis::Chosen{true}},
         true,
         {"Claude Code"},
         "On because you turned it on."},
        {"a stored choice that is no Bool",
         "yes",
         true,
         false,
         {Basis::NoHooksInstalled{}},
         false,
         {"Claude Code"},
         kNothingYet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* folder : {".claude", ".codex", ".corvane"}) fs::remove_all(home.root() / folder);
        store.remove(AgentsWidgetModel::kEnabledKey);
        if (c.choice) store.set(AgentsWidgetModel::kEnabledKey, *c.choice);
        if (c.claudeFile) test::writeFile(claudeSettings(), "{}");
        if (c.hooks) {
            AgentsWidgetModel setup(store, AgentRegistry::builtIn(), realPlaces());
            setup.installHooks();
            ASSERT_FALSE(setup.installError());
        }
        AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
        EXPECT_EQ(model.basis(), c.basis);
        EXPECT_EQ(model.isEnabled(), c.enabled);
        EXPECT_EQ(model.unwiredAgentNames(), c.unwired);
        EXPECT_TRUE(model.explanation().starts_with(c.explanationStart)) << model.explanation();
    }
}

TEST_F(AgentsWidgetTest, ConnectingStagesTheToolAndInstallsTheHooks) {
    test::writeFile(claudeSettings(), R"({"model": "keep me"})");
    AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
    ASSERT_EQ(model.unwiredAgentNames(), std::vector<std::string>{"Claude Code"});
    std::vector<std::string> calls;
    model.onChange = [&] { calls.push_back("change"); };
    model.onHooksInstalled = [&] { calls.push_back("installed"); };

    model.installHooks();
    EXPECT_FALSE(model.installError());
    EXPECT_EQ(calls, (std::vector<std::string>{"change", "installed"}));
    EXPECT_EQ(model.basis(), Basis{Basis::HooksInstalled{}});
    EXPECT_TRUE(model.isEnabled());
    EXPECT_TRUE(model.unwiredAgentNames().empty());
    EXPECT_EQ(model.connection().connected, std::vector<std::string>{"Claude Code"});
    EXPECT_EQ(::access(staged().c_str(), X_OK), 0);
    EXPECT_FALSE(HookBinaryStager::isOutdated(test::buildBin() / "corvane-hook", staged()));
    auto settings = test::readFile(claudeSettings());
    EXPECT_NE(settings.find(staged().string()), std::string::npos);
    EXPECT_NE(settings.find("keep me"), std::string::npos);
    // Only the agent found here was connected: nothing of Codex's was made.
    EXPECT_FALSE(fs::exists(home.root() / ".codex"));
    EXPECT_TRUE(model.connection().blocked.empty());

    // Nothing left to connect: installing again changes nothing and still reports success.
    calls.clear();
    model.installHooks();
    EXPECT_EQ(calls, std::vector<std::string>{"installed"});
}

// With no agent on the computer, connecting connects Claude Code alone: someone without Codex
// gets no Codex file and no note about Codex's hooks.
TEST_F(AgentsWidgetTest, WithNoAgentFoundConnectingConnectsClaudeCodeAlone) {
    AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
    ASSERT_TRUE(model.unwiredAgentNames().empty());
    model.installHooks();
    EXPECT_FALSE(model.installError());
    EXPECT_NE(test::readFile(claudeSettings()).find(staged().string()), std::string::npos);
    EXPECT_FALSE(fs::exists(home.root() / ".codex"));
    EXPECT_EQ(model.connection().connected, std::vector<std::string>{"Claude Code"});
    EXPECT_TRUE(model.connection().blocked.empty());
}

// An agent that has run here once has its folder, even before it writes a settings file: it is
// found, and connecting connects it alone.
TEST_F(AgentsWidgetTest, AnAgentsOwnFolderMeansItIsHere) {
    fs::create_directories(home.root() / ".codex" / "sessions");
    AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
    EXPECT_EQ(model.unwiredAgentNames(), std::vector<std::string>{"Codex"});
    model.installHooks();
    EXPECT_FALSE(model.installError());
    EXPECT_FALSE(fs::exists(claudeSettings()));
    EXPECT_NE(test::readFile(home.root() / ".codex" / "config.toml").find(staged().string()), std::string::npos);
}

// Codex runs new hooks only once the person trusts them. The agents tab says so in the words the
// real corvane-setup prints for the same file, and once Codex has written its trust (the file as
// the real Codex CLI left it) Codex reads as connected.
TEST_F(AgentsWidgetTest, CodexWaitingForTrustIsToldWhatSetupSays) {
    const fs::path setup = test::buildBin() / "corvane-setup";
    const auto install = test::ChildProcess::run(
        setup, {"install", "--agent", "codex", "--hook-path", (test::buildBin() / "corvane-hook").string()});
    ASSERT_EQ(install.exitStatus, 0) << install.err;
    const std::string status = test::ChildProcess::run(setup, {"status", "--agent", "codex"}).out;
    const std::string prefix = "Codex: conflict \u2014 ";
    ASSERT_TRUE(status.starts_with(prefix)) << status;
    const std::string detail = status.substr(prefix.size(), status.size() - prefix.size() - 1);
    EXPECT_NE(detail.find("trust"), std::string::npos) << detail;

    AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
    ASSERT_EQ(model.connection().blocked.size(), 1u);
    const std::string sentence = AgentsConnection::blockedSentence(model.connection().blocked.front());
    EXPECT_EQ(sentence, "Codex isn't connected yet \u2014 " + detail + ".");
    EXPECT_EQ(sentence.find("Delete those lines"), std::string::npos);

    const fs::path config = home.root() / ".codex" / "config.toml";
    std::string trusted =
        test::readFile(fs::path(CORVANE_AGENTS_WIDGET_FIXTURES) / "codex" / "config-after-trust.toml");
    for (auto at = trusted.find("/home/you"); at != std::string::npos; at = trusted.find("/home/you", at))
        trusted.replace(at, std::string("/home/you").size(), home.root().string());
    test::writeFile(config, trusted);
    EXPECT_EQ(test::ChildProcess::run(setup, {"status", "--agent", "codex"}).out, "Codex: installed\n");
    model.refreshConnection();
    EXPECT_EQ(model.connection().connected, std::vector<std::string>{"Codex"});
    EXPECT_TRUE(model.connection().blocked.empty());

    // Lines of Corvane's that it did not write still ask the person to delete them.
    test::writeFile(config, "[[hooks.Stop]]\nhooks = [{ command = \"/x/corvane-hook --event Stop\" }]\n");
    model.refreshConnection();
    ASSERT_EQ(model.connection().blocked.size(), 1u);
    EXPECT_NE(AgentsConnection::blockedSentence(model.connection().blocked.front()).find("Delete those lines"),
              std::string::npos);
}

TEST_F(AgentsWidgetTest, ConnectFailures) {
    test::writeFile(claudeSettings(), "{}");
    bool installedCalled = false;

    // No hook tool beside the executable.
    AgentsWidgetModel missing(store, AgentRegistry::builtIn(), {home.root() / "nowhere" / "Corvane", {}});
    missing.onHooksInstalled = [&] { installedCalled = true; };
    missing.installHooks();
    EXPECT_EQ(missing.installError(), "Part of Corvane is missing. Reinstall it, then try again.");
    EXPECT_FALSE(installedCalled);

    // The staging folder's parent is a regular file.
    test::writeFile(home.root() / ".corvane", "not a folder");
    AgentsWidgetModel blocked(store, AgentRegistry::builtIn(), realPlaces());
    blocked.onHooksInstalled = [&] { installedCalled = true; };
    blocked.installHooks();
    EXPECT_EQ(blocked.installError(), "Your coding agent couldn't be connected. Try again in a moment.");
    EXPECT_FALSE(installedCalled);
    EXPECT_EQ(blocked.unwiredAgentNames(), std::vector<std::string>{"Claude Code"});

    // The sentence by error.
    struct Case {
        const char* name;
        std::string sentence;
    };
    const std::string refused =
        "Your coding agent couldn't be connected: the system didn't let Corvane change its settings file. Make sure "
        "that file isn't locked, then try again.";
    EXPECT_EQ(AgentsWidgetModel::connectFailure(FileError("x", EACCES)), refused);
    EXPECT_EQ(AgentsWidgetModel::connectFailure(FileError("x", EPERM)), refused);
    EXPECT_EQ(AgentsWidgetModel::connectFailure(std::system_error(EACCES, std::generic_category())), refused);
    EXPECT_EQ(AgentsWidgetModel::connectFailure(FileError("x", ENOSPC)),
              "Your coding agent couldn't be connected. Your computer is out of space.");
    EXPECT_EQ(AgentsWidgetModel::connectFailure(FileError("x", EROFS)),
              "Your coding agent couldn't be connected. That disk can't be changed.");
    EXPECT_EQ(AgentsWidgetModel::connectFailure(std::runtime_error("x")),
              "Your coding agent couldn't be connected. Try again in a moment.");
}

class CountingGrabber final : public HotkeyGrabber {
public:
    std::set<std::pair<uint32_t, uint32_t>> taken;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> held;
    int grabs = 0;
    int32_t grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) override {
        ++grabs;
        if (taken.contains({keyCode, modifiers})) return kTaken;
        held[id] = {keyCode, modifiers};
        return kGrabbed;
    }
    void release(uint32_t id) override { held.erase(id); }
};

TEST_F(AgentsWidgetTest, TheGateHotkey) {
    CountingGrabber grabber;
    HotkeyCenter hotkeys(&grabber);
    auto model = std::make_unique<AgentsWidgetModel>(store, AgentRegistry::builtIn(), realPlaces(), &hotkeys);
    EXPECT_EQ(model->hotkey(), (GlobalHotkey::Binding{0, 768}));
    EXPECT_TRUE(model->hotkeyEnabled());
    EXPECT_EQ(model->gateSoundName(), "Corvane");
    EXPECT_EQ(grabber.grabs, 0);  // nothing until the owner applies it

    model->applyHotkey();
    ASSERT_EQ(grabber.held.size(), 1u);
    int presses = 0;
    // The callback may be set after registering: it is looked up on each press.
    model->onGateHotkey = [&] { ++presses; };
    grabber.onPress(grabber.held.begin()->first);
    EXPECT_EQ(presses, 1);

    // The same binding again neither stores nor registers.
    model->setHotkey({0, 768});
    EXPECT_EQ(grabber.grabs, 1);
    EXPECT_FALSE(store.contains(AgentsWidgetModel::kHotkeyKey));

    // A new binding is stored and registered in place of the old one; a taken one is reported.
    grabber.taken.insert({8, 0x1800});
    model->setHotkey({8, 0x1800});
    EXPECT_EQ(model->hotkeyError(), "Ctrl+Alt+C is already used by another app. Pick a different shortcut.");
    EXPECT_TRUE(grabber.held.empty());
    EXPECT_EQ(AgentsWidgetModel(store).hotkey(), (GlobalHotkey::Binding{8, 0x1800}));

    // Switched off: no registration and no error.
    model->setHotkeyEnabled(false);
    EXPECT_FALSE(model->hotkeyError());
    EXPECT_TRUE(grabber.held.empty());
    EXPECT_EQ(store.value(AgentsWidgetModel::kHotkeyEnabledKey), nlohmann::json(false));
    model->setHotkeyEnabled(true);
    model->setHotkey({1, 768});
    ASSERT_EQ(grabber.held.size(), 1u);
    auto id = grabber.held.begin()->first;

    // A press after the model went away does nothing.
    model.reset();
    grabber.onPress(id);
    EXPECT_EQ(presses, 1);
}

TEST_F(AgentsWidgetTest, PreviewReadsAndRegistersNothing) {
    CountingGrabber grabber;
    HotkeyCenter hotkeys(&grabber);
    test::writeFile(claudeSettings(), "{}");
    auto preview = AgentsWidgetModel::previewing({"Codex"}, "broken", AgentsConnection({"Claude Code"}, {}), true,
                                                 store, &hotkeys);
    preview->applyHotkey();
    preview->refreshConnection();
    EXPECT_EQ(grabber.grabs, 0);
    EXPECT_EQ(preview->unwiredAgentNames(), std::vector<std::string>{"Codex"});
    EXPECT_EQ(preview->connection().connected, std::vector<std::string>{"Claude Code"});
    EXPECT_EQ(preview->installError(), "broken");
    EXPECT_TRUE(preview->usageStopped());
    // Its connect button writes none of the person's files.
    bool installed = false;
    preview->onHooksInstalled = [&] { installed = true; };
    preview->installHooks();
    EXPECT_FALSE(installed);
    EXPECT_EQ(test::readFile(claudeSettings()), "{}");
    EXPECT_FALSE(fs::exists(staged()));
    EXPECT_EQ(preview->installError(), "broken");
}

TEST_F(AgentsWidgetTest, TheGateSoundPlaysTheChosenName) {
    AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
    std::vector<std::string> played;
    model.playSound = [&](const std::string& name) { played.push_back(name); };
    model.playGateSound();
    // Choosing a sound stores it and plays nothing; the preview then plays it by its own name.
    model.setGateSoundName("bell");
    model.playGateSound();
    EXPECT_EQ(played, (std::vector<std::string>{"CorvaneNeedsYou", "bell"}));
    EXPECT_EQ(store.string(AgentsWidgetModel::kGateSoundKey), "bell");
}

TEST_F(AgentsWidgetTest, UsageLinkFollowsTheWish) {
    test::writeFile(claudeSettings(), "{}");
    UsageConnectionModel usage(UsageConnection(),
                               [this] { return UsageConnectionModel::stagedHook(test::buildBin() / "corvane-hook"); });
    // Hooks missing: nothing to do, nothing failed.
    EXPECT_EQ(usage.sync(true), UsageConnection::Change::none());
    EXPECT_EQ(usage.state(), UsageConnection::State::hooksMissing);
    EXPECT_FALSE(usage.failure());

    AgentsWidgetModel model(store, AgentRegistry::builtIn(), realPlaces());
    model.usage = &usage;
    model.onHooksInstalled = [&] { usage.sync(true); };
    model.installHooks();
    EXPECT_EQ(usage.state(), UsageConnection::State::connected);
    auto settings = nlohmann::json::parse(test::readFile(claudeSettings()));
    EXPECT_NE(settings["statusLine"]["command"].get<std::string>().find("--statusline"), std::string::npos);

    // Another tool takes the status line: stopped while usage is wanted.
    settings["statusLine"] = {{"type", "command"}, {"command", "other-tool"}};
    test::writeFile(claudeSettings(), settings.dump());
    model.refreshConnection();
    EXPECT_FALSE(model.usageStopped());
    model.wantsUsage = [] { return true; };
    model.refreshConnection();
    EXPECT_EQ(usage.state(), UsageConnection::State::replaced);
    EXPECT_TRUE(model.usageStopped());

    EXPECT_EQ(usage.sync(true), UsageConnection::Change::connected());
    EXPECT_EQ(usage.sync(false), UsageConnection::Change::disconnected());
    // The other tool's status line comes back in place of the bridge.
    EXPECT_EQ(nlohmann::json::parse(test::readFile(claudeSettings()))["statusLine"]["command"], "other-tool");
    EXPECT_EQ(usage.state(), UsageConnection::State::replaced);
}

TEST_F(AgentsWidgetTest, StagedHookIsStagedAgainWhenItDiffers) {
    auto tool = test::buildBin() / "corvane-hook";
    // Missing: staged.
    EXPECT_EQ(UsageConnectionModel::stagedHook(tool), staged().string());
    EXPECT_FALSE(HookBinaryStager::isOutdated(tool, staged()));
    // Changed since: staged again, so the status line never names a different file.
    test::writeFile(staged(), "#!/bin/sh\necho old\n");
    fs::permissions(staged(), fs::perms::owner_all);
    EXPECT_EQ(UsageConnectionModel::stagedHook(tool), staged().string());
    EXPECT_FALSE(HookBinaryStager::isOutdated(tool, staged()));
    // No tool to stage from: an executable staged copy still serves; none gives nothing.
    EXPECT_EQ(UsageConnectionModel::stagedHook(home.root() / "none" / "Corvane"), staged().string());
    fs::remove(staged());
    EXPECT_EQ(UsageConnectionModel::stagedHook(home.root() / "none" / "Corvane"), std::nullopt);
}

}  // namespace
}  // namespace corvane
