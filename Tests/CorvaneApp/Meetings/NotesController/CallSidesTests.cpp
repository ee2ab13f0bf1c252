// The audio sides of a call under the notes controller, on a hand clock, a sound server that
// hears nothing, a scripted microphone engine and a scripted keep-awake hold: the starters, their
// retries and failures, the one-second watch's microphone rules, stopping, voices, and the lines.
#include <signal.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/Fakes/FakeAudioDevices.hpp"
#include "Support/Services/LoopPulse.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/StallGuard.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using Phase = MeetingNotesFlow::Phase;

// What the scripted microphone did and how it answers.
struct MicScript {
    std::vector<std::string> sources;  // chosen at each start
    // Counts each attempt, refused ones too, since it goes up before the refusal is thrown. The
    // stops below count only engines that were running, so the two match once each successful
    // start has been ended.
    int starts = 0;
    int stops = 0;
    int failStarts = 0;  // starts left to refuse
    MicrophoneEngine::Tap tap;
    // A sound server that does not answer: open() waits until released.
    std::mutex mutex;
    // Waited on with `silent` as its condition. A test sets `silent` before the microphone starts;
    // release() clears it under the mutex and wakes whoever is blocked in open().
    std::condition_variable answered;
    bool silent = false;
    int opens = 0;
    // May be called when nobody waits, and more than once. TearDown relies on that, since it calls
    // this after each test whether or not the server was silent.
    void release() {
        std::lock_guard lock(mutex);
        silent = false;
        answered.notify_all();
    }
};

// Each microphone the sides ask for is a new object, but they share one script, so counts and
// chosen sources add up over restarts. The script is held by reference and has to outlive the
// engines. Whether an engine runs is kept per object.
class ScriptedMicrophone final : public MicrophoneEngine {
public:
    explicit ScriptedMicrophone(MicScript& script) : script_(script) {}
    void setConfigurationHandler(std::function<void()>) override {}
    void open() override {
        std::unique_lock lock(script_.mutex);
        // Counted before the wait, so a start that is stuck here already shows in `opens`.
        ++script_.opens;
        script_.answered.wait(lock, [&] { return !script_.silent; });
    }
    void chooseSource(const std::string& source) override { script_.sources.push_back(source); }
    // 16000 samples a second on one channel: the buffers of 1600 samples that the tests send are a
    // tenth of a second each.
    MicrophoneFormat hardwareFormat() override { return {16000, 1}; }
    MicrophoneFormat tapFormat() override { return {16000, 1}; }
    // The tap is kept in the script so that a test can push sound through it by hand. removeTap
    // leaves it in place; the next installTap replaces it.
    void installTap(uint32_t, Tap tap) override { script_.tap = std::move(tap); }
    void removeTap() override {}
    void start() override {
        ++script_.starts;
        // Each refusal uses one up, so failStarts = 2 makes the next two calls throw and the third
        // succeed.
        if (script_.failStarts > 0) {
            --script_.failStarts;
            throw MicrophoneEngineError("the input is busy");
        }
        running_ = true;
    }
    void stop() override {
        if (running_) ++script_.stops;
        running_ = false;
    }
    bool isRunning() const override { return running_; }

private:
    MicScript& script_;
    bool running_ = false;
};

// The real steady clock whose dates are the test's: what the sides' inputs stamp reads on the hand
// clock's calendar. The date is set by the test before the sound it stamps is sent.
class DatedClock final : public Clock {
public:
    // Waiting and elapsed time stay real, so threads that sleep on this clock make progress
    // without the test moving anything. Only the date is scripted.
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    Date date() const override { return Date{seconds.load()}; }
    std::cv_status waitUntil(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                             TimePoint deadline) override {
        return condition.wait_until(lock, deadline);
    }
    // Atomic because the test writes it while other threads may be reading the date.
    std::atomic<double> seconds{0};
};

// Joins a real CallNotesController and a real CallSides with scripted ends: the microphone, the
// sound devices, the listener and the keep-awake hold. The switches and factories below are read
// by make(), so a test sets them before startCall() or startRoom(). Log lines gather in `lines`,
// which most tests count by their beginnings.
class CallSidesTest : public NotesControllerTest {
protected:
    void SetUp() override {
        NotesControllerTest::SetUp();
        devices.currentInput = "vmic";
    }

