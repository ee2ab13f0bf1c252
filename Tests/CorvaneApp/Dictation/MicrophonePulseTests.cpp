// The microphone and the speech session against a private PulseAudio server whose default input
// is a virtual microphone fed by paplay, and PocketSphinx with the models of this computer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "CorvaneApp/Dictation/SpeechSession.hpp"
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "CorvaneApp/Services/Microphone/MicrophoneEvents.hpp"
#include "Platform/Audio/ListeningConnection.hpp"
#include "Platform/Speech/PocketSphinx/PocketSphinxEngine.hpp"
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

const AnalyzerFormat kHeard{16000, 1, AnalyzerFormat::Sample::int16};

const char* const kPassage =
    "The weather was cold today so we stayed inside and read the paper. "
    "After lunch my brother called to ask about the plans for the weekend. "
    "We agreed to meet at the station at noon and walk to the market.";

using test::commonInOrder;
using test::spokenWords;

// How many times the sound server's listening threads of this process have slept and woken.
int64_t listeningWakeUps() {
    int64_t total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != ListeningConnection::threadName) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stoll(line.substr(line.find(':') + 1));
    }
    return total;
}

class MicrophonePulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        ASSERT_TRUE(server.start()) << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        addMicrophone("vmic", "48000");
        ASSERT_EQ(server.pactl({"set-default-source", "vmic"}).exitStatus, 0);
        passage = home.root() / "passage.wav";
        const auto spoken = home.root() / "spoken.wav";
        ASSERT_EQ(test::ChildProcess::run("flite", {"-voice", "slt", "-t", kPassage, "-o", spoken.string()}, {}, 30s)
                      .exitStatus,
                  0);
        // As a desktop's microphone delivers it: 48 kHz stereo.
        ASSERT_EQ(test::ChildProcess::run("sox", {spoken.string(), "-r", "48000", "-c", "2", passage.string()}, {}, 30s)
                      .exitStatus,
                  0);
    }

    // A virtual microphone `name`: what is played into `name`_sink is what it records.
    void addMicrophone(const std::string& name, const std::string& rate) {
        auto sink = server.pactl(
            {"load-module", "module-null-sink", "sink_name=" + name + "_sink", "rate=" + rate, "channels=2"});
        ASSERT_EQ(sink.exitStatus, 0) << sink.err;
        auto remap = server.pactl(
            {"load-module", "module-remap-source", "master=" + name + "_sink.monitor", "source_name=" + name});
        ASSERT_EQ(remap.exitStatus, 0) << remap.err;
        modules[name] = remap.out.substr(0, remap.out.find('\n'));
    }

    test::ChildProcess playInto(const std::string& sink) {
        return test::ChildProcess::start("paplay", {"--device=" + sink, passage.string()});
    }

    // Recordings by clients: the remapped sources' own recordings belong to no client ("-").
    int sourceOutputs() {
        auto run = server.pactl({"list", "short", "source-outputs"});
        std::istringstream in(run.out);
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string index, source, client;
            fields >> index >> source >> client;
            if (!client.empty() && client != "-") ++count;
        }
        return count;
    }

    // "s16le 2ch 48000Hz" of a source, as `pactl list short sources` gives it.
    std::string formatOf(const std::string& source) {
        auto run = server.pactl({"list", "short", "sources"});
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string index, name, driver, sample, channels, rate;
            fields >> index >> name >> driver >> sample >> channels >> rate;
            if (name == source) return sample + " " + channels + " " + rate;
        }
        return {};
    }

    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(lines, event, details...);
    }

    // The event's first line; empty when there is none.
    std::string lineOf(MicrophoneEvent event) const {
        const auto found = test::eventLines(lines, event);
        return found.empty() ? std::string() : found.front();
    }

    test::PrivateSoundServer server;
    std::filesystem::path passage;
    std::map<std::string, std::string> modules;
    std::vector<std::string> lines;
    AudioCapture capture{makePulseMicrophoneEngine, [this](const std::string& line) { lines.push_back(line); }};
};

