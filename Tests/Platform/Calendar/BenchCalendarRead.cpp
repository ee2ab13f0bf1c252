// How free the main thread stays while a calendar of many events is read, on the real
// evolution-data-server over a private bus: corvane-bench-calendar-read [events] [rounds]
// (default 8000 and 3). A 5 ms timer samples the main loop through each read; the figure is the
// widest gap between its turns beside the read's length, the least of the rounds. Goal: the widest
// gap under a quarter of the read (a read that expands every event on the main thread leaves a gap
// of about half of it). Exits 1 when the goal is missed.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/Calendar/EvolutionCalendarStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/CalendarEvents.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

std::string shortEvent(int i, Date start) {
    return test::vevent(
        "busy-" + std::to_string(i), "Busy " + std::to_string(i),
        "DTSTART:" + test::icalTime(start) + "\r\nDTEND:" + test::icalTime(start.addingSeconds(300)) + "\r\n");
}

int measure(int count, int rounds) {
    test::TemporaryHome home;
    test::PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "bus: %s\n", bus.why().c_str());
        return 2;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    const Date now{std::floor(Date::now().secondsSince1970)};
    std::string events;
    for (int i = 0; i < count; ++i) events += shortEvent(i, now.addingSeconds(600.0 * i));
    test::PrivateCalendarStore::seed(home.root(), {{"busy-cal", "Busy", "#4e9a06", events}});
    test::PrivateCalendarStore eds;
    if (!eds.start(bus.address(), home.root())) {
        std::fprintf(stderr, "store: %s\n", eds.why().c_str());
        return 2;
    }
    int result = 0;
    {
        EvolutionCalendarStore store;
        if (!test::waitUntil([&] { return store.isSettled() && !store.calendars().empty(); },
                             std::chrono::seconds(60))) {
            std::fprintf(stderr, "the calendar did not open\n");
            result = 2;
        }
        double bestRatio = 1e9;
        qint64 bestGap = 0, bestRead = 0;
        for (int round = 0; round < rounds && result == 0; ++round) {
            QElapsedTimer sinceTick;
            qint64 widestGap = 0;
            QTimer tick;
            tick.setInterval(5);
            QObject::connect(&tick, &QTimer::timeout, [&] { widestGap = std::max(widestGap, sinceTick.restart()); });
            std::optional<std::size_t> found;
            QElapsedTimer read;
            read.start();
            sinceTick.start();
            tick.start();
            store.events(now.addingSeconds(-60), now.addingSeconds(600.0 * count), std::nullopt,
                         [&](std::vector<StoreEvent> answer) { found = answer.size(); });
            if (!test::waitUntil([&] { return found.has_value(); }, std::chrono::seconds(120))) {
                std::fprintf(stderr, "the read did not answer\n");
                result = 2;
                break;
            }
            const qint64 took = read.elapsed();
            tick.stop();
            if (*found != std::size_t(count)) {
                std::fprintf(stderr, "the read found %zu of %d events\n", *found, count);
                result = 2;
                break;
            }
            const double ratio = took > 0 ? double(widestGap) / double(took) : 0;
            std::printf("%6d events, round %d: read %lld ms, widest main-loop gap %lld ms (%.2f of the read)\n", count,
                        round + 1, static_cast<long long>(took), static_cast<long long>(widestGap), ratio);
            if (ratio < bestRatio) {
                bestRatio = ratio;
                bestGap = widestGap;
                bestRead = took;
            }
        }
        if (result == 0) {
            const bool met = bestGap * 4 < bestRead;
            std::printf("%6d events: widest main-loop gap %lld ms of a %lld ms read (%.2f)   goal < 0.25  %s\n", count,
                        static_cast<long long>(bestGap), static_cast<long long>(bestRead), bestRatio,
                        met ? "met" : "MISSED");
            if (!met) result = 1;
        }
    }
    test::PrivateCalendarStore::closeOwnConnection();
    eds.stop();
    return result;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;
    if (!test::PrivateCalendarStore::isInstalled()) {
        std::fprintf(stderr, "evolution-data-server is not installed\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    test::ensureApplication();
    l10n::setUp("en");
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    return measure(count, rounds);
}