    // The order matters. A microphone start may still be blocked in open() on the pool, and
    // waiting for the pool before release() would hang. The sides go before the controller whose
    // hooks they were given, and the last pass over the event loop delivers what the finished
    // starts posted.
    void TearDown() override {
        mic.release();
        sides.reset();
        notes.reset();
        // A start on the pool is over before the script it reads goes.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Controller and sides need each other, so the controller is made first with functions that
    // look up `sides` when they are called. `sides` is filled from the controller's hooks further
    // down; until then none of these functions may run.
    void make() {
        CallNotesController::Sides seam;
        seam.room = [this](const CallSpeech& speech, double offset) { sides->room(speech, offset); };
        seam.call = [this](const OngoingCall& call, const CallSpeech& speech, double offset,
                           CallNotesController::Done done) { sides->call(call, speech, offset, std::move(done)); };
        seam.stop = [this](bool keeping, std::function<void(CallNotesController::SidesStopped)> done) {
            sides->stop(keeping, std::move(done));
        };
        seam.look = [this](const OngoingCall& call, Date now) { return sides->look(call, now); };
        notes = NotesControllerTest::make({}, std::move(seam));
        CallSides::Services services;
        // The fake devices serve unless a test pointed soundServer at a real connection first.
        services.devices = soundServer ? soundServer : &devices;
        services.audioProcesses = audioProcesses;
        services.engine = engine;
        services.makeMicrophone = [this] { return std::make_unique<ScriptedMicrophone>(mic); };
        services.microphoneStartsInPlace = microphoneStartsInPlace;
        services.tapsStartInPlace = tapsStartInPlace;
        services.audioClock = audioClock;
        services.makeListener = makeListener;
        services.makeMute = makeMute;
        // The first value is the answer code, where 0 grants the hold and anything else is logged
        // as a failure; the second is the id that release has to be given back, 7 here.
        services.holds.create = [this](KeepAwakeHolds::Kind kind, const std::string& name) {
            held.push_back(name);
            EXPECT_EQ(kind, KeepAwakeHolds::Kind::systemSleep);
            return std::pair<int32_t, uint32_t>{holdAnswer, 7};
        };
        services.holds.release = [this](uint32_t id) {
            released.push_back(id);
            return int32_t(0);
        };
        sides = std::make_unique<CallSides>(notes->sidesHooks(), std::move(services));
        // As the shell wires finishing to the sides.
        CallNotesController* model = notes.get();
        notes->links.endSides = [model](bool keeping, std::function<void(CallNotesController::SidesEnded)> done) {
            model->stopSides(keeping, [done = std::move(done)](CallNotesController::SidesStopped stopped) {
                done(CallNotesController::SidesEnded{std::move(stopped.languages)});
            });
        };
    }

    // A call of Zoom taken by hand, its sides started.
    void startCall() {
        // Returns once the start has run through and the first tap attempt is logged, so tests
        // count their seconds from there. It returns void as the ASSERT macros require, and a
        // failed one leaves this helper while the calling test goes on.
        make();
        notes->callChanged(started(zoom()));
        clock.advance(2);
        notes->pressHandButton();
        ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
        ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
        // The output's wake comes back on the event loop.
        ASSERT_TRUE(waitUntil([&] { return count(attempt(1)) == 1; }));
    }

    // A meeting in the room: notes by hand with nothing playing.
    void startRoom() {
        // No call is announced before the press, and that is what makes the recording an in-person
        // one.
        make();
        notes->pressHandButton();
        ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
        const auto* recording = notes->flow().phase().as<Phase::Recording>();
        ASSERT_TRUE(recording);
        ASSERT_TRUE(recording->call.isInPerson());
    }

    // Left empty unless a test sets it; make() hands it on as it is, so it has to be assigned
    // before the start.
    std::function<std::unique_ptr<CallMuteWatcher>(CallMuteWatcher::Log)> makeMute;
    // A room meeting whose voices listener never reports, stopped as kept or dropped.
    void listenerHangsUntilTheEnd(bool keeping);

    // The colon and space at the end keep the numbers apart: "call tap attempt 1: " is not the
    // beginning of "call tap attempt 10: ".
    static std::string attempt(int number) { return "call tap attempt " + std::to_string(number) + ": "; }
    // Matches the beginning of a line, so the same function counts a full sentence or a whole
    // family of lines such as "sides: ".
    size_t countStarting(const std::string& with) const {
        return size_t(
            std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(with); }));
    }
    size_t count(const std::string& with) const { return countStarting(with); }

    // When true, a microphone start runs inside the call that asks for it and is over when that
    // call returns. When false it goes to the thread pool, which the tests with a silent server
    // need so that they are not blocked themselves.
    bool microphoneStartsInPlace = true;
    bool tapsStartInPlace = true;
    FakeAudioDevices devices;
    // A private server and the devices on it in place of the fake; they outlive the sides.
    PrivateSoundServer server;
    // Declared after the server and before the sides. Members are destroyed from last to first, so
    // the sides go first, then this connection, then the server it talks to.
    std::unique_ptr<AudioDevices> real;
    // Does not own anything: it is null for the fake, or points at what `real` holds.
    AudioDevices* soundServer = nullptr;
    std::function<std::vector<CallAudioProcess>(const std::string&)> audioProcesses;
    std::shared_ptr<DatedClock> audioClock = std::make_shared<DatedClock>();
    MicScript mic;
    std::vector<std::string> held;
    std::vector<uint32_t> released;
    int32_t holdAnswer = 0;
    std::function<std::unique_ptr<CallVoiceListener>(double)> makeListener;
    // Declared ahead of the sides so that they are destroyed first even when TearDown has not run.
    std::unique_ptr<CallNotesController> notes;
    std::unique_ptr<CallSides> sides;
};

// The fake server has nothing to tap, so each attempt fails and the next comes 3 seconds later, up
// to attempt 41. After that the tap is given up and retrying() turns false.
TEST_F(CallSidesTest, ACallTapThatNeverStartsIsTriedFortyOneTimesThreeSecondsApart) {
    startCall();
    EXPECT_TRUE(sides->microphone().input());
    EXPECT_TRUE(sides->tap().input());
    EXPECT_TRUE(sides->me());
    // No tap, no track of the other side.
    EXPECT_FALSE(sides->them());
    // 2.9 seconds is just short of the retry, and the next 0.2 brings the total to 3.1, just past
    // it.
    clock.advance(2.9);
    EXPECT_EQ(count(attempt(2)), 0u);
    clock.advance(0.2);
    EXPECT_EQ(count(attempt(2)), 1u);
    // 39 retries are still to come at this point, so 45 steps of 3 seconds leave room for an
    // attempt 42 to show up if the limit were missed.
    for (int i = 0; i < 45; ++i) clock.advance(3);
    for (int number = 1; number <= 41; ++number) EXPECT_EQ(count(attempt(number)), 1u) << number;
    EXPECT_EQ(count(attempt(42)), 0u);
    EXPECT_FALSE(sides->tap().retrying());
}

TEST_F(CallSidesTest, AStoppedSoundServerNeverHoldsTheMainThreadAndTheTapsComeBackWhenItGoesOn) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(server.start({.microphone = true})) << server.why();
    // Has to come before the connection below is made, because the PulseAudio client takes the
    // server's address from this variable.
    home.setEnv("PULSE_SERVER", server.address());
    real = AudioDevices::pulseAudio();
    ASSERT_TRUE(waitUntil([&] { return real->isReady(); }, 10s));
    const auto tone = home.root() / "tone.wav";
    PrivateSoundServer::writeTone(tone, 30);
    auto player = server.play(tone);
    ASSERT_TRUE(waitUntil([&] { return !real->streams().empty(); }, 10s));
    const AudioStream playing = real->streams().front();
    soundServer = real.get();
    // Whatever application is asked for, the answer is the stream of the playing tone, so that
    // tone takes the part of the call's sound.
    audioProcesses = [playing](const std::string&) {
        return std::vector<CallAudioProcess>{{playing.index, playing.appId}};
    };
    // Starts have to leave the main thread here, since the test is about that thread staying free
    // while they wait.
    tapsStartInPlace = false;
    make();
    notes->callChanged(started(zoom()));
    clock.advance(2);
    notes->pressHandButton();
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0 && count("call tap up by") == 1; }, 10s));
    // The speakers' tap and the call's tap each record on the server.
    ASSERT_TRUE(waitUntil([&] { return real->recordingStreams().size() >= 2; }, 10s));
    const OngoingCall call = notes->flow().phase().as<Phase::Recording>()->call;
    CallSpeech speech;
    speech.picked = {{"en_US", CallLanguageFollow::Module::speech}};

    // The indexes of the streams recording now, kept so that those opened after the pause can be
    // told from them.
    std::set<uint32_t> before;
    for (const auto& recording : real->recordingStreams()) before.insert(recording.index);

    // SIGSTOP freezes the server with its connections still open, so requests to it are left
    // without an answer and do not fail at once.
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    // Should a start wait on the main thread after all, the server goes on after the wait a test gives a 3 s event, so
    // that the test fails on the gap instead of hanging; a start slowed by a loaded machine does not see it go on.
    test::StallGuard guard(patience(3s), [&] { ::kill(server.pid(), SIGCONT); });
    test::LoopPulse pulse;
    // The sides start again while the server hears nothing: the microphone, the speakers' tap and,
    // once the output's wake is back, the call's tap.
    bool started = false;
    sides->call(call, speech, 0, [&] { started = true; });
    // 50 ticks of 20 ms need about a second, long enough for a blocking start to show as a gap.
    const bool turned = waitUntil([&] { return pulse.ticks >= 50; }, 5s);
    // Read before the server goes on, so the figure covers just the time it was stopped. The
    // expectations about it wait until after SIGCONT, so a failure among them does not leave the
    // server frozen.
    const qint64 longest = pulse.longest;
    guard.end();
    ASSERT_EQ(::kill(server.pid(), SIGCONT), 0);
    EXPECT_TRUE(turned);
    // A tick is due every 20 ms; a wait for the stopped server would hold the thread until the
    // watchdog lets the server go on, many seconds later.
    EXPECT_LT(longest, 1000) << "the main thread waited for the stopped server";
    EXPECT_EQ(count("call tap up by"), 1u) << "no tap came up while the server was stopped";

    // Once it goes on, both taps record again on streams of their own.
    auto fresh = [&] {
        // Counts recording streams whose index was not there before the pause. Two are expected,
        // one for the speakers' tap and one for the call's.
        size_t count = 0;
        for (const auto& recording : real->recordingStreams()) count += before.contains(recording.index) ? 0 : 1;
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return started && count("call tap up by") == 2; }, 10s));
    EXPECT_TRUE(waitUntil([&] { return fresh() >= 2; }, 10s)) << fresh();
    EXPECT_EQ(count("echo: speakers tap FAILED: "), 0u);
}

