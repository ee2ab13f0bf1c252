// The sound server's layer against a private PulseAudio server with its null sink.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "Audio/AppMix.hpp"
#include "HeldDoor.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Audio/ListeningConnection.hpp"
#include "Platform/Audio/MicrophoneEngine.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/LoopPulse.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/StallGuard.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using T = AudioOutputDevice::Transport;

// Gives each test a sound server of its own and a device layer already connected to it, so tests
// can load modules and move defaults without touching the user's sound. The tests change the
// server through pactl, from outside, and wait for the layer's copy to catch up; in the other
// direction they act through the layer and ask pactl what the server holds.
class AudioDevicesPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        // FAIL returns from SetUp, and gtest then skips the test body, so no test runs with
        // devices still null.
        if (!server.start({.microphone = true})) FAIL() << server.why();
        // The variable has to name the private server before the devices connect, since the client
        // library looks there for the server to use. Set later, the connection would go to the
        // user's own server.
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        // The device lists arrive asynchronously after pulseAudio() returns. The tests read
        // outputs and inputs straight away, so they start only once the layer reports itself
        // ready.
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
    }

    std::optional<AudioOutputDevice> output(const std::string& uid) const {
        for (const auto& device : devices->outputs())
            if (device.uid == uid) return device;
        return std::nullopt;
    }

    // The stream `pid` plays now, as the devices know it.
    std::optional<AudioStream> runningStreamOf(pid_t pid) const {
        // The loop does not stop at a match, so the last running stream of the process is returned
        // if it has several. A stream of the process that is not running is passed over, which is
        // why callers wait on this.
        std::optional<AudioStream> found;
        for (const auto& s : devices->streams())
            if (s.pid == pid && s.runningOutput) found = s;
        return found;
    }

    // The first line of pactl's answer.
    std::string ask(const std::vector<std::string>& arguments) {
        auto run = server.pactl(arguments);
        // EXPECT and not ASSERT, because ASSERT can only return from a void function. A failed
        // pactl is recorded and the test goes on with whatever it printed.
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // With no newline in the answer, find gives npos and substr returns the whole text; an
        // empty answer stays empty.
        return run.out.substr(0, run.out.find('\n'));
    }

    // The clients connected now, pactl's own asking included.
    int clients() {
        // Each call counts its own pactl once, so two counts can be compared directly: the extra
        // client is in both and cancels out.
        auto run = server.pactl({"list", "short", "clients"});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        std::istringstream in(run.out);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) ++count;
        return count;
    }

    // Members are destroyed in reverse order, so the devices disconnect while the server is still
    // running. Keep the server declared first.
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
};

TEST_F(AudioDevicesPulseTest, OutputsInputsAndTheirChangesFollowTheServer) {
    auto null = output("null");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->transport, T::virtual_);
    EXPECT_EQ(devices->currentOutputUID(), "null");
    const auto inputs = devices->inputs();
    // Every PulseAudio sink brings a monitor source, so the server lists null.monitor beside the
    // microphone. A size of one shows that the monitor was filtered out.
    ASSERT_EQ(inputs.size(), 1u) << "the null sink's monitor is no input";
    EXPECT_EQ(inputs[0].uid, "source.null");

    int changes = 0;
    // Registered before the module is loaded, so the notice of the new sink cannot be missed.
    devices->observeChanges([&] { ++changes; });
    ask({"load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second"});
    ASSERT_TRUE(test::waitUntil([&] { return output("second").has_value(); }));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(output("second")->name, "Second");

    // A combined output plays into its own outputs, which are its real ones.
    ask({"load-module", "module-combine-sink", "sink_name=both", "slaves=null,second"});
    // Waits for both parts and not just for the sink's name, since the combined output may be
    // listed before its own outputs are known.
    ASSERT_TRUE(test::waitUntil([&] { return devices->realOutputs("both").size() == 2; }));
    EXPECT_EQ(output("both")->transport, T::aggregate);
    EXPECT_EQ(devices->realOutputs("both"), (std::vector<std::string>{"null", "second"}));
    // A plain output is its own single real output, so callers need no special case for one that
    // combines nothing.
    EXPECT_EQ(devices->realOutputs("second"), (std::vector<std::string>{"second"}));
}

