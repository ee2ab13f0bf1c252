#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "CorvaneApp/CalendarStore/CalendarStoreOnDemand.hpp"
#include "Support/Fakes/FakeCalendarStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

bool mapped(std::string_view library) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream all;
    all << maps.rdbuf();
    return all.str().find(library) != std::string::npos;
}

// A module that hands out an in-memory store, and opens only once the test lets it.
struct HeldModule {
    static inline std::mutex mutex;
    static inline bool released = false;
    static inline std::atomic<bool> asked{false};
    static inline std::atomic<bool> onMainThread{false};
    static inline test::FakeCalendarStore* made = nullptr;

    static std::unique_ptr<CalendarStore> make() {
        auto store = std::make_unique<test::FakeCalendarStore>();
        store->calendarList = {{"work", "Work", std::nullopt}};
        StoreEvent event;
        event.id = "work:1";
        event.title = "Standup";
        event.start = Date{1000};
        event.end = Date{2000};
        event.calendarID = "work";
        store->stored = {event};
        made = store.get();
        return store;
    }

    static CalendarStoreOnDemand::Module module() {
        released = false;
        asked = false;
        made = nullptr;
        return {[] {
            asked = true;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            static const CalendarStoreEntries table = [] {
                CalendarStoreEntries out;
                out.make = &HeldModule::make;
                return out;
            }();
            // Held until released, as a slow disk would hold the libraries' loading.
            for (;;) {
                {
                    std::lock_guard lock(mutex);
                    if (released) break;
                }
                std::this_thread::yield();
            }
            return &table;
        }};
    }
    static void release() {
        std::lock_guard lock(mutex);
        released = true;
    }
};

TEST(CalendarStoreOnDemand, CallsMadeWhileTheModuleOpensReachTheStoreInOrder) {
    test::ensureApplication();
    CalendarStoreOnDemand store(HeldModule::module());
    std::vector<std::string> changes;
    store.onChanged = [&](const StoreChange& change) { changes.push_back(change.isKnown ? "known" : "everything"); };
    EXPECT_FALSE(HeldModule::asked);

    // The first question starts the opening, off the main thread; the store reads as not
    // determined meanwhile and the calls wait.
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::notDetermined);
    EXPECT_TRUE(store.calendars().empty());
    std::vector<std::string> answers;
    store.requestAccess([&](std::optional<std::string> error) { answers.push_back("access " + error.value_or("ok")); });
    store.events(Date{0}, Date{5000}, std::nullopt,
                 [&](std::vector<StoreEvent> events) { answers.push_back("events " + std::to_string(events.size())); });
    ASSERT_TRUE(test::waitUntil([] { return HeldModule::asked.load(); }));
    EXPECT_FALSE(HeldModule::onMainThread);
    // The opening is held: nothing the store posted to the main thread meanwhile answers a call.
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(answers.empty());

    HeldModule::release();
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"access ok", "events 1"}));
    EXPECT_TRUE(store.isOpen());
    EXPECT_FALSE(store.failed());
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::fullAccess);
    ASSERT_EQ(store.calendars().size(), 1u);
    EXPECT_EQ(store.calendars()[0].title, "Work");

    // Once open, calls and the store's changes pass straight through.
    ASSERT_NE(HeldModule::made, nullptr);
    HeldModule::made->changeObjects({"work:1"}, {});
    ASSERT_TRUE(test::waitUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(changes, (std::vector<std::string>{"known"}));
    std::optional<std::size_t> later;
    store.events(Date{0}, Date{5000}, std::vector<std::string>{"home"},
                 [&](std::vector<StoreEvent> events) { later = events.size(); });
    ASSERT_TRUE(test::waitUntil([&] { return later.has_value(); }));
    EXPECT_EQ(*later, 0u);
}

TEST(CalendarStoreOnDemand, AModuleThatCannotBeOpenedLeavesTheCalendarUnreadableAndSaysSo) {
    test::ensureApplication();
    std::atomic<int> opened{0};
    CalendarStoreOnDemand store({[&]() -> const CalendarStoreEntries* {
        ++opened;
        return nullptr;
    }});
    // Before and after the failure alike, every call is answered, later.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::optional<std::optional<std::string>> access;
        std::optional<std::size_t> events;
        store.requestAccess([&](std::optional<std::string> error) { access = error; });
        store.events(Date{0}, Date{5000}, std::nullopt, [&](std::vector<StoreEvent> found) { events = found.size(); });
        EXPECT_FALSE(access.has_value());
        ASSERT_TRUE(test::waitUntil([&] { return access.has_value() && events.has_value(); }));
        EXPECT_EQ(*access, std::optional<std::string>(CalendarStoreOnDemand::kUnavailable));
        EXPECT_EQ(*events, 0u);
        EXPECT_TRUE(store.failed());
        EXPECT_EQ(store.authorizationStatus(), CalendarStore::notDetermined);
        EXPECT_TRUE(store.calendars().empty());
    }
    EXPECT_EQ(opened, 1);
}