// The person speaks each second while the call program has no stream to tap. The missing other
// side has to be told early, stay told after the tap is given up, and not be mistaken for a
// refusal.
TEST_F(CallSidesTest, ACallProgramThatPlaysNothingLeavesTheOtherSideMissingWhileThePersonTalks) {
    startCall();
    const OngoingCall call = notes->flow().phase().as<Phase::Recording>()->call;
    ASSERT_TRUE(mic.tap);
    const std::vector<float> loud(1600, 0.3F);
    // The last of the 41 attempts comes 40 retries of 3 seconds after the first, at 120 seconds,
    // so 130 seconds run past the end of the trying.
    for (int second = 0; second < 130; ++second) {
        clock.advance(1);
        // Set before the buffer is sent, because the input stamps the sound with this date when it
        // arrives.
        audioClock->seconds = clock.now().secondsSince1970;
        mic.tap(loud.data(), loud.size(), 1);
        const Date at = clock.now();
        // The reading is updated some time after the tap returns. Looking before it has caught up
        // would judge the health by the speech of the second before.
        ASSERT_TRUE(
            waitUntil([&] { return sides->microphone().input()->reading().lastSpeech == std::optional<Date>(at); }));
        sides->look(call, clock.now());
        // Six seconds have passed by then, as the clock moves before the check and the count
        // starts at 0.
        if (second == 5) {
            EXPECT_TRUE(notes->health().theirsMissing) << "told within seconds of the start";
        }
    }
    EXPECT_FALSE(sides->tap().retrying()) << "the tap was given up";
    EXPECT_TRUE(notes->health().theirsMissing) << "and the card still says so";
    EXPECT_FALSE(notes->health().theirsNotAllowed) << "nothing to tap is no refusal";
    EXPECT_FALSE(notes->health().yoursMissing);
}

TEST_F(CallSidesTest, ANewStartCancelsThePendingRetryAndARetryAfterTheStopDoesNothing) {
    startCall();
    const OngoingCall call = notes->flow().phase().as<Phase::Recording>()->call;
    CallSpeech speech;
    speech.picked = {{"en_US", CallLanguageFollow::Module::speech}};
    clock.advance(1.5);
    // The last argument is the number of attempts already made, so 10 makes this one attempt 11
    // and its retry attempt 12.
    sides->tap().start(call, speech, 10);
    EXPECT_EQ(count(attempt(11)), 1u);
    // The first retry (due at 3 s) was cancelled: only the new one's comes, 3 s after it.
    clock.advance(1.6);
    // 3.1 seconds after the first start but only 1.6 after the second, so a surviving old retry
    // would have shown here. The next 1.5 seconds bring the new start to 3.1 and its retry out.
    EXPECT_EQ(count(attempt(2)), 0u);
    clock.advance(1.5);
    EXPECT_EQ(count(attempt(12)), 1u);
    EXPECT_TRUE(sides->tap().retrying());

    notes->pressHandButton();  // stop
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
    EXPECT_FALSE(sides->tap().retrying());
    const size_t before = countStarting("call tap attempt ");
    // Long enough for three retries, so one left pending by the stop would raise the count.
    clock.advance(10);
    EXPECT_EQ(countStarting("call tap attempt "), before);
    EXPECT_FALSE(sides->microphone().input());
    EXPECT_FALSE(sides->tap().input());
}

// Only a stored boolean false switches the removal off. The text "false" and the number 0 are of
// the wrong type and count as not set, so the default of on holds.
TEST_F(CallSidesTest, EchoRemovalIsOffOnlyForAStoredFalse) {
    const struct {
        const char* name;
        std::optional<nlohmann::json> stored;
        bool on;
    } cases[] = {
        {"missing", std::nullopt, true},   {"true", true, true},  {"false", false, false},
        {"the text false", "false", true}, {"a number", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults->set("meetings.echoRemoval", *c.stored);
        else
            defaults->remove("meetings.echoRemoval");
        EXPECT_EQ(CallSidesMicrophone::echoRemovalOn(*defaults), c.on);
    }
}

TEST_F(CallSidesTest, EchoRemovalSwitchedOffIsLoggedAndASpeakersTapThatFailsToo) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The counts below are exact, so the lines of the round before have to go first.
        lines.clear();
        defaults->set("meetings.echoRemoval", on);
        startCall();
        EXPECT_EQ(count("echo: off"), on ? 0u : 1u);
        // This sound server hears nothing: the remover then works without a reference.
        EXPECT_EQ(count("echo: speakers tap FAILED: "), on ? 1u : 0u);
        notes->pressHandButton();
        ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
        sides.reset();
        notes.reset();
    }
}

