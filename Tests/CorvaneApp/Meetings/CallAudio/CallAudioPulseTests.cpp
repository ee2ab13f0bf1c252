// The taps and the wake against a private PulseAudio server with its null sink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "Audio/CallChannelHealth.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallAudioTap.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/OutputWake.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakersTap.hpp"
#include "Support/CallAudio/TestMicrophone.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Support/WavFile.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
// The helpers below count on this rate: 160 samples are 10 ms and 16000 are one second.
const AnalyzerFormat kMono16k{16000, 1, AnalyzerFormat::Sample::float32};

// The best normalized correlation of `heard` with `said` over shifts of up to two seconds either
// way (the tap may come up after the voice began): first by their 10 ms energy envelopes, then
// sample by sample around the best of those.
double bestCorrelation(const std::vector<float>& heard, const std::vector<float>& said) {
    // heard[i + shift] against said[i], over what both hold.
    auto at = [](const std::vector<float>& a, const std::vector<float>& b, long shift, bool normalized) {
        double both = 0, ownA = 0, ownB = 0;
        // The bounds keep both indexes inside their vectors. With a shift of -200 the loop starts
        // at i = 200, where a is read at 0; with a positive shift it ends early, once i + shift
        // reaches the end of a.
        for (long i = std::max(0L, -shift); i < long(b.size()) && i + shift < long(a.size()); ++i) {
            const double x = a[size_t(i + shift)], y = b[size_t(i)];
            both += x * y;
            ownA += x * x;
            ownB += y * y;
        }
        if (!normalized) return both;
        // Silence on either side has no power to divide by and counts as no match.
        return ownA > 0 && ownB > 0 ? both / std::sqrt(ownA * ownB) : 0.0;
    };
    auto envelope = [](const std::vector<float>& samples) {
        // Each entry sums the squares of 160 samples. A tail shorter than that is dropped: 1000
        // samples give 6 entries from the first 960.
        std::vector<float> out(samples.size() / 160, 0.0F);
        for (size_t i = 0; i < out.size() * 160; ++i) out[i / 160] += samples[i] * samples[i];
        return out;
    };
    const auto heardEnvelope = envelope(heard), saidEnvelope = envelope(said);
    long coarse = 0;
    // Energies are never negative, so their correlation is at least 0, and starting at -1 lets the
    // first shift be taken.
    double coarseBest = -1;
    // 200 entries of 10 ms are the two seconds each way. Trying that range sample by sample would
    // take 64001 passes over the full sound; this takes 401 over the short envelopes and 641 after
    // them.
    for (long shift = -200; shift <= 200; ++shift)
        if (const double value = at(heardEnvelope, saidEnvelope, shift, true); value > coarseBest)
            coarseBest = value, coarse = shift;
    double best = 0;
    // Back from entries to samples, with 20 ms to spare on both sides: a coarse shift of 25
    // becomes 4000, and 3680 to 4320 are tried. As best starts at 0, a sound that only matches
    // inverted scores 0.
    for (long shift = coarse * 160 - 320; shift <= coarse * 160 + 320; ++shift)
        best = std::max(best, at(heard, said, shift, true));
    return best;
}

// The share of the power of `samples` in a sine of `hertz` (Goertzel over the whole stretch).
double shareAt(const std::vector<float>& samples, double hertz, double rate) {
    // The turn per sample in radians: 1000 Hz at 16000 Hz is a sixteenth of a circle, about 0.39.
    const double omega = 2 * M_PI * hertz / rate;
    double previous = 0, beforeThat = 0, power = 0;
    for (float sample : samples) {
        const double value = sample + 2 * std::cos(omega) * previous - beforeThat;
        beforeThat = previous;
        previous = value;
        power += double(sample) * sample;
    }
    // This is the squared magnitude at the one frequency, taken from the last two states of the
    // recurrence, so no square root is needed.
    const double magnitude =
        previous * previous + beforeThat * beforeThat - 2 * std::cos(omega) * previous * beforeThat;
    const double n = static_cast<double>(samples.size());
    // A pure sine of amplitude A over whole periods has a squared magnitude of (A·n/2)², so the
    // upper part is A²/2. Its mean power is A²/2 too, and the share comes out as 1. Silent or
    // empty input gives 0 without dividing.
    return power > 0 ? (2 * magnitude / (n * n)) / (power / n) : 0;
}

class CallAudioPulseTest : public test::IsolatedTest {
protected:
    // The order matters: the address goes into the environment before the devices are opened, so
    // that they connect to the private server. A fatal failure here keeps the test body from
    // running.
    void SetUp() override {
        test::ensureApplication();
        if (!server.start()) FAIL() << server.why();
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
    }
    std::vector<std::string> logged;
    // Declared before the devices, so it is destroyed after them and they never outlive the server
    // they talk to.
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
};