TEST_F(MicrophonePulseTest, AHoldOnTheDefaultMicrophoneGivesThePassageInOrder) {
    PocketSphinxEngine engine;
    SpeechSession session(engine, [this](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(session.analyzerFormat({"en_US"}), kHeard);
    session.prepareHold("en_US", std::nullopt, {});
    auto stream = capture.start(kHeard, "");
    const auto tapLine = lineOf(MicrophoneEvent::tapFormat);
    EXPECT_NE(tapLine.find("device=default"), std::string::npos) << tapLine;
    // The tap line's rate and channels are those the server gives vmic.
    const auto heardFormat = formatOf("vmic");
    EXPECT_NE(heardFormat.find(" 2ch 48000Hz"), std::string::npos) << heardFormat;
    EXPECT_NE(tapLine.find("tap format 48000.0Hz 2ch hardware 48000.0Hz 2ch"), std::string::npos) << tapLine;
    EXPECT_EQ(sourceOutputs(), 1);
    session.begin("en_US", std::nullopt, {}, stream);
    auto player = playInto("vmic_sink");
    std::string shown;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (!session.transcript().display().empty()) shown = session.transcript().display();
            return !player.running();
        },
        60s));
    capture.stopWhenSettled();
    EXPECT_GT(capture.peakLevel(), 0.05F);
    std::optional<std::string> text;
    // The decoder may be well behind the passage on a busy machine; what is checked is the words.
    session.finish(60, [&](std::string result) { text = std::move(result); });
    ASSERT_TRUE(test::waitUntil([&] { return text.has_value(); }, 90s));
    EXPECT_FALSE(shown.empty()) << "live words while the passage played";
    const auto said = spokenWords(kPassage);
    const auto heard = spokenWords(*text);
    EXPECT_EQ(said.size(), 40U);
    EXPECT_GE(commonInOrder(said, heard) * 10, said.size() * 8) << *text;
    EXPECT_TRUE(test::waitUntil([&] { return sourceOutputs() == 0; }, 10s));
}

TEST_F(MicrophonePulseTest, ANamedInputIsRecordedAndAnUnknownNameRecordsTheDefault) {
    addMicrophone("vmic2", "44100");
    struct Case {
        std::string device;
        std::string playedInto;
    };
    for (const Case& c : std::vector<Case>{{"vmic2", "vmic2_sink"}, {"nosuch", "vmic_sink"}}) {
        lines.clear();
        auto stream = capture.start(kHeard, c.device);
        const auto tapLine = lineOf(MicrophoneEvent::tapFormat);
        EXPECT_NE(tapLine.find("device=" + c.device), std::string::npos) << tapLine;
        EXPECT_NE(tapLine.find(c.device == "vmic2" ? "44100.0Hz 2ch" : "48000.0Hz 2ch"), std::string::npos) << tapLine;
        auto player = playInto(c.playedInto);
        float loudest = 0;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                while (auto input = stream.tryPop()) loudest = std::max(loudest, input->level());
                return loudest > 0.02F;
            },
            30s))
            << c.device;
        player.stop();
        capture.stop();
    }
}

TEST_F(MicrophonePulseTest, AMonitorAsTheDefaultInputIsNoMicrophone) {
    ASSERT_EQ(server.pactl({"set-default-source", "vmic_sink.monitor"}).exitStatus, 0);
    try {
        capture.start(kHeard, "");
        FAIL() << "recorded the speakers";
    } catch (const AudioCaptureFailure& failure) {
        EXPECT_EQ(failure.description(), "The microphone couldn't start — no microphone is connected");
        EXPECT_EQ(failure.kind(), AudioCaptureFailure::Kind::noMicrophone);
    }
    EXPECT_FALSE(capture.isRunning());
}

TEST_F(MicrophonePulseTest, AMicrophoneThatGoesAwayMidTakeIsReplacedAfterIt) {
    addMicrophone("vmic2", "44100");
    auto stream = capture.start(kHeard, "");
    ASSERT_EQ(server.pactl({"unload-module", modules["vmic"]}).exitStatus, 0);
    ASSERT_EQ(server.pactl({"set-default-source", "vmic2"}).exitStatus, 0);
    ASSERT_TRUE(test::waitUntil([&] { return logged(MicrophoneEvent::changedMidHoldStopped); }, 10s));
    capture.stop();
    EXPECT_EQ(capture.engineNumber(), 2);
    lines.clear();
    auto next = capture.start(kHeard, "");
    auto player = playInto("vmic2_sink");
    float loudest = 0;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            while (auto input = next.tryPop()) loudest = std::max(loudest, input->level());
            return loudest > 0.02F;
        },
        30s));
    player.stop();
    capture.stop();
}