TEST_F(CallSidesTest, TheMicrophoneRecordsTheDefaultInputAndAFailureIsLoggedAndCleared) {
    startCall();
    EXPECT_EQ(sides->microphone().device(), std::optional<std::string>("vmic"));
    ASSERT_FALSE(mic.sources.empty());
    EXPECT_EQ(mic.sources.back(), "vmic");
    EXPECT_TRUE(sides->microphone().startedAt());
    EXPECT_EQ(countStarting("mic FAILED: "), 0u);

    // Both tries of the next start are refused.
    mic.failStarts = 2;
    sides->microphone().start(*sides->microphone().input(), AnalyzerFormat{});
    EXPECT_EQ(countStarting("mic FAILED: "), 1u);
    EXPECT_FALSE(sides->microphone().startedAt());
}

TEST_F(CallSidesTest, AMicrophoneWaitingForTheSoundServerHoldsNeitherTheStartNorTheWatch) {
    microphoneStartsInPlace = false;
    // Has to be set before the start, or open() would return at once and there would be nothing to
    // wait for.
    mic.silent = true;
    startCall();  // back while the microphone's start waits
    EXPECT_TRUE(sides->microphone().starting());
    EXPECT_FALSE(sides->microphone().startedAt());
    // The one-second watch goes on, and neither a changed input nor the silence piles up starts.
    devices.currentInput = "vmic2";
    for (int second = 0; second < 5; ++second) clock.advance(1);
    EXPECT_TRUE(sides->microphone().starting());
    EXPECT_EQ(count("mic: the computer's microphone changed, starting again"), 0u);
    {
        // `opens` is written on the pool's thread, so it is read under the same mutex. It stays at
        // 1 because the watch starts no second microphone while one is still starting.
        std::lock_guard lock(mic.mutex);
        EXPECT_EQ(mic.opens, 1);
    }
    mic.release();
    ASSERT_TRUE(waitUntil([&] { return !sides->microphone().starting(); }));
    EXPECT_TRUE(sides->microphone().startedAt());
    // The default input was changed during the wait, but this start keeps the device it began
    // with. The change is picked up on the next look.
    EXPECT_EQ(sides->microphone().device(), std::optional<std::string>("vmic"));
    // Once back, the watch sees the changed input and starts again on it.
    clock.advance(1);
    EXPECT_EQ(count("mic: the computer's microphone changed, starting again"), 1u);
    ASSERT_TRUE(waitUntil([&] { return !sides->microphone().starting() && mic.sources.back() == "vmic2"; }));
    EXPECT_TRUE(sides->microphone().startedAt());
    EXPECT_EQ(sides->microphone().device(), std::optional<std::string>("vmic2"));
}

TEST_F(CallSidesTest, AStopWhileTheMicrophoneStillStartsLetsThatStartGo) {
    microphoneStartsInPlace = false;
    mic.silent = true;
    startCall();
    ASSERT_TRUE(sides->microphone().starting());
    notes->pressHandButton();  // stop the notes
    // The input is gone while open() is still blocked, which shows that stopping the notes does
    // not wait for the microphone's start.
    ASSERT_TRUE(waitUntil([&] { return !sides->microphone().input(); }));
    mic.release();
    ASSERT_TRUE(waitUntil([&] { return !sides->microphone().starting(); }));
    EXPECT_FALSE(sides->microphone().startedAt());
    // The start that came back was stopped again.
    EXPECT_TRUE(waitUntil([&] { return mic.stops == mic.starts; }));
}

// With no default input, device() is empty while the engine is given an empty name, so the sound
// server is left to choose.
TEST_F(CallSidesTest, WithoutADefaultInputTheEngineGetsAnEmptyDevice) {
    devices.currentInput.reset();
    startCall();
    EXPECT_FALSE(sides->microphone().device());
    ASSERT_FALSE(mic.sources.empty());
    EXPECT_EQ(mic.sources.back(), "");
}

// Two reasons to restart with different timing: a changed device acts on the next one-second look,
// while a silent one is tried again at growing distances, so that a dead microphone is not
// restarted each second.
TEST_F(CallSidesTest, AChangedDefaultInputRestartsTheMicrophoneAtOnceAndAStallWithBackOff) {
    startCall();
    const int starts = mic.starts;
    devices.currentInput = "vmic2";
    clock.advance(1);  // one look
    EXPECT_EQ(count("mic: the computer's microphone changed, starting again"), 1u);
    EXPECT_EQ(mic.starts, starts + 1);
    EXPECT_EQ(sides->microphone().device(), std::optional<std::string>("vmic2"));
    // The device stays: nothing comes through, so restarts follow, ever further apart.
    std::vector<double> restarts;
    for (int second = 0; second < 60; ++second) {
        const size_t before = count("mic: no sound coming through, starting again");
        clock.advance(1);
        if (count("mic: no sound coming through, starting again") > before)
            restarts.push_back(clock.now().secondsSince(Date{start}));
    }
    ASSERT_GE(restarts.size(), 3u);
    // Starts at the third restart, the first with two gaps to compare. Equal gaps pass, so the
    // back-off may level off but not shrink.
    for (size_t i = 2; i < restarts.size(); ++i)
        EXPECT_GE(restarts[i] - restarts[i - 1], restarts[i - 1] - restarts[i - 2]) << i;
    EXPECT_EQ(count("mic: the computer's microphone changed, starting again"), 1u);
}

// Three spoken moments in a row: before the pause, 0.2 seconds into it, and 0.2 seconds after the
// end. The first and the last are reported by look(), the middle one is dropped although the
// microphone itself did hear it.
TEST_F(CallSidesTest, SpeechHeardInAPauseCountsNowhere) {
    using Flow = MeetingNotesFlow;
    startCall();
    const OngoingCall call = notes->flow().phase().as<Phase::Recording>()->call;
    ASSERT_TRUE(mic.tap);
    // Speech of the person, stamped at a moment of the hand clock.
    auto speak = [&] {
        audioClock->seconds = clock.now().secondsSince1970;
        const std::vector<float> loud(1600, 0.3F);
        mic.tap(loud.data(), loud.size(), 1);
        const Date at = clock.now();
        ASSERT_TRUE(
            waitUntil([&] { return sides->microphone().input()->reading().lastSpeech == std::optional<Date>(at); }));
    };
    speak();
    EXPECT_EQ(sides->look(call, clock.now()).mine, std::optional<Date>(clock.now()));

    clock.advance(0.5);
    notes->send({Flow::Event::Pause{clock.now()}});
    clock.advance(0.2);
    speak();
    // The last speech lies in the pause: the person gives no speech moment.
    EXPECT_FALSE(sides->look(call, clock.now()).mine);
    EXPECT_FALSE(sides->look(call, clock.now()).theirs);

    notes->send({Flow::Event::Resume{clock.now()}});
    clock.advance(0.2);
    speak();
    EXPECT_EQ(sides->look(call, clock.now()).mine, std::optional<Date>(clock.now()));
}

