// The track on real PocketSphinx, hearing flite speak into a virtual microphone of a private
// PulseAudio server, recorded as a call side is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/CaptureBuffer.hpp"
#include "CorvaneApp/Meetings/CallAudio/MeetingInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"
#include "CorvaneApp/Meetings/Transcription/MeetingTrack.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Speech/PocketSphinxEngine.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using CallLanguageFollow::Module;

// The drain worker converts captured audio to this format before pushing it. The format given to
// side->begin() has the same rate and channel count, so change the two together.
const AnalyzerFormat kVoice16k{16000, 1, AnalyzerFormat::Sample::float32};
constexpr double kOffset = 12.0;

const char* const kPassage =
    "Good morning and thank you all for joining the weekly planning call. The first topic is the new "
    "release, which is almost ready for testing. We still need two more people to review the changes "
    "before Friday. After that we will talk about the budget for the next quarter. Please send me your "
    "notes by the end of the day.";

// Splits on everything but letters and apostrophes, so case and punctuation don't count in the
// comparison: "Don't stop." gives "don't" and "stop".
std::vector<std::string> lowerWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise never be pushed when the text ends
    // in a letter.
    for (char c : text + " ") {
        // The cast is needed because isalpha and tolower are undefined for negative char values
        // other than EOF.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Length of the longest common subsequence, so missed or extra words cost only themselves and
// don't shift the rest. It keeps one row of the table: {the, first, topic} against {the, topic}
// leaves 0 1 1, then 0 1 1, then 0 1 2, giving 2. If either list is empty the result is 0.
size_t commonInOrder(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<size_t> row(b.size() + 1, 0);
    for (const auto& x : a) {
        size_t diagonal = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            // Saved before the cell is overwritten, since the next column needs the previous row's
            // value. Using the new value would let one word match twice: {the} against {the, the}
            // would give 2.
            const size_t above = row[j + 1];
            row[j + 1] = x == b[j] ? diagonal + 1 : std::max(row[j + 1], row[j]);
            diagonal = above;
        }
    }
    return row.back();
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// An input recorded on the listening thread and drained into 16 kHz buffers every 0.1 s, as a
// call side's microphone is.
class VirtualMicrophone final : public AudioDevices::SampleReceiver {
public:
    // Samples may arrive as soon as record() is called; buffer_ is already constructed by then.
    // rate_ is set before the worker starts, because the worker reads it. Without a handle no
    // worker is made, and recording() is false.
    VirtualMicrophone(AudioDevices& devices, const std::string& source) {
        auto hearing = devices.record(source, *this);
        handle_ = std::move(hearing.handle);
        rate_ = hearing.rate;
        if (handle_)
            drain_ = std::make_unique<AudioWorker>(Clock::steady(), [this](AudioWorker& self) {
                // Lives outside the loop so that successive batches share one converter.
                std::optional<RateConverter> converter;
                std::vector<float> batch;
                while (self.wait(0.1)) {
                    buffer_.take(batch);
                    if (auto input = RateConverter::convert(batch, rate_, converter, kVoice16k)) stream.push(*input);
                }
                // Runs on the worker after its last push, so nothing follows the end of the
                // stream. Samples that came in after the last take() are not pushed.
                stream.finish();
            });
    }
    // The worker goes first, then the recording, both while the buffer and stream they use still
    // exist.
    ~VirtualMicrophone() override {
        drain_.reset();
        handle_.reset();
    }
    bool recording() const { return handle_ != nullptr; }
    // Only stores the samples; conversion is left to the worker, so the capturing thread isn't
    // held up by it.
    void receive(const float* samples, std::size_t floats, unsigned channels) override {
        buffer_.write(samples, floats, channels);
    }

    AnalyzerStream stream;

private:
    CaptureBuffer buffer_{192000 * 8};
    double rate_ = 0;
    std::unique_ptr<AudioDevices::Monitor> handle_;
    std::unique_ptr<AudioWorker> drain_;
};

// Sound travels from the flite file through paplay into vmic_sink, out of its monitor as the
// source vmic, then through VirtualMicrophone and MeetingInput to the track. The track's callbacks
// append to plain vectors without a lock, which the tests read between waits.
class MeetingTrackPulseTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (!server.start()) FAIL() << server.why();
        // Must come before the PulseAudio client is created, so that it connects to the private
        // server.
        home.setEnv("PULSE_SERVER", server.address());
        // The order matters: the second module's master is the monitor of the sink made by the
        // first.
        for (const std::vector<std::string>& module :
             {std::vector<std::string>{"load-module", "module-null-sink", "sink_name=vmic_sink"},
              {"load-module", "module-remap-source", "master=vmic_sink.monitor", "source_name=vmic"}}) {
            const auto run = server.pactl(module);
            ASSERT_EQ(run.exitStatus, 0) << module[1] << ": " << run.err;
        }
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
        voice = home.root() / "passage.wav";
        const auto made = test::ChildProcess::run("flite", {"-voice", "slt", "-t", kPassage, "-o", voice.string()});
        ASSERT_EQ(made.exitStatus, 0) << made.err;
        microphone = std::make_unique<VirtualMicrophone>(*devices, "vmic");
        ASSERT_TRUE(microphone->recording());
        // The tee's clock starts at the microphone's first buffer, about now.
        zero = now();
        input = std::make_unique<MeetingInput>(Clock::steady());
        input->feed(microphone->stream);
        engine = std::make_shared<PocketSphinxEngine>();
        side = std::make_unique<MeetingTrack>(
            MeetingSpeaker::me, CallListeners::current(*engine), [](const std::string&) { return true; },
            std::vector<std::string>{}, [this](const std::string& line) { log.push_back(line); },
            [this](const MeetingTrack::Event& event) {
                // Notes how many hearings came before the first line, once only; later lines leave
                // it alone.
                if (std::holds_alternative<MeetingSegment>(event) && !firstLineHearings)
                    firstLineHearings = hearing.size();
                events.push_back(event);
            },
            engine, TextLanguageReader{});
        // Set before begin() so that no early hearing is missed.
        side->setOnHearing(
            [this](const std::vector<MeetingSegment>&, const std::string& text) { hearing.push_back(text); });
        side->begin({{"en_US", Module::speech}}, {16000, 1}, kOffset, input->output());
    }

    // Also runs when SetUp stopped early, hence the null checks. The track goes first, as its
    // callbacks write into this fixture and it reads from the input; the input is closed before
    // the microphone that owns its stream. The fixture's own engine pointer then lets the decoder
    // count be watched down to zero.
    void TearDown() override {
        side.reset();
        if (input) input->close();
        microphone.reset();
        if (engine) {
            EXPECT_TRUE(test::waitUntil([&] { return engine->liveDecoders() == 0; }, 10s));
        }
    }

    void play() {
        // Taken before paplay starts, and playedTo after it has exited, so the speech lies between
        // the two.
        playedFrom = now() - zero;
        speaker = test::ChildProcess::start("paplay", {"--client-name=Speaker", "-d", "vmic_sink", voice.string()},
                                            {.environment = {{"PULSE_SERVER", server.address()}},
                                             .output = test::ChildOutput::discard,
                                             .errors = test::ChildOutput::discard});
    }
    void waitPlayed() {
        ASSERT_TRUE(test::waitUntil([&] { return speaker.finished(); }, 60s));
        ASSERT_EQ(speaker.exitCode(), 0);
        playedTo = now() - zero;
    }

    std::vector<MeetingSegment> lines() const {
        std::vector<MeetingSegment> out;
        for (const auto& event : events)
            if (auto line = std::get_if<MeetingSegment>(&event)) out.push_back(*line);
        return out;
    }
    bool logged(std::string_view part) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& line) { return line.find(part) != std::string::npos; });
    }

    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
    std::filesystem::path voice;
    std::unique_ptr<VirtualMicrophone> microphone;
    std::unique_ptr<MeetingInput> input;
    std::shared_ptr<PocketSphinxEngine> engine;
    std::unique_ptr<MeetingTrack> side;
    test::ChildProcess speaker;
    double zero = 0;
    double playedFrom = 0;
    double playedTo = 0;
    std::vector<MeetingTrack::Event> events;
    std::vector<std::string> log;
    std::vector<std::string> hearing;
    std::optional<size_t> firstLineHearings;
};