TEST_F(AudioDevicesPulseTest, TheDefaultOutputSwitchesAndUnknownOnesFail) {
    ask({"load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second"});
    ASSERT_TRUE(test::waitUntil([&] { return output("second").has_value(); }));
    // Three states are needed: empty while the request is under way, then true or false. A plain
    // bool could not tell a refusal from an answer that has not come.
    std::optional<bool> answer;
    devices->setDefaultOutput("second", [&](bool ok) { answer = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(ask({"get-default-sink"}), "second");
    // The answer to the request and the layer's copy of the default are separate pieces of news,
    // so the copy is waited for even though the server already names the new sink.
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentOutputUID() == "second"; }));

    // Switched from outside, the copy follows.
    ask({"set-default-sink", "null"});
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentOutputUID() == "null"; }));

    // Without the reset the old true would still be there, and the next wait would end at once
    // without the second request having been answered.
    answer.reset();
    devices->setDefaultOutput("gone", [&](bool ok) { answer = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    // A refused switch must leave the former default in place, so the server itself is asked.
    EXPECT_EQ(ask({"get-default-sink"}), "null");
}

TEST_F(AudioDevicesPulseTest, TheDefaultInputFollowsTheServer) {
    // The starting default is whatever the server picked, so it is asked for on each try and not
    // assumed. This also shows the copy is right before anything changes.
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentInputUID() == ask({"get-default-source"}); }));
    ask({"load-module", "module-null-sink", "sink_name=vmic_sink"});
    // The remapped source wraps a sink's monitor but is a source in its own right, which makes a
    // second input without any hardware.
    ask({"load-module", "module-remap-source", "master=vmic_sink.monitor", "source_name=vmic"});
    ask({"set-default-source", "vmic"});
    ASSERT_TRUE(test::waitUntil([&] { return devices->currentInputUID() == std::optional<std::string>("vmic"); }));
}

// The microphone records on the listening connection the monitors use: no client of its own.
TEST_F(AudioDevicesPulseTest, TheMicrophoneRecordsOnTheListeningConnection) {
    // Taken before the microphone is opened. Recording on a connection of its own would make the
    // later count one higher.
    const int before = clients();
    auto microphone = devices->microphone();
    ASSERT_TRUE(microphone);
    // Atomic because the tap may add to it on another thread while the test's thread reads it.
    std::atomic<size_t> frames{0};
    microphone->open();
    microphone->chooseSource("");
    const MicrophoneFormat format = microphone->hardwareFormat();
    EXPECT_GT(format.rate, 0);
    EXPECT_GT(format.channels, 0u);
    // The tap is in place before start(), so the first sound recorded already has somewhere to go.
    microphone->installTap(4096, [&](const float*, std::size_t count, unsigned) { frames += count; });
    microphone->start();
    EXPECT_TRUE(microphone->isRunning());
    // isRunning() only says that recording was started; a frame count above zero shows that sound
    // really arrives.
    ASSERT_TRUE(test::waitUntil([&] { return frames.load() > 0; }, 10s));
    EXPECT_EQ(clients(), before);
    microphone->stop();
    EXPECT_FALSE(microphone->isRunning());
}

// The listening thread waits the wave's longer pace only while every reader on the connection
// may be read that late; one quick reader among them, or none at all, keeps the quick pace.
TEST_F(AudioDevicesPulseTest, TheListeningPaceIsPatientOnlyWhileEveryStreamIs) {
    constexpr auto quick = ListeningConnection::pace;
    constexpr auto patient = ListeningConnection::slowestPace;
    // If the two paces were equal, every step below would pass whatever the connection chose.
    static_assert(patient > quick);
    ListeningConnection connection;
    ASSERT_TRUE(connection.usable()) << connection.failure();
    // With no reader at all the pace is the quick one, the same state the last step must come back
    // to.
    EXPECT_EQ(connection.currentPace(), quick);
    struct Step {
        const char* what;
        bool opens;
        bool late;  // which reader: the wave's, read late, or a quick one
        std::chrono::milliseconds pace;
    };
    // The steps build on each other, so their order matters. Late and quick readers open run 1 and
    // 0, 1 and 1, 2 and 1, 2 and 0, 1 and 0, then 0 and 0. The pace is patient just where the
    // quick count is zero and the late count is not: after steps one, four and five.
    const Step steps[] = {
        {"the wave opens", true, true, patient},         {"a quick reader opens", true, false, quick},
        {"a second wave opens", true, true, quick},      {"the quick reader closes", false, false, patient},
        {"the first wave closes", false, true, patient}, {"the second wave closes", false, true, quick}};
    std::vector<int> lateReaders;
    std::vector<int> quickReaders;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        auto& readers = step.late ? lateReaders : quickReaders;
        if (step.opens) {
            // A reader states how late it may be read. Zero stands for the quick reader here, and
            // the connection has to follow the most demanding one.
            readers.push_back(connection.addReader(step.late ? patient : std::chrono::milliseconds(0)));
        } else {
            // The oldest reader of its kind is closed first. With two waves open, this is what
            // makes "the first wave closes" close the first and leave the second.
            connection.removeReader(readers.front());
            readers.erase(readers.begin());
        }
        EXPECT_EQ(connection.currentPace(), step.pace);
    }
}

