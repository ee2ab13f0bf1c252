/*
 * Checks which application a sound stream is attributed to, given its process, an optional
 * application id and the name it gives itself. A fake process tree supplies parents, running
 * applications and installed entries, and a table runs one stream at a time through the lookup.
 * The expected answers cover the stream's own process, an ancestor, a related application or an
 * installed entry, and also streams that must get no answer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CorvaneApp/Widgets/Sound/StreamApplication.hpp"
#include "Support/Sound/FakeRunningApplications.hpp"

namespace corvane {
namespace {

// A desktop with a terminal running a shell, a browser with a helper, a player's service started
// by the session, and processes without a window of their own.
test::FakeRunningApplications desktop() {
    // Arguments to add are the process, its parent, its id and whether it has a window of its own.
    // Parent 1 means that the process hangs directly under the session, so walking up from it
    // reaches no terminal or browser.
    test::FakeRunningApplications tree;
    tree.add(100, 1, "debian-xterm", true);
    tree.apps[100].name = "XTerm";
    tree.add(101, 100, "bash", false);
    // Five players under the same shell let the table use streams of separate processes that share
    // one terminal as an ancestor.
    for (pid_t player = 102; player <= 106; ++player) tree.add(player, 101, "paplay", false);
    tree.add(200, 1, "chromium", true);
    tree.apps[200].name = "Chromium";
    tree.add(201, 200, "chromium", false);
    tree.add(300, 1, "org.player.helper.gpu", false);
    tree.add(310, 1, "org.player", true);
    tree.add(400, 1, "paplay", false);
    tree.add(500, 1, "pipewire", false);
    tree.add(600, 1, "org.example.Daemon", false);
    // Only the parent is recorded, with no application for 700 itself. Its chain does lead to the
    // terminal, yet the table expects no answer, so an unreadable process must not be credited to
    // its ancestors.
    tree.parents[700] = 101;  // another user's process: nothing of it can be read
    // Installed entries carry process 0 because they describe no running process. An answer built
    // from one must take the stream's process instead, such as 105 in the table.
    tree.entries["org.gnome.Rhythmbox3"] = RunningApp{0, "org.gnome.Rhythmbox3", "Rhythmbox", "rhythmbox", true};
    tree.entries["org.example.Daemon"] = RunningApp{0, "org.example.Daemon", "Example Daemon", "daemon", true};
    return tree;
}

// What a stream says about itself comes before the terminal it runs in: process 102 named "Alarm"
// is its own row held by 102, while with an empty name it falls back to the terminal, process 100.
// "xterm" also means the terminal, so that comparison ignores case. An id wins over a name:
// "Music" with the installed player's id is shown as "Rhythmbox". Process 300 reaches 310 through
// its dotted id, since its parent is 1.
TEST(StreamApplication, EachStreamBelongsToTheApplicationItIsTheSoundOf) {
    struct Case {
        const char* what;
        StreamClaim stream;
        std::optional<std::string> id;
        std::string name;
        std::string icon;
        pid_t pid;  // the process the row is held through: the application's own, or the stream's
    };
    const Case table[] = {
        {"a window of its own", {100, std::nullopt, "XTerm"}, "debian-xterm", "XTerm", "", 100},
        {"run in a terminal, named by the stream", {102, std::nullopt, "Alarm"}, "Alarm", "Alarm", "", 102},
        {"a second one there, another name", {103, std::nullopt, "Radio"}, "Radio", "Radio", "", 103},
        {"the program's own name", {104, std::nullopt, "paplay"}, "paplay", "paplay", "", 104},
        {"a name an installed entry has",
         {105, std::nullopt, "Rhythmbox"},
         "org.gnome.Rhythmbox3",
         "Rhythmbox",
         "rhythmbox",
         105},
        {"an id an installed entry has",
         {105, "org.gnome.Rhythmbox3", "Music"},
         "org.gnome.Rhythmbox3",
         "Rhythmbox",
         "rhythmbox",
         105},
        {"an id of its own, not installed", {106, "com.example.Radio", "Radio"}, "com.example.Radio", "Radio", "", 106},
        {"saying nothing: the terminal it runs in", {102, std::nullopt, ""}, "debian-xterm", "XTerm", "", 100},
        {"speaking for the terminal", {102, std::nullopt, "xterm"}, "debian-xterm", "XTerm", "", 100},
        {"a browser's helper running the browser",
         {201, std::nullopt, "Chromium audio"},
         "chromium",
         "Chromium",
         "",
         200},
        {"a helper named by a dotted id", {300, "org.player.helper.gpu", "GPU"}, "org.player", "org.player", "", 310},
        {"started with no terminal at all", {400, std::nullopt, "X"}, "X", "X", "", 400},
        {"no window, its own installed entry",
         {600, std::nullopt, "odd name"},
         "org.example.Daemon",
         "Example Daemon",
         "daemon",
         600},
        {"a desktop service", {500, std::nullopt, "PipeWire"}, std::nullopt, "", "", 0},
        {"another user's process", {700, std::nullopt, "Alarm"}, std::nullopt, "", "", 0},
        {"a process that is gone", {999, std::nullopt, "Alarm"}, std::nullopt, "", "", 0},
        {"no process", {0, std::nullopt, "Alarm"}, std::nullopt, "", "", 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // A new tree for each row keeps a lookup from influencing the next one.
        auto tree = desktop();
        const auto app = applicationOfStream(row.stream, tree);
        ASSERT_EQ(app.has_value(), row.id.has_value()) << (app ? app->id : "none");
        // The assertion above has shown that both sides agree, so past this line the expected id
        // is present too.
        if (!app) continue;
        EXPECT_EQ(app->id, *row.id);
        EXPECT_EQ(app->name, row.name);
        EXPECT_EQ(app->icon, row.icon);
        EXPECT_EQ(app->pid, row.pid);
        EXPECT_TRUE(app->regular) << "every answer gets a row";
    }
}

}  // namespace
}  // namespace corvane
