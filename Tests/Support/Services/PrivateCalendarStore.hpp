#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"

namespace corvane::test {

// The real evolution-data-server on a private bus: the source registry and the calendar factory
// over the XDG folders of a home, seeded before they start with local calendars and their events.
class PrivateCalendarStore {
public:
    struct Calendar {
        std::string uid;
        std::string name;
        std::string color;   // "#rrggbb"
        std::string events;  // VEVENT blocks, written into the calendar's calendar.ics
    };

    static bool isInstalled();

    // Writes the calendars under `home` (its .config and .local/share) without starting anything.
    static void seed(const std::filesystem::path& home, const std::vector<Calendar>& calendars);
    // Starts the two services on the bus; false, with the reason in why(), when either does not
    // come up (its name owned on the bus) within the test's patience.
    bool start(const std::string& busAddress, const std::filesystem::path& home);
    const std::string& why() const { return why_; }
    // Ends both services, as when the desktop's store goes away under a running program.
    void stop();

    // Adds an event through libecal to a calendar, as another program would; true when written.
    static bool add(const std::string& busAddress, const std::filesystem::path& home, const std::string& calendarUid,
                    const std::string& vevent);

    // Closes this program's own connection to the session bus, so that stopping the bus later does
    // not end the program (GLib ends a program whose shared session connection is dropped).
    static void closeOwnConnection();

private:
    ChildProcess registry_;
    ChildProcess factory_;
    std::string why_;
};

}  // namespace corvane::test