TEST_F(CallAudioPulseTest, TheCallTapHearsTheCallAppsStreamAndLetsGoAtStop) {
    CallAudioTap tap(*devices, Clock::steady(), [&](const std::string& line) { logged.push_back(line); });
    try {
        // The empty list says that the app has no stream, and the tap must answer by throwing.
        // Returning normally runs into the FAIL below.
        tap.start("paplay", {}, kMono16k);
        FAIL() << "no stream, no tap";
    } catch (const CallAudioTap::Failure& failure) {
        EXPECT_STREQ(failure.what(), "The call app isn't playing any sound yet.");
    }
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    auto player = server.play(tone);
    // The player is a separate process, so its stream shows up in the list some time after the
    // start.
    ASSERT_TRUE(test::waitUntil([&] { return !devices->streams().empty(); }, 10s));
    const auto playing = devices->streams().front();
    // The tap is given the stream's index together with its app id. The id may be absent, and then
    // the player's name stands for the app.
    auto stream = tap.start(playing.appId.value_or("paplay"), {{playing.index, playing.appId}}, kMono16k);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.back().find("call tap up by"), std::string::npos) << logged.back();
    // The output plays at 44.1 kHz; the server hands the tap the engines' rate.
    EXPECT_NE(logged.back().find("at 16000 Hz"), std::string::npos) << logged.back();
    float loudest = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            while (auto input = stream.tryPop()) loudest = std::max(loudest, input->level());
            return loudest > 0.2F;
        },
        10s));
    tap.stop();
    EXPECT_TRUE(stream.isFinished());
    // The stream ends within stop, but the server's list of recording streams is updated later and
    // has to be waited for.
    EXPECT_TRUE(test::waitUntil([&] { return devices->recordingStreams().empty(); }, 10s))
        << "the tap's monitor streams are gone";
}

TEST_F(CallAudioPulseTest, TheSpeakersTapFeedsTheEchoAndTheOtherSide) {
    SpeakerEcho echo(Clock::steady());
    SpeakersTap speakers(*devices, Clock::steady());
    EXPECT_FALSE(speakers.otherSide(kMono16k)) << "not started";
    speakers.start(echo);
    EXPECT_EQ(speakers.sourceName(), "null.monitor");
    // A rate of 44100 Hz is refused even while the tap runs; the 16 kHz mono format right after it
    // is accepted.
    EXPECT_FALSE(speakers.otherSide({44100, 1, AnalyzerFormat::Sample::float32}));
    auto other = speakers.otherSide(kMono16k);
    ASSERT_TRUE(other);
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30);
    auto player = server.play(tone);
    float loudest = 0;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            while (auto input = other->tryPop()) loudest = std::max(loudest, input->level());
            // Both results must come from the one tone: samples on the other side's stream and a
            // time of last speech on the tap itself.
            return loudest > 0.2F && speakers.lastSpeech().has_value();
        },
        10s));
    auto second = speakers.otherSide(kMono16k);
    EXPECT_TRUE(other->isFinished()) << "a second other side ends the first";
    speakers.stop();
    // The second stream was live until now, so its end comes from stop and not from a later
    // request.
    EXPECT_TRUE(second->isFinished());
}

