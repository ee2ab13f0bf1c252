// The track on real PocketSphinx, hearing flite speak into a virtual microphone of a private
// PulseAudio server, recorded as a call side is.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <set>

#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrackEvents.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Speech/PocketSphinx/PocketSphinxEngine.hpp"
#include "Support/CallAudio/TestMicrophone.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using CallLanguageFollow::Module;

constexpr double kOffset = 12.0;

// Said into the person's microphone.
const char* const kPassage =
    "Good morning and thank you all for joining the weekly planning call. The first topic is the new "
    "release, which is almost ready for testing. We still need two more people to review the changes "
    "before Friday. After that we will talk about the budget for the next quarter. Please send me your "
    "notes by the end of the day.";
// Said at the same time by the far side of the call, in another voice.
const char* const kFarPassage =
    "Thank you for the update. Our team finished the first round of tests yesterday and found only a few "
    "small problems. The customer would like to see a short demonstration next week. I can prepare the "
    "slides if someone books a room. Let us meet again on Monday morning.";

using test::commonInOrder;
using test::spokenWords;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Every thread of this program, and so every thread it starts later, on the first two processors,
// as `taskset -c 0,1` would run it; the threads' earlier processors are given back at the end.
class TwoProcessors {
public:
    TwoProcessors() {
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(0, &two);
        CPU_SET(1, &two);
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            const auto thread = static_cast<pid_t>(std::stoi(task.path().filename().string()));
            cpu_set_t before;
            if (sched_getaffinity(thread, sizeof before, &before) != 0) continue;
            if (sched_setaffinity(thread, sizeof two, &two) == 0) before_.emplace_back(thread, before);
        }
    }
    ~TwoProcessors() {
        for (const auto& [thread, before] : before_) sched_setaffinity(thread, sizeof before, &before);
    }
    bool pinned() const { return !before_.empty(); }

private:
    std::vector<std::pair<pid_t, cpu_set_t>> before_;
};

// The speech engine with a count of the guesses it hands out, read back by the tests.
class CountingEngine final : public SpeechEngine {
public:
    explicit CountingEngine(std::shared_ptr<PocketSphinxEngine> engine) : engine_(std::move(engine)) {}

    std::vector<std::string> speechLocales() const override { return engine_->speechLocales(); }
    std::vector<std::string> dictationLocales() const override { return engine_->dictationLocales(); }
    std::set<std::string> installedDictationLocales() const override { return engine_->installedDictationLocales(); }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override {
        return engine_->supportedLocale(wanted, kind);
    }
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const override {
        return engine_->bestFormat(modules);
    }
    bool prepare(const SpeechModule& module) override { return engine_->prepare(module); }
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                            SpeechAnalyzer::Handlers handlers) override {
        for (const auto& module : modules) {
            if (module.volatileResults) ++guessingModules;
            if (module.fastResults) ++quickModules;
        }
        auto result = std::move(handlers.result);
        handlers.result = [this, result = std::move(result)](const SpeechResult& heard) {
            ++(heard.isFinal ? finals : guesses);
            if (result) result(heard);
        };
        return engine_->analyze(std::move(modules), std::move(context), std::move(handlers));
    }

    std::atomic<int> guessingModules = 0;
    std::atomic<int> quickModules = 0;
    std::atomic<int> guesses = 0;
    std::atomic<int> finals = 0;

private:
    std::shared_ptr<PocketSphinxEngine> engine_;
};

// One side of a call: a virtual microphone of its own (a null sink heard through a remapped
// source), a voice played into it, and its track with what the track told.
struct CallSide {
    std::string sink;
    std::filesystem::path voice;
    std::unique_ptr<test::TestMicrophone> microphone;
    std::unique_ptr<CallInput> input;
    std::unique_ptr<CallTrack> track;
    test::ChildProcess speaker;
    double zero = 0;
    double playedFrom = 0;
    double playedTo = 0;
    std::vector<CallTrack::Event> events;
    std::vector<std::string> log;
    std::vector<std::string> hearing;
    std::optional<size_t> firstLineHearings;
    bool finished = false;

