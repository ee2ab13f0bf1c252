/*
 * Checks how a process is assigned to the group it is shown under. The owner is worked out from
 * its path and name, with fixed rules for simulators and system services first, then application
 * bundles or a matching desktop application, and the program's own name last. Groups compare and
 * hash by kind and name alone, which lets processes from different places add up under one entry.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "SystemStats/ProcessGroup.hpp"

namespace corvane {
namespace {

using Kind = ProcessGroup::Kind;

TEST(ProcessGroupTests, OwnersFromPathAndName) {
    struct Case {
        std::optional<std::string> path;
        std::string name;
        Kind kind;
        std::string groupName;
        std::optional<std::string> bundle;
    };
    // The outermost bundle owns its helpers, so Renderer counts as Editor, but the simulator rule
    // beats the bundle around it. A file named like a version takes its name from a folder above,
    // passing over "versions" and "bin"; "/1.2" has none and keeps its own. The ".app" suffix is
    // case-sensitive and needs a name before it. With neither a usable path nor a name, "?" stands
    // in.
    const std::vector<Case> cases{
        {"/Applications/Editor.app/Contents/Frameworks/Renderer.app/Contents/MacOS/Renderer", "Renderer", Kind::app,
         "Editor", "/Applications/Editor.app"},
        {"/Applications/Tools.app/Contents/Developer/Applications/Simulator.app/Contents/MacOS/Simulator", "Simulator",
         Kind::simulator, "Simulator", std::nullopt},
        {"/usr/bin/anything", "launchd_sim", Kind::simulator, "Simulator", std::nullopt},
        {std::nullopt, "launchd_sim", Kind::simulator, "Simulator", std::nullopt},
        {"/System/Library/Frameworks/CoreServices.framework/Frameworks/Metadata.framework/Versions/A/Support/mds",
         "mds", Kind::system, "Spotlight", std::nullopt},
        {"/x/Virtualization.framework/y", "vm", Kind::system, "Virtual machines", std::nullopt},
        {"/usr/bin/node", "node", Kind::program, "node", std::nullopt},
        {"/home/me/.local/share/tool/versions/2.0.14", "2.0.14", Kind::program, "tool", std::nullopt},
        {"/home/me/.tools/bin/1.0", "1.0", Kind::program, ".tools", std::nullopt},
        {"/1.2", "1.2", Kind::program, "1.2", std::nullopt},
        {"/Applications/Foo.APP/Contents/MacOS/Foo", "Foo", Kind::program, "Foo", std::nullopt},
        {"/Applications/.app/Contents/MacOS/Foo", "Foo", Kind::program, "Foo", std::nullopt},
        {std::nullopt, "", Kind::program, "?", std::nullopt},
        {"relative/path", "", Kind::program, "?", std::nullopt},
        {"/", "worker", Kind::program, "worker", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.value_or("(none)") + " " + c.name);
        const ProcessGroup group = ProcessGroup::owner(c.path, c.name);
        EXPECT_EQ(group.kind, c.kind);
        EXPECT_EQ(group.name, c.groupName);
        EXPECT_EQ(group.bundlePath, c.bundle);
    }
}

TEST(ProcessGroupTests, DesktopApplicationComesBeforeTheProgramRule) {
    // The fields are the id, the display name and the icon, as the checks below show.
    const ProcessApp firefox{"firefox-esr", "Firefox ESR", "firefox-esr"};
    const ProcessGroup group = ProcessGroup::owner("/usr/lib/firefox-esr/firefox-esr", "firefox-esr", firefox);
    EXPECT_EQ(group.kind, Kind::app);
    EXPECT_EQ(group.name, "Firefox ESR");
    EXPECT_EQ(group.icon, "firefox-esr");
    // Without a name the id names it; the fixed rules still come first.
    EXPECT_EQ(ProcessGroup::owner("/opt/Busy", "Busy", ProcessApp{"Busy", "", ""}).name, "Busy");
    EXPECT_EQ(ProcessGroup::owner("/x/Spotlight.app/y", "y", firefox), ProcessGroup::spotlight());
    // Without a path the desktop application is ignored, and the process falls back to the program
    // rule.
    EXPECT_EQ(ProcessGroup::owner(std::nullopt, "yes", firefox).kind, Kind::program);
}

TEST(ProcessGroupTests, VersionComponents) {
    // A leading v in either case is optional, then digits and a dot must follow; what comes after
    // may be empty, as in "5.", or a suffix. A bare "3" has no dot, and "1.x" fails because a
    // letter follows it directly.
    for (const char* yes : {"1.2.3", "v18.17.0", "V2.0", "2.1.0-beta.1", "1.0+build5", "5.", "1..2"}) {
        SCOPED_TRACE(yes);
        EXPECT_TRUE(ProcessGroup::isVersion(yes));
    }
    for (const char* no : {"3", "1.x", ".5", "v", "-1.0", "", "\xd9\xa1.\xd9\xa2"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(ProcessGroup::isVersion(no));
    }
}

TEST(ProcessGroupTests, IdentityIsKindAndName) {
    // Two copies of one application in different folders: the bundle path takes no part in
    // equality, so their hashes must match as well, or the set below would hold three entries
    // instead of two.
    const ProcessGroup a{Kind::app, "Code", "/Applications/Code.app", std::nullopt};
    const ProcessGroup b{Kind::app, "Code", "/home/me/Applications/Code.app", std::nullopt};
    const ProcessGroup program{Kind::program, "Code", std::nullopt, std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ProcessGroup>()(a), std::hash<ProcessGroup>()(b));
    EXPECT_NE(a, program);
    EXPECT_EQ(std::unordered_set<ProcessGroup>({a, b, program}).size(), 2u);
    EXPECT_EQ(ProcessGroup::spotlight().key(), "system:Spotlight");
    // Renaming changes the key, and with it the identity, but keeps the bundle path.
    EXPECT_EQ(a.renamed("Editor").key(), "app:Editor");
    EXPECT_EQ(a.renamed("Editor").bundlePath, a.bundlePath);
    EXPECT_EQ(parseProcessGroupKind("simulator"), Kind::simulator);
    // Kind names are matched with case, so "App" is not "app".
    EXPECT_EQ(parseProcessGroupKind("App"), std::nullopt);
}

}  // namespace
}  // namespace corvane