TEST_F(CallSidesTest, TheMuteWatchersLinesReachTheMeetingsLogFromItsOwnThread) {
    CallMuteWatcher::Log given;
    makeMute = [&](CallMuteWatcher::Log log) {
        // Copied before the original is moved into the watcher, so the test can write through the
        // same log without the watcher doing anything.
        given = log;
        CallMuteWatcher::Services watching;
        watching.clock = audioClock;
        return std::make_unique<CallMuteWatcher>(std::move(watching), std::move(log));
    };
    startCall();
    ASSERT_TRUE(given) << "no mute watcher was made for the call";
    std::thread([&] {
        given("you: muted");
        given("you: unmuted");
    }).join();
    // The thread has ended by now, but its lines may reach the log later, so the test waits for
    // the second one and then expects the first to be there as well.
    ASSERT_TRUE(waitUntil([&] { return count("you: unmuted") == 1; }));
    EXPECT_EQ(count("you: muted"), 1u);
}

TEST_F(CallSidesTest, HealthIsLoggedOnlyWhenAFlagChanges) {
    startCall();
    for (int second = 0; second < 30; ++second) clock.advance(1);
    std::vector<std::string> reaching;
    for (const auto& line : lines)
        if (line.starts_with("reaching: ")) reaching.push_back(line);
    // Two equal lines in a row would mean a line was written without a change. Starting at 1 also
    // covers an empty list and a single line.
    for (size_t i = 1; i < reaching.size(); ++i) EXPECT_NE(reaching[i], reaching[i - 1]);
    // A microphone with no sound while nothing else is heard: the last line says what holds now.
    if (!reaching.empty()) {
        const auto& health = notes->health();
        auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
        EXPECT_EQ(reaching.back(), "reaching: yours missing " + flag(health.yoursMissing) + ", theirs missing " +
                                       flag(health.theirsMissing) + ", theirs not allowed " +
                                       flag(health.theirsNotAllowed));
    }
    ASSERT_TRUE(notes->startCheck());
    EXPECT_TRUE(notes->startCheck()->them.has_value());
}

// Counted from the start of the call: nothing at 58 seconds, one set of lines at 61, a second at
// 121.
TEST_F(CallSidesTest, TheEchoAndSidesLinesComeAMinuteAfterTheStartThenEveryMinute) {
    startCall();
    clock.advance(58);
    EXPECT_EQ(countStarting("echo: delay"), 0u);
    EXPECT_EQ(countStarting("echo: no delay found"), 0u);
    EXPECT_EQ(countStarting("sides: "), 0u);
    clock.advance(3);
    EXPECT_EQ(countStarting("echo: no delay found"), 1u);
    ASSERT_EQ(countStarting("sides: "), 1u);
    const auto sidesLine =
        *std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("sides: "); });
    EXPECT_EQ(sidesLine,
              "sides: yours sound never, speech never; theirs from the call tap sound never, speech never, call tap "
              "peak 0.000; computer played a voice never, peak 0.000; words you 0, them 0");
    clock.advance(60);
    EXPECT_EQ(countStarting("echo: no delay found"), 2u);
    EXPECT_EQ(countStarting("sides: "), 2u);
}

// Stops through the controller as finishing does, and checks that both inputs, the person's track
// and the pending retry are gone before the result is handed on.
TEST_F(CallSidesTest, StoppingEndsEverySideAndHandsOnWhatTheTracksLeave) {
    startCall();
    std::optional<CallNotesController::SidesStopped> stopped;
    notes->stopSides(true, [&](CallNotesController::SidesStopped result) { stopped = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return stopped.has_value(); }));
    EXPECT_FALSE(sides->microphone().input());
    EXPECT_FALSE(sides->tap().input());
    EXPECT_FALSE(sides->me());
    EXPECT_FALSE(sides->tap().retrying());
    EXPECT_EQ(mic.stops, 1);
    // No voices listener ran: the other side never started.
    EXPECT_FALSE(stopped->voices);
    EXPECT_TRUE(stopped->themWords.empty());
    // No minute has passed, so this line comes from the stop itself, which leaves even a short
    // call with one echo report.
    EXPECT_EQ(countStarting("echo: no delay found"), 1u);
    EXPECT_FALSE(notes->splittingVoices());
}

TEST_F(CallSidesTest, ARoomMeetingIsHeldAwakeOnceTranscribedAsThemAndLetGoAtTheStop) {
    startRoom();
    EXPECT_TRUE(logged(CallNotesEvent::inTheRoom));
    EXPECT_EQ(held, std::vector<std::string>{"Corvane — taking notes of a meeting"});
    EXPECT_EQ(count("awake: held"), 1u);
    // Asking again while the hold is there takes no second one, so a single release at the stop is
    // enough.
    sides->holdAwake();
    EXPECT_EQ(held.size(), 1u);
    EXPECT_EQ(count("awake: held"), 1u);
    ASSERT_TRUE(sides->them());
    // The room's microphone carries everybody, so its words go to the other side's track and there
    // is no track for the person.
    EXPECT_EQ(sides->them()->speaker(), MeetingSpeaker::them);
    EXPECT_FALSE(sides->me());
    EXPECT_FALSE(sides->tap().input());
    // Voices are told apart from the microphone at once.
    EXPECT_TRUE(logged(CallSidesEvent::voicesListening, "0"));
    EXPECT_TRUE(notes->splittingVoices());
    // In the room the start check has no other side.
    clock.advance(1);
    ASSERT_TRUE(notes->startCheck());
    EXPECT_FALSE(notes->startCheck()->them.has_value());
    EXPECT_FALSE(notes->isMuted());

    std::optional<CallNotesController::SidesStopped> stopped;
    notes->stopSides(false, [&](CallNotesController::SidesStopped result) { stopped = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return stopped.has_value(); }));
    // The id is the one the create function gave out, so the hold that was taken is the one let
    // go.
    EXPECT_EQ(released, std::vector<uint32_t>{7});
    EXPECT_EQ(count("awake: released"), 1u);
    // A dropped call's listener is cancelled, so no report.
    EXPECT_FALSE(stopped->voices);
    EXPECT_FALSE(notes->splittingVoices());
}

TEST_F(CallSidesTest, ARefusedHoldIsLoggedWithItsCode) {
    holdAnswer = 2;
    startRoom();
    EXPECT_EQ(count("awake: FAILED (2)"), 1u);
    EXPECT_FALSE(sides->awake());
}