    std::vector<MeetingSegment> lines() const {
        std::vector<MeetingSegment> out;
        for (const auto& event : events)
            if (auto line = std::get_if<MeetingSegment>(&event)) out.push_back(*line);
        return out;
    }
    std::string text() const {
        std::string all;
        for (const auto& line : lines()) all += line.text + " ";
        return all;
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(log, event, details...);
    }
    // Whether a line tells of a language: its choice, or a watch that calls a challenger.
    bool loggedALanguage() const {
        return logged(CallTrackEvent::languageChosen) || logged(CallTrackEvent::languageWatch);
    }
    // Whether a line tells that something ran out of time (with this start of its seconds).
    bool loggedATimeOut(const std::string& seconds = std::string(test::anyDetail)) const {
        return logged(CallTrackEvent::finishTimedOut, test::anyDetail, seconds) ||
               logged(CallTrackEvent::settlingTimedOut, test::anyDetail, seconds);
    }
};

class CallTrackPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (!server.start()) FAIL() << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
        engine = std::make_shared<PocketSphinxEngine>();
    }

    void TearDown() override {
        for (auto* side : {&me, &them}) {
            side->track.reset();
            if (side->input) side->input->close();
            side->microphone.reset();
        }
        if (engine) {
            EXPECT_TRUE(test::waitUntil([&] { return engine->liveDecoders() == 0; }, 10s));
        }
    }

    // The side's microphone, recording from now: the tee's clock starts at its first buffer, whose
    // first sample the server heard at `zero`.
    void record(CallSide& side, const std::string& name, const std::string& voice, const std::string& passage) {
        side.sink = name + "_sink";
        for (const std::vector<std::string>& module :
             {std::vector<std::string>{"load-module", "module-null-sink", "sink_name=" + side.sink},
              {"load-module", "module-remap-source", "master=" + side.sink + ".monitor", "source_name=" + name}}) {
            const auto run = server.pactl(module);
            ASSERT_EQ(run.exitStatus, 0) << module[1] << ": " << run.err;
        }
        side.voice = home.root() / (name + ".wav");
        const auto made = test::ChildProcess::run("flite", {"-voice", voice, "-t", passage, "-o", side.voice.string()});
        ASSERT_EQ(made.exitStatus, 0) << made.err;
        side.microphone = std::make_unique<test::TestMicrophone>(*devices, name);
        ASSERT_TRUE(side.microphone->recording());
        ASSERT_TRUE(test::waitUntil([&] { return side.microphone->firstHeard().has_value(); }, 10s));
        side.zero = *side.microphone->firstHeard();
        side.input = std::make_unique<CallInput>(Clock::steady());
        side.input->feed(side.microphone->stream);
    }

    void listen(CallSide& side, MeetingSpeaker speaker, std::shared_ptr<SpeechEngine> speech, bool hearing) {
        side.track = std::make_unique<CallTrack>(
            speaker, CallListeners::current(*speech), [](const std::string&) { return true; },
            std::vector<std::string>{}, [&side](const std::string& line) { side.log.push_back(line); },
            [&side](const CallTrack::Event& event) {
                if (std::holds_alternative<MeetingSegment>(event) && !side.firstLineHearings)
                    side.firstLineHearings = side.hearing.size();
                side.events.push_back(event);
            },
            std::move(speech), TextLanguageReader{});
        if (hearing)
            side.track->setOnHearing(
                [&side](const std::vector<MeetingSegment>&, const std::string& text) { side.hearing.push_back(text); });
        side.track->begin({{"en_US", Module::speech}}, {16000, 1}, kOffset, side.input->output());
    }

    void play(CallSide& side) {
        side.playedFrom = now() - side.zero;
        side.speaker =
            test::ChildProcess::start("paplay", {"--client-name=Speaker", "-d", side.sink, side.voice.string()},
                                      {.environment = {{"PULSE_SERVER", server.address()}},
                                       .output = test::ChildOutput::discard,
                                       .errors = test::ChildOutput::discard});
    }
    void waitPlayed(CallSide& side) {
        ASSERT_TRUE(test::waitUntil([&] { return side.speaker.finished(); }, 90s));
        ASSERT_EQ(side.speaker.exitCode(), 0);
        side.playedTo = now() - side.zero;
    }

    // Every line inside the played span in call time, starting before it ends, capitalised, and
    // together holding the passage's words in order; how many is returned.
    size_t checkLines(const CallSide& side, const std::string& passage, const char* name) {
        const auto heard = side.lines();
        EXPECT_FALSE(heard.empty()) << name;
        for (const auto& line : heard) {
            EXPECT_LT(line.start, line.end) << name << ": " << line.text;
            EXPECT_GE(line.start, kOffset + side.playedFrom - 0.5) << name << ": " << line.text;
            EXPECT_LE(line.end, kOffset + side.playedTo + 0.5) << name << ": " << line.text;
            if (line.text.empty()) {
                ADD_FAILURE() << name << ": an empty line";
                continue;
            }
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line.text.front()))) << name << ": " << line.text;
        }
        const auto said = spokenWords(passage);
        const auto common = commonInOrder(said, spokenWords(side.text()));
        std::printf("%s: %zu of %zu words in order in %zu lines, played %.2f–%.2f s\n", name, common, said.size(),
                    heard.size(), side.playedFrom, side.playedTo);
        RecordProperty(std::string(name) + "WordsInOrder", std::to_string(common) + "/" + std::to_string(said.size()));
        return common;
    }

    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
    std::shared_ptr<PocketSphinxEngine> engine;
    CallSide me;
    CallSide them;
};

