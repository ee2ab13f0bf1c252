/*
 * Checks what LaunchUpkeep changes in a person's home at start-up: it refreshes an outdated staged
 * hook, adds missing hook events, points hooks that name the former tool at the staged one, and
 * brings former folders and settings across. The fixture puts a built hook beside the executable
 * and gathers the paths in `places`, which the upkeep calls take as their argument. A test writes
 * a starting state, makes the calls, then reads back the files and the captured log. Silence in
 * the log counts as a result too, because a launch with nothing to do must say nothing.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Services/LaunchRules/IdentityMigration.hpp"
#include "CorvaneApp/Shell/LaunchUpkeep.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Integrations/ClaudeHookInstaller.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using test::LogCapture;
using test::readFile;
using test::writeFile;

class LaunchUpkeepTest : public IsolatedTest {
protected:
    void SetUp() override {
        writeFile(executable(), "the application");
        // The staged copy is expected to end up with this file's bytes, so the source for staging
        // is the tool that lies beside the executable.
        writeFile(executable().parent_path() / "corvane-hook", kBuiltHook);
        places.executable = executable();
        // Only the path is set here. Tests that need a staged hook write it themselves, and others
        // rely on its absence.
        places.stagedHook = home.root() / ".corvane/bin/corvane-hook";
        places.home = home.root();
        places.applicationSupportBase = home.root() / ".local/share";
        places.configBase = home.root() / ".config";
        places.markerFolder = home.root() / ".config/Corvane/identity-moves";
        places.claudeSettings = claudeSettings();
        places.defaults = &defaults;
    }

    std::filesystem::path executable() const { return home.root() / "opt/corvane/bin/Corvane"; }
    std::filesystem::path claudeSettings() const { return home.root() / ".claude/settings.json"; }

    // Claude Code's settings with the managed hooks of the given events, run by `tool`.
    void writeClaudeHooks(const std::vector<std::string_view>& events, const std::string& tool) {
        nlohmann::json hooks = nlohmann::json::object();
        std::string invocation = "'" + tool + "' --source claude-code";
        // Walking the managed list and not `events` gives access to each event's full entry. A
        // name that is not managed matches nothing and is left out without an error.
        for (const auto& managed : ClaudeHookInstaller::managedEvents)
            for (auto wanted : events)
                if (wanted == managed.name)
                    hooks[std::string(managed.name)] =
                        nlohmann::json::array({ClaudeHookInstaller::entry(managed, invocation)});
        // The "model" value has nothing to do with hooks. It is there so that a test can see
        // whether unrelated settings survive a rewrite.
        writeFile(claudeSettings(), writeJson(nlohmann::json{{"hooks", hooks}, {"model", "opus"}}, kPrettySorted));
    }

    std::vector<std::string> claudeHookEvents() {
        auto settings = parseJson(readFile(claudeSettings()));
        std::vector<std::string> events;
        // Unreadable settings or settings without hooks give an empty list, so a caller's count
        // fails plainly instead of the test crashing.
        if (settings && settings->contains("hooks"))
            for (const auto& [event, groups] : (*settings)["hooks"].items()) events.push_back(event);
        return events;
    }

    static constexpr std::string_view kBuiltHook = "#!/bin/sh\n# the hook tool of this build\n";
    // This initializer runs before SetUp and can use `home` because the base class is already
    // constructed. `places` keeps a pointer to this store, so both must live equally long.
    DefaultsStore defaults{home.root() / ".config/Corvane/defaults.json"};
    LaunchUpkeep::Places places;
};

TEST_F(LaunchUpkeepTest, StagedHookThatDiffersIsReplaced) {
    writeFile(places.stagedHook, "#!/bin/sh\n# an older build\n");
    LogCapture log;
    LaunchUpkeep::refreshStagedHook(places);
    EXPECT_EQ(readFile(places.stagedHook), kBuiltHook);
    // Matching bytes are not enough: the hook is run as a command, so the replacement needs its
    // execute bits as well.
    EXPECT_EQ(test::modeOf(places.stagedHook), 0755u);
    EXPECT_TRUE(log.contains("app", "refreshed the staged hook binary to match this build"));
}

TEST_F(LaunchUpkeepTest, IdenticalStagedHookIsLeftAloneQuietly) {
    writeFile(places.stagedHook, kBuiltHook);
    LogCapture log;
    LaunchUpkeep::refreshStagedHook(places);
    EXPECT_EQ(readFile(places.stagedHook), kBuiltHook);
    // The content would be the same after a needless copy, so the empty log is what tells "left
    // alone" from "replaced".
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LaunchUpkeepTest, NoStagedHookIsCreatedAtLaunch) {
    LogCapture log;
    LaunchUpkeep::refreshStagedHook(places);
    LaunchUpkeep::upgradeInstalledHooks(places);
    LaunchUpkeep::migrateFromLegacyIdentity(places);
    EXPECT_FALSE(std::filesystem::exists(places.stagedHook));
    // Checking the folder too catches a call that makes the directory first and only then finds
    // that it has nothing to refresh.
    EXPECT_FALSE(std::filesystem::exists(places.stagedHook.parent_path()));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LaunchUpkeepTest, InstalledHooksGainTheEventsTheyLack) {
    // Six of the eight managed events, as an older build installed them.
    std::vector<std::string_view> six;
    for (const auto& managed : ClaudeHookInstaller::managedEvents)
        if (managed.name != "SessionEnd" && managed.name != "Notification") six.push_back(managed.name);
    // Eight managed events less the two left out makes six. If the managed list changes, the test
    // stops here, before the counts below mislead.
    ASSERT_EQ(six.size(), 6u);
    writeClaudeHooks(six, places.stagedHook.string());

    LogCapture log;
    LaunchUpkeep::upgradeInstalledHooks(places);
    auto events = claudeHookEvents();
    EXPECT_EQ(events.size(), 8u);
    EXPECT_NE(std::find(events.begin(), events.end(), "SessionEnd"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "Notification"), events.end());
    EXPECT_TRUE(log.contains("app", "subscribed Claude Code hooks to SessionEnd, Notification"));
    // The person's other settings stay.
    EXPECT_EQ((*parseJson(readFile(claudeSettings())))["model"], "opus");

    // A second launch finds nothing to add and says nothing.
    LogCapture again;
    LaunchUpkeep::upgradeInstalledHooks(places);
    EXPECT_FALSE(again.contains("app", "subscribed"));
}

TEST_F(LaunchUpkeepTest, HooksNamingTheFormerToolAreRepointedAtTheStagedTool) {
    std::vector<std::string_view> all;
    for (const auto& managed : ClaudeHookInstaller::managedEvents) all.push_back(managed.name);
    writeClaudeHooks(all, (home.root() / ".tessivar/bin/tessivar-hook").string());

    LogCapture log;
    LaunchUpkeep::repointLegacyHooks(places);
    // No hook was staged beforehand, so re-pointing must also put the tool in place. Otherwise the
    // rewritten settings would name a file that does not exist.
    EXPECT_EQ(readFile(places.stagedHook), kBuiltHook);
    std::string settings = readFile(claudeSettings());
    EXPECT_EQ(settings.find("tessivar-hook"), std::string::npos);
    EXPECT_NE(settings.find(places.stagedHook.string()), std::string::npos);
    EXPECT_TRUE(log.contains("app", "re-pointed Claude Code hooks at the renamed binary"));
}

TEST_F(LaunchUpkeepTest, NothingToRepointStagesNothing) {
    std::vector<std::string_view> all;
    for (const auto& managed : ClaudeHookInstaller::managedEvents) all.push_back(managed.name);
    // The file name is the current one and only the folder is unfamiliar. That does not count as
    // the former tool, so the settings must stay the same byte for byte.
    writeClaudeHooks(all, "/elsewhere/corvane-hook");
    std::string before = readFile(claudeSettings());
    LaunchUpkeep::repointLegacyHooks(places);
    EXPECT_FALSE(std::filesystem::exists(places.stagedHook));
    EXPECT_EQ(readFile(claudeSettings()), before);
}

// Codex writes the person's trust into the managed block; neither the upgrade at launch nor the
// re-pointing of hooks that name the former tool may drop it.
TEST_F(LaunchUpkeepTest, CodexTrustSurvivesTheLaunchUpkeep) {
    const std::filesystem::path config = home.root() / ".codex/config.toml";
    std::string text = readFile(std::filesystem::path(CORVANE_SHELL_FIXTURES) / "codex/config-after-trust.toml");
    // The fixture's paths start with "/home/you", nine characters, and are moved to this test's
    // home so that they match `places.stagedHook`.
    for (size_t at = text.find("/home/you"); at != std::string::npos; at = text.find("/home/you", at))
        text.replace(at, 9, home.root().string());
    const std::string trust = text.substr(text.find("[hooks.state]"), text.find("# <<<") - text.find("[hooks.state]"));
    // The slice runs from the trust table to the block's closing marker. Requiring "[tui]" in it
    // makes sure that the test also covers a table that follows the trust inside the block.
    ASSERT_NE(trust.find("[tui]"), std::string::npos);

    struct Case {
        const char* name;
        std::string hookTool;
    };
    const Case table[]{
        {"the staged tool", places.stagedHook.string()},
        {"the former tool", (home.root() / ".tessivar/bin/tessivar-hook").string()},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        std::string configText = text;
        const std::string staged = (home.root() / ".corvane/bin/corvane-hook").string();
        // The search resumes after the inserted text. In the first case the replacement equals the
        // text sought, so resuming at the same position would find it again forever.
        for (size_t at = configText.find(staged); at != std::string::npos;
             at = configText.find(staged, at + c.hookTool.size()))
            configText.replace(at, staged.size(), c.hookTool);
        writeFile(config, configText);

        LaunchUpkeep::upgradeInstalledHooks(places);
        LaunchUpkeep::repointLegacyHooks(places);
        const std::string after = readFile(config);
        EXPECT_NE(after.find(trust), std::string::npos);
        EXPECT_EQ(after.find("tessivar-hook"), std::string::npos);
        EXPECT_NE(after.find(places.stagedHook.string() + " --source codex --event Stop"), std::string::npos);
    }
}

TEST_F(LaunchUpkeepTest, FormerFoldersAndSettingsComeAcrossOnceAndAskForPermissionsAgain) {
    writeFile(home.root() / ".tessivar/policy.yaml", "allow: []\n");
    // These two keys are the "2 preference(s)" of the log line. This folder is not counted as a
    // migrated directory: the count of 1 is for ".tessivar" alone.
    writeFile(home.root() / ".config/Tessivar/defaults.json",
              "{\"feel.sounds\": false, \"app.language\": \"spanish\"}");

    LogCapture log;
    LaunchUpkeep::migrateFromLegacyIdentity(places);
    EXPECT_EQ(readFile(home.root() / ".corvane/policy.yaml"), "allow: []\n");
    EXPECT_TRUE(log.contains("migration", "migrated 1 directory from tessivar"));
    EXPECT_TRUE(log.contains("migration", "carried over 2 preference(s)"));
    EXPECT_EQ(defaults.string("app.language"), "spanish");
    EXPECT_TRUE(IdentityMigration::needsPermissionReview(defaults));

    // Clearing the flag stands for a person who has finished the review. A later launch must not
    // raise it again, or they would be asked each time.
    IdentityMigration::clearPermissionReview(defaults);
    LogCapture again;
    LaunchUpkeep::migrateFromLegacyIdentity(places);
    EXPECT_FALSE(again.contains("migration", "migrated"));
    EXPECT_FALSE(again.contains("migration", "carried over"));
    EXPECT_FALSE(IdentityMigration::needsPermissionReview(defaults));
}

TEST_F(LaunchUpkeepTest, NoFormerIdentityLeavesNoTrace) {
    LogCapture log;
    LaunchUpkeep::migrateFromLegacyIdentity(places);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(IdentityMigration::needsPermissionReview(defaults));
}

}  // namespace
}  // namespace corvane