TEST_F(AudioDevicesPulseTest, VolumeAndMuteOfTheDefaultOutput) {
    int heard = 0;
    devices->observeVolumes([&] { ++heard; });
    std::optional<bool> answer;
    // 1.7 lies above full volume. The request still succeeds, and the level that ends up on the
    // output is 1.
    devices->setOutputVolume(1.7f, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    ASSERT_TRUE(test::waitUntil([&] { return devices->outputVolume() == 1.0f; })) << "a level above 1 is 1";

    ask({"set-sink-volume", "null", "30%"});
    // The optional is tested before it is read, as there may be no volume to report. The tolerance
    // allows for PulseAudio keeping volumes as whole steps of 65536 to full volume, so 30% is not
    // exactly 0.3.
    ASSERT_TRUE(
        test::waitUntil([&] { return devices->outputVolume() && std::fabs(*devices->outputVolume() - 0.3f) < 0.01f; }));
    EXPECT_GT(heard, 0);

    // Keeping the balance: the louder channel becomes the level.
    ask({"set-sink-volume", "null", "40%", "20%"});
    // The channels stand at 40% and 20%, and the level reported is the greater, 0.4, not the mean
    // of 0.3.
    ASSERT_TRUE(
        test::waitUntil([&] { return devices->outputVolume() && std::fabs(*devices->outputVolume() - 0.4f) < 0.01f; }));
    // Going from 0.4 to 0.8 doubles the level, so both channels double: 40% becomes 80% and 20%
    // becomes 40%. Setting both to 80% would lose the balance, which the two checks on pactl's
    // text would catch.
    devices->setOutputVolume(0.8f);
    ASSERT_TRUE(
        test::waitUntil([&] { return devices->outputVolume() && std::fabs(*devices->outputVolume() - 0.8f) < 0.01f; }));
    // pactl prints all channels on the first line of its answer, so the one line that ask() keeps
    // is enough to find both percentages.
    EXPECT_NE(ask({"get-sink-volume", "null"}).find("/  80% /"), std::string::npos) << ask({"get-sink-volume", "null"});
    EXPECT_NE(ask({"get-sink-volume", "null"}).find("/  40% /"), std::string::npos);

    EXPECT_TRUE(devices->canMuteOutput());
    // Mute is tried in both directions: set through the layer and read with pactl, then cleared
    // with pactl and read through the layer.
    devices->setOutputMuted(true);
    ASSERT_TRUE(test::waitUntil([&] { return devices->isOutputMuted(); }));
    EXPECT_EQ(ask({"get-sink-mute", "null"}), "Mute: yes");
    ask({"set-sink-mute", "null", "0"});
    ASSERT_TRUE(test::waitUntil([&] { return !devices->isOutputMuted(); }));
}

TEST_F(AudioDevicesPulseTest, PlayingStreamsTheirVolumeAndTheirSound) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 60, 0.5);
    auto player = server.play(tone);
    std::optional<AudioStream> stream;
    // The assignment inside the condition keeps the stream that ended the wait, so the index and
    // volumes used below belong to the very stream that was seen running.
    ASSERT_TRUE(test::waitUntil([&] { return (stream = runningStreamOf(player.pid())).has_value(); }));
    EXPECT_EQ(stream->outputUID, "null");
    EXPECT_EQ(levelOfChannels(stream->channelVolumes), 1.0f);
    // The player's own claim checks out against the process table; a stream that is gone has none.
    EXPECT_EQ(devices->checkedProcess(stream->index), player.pid());
    // An index far beyond those this small server has handed out stands for a stream that does not
    // exist.
    EXPECT_EQ(devices->checkedProcess(stream->index + 1000), std::nullopt);

    // Its sound, heard on the second connection as it plays: the tone's level at full volume, and
    // far less once the stream's volume is lowered.
    auto state = std::make_shared<RenderState>(1.0f);
    auto monitor = devices->monitor(stream->index, state);
    ASSERT_TRUE(monitor);
    // The callback count shows that sound keeps coming, and the peak that it is the tone and not
    // the silence of an idle monitor.
    ASSERT_TRUE(test::waitUntil([&] { return state->callbacks.load() > 3 && state->peak() > 0.3f; }, 10s))
        << state->shape();
    EXPECT_EQ(state->destinationBuffers.load(), 1u);

    std::optional<bool> answer;
    devices->setStreamVolume(stream->index, channelsAtLevel(stream->channelVolumes, 0.4f),
                             [&](bool ok) { answer = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    auto listing = server.pactl({"list", "sink-inputs"});
    EXPECT_NE(listing.out.find("/  40% /"), std::string::npos) << listing.out;
    // Read only after the new volume is confirmed. Waiting for more than three further callbacks
    // keeps pieces recorded at the old volume from deciding the result.
    const uint64_t before = state->callbacks.load();
    // PulseAudio's volume scale is cubic, so a level of 0.4 multiplies samples by 0.4 * 0.4 * 0.4
    // = 0.064. Even a full-scale tone then peaks at 0.064, under the 0.1 limit, while a peak of
    // 0.3 becomes about 0.019, well over 0.001. The lower limit keeps plain silence from passing.
    ASSERT_TRUE(test::waitUntil([&] {
        return state->callbacks.load() > before + 3 && state->peak() > 0.001f && state->peak() < 0.1f;
    })) << state->shape();
    monitor.reset();

    player.stop();
    ASSERT_TRUE(test::waitUntil([&] {
        // Held in a local so that begin and end belong to the same list.
        const auto streams = devices->streams();
        return std::none_of(streams.begin(), streams.end(),
                            [&](const AudioStream& s) { return s.index == stream->index; });
    }));
    EXPECT_FALSE(devices->monitor(stream->index, state)) << "a gone stream cannot be heard";
}

// What a polled hearing hands over, and on which thread.
struct TakenSound final : AudioDevices::SampleReceiver {
    void prepare(double rate) override { preparedRate = rate; }
    double piece() const override { return 0.1; }
    void receive(const float* samples, std::size_t floats, unsigned) override {
        ++pieces;
        // Calls from a foreign thread are counted and not asserted here, so the test can report
        // them once, on its own thread.
        if (std::this_thread::get_id() != taker) ++elsewhere;
        for (std::size_t i = 0; i < floats; ++i) peak = std::max(peak, std::abs(samples[i]));
    }
    // Set when the object is made, so the thread that constructs it is the one expected to take
    // the sound. Construct it on the thread that will call take().
    std::thread::id taker = std::this_thread::get_id();
    double preparedRate = 0;
    int pieces = 0;
    int elsewhere = 0;
    float peak = 0;
};

int threadsOfThisProcess() {
    // Linux lists one directory per thread under /proc/self/task. The default-made iterator is the
    // end, so the distance is the number of threads.
    return static_cast<int>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// A stream heard by hand runs no thread of its own: nothing comes until it is taken, then all that
// came, on the taker's thread; once the stream is gone, a take says so.
TEST_F(AudioDevicesPulseTest, AStreamHeardByHandIsReadOnlyWhenTakenAndOnTheTakersThread) {
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 60, 0.5);
    auto player = server.play(tone);
    std::optional<AudioStream> stream;
    ASSERT_TRUE(test::waitUntil([&] { return (stream = runningStreamOf(player.pid())).has_value(); }));

    TakenSound sound;
    // Counted once the player is running and its stream is known, so that a difference afterwards
    // can only come from the hearing.
    const int threadsBefore = threadsOfThisProcess();
    AudioDevices::Hearing hearing = devices->hearPolled(stream->index, sound);
    ASSERT_EQ(hearing.failedStep, "") << hearing.error;
    ASSERT_TRUE(hearing.handle);
    // The polled pointer is the handle's own object and owns nothing: it must not be used once the
    // handle is gone.
    ASSERT_EQ(hearing.polled, hearing.handle.get());
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "a polled hearing started a thread";
    EXPECT_GT(hearing.rate, 0);
    EXPECT_EQ(sound.preparedRate, hearing.rate);
    EXPECT_NE(server.pactl({"list", "source-outputs"}).out.find("Corvane wave"), std::string::npos);

    // The server sends its pieces meanwhile; none reaches the receiver before a take.
    ASSERT_TRUE(test::waitUntil([&] {
        const std::string outputs = server.pactl({"list", "source-outputs"}).out;
        return outputs.find("Corvane wave") != std::string::npos && outputs.find("Corked: no") != std::string::npos;
    }));
    // The server shows the recording as running by now, so a count of zero means the pieces are
    // waiting and not that none were sent.
    EXPECT_EQ(sound.pieces, 0);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Each try takes what has come since the last one. The receiver adds up the pieces and
            // keeps the greatest peak, so the goal may be reached over several takes.
            EXPECT_TRUE(hearing.polled->take());
            return sound.pieces >= 3 && sound.peak > 0.3f;
        },
        10s))
        << sound.pieces << " pieces, peak " << sound.peak;
    EXPECT_EQ(sound.elsewhere, 0) << "pieces came on another thread";

    player.stop();
    // The end of the stream reaches this side some time after the player stops, so take() may
    // still succeed a few times before it reports the end.
    EXPECT_TRUE(test::waitUntil([&] { return !hearing.polled->take(); }, 10s)) << "the gone stream is still taken";
    // Dropping the handle ends the recording on the server, which the listing confirms. The
    // receiver was declared first and so outlives the hearing.
    hearing = {};
    EXPECT_TRUE(test::waitUntil([&] {
        return server.pactl({"list", "source-outputs"}).out.find("Corvane wave") == std::string::npos;
    }));

    // A stream that is not there is not heard.
    const AudioDevices::Hearing none = devices->hearPolled(stream->index, sound);
    // A failure is told by the name of the step that failed, with neither a handle nor a polled
    // pointer to use by mistake.
    EXPECT_EQ(none.failedStep, "pa_stream_connect_record");
    EXPECT_FALSE(none.handle);
    EXPECT_EQ(none.polled, nullptr);
}

