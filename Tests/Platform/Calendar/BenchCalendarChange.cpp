// Main-thread cost of one event added by another program to a calendar of many, measured on the
// real evolution-data-server over a private bus: corvane-bench-calendar [events…] (default 10 10000).
// For each size it prints the load time and, for a few added events, the main thread's CPU time
// from the add until the widget's list shows the event and the model has been quiet for a second.
#include <time.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "Platform/Calendar/EvolutionCalendarStore.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/CalendarEvents.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using test::timedEvent;

double threadSeconds() {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return double(at.tv_sec) + double(at.tv_nsec) / 1e9;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the event loop until `condition` holds, looking every 20 ms: the wait itself should cost the
// main thread next to nothing, so that what is measured is the calendar's work.
bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    const double deadline = steadySeconds() + seconds;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (condition() || steadySeconds() > deadline) loop.quit();
    });
    look.start();
    if (!condition()) loop.exec();
    return condition();
}

bool shows(const std::vector<CalendarEvent>& list, const std::string& title) {
    for (const auto& event : list)
        if (event.title == title) return true;
    return false;
}

int measure(int count) {
    test::TemporaryHome home;
    test::PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "bus: %s\n", bus.why().c_str());
        return 1;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    const Date now{std::floor(Date::now().secondsSince1970)};
    // Spread over the strip's weeks, none in the next day, so the list stays short and the marked
    // days many.
    std::string events;
    for (int i = 0; i < count; ++i)
        events += timedEvent("seed-" + std::to_string(i), now.addingSeconds(2 * 86400 + 37.0 * 60 * (i % 1500)));
    test::PrivateCalendarStore::seed(home.root(), {{"bench-cal", "Bench", "#3465a4", events}});
    test::PrivateCalendarStore eds;
    if (!eds.start(bus.address(), home.root())) {
        std::fprintf(stderr, "store: %s\n", eds.why().c_str());
        return 1;
    }
    int result = 0;
    {
        EvolutionCalendarStore store;
        test::TemporaryFolder folder;
        DefaultsStore defaults(folder.path() / "defaults.json");
        CalendarWidgetModel model(store, defaults, {});
        int changes = 0;
        QObject::connect(&model, &CalendarWidgetModel::changed, [&] { ++changes; });
        const double loadStart = steadySeconds();
        model.start();
        bool granted = false;
        model.requestAccess([&] { granted = true; });
        const auto quiet = [&](double seconds) {
            int seen = -1;
            double since = steadySeconds();
            pumpUntil(
                [&] {
                    if (changes != seen) {
                        seen = changes;
                        since = steadySeconds();
                    }
                    return steadySeconds() - since >= seconds;
                },
                300);
        };
        if (!pumpUntil([&] { return granted && !model.daysWithEvents().empty(); }, 900)) {
            std::fprintf(stderr, "the calendar did not load\n");
            result = 1;
        } else {
            quiet(2);
            std::printf("%6d events: loaded in %.1f s\n", count, steadySeconds() - loadStart - 2);
            // What waiting itself costs the main thread, to set against each add.
            const double idleStart = threadSeconds();
            const double idleWall = steadySeconds();
            quiet(1);
            const double idlePerSecond = (threadSeconds() - idleStart) / (steadySeconds() - idleWall);
            std::printf("%6d events: waiting costs the main thread %.2f ms a second\n", count, idlePerSecond * 1000);
            double total = 0;
            const int adds = 5;
            for (int k = 0; k < adds && result == 0; ++k) {
                const std::string title = "added-" + std::to_string(k);
                const double before = threadSeconds();
                bool written = false;
                std::thread writer([&] {
                    written = test::PrivateCalendarStore::add(bus.address(), home.root(), "bench-cal",
                                                              timedEvent(title, now.addingSeconds(3600 - 60.0 * k)));
                });
                const double wall = steadySeconds();
                const bool seen = pumpUntil([&] { return shows(model.upcoming(), title); }, 120);
                writer.join();
                quiet(1);
                // Less what the same span of waiting costs with nothing to do.
                const double spent = threadSeconds() - before - idlePerSecond * (steadySeconds() - wall);
                if (!seen || !written) {
                    std::fprintf(stderr, "added event %s did not show\n", title.c_str());
                    result = 1;
                    break;
                }
                total += spent;
                std::printf("%6d events: add %d cost the main thread %.2f ms\n", count, k + 1, spent * 1000);
            }
            if (result == 0) std::printf("%6d events: %.2f ms per added event\n", count, total / adds * 1000);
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
        return 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    test::ensureApplication();
    l10n::setUp("en");
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 10000};
    int result = 0;
    for (int size : sizes) result |= measure(size);
    return result;
}
