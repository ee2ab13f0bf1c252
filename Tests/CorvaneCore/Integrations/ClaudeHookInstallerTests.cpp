/*
 * Checks how ClaudeHookInstaller edits Claude Code's settings.json, a file it shares with the
 * person's own settings. Most tests write a starting file, call install, upgrade or uninstall, and
 * compare the whole JSON or the raw bytes afterwards. Two rules run through them: a group is
 * managed only if a command in it names the tool and has --source, and whatever is not managed
 * stays as it was. A file that cannot be read or parsed as an object must make the call fail and
 * keep its content.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/AtomicFile.hpp"
#include "Integrations/ClaudeHookInstaller.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const char* kHook = "/home/me/.corvane/bin/corvane-hook";

// Builds the group that install is expected to write for one event. The path is put between single
// quotes without escaping, so this helper fits only paths that contain no single quote. Key order
// does not matter, as the JSON values are compared and not their text.
json managedGroup(const std::string& event, int timeout, const std::string& path = kHook) {
    return {{"hooks", json::array({{{"command", "'" + path + "' --source claude-code --event " + event},
                                    {"timeout", timeout},
                                    {"type", "command"}}})},
            {"matcher", ""}};
}

// A group as a person would write it, with a matcher and no timeout, so it differs from a managed
// one even when the command mentions the tool.
json ownGroup(const std::string& command) {
    return {{"matcher", "Bash"}, {"hooks", json::array({{{"type", "command"}, {"command", command}}})}};
}

class ClaudeHookInstallerTests : public test::IsolatedTest {
protected:
    // The base class is built before this member, so home is ready here. The path must equal the
    // installer's default place, or read and write would look at another file than the one the
    // installer edits; DefaultPlace checks that.
    fs::path settings = home.root() / ".claude" / "settings.json";
    ClaudeHookInstaller installer{std::nullopt};

    json read() const { return json::parse(test::readFile(settings)); }
    void write(const json& value) {
        fs::create_directories(settings.parent_path());
        // This layout puts no space before the colon, unlike the installer's own, so a needless
        // rewrite by the installer shows up when a test compares bytes.
        test::writeFile(settings, value.dump(2));
    }
};

TEST_F(ClaudeHookInstallerTests, DefaultPlace) { EXPECT_EQ(installer.configPath(), settings.string()); }

TEST_F(ClaudeHookInstallerTests, InstallWithoutAFileWritesTheEightGroups) {
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
    installer.install(kHook);
    // PreToolUse and PermissionRequest get the long timeout, the other six get 5. The list is
    // written out here and not taken from managedEvents, so a change to that table fails this
    // test.
    const std::pair<const char*, int> expected[]{{"SessionStart", 5},   {"UserPromptSubmit", 5},
                                                 {"PreToolUse", 86400}, {"PermissionRequest", 86400},
                                                 {"PostToolUse", 5},    {"Stop", 5},
                                                 {"SessionEnd", 5},     {"Notification", 5}};
    json hooks = json::object();
    for (const auto& [event, timeout] : expected) hooks[event] = json::array({managedGroup(event, timeout)});
    // The whole file is compared, so an additional key or event would fail too.
    EXPECT_EQ(read(), (json{{"hooks", hooks}}));
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
    // This mode is for a file the installer creates; one that already exists keeps its mode, as
    // the symlink test shows with 0644.
    EXPECT_EQ(test::modeOf(settings), 0600u);
}

TEST_F(ClaudeHookInstallerTests, WrittenFormIsPrettySortedWithPlainSlashes) {
    installer.install(kHook);
    auto text = test::readFile(settings);
    // rfind with position 0 can match only at the very start, so this is a check of the prefix.
    // "Notification" comes first because the keys are sorted, although install lists SessionStart
    // first in the expected events above.
    EXPECT_EQ(
        text.rfind("{\n  \"hooks\" : {\n    \"Notification\" : [\n      {\n        \"hooks\" : [\n          {\n"
                   "            \"command\" : \"'/home/me/.corvane/bin/corvane-hook' --source claude-code --event "
                   "Notification\",\n            \"timeout\" : 5,\n            \"type\" : \"command\"\n",
                   0),
        0u)
        << text;
    // JSON allows a slash to be written with a backslash before it; the paths in this file must
    // stay readable.
    EXPECT_EQ(text.find("\\/"), std::string::npos);
}

TEST_F(ClaudeHookInstallerTests, KeepsThePersonsKeysAndGroups) {
    write({{"model", "opus"},
           {"permissions", {{"allow", json::array({"Bash(ls:*)"})}}},
           {"hooks",
            {{"PreToolUse", json::array({ownGroup("~/bin/audit.sh")})}, {"Custom", json::array({ownGroup("x")})}}}});
    installer.install(kHook);
    auto after = read();
    EXPECT_EQ(after["model"], "opus");
    EXPECT_EQ(after["permissions"], (json{{"allow", json::array({"Bash(ls:*)"})}}));
    EXPECT_EQ(after["hooks"]["Custom"], json::array({ownGroup("x")}));
    // The managed group is appended after the person's group, so existing groups keep their
    // position.
    EXPECT_EQ(after["hooks"]["PreToolUse"],
              json::array({ownGroup("~/bin/audit.sh"), managedGroup("PreToolUse", 86400)}));
}

TEST_F(ClaudeHookInstallerTests, InstallIsIdempotentAndFollowsAMovedTool) {
    installer.install(kHook);
    auto once = test::readFile(settings);
    installer.install(kHook);
    EXPECT_EQ(test::readFile(settings), once) << "a second install changes nothing";

    // A new path must replace the old managed group. If install only looked for an identical
    // group, each event would end up with two and the old tool would still be called.
    installer.install("/opt/new/corvane-hook");
    auto hooks = read()["hooks"];
    for (const auto& event : ClaudeHookInstaller::managedEvents) {
        SCOPED_TRACE(std::string(event.name));
        ASSERT_EQ(hooks[std::string(event.name)].size(), 1u);
        EXPECT_EQ(hooks[std::string(event.name)][0],
                  managedGroup(std::string(event.name), event.timeout, "/opt/new/corvane-hook"));
    }
}

// A single quote cannot stand inside single quotes in a shell, so o'neil becomes o'\''neil: close
// the quote, add an escaped quote, open it again. The status check afterwards shows that such a
// command is still recognised as managed.
TEST_F(ClaudeHookInstallerTests, QuotesAPathWithASingleQuote) {
    installer.install("/home/o'neil/.corvane/bin/corvane-hook");
    EXPECT_EQ(read()["hooks"]["Stop"][0]["hooks"][0]["command"],
              "'/home/o'\\''neil/.corvane/bin/corvane-hook' --source claude-code --event Stop");
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
}

// Groups with the former tool name count as ours for status, install and uninstall, but not as a
// source for upgrade. Since upgrade is given no path, it must take one from an installed command,
// and the old name does not supply it.
TEST_F(ClaudeHookInstallerTests, FormerToolName) {
    json former = {
        {"hooks",
         json::array({{{"type", "command"}, {"command", "/old/tessivar-hook --source claude-code --event Stop"}}})},
        {"matcher", ""}};
    write({{"hooks", {{"Stop", json::array({former})}}}});
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
    EXPECT_TRUE(installer.upgrade().empty()) << "only corvane-hook gives an invocation";
    EXPECT_EQ(read()["hooks"]["Stop"], json::array({former})) << "upgrade did not write";

    installer.install(kHook);
    // The old group is replaced, not kept beside the new one, so a Stop event does not run two
    // tools.
    EXPECT_EQ(read()["hooks"]["Stop"], json::array({managedGroup("Stop", 5)}));

    write({{"hooks", {{"Stop", json::array({former})}}}});
    installer.uninstall();
    // The removed group was the last one, so the emptied event and then the hooks key disappear as
    // well.
    EXPECT_FALSE(read().contains("hooks"));
}

TEST_F(ClaudeHookInstallerTests, ManagedRecognition) {
    EXPECT_EQ(ClaudeHookInstaller::ourBinaryName("\"/a b/corvane-hook\" --source x"), "corvane-hook")
        << "the word after the space still ends in the tool's name";
    // The name must end the word that holds it: a folder before it, quotes around it or other
    // words ahead of it are fine, but corvane-hooks is a different program. A tab separates words
    // just as a space does.
    const std::pair<const char*, std::optional<std::string>> names[]{
        {"'/x/corvane-hook' --source claude-code", "corvane-hook"},
        {"\"/x/tessivar-hook\"\t--source", "tessivar-hook"},
        {"env A=1 corvane-hook", "corvane-hook"},
        {"/x/corvane-hooks --source", std::nullopt},
        {"", std::nullopt}};
    for (const auto& [command, name] : names) {
        SCOPED_TRACE(command);
        EXPECT_EQ(ClaudeHookInstaller::ourBinaryName(command), name);
    }
    EXPECT_TRUE(ClaudeHookInstaller::isManaged(managedGroup("Stop", 5)));
    EXPECT_FALSE(ClaudeHookInstaller::isManaged(ownGroup("/x/corvane-hook --event Stop"))) << "no --source";
    // An entry that is a number and not an object must be passed over without an exception, as the
    // file can hold anything a person typed.
    EXPECT_FALSE(ClaudeHookInstaller::isManaged(json{{"hooks", json::array({1})}}));
    json mixed = managedGroup("Stop", 5);
    mixed["hooks"].push_back({{"type", "command"}, {"command", "say done"}});
    // One managed command is enough to make the whole group managed, even with a foreign command
    // next to it.
    EXPECT_TRUE(ClaudeHookInstaller::isManaged(mixed));
}

// Follows from recognition working on groups: uninstall takes out the group with both of its
// commands, including "say done", while the separate group stays.
TEST_F(ClaudeHookInstallerTests, MixedGroupIsRemovedWhole) {
    json mixed = managedGroup("Stop", 5);
    mixed["hooks"].push_back({{"type", "command"}, {"command", "say done"}});
    write({{"hooks", {{"Stop", json::array({mixed, ownGroup("keep")})}}}});
    installer.uninstall();
    EXPECT_EQ(read()["hooks"]["Stop"], json::array({ownGroup("keep")}));
}

// The command names the tool but has no --source, so it is the person's own. Install must add a
// group next to it, and uninstall must remove just that added group.
TEST_F(ClaudeHookInstallerTests, UnmanagedMentionStays) {
    json mention = ownGroup("/x/corvane-hook --event Stop");
    write({{"hooks", {{"Stop", json::array({mention})}}}});
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
    installer.install(kHook);
    EXPECT_EQ(read()["hooks"]["Stop"], json::array({mention, managedGroup("Stop", 5)}));
    installer.uninstall();
    EXPECT_EQ(read()["hooks"]["Stop"], json::array({mention}));
}

TEST_F(ClaudeHookInstallerTests, EventOfAnotherShapeIsLeftAlone) {
    // PreToolUse holds an object where an array is expected, and Stop an array whose items are not
    // objects. Both are events install would normally write to.
    write({{"hooks", {{"PreToolUse", {{"matcher", "odd"}}}, {"Stop", json::array({1, 2})}}}});
    installer.install(kHook);
    auto hooks = read()["hooks"];
    EXPECT_EQ(hooks["PreToolUse"], (json{{"matcher", "odd"}}));
    EXPECT_EQ(hooks["Stop"], json::array({1, 2}));
    EXPECT_EQ(hooks["SessionStart"], json::array({managedGroup("SessionStart", 5)}));
    // Eight in total: the two odd events unchanged plus the six others that install could write.
    EXPECT_EQ(hooks.size(), 8u);
}

// When hooks itself is text there is nothing to merge into, so install puts a fresh object there.
// The other keys of the file must survive.
TEST_F(ClaudeHookInstallerTests, HooksOfAnotherTypeIsReplacedOnInstall) {
    write({{"hooks", "none"}, {"theme", "dark"}});
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
    installer.install(kHook);
    EXPECT_EQ(read()["hooks"].size(), 8u);
    EXPECT_EQ(read()["theme"], "dark");
}

// Status looks for a managed group under any event name, not just the eight that install writes,
// so a group under an unknown event still counts as installed.
TEST_F(ClaudeHookInstallerTests, StatusLooksAtEveryKey) {
    write({{"hooks", {{"SomeFutureEvent", json::array({managedGroup("SomeFutureEvent", 5)})}}}});
    EXPECT_EQ(installer.status(), HookInstallStatus::installed());
}

TEST_F(ClaudeHookInstallerTests, Uninstall) {
    write({{"hooks", {{"PreToolUse", json::array({ownGroup("audit")})}}}, {"statusLine", {{"command", "x"}}}});
    auto before = test::readFile(settings);
    installer.uninstall();
    EXPECT_EQ(test::readFile(settings), before) << "nothing managed: not rewritten";
    // The backup belongs to a write, so an uninstall with nothing to remove must not leave one
    // behind.
    EXPECT_FALSE(fs::exists(settings.string() + ".corvane.bak"));

    installer.install(kHook);
    installer.uninstall();
    // The event that also holds the person's group stays; the events that held managed groups
    // alone are gone, not left as empty arrays.
    EXPECT_EQ(read(), (json{{"hooks", {{"PreToolUse", json::array({ownGroup("audit")})}}},
                            {"statusLine", {{"command", "x"}}}}));
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());

    write(json::object());
    installer.install(kHook);
    installer.uninstall();
    EXPECT_EQ(read(), json::object()) << "only managed groups: the hooks key goes";
}

TEST_F(ClaudeHookInstallerTests, UpgradeAddsMissingEventsOnce) {
    // The space in the path matters: upgrade must read the path back from the quoted command, and
    // splitting at spaces would give "/opt/x".
    installer.install("/opt/x y/corvane-hook");
    auto settingsValue = read();
    settingsValue["hooks"].erase("PermissionRequest");
    settingsValue["hooks"].erase("Notification");
    write(settingsValue);

    // The names come in the order in which install lists the events, not in the sorted order of
    // the file, where Notification would be first.
    EXPECT_EQ(installer.upgrade(), (std::vector<std::string>{"PermissionRequest", "Notification"}));
    auto hooks = read()["hooks"];
    EXPECT_EQ(hooks["PermissionRequest"],
              json::array({managedGroup("PermissionRequest", 86400, "/opt/x y/corvane-hook")}));
    EXPECT_EQ(hooks["Notification"], json::array({managedGroup("Notification", 5, "/opt/x y/corvane-hook")}));

    // Replacing a file through a temporary one and a rename gives it a new inode, so an equal
    // inode number shows that no such write took place. Comparing the content alone would miss a
    // rewrite with the same text.
    struct stat before {};
    ::stat(settings.c_str(), &before);
    EXPECT_TRUE(installer.upgrade().empty());
    struct stat after {};
    ::stat(settings.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "a second upgrade does not write";

    write({{"other", 1}});
    EXPECT_TRUE(installer.upgrade().empty()) << "no install, nothing to upgrade";
}

// The three changing calls throw, while status answers notInstalled for the same content, so a
// caller can ask for the status without handling an exception. The single space matters: it is not
// treated like an empty file.
TEST_F(ClaudeHookInstallerTests, FilesThatAreNotAnObjectAreNeverReplaced) {
    for (const char* content : {"{ not json", "[1, 2]", "\"text\"", " "}) {
        SCOPED_TRACE(content);
        // write makes the .claude folder first; the raw content then replaces this valid object.
        write(json::object());
        test::writeFile(settings, content);
        EXPECT_THROW(installer.install(kHook), HookInstallError);
        EXPECT_THROW(installer.uninstall(), HookInstallError);
        EXPECT_THROW(installer.upgrade(), HookInstallError);
        EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
        EXPECT_EQ(test::readFile(settings), content);
    }
    test::writeFile(settings, "");
    installer.install(kHook);
    EXPECT_EQ(read()["hooks"].size(), 8u) << "an empty file counts as empty";
}

TEST_F(ClaudeHookInstallerTests, UnreadableFileIsNeverReplaced) {
    fs::create_directories(settings / "inner");  // a folder where the file should be cannot be read
    EXPECT_THROW(installer.install(kHook), HookInstallError);
    EXPECT_EQ(installer.status(), HookInstallStatus::notInstalled());
    EXPECT_TRUE(fs::is_directory(settings / "inner"));
    fs::remove_all(settings);

    // With mode 0000 the file exists but cannot be opened, which must not be mistaken for a
    // missing file that install may create. The mode is set back before the last read, which would
    // fail otherwise.
    write({{"mine", true}});
    ::chmod(settings.c_str(), 0000);
    if (::access(settings.c_str(), R_OK) != 0) {  // not when running as root
        EXPECT_THROW(installer.install(kHook), HookInstallError);
        EXPECT_THROW(installer.uninstall(), HookInstallError);
    }
    ::chmod(settings.c_str(), 0600);
    EXPECT_EQ(read(), (json{{"mine", true}}));
}

// The settings may be a link into another folder. A write that renames a new file over the link
// would cut that connection, so the installer has to write to the target and keep the target's
// mode.
TEST_F(ClaudeHookInstallerTests, SymlinkedFileStaysALinkAndModeIsKept) {
    fs::create_directories(home.root() / "dotfiles");
    auto real = home.root() / "dotfiles" / "claude.json";
    test::writeFile(real, "{\"theme\":\"light\"}");
    ::chmod(real.c_str(), 0644);
    fs::create_directories(settings.parent_path());
    fs::create_symlink(real, settings);

    installer.install(kHook);
    // The second install uses another path so that it really writes. The backup must still hold
    // the text from before the first install, not the result of it.
    installer.install("/elsewhere/corvane-hook");
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_EQ(test::modeOf(real), 0644u);
    EXPECT_EQ(json::parse(test::readFile(real))["hooks"].size(), 8u);
    EXPECT_EQ(test::readFile(settings.string() + ".corvane.bak"), "{\"theme\":\"light\"}") << "made once";
}

}  // namespace
}  // namespace corvane