TEST_F(CallSidesTest, VoicesSwitchedOffStartNoListenerAndNamingStopsARunningOne) {
    defaults->set("meetings.voices.enabled", false);
    startRoom();
    EXPECT_EQ(countStarting("voices: "), 0u);
    EXPECT_FALSE(sides->listening());
    // The setting is read when the sides start, so both objects are made anew for the second half.
    sides.reset();
    notes.reset();

    lines.clear();
    defaults->set("meetings.voices.enabled", true);
    startRoom();
    EXPECT_TRUE(sides->listening());
    sides->stopTellingVoicesApart();
    EXPECT_FALSE(sides->listening());
    EXPECT_FALSE(notes->splittingVoices());
    EXPECT_EQ(count("voices: stopped, the other side was named"), 1u);
    // The listener is already gone, so the second call changes nothing and writes no second line.
    sides->stopTellingVoicesApart();
    EXPECT_EQ(count("voices: stopped, the other side was named"), 1u);
}

// A diarizer whose end never comes until the test opens its gate: a listener that cannot report.
struct DiarizerGate {
    std::mutex mutex;
    std::condition_variable opened;
    // Guarded by the mutex and not set back, so a wait() that begins after the release returns at
    // once.
    bool open = false;
    // This and `gone` are set by the listener and its diarizer and polled by the test, so they are
    // atomic and need no lock.
    std::atomic<bool> loading{false};
    std::atomic<bool> gone{false};
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    }
};

// Takes in audio, finds no voices, and blocks at the end of the stream until the gate opens. Its
// destructor reports to the gate, and that tells the test that the listener really let go of it.
class HangingDiarizer final : public CallVoiceListener::Diarizing {
public:
    explicit HangingDiarizer(std::shared_ptr<DiarizerGate> gate) : gate_(std::move(gate)) {}
    ~HangingDiarizer() override { gate_->gone = true; }
    void appendAudio(std::span<const float>) override {}
    std::vector<DiarizerChunkResult> processBufferedAudio() override { return {}; }
    std::vector<DiarizerChunkResult> finishStream() override {
        gate_->wait();
        return {};
    }

private:
    // Shared, as the diarizer can outlive the test function that made the gate and still writes to
    // it in its destructor.
    std::shared_ptr<DiarizerGate> gate_;
};

// Looks anywhere in the line, unlike the fixture's count, because a track's lines begin with the
// name of its side.
size_t linesHolding(const std::vector<std::string>& lines, const std::string& part) {
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const auto& line) { return line.find(part) != std::string::npos; }));
}

// Stopping waits for the tracks at most the track limit, counted on the controller's clock: a
// side that never settles lets the stop go on then, with what that side had heard.
TEST_F(CallSidesTest, ATrackThatNeverSettlesHoldsTheStopForTheTrackLimitOnly) {
    struct Case {
        const char* name;
        bool keeping;
    };
    for (const Case& c : {Case{"a kept call", true}, Case{"a dropped call", false}}) {
        SCOPED_TRACE(c.name);
        // With no listener there is just the track to wait for, so a late stop can have no other
        // cause.
        defaults->set("meetings.voices.enabled", false);
        startRoom();
        ASSERT_TRUE(sides->them());
        engine->neverFinish();
        std::optional<CallNotesController::SidesStopped> stopped;
        notes->stopSides(c.keeping, [&](CallNotesController::SidesStopped result) { stopped = std::move(result); });
        QCoreApplication::processEvents();
        EXPECT_FALSE(stopped.has_value());
        // Half a second short of the limit the stop still has to be waiting, and the other half
        // lets it go. With the 15 seconds the log names, that is 14.5 and then 15.
        clock.advance(CallSides::trackLimit - 0.5);
        QCoreApplication::processEvents();
        EXPECT_FALSE(stopped.has_value());
        clock.advance(0.5);
        ASSERT_TRUE(waitUntil([&] { return stopped.has_value(); }));
        EXPECT_EQ(count("them track finish TIMED OUT after 15s"), 1u);
        EXPECT_EQ(count("awake: released"), 1u);
        EXPECT_FALSE(sides->them());
        EXPECT_FALSE(notes->splittingVoices());
        sides.reset();
        notes.reset();
        lines.clear();
        // The old engine was told not to finish, so the next round gets a fresh one. make() reads
        // the member, so it has to be replaced before startRoom().
        engine = std::make_shared<FakeSpeechEngine>();
        engine->setSpeechLocales({"en_US"});
    }
}

// The listener is stuck in loading its model, so the stop has to go on without its report. The
// gate is then opened to check that the abandoned listener still ends and adds no line.
void CallSidesTest::listenerHangsUntilTheEnd(bool keeping) {
    auto gate = std::make_shared<DiarizerGate>();
    // Whatever fails, the gate opens before the listener goes, so that its end is not waited for
    // forever.
    struct Opens {
        std::shared_ptr<DiarizerGate> gate;
        ~Opens() { gate->release(); }
    } opens{gate};
    makeListener = [gate](double offset) {
        return std::make_unique<CallVoiceListener>(offset, [gate]() -> std::unique_ptr<CallVoiceListener::Diarizing> {
            // The model loads until the end: the listener's executor is held from the start, so
            // neither its report nor a cancel can come in time.
            gate->loading = true;
            gate->wait();
            return std::make_unique<HangingDiarizer>(gate);
        });
    };
    startRoom();
    ASSERT_TRUE(sides->listening());
    // Stopping before the model has begun to load could let the listener be called off in time,
    // and the limit would not be reached.
    ASSERT_TRUE(waitUntil([&] { return gate->loading.load(); }));
    std::optional<CallNotesController::SidesStopped> stopped;
    notes->stopSides(keeping, [&](CallNotesController::SidesStopped result) { stopped = std::move(result); });
    // The tracks settle at once (voices are no longer being told apart); the report does not come.
    ASSERT_TRUE(waitUntil([&] { return !notes->splittingVoices(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(stopped.has_value());
    clock.advance(CallSides::trackLimit - 0.5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stopped.has_value());
    clock.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return stopped.has_value(); }));
    // Only a kept call numbers its voices, from the spans so far; a dropped one just goes on.
    EXPECT_EQ(count("voices: no report within 15s, numbered from the spans so far"), keeping ? 1u : 0u);
    EXPECT_FALSE(stopped->voices);
    EXPECT_EQ(linesHolding(lines, "track finish TIMED OUT"), 0u);
    // The listener called off goes once its diarizer lets its executor go, and nothing more comes.
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return gate->gone.load(); }));
    EXPECT_EQ(linesHolding(lines, "voices: no report"), keeping ? 1u : 0u);
}

