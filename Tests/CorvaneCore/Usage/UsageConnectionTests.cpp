/*
 * Runs UsageConnection against a real settings file in a test home and checks how sync adds or
 * removes the status line bridge. Each test first puts the file into a state with the two
 * installers, then compares the Change that sync returns, the State read afterwards and often the
 * file's text. The managed hooks decide first: without them the state is hooksMissing and sync
 * leaves the file alone. With them, the state tells whether the bridge is in place.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "Support/TestEnvironment.hpp"
#include "Usage/UsageConnection.hpp"

namespace corvane {
namespace {

using test::readFile;
using test::writeFile;
using Change = UsageConnection::Change;
using State = UsageConnection::State;

class UsageConnectionTest : public test::IsolatedTest {
protected:
    std::filesystem::path settings() const { return home.root() / ".claude" / "settings.json"; }
    // Builds a new object on each call, so what a test reads comes from the settings file and not
    // from something an earlier object held.
    UsageConnection connection() const { return UsageConnection(settings()); }
    std::string hookPath() const { return (home.root() / ".corvane/bin/corvane-hook").string(); }
    void installHooks() const { ClaudeHookInstaller(settings()).install(hookPath()); }
    nlohmann::json statusLine() const {
        // Text that does not parse becomes a null value, and indexing null with a key gives null
        // instead of throwing, so a missing status line fails a comparison.
        return parseJson(readFile(settings())).value_or(nlohmann::json())["statusLine"];
    }
};

TEST_F(UsageConnectionTest, BridgeInPlaceAndWanted) {
    installHooks();
    ClaudeStatusLineInstaller(settings()).install(hookPath());
    auto before = readFile(settings());
    EXPECT_EQ(connection().sync(true, hookPath()), Change::none());
    EXPECT_EQ(readFile(settings()), before);
    EXPECT_EQ(connection().state(), State::connected);
}

TEST_F(UsageConnectionTest, WantedWithoutHookToolFails) {
    installHooks();
    auto before = readFile(settings());
    EXPECT_EQ(connection().sync(true, std::nullopt), Change::failed("Corvane can't find its hook binary."));
    EXPECT_EQ(readFile(settings()), before);
    // Hooks without a bridge count as replaced, even though no other status line was ever set
    // here.
    EXPECT_EQ(connection().state(), State::replaced);
}

TEST_F(UsageConnectionTest, WantedInstallsTheBridgeAndKeepsThePersonsStatusLine) {
    // The person's own command has to be in the file before the bridge goes in, since the bridge
    // takes over that entry and carries the old command along.
    writeFile(settings(), R"({"statusLine":{"type":"command","command":"my-status --short"}})");
    installHooks();
    EXPECT_EQ(connection().state(), State::replaced);
    EXPECT_EQ(connection().sync(true, hookPath()), Change::connected());
    EXPECT_EQ(connection().state(), State::connected);
    auto command = statusLine()["command"].get<std::string>();
    EXPECT_NE(command.find("--statusline"), std::string::npos);
    EXPECT_NE(command.find("--chain-b64"), std::string::npos);
}

TEST_F(UsageConnectionTest, NotWantedRemovesTheBridgeOnce) {
    writeFile(settings(), R"({"statusLine":{"type":"command","command":"my-status"}})");
    installHooks();
    ClaudeStatusLineInstaller(settings()).install(hookPath());
    EXPECT_EQ(connection().sync(false, hookPath()), Change::disconnected());
    EXPECT_EQ(connection().state(), State::replaced);
    // Removing the bridge puts back the command it had carried. The second sync then finds nothing
    // to remove and must not rewrite the file.
    EXPECT_EQ(statusLine()["command"], "my-status");
    auto before = readFile(settings());
    EXPECT_EQ(connection().sync(false, hookPath()), Change::none());
    EXPECT_EQ(readFile(settings()), before);
}

TEST_F(UsageConnectionTest, WithoutHooksNothingChanges) {
    for (bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        EXPECT_EQ(connection().sync(wanted, hookPath()), Change::none());
        // With no hooks, sync must not even create the settings file.
        EXPECT_FALSE(std::filesystem::exists(settings()));
        EXPECT_EQ(connection().state(), State::hooksMissing);
    }
    // A bridge alone, without managed hooks, is left where it is.
    ClaudeStatusLineInstaller(settings()).install(hookPath());
    auto before = readFile(settings());
    EXPECT_EQ(connection().sync(false, hookPath()), Change::none());
    EXPECT_EQ(readFile(settings()), before);
    EXPECT_EQ(connection().state(), State::hooksMissing);
}

TEST_F(UsageConnectionTest, UnreadableSettingsCountAsHooksMissing) {
    writeFile(settings(), "{ not json");
    EXPECT_EQ(connection().state(), State::hooksMissing);
    EXPECT_EQ(connection().sync(true, hookPath()), Change::none());
    EXPECT_EQ(readFile(settings()), "{ not json");
}

TEST_F(UsageConnectionTest, InstallerErrorComesBackAsFailed) {
    installHooks();
    auto before = readFile(settings());
    // A path that is not UTF-8 text cannot be written into the settings file.
    auto change = connection().sync(true, std::string("/tmp/\xff/corvane-hook"));
    // ASSERT is needed because std::get on the next line throws if the variant holds another
    // alternative.
    ASSERT_TRUE(std::holds_alternative<Change::Failed>(change.value));
    EXPECT_FALSE(std::get<Change::Failed>(change.value).message.empty());
    EXPECT_EQ(readFile(settings()), before);
    EXPECT_EQ(connection().state(), State::replaced);
}

// Both installers must point at the same file, inside the test's home directory.
TEST_F(UsageConnectionTest, DefaultSettingsFileIsClaudeCodes) {
    UsageConnection defaults;
    EXPECT_EQ(defaults.statusLine.configURL, settings());
    EXPECT_EQ(defaults.hooks.configURL, settings());
}

}  // namespace
}  // namespace corvane
