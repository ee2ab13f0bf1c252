/*
 * Checks how ClaudeStatusLineInstaller puts the tool into the statusLine entry of Claude Code's
 * settings and takes it out again. There is one status line, so an existing command of the person
 * is carried along inside the new one as a Base64 argument, and uninstall decodes it to restore
 * it. The tests follow that round trip, including repeated installs, a former tool name and
 * arguments that cannot be decoded. The file is shared with the hook installer, so other keys must
 * stay as they were.
 */
#include <gtest/gtest.h>

#include "Integrations/ClaudeHookInstaller.hpp"
#include "Integrations/ClaudeStatusLineInstaller.hpp"
#include "Support/TestEnvironment.hpp"
#include "Wire/Base64.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const char* kHook = "/home/me/.corvane/bin/corvane-hook";

class ClaudeStatusLineInstallerTests : public test::IsolatedTest {
protected:
    fs::path settings = home.root() / ".claude" / "settings.json";
    ClaudeStatusLineInstaller installer;

    json read() const { return json::parse(test::readFile(settings)); }
    // Creates the .claude folder as well, since the isolated home may not have it yet.
    void write(const json& value) {
        fs::create_directories(settings.parent_path());
        test::writeFile(settings, value.dump());
    }
};

TEST_F(ClaudeStatusLineInstallerTests, NoPreviousStatusLine) {
    EXPECT_FALSE(installer.isInstalled());
    installer.install(kHook);
    EXPECT_EQ(read(),
              (json{{"statusLine",
                     {{"type", "command"}, {"command", "'/home/me/.corvane/bin/corvane-hook' --statusline"}}}}));
    EXPECT_TRUE(installer.isInstalled());
    installer.uninstall();
    // With no earlier command there is nothing to restore, so the key is removed and not left with
    // an empty command.
    EXPECT_EQ(read(), json::object());
}

TEST_F(ClaudeStatusLineInstallerTests, ChainsAndRestoresThePersonsCommand) {
    // Spaces, a tilde and double quotes would need care on a command line; encoded, the command
    // travels as one word.
    const std::string own = "bash ~/.claude/statusline.sh --color \"always\"";
    write({{"statusLine", {{"type", "command"}, {"command", own}, {"padding", 2}, {"refresh", 5}}}, {"model", "opus"}});
    installer.install(kHook);
    auto expectedCommand = "'/home/me/.corvane/bin/corvane-hook' --statusline --chain-b64 " + Base64::encode(own);
    EXPECT_EQ(read()["statusLine"], (json{{"type", "command"}, {"command", expectedCommand}, {"padding", 2}}))
        << "padding stays, other keys go";
    EXPECT_EQ(read()["model"], "opus");

    installer.install(kHook);
    EXPECT_EQ(read()["statusLine"]["command"], expectedCommand) << "never chained to itself";
    // A reinstall from a new place has to keep the chained command it finds in the existing entry.
    // Encoding the existing command again would wrap the tool in itself, and dropping it would
    // lose the person's command.
    installer.install("/new/place/corvane-hook");
    EXPECT_EQ(read()["statusLine"]["command"],
              "'/new/place/corvane-hook' --statusline --chain-b64 " + Base64::encode(own));

    installer.uninstall();
    // The command and padding return, but refresh does not: install dropped it, and only the
    // command travels in the chain.
    EXPECT_EQ(read()["statusLine"], (json{{"type", "command"}, {"command", own}, {"padding", 2}}));
    EXPECT_FALSE(installer.isInstalled());
}

// An empty command is treated like none, so no --chain-b64 is written and uninstall removes the
// entry.
TEST_F(ClaudeStatusLineInstallerTests, EmptyPreviousCommandIsNotChained) {
    write({{"statusLine", {{"type", "command"}, {"command", ""}}}});
    installer.install(kHook);
    EXPECT_EQ(read()["statusLine"]["command"], "'/home/me/.corvane/bin/corvane-hook' --statusline");
    installer.uninstall();
    EXPECT_FALSE(read().contains("statusLine"));
}

TEST_F(ClaudeStatusLineInstallerTests, AStatusLineNotOursIsLeftAlone) {
    write({{"statusLine", {{"type", "command"}, {"command", "echo hi"}}}});
    auto before = test::readFile(settings);
    EXPECT_FALSE(installer.isInstalled());
    // Uninstall must leave a foreign command alone; the bytes are compared to show that the file
    // was not rewritten.
    installer.uninstall();
    EXPECT_EQ(test::readFile(settings), before);
}