TEST_F(MeetingTrackPulseTest, APassageSpokenIntoTheMicrophoneBecomesLinesInCallTime) {
    play();
    waitPlayed();
    bool done = false;
    // Marks where the hearings from finishing begin; the checks at the end look only past this
    // point.
    const size_t before = hearing.size();
    side->finish(15s, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 20s));
    EXPECT_FALSE(logged("TIMED OUT"));
    EXPECT_FALSE(logged("language"));

    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), MeetingTrack::Event(MeetingTrack::Listening{kOffset, "en_US"}));
    const auto heard = lines();
    ASSERT_FALSE(heard.empty());
    std::string all;
    for (const auto& line : heard) {
        // The space keeps the last word of one line apart from the first of the next.
        all += line.text + " ";
        EXPECT_LT(line.start, line.end) << line.text;
        // Half a second of slack at each end: played from 0.3 to 18.0 s, lines must lie within
        // 11.8 and 30.5 s.
        EXPECT_GE(line.start, kOffset + playedFrom - 0.5) << line.text;
        EXPECT_LE(line.end, kOffset + playedTo + 0.5) << line.text;
        ASSERT_FALSE(line.text.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line.text.front()))) << line.text;
    }
    const auto said = lowerWords(kPassage);
    const auto common = commonInOrder(said, lowerWords(all));
    std::printf("track: %zu of %zu words in order in %zu lines, played %.2f–%.2f s\n", common, said.size(),
                heard.size(), playedFrom, playedTo);
    RecordProperty("wordsInOrder", std::to_string(common) + "/" + std::to_string(said.size()));
    // The passage has 60 words, so at least 48 must be heard in order.
    EXPECT_GE(static_cast<double>(common), 0.8 * static_cast<double>(said.size())) << all;

    // Some non-empty text must have been heard before the first line was sent, not just alongside
    // it.
    ASSERT_TRUE(firstLineHearings);
    EXPECT_TRUE(std::any_of(hearing.begin(), hearing.begin() + static_cast<ptrdiff_t>(*firstLineHearings),
                            [](const auto& text) { return !text.empty(); }));
    // What is heard while settling may still change; nothing heard is told once, at the end.
    ASSERT_GT(hearing.size(), before);
    // Together with the next check, this means the empty hearing comes exactly once, as the last
    // one.
    EXPECT_EQ(std::count(hearing.begin() + static_cast<ptrdiff_t>(before), hearing.end(), ""), 1);
    EXPECT_EQ(hearing.back(), "");
}

TEST_F(MeetingTrackPulseTest, AbandoningMidSpeechSendsNothingMoreAndEndsEveryDecoder) {
    play();
    ASSERT_TRUE(test::waitUntil([&] { return !hearing.empty() && !hearing.back().empty(); }, 20s));
    // Confirms that the passage is still playing, so the track really is abandoned in mid-speech.
    ASSERT_TRUE(speaker.running());
    const auto sent = events.size();
    const auto heard = hearing.size();
    bool done = false;
    side->abandon([&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done && engine->liveDecoders() == 0; }, 10s));
    // The rest of the passage plays into the microphone after the track has been abandoned, giving
    // any stray event or hearing time to show up in the counts below.
    waitPlayed();
    EXPECT_EQ(events.size(), sent);
    EXPECT_EQ(hearing.size(), heard);
}

}  // namespace
}  // namespace corvane
