/*
 * Builds a CallNotesController over fakes that a test can steer and inspect. SetUp prepares the
 * folder, settings and speech locale that services() then hands to the controller made by make().
 * The controller's callbacks write into `lines` and `notices` and read `front`, all held by the
 * fixture, and it gets plain pointers to `clock` and `defaults`, so it must not outlive the
 * fixture. Tests feed in calls with zoom() and started(), move the clock by hand and check the log
 * with count() and logged().
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallSpeech/SpeechSetupEvents.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrackEvents.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// One controller over a temporary home: a hand clock, its own settings file and Meetings folder,
// the meetings log kept as lines and the notices it posts kept as given.
class NotesControllerTest : public ::testing::Test {
protected:
    static constexpr double start = 1780498800;  // 2026-06-03 15:00 UTC

    struct Notice {
        std::string title, body, identifier;
        CallNotesController::UserInfo userInfo;
    };

    void SetUp() override {
        ensureApplication();
        root = home.root() / "Meetings";
        std::filesystem::create_directories(root);
        defaults = std::make_unique<DefaultsStore>(home.root() / "config" / "Corvane" / "defaults.json");
        // A single locale keeps the language of a call predictable for the tests that check it.
        engine->setSpeechLocales({"en_US"});
    }

    CallNotesController::Services services(CallNotesController::Steps steps = {},
                                           CallNotesController::Sides sides = {}) {
        CallNotesController::Services given;
        given.defaults = defaults.get();
        given.clock = &clock;
        given.storeRoot = root;
        given.log = [this](const std::string& line) { lines.push_back(line); };
        // Read anew at each call, so a test can change the front application after the controller
        // is made.
        given.frontApplication = [this] { return front; };
        given.notify = [this](const std::string& title, const std::string& body, const std::string& identifier,
                              const CallNotesController::UserInfo& info) {
            notices.push_back({title, body, identifier, info});
        };
        given.calendar = CallsCard::Calendar{"UTC", "en_US"};
        given.speech = engine;
        given.sides = std::move(sides);
        given.steps = std::move(steps);
        // Taken over when the services are built, so a test that wants to hold back work sets it
        // before make().
        given.aside = aside;
        return given;
    }

    std::unique_ptr<CallNotesController> make(CallNotesController::Steps steps = {},
                                              CallNotesController::Sides sides = {}) {
        return std::make_unique<CallNotesController>(services(std::move(steps), std::move(sides)));
    }

    // A later start makes a second call that can be told from the first.
    static OngoingCall zoom(double at = start) {
        return OngoingCall{"us.zoom.xos", "Zoom", Date{at}, std::nullopt, false};
    }

    static CallDetector::Change started(const OngoingCall& call) {
        return CallDetector::Change{CallDetector::Change::Started{call}};
    }

    // The event's lines in the log; given details, its first places hold exactly these.
    template <LogEvent Event, typename... Details>
    size_t count(Event event, const Details&... details) const {
        return countEventLines(lines, event, details...);
    }
    template <LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return count(event, details...) > 0;
    }

    // Declared first and so destroyed last, after the settings store whose file lies inside it.
    TemporaryHome home;
    std::filesystem::path root;
    std::unique_ptr<DefaultsStore> defaults;
    // Begins at the same moment as the default call of zoom(), so advancing by 600 puts the clock
    // 600 seconds into that call.
    HandClock clock{Date{start}};
    std::vector<std::string> lines;
    std::vector<Notice> notices;
    std::optional<std::string> front;
    std::shared_ptr<FakeSpeechEngine> engine = std::make_shared<FakeSpeechEngine>();
    // Where the controllers made from now on read and write whole call folders; none does it at once.
    BlockingWork::Aside aside;
};

}  // namespace corvane::test