TEST_F(CallAudioPulseTest, TheCallTapHearsTheFarVoiceAndNotTheOtherAppsTone) {
    const auto voice = home.root() / "far.wav";
    ASSERT_EQ(test::ChildProcess::run("flite", {"-voice", "awb", "-t",
                                                "The quarterly numbers look good, and we will ship the new release "
                                                "on Thursday after the review.",
                                                "-o", voice.string()})
                  .exitStatus,
              0);
    const auto said = test::readWavAsFloats(voice);
    // More than three seconds of voice, so that the correlation has enough to work on.
    ASSERT_GT(said.size(), 16000U * 3);
    // A second of silence around the voice: the tap comes up while the call app plays nothing yet.
    const auto padded = home.root() / "far-padded.wav";
    ASSERT_EQ(test::ChildProcess::run("sox", {voice.string(), padded.string(), "pad", "1", "1"}).exitStatus, 0);
    const auto tone = home.root() / "tone.wav";
    ASSERT_EQ(test::ChildProcess::run("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", tone.string(), "synth", "12",
                                              "sine", "1000", "vol", "0.5"})
                  .exitStatus,
              0);
    // The client name and the application id are set to the same text, which lets the test tell
    // the two players apart by appId. The server address is passed on explicitly in the child's
    // environment.
    auto play = [&](const std::filesystem::path& file, const std::string& appId) {
        return test::ChildProcess::start(
            "paplay", {"--client-name=" + appId, "--property=application.id=" + appId, file.string()},
            {.environment = {{"PULSE_SERVER", server.address()}},
             .output = test::ChildOutput::discard,
             .errors = test::ChildOutput::discard});
    };
    auto xterm = play(tone, "XTerm");
    ASSERT_TRUE(test::waitUntil([&] { return devices->streams().size() == 1; }, 10s));
    CallAudioTap tap(*devices, Clock::steady(), [&](const std::string& line) { logged.push_back(line); });
    // The other app is already playing, and that must not be enough: with no stream of its own the
    // call app gets no tap.
    EXPECT_THROW(tap.start("FakeCall", {}, kMono16k), CallAudioTap::Failure);
    auto fakeCall = play(padded, "FakeCall");
    std::optional<AudioStream> call;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (const auto& stream : devices->streams())
                if (stream.appId == "FakeCall") call = stream;
            return call.has_value();
        },
        10s));
    auto stream = tap.start("FakeCall", {{call->index, call->appId}}, kMono16k);
    std::vector<float> heard;
    // Moves whatever has arrived into one long buffer. It is called inside the waits, so the
    // stream is drained while the voice plays.
    auto collect = [&] {
        while (auto input = stream.tryPop()) {
            const auto samples = input->firstChannel();
            heard.insert(heard.end(), samples.begin(), samples.end());
        }
    };
    std::optional<std::string> playingOn;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            collect();
            for (const auto& playing : devices->streams())
                if (playing.index == call->index) playingOn = playing.outputUID;
            // Enough is the length of the voice plus one second, as the padded file starts with a
            // second of silence. If the player exits sooner, the wait ends too.
            return heard.size() >= said.size() + 16000 || fakeCall.finished();
        },
        30s));
    EXPECT_EQ(playingOn, call->outputUID) << "the call app's stream is never moved";
    // The comma runs collect before each check, so samples keep being gathered until the player
    // has exited.
    ASSERT_TRUE(test::waitUntil([&] { return collect(), fakeCall.finished(); }, 10s));
    // Marks where the first voice ends in the buffer; what comes later is searched for the second
    // one.
    const size_t firstVoice = heard.size();
    // The call app's next stream is taken up as the server announces it.
    auto again = play(voice, "FakeCall");
    const auto secondHeard = test::waitUntil(
        [&] {
            collect();
            // Steps of 1600 samples are 100 ms each. A window is looked at only once it is full,
            // and one above the level is enough.
            for (size_t at = firstVoice; at + 1600 <= heard.size(); at += 1600)
                if (CallChannelHealth::level(std::span<const float>(heard.data() + at, 1600)) > 0.05F) return true;
            return false;
        },
        5s);
    EXPECT_TRUE(secondHeard) << "a second far voice within 5 s";
    tap.stop();
    collect();
    // Cuts the second playing off again, since the scores below compare with a single saying of
    // the voice.
    heard.resize(firstVoice);
    // The padding shifts the voice by about a second, well within the two seconds that are
    // searched.
    const double correlation = bestCorrelation(heard, said);
    const double toneShare = shareAt(heard, 1000, 16000);
    RecordProperty("correlation", std::to_string(correlation));
    RecordProperty("toneShare", std::to_string(toneShare));
    std::printf("call tap: correlation %.3f with the far voice, tone %.4f%% of its power\n", correlation,
                100 * toneShare);
    EXPECT_GE(correlation, 0.8);
    // At most a hundredth of the power may lie at the other app's 1000 Hz.
    EXPECT_LT(toneShare, 0.01);
}

