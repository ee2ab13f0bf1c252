/*
 * Checks how AppName::of turns an application id into the name it returns, against a small made-up
 * set of installed applications. The fixture points XDG_DATA_DIRS, LANGUAGE and PATH at a
 * temporary home, writes three programs and their desktop entries there, and then reads them into
 * apps. The test runs a table of ids through that list: three that match an entry in different
 * ways, and three that match none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Clipboard/AppDisplayName.hpp"
#include "CorvaneApp/Settings/AppName.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string entry(const std::string& name, const std::string& exec, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

// Desktop entries in a temporary XDG_DATA_DIRS, each with its program in a folder on PATH.
class AppNameTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        fs::path system = home.root() / "usr-share";
        home.setEnv("XDG_DATA_DIRS", system.string());
        home.setEnv("LANGUAGE", "es");
        fs::path bin = home.root() / "bin";
        // The temporary folder stands before the inherited PATH, so its programs are found ahead
        // of any with the same name on the machine.
        home.setEnv("PATH", bin.string() + ":" + std::getenv("PATH"));
        for (const char* name : {"xterm", "gnome-calculator", "keepassxc"}) {
            test::writeFile(bin / name, "#!/bin/sh\n");
            fs::permissions(bin / name, fs::perms::owner_all);
        }
        test::writeFile(system / "applications/debian-xterm.desktop", entry("XTerm", "xterm"));
        test::writeFile(system / "applications/org.gnome.Calculator.desktop",
                        entry("Calculator", "gnome-calculator", "Name[es]=Calculadora\n"));
        test::writeFile(system / "applications/org.keepassxc.KeePassXC.desktop",
                        entry("KeePassXC", "keepassxc", "StartupWMClass=keepassxc-main\n"));
        // The call takes no argument, so the environment, the programs and the entries above must
        // be in place first.
        apps = InstalledApplications::fromDesktopEntries();
    }

    std::unique_ptr<InstalledApplications> apps;
};

TEST_F(AppNameTest, NamesAnApplicationByItsIdItsWindowClassOrItsProgram) {
    struct Case {
        std::string id;
        std::string name;
    };
    // The last three ids match no entry here, so their expected names come from AppDisplayName, by
    // table or by readable form.
    const std::vector<Case> cases{
        {"org.gnome.Calculator", "Calculadora"},  // the localized Name of the entry with that id
        {"xterm", "XTerm"},                       // the entry whose program is the id
        {"keepassxc-main", "KeePassXC"},          // the entry whose StartupWMClass is the id
        {"com.bitwarden.desktop", AppDisplayName::known().at("com.bitwarden.desktop")},
        {"org.example.foo_bar", AppDisplayName::readable("org.example.foo_bar")},
        {"plainword", AppDisplayName::readable("plainword")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(AppName::of(c.id, *apps), c.name);
        EXPECT_FALSE(AppName::of(c.id, *apps).empty());
    }
    // Pins one readable form to a literal, because the table takes its expectation from the same
    // function.
    EXPECT_EQ(AppDisplayName::readable("org.example.foo_bar"), "Foo Bar");
}

}  // namespace
}  // namespace corvane
