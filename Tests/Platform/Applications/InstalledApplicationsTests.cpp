/*
 * Builds a small tree of desktop entries, executable scripts and, for one test, a proc folder
 * inside a temporary home, then checks which application is found for an id, a window class, a
 * program path or a process. The fixture writes the entries and points the search paths at them
 * before a test calls fromDesktopEntries, so a test that alters the tree has to do so before that
 * call. Process lookups build on the same list: they take a process's traces from the proc folder
 * and match them with the installed entries.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Applications/ProcessApplication.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

// The extra text lands at the end of the same group, so each of its lines has to bring its own
// line break.
std::string entry(const std::string& name, const std::string& exec, const std::string& extra = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

class InstalledApplicationsTest : public IsolatedTest {
protected:
    void SetUp() override {
        own = home.root() / ".local/share";
        system = home.root() / "usr-share";
        extra = home.root() / "opt-share";
        // The order matters: the system folder is searched before the extra one, so its
        // firefox-esr entry wins over the late one.
        home.setEnv("XDG_DATA_DIRS", system.string() + ":" + extra.string());
        home.setEnv("LANGUAGE", "es");
        // GIO reads an entry only when the program of its Exec is there.
        bin = home.root() / "bin";
        // The folder goes in front of the inherited PATH, so these scripts are found first while
        // bash and env still come from the system.
        home.setEnv("PATH", bin.string() + ":" + std::getenv("PATH"));
        for (const char* name : {"keepassxc", "gnome-calculator", "kate", "seahorse", "flatpak"}) program(bin / name);
        firefox = home.root() / "lib/firefox-esr/firefox-esr";
        otherFirefox = home.root() / "opt/firefox-esr";
        program(firefox);
        program(otherFirefox);

        writeFile(system / "applications/org.keepassxc.KeePassXC.desktop",
                  entry("KeePassXC", "keepassxc %f", "Icon=keepassxc\nStartupWMClass=keepassxc\n"));
        writeFile(system / "applications/org.gnome.Calculator.desktop",
                  entry("Calculator", "gnome-calculator", "Name[es]=Calculadora\nIcon=org.gnome.Calculator\n"));
        writeFile(system / "applications/firefox-esr.desktop",
                  entry("Firefox ESR", firefox.string() + " %u", "StartupWMClass=Firefox-esr\n"));
        writeFile(system / "applications/other-firefox.desktop", entry("Other Firefox", otherFirefox.string()));
        // The subfolder becomes part of the id: kde/org.kde.kate.desktop is listed as
        // kde-org.kde.kate.
        writeFile(system / "applications/kde/org.kde.kate.desktop", entry("Kate", "kate -b %U"));
        writeFile(system / "applications/org.example.Tool.desktop",
                  entry("Flatpak Tool", "flatpak run org.example.Tool"));
        writeFile(system / "applications/shell.desktop", entry("Shell Script", "bash -c true"));
        // GIO looks for the first word of Exec, here env, so the entry counts as installed even
        // where the snap path does not exist.
        writeFile(system / "applications/spotify_spotify.desktop", entry("Spotify", "env BAMF=1 /snap/bin/spotify"));
        writeFile(system / "applications/not-installed.desktop", entry("Gone", "no-such-program-here"));
        writeFile(system / "applications/not-an-app.desktop",
                  "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
        // The person's own folder comes first: it renames one entry and hides another.
        writeFile(own / "applications/org.gnome.Calculator.desktop", entry("My Calculator", "gnome-calculator"));
        // A hidden entry in an earlier folder removes the id altogether, rather than letting the
        // system's entry show through.
        writeFile(own / "applications/org.keepassxc.KeePassXC.desktop",
                  entry("KeePassXC", "keepassxc", "Hidden=true\n"));
        // A later folder never overrides an earlier one.
        writeFile(extra / "applications/firefox-esr.desktop", entry("Late Firefox", otherFirefox.string()));
        // This id exists in the last folder alone, so finding it shows that the search gets that
        // far.
        writeFile(extra / "applications/seahorse.desktop", entry("Passwords and Keys", "seahorse"));
    }

    // The execute permission is what matters, since a PATH lookup passes over a plain file; the
    // script itself is not run.
    static void program(const fs::path& path) {
        writeFile(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
    }

    fs::path own, system, extra, bin, firefox, otherFirefox;
};

TEST_F(InstalledApplicationsTest, EntriesFollowTheFoldersOrderAndHiddenEntries) {
    auto apps = InstalledApplications::fromDesktopEntries();
    std::vector<std::string> ids;
    for (const auto& app : apps->all()) ids.push_back(app.id);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"firefox-esr", "kde-org.kde.kate", "org.example.Tool", "org.gnome.Calculator",
                                        "other-firefox", "seahorse", "shell", "spotify_spotify"}));

    // An id is accepted with the .desktop ending, as here, or without it, as in the lookups below.
    auto calculator = apps->withId("org.gnome.Calculator.desktop");
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->name, "My Calculator");
    EXPECT_EQ(calculator->desktopFile, own / "applications/org.gnome.Calculator.desktop");
    EXPECT_EQ(apps->withId("firefox-esr")->name, "Firefox ESR");
    EXPECT_FALSE(apps->withId("org.keepassxc.KeePassXC"));
    EXPECT_FALSE(apps->withId("not-an-app"));
    EXPECT_FALSE(apps->withId("not-installed"));
    EXPECT_EQ(apps->installedName("seahorse"), "Passwords and Keys");
    EXPECT_EQ(apps->installedName("nothing.here"), std::nullopt);
}

TEST_F(InstalledApplicationsTest, NamesAreLocalizedAndFieldsRead) {
    // The person's own entry has no Spanish name and would win, so it is removed before the
    // folders are read; the system's entry with Name[es] then shows.
    fs::remove(own / "applications/org.gnome.Calculator.desktop");
    auto apps = InstalledApplications::fromDesktopEntries();
    auto calculator = apps->withId("org.gnome.Calculator");
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->name, "Calculadora");
    EXPECT_EQ(calculator->icon, "org.gnome.Calculator");
    EXPECT_EQ(calculator->executable, "gnome-calculator");
    // This entry sets no StartupWMClass, which reads as an empty text.
    EXPECT_EQ(calculator->windowClass, "");
    EXPECT_EQ(apps->withId("firefox-esr")->windowClass, "Firefox-esr");
}

TEST_F(InstalledApplicationsTest, FoundByWindowClassAndByProgram) {
    auto apps = InstalledApplications::fromDesktopEntries();
    struct Case {
        std::string windowClass;
        std::optional<std::string> id;
    };
    // The empty class has to find nothing even though several entries have an empty window class
    // themselves; a plain comparison would return one of those.
    for (const Case& c : std::vector<Case>{{"firefox-esr", "firefox-esr"},  // StartupWMClass, any case
                                           {"Seahorse", "seahorse"},        // the id, any case
                                           {"keepassxc", std::nullopt},     // hidden
                                           {"", std::nullopt}}) {
        SCOPED_TRACE(c.windowClass);
        auto app = apps->withWindowClass(c.windowClass);
        EXPECT_EQ(app ? std::optional<std::string>(app->id) : std::nullopt, c.id);
    }
    struct Program {
        fs::path program;
        std::optional<std::string> id;
    };
    // Two entries run a program called firefox-esr. A full path picks its own entry, while
    // /usr/lib/firefox-esr belongs to neither, so the file name decides and firefox-esr comes
    // before other-firefox in id order. The flatpak and bash programs do start entries here, yet
    // naming those entries would credit every program they launch to one application.
    for (const Program& c :
         std::vector<Program>{{firefox, "firefox-esr"},                     // same path
                              {otherFirefox, "other-firefox"},              // same path first
                              {"/usr/lib/firefox-esr", "firefox-esr"},      // then the file name, first id first
                              {"/usr/local/bin/kate", "kde-org.kde.kate"},  // same file name
                              {"gnome-calculator", "org.gnome.Calculator"},
                              {"/usr/bin/flatpak", std::nullopt},  // launchers name no app
                              {"/usr/bin/bash", std::nullopt},
                              {"/usr/bin/unknown", std::nullopt}}) {
        SCOPED_TRACE(c.program.string());
        auto app = apps->withExecutable(c.program);
        EXPECT_EQ(app ? std::optional<std::string>(app->id) : std::nullopt, c.id);
    }
}

TEST_F(InstalledApplicationsTest, TheApplicationOfAProcessInAFixtureProcTree) {
    const fs::path proc = home.root() / "proc";
    auto process = [&](int pid) { return proc / std::to_string(pid); };
    // The link's target need not exist, so any path can be given as the running program.
    auto exe = [&](int pid, const std::string& target) {
        fs::create_directories(process(pid));
        fs::create_symlink(target, process(pid) / "exe");
    };
    using namespace std::string_literals;

    exe(100, "/app/bin/tool");
    // The sandbox file decides before the program path does: /app/bin/tool matches no entry, but
    // the name in this file is an installed id.
    writeFile(process(100) / "root/.flatpak-info", "[Application]\nname=org.example.Tool\nruntime=runtime/x\n");
    exe(101, "/snap/spotify/72/usr/share/spotify/spotify");
    exe(102, "/tmp/.mount_Obsid1/obsidian");
    // The variables are separated by zero bytes, and the s suffix keeps the text whole where a
    // plain literal would end at the first one. The id comes from APPIMAGE, not from the temporary
    // mount: the folder and the .AppImage ending go, leaving Obsidian-1.4.16.
    writeFile(process(102) / "environ", "HOME=/home/p\0APPIMAGE=/home/p/Apps/Obsidian-1.4.16.AppImage\0LANG=C\0"s);
    exe(103, firefox.string());
    // Linux adds this ending to the link once the program's file is removed, as after an update;
    // it has to go before the file name can match kate.
    exe(104, "/usr/bin/kate (deleted)");
    exe(105, "/usr/bin/htop");
    fs::create_directories(process(106));
    // Without an exe link the first argument, up to the first zero byte, stands for the program.
    writeFile(process(106) / "cmdline", "gnome-calculator\0--mode\0"s);
    exe(107, "/snap/bin");  // no snap folder below /snap/: just a program named bin
    // The name here belongs to a runtime group, not an application, so the process is judged by
    // its program, seahorse.
    writeFile(process(108) / "root/.flatpak-info", "[Runtime]\nname=org.example.Platform\n");
    exe(108, "/usr/bin/seahorse");
    fs::create_directories(process(109));  // tells nothing

    auto apps = InstalledApplications::fromDesktopEntries();
    struct Case {
        int pid;
        std::optional<std::string> id;
        ProcessApplicationKind kind;
        std::string name;
    };
    // Id and name can come from different places: process 101 takes the id spotify from its snap
    // path and the name Spotify from the entry spotify_spotify. Where no entry matches, as for
    // htop, the file name serves as both.
    const std::vector<Case> cases = {
        {100, "org.example.Tool", ProcessApplicationKind::flatpak, "Flatpak Tool"},
        {101, "spotify", ProcessApplicationKind::snap, "Spotify"},
        {102, "Obsidian-1.4.16", ProcessApplicationKind::appImage, "Obsidian-1.4.16"},
        {103, "firefox-esr", ProcessApplicationKind::desktopEntry, "Firefox ESR"},
        {104, "kde-org.kde.kate", ProcessApplicationKind::desktopEntry, "Kate"},
        {105, "htop", ProcessApplicationKind::executable, "htop"},
        {106, "org.gnome.Calculator", ProcessApplicationKind::desktopEntry, "My Calculator"},
        {107, "bin", ProcessApplicationKind::executable, "bin"},
        {108, "seahorse", ProcessApplicationKind::desktopEntry, "Passwords and Keys"},
        {109, std::nullopt, ProcessApplicationKind::executable, ""},
        {110, std::nullopt, ProcessApplicationKind::executable, ""},  // no such process
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        auto app = applicationOfProcess(c.pid, *apps, proc);
        // Compared in both directions, so an application found for 109 or 110 fails as surely as
        // one missing elsewhere; the next line then skips the cases without one.
        ASSERT_EQ(app.has_value(), c.id.has_value());
        if (!app) continue;
        EXPECT_EQ(app->id, *c.id);
        EXPECT_EQ(app->kind, c.kind);
        EXPECT_EQ(app->name(), c.name);
    }
    EXPECT_EQ(applicationOfProcess(104, *apps, proc)->executable, "/usr/bin/kate");
}

// Reads the system's real proc folder, as no other is passed.
TEST_F(InstalledApplicationsTest, ThisVeryProcessIsItsExecutable) {
    auto apps = InstalledApplications::fromDesktopEntries();
    auto app = applicationOfProcess(::getpid(), *apps);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->kind, ProcessApplicationKind::executable);
    // The id is the file name of the test program, so renaming that program means changing this
    // text too.
    EXPECT_EQ(app->id, "ApplicationsTests");
    EXPECT_EQ(app->executable, fs::canonical("/proc/self/exe"));
    // No process has the number 0 under /proc, so the answer is empty.
    EXPECT_FALSE(applicationOfProcess(0, *apps));
}

}  // namespace