TEST_F(CallAudioPulseTest, TheFarVoiceEchoedByTheRoomIsFoundAndTakenOut) {
    for (const std::vector<std::string>& module :
         {std::vector<std::string>{"load-module", "module-null-sink", "sink_name=speakers"},
          {"load-module", "module-null-sink", "sink_name=vmic_sink"},
          {"load-module", "module-remap-source", "master=vmic_sink.monitor", "source_name=vmic"},
          {"load-module", "module-loopback", "source=speakers.monitor", "sink=vmic_sink", "latency_msec=150"},
          {"set-default-sink", "speakers"}}) {
        // The modules are loaded in list order, because the remapped source and the loopback name
        // sinks that must already exist. Together they play the room: what goes to the speakers
        // reaches the virtual microphone about 150 ms later.
        const auto run = server.pactl(module);
        ASSERT_EQ(run.exitStatus, 0) << module[1] << ": " << run.err;
    }
    // The speakers tap listens to the current output, so the new default must be known here before
    // the tap starts.
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentOutputUID() == "speakers"; }, 10s));
    const auto voice = home.root() / "far.wav";
    ASSERT_EQ(test::ChildProcess::run(
                  "flite", {"-voice", "awb", "-t",
                            "Good morning everyone. Before we start, a quick update on the launch: the build is green, "
                            "the documents are with the reviewers, and the partners have confirmed the dates. Next "
                            "week we will look at the numbers from the trial and decide on the price. If anything "
                            "blocks you, say so early, because the calendar after that is tight and there is little "
                            "room left for surprises.",
                            "-o", voice.string()})
                  .exitStatus,
              0);

    SpeakerEcho echo(Clock::steady());
    SpeakersTap speakers(*devices, Clock::steady());
    speakers.start(echo);
    EXPECT_EQ(speakers.sourceName(), "speakers.monitor");
    test::TestMicrophone microphone(*devices, "vmic");
    ASSERT_TRUE(microphone.recording());
    CallInput side(Clock::steady());
    side.feed(microphone.stream);
    // The microphone runs through the call input and then through the echo remover, which gets the
    // far side from the speakers tap started above.
    const auto cleaned = echo.cleaning(side.output());
    auto far = test::ChildProcess::start("paplay", {"--client-name=FakeCall", "-d", "speakers", voice.string()},
                                         {.environment = {{"PULSE_SERVER", server.address()}},
                                          .output = test::ChildOutput::discard,
                                          .errors = test::ChildOutput::discard});
    // Done as soon as the remover agrees on a delay and takes the echo out well; the voice lasts 20 s.
    // Judged on the last second: the sums since the start weigh the seconds before a delay was
    // agreed, which are more the later the echo comes.
    echo::EchoRemover::Report report;
    const bool cleanedWell = test::waitUntil(
        [&] {
            // The cleaned sound is taken out and dropped; the test judges by the remover's report
            // alone.
            while (cleaned.tryPop()) {
            }
            report = echo.report();
            // Both are needed: an agreed delay, and more than 15 dB over the last second, which
            // leaves about a thirtieth of the echo's power.
            return report.delayMilliseconds && report.recentDB > 15;
        },
        40s);
    std::printf(
        "echo: delay %.1f ms, %.1f dB over the last second, total %.1f dB, filter %.1f dB after %.1f s of "
        "microphone; %d estimates, %d realigned, %d wipes, %lld unmatched blocks, %d passed through\n",
        report.delayMilliseconds.value_or(-1), report.recentDB, report.totalDB, report.filterDB, report.micSeconds,
        report.estimates, report.realigned, report.wipes, static_cast<long long>(report.unmatchedBlocks),
        report.passedThrough);
    // Recorded ahead of the checks, so the figures are there for a failed run as well; -1 stands
    // for no agreed delay.
    RecordProperty("delayMilliseconds", std::to_string(report.delayMilliseconds.value_or(-1)));
    RecordProperty("totalDB", std::to_string(report.totalDB));
    RecordProperty("recentDB", std::to_string(report.recentDB));
    EXPECT_TRUE(cleanedWell);
    // Fatal, because the next two checks read the optional's value.
    ASSERT_TRUE(report.delayMilliseconds);
    // The loopback is asked for 150 ms and the buffers on the way add their own share, so the
    // range is wide.
    EXPECT_GT(*report.delayMilliseconds, 100);
    EXPECT_LT(*report.delayMilliseconds, 600);
    cleaned.cancel();
    side.close();
}

TEST_F(CallAudioPulseTest, OnlyABluetoothOutputIsWoken) {
    // The server's own null sink is the output here, and it counts as virtual.
    EXPECT_EQ(OutputWake::wakeIfBluetooth(*devices).get(), "wake: not needed (virtual)");
    // A null sink whose properties say Bluetooth is enough to be treated as such, so no real
    // device is needed.
    auto run = server.pactl({"load-module", "module-null-sink", "sink_name=phones",
                             "sink_properties=\"device.api=bluez5 device.bus=bluetooth\""});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_EQ(server.pactl({"set-default-sink", "phones"}).exitStatus, 0);
    // Waking looks at the current output, so the switch has to have reached the devices first.
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentOutputUID() == "phones"; }, 10s));
    auto woken = OutputWake::wakeIfBluetooth(*devices);
    // Waiting with a limit before get turns a wake that never finishes into a failed assertion.
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(woken); }, 10s));
    EXPECT_EQ(woken.get(), "wake: Bluetooth output woken");
}

}  // namespace
}  // namespace corvane