TEST_F(AudioDevicesPulseTest, RecordingStreamsWithTheirProcessAndSource) {
    int told = 0;
    devices->observeRecordingStreams([&] { ++told; });
    // parecord records from the microphone, then a second one from the speakers' monitor.
    auto recorder = test::ChildProcess::start("parecord", {"--device=source.null", "/dev/null"},
                                              {.environment = {{"PULSE_SERVER", server.address()}},
                                               .output = test::ChildOutput::discard,
                                               .errors = test::ChildOutput::discard});
    auto listener = test::ChildProcess::start("parecord", {"--device=null.monitor", "/dev/null"},
                                              {.environment = {{"PULSE_SERVER", server.address()}},
                                               .output = test::ChildOutput::discard,
                                               .errors = test::ChildOutput::discard});
    // Looks the stream up afresh on each call and returns a copy, so what is kept in mic below
    // stays readable after the recorder's stream has gone.
    const auto find = [&](pid_t pid) -> std::optional<RecordingStream> {
        for (const auto& s : devices->recordingStreams())
            if (s.pid == pid) return s;
        return std::nullopt;
    };
    // Both must be listed at the same time, since the two processes connect in no fixed order.
    ASSERT_TRUE(test::waitUntil([&] { return find(recorder.pid()) && find(listener.pid()); }, 10s));
    EXPECT_GT(told, 0);
    const auto mic = *find(recorder.pid());
    EXPECT_EQ(mic.sourceName, "source.null");
    EXPECT_FALSE(mic.sourceIsMonitor);
    EXPECT_FALSE(mic.corked);
    const auto speakers = *find(listener.pid());
    EXPECT_EQ(speakers.sourceName, "null.monitor");
    EXPECT_TRUE(speakers.sourceIsMonitor);

    recorder.stop();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto list = devices->recordingStreams();
        return std::none_of(list.begin(), list.end(), [&](const RecordingStream& s) { return s.index == mic.index; });
    }));
    // Only the stopped recorder's stream may vanish; the other process is still recording.
    EXPECT_TRUE(find(listener.pid()));
}