TEST_F(CallTrackPulseTest, APassageSpokenIntoTheMicrophoneBecomesLinesInCallTime) {
    record(me, "vmic", "slt", kPassage);
    listen(me, MeetingSpeaker::me, engine, true);
    play(me);
    waitPlayed(me);
    const size_t before = me.hearing.size();
    // On a busy machine the decoder may be well behind the passage: the finish waits for it.
    me.track->finish(60s, [&] { me.finished = true; });
    ASSERT_TRUE(test::waitUntil([&] { return me.finished; }, 90s));
    EXPECT_FALSE(me.loggedATimeOut());
    EXPECT_FALSE(me.loggedALanguage());

    ASSERT_FALSE(me.events.empty());
    EXPECT_EQ(me.events.front(), CallTrack::Event(CallTrack::Listening{kOffset, "en_US"}));
    const auto common = checkLines(me, kPassage, "me");
    EXPECT_GE(static_cast<double>(common), 0.8 * static_cast<double>(spokenWords(kPassage).size())) << me.text();

    ASSERT_TRUE(me.firstLineHearings);
    EXPECT_TRUE(std::any_of(me.hearing.begin(), me.hearing.begin() + static_cast<ptrdiff_t>(*me.firstLineHearings),
                            [](const auto& text) { return !text.empty(); }));
    // What is heard while settling may still change; nothing heard is told once, at the end.
    ASSERT_GT(me.hearing.size(), before);
    EXPECT_EQ(std::count(me.hearing.begin() + static_cast<ptrdiff_t>(before), me.hearing.end(), ""), 1);
    EXPECT_EQ(me.hearing.back(), "");
}

// Both sides of a call speak at once, each into its own microphone and track, on two processors:
// each track still settles within the limit with its lines, and the far side's words are kept in
// call time inside their lines.
TEST_F(CallTrackPulseTest, BothSidesSpeakingAtOnceOnTwoProcessorsSettleInTime) {
    const TwoProcessors pinned;
    ASSERT_TRUE(pinned.pinned());
    record(me, "vmic", "slt", kPassage);
    record(them, "farmic", "awb", kFarPassage);
    listen(me, MeetingSpeaker::me, engine, true);
    listen(them, MeetingSpeaker::them, engine, true);
    play(me);
    play(them);
    waitPlayed(me);
    waitPlayed(them);
    me.track->finish(15s, [&] { me.finished = true; });
    them.track->finish(15s, [&] { them.finished = true; });
    ASSERT_TRUE(test::waitUntil([&] { return me.finished && them.finished; }, 20s));

    for (const auto* side : {&me, &them}) {
        EXPECT_FALSE(side->loggedATimeOut());
        EXPECT_FALSE(side->loggedALanguage());
        ASSERT_FALSE(side->events.empty());
        EXPECT_EQ(side->events.front(), CallTrack::Event(CallTrack::Listening{kOffset, "en_US"}));
        EXPECT_EQ(side->hearing.back(), "");
    }
    const auto mine = checkLines(me, kPassage, "me");
    EXPECT_GE(static_cast<double>(mine), 0.8 * static_cast<double>(spokenWords(kPassage).size())) << me.text();
    // The far voice is harder for the model: most of its words, and none of the person's.
    const auto theirs = checkLines(them, kFarPassage, "them");
    EXPECT_GE(static_cast<double>(theirs), 0.6 * static_cast<double>(spokenWords(kFarPassage).size())) << them.text();
    EXPECT_LT(commonInOrder(spokenWords(kPassage), spokenWords(them.text())),
              commonInOrder(spokenWords(kFarPassage), spokenWords(them.text())));

    const auto& words = them.track->words();
    const auto lines = them.lines();
    ASSERT_FALSE(words.empty());
    double last = 0;
    size_t line = 0;
    for (const auto& word : words) {
        ASSERT_TRUE(word.start && word.end) << word.text;
        EXPECT_LE(*word.start, *word.end) << word.text;
        EXPECT_GE(*word.start, last - 1e-9) << word.text;
        last = *word.start;
        // Lines and words come in the same order: the word's line is this one or a later one.
        while (line < lines.size() && *word.start > lines[line].end + 1e-6) ++line;
        ASSERT_LT(line, lines.size()) << word.text << " at " << *word.start << " after every line";
        EXPECT_GE(*word.start, lines[line].start - 1e-6) << word.text;
        EXPECT_LE(*word.end, lines[line].end + 1e-6) << word.text;
    }
    EXPECT_TRUE(me.track->words().empty());
}