// A player asking for low latency makes the input post a few milliseconds a time; each of those
// handed on would wake every stage of a call behind the tap. A call's microphone, whose long
// buffers nobody awaits, lets the sound wait longer on the server still: the listening thread then
// wakes at its slowest pace.
TEST_F(MicrophonePulseTest, AnInputPostingSmallPiecesReachesTheTapInTheBuffersAskedFor) {
    struct Case {
        uint32_t frames;
        double readWait;
        std::chrono::milliseconds pace;
        std::size_t taps;
    };
    for (const Case& c :
         {Case{4096, 0, ListeningConnection::pace, 24}, Case{19200, 0.2, ListeningConnection::slowestPace, 6}}) {
        SCOPED_TRACE(c.frames);
        auto engine = makePulseMicrophoneEngine();
        engine->open();
        engine->chooseSource("");
        std::mutex mutex;
        std::vector<std::size_t> sizes;
        // The waits below read this count rather than take the lock: a test thread that a loaded
        // machine stops while it holds the lock would make the listening thread wait for it, a
        // wake-up of the listening thread that is not its pace's.
        std::atomic<std::size_t> taps{0};
        engine->setReadWait(c.readWait);
        engine->installTap(c.frames, [&](const float*, std::size_t frames, unsigned channels) {
            EXPECT_EQ(channels, 2U);
            std::lock_guard lock(mutex);
            sizes.push_back(frames);
            ++taps;
        });
        engine->start();
        auto player =
            test::ChildProcess::start("paplay", {"--latency-msec=10", "--device=vmic_sink", passage.string()});
        ASSERT_TRUE(test::waitUntil([&] { return taps > 0; }, 60s));
        // Once the sound flows, the listening thread reads what came every so often rather than
        // every few milliseconds as the input posts it.
        const auto wokeFrom = listeningWakeUps();
        const auto from = std::chrono::steady_clock::now();
        ASSERT_TRUE(test::waitUntil([&] { return taps >= c.taps; }, 60s));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        const double perSecond = static_cast<double>(listeningWakeUps() - wokeFrom) / seconds;
        EXPECT_LE(perSecond, 1.25 * 1000.0 / static_cast<double>(c.pace.count())) << seconds << " s";
        engine->stop();
        player.stop();
        std::lock_guard lock(mutex);
        // The last may be what was gathered when the stream went.
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_GE(sizes[i], c.frames) << "buffer " << i;
    }
}

// The listening thread keeps the slower pace only while every reader of the connection may wait
// that long: one reader that needs its sound soon has it back at the quick pace.
TEST_F(MicrophonePulseTest, TheListeningPaceIsTheShortestWaitOfItsReaders) {
    ListeningConnection connection(2000ms);
    ASSERT_TRUE(connection.usable()) << connection.failure();
    EXPECT_EQ(connection.currentPace(), ListeningConnection::pace);
    const int call = connection.addReader(100ms);
    EXPECT_EQ(connection.currentPace(), 100ms);
    const int longer = connection.addReader(5s);
    EXPECT_EQ(connection.currentPace(), 100ms) << "no wait is longer than the slowest pace";
    connection.removeReader(call);
    EXPECT_EQ(connection.currentPace(), ListeningConnection::slowestPace);
    const int dictation = connection.addReader(0ms);
    EXPECT_EQ(connection.currentPace(), ListeningConnection::pace);
    const int between = connection.addReader(60ms);
    EXPECT_EQ(connection.currentPace(), ListeningConnection::pace);
    connection.removeReader(dictation);
    EXPECT_EQ(connection.currentPace(), 60ms);
    connection.removeReader(between);
    connection.removeReader(longer);
    EXPECT_EQ(connection.currentPace(), ListeningConnection::pace);
}

TEST(MicrophoneSilentServerTest, AServerThatNeverAnswersFailsTheStartInTime) {
    test::ensureApplication();
    test::TemporaryHome home;
    // A socket that takes connections and never says a word.
    const auto path = home.root() / "silent.sock";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    home.setEnv("PULSE_SERVER", "unix:" + path.string());
    std::vector<std::string> lines;
    AudioCapture capture(makePulseMicrophoneEngine, [&](const std::string& line) { lines.push_back(line); });
    const auto began = std::chrono::steady_clock::now();
    std::string error;
    try {
        capture.start(kHeard, "");
    } catch (const AudioCaptureFailure& failure) {
        error = failure.description();
    }
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(error, "The microphone couldn't start — the sound server did not answer");
    EXPECT_LT(waited, test::patience(std::chrono::seconds(5))) << "two attempts of at most 2 s each";
    EXPECT_FALSE(capture.isRunning());
    ::close(listener);
}

}  // namespace
}  // namespace corvane
