/*
 * Checks how a window, the front window and the clipboard's holder are turned into an
 * application's id and name, with a scripted window system and a fixed list of installed
 * applications. Each test is a table of cases, and a row gets a fresh fake so that nothing carries
 * over from the one before. The first test sends a window through both applicationOfWindow and
 * frontApplication, which must agree. The second keeps the same two windows and varies who holds
 * the clipboard and which window is active.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Windows/FrontApplication.hpp"
#include "Support/Fakes/FakeWindowSystem.hpp"

namespace corvane {
namespace {

// Ignores letter case; texts of different lengths are never equal.
bool sameText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The installed applications a test lists.
class ListedApplications final : public InstalledApplications {
public:
    std::vector<InstalledApplication> entries;
    std::vector<InstalledApplication> all() const override { return entries; }
    // Ids must match exactly here, case included, unlike the window classes below.
    std::optional<InstalledApplication> withId(std::string_view id) const override {
        for (const auto& entry : entries)
            if (entry.id == id) return entry;
        return std::nullopt;
    }
    // Goes through the entries twice, so that a declared window class anywhere in the list wins
    // over an id that happens to match earlier in it. Entries without a window class are skipped
    // in the first pass, or an empty class would match them.
    std::optional<InstalledApplication> withWindowClass(std::string_view windowClass) const override {
        for (const auto& entry : entries)
            if (!entry.windowClass.empty() && sameText(entry.windowClass, windowClass)) return entry;
        for (const auto& entry : entries)
            if (sameText(entry.id, windowClass)) return entry;
        return std::nullopt;
    }
    // Finds nothing, so the answers in these tests come from ids and window classes alone.
    std::optional<InstalledApplication> withExecutable(const std::filesystem::path&) const override {
        return std::nullopt;
    }
};

TEST(FrontApplicationTest, TheWindowNamesItsApplication) {
    ListedApplications installed;
    installed.entries = {{"debian-xterm", "XTerm", "", "xterm", "XTerm", {}},
                         {"org.gnome.TextEditor", "Text Editor", "", "gnome-text-editor", "", {}},
                         {"firefox-esr", "Firefox ESR", "", "firefox-esr", "Firefox-esr", {}}};
    const pid_t own = 4242;
    const pid_t gone = 999999;  // no such process: the window class decides
    struct Case {
        const char* name;
        WindowSystem::Window window;
        std::optional<FrontApplication> wanted;
    };
    // The text editor's row can be met only through its GTK application id: its entry declares no
    // window class, and "Gnome-text-editor" differs from its id. "Foo" matches no entry, so the
    // class serves as both id and name. The window with this program's process id is recognised
    // although the list does not hold it.
    const std::vector<Case> cases{
        {"the class is a StartupWMClass, in any case",
         {1, gone, "xterm", "xterm", "~", ""},
         FrontApplication{"debian-xterm", "XTerm"}},
        {"a GTK application id comes first",
         {2, gone, "gnome-text-editor", "Gnome-text-editor", "t", "org.gnome.TextEditor"},
         FrontApplication{"org.gnome.TextEditor", "Text Editor"}},
        {"the class equals an id",
         {3, std::nullopt, "navigator", "FIREFOX-ESR", "f", ""},
         FrontApplication{"firefox-esr", "Firefox ESR"}},
        {"nothing installed: the class", {4, std::nullopt, "foo", "Foo", "x", ""}, FrontApplication{"Foo", "Foo"}},
        {"one of ours", {5, own, "Corvane", "Corvane", "", ""}, FrontApplication::corvane()},
        {"nothing to go by", {6, std::nullopt, "", "", "", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applicationOfWindow(c.window, installed, own), c.wanted);
        // The same window again, now reached as the active one.
        test::FakeWindowSystem windows;
        windows.windows = {c.window};
        windows.active = c.window.id;
        EXPECT_EQ(frontApplication(windows, installed, own), c.wanted);
    }
    test::FakeWindowSystem none;
    EXPECT_EQ(frontApplication(none, installed, own), std::nullopt) << "no active window";
}

TEST(FrontApplicationTest, TheClipboardsHolderNamesTheCopy) {
    ListedApplications installed;
    installed.entries = {{"debian-xterm", "XTerm", "", "xterm", "XTerm", {}}};
    const pid_t own = 4242;
    const pid_t terminal = 5151;
    // The window list holds no window of this process either, so neither way leads to a name.
    const pid_t gone = 999999;  // a holder whose process has ended: nothing names it
    const WindowSystem::Window island{1, own, "Corvane", "Corvane", "", ""};
    const WindowSystem::Window xterm{2, terminal, "xterm", "XTerm", "~", ""};
    struct Case {
        const char* name;
        // Empty when the window system cannot tell who holds the clipboard, which is different
        // from a holder that is known but gone.
        std::optional<pid_t> holder;
        WindowSystem::WindowId active;
        std::optional<FrontApplication> wanted;
    };
    // A known holder decides alone: with the terminal holding the clipboard the answer is XTerm
    // although the island is active, and a holder that has gone gives nothing instead of falling
    // back. Only when no holder is told does the front window stand in, and then only if it
    // belongs to another program, since this program in front says nothing about who made the
    // copy.
    const std::vector<Case> cases{
        {"another program holds it while the island is in front", terminal, island.id,
         FrontApplication{"debian-xterm", "XTerm"}},
        {"this program holds it", own, xterm.id, FrontApplication::corvane()},
        {"the holder has gone", gone, island.id, std::nullopt},
        {"no holder told, another program in front", std::nullopt, xterm.id, FrontApplication{"debian-xterm", "XTerm"}},
        {"no holder told, this program in front", std::nullopt, island.id, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeWindowSystem windows;
        // Both windows are listed in every case, so the holder's process 5151 can be traced to the
        // xterm window even while the island is active.
        windows.windows = {island, xterm};
        windows.active = c.active;
        windows.clipboardHolder = c.holder;
        EXPECT_EQ(clipboardSourceApplication(windows, installed, own), c.wanted);
    }
}

}  // namespace
}  // namespace corvane
