/*
 * Drives a DictationModel through whole holds of the dictation key, from key down to the words
 * being typed or copied. The keyboard watch, speech engine, microphone, music player, focus probe
 * and key display are fakes owned by the HoldFlow fixture or the test, and the model's clock moves
 * just when a test adds to it. Timers and answers arrive through the Qt event loop, so a test
 * makes a change and then waits for a log line or a state. The log lines collected in the fixture
 * serve as the record of what happened and in which order.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <cmath>
#include <thread>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "Platform/Accessibility/FocusProbe.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/SyntheticKeys/TypeService.hpp"
#include "Support/Fakes/FakeGlobalInputWatch.hpp"
#include "Support/Fakes/FakeLocalModel.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Said = test::FakeSpeechEngine::Said;
namespace flags = modifierflags;

// A microphone that hears a steady tone of `level` from its start to its stop, ten times faster
// than real time, so a test's hold hears seconds of sound in a fraction of one.
class ToneMicrophone final : public MicrophoneEngine {
public:
    explicit ToneMicrophone(float level) : level_(level) {}
    // Destroying a std::thread that is still joinable ends the program, so the loop is stopped and
    // joined here even if nobody called stop().
    ~ToneMicrophone() override { stop(); }
    void setConfigurationHandler(std::function<void()>) override {}
    void open() override {}
    void chooseSource(const std::string&) override {}
    MicrophoneFormat hardwareFormat() override { return {48000, 1}; }
    MicrophoneFormat tapFormat() override { return {48000, 1}; }
    // Must come before start(): the sound thread reads tap_ with no lock, so replacing it during
    // the loop would be a data race.
    void installTap(uint32_t, Tap tap) override { tap_ = std::move(tap); }
    void removeTap() override {}
    // Needs a stop() before it is called again, because assigning to a thread that is still
    // joinable terminates the program.
    void start() override {
        running_ = true;
        thread_ = std::thread([this] {
            // 480 samples at 48000 per second are 10 ms of sound, handed over about once per
            // millisecond, which gives the tenfold speed.
            std::vector<float> samples(480);
            double phase = 0;
            while (running_) {
                for (float& sample : samples) {
                    sample = level_ * float(std::sin(phase));
                    // One step of a 440 Hz sine. The phase carries over from buffer to buffer, so
                    // the tone has no jumps at their edges.
                    phase += 2 * M_PI * 440 / 48000;
                }
                if (tap_) tap_(samples.data(), samples.size(), 1);
                std::this_thread::sleep_for(1ms);  // the pace of a microphone's buffers, not a wait of the test
            }
        });
    }
    // The flag is cleared before the join, otherwise the loop would never end. Once this returns
    // no further buffer can reach the tap, and a second call does nothing.
    void stop() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    bool isRunning() const override { return running_; }

private:
    float level_;
    Tap tap_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// A microphone that records but delivers no buffer until the test opens it, as a slow input does
// in its first second; or one the sound server does not have at all.
class LateMicrophone final : public MicrophoneEngine {
public:
    LateMicrophone(std::shared_ptr<std::atomic<bool>> open, bool missing)
        : open_(std::move(open)), missing_(missing), tone_(0.2F) {}
    void setConfigurationHandler(std::function<void()>) override {}
    void open() override {}
    void chooseSource(const std::string&) override {
        // The missing device shows up when the source is chosen, before any tone is started.
        if (missing_) throw MicrophoneMissing("no microphone is connected");
    }
    MicrophoneFormat hardwareFormat() override { return tone_.hardwareFormat(); }
    MicrophoneFormat tapFormat() override { return tone_.tapFormat(); }
    void installTap(uint32_t frames, Tap tap) override {
        // The tone runs from start() in any case and its buffers are dropped here while the flag
        // is false, so the microphone counts as running yet delivers nothing. The tap holds its
        // own share of the flag, which the test flips from another thread; hence shared and
        // atomic.
        tone_.installTap(
            frames, [open = open_, tap = std::move(tap)](const float* samples, std::size_t count, unsigned channels) {
                if (*open) tap(samples, count, channels);
            });
    }
    void removeTap() override {}
    void start() override { tone_.start(); }
    void stop() override { tone_.stop(); }
    bool isRunning() const override { return tone_.isRunning(); }

private:
    std::shared_ptr<std::atomic<bool>> open_;
    bool missing_;
    ToneMicrophone tone_;
};

// A keyboard where every letter, digit and space has a key, recording the characters typed.
class TypedDisplay final : public KeyDisplay {
public:
    std::string typed;
    bool canSend() override { return true; }
    std::optional<Key> keyFor(unsigned long keysym) override {
        // For printable ASCII the X11 keysym equals the character code, so it can serve as the key
        // code too: 's' is 0x73 and comes back from sendKey() as 's'. Anything outside that range
        // has no key.
        if (keysym < 0x20 || keysym > 0x7e) return std::nullopt;
        return Key{unsigned(keysym), false};
    }
    unsigned shiftCode() override { return 1; }
    std::vector<unsigned> spareCodes() override { return {}; }
    void setKeysym(unsigned, unsigned long) override {}
    bool anyModifierDown() override { return false; }
    void sendKey(unsigned code, bool down) override {
        // A key press and its release arrive as two calls; counting the press alone records each
        // character once.
        if (down) typed.push_back(char(code));
    }
    void flush() override {}
    std::optional<int32_t> activeWindowProcess() override { return std::nullopt; }
};

// The player a hold pauses: it plays until toggled, and answers a refresh through the event loop.
class HandPlayer final : public DictationModel::Music {
public:
    // Three states: playing, paused, and nullopt for no player to follow.
    std::optional<bool> playing = true;
    int toggles = 0;
    // Set when something else starts the player while the refresh is out.
    bool startsElsewhere = false;
    std::optional<bool> isPlaying() const override { return playing; }
    void refresh(std::function<void()> done) override {
        // The answer comes on a later turn of the event loop, as it would from another process. A
        // start from elsewhere takes effect just before done(), so the model has to look at
        // isPlaying() again after the refresh to notice it.
        QTimer::singleShot(0, [this, done] {
            if (startsElsewhere) playing = true;
            done();
        });
    }
    void togglePlay() override {
        ++toggles;
        // The toggle works both ways, so one toggle too many would stop a player that is already
        // playing. Without a player the call is counted but changes nothing.
        if (playing) playing = !*playing;
    }
};

// The accessibility bus as a test sets it: every look finds the one focused element.
class AnsweringFocus final : public FocusProbe {
public:
    explicit AnsweringFocus(FocusTarget::Snapshot focused) : focused_(std::move(focused)) {}
    void current(std::optional<int32_t>, std::function<void(dictationRoute::Probe)> done) override {
        // Answers within the call itself, with no turn of the event loop in between.
        done({dictationRoute::Focused{focused_}});
    }

private:
    FocusTarget::Snapshot focused_;
};

// Owns everything a model refers to and builds the model on demand. Tests change front, clock and
// micOpen while a model is running, and it sees the change because it reads them through callbacks
// or a shared flag.
struct HoldFlow : ::testing::Test {
    void SetUp() override {
        test::ensureApplication();
        defaults->set("dictation.enabled", true);
        // Cleanup is off so that the typed text can be compared word for word with the script.
        defaults->set("dictation.cleanup", false);
        defaults->set("dictation.pausesMusic", true);
        speech.script("en_US", {{0.2, 1.0, "send the report today"}});
    }

    DictationModel& make(float level = 0.2F) {
        return make([level] { return std::make_unique<ToneMicrophone>(level); });
    }
    // Builds and starts a model, replacing the previous one. Settings, focus and the script have
    // to be in place before the call. The player is attached before start(), and the wait lets the
    // readiness blocker clear, so that a press right after it meets a model able to listen.
    DictationModel& make(AudioCapture::MakeEngine microphone) {
        model = std::make_unique<DictationModel>(
            DictationModel::Parts{*defaults,
                                  watch,
                                  speech,
                                  cleanup,
                                  nullptr,
                                  [this](const std::string& line) { lines.push_back(line); },
                                  {},
                                  [] { return true; },
                                  [] { return std::string("en_US"); },
                                  std::move(microphone),
                                  &typist,
                                  focus,
                                  [this] { return front; },
                                  {},
                                  [](int32_t) -> std::optional<std::string> { return std::string("Zenity"); },
                                  [this] { return clock; }});
        // The model keeps this address, so tests that loop reset the player by assigning to it and
        // never swap the object.
        model->media = &player;
        model->start();
        EXPECT_TRUE(test::waitUntil([&] { return !model->readiness().blocker.has_value(); }));
        return *model;
    }
    DictationModel& makeLate(bool missing = false) {
        return make([this, missing] { return std::make_unique<LateMicrophone>(micOpen, missing); });
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(lines, event, details...);
    }
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    // Where a line first stands in the log; the log's length when it is not there.
    size_t at(const std::string& line) const {
        // A missing line gives lines.size(), which sorts after every real position. An order check
        // therefore also has to compare the later line with the size, or its absence would pass as
        // "comes later".
        return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
    // The watch reports the set of modifiers now down: Control alone begins a hold, and the empty
    // set ends it.
    void press() { watch.sendModifiers(flags::control); }
    void release() { watch.sendModifiers(0); }

    std::unique_ptr<DefaultsStore> defaults = DefaultsStore::inMemory();
    test::FakeGlobalInputWatch watch;
    test::FakeSpeechEngine speech;
    test::FakeLocalModel local;
    CleanupService cleanup{local, false, [](const std::string&) {}};
    TypedDisplay display;
    // Typing is paced by Qt timers, so the characters appear while the event loop runs and have to
    // be waited for.
    TypeService typist{display, [](int ms, std::function<void()> run) { QTimer::singleShot(ms, std::move(run)); }};
    HandPlayer player;
    std::optional<int32_t> front = 4242;
    // Null means that there is no accessibility answer; the route is then "unknown" and the words
    // are typed.
    FocusProbe* focus = nullptr;
    // In seconds. Waiting in real time does not move it, so a test decides exactly how long a hold
    // counts as having lasted.
    double clock = 1000;
    std::vector<std::string> lines;
    // Declared after the parts it refers to, so it is destroyed before them. The flag below goes
    // first, but the microphones hold their own shares of it.
    std::unique_ptr<DictationModel> model;
    std::shared_ptr<std::atomic<bool>> micOpen = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(HoldFlow, AHoldListensShowsItsIndicatorAtTheFloorAndTypesWhatWasSaid) {
    auto& m = make();
    press();
    ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
    EXPECT_TRUE(m.isListening());
    EXPECT_EQ(m.destinationName(), std::optional<std::string>("Zenity"));
    EXPECT_TRUE(logged(DictationEvent::focusProbe, "unknown", "type"));
    // The indicator waits out the floor of the hold (0.375 s on the model's clock from key down).
    EXPECT_FALSE(m.showsIndicator());
    // Takes the hold from 0 to 0.5 s, past the floor of 0.375 s; without this step the indicator
    // would stay hidden however long the test waited.
    clock += 0.5;
    ASSERT_TRUE(test::waitUntil([&] { return m.showsIndicator(); }));
    // The tone is heard in the levels the strip shows.
    ASSERT_TRUE(test::waitUntil([&] { return !m.inputLevels().empty() && m.inputLevels().back() > 0.5; }));
    clock += 2;
    ASSERT_TRUE(test::waitUntil([&] { return m.liveText() == "send the report today"; })) << m.liveText();
    release();
    ASSERT_TRUE(test::waitUntil([&] { return display.typed == "send the report today"; }, 10s)) << display.typed;
    EXPECT_FALSE(m.isListening());
    ASSERT_TRUE(test::waitUntil([&] { return !m.showsIndicator(); }));
    const std::vector<std::string> order{eventLine(DictationEvent::holdDown),
                                         eventLine(DictationEvent::effect, "startCapture"),
                                         eventLine(DictationEvent::listening), eventLine(DictationEvent::holdUp),
                                         eventLine(DictationEvent::effect, "finish(released)")};
    // Compares neighbours pairwise. The second check proves that the later line was logged at all,
    // and with the first check that covers the earlier one too.
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_LT(at(order[i]), at(order[i + 1]));
        EXPECT_LT(at(order[i + 1]), lines.size());
    }
    // The log carries the length in place of the words: 4+1+3+1+6+1+5 = 21 characters.
    EXPECT_TRUE(logged(DictationEvent::typing, "<21 chars>", "true"));
    // No word of what was said reaches the log.
    for (const auto& line : lines) EXPECT_EQ(line.find("report"), std::string::npos) << line;
}

// From the release until the words are typed, however long their final takes to decode, the strip
// says the last words are being written, and the words still come once it is done.
TEST_F(HoldFlow, WhileTheLastWordsAreWrittenTheStripSaysSoAndTheyAreTypedAfter) {
    speech.script("en_US", {{0.2, 30.0, "send the report today"}});
    // Keeps the final text back until releaseFinals(), which stretches the stretch between release
    // and typing so that it can be examined.
    speech.holdFinals();
    auto& m = make();
    press();
    ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
    clock += 2;
    ASSERT_TRUE(test::waitUntil([&] { return m.showsIndicator() && !m.liveText().empty(); })) << m.liveText();
    EXPECT_FALSE(m.isFinishing());
    release();
    // At once, before the microphone has settled.
    EXPECT_TRUE(m.isFinishing());
    // Finishing does not replace listening: both stay true until the words are typed, then both
    // end.
    EXPECT_TRUE(m.isListening());
    ASSERT_TRUE(test::waitUntil([&] { return speech.finalsHeld() == 1; }, 10s));
    EXPECT_TRUE(m.isFinishing());
    EXPECT_TRUE(m.showsIndicator());
    EXPECT_TRUE(display.typed.empty());
    speech.releaseFinals();
    ASSERT_TRUE(test::waitUntil([&] { return display.typed == "send the report today"; }, 10s)) << display.typed;
    EXPECT_FALSE(m.isFinishing());
    EXPECT_FALSE(m.isListening());
}

// A hold pressed and released while the last one's words are still being written starts after
// it: its release is kept for it, so it ends too once the first one's words are typed, and
// nothing is left listening or waiting.
TEST_F(HoldFlow, AReleaseWhileTheLastHoldIsStillWrittenStillEndsItsOwnHold) {
    speech.script("en_US", {{0.2, 30.0, "send the report today"}});
    speech.holdFinals();
    auto& m = make();
    press();
    ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
    clock += 2;
    ASSERT_TRUE(test::waitUntil([&] { return m.showsIndicator() && !m.liveText().empty(); })) << m.liveText();
    release();
    // The first hold has to be stuck at its final text before the second press, or the press would
    // not meet a hold that is still being written.
    ASSERT_TRUE(test::waitUntil([&] { return speech.finalsHeld() == 1; }, 10s));
    press();
    EXPECT_TRUE(logged(DictationEvent::lastHoldFinishing));
    // Two seconds make the second hold long enough to be finished; a short one would be discarded
    // as a tap.
    clock += 2;
    release();
    // The second release is acted on at once, though its hold has not begun to listen: the second
    // "listening" line comes after the finals are let go.
    EXPECT_EQ(count(eventLine(DictationEvent::effect, "finish(released)")), 2);
    EXPECT_TRUE(m.isFinishing());
    speech.releaseFinals();
    // A prefix check, because the second hold may add words of its own after the first one's.
    ASSERT_TRUE(test::waitUntil([&] { return display.typed.rfind("send the report today", 0) == 0; }, 10s))
        << display.typed;
    // The second hold started after the first and ended with its own release.
    ASSERT_TRUE(test::waitUntil(
        [&] { return count(eventLine(DictationEvent::listening)) == 2 && !m.isListening() && !m.isFinishing(); }, 10s))
        << ::testing::PrintToString(lines);
    EXPECT_FALSE(m.gesture().isRecording());
}

TEST_F(HoldFlow, ATapIsDiscardedAsTooShortWithNoIndicatorAndNothingTyped) {
    auto& m = make();
    press();
    ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
    // 0.2 s lies below the floor of 0.375 s, so the hold counts as a tap even though the
    // microphone was already listening.
    clock += 0.2;
    release();
    ASSERT_TRUE(test::waitUntil([&] { return !m.isListening(); }));
    EXPECT_TRUE(logged(DictationEvent::effect, "discard(tooShort)"));
    EXPECT_FALSE(m.showsIndicator());
    EXPECT_TRUE(display.typed.empty());
    // Discarding the hold also has to call off the music pause it had scheduled, or the player
    // would stop after the key was let go.
    EXPECT_FALSE(m.musicPauseWaiting());
    EXPECT_EQ(player.toggles, 0);
}

TEST_F(HoldFlow, MusicIsPausedAfterASecondOfListeningAndResumedOnlyWhenNothingElsePlays) {
    struct Case {
        const char* what;
        bool holdsPastTheDelay;
        bool startsElsewhere;
        int toggles;
        std::optional<DictationEvent> resumeLine;
    };
    // Starting from a playing player, the first case toggles to paused and back, making 2. In the
    // second the pause is toggle 1, the player then starts by itself, and another toggle would
    // stop it, so the count stays at 1. The third never reaches the pause.
    const std::vector<Case> cases{
        {"a long hold pauses and resumes", true, false, 2, DictationEvent::resumedPlayback},
        {"a player started meanwhile is left alone", true, true, 1, DictationEvent::notResumingPlayback},
        {"a hold released within the second never pauses", false, false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // logged() searches the whole list, so a "listening" line from the previous case would end
        // the wait below too early.
        lines.clear();
        player = HandPlayer{};
        player.startsElsewhere = c.startsElsewhere;
        auto& m = make();
        press();
        ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
        EXPECT_TRUE(m.musicPauseWaiting());
        // Enough to pass the floor, so the release is not treated as a tap. The clock is the same
        // in each case; what lets the pause happen is the wait below, which the short hold skips.
        clock += 0.6;
        if (c.holdsPastTheDelay) {
            ASSERT_TRUE(test::waitUntil([&] { return m.didPauseMusic(); }));
            EXPECT_TRUE(logged(DictationEvent::pausedPlayback));
            EXPECT_EQ(player.playing, std::optional<bool>(false));
        }
        release();
        EXPECT_FALSE(m.musicPauseWaiting());
        ASSERT_TRUE(test::waitUntil([&] { return !m.isListening(); }, 10s));
        if (c.resumeLine) {
            ASSERT_TRUE(test::waitUntil([&] { return logged(*c.resumeLine); }));
        }
        EXPECT_FALSE(m.didPauseMusic());
        EXPECT_EQ(player.toggles, c.toggles);
        // Whichever way a case went, the player ends up playing, as it was before the hold.
        EXPECT_EQ(player.playing, std::optional<bool>(true));
    }
}

TEST_F(HoldFlow, WithoutAPlayerOrTheSwitchNothingIsPaused) {
    // Each pass removes one condition and keeps the other: first the switch is off with a player
    // playing, then the switch is on with no player.
    for (bool switchOn : {false, true}) {
        SCOPED_TRACE(switchOn);
        lines.clear();
        defaults->set("dictation.pausesMusic", switchOn);
        player = HandPlayer{};
        if (switchOn) player.playing.reset();  // no player followed
        auto& m = make();
        press();
        ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
        EXPECT_FALSE(m.musicPauseWaiting());
        clock += 0.6;
        release();
        ASSERT_TRUE(test::waitUntil([&] { return !m.isListening(); }, 10s));
        EXPECT_EQ(player.toggles, 0);
    }
}

TEST_F(HoldFlow, TheFrontAppChangingDuringTheHoldCopiesInsteadOfTyping) {
    auto& m = make();
    std::vector<std::string> copied;
    m.onCopyTranscript = [&](const std::string& text) { copied.push_back(text); };
    press();
    ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
    clock += 2;
    ASSERT_TRUE(test::waitUntil([&] { return m.showsIndicator(); }));
    // The words have to be heard before the front app changes, so that there is something to copy
    // and the change is the one reason for not typing.
    ASSERT_TRUE(test::waitUntil([&] { return m.liveText() == "send the report today"; })) << m.liveText();
    // The hold began over process 4242. At the release the front process no longer matches, so the
    // words go to the copy callback and not into a window the person did not speak to.
    front = 777;  // another window took the keyboard
    release();
    ASSERT_TRUE(test::waitUntil([&] { return !copied.empty(); }, 10s)) << ::testing::PrintToString(lines);
    EXPECT_EQ(copied.front(), "send the report today");
    EXPECT_TRUE(display.typed.empty());
    EXPECT_TRUE(logged(DictationEvent::frontAppChanged));
    ASSERT_TRUE(m.holdNotice().has_value());
    EXPECT_EQ(*m.holdNotice(), DictationHoldNotice{DictationHoldNotice::Plain::copiedNowhereToType});
}

TEST_F(HoldFlow, AHoldRightAfterAShortcutStartsWhileTheCancelledMicrophoneStillSettles) {
    // The microphone stays closed through the first hold, so that its cancelled capture is still
    // waiting for sound when the second press arrives.
    auto& m = makeLate();
    press();
    ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
    // Ctrl+A: the letter cancels the hold, whose microphone has not delivered yet and so settles.
    watch.sendOther(GlobalInputWatch::Other::keyOrClick);
    release();
    press();
    // The cancelled hold must not count as one in progress: the new press is taken as a fresh
    // hold, and the log names the settling microphone instead.
    EXPECT_FALSE(logged(DictationEvent::alreadyHolding));
    EXPECT_TRUE(logged(DictationEvent::microphoneStillSettling));
    // Two lines, one for each hold; a plain logged() would already be satisfied by the first.
    ASSERT_TRUE(test::waitUntil([&] { return count(eventLine(DictationEvent::listening)) == 2; }));
    EXPECT_TRUE(m.isListening());
    *micOpen = true;
    clock += 2;
    ASSERT_TRUE(test::waitUntil([&] { return m.showsIndicator(); }));
    ASSERT_TRUE(test::waitUntil([&] { return m.liveText() == "send the report today"; })) << m.liveText();
    // The dropped hold's settle wait ended meanwhile and left this hold alone.
    EXPECT_TRUE(m.isListening());
    release();
    ASSERT_TRUE(test::waitUntil([&] { return display.typed == "send the report today"; }, 10s))
        << ::testing::PrintToString(lines);
}

TEST_F(HoldFlow, ASilentHoldIsTooShortUntilTheKeyWasHeldASecond) {
    struct Case {
        double held;
        SilentCapture cause;
    };
    // Both holds pass the 0.375 s floor, so neither is a mere tap. The extra second after the
    // release shows where timing stops: 0.5 + 1 = 1.5 s would pass the one-second mark and change
    // the cause if settling were counted, so the length has to be taken at key up.
    for (const Case& c : {Case{0.5, SilentCapture::tooShort}, Case{3, SilentCapture::inputProducedNothing}}) {
        SCOPED_TRACE(c.held);
        lines.clear();
        auto& m = makeLate();
        press();
        ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
        clock += c.held;
        release();
        // The second the silent microphone then takes to settle is not part of the hold.
        clock += 1;
        ASSERT_TRUE(test::waitUntil([&] { return m.heardNothing().has_value(); }, 10s))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(m.heardNothing()->cause, c.cause);
        EXPECT_TRUE(display.typed.empty());
    }
}

TEST_F(HoldFlow, NoMicrophoneAtAllIsToldAsSuch) {
    auto& m = makeLate(true);
    press();
    ASSERT_TRUE(test::waitUntil([&] { return m.holdNotice().has_value(); }, 10s)) << ::testing::PrintToString(lines);
    EXPECT_EQ(*m.holdNotice(), DictationHoldNotice{DictationHoldNotice::Plain::noMicrophone});
    EXPECT_EQ(m.statusMessage(),
              std::optional<std::string>("No microphone is connected. Connect one or choose another input."));
    // The log line ends with the text of the exception thrown by the microphone, while the status
    // message is a sentence of its own, written for the person.
    EXPECT_TRUE(
        logged(DictationEvent::captureStartFailed, "The microphone couldn't start — no microphone is connected"));
    EXPECT_FALSE(m.isListening());
    release();
}

TEST_F(HoldFlow, WordsSaidWhileTheIslandHoldsTheKeyboardGoToTheWindowBeforeItOrAreCopied) {
    struct Case {
        const char* what;
        bool handsBack;
    };
    for (const Case& c : {Case{"the keyboard goes back", true}, Case{"the island keeps it", false}}) {
        SCOPED_TRACE(c.what);
        lines.clear();
        // The display keeps adding to one string across models, so the first case's words would
        // otherwise still be there when the second expects none.
        display.typed.clear();
        auto& m = make();
        std::vector<std::string> copied;
        m.onCopyTranscript = [&](const std::string& text) { copied.push_back(text); };
        bool islandHolds = true;
        // The test's own process is in front, which is how the model sees its island holding the
        // keyboard.
        front = int32_t(QCoreApplication::applicationPid());
        // The first callback tells whether the island holds the keyboard, the second asks it to
        // give it back. Giving back brings process 4242 to the front, and the model then names it
        // as the destination; when the request is ignored, the front stays with this process and
        // the words are copied.
        m.islandKeyboard = {[&] { return islandHolds; },
                            [&, handsBack = c.handsBack] {
                                if (!handsBack) return;
                                islandHolds = false;
                                front = 4242;
                            }};
        press();
        ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
        EXPECT_TRUE(logged(DictationEvent::handingKeyboardBack));
        if (c.handsBack) {
            ASSERT_TRUE(test::waitUntil([&] { return m.destinationName() == std::optional<std::string>("Zenity"); }));
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::islandKeptKeyboard); }));
        }
        clock += 2;
        ASSERT_TRUE(test::waitUntil([&] { return m.liveText() == "send the report today"; })) << m.liveText();
        release();
        if (c.handsBack) {
            ASSERT_TRUE(test::waitUntil([&] { return display.typed == "send the report today"; }, 10s));
            EXPECT_TRUE(copied.empty());
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return !copied.empty(); }, 10s)) << ::testing::PrintToString(lines);
            EXPECT_EQ(copied.front(), "send the report today");
            EXPECT_TRUE(display.typed.empty());
            EXPECT_TRUE(logged(DictationEvent::islandHasKeyboard));
            EXPECT_EQ(*m.holdNotice(), DictationHoldNotice{DictationHoldNotice::Plain::copiedNowhereToType});
        }
        ASSERT_TRUE(test::waitUntil([&] { return !m.isListening(); }));
        // The model outlives this pass, and its callbacks refer to islandHolds, which does not;
        // they are dropped before that variable goes.
        m.islandKeyboard = {};
    }
}

// Words are never typed into a password field: the person is told, and the words wait on the
// clipboard instead (marked there, by the program's copy, so that no history keeps them).
TEST_F(HoldFlow, WordsSpokenIntoAPasswordFieldAreNotTypedButSaidAndCopied) {
    struct Case {
        const char* name;
        FocusTarget::Snapshot focused;
        bool password;
    };
    // The focus probe may report a container whose focused child is the real target, so a password
    // field one level down has to be found as well. The first and third cases differ in nothing
    // but the role string, which shows that the role decides.
    FocusTarget::Snapshot inside{"panel", true, std::nullopt, false, false, true, {}};
    inside.children = {FocusTarget::Snapshot{"password text", true, true, true, true, true, {}}};
    const std::vector<Case> cases = {
        {"the password field itself", FocusTarget::Snapshot{"password text", true, true, true, true, true, {}}, true},
        {"a focused password field inside", inside, true},
        {"an ordinary entry", FocusTarget::Snapshot{"entry", true, true, true, true, true, {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweringFocus answering(c.focused);
        // Has to be set before make(), which passes the pointer on as it builds the model.
        focus = &answering;
        display.typed.clear();
        auto& m = make();
        std::vector<std::string> copied;
        m.onCopyTranscript = [&](const std::string& text) { copied.push_back(text); };
        press();
        ASSERT_TRUE(test::waitUntil([&] { return logged(DictationEvent::listening); }));
        clock += 2;
        ASSERT_TRUE(test::waitUntil([&] { return m.showsIndicator(); }));
        ASSERT_TRUE(test::waitUntil([&] { return m.liveText() == "send the report today"; })) << m.liveText();
        release();
        if (c.password) {
            ASSERT_TRUE(test::waitUntil([&] { return !copied.empty(); }, 10s)) << ::testing::PrintToString(lines);
            EXPECT_EQ(copied.front(), "send the report today");
            EXPECT_TRUE(display.typed.empty());
            ASSERT_TRUE(m.holdNotice().has_value());
            EXPECT_EQ(*m.holdNotice(), DictationHoldNotice{DictationHoldNotice::Plain::copiedPasswordField});
        } else {
            ASSERT_TRUE(test::waitUntil([&] { return !display.typed.empty(); }, 10s))
                << ::testing::PrintToString(lines);
            EXPECT_TRUE(copied.empty());
        }
        // The model holds a pointer to this pass's probe and a callback into its copied list, both
        // local to the loop body, so it is destroyed before they are.
        model.reset();
        lines.clear();
        focus = nullptr;
    }
}

}  // namespace
}  // namespace corvane