TEST(CalendarStoreOnDemand, DestroyedWhileTheModuleOpensEndsCleanly) {
    test::ensureApplication();
    bool answered = false;
    {
        CalendarStoreOnDemand store(HeldModule::module());
        store.events(Date{0}, Date{1}, std::nullopt, [&](std::vector<StoreEvent>) { answered = true; });
        ASSERT_TRUE(test::waitUntil([] { return HeldModule::asked.load(); }));
        HeldModule::release();
    }
    // The store waited for its opening thread as it went; what that thread posted is handled now.
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_FALSE(answered);
}

// Asked before anything is drawn, the store opens the module only once a window shows, or at the
// latest bound when none does.
TEST(CalendarStoreOnDemand, OpeningWaitsForTheFirstFrame) {
    test::ensureApplication();
    CalendarStoreOnDemand store(HeldModule::module());
    store.waitForFirstFrame(600'000);
    std::optional<std::size_t> found;
    store.events(Date{0}, Date{5000}, std::nullopt, [&](std::vector<StoreEvent> events) { found = events.size(); });
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::notDetermined);
    // The opening starts on the main thread only: once its posted events are handled, none began.
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_FALSE(store.isOpening());
    EXPECT_FALSE(HeldModule::asked);

    QWidget window;
    window.resize(120, 40);
    window.show();
    ASSERT_TRUE(test::waitUntil([] { return HeldModule::asked.load(); }));
    HeldModule::release();
    ASSERT_TRUE(test::waitUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, 1u);
}

TEST(CalendarStoreOnDemand, WithNoWindowShownTheModuleOpensAtTheLatestBound) {
    test::ensureApplication();
    CalendarStoreOnDemand store(HeldModule::module());
    store.waitForFirstFrame(200);
    EXPECT_TRUE(store.calendars().empty());
    ASSERT_TRUE(test::waitUntil([] { return HeldModule::asked.load(); }));
    HeldModule::release();
    ASSERT_TRUE(test::waitUntil([&] { return store.isOpen(); }));
}

TEST(CalendarStoreModuleOpening, RefusesWhatIsNotThisProgramsModule) {
    const std::filesystem::path folder = CalendarStoreModule::file().parent_path();
    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {folder / "no-such-module.so", "no-such-module.so"},
        {folder / "corvane-speech-engine.so", "it is not this program's calendar store module"},
    };
    for (const auto& [file, problem] : cases) {
        SCOPED_TRACE(file.string());
        std::string why;
        EXPECT_EQ(CalendarStoreModule::open(file, why), nullptr);
        EXPECT_NE(why.find(problem), std::string::npos) << why;
    }
    EXPECT_FALSE(mapped("libecal"));
}

// One test for the real module, since it opens once a process: nothing of evolution-data-server's
// libraries until the calendar is first used, then the person's calendars through them.
TEST(CalendarStoreOnDemand, LibecalLoadsWhenTheCalendarIsFirstUsedAndReadsThePersonsCalendars) {
    ASSERT_TRUE(test::PrivateCalendarStore::isInstalled()) << "evolution-data-server is not installed";
    test::ensureApplication();
    test::TemporaryHome home;
    test::PrivateBus bus;
    test::PrivateCalendarStore eds;
    ASSERT_TRUE(bus.start()) << bus.why();
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    test::PrivateCalendarStore::seed(home.root(), {{"work-cal", "Work", "#3465a4", ""}});
    ASSERT_TRUE(eds.start(bus.address(), home.root())) << eds.why();
    // GLib ends a program whose shared session connection drops: closed before the bus stops.
    struct ClosedFirst {
        ~ClosedFirst() { test::PrivateCalendarStore::closeOwnConnection(); }
    } closedFirst;

    CalendarStoreOnDemand store;
    EXPECT_FALSE(mapped("libecal"));
    EXPECT_FALSE(mapped("libedataserver"));
    EXPECT_FALSE(CalendarStoreModule::tried());
    bool changed = false;
    store.onChanged = [&](const StoreChange&) { changed = true; };
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::notDetermined);
    ASSERT_TRUE(test::waitUntil([&] { return store.isOpen() || store.failed(); }));
    ASSERT_TRUE(store.isOpen());
    EXPECT_TRUE(mapped("libecal"));
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return changed && store.authorizationStatus() == CalendarStore::fullAccess && !store.calendars().empty();
        },
        std::chrono::seconds(10)));
    const auto calendars = store.calendars();
    EXPECT_NE(std::find_if(calendars.begin(), calendars.end(), [](const auto& c) { return c.title == "Work"; }),
              calendars.end());
}

}  // namespace
}  // namespace corvane