TEST_F(CallSidesTest, AVoicesListenerThatNeverReportsIsCalledOffAfterTheTrackLimit) {
    for (const bool keeping : {true, false}) {
        SCOPED_TRACE(keeping ? "a kept call" : "a dropped call");
        listenerHangsUntilTheEnd(keeping);
        sides.reset();
        notes.reset();
        lines.clear();
    }
}

// The list holds a number and 120 texts. The number is skipped without using up a place, so the
// hundred kept are word0 to word99; a stored value that is no list gives none.
TEST_F(CallSidesTest, KnownWordsAreTheFirstHundredTexts) {
    nlohmann::json words = nlohmann::json::array();
    words.push_back(42);
    for (int i = 0; i < 120; ++i) words.push_back("word" + std::to_string(i));
    defaults->set("meetings.knownWords", words);
    const auto known = CallSides::knownWords(*defaults);
    ASSERT_EQ(known.size(), 100u);
    EXPECT_EQ(known.front(), "word0");
    EXPECT_EQ(known.back(), "word99");
    defaults->set("meetings.knownWords", "not a list");
    EXPECT_TRUE(CallSides::knownWords(*defaults).empty());
}

TEST(CallSidesLines, PlayingNamesEachRunningStreamAndMarksTheCall) {
    auto stream = [](uint32_t index, std::optional<pid_t> pid, std::optional<std::string> appId, bool running) {
        AudioStream made;
        made.index = index;
        made.pid = pid;
        made.appId = std::move(appId);
        made.runningOutput = running;
        return made;
    };
    // The call is recognised by the stream's index, 3 here. That is why a stream without an
    // application name can still be marked as the call.
    const std::vector<CallAudioProcess> call{{3, std::string("us.zoom.Zoom")}};
    const struct {
        const char* name;
        std::vector<AudioStream> streams;
        std::string playing;
        bool callPlays;
        bool othersPlay;
    } cases[] = {
        {"nothing", {}, "nothing", false, false},
        {"the call alone", {stream(3, 100, "us.zoom.Zoom", true)}, "us.zoom.Zoom (the call)", true, false},
        {"a paused call and a player by pid",
         {stream(3, 100, std::nullopt, false), stream(4, 200, std::nullopt, true)},
         "pid 200",
         false,
         true},
        {"no id, no pid", {stream(5, std::nullopt, std::string(), true)}, "?", false, true},
        {"ourselves", {stream(6, 999, "corvane", true)}, "corvane", false, false},
        {"in order",
         {stream(4, 200, "org.videolan.vlc", true), stream(3, 0, std::nullopt, true)},
         "org.videolan.vlc, ? (the call)",
         true,
         true},
    };
    // A stream is named by its application, else by its pid, else as "?"; an empty name and a pid
    // of 0 count as none. A paused stream is not named and does not count as playing. Our own
    // stream, pid 999, is named but is not one of the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallSidesTap::playing(c.streams, call), c.playing);
        EXPECT_EQ(CallSidesTap::isPlaying(c.streams, call), c.callPlays);
        EXPECT_EQ(CallSidesTap::othersPlaying(c.streams, call, 999), c.othersPlay);
    }
}

// An empty report still gives a full line, and the tap and format parts are added only when they
// are given. Rounding is to the nearest: 182.4 ms reads 182, 41.6 s reads 42, and 9.87 dB reads
// 9.9.
TEST(CallSidesLines, TheEchoLineGivesTheReportInOrder) {
    echo::EchoRemover::Report report;
    EXPECT_EQ(CallSidesMicrophone::echoLine(report, std::nullopt, std::nullopt),
              "echo: no delay found (clarity 0.0, 0 found, moved 0); speakers played 0s of 0s, mic quieter by 0.0 dB "
              "(filter 0.0); unmatched 0; filter wiped 0, passed 0");
    report.delayMilliseconds = 182.4;
    report.strength = 3.25F;
    report.estimates = 4;
    report.realigned = 1;
    report.speakersSeconds = 41.6;
    report.micSeconds = 60.2;
    report.totalDB = 12.34;
    report.filterDB = 9.87;
    report.unmatchedBlocks = 3;
    report.wipes = 2;
    report.passedThrough = 5;
    EXPECT_EQ(
        CallSidesMicrophone::echoLine(report, std::pair<uint64_t, float>{1264, 0.5354F}, "44100 Hz, 2 ch, float32"),
        "echo: delay 182 ms (clarity 3.2, 4 found, moved 1); speakers played 42s of 60s, mic quieter by 12.3 dB "
        "(filter 9.9); unmatched 3; filter wiped 2, passed 5; tap 1264 buffers, peak 0.535; not cleaned, "
        "format 44100 Hz, 2 ch, float32");
}

// The factor is computing time by audio time: 3 / 120 = 0.025. With no audio it reads 0.000, so
// the division by zero has to be kept out.
TEST(CallSidesLines, TheVoicesLineGivesTheOutcomeAndTheListenersFigures) {
    CallVoices::Outcome outcome;
    CallVoiceListener::Report report;
    EXPECT_EQ(CallSidesVoices::voicesLine(outcome, report, 0),
              "voices: 0 people from 0 heard, 0 folded, 0 line(s) cut; audio 0s, model 0.0s (0.000x), load 0.0s, "
              "thermal 0");
    outcome = {3, 2, 1, 4, std::string("one voice"), {61.25, 20.0}};
    report.audioSeconds = 120;
    report.computeSeconds = 3;
    report.loadSeconds = 0.25;
    report.stopped = "the diarizer failed";
    EXPECT_EQ(CallSidesVoices::voicesLine(outcome, report, 2),
              "voices: 2 people from 3 heard, 1 folded, 4 line(s) cut, talk 61.2/20.0s (one voice); audio 120s, "
              "model 3.0s (0.025x), load 0.2s, thermal 2; stopped: the diarizer failed");
}

// The seconds are cut or rounded to whole ones: a moment 0.4 seconds back reads "0s ago", while
// "never" is kept for no moment at all.
TEST(CallSidesLines, MomentsReadAsSecondsAgoOrNever) {
    EXPECT_EQ(CallSides::ago(std::nullopt, Date{100}), "never");
    EXPECT_EQ(CallSides::ago(Date{90}, Date{100}), "10s ago");
    EXPECT_EQ(CallSides::ago(Date{99.6}, Date{100}), "0s ago");
}