// A recording read in the background has nobody to show the words being heard to: one decoder,
// no quick listener, and no guesses asked of the engine or handed out by it.
TEST_F(CallTrackPulseTest, WithoutHearingOneDecoderAndNoGuesses) {
    auto counting = std::make_shared<CountingEngine>(engine);
    record(me, "vmic", "slt", "The first topic is the new release, which is almost ready for testing.");
    listen(me, MeetingSpeaker::me, counting, false);
    EXPECT_EQ(engine->liveDecoders(), 1);
    EXPECT_FALSE(me.track->hasQuick());
    play(me);
    waitPlayed(me);
    // On a busy machine the one decoder may be well behind the passage: the finish waits for it.
    me.track->finish(60s, [&] { me.finished = true; });
    ASSERT_TRUE(test::waitUntil([&] { return me.finished; }, 90s));
    EXPECT_FALSE(me.loggedATimeOut());
    EXPECT_FALSE(me.lines().empty());
    EXPECT_GT(counting->finals.load(), 0);
    EXPECT_EQ(counting->guessingModules.load(), 0);
    EXPECT_EQ(counting->quickModules.load(), 0);
    EXPECT_EQ(counting->guesses.load(), 0);
    EXPECT_TRUE(me.hearing.empty());
}

TEST_F(CallTrackPulseTest, AbandoningMidSpeechSendsNothingMoreAndEndsEveryDecoder) {
    record(me, "vmic", "slt", kPassage);
    listen(me, MeetingSpeaker::me, engine, true);
    play(me);
    ASSERT_TRUE(test::waitUntil([&] { return !me.hearing.empty() && !me.hearing.back().empty(); }, 20s));
    ASSERT_TRUE(me.speaker.running());
    const auto sent = me.events.size();
    const auto heard = me.hearing.size();
    bool done = false;
    me.track->abandon([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done && engine->liveDecoders() == 0; }, 10s));
    waitPlayed(me);
    EXPECT_EQ(me.events.size(), sent);
    EXPECT_EQ(me.hearing.size(), heard);
}

// The listeners and formats this computer offers, read from Debian's model and from a root
// without one.
TEST(CallListenersOnPocketSphinxTest, DebiansModelGivesUsEnglishSpeechAndNoneWithoutIt) {
    PocketSphinxEngine engine;
    const auto current = CallListeners::current(engine);
    EXPECT_EQ(current.speech, std::vector<std::string>{"en_US"});
    EXPECT_TRUE(current.dictation.empty());
    EXPECT_TRUE(current.installedDictation.empty());
    EXPECT_EQ(current.codes, std::set<std::string>{"en"});
    struct Case {
        const char* wanted;
        std::optional<CallListening::Listener> listener;
    };
    for (const auto& c : std::vector<Case>{{"en-US", CallListening::Listener{"en_US", Module::speech}},
                                           {"en", CallListening::Listener{"en_US", Module::speech}},
                                           {"en_US", CallListening::Listener{"en_US", Module::speech}},
                                           {"de_DE", std::nullopt}})
        EXPECT_EQ(CallListening::resolved(engine, c.wanted), c.listener) << c.wanted;
    const CallListening::Listener english{"en_US", Module::speech};
    EXPECT_EQ(CallListening::format(engine, {english}), (SpeechFormat{16000, 1}));
    EXPECT_TRUE(CallListening::prepare(engine, english));

    test::TemporaryFolder empty;
    PocketSphinxEngine none(empty.path());
    const auto nothing = CallListeners::current(none);
    EXPECT_TRUE(nothing.speech.empty());
    EXPECT_TRUE(nothing.codes.empty());
    EXPECT_EQ(CallListening::resolved(none, "en-US"), std::nullopt);
    EXPECT_EQ(CallListening::format(none, {english}), std::nullopt);
    EXPECT_FALSE(CallListening::prepare(none, english));
}

}  // namespace
}  // namespace corvane