TEST_F(ClaudeStatusLineInstallerTests, FormerToolNameIsOurs) {
    write({{"statusLine",
            {{"type", "command"},
             {"command", "/old/tessivar-hook --statusline --chain-b64 " + Base64::encode("echo mine")}}}});
    EXPECT_TRUE(installer.isInstalled());
    installer.install(kHook);
    // The chain of the old tool is carried into the new command, so the person's command survives
    // the change of name.
    EXPECT_EQ(read()["statusLine"]["command"],
              "'/home/me/.corvane/bin/corvane-hook' --statusline --chain-b64 " + Base64::encode("echo mine"));
    installer.uninstall();
    EXPECT_EQ(read()["statusLine"]["command"], "echo mine");
}

// In each case the entry is ours but gives no usable command. Uninstall then removes it whole, as
// keeping it would leave the tool installed. With the empty text the flag is the last word and has
// no argument.
TEST_F(ClaudeStatusLineInstallerTests, UndecodableChainRemovesTheStatusLine) {
    for (const char* chain : {"not*base64", "/w==", ""}) {
        SCOPED_TRACE(chain);
        write({{"statusLine",
                {{"type", "command"}, {"command", std::string(kHook) + " --statusline --chain-b64 " + chain}}}});
        installer.uninstall();
        EXPECT_FALSE(read().contains("statusLine"));
    }
}

TEST_F(ClaudeStatusLineInstallerTests, Recognition) {
    EXPECT_TRUE(ClaudeStatusLineInstaller::isOurCommand("'/a/corvane-hook' --statusline"));
    // The tool's name alone is not enough: the same program serves the hooks with --source, and
    // such a command is no status line.
    EXPECT_FALSE(ClaudeStatusLineInstaller::isOurCommand("'/a/corvane-hook' --source x"));
    EXPECT_FALSE(ClaudeStatusLineInstaller::isOurCommand("/a/other --statusline"));
    // The first flag wins, and the double space before its value is skipped.
    EXPECT_EQ(ClaudeStatusLineInstaller::chainArgument("x --chain-b64  abc= --chain-b64 def"), "abc=");
    EXPECT_FALSE(ClaudeStatusLineInstaller::chainArgument("x --chain-b64"));
    // The flag must be a whole word; a longer word that starts with it does not count.
    EXPECT_FALSE(ClaudeStatusLineInstaller::chainArgument("x --chain-b64x abc"));
}

TEST_F(ClaudeStatusLineInstallerTests, SharesTheFileWithTheHookInstaller) {
    write({{"hooks", {{"Custom", json::array()}}}, {"env", {{"A", "1"}}}});
    ClaudeHookInstaller hooks;
    hooks.install(kHook);
    installer.install(kHook);
    auto after = read();
    // The eight managed events plus Custom.
    EXPECT_EQ(after["hooks"].size(), 9u);
    EXPECT_EQ(after["env"], (json{{"A", "1"}}));
    EXPECT_TRUE(after.contains("statusLine"));
    hooks.uninstall();
    installer.uninstall();
    // Custom was an empty array from the start and must stay, so removing managed groups may not
    // sweep away empty events the person had.
    EXPECT_EQ(read(), (json{{"hooks", {{"Custom", json::array()}}}, {"env", {{"A", "1"}}}}));
}

TEST_F(ClaudeStatusLineInstallerTests, InvalidJSONFailsWithoutWriting) {
    write(json::object());
    test::writeFile(settings, "{\"statusLine\":");
    EXPECT_THROW(installer.install(kHook), HookInstallError);
    EXPECT_THROW(installer.uninstall(), HookInstallError);
    EXPECT_FALSE(installer.isInstalled());
    // The broken text must survive both failed calls byte for byte, as the person may still want
    // to repair it.
    EXPECT_EQ(test::readFile(settings), "{\"statusLine\":");
    // An empty file is accepted like an empty object, unlike the cut-off JSON above.
    test::writeFile(settings, "");
    installer.install(kHook);
    EXPECT_TRUE(installer.isInstalled());
}

// JSON text is UTF-8 and the byte 0xFF cannot occur in it, so such a path cannot be stored. The
// refusal comes before any write: no settings file is left behind.
TEST_F(ClaudeStatusLineInstallerTests, PathThatIsNotTextIsRefused) {
    EXPECT_THROW(installer.install("/tmp/\xff/corvane-hook"), HookInstallError);
    EXPECT_FALSE(fs::exists(settings));
}

}  // namespace
}  // namespace corvane
