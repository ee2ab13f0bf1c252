/*
 * Runs evolution-data-server's registry and calendar factory on a given bus, with their files
 * under a given home. seed() writes the calendars that the services find there, start() brings the
 * two up in order, and add() writes through a separate client program. The services and that
 * client get the same environment, so they meet on one bus and one set of folders.
 */
#include "Support/Services/PrivateCalendarStore.hpp"

#include <gio/gio.h>

#include <fstream>

#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

const std::filesystem::path kRegistry = "/usr/libexec/evolution-source-registry";
const std::filesystem::path kFactory = "/usr/libexec/evolution-calendar-factory";

// The XDG folders must stay in step with the paths seed() writes to, .config and .local/share
// under the home, or the services would not find the seeded calendars.
EnvironmentChanges environmentFor(const std::string& bus, const std::filesystem::path& home) {
    return {{"DBUS_SESSION_BUS_ADDRESS", bus},
            {"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"GSETTINGS_BACKEND", "memory"},
            {"DISPLAY", std::nullopt}};
}

// Asks the bus driver whether the name has an owner, which does not start a service. A failed or
// timed-out call reads as "not owned", so the polling in start() simply tries again.
bool owned(const std::string& bus, const std::string& name) {
    ChildRun run = ChildProcess::run("dbus-send",
                                     {"--bus=" + bus, "--print-reply", "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                                     {}, std::chrono::seconds(5));
    return run.exitStatus == 0 && run.out.find("boolean true") != std::string::npos;
}

}  // namespace

bool PrivateCalendarStore::isInstalled() {
    return std::filesystem::exists(kRegistry) && std::filesystem::exists(kFactory);
}

// The uid ties the two files together: "work" gives work.source for the registry and
// calendar/work/calendar.ics for the data. Call this before start(), so that the services find the
// files as they come up.
void PrivateCalendarStore::seed(const std::filesystem::path& home, const std::vector<Calendar>& calendars) {
    const auto sources = home / ".config/evolution/sources";
    std::filesystem::create_directories(sources);
    for (const auto& calendar : calendars) {
        writeFile(sources / (calendar.uid + ".source"), "[Data Source]\nDisplayName=" + calendar.name +
                                                            "\nEnabled=true\nParent=local-stub\n\n[Calendar]\n"
                                                            "BackendName=local\nColor=" +
                                                            calendar.color + "\nSelected=true\n");
        const auto folder = home / ".local/share/evolution/calendar" / calendar.uid;
        std::filesystem::create_directories(folder);
        // The events are pasted in as they are, so each must be a complete block ending in "\r\n".
        // An empty string leaves a calendar without events.
        writeFile(folder / "calendar.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Corvane tests//EN\r\n" +
                                               calendar.events + "END:VCALENDAR\r\n");
    }
}

bool PrivateCalendarStore::start(const std::string& busAddress, const std::filesystem::path& home) {
    ChildOptions options{.environment = environmentFor(busAddress, home),
                         .output = ChildOutput::discard,
                         .errors = ChildOutput::discard};
    registry_ = ChildProcess::start(kRegistry, {}, options);
    // The factory looks its calendars up through the registry, so it is started once the registry
    // owns its name. A process that merely exists may not answer yet.
    if (!waitUntil([&] { return owned(busAddress, "org.gnome.evolution.dataserver.Sources5"); },
                   std::chrono::seconds(10))) {
        why_ = "evolution-source-registry did not take its name on the bus";
        return false;
    }
    factory_ = ChildProcess::start(kFactory, {}, options);
    if (!waitUntil([&] { return owned(busAddress, "org.gnome.evolution.dataserver.Calendar8"); },
                   std::chrono::seconds(10))) {
        why_ = "evolution-calendar-factory did not take its name on the bus";
        return false;
    }
    return true;
}

// Stops in the reverse of the starting order, so the factory does not lose the registry while it
// runs.
void PrivateCalendarStore::stop() {
    factory_.stop();
    registry_.stop();
}

bool PrivateCalendarStore::add(const std::string& busAddress, const std::filesystem::path& home,
                               const std::string& calendarUid, const std::string& vevent) {
    // A separate process makes the change arrive as another program's would, not through this
    // process's own connection. It gets up to 30 seconds, and any exit status but 0 is reported as
    // false.
    ChildRun run = ChildProcess::run(buildBin() / "corvane-test-calendar-add", {calendarUid, vevent},
                                     {.environment = environmentFor(busAddress, home)}, std::chrono::seconds(30));
    return run.exitStatus == 0;
}

void PrivateCalendarStore::closeOwnConnection() {
    // GLib hands out one shared session connection per process, so closing this one closes it for
    // every user of it here. Without a reachable bus the result is null and there is nothing to
    // close.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return;
    // Connections from g_bus_get_sync() end the process by default when the bus drops them.
    // Turning that off first keeps the test program alive when its private bus stops.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}

}  // namespace corvane::test