TEST(CallSidesLines, TheThermalStateIsTheHottestZoneAgainstItsTrips) {
    TemporaryHome home;
    // Writes one zone as Linux lays it out under sysfs, with temperatures in thousandths of a
    // degree and a pair of type and temperature files for each trip point.
    auto zone = [&](const fs::path& root, int number, int temp, std::vector<std::pair<std::string, int>> trips) {
        const fs::path folder = root / ("thermal_zone" + std::to_string(number));
        fs::create_directories(folder);
        std::ofstream(folder / "temp") << temp << "\n";
        for (size_t i = 0; i < trips.size(); ++i) {
            std::ofstream(folder / ("trip_point_" + std::to_string(i) + "_type")) << trips[i].first << "\n";
            std::ofstream(folder / ("trip_point_" + std::to_string(i) + "_temp")) << trips[i].second << "\n";
        }
    };
    const std::vector<std::pair<std::string, int>> trips{{"passive", 80000}, {"critical", 100000}};
    const struct {
        const char* name;
        std::vector<int> temps;
        int state;
    } cases[] = {
        {"no zone", {}, 0},      {"cool", {50000}, 0},      {"near passive", {75000}, 1},
        {"cooling", {85000}, 2}, {"critical", {100000}, 3}, {"the hottest counts", {40000, 90000}, 2},
    };
    int folder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, or the zones of an earlier case would still be there
        // and could be the hottest.
        const fs::path root = home.root() / ("thermal" + std::to_string(folder++));
        fs::create_directories(root);
        for (size_t i = 0; i < c.temps.size(); ++i) zone(root, int(i), c.temps[i], trips);
        EXPECT_EQ(CallSidesVoices::thermalState(root), c.state);
    }
}

// A side whose stream goes away mid-sentence: the one-second watch sees no sound come for a second,
// the words being heard become the side's line in the record and leave the live hearing, and the
// side hears on once its sound is back; each quiet spell is settled once.
TEST_F(CallSidesTest, ASideWhoseSoundStopsSettlesItsLastWordsAndHearsOnWhenItComesBack) {
    struct Case {
        std::string name;
        bool room;
        MeetingSpeaker speaker;
    };
    for (const auto& c : std::vector<Case>{{"the person's microphone in a call", false, MeetingSpeaker::me},
                                           {"the room's microphone", true, MeetingSpeaker::them}}) {
        SCOPED_TRACE(c.name);
        sides.reset();
        notes.reset();
        lines.clear();
        engine = std::make_shared<FakeSpeechEngine>();
        engine->setSpeechLocales({"en_US"});
        // The engine speaks by seconds of sound received. After the first 2 seconds the first
        // sentence, 1.0 to 3.0, is half heard; 6 more bring the total to 8, past the end of the
        // second at 7.0.
        engine->script("en_US", {{1.0, 3.0, "the sound went away right here"}, {6.0, 7.0, "and came back"}});
        if (c.room) {
            startRoom();
        } else {
            startCall();
        }
        ASSERT_TRUE(mic.tap);
        const OngoingCall call = notes->flow().phase().as<Phase::Recording>()->call;
        const std::string side(toString(c.speaker));
        // Sound stamped now; in a call it has passed the mute gate once the gate counts it.
        auto sound = [&](double seconds) {
            audioClock->seconds = clock.now().secondsSince1970;
            const auto* gate = c.room ? nullptr : sides->microphone().gate();
            const int64_t before = gate ? gate->arrivals() : 0;
            const std::vector<float> quiet(1600, 0.0F);
            // Ten buffers make a second, so 2.0 seconds is 20 calls of the tap, all stamped with
            // the same date. The samples are silent: the sound has to arrive, while the words come
            // from the script.
            const int buffers = static_cast<int>(seconds * 10);
            for (int i = 0; i < buffers; ++i) mic.tap(quiet.data(), quiet.size(), 1);
            const Date at = clock.now();
            ASSERT_TRUE(waitUntil(
                [&] { return sides->microphone().input()->reading().lastBuffer == std::optional<Date>(at); }));
            if (gate) {
                ASSERT_TRUE(waitUntil([&] { return gate->arrivals() >= before + buffers; }));
            }
        };
        // The gate's hold over in the sides' own time, `seconds` on.
        auto holdOver = [&](double seconds) {
            // Moves the audio date on and leaves the hand clock alone, so the gate lets go of what
            // it holds without the watch counting more quiet. The room has no gate, so nothing
            // moves.
            if (!c.room) audioClock->seconds = clock.now().addingSeconds(seconds).secondsSince1970;
        };
        auto heardNow = [&] {
            const auto& hearing = notes->live().hearing();
            const auto found = hearing.find(c.speaker);
            return found == hearing.end() ? std::string() : found->second.text;
        };
        auto recorded = [&] {
            std::vector<std::string> texts;
            // The record may not exist yet, and then the list is empty, which lets the waits below
            // poll from the start.
            if (notes->record())
                for (const auto& line : notes->record()->segments)
                    if (line.speaker == c.speaker) texts.push_back(line.text);
            return texts;
        };

        sound(2.0);
        // A second on: the mute gate's hold is over, and nothing settles yet.
        holdOver(1);
        clock.advance(1);
        ASSERT_TRUE(waitUntil([&] { return heardNow().starts_with("the sound"); }));
        // One second of quiet is not enough to settle. The look at two seconds below is, and its
        // line names the 2s.
        sides->look(call, clock.now());
        EXPECT_EQ(countStarting(side + ": no sound came for"), 0u);
        EXPECT_TRUE(recorded().empty());

        clock.advance(1);
        sides->look(call, clock.now());
        EXPECT_EQ(countStarting(side + ": no sound came for 2s, the words heard settle"), 1u);
        ASSERT_TRUE(
            waitUntil([&] { return recorded() == std::vector<std::string>{"The sound went away right here"}; }));
        ASSERT_TRUE(waitUntil([&] { return heardNow().empty(); }));
        clock.advance(1);
        sides->look(call, clock.now());
        // The same quiet spell goes on into a third second without a second line, as it has been
        // settled already.
        EXPECT_EQ(countStarting(side + ": no sound came for"), 1u);

        sound(6.0);
        holdOver(1);
        ASSERT_TRUE(waitUntil([&] {
            return recorded() == std::vector<std::string>{"The sound went away right here", "And came back"};
        }));
        clock.advance(3);
        sides->look(call, clock.now());
        // Sound came in between, so this is a new spell and is settled in its turn. The count goes
        // to 2 although no words were pending.
        EXPECT_EQ(countStarting(side + ": no sound came for"), 2u);
        EXPECT_FALSE(logged(CallTrackEvent::finishTimedOut));
        EXPECT_FALSE(logged(CallTrackEvent::settlingTimedOut));

        std::optional<CallNotesController::SidesStopped> stopped;
        notes->stopSides(false, [&](CallNotesController::SidesStopped result) { stopped = std::move(result); });
        ASSERT_TRUE(waitUntil([&] { return stopped.has_value(); }));
    }
}

}  // namespace
}  // namespace corvane::test