TEST_F(AudioDevicesPulseTest, AServerThatStallsAfterTheFirstListsNeverHoldsTheMainThread) {
    // The fixture's devices connected straight to the server. They are dropped so that the
    // connections counted at the door are those of the new devices alone.
    devices.reset();
    test::HeldDoor door(home.root() / "door.sock", server.socket());
    ASSERT_TRUE(door.bound());
    home.setEnv("PULSE_SERVER", "unix:" + (home.root() / "door.sock").string());
    // Should the listening connection be made on the main thread after all, the door opens in the
    // end, so that the test fails on the loop that did not turn while it was held instead of
    // hanging. A passing run opens it itself, long before.
    test::StallGuard guard(30s, [&] { door.release(); });
    // The main thread's turns while the door holds the listening connection.
    test::LoopPulse pulse([&door] { return door.holding(); });
    // Made last: the door, the address, the guard and the pulse must all be in place before the
    // first connection, or the stall could begin unobserved.
    devices = AudioDevices::pulseAudio();
    // The lists come on the first connection; the listening connection, the second, is held.
    const bool ready = test::waitUntil([&] { return devices->isReady(); }, 10s);
    // Two accepted connections mean the second has reached the door and is waiting there, so the
    // turns counted next are made during the stall.
    const bool held = test::waitUntil([&] { return door.accepted() >= 2; }, 10s);
    const bool turned = test::waitUntil([&] { return pulse.ticks >= 25; }, 5s);
    // Read before the release below, after which holding() is false in any case.
    const bool stillHeld = door.holding();
    guard.end();
    door.release();
    // The results were gathered first and are checked only now, with the door open. A fatal check
    // during the stall would leave the test with a connection still held.
    EXPECT_TRUE(ready);
    EXPECT_TRUE(held) << door.accepted();
    EXPECT_TRUE(turned) << "the main thread waited for the listening connection: " << pulse.ticks
                        << " turns while it was held";
    EXPECT_TRUE(stillHeld) << "the door opened before the test was done";
    EXPECT_FALSE(devices->outputs().empty());

    // Once the server answers again, a stream is heard on the listening connection.
    const auto tone = home.root() / "tone.wav";
    test::PrivateSoundServer::writeTone(tone, 30, 0.5);
    auto player = server.play(tone);
    std::optional<AudioStream> stream;
    ASSERT_TRUE(test::waitUntil([&] { return (stream = runningStreamOf(player.pid())).has_value(); }));
    auto state = std::make_shared<RenderState>(1.0f);
    auto monitor = devices->monitor(stream->index, state);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(test::waitUntil([&] { return state->callbacks.load() > 3; }, 10s)) << state->shape();
    // The monitor and the devices are closed by hand because the door is a local: it goes at the
    // end of this body, before the fixture's members, and their connections run through it.
    monitor.reset();
    devices.reset();
}

