/*
 * Drives DictationModel over fakes for the input watch, the speech engine and the local model,
 * with an in-memory settings store. A test writes its settings first and then calls make(),
 * because the model takes the dictation settings while it is being built. It then sets the model
 * going with start(), applyHotkey() or prepare(), or plays key presses through the fake watch.
 * What happened is read from the model's getters and from two lists that the model's callbacks
 * fill, one of log lines and one of posted notifications.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeGlobalInputWatch.hpp"
#include "Support/Fakes/FakeLocalModel.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// A microphone that is never asked to record in these tests.
class SilentMicrophone final : public MicrophoneEngine {
public:
    void setConfigurationHandler(std::function<void()>) override {}
    void open() override {}
    void chooseSource(const std::string&) override {}
    // Hardware and tap report the same format, so nothing here depends on a difference between the
    // two.
    MicrophoneFormat hardwareFormat() override { return {48000, 2}; }
    MicrophoneFormat tapFormat() override { return {48000, 2}; }
    void installTap(uint32_t, Tap) override {}
    void removeTap() override {}
    void start() override {}
    void stop() override {}
    bool isRunning() const override { return false; }
};

// One notification as the model handed it over. make() fills it by position, so the order of the
// fields must stay that of the posting callback's arguments.
struct Posted {
    std::string title, body, identifier;
    std::map<std::string, std::string> userInfo;
};

// The model is the last member and so the first destroyed, while the parts it was given and the
// lists its callbacks write to still exist. Keep it last when adding members.
struct ModelTest : ::testing::Test {
    void SetUp() override { test::ensureApplication(); }

    // Replaces the model of an earlier call, so a reference returned before is dangling
    // afterwards. The new model is built before the old one goes, and both use the same store,
    // watch and lists.
    DictationModel& make() {
        model = std::make_unique<DictationModel>(DictationModel::Parts{
            *defaults,
            watch,
            speech,
            cleanup,
            nullptr,
            [this](const std::string& line) { lines.push_back(line); },
            [this](const std::string& title, const std::string& body, const std::string& identifier,
                   const std::map<std::string, std::string>& info) {
                posted.push_back({title, body, identifier, info});
            },
            [] { return true; },
            [] { return std::string("en_US"); },
            [] { return std::make_unique<SilentMicrophone>(); },
            typist,
            focus,
            frontProcess,
            {},
            {},
            {}});
        return *model;
    }
    // Left null or empty by the tests here, and make() passes them on like that, so the model has
    // to run without them.
    TypeService* typist = nullptr;
    FocusProbe* focus = nullptr;
    std::function<std::optional<int32_t>()> frontProcess;
    // Looks through all the lines since the fixture was made, as nothing here clears them. A line
    // from an earlier step therefore still counts.
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(lines, event, details...);
    }

    std::unique_ptr<DefaultsStore> defaults = DefaultsStore::inMemory();
    test::FakeGlobalInputWatch watch;
    test::FakeSpeechEngine speech;
    test::FakeLocalModel local;
    // Has to come after local, which its initializer uses. Its own reports are dropped, so lines
    // holds only what the model wrote, and the checks by index rely on that.
    CleanupService cleanup{local, false, [](const std::string&) {}};
    std::vector<std::string> lines;
    std::vector<Posted> posted;
    std::unique_ptr<DictationModel> model;
};

// Covers an empty store, stored values, and a change made in the store behind the model's back.
TEST_F(ModelTest, TheSettingsAreReadOnceWithTheirDefaults) {
    {
        auto& m = make();
        EXPECT_FALSE(m.isEnabled());
        EXPECT_EQ(m.holdKey(), HoldKey::control);
        EXPECT_TRUE(m.cleansTranscript());
        EXPECT_EQ(m.cleanupInstructions(), TranscriptCleanup::defaultInstructions());
        EXPECT_FALSE(m.pausesMusic());
        EXPECT_EQ(m.inputDeviceUID(), "");
        EXPECT_EQ(m.localeIdentifier(), "");
        EXPECT_EQ(m.secondaryLocaleIdentifier(), "");
    }
    struct Case {
        std::string stored;
        HoldKey key;
    };
    // "hyper" names no hold key, so it ends as control, the same key an empty store gives.
    for (const Case& c :
         std::vector<Case>{{"option", HoldKey::option}, {"function", HoldKey::function}, {"hyper", HoldKey::control}}) {
        defaults->set("dictation.holdKey", c.stored);
        defaults->set("dictation.enabled", true);
        defaults->set("dictation.cleanup", false);
        defaults->set("dictation.locale.secondary", "de_DE");
        // A fresh model for each case, since one already built would keep the settings of the case
        // before.
        auto& m = make();
        EXPECT_EQ(m.holdKey(), c.key) << c.stored;
        EXPECT_TRUE(m.isEnabled());
        EXPECT_FALSE(m.cleansTranscript());
        EXPECT_EQ(m.secondaryLocaleIdentifier(), "de_DE");
    }
    auto& m = make();
    // The setter writes through to the store, but a later write to the store does not come back:
    // the model still answers shift after "command" was stored.
    m.setHoldKey(HoldKey::shift);
    EXPECT_EQ(defaults->string("dictation.holdKey"), "shift");
    defaults->set("dictation.holdKey", "command");
    EXPECT_EQ(m.holdKey(), HoldKey::shift) << "nothing reads the store again";
}

TEST_F(ModelTest, StartLogsTheSettingsWatchesTheKeyAndItsHealth) {
    defaults->set("dictation.enabled", true);
    auto& m = make();
    m.start();
    // Fatal on purpose: the checks below index the first three lines, whose order is part of what
    // is tested.
    ASSERT_GE(lines.size(), 3U);
    EXPECT_TRUE(test::isEventLine(lines[0], DictationEvent::started, "true", "Ctrl", "true")) << lines[0];
    EXPECT_EQ(lines[1], eventLine(DictationEvent::holdMonitor, "Ctrl", "ok"));
    EXPECT_EQ(lines[2], eventLine(DictationEvent::tapHealth, "live", "true", "none"));
    // The analyzer format is not promised by the time start() returns, so the test waits for it
    // before asking for the locale and the readiness.
    ASSERT_TRUE(test::waitUntil([&] { return m.analyzerFormat().has_value(); }));
    EXPECT_EQ(m.resolvedLocale(), "en_US");
    EXPECT_TRUE(m.readiness().canRecord());
    // Each call sends the complete modifier state: control set is the press, zero the release.
    watch.sendModifiers(holdkey::flag(HoldKey::control));
    watch.sendModifiers(0);
    EXPECT_TRUE(logged(DictationEvent::holdDown));
    EXPECT_TRUE(logged(DictationEvent::holdUp));
}

// Nothing is stored, so dictation is off by default. A watch that was not started for this reason
// is no fault, and the locales are listed all the same.
TEST_F(ModelTest, DictationOffWatchesNothing) {
    auto& m = make();
    m.start();
    EXPECT_TRUE(logged(DictationEvent::holdMonitorNotStarted));
    EXPECT_FALSE(m.holdMonitor().isRunning());
    EXPECT_EQ(m.holdKeyFault(), std::nullopt);
    ASSERT_TRUE(test::handlePostedEvents());  // the preparing that start() queued has run
    EXPECT_FALSE(m.analyzerFormat().has_value()) << "no model while dictation is off";
    EXPECT_FALSE(m.availableLocales().empty());
    EXPECT_EQ(m.readiness().blocker, DictationReadiness::Blocker{DictationReadiness::Disabled{}});
}

TEST_F(ModelTest, ARefusedWatchIsToldOnceAfterSetupWithThePermissionsAnchor) {
    defaults->set("dictation.enabled", true);
    watch.granted = false;
    auto& m = make();
    m.applyHotkey();
    EXPECT_TRUE(logged(DictationEvent::holdMonitor, "Ctrl", "FAILED"));
    EXPECT_TRUE(logged(DictationEvent::tapHealth, "ABSENT — no tap for this process", "false", "notGranted"));
    EXPECT_EQ(m.holdKeyFault(), HoldKeyFault::notGranted);
    EXPECT_TRUE(m.statusMessage().has_value());
    EXPECT_TRUE(posted.empty()) << "not before first-run setup";
    // Written while the model exists and yet seen by the next applyHotkey(), unlike the dictation
    // settings, which are taken once.
    defaults->set("onboarding.completed", true);
    // The first call tells the fault, since the refusal before setup did not count as told. The
    // second finds the same fault and stays quiet, which leaves one notification.
    m.applyHotkey();
    m.applyHotkey();
    ASSERT_EQ(posted.size(), 1U);
    EXPECT_EQ(posted[0].identifier, "dictation.inputMonitoring");
    EXPECT_EQ(posted[0].userInfo.at("corvane.anchor"), "permissionInputMonitoring");
    EXPECT_EQ(posted[0].userInfo.at("corvane.pane"), "permissions");
    EXPECT_EQ(posted[0].title, notificationTitle(HoldKeyFault::notGranted));
    watch.granted = true;  // the row's Allow, then the watch applied again
    m.applyHotkey();
    // Recovery clears the fault and posts nothing, but it also makes the next refusal count as
    // new.
    EXPECT_EQ(m.holdKeyFault(), std::nullopt);
    EXPECT_EQ(posted.size(), 1U);
    watch.granted = false;
    m.applyHotkey();
    EXPECT_EQ(posted.size(), 2U) << "a fault that comes back is told again";
}

// The enabled flag is written as a digit and the missing events as a hexadecimal mask: false and
// 0x400 give "enabled=0 missingEvents=0x400".
TEST_F(ModelTest, AnInertTapIsDescribedWithItsMissingEvents) {
    EXPECT_EQ(DictationModel::describe(HoldKeyWatchHealth{HoldKeyWatchHealth::Inert{false, 0x400}}),
              "INERT enabled=0 missingEvents=0x400");
    EXPECT_EQ(DictationModel::describe(HoldKeyWatchHealth{HoldKeyWatchHealth::Live{}}), "live");
}

TEST_F(ModelTest, PrepareResolvesTheLanguagesAndDropsASecondThatIsTheFirst) {
    struct Case {
        std::string first;
        std::string second;
        std::optional<std::string> resolved;
        std::optional<std::string> secondary;
    };
    speech.setSpeechLocales({"de_DE", "en_US"});
    // No first language falls to the "en_US" that make() supplies, and "fr_FR", which the engine
    // lacks, ends there too. "en-US" and "en_US" count as one language despite the spelling, so
    // that second is dropped.
    const std::vector<Case> cases{
        {"", "", "en_US", std::nullopt},
        {"de_DE", "en_US", "de_DE", "en_US"},
        {"en_US", "en-US", "en_US", std::nullopt},
        {"fr_FR", "", "en_US", std::nullopt},
    };
    for (const Case& c : cases) {
        defaults->set("dictation.enabled", true);
        defaults->set("dictation.locale", c.first);
        defaults->set("dictation.locale.secondary", c.second);
        auto& m = make();
        // Called without start(), and the results are checked straight away, so prepare() must
        // have finished its work when it returns with this engine.
        m.prepare();
        EXPECT_EQ(m.resolvedLocale(), c.resolved) << c.first;
        EXPECT_EQ(m.resolvedSecondaryLocale(), c.secondary) << c.first << "+" << c.second;
        EXPECT_TRUE(m.analyzerFormat().has_value());
    }
}

}  // namespace
}  // namespace corvane