TEST(StreamIdentityTests, ClaimedProcessMustCheckOut) {
    const pid_t self = ::getpid();
    // Read from the process table, so the cases hold whatever the test program is called.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    struct Case {
        const char* name;
        std::optional<pid_t> verified;
        std::optional<pid_t> claimed;
        std::string binary;
        uid_t uid;
        std::optional<pid_t> want;
    };
    // From the second case on there is no verified process, so the claim has to stand alone. The
    // two accepted claims match in process, program and user; the others each break or omit
    // something. The first case shows that a verified process is taken even when the program named
    // does not fit.
    const std::vector<Case> cases{
        {"verified wins", 4242, self, "other", ::getuid(), 4242},
        {"own process and program", std::nullopt, self, program, ::getuid(), self},
        {"binary given as a path", std::nullopt, self, "/usr/bin/" + program, ::getuid(), self},
        {"another program", std::nullopt, self, "zoom", ::getuid(), std::nullopt},
        {"another user", std::nullopt, self, program, ::getuid() + 1, std::nullopt},
        {"no binary", std::nullopt, self, "", ::getuid(), std::nullopt},
        {"no process", std::nullopt, std::nullopt, program, ::getuid(), std::nullopt},
        {"init claimed", std::nullopt, 1, "systemd", 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkedStreamProcess(c.verified, c.claimed, c.binary, c.uid), c.want) << c.name;

    // A process that has exited names nothing, whatever it claimed to run.
    auto child = test::ChildProcess::start("true", {}, {});
    // The number is kept before waiting. An exited child that has not been waited for still has
    // its entry in the process table, so the check comes after the wait.
    const pid_t gone = child.pid();
    child.wait(std::chrono::seconds(5));
    EXPECT_EQ(checkedStreamProcess(std::nullopt, gone, "true", ::getuid()), std::nullopt);
}

}  // namespace
}  // namespace corvane
