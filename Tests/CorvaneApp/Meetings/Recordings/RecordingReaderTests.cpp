/*
 * Runs a real RecordingReader on short generated files and checks its outcome (saved, failed or
 * stopped), the folder it leaves and the lines it logs. ScriptedTrack plays the speech engine: a
 * timer drains the reader's input, sound becomes segments through the event callback, and a Seen
 * shared with the test both steers it and records what reached it. The fixture's services play the
 * speech set-up, the respelling and the notes writer. A test sets what it needs before the reading
 * gets to that step, then runs the event loop until a condition holds.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <filesystem>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingEvents.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"
#include "CorvaneApp/Meetings/Voices/VoiceEvents.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Reader = RecordingReader;

// The transcription as the tests play it: every whole second of sound heard becomes a line
// "second N", its copy for the voices carries the same sound, and how far it lags is set by hand.
// With a pace it is an engine that decodes slower than it is fed: it takes every input into a
// queue of its own at once and hears `pace` seconds of sound per second; `stuckAt` makes it stop
// hearing there, as a hung engine would.
class ScriptedTrack final : public Reader::Track {
public:
    // Held by shared pointer, so a test can still look at it once the reader has let go of its
    // track. The test sets behind, pace, stuckAt and loudOnly; the other fields record what
    // happened.
    struct Seen {
        int64_t buffers = 0;
        double seconds = 0;  // heard
        bool begun = false;
        bool finished = false;
        bool abandoned = false;
        bool stoppedWaiting = false;
        std::vector<std::string> vocabulary;
        // Added to whatever the queue holds, so a test can feign a backlog without any sound
        // waiting.
        double behind = 0;
        // Without a pace, sound is heard as soon as it is taken and the queue stays empty.
        std::optional<double> pace;
        std::optional<double> stuckAt;
        double mostBehind = 0;  // the most it was ever behind, as the reader asked
        int64_t looks = 0;      // how often the reader asked how far behind it is
        int64_t takes = 0;      // how often the track took what waited in its input
        // Hears as an engine does: one line for the whole sound where any of it is loud, none for silence.
        bool loudOnly = false;
    };

    ScriptedTrack(std::shared_ptr<Seen> seen, Reader::OnEvent onEvent) : seen_(std::move(seen)), onEvent_(onEvent) {}
    void begin(const Reader::Speech& speech, double, AnalyzerStream input) override {
        seen_->begun = true;
        input_ = input;
        // Names the first listener, so the speech given to this track must have at least one.
        onEvent_(CallTrack::Listening{0, speech.listeners.front().identifier});
        pump_ = std::make_unique<QTimer>();
        pump_->setInterval(5);
        QObject::connect(pump_.get(), &QTimer::timeout, [this] { take(); });
        pump_->start();
        // The clock starts with the pump, so that time before it earns no hearing.
        lastTick_ = std::chrono::steady_clock::now();
    }
    AnalyzerStream copy() override { return copy_; }
    // Being asked is itself recorded, which a const method can do because Seen is reached through
    // a pointer.
    double behind() const override {
        const double behind = seen_->behind + queuedSeconds();
        ++seen_->looks;
        seen_->mostBehind = std::max(seen_->mostBehind, behind);
        return behind;
    }
    // Ends at once if all was heard; otherwise done is kept, and a later tick of the pump calls
    // end() when the input is finished and the queue empty.
    void finish(std::function<void()> done) override {
        done_ = std::move(done);
        take();
    }
    // What is queued is dropped unheard. end() then answers a finish() already asked for with the
    // lines so far, and returns without effect if there was none.
    void stopWaiting() override {
        seen_->stoppedWaiting = true;
        queue_.clear();
        end();
    }
    // The pump goes first so that nothing more is heard, and the copy is finished so that its
    // reader isn't left waiting for sound. A done kept from finish() is not called.
    void abandon(std::function<void()> done) override {
        seen_->abandoned = true;
        pump_.reset();
        copy_.finish();
        QTimer::singleShot(0, done);
    }
    std::vector<std::string> languages() const override { return {"en_US"}; }
    std::vector<CallLanguageFollow::Timed> words() const override { return words_; }

private:
    double queuedSeconds() const {
        double total = 0;
        for (const auto& input : queue_) total += input.seconds();
        return total;
    }
    void take() {
        // Counted even when nothing waits, so a test can tell that a full look at the input has
        // gone by.
        ++seen_->takes;
        while (auto input = input_.tryPop()) {
            ++seen_->buffers;
            // With a pace, sound only changes queues here: the reader's input is drained at once
            // while the hearing lags. So buffers counts what was handed over, and seconds what was
            // heard.
            if (seen_->pace)
                queue_.push_back(*input);
            else
                hear(*input);
        }
        if (seen_->pace) {
            const auto now = std::chrono::steady_clock::now();
            // The allowance is how many seconds of sound may be heard by now. At a pace of 80 a
            // tick of 5 ms earns 0.4 s, so a buffer of 0.5 s is heard on the second tick and 0.3 s
            // is carried over.
            allowance_ += *seen_->pace * std::chrono::duration<double>(now - lastTick_).count();
            lastTick_ = now;
            while (!queue_.empty() && allowance_ >= queue_.front().seconds()) {
                // Checked before each buffer: with stuckAt at 6 and half-second buffers, hearing
                // stops somewhere from 6 to just under 6.5 s. The queue is left full, so behind()
                // keeps showing the backlog.
                if (seen_->stuckAt && seen_->seconds >= *seen_->stuckAt) {
                    allowance_ = 0;
                    break;
                }
                allowance_ -= queue_.front().seconds();
                hear(queue_.front());
                queue_.pop_front();
            }
            // An idle engine saves up no more than half a second. Otherwise sound that came after
            // a pause would be heard in one burst, faster than the pace.
            if (queue_.empty()) allowance_ = std::min(allowance_, 0.5);
        }
        // Both are needed: no more sound will come, and none is left unheard. Ticks may pass here
        // several times before finish() is called, so finishing the copy has to bear being
        // repeated.
        if (input_.isFinished() && queue_.empty()) {
            copy_.finish();
            if (done_) end();
        }
    }
    void hear(const AnalyzerInput& input) {
        double before = seen_->seconds;
        seen_->seconds += input.seconds();
        copy_.push(input);
        // No lines are made on the way in this mode. One buffer above 0.01 is enough to be
        // remembered, and end() makes the single line from that.
        if (seen_->loudOnly) {
            loud_ = loud_ || input.level() > 0.01F;
            return;
        }
        // A line is due when the whole seconds go up: from 1.5 to 2.0 s the floor goes from 1 to
        // 2, which gives "second 2" from 1 to 2. This counts on buffers of at most a second, as a
        // longer one could pass two whole seconds and give one line.
        if (std::floor(seen_->seconds) > std::floor(before)) {
            double n = std::floor(seen_->seconds);
            std::string text = "second " + std::to_string(static_cast<int>(n));
            words_.push_back({"second", n - 1, n - 0.5});
            onEvent_(MeetingSegment(MeetingSpeaker::them, n - 1, n, text));
        }
    }
    // Does nothing until finish() has given a done, and the exchange at the bottom empties it
    // again. So the ending runs once, though both take() and stopWaiting() can get here.
    void end() {
        if (!done_) return;
        // The last part of a second, which the resampler may leave a little short, is a line too.
        double said = std::floor(seen_->seconds);
        if (seen_->loudOnly) {
            if (loud_) onEvent_(MeetingSegment(MeetingSpeaker::them, 0, seen_->seconds, "a tone"));
        } else if (seen_->seconds - said > 0.5) {
            // With 2.98 s heard the remainder is 0.98, so "second 3" runs from 2 to 2.98. A
            // remainder of half a second or less gives no line.
            words_.push_back({"second", said, said + 0.5});
            onEvent_(MeetingSegment(MeetingSpeaker::them, said, seen_->seconds,
                                    "second " + std::to_string(static_cast<int>(said) + 1)));
        }
        seen_->finished = true;
        copy_.finish();
        // Possibly inside the pump's own tick: let go of it once that has returned.
        if (pump_) {
            pump_->stop();
            // release() also leaves pump_ empty, so the destructor doesn't delete the timer a
            // second time.
            pump_.release()->deleteLater();
        }
        QTimer::singleShot(0, std::exchange(done_, {}));
    }
    std::shared_ptr<Seen> seen_;
    Reader::OnEvent onEvent_;
    AnalyzerStream input_;
    AnalyzerStream copy_;
    std::unique_ptr<QTimer> pump_;
    std::deque<AnalyzerInput> queue_;
    double allowance_ = 0;
    bool loud_ = false;
    std::chrono::steady_clock::time_point lastTick_;
    std::function<void()> done_;
    std::vector<CallLanguageFollow::Timed> words_;
};

class RecordingReaderTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        root = home.root() / "Meetings";
        std::filesystem::create_directories(root);
        settings = DefaultsStore::inMemory();
        // Voices stay off except in the one test that switches them on before it makes its reader.
        settings->set("meetings.voices.enabled", false);
        seen = std::make_shared<ScriptedTrack::Seen>();
    }

    std::filesystem::path tone(const std::string& name, double seconds, int channels = 1) {
        auto path = home.root() / name;
        // The file's 22050 Hz differs from the 16000 Hz that the speech set-up asks for, so the
        // sound is resampled on its way to the track. That is why heard lengths are compared with
        // a tolerance.
        auto run = test::ChildProcess::run("sox", {"-n", "-r", "22050", "-c", std::to_string(channels), "-b", "16",
                                                   path.string(), "synth", std::to_string(seconds), "sine", "300"});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return path;
    }

    Reader::Services services() {
        Reader::Services s;
        s.speechSetup = [this](const Reader::Log&, std::function<void(std::optional<Reader::Speech>)> done) {
            // A refusal is answered inside the call, while speech is given on a later turn of the
            // event loop; the reader has to cope with both.
            if (!speech) return done(std::nullopt);
            Reader::Speech given;
            given.listeners = {{"en_US", CallLanguageFollow::Module::speech}};
            given.format = SpeechFormat{16000, 1};
            QTimer::singleShot(0, [done, given] { done(given); });
        };
        s.track = [this](const Reader::Speech&, std::vector<std::string> vocabulary, Reader::Log,
                         Reader::OnEvent onEvent) -> std::unique_ptr<Reader::Track> {
            seen->vocabulary = vocabulary;
            // The fixture's seen is looked up when the track is made, so a test with several cases
            // can put in a fresh one before each reading.
            return std::make_unique<ScriptedTrack>(seen, onEvent);
        };
        s.respell = [this](MeetingRecord& record, std::function<void()> done) {
            order.push_back("respell");
            // The prefix shows in the saved lines that they went through this step.
            for (auto& line : record.segments) line.text = "respelled " + line.text;
            // Runs after the lines were heard and before the transcript is saved, which is where
            // tests move, delete or block the call folder.
            if (onRespell) onRespell(record);
            done();
        };
        s.notesPage = [this](const MeetingRecord& record, std::function<void(Reader::Written)> done) {
            order.push_back("notes");
            if (holdNotes) {
                // The notes stay unwritten until stopNotes answers, which keeps the reading in its
                // notes stage for as long as a test needs.
                heldNotes = std::move(done);
                return;
            }
            Reader::Written written;
            written.page = "# Notes of " + std::to_string(record.segments.size()) + " lines\n";
            MeetingNotes notes;
            notes.setTitle("Weekly numbers");
            written.notes = notes;
            QTimer::singleShot(0, [done, written] { done(written); });
        };
        // The writer answers a stop as notes not written.
        s.stopNotes = [this] {
            ++notesStops;
            if (!heldNotes) return;
            Reader::Written written;
            written.page = "# Notes\n\nNo summary this time: the notes were stopped before they were written.\n";
            written.notWritten = "Notes were stopped before they were written.";
            // The exchange empties heldNotes, so a second stop can't answer the same request
            // twice.
            QTimer::singleShot(0, [done = std::exchange(heldNotes, {}), written] { done(written); });
        };
        s.saveNotes = [this](const std::string& page, const std::filesystem::path& folder) {
            if (notesFail) throw std::runtime_error("disk full");
            test::writeFile(folder / "Notes.md", page);
        };
        s.now = [] { return Date{1714644900}; };
        // Copied when the services are built, so a test that wants a shorter limit sets it before
        // calling reader().
        s.stalledAfter = stalledAfter;
        return s;
    }

    // The speed is a multiple of real time: at 40, three seconds of sound play in 0.075 s. The
    // lists filled by the callbacks are not cleared here, so a test with several readings clears
    // those that it judges as a whole.
    std::unique_ptr<Reader> reader(double speed = 40) {
        auto made = std::make_unique<Reader>(
            MeetingStore(root), speed, *settings, [this](const std::string& line) { log.push_back(line); }, services());
        made->onProgress = [this](const RecordingImport::Progress& p) { stages.push_back(p.stage); };
        made->onFolder = [this](const std::filesystem::path& folder, const MeetingRecord&) {
            folders.push_back(folder);
        };
        // Replaced, not added to: each call brings the list of lines as it stands.
        made->onLines = [this](const std::vector<MeetingSegment>& lines) { newest = lines; };
        return made;
    }

    Reader::Outcome read(Reader& r, const std::filesystem::path& file, std::optional<Date> startedAt = std::nullopt) {
        std::optional<Reader::Outcome> outcome;
        r.read(file, startedAt, [&](Reader::Outcome o) { outcome = std::move(o); });
        EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
        // The Stopped given after a time-out is only there to return something. The expectation
        // above has failed by then.
        return outcome ? *outcome : Reader::Outcome{Reader::Stopped{}};
    }

    // Counts the entries directly under the calls folder, so 0 means that a reading left nothing
    // behind there.
    size_t folderCount() const {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()));
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(log, event, details...);
    }

    std::filesystem::path root;
    std::unique_ptr<DefaultsStore> settings;
    std::shared_ptr<ScriptedTrack::Seen> seen;
    bool speech = true;
    bool notesFail = false;
    bool holdNotes = false;
    std::function<void(Reader::Written)> heldNotes;
    int notesStops = 0;
    // Starts at the reader's own limit; the stall test sets a fraction of a second instead.
    double stalledAfter = Reader::kStalledAfter;
    std::function<void(MeetingRecord&)> onRespell;
    std::vector<std::string> log;
    std::vector<std::string> order;
    std::vector<RecordingImport::Stage> stages;
    std::vector<std::filesystem::path> folders;
    std::vector<MeetingSegment> newest;
};

// A speed of enginePace or more is told as RecordingImport::speed; the other speeds tried, such as
// 12 and 1, are told as asked.
TEST(RecordingReaderPaceTest, AReadingAtTheEnginesPaceTellsItsTimeLeftAtTheUsualPaceFirst) {
    const struct {
        double asked, told;
    } cases[] = {{RecordingImport::enginePace, RecordingImport::speed},
                 {2 * RecordingImport::enginePace, RecordingImport::speed},
                 {RecordingImport::speed, RecordingImport::speed},
                 {12, 12},
                 {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(Reader::toldSpeed(c.asked), c.told);
    }
}

TEST_F(RecordingReaderTest, ARecordingBecomesASavedCallOfTheOtherSide) {
    // Two channels at 22050 Hz, so the reading goes through the mix to mono as well as the
    // resampling.
    auto file = tone("talk.wav", 3, 2);
    std::vector<std::string> words(150);
    for (size_t i = 0; i < words.size(); ++i) words[i] = "word" + std::to_string(i);
    settings->set("meetings.knownWords", words);
    auto r = reader();
    const Date start{1714644900};  // 2024-05-02 10:15 UTC
    auto outcome = read(*r, file, start);
    auto* saved = std::get_if<Reader::Saved>(&outcome);
    ASSERT_NE(saved, nullptr);

    using S = RecordingImport::Stage;
    // How many listening reports come depends on timing, so only the first three stages and the
    // last two are pinned down.
    ASSERT_GE(stages.size(), 5U);
    EXPECT_EQ(stages[0], S::opening);
    EXPECT_EQ(stages[1], S::opening);
    EXPECT_EQ(stages[2], S::listening);
    EXPECT_EQ(stages[stages.size() - 2], S::voices);
    EXPECT_EQ(stages.back(), S::notes);
    ASSERT_EQ(folders.size(), 1U);
    EXPECT_EQ(folders[0], saved->folder);
    // The first 16 characters are the start that was given, to the minute and with a dot in the
    // time. The rest of the name is left open.
    EXPECT_EQ(saved->folder.filename().string().substr(0, 16), "2024-05-02 10.15");

    EXPECT_EQ(seen->vocabulary.size(), 100U) << "at most the first hundred known words";
    EXPECT_EQ(seen->vocabulary.front(), "word0");
    EXPECT_NEAR(seen->seconds, 3, 0.05);
    // Three seconds in steps of 0.5 s make six buffers.
    EXPECT_EQ(seen->buffers, 6) << "half a second at a time";
    EXPECT_TRUE(seen->finished);
    EXPECT_FALSE(seen->abandoned);

    const MeetingRecord& record = saved->record;
    EXPECT_EQ(record.appId, OngoingCall::inPersonAppId);
    ASSERT_TRUE(record.endedAt);
    // The call ends at its start plus the length of the sound, not at the time when the reading
    // was over.
    EXPECT_NEAR(record.endedAt->secondsSince1970 - start.secondsSince1970, 3, 0.05);
    ASSERT_TRUE(record.recording);
    EXPECT_EQ(record.recording->fileName, "talk.wav");
    ASSERT_EQ(record.segments.size(), 3U);
    for (const auto& line : record.segments) {
        EXPECT_EQ(line.speaker, MeetingSpeaker::them);
        EXPECT_EQ(line.text.rfind("respelled second", 0), 0U);
        EXPECT_EQ(line.person, std::nullopt) << "no voices told apart";
    }
    // The last call to onLines carried all three lines, not just the newest one.
    EXPECT_EQ(newest.size(), 3U);
    EXPECT_EQ(order, (std::vector<std::string>{"respell", "notes"}));
    ASSERT_TRUE(saved->notes);

    // Loaded afresh from disk, so this checks what was written and not merely the record handed
    // back.
    auto stored = MeetingStore(root).loadRecord(saved->folder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->segments.size(), 3U);
    EXPECT_TRUE(stored->endedAt);
    EXPECT_EQ(stored->segments[0].text, "respelled second 1");
    EXPECT_EQ(test::readFile(saved->folder / "Notes.md"), "# Notes of 3 lines\n");
    // The mark that a folder is being read into must be gone once the call is saved.
    EXPECT_FALSE(std::filesystem::exists(saved->folder / ".reading"));

    // Whole seconds, where the date came from, and the speed asked for.
    EXPECT_EQ(log.front(), eventLine(RecordingEvent::opened, "3", "the caller", "40"));
    EXPECT_TRUE(logged(RecordingEvent::played, "3"));
    EXPECT_TRUE(logged(RecordingEvent::lines, "3"));
    EXPECT_TRUE(logged(RecordingEvent::notesSaved));
    EXPECT_FALSE(logged(RecordingEvent::voicesNumbered) || logged(VoiceEvent::plainFeature)) << "voices switched off";
}

TEST_F(RecordingReaderTest, TheDatingWordFollowsWhichDatesExist) {
    struct Case {
        bool given, recorded, modified;
        std::string word;
    } cases[] = {
        {true, true, true, "the caller"}, {false, true, true, "its own date"}, {false, false, true, "its last change"},
        {false, false, false, "now"},     {true, false, false, "the caller"},
    };
    // The first that exists wins: the start given by the caller, then the date in the file, then
    // its last change, and the present time when there is none.
    for (const auto& c : cases) EXPECT_EQ(Reader::datedFrom(c.given, c.recorded, c.modified), c.word);
}

TEST_F(RecordingReaderTest, WhatCannotBeHeardFailsAndLeavesNoFolder) {
    test::writeFile(home.root() / "notes.mp3", "not a sound\n");
    struct Case {
        std::filesystem::path file;
        bool speech;
        std::string sentence;
        RecordingEvent event;
        std::string detail;  // the first, where the event's line has one
    } cases[] = {
        {home.root() / "notes.mp3", true, RecordingImport::unreadable("notes.mp3"), RecordingEvent::notSound, "mp3"},
        {home.root() / "gone.m4a", true, RecordingImport::missing("gone.m4a"), RecordingEvent::fileMissing, ""},
        {tone("fine.wav", 2), false, "The speech model isn't installed for your language yet.", RecordingEvent::opened,
         "2"},
    };
    // The first two files can't be opened as sound. The third can, hence its opened event, and
    // fails for want of speech. In each case no track begins and no folder is left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        log.clear();
        speech = c.speech;
        auto r = reader();
        auto outcome = read(*r, c.file);
        auto* failed = std::get_if<Reader::Failed>(&outcome);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->sentence, c.sentence);
        EXPECT_TRUE(logged(c.event, c.detail));
        EXPECT_EQ(folderCount(), 0U);
        EXPECT_FALSE(seen->begun);
    }
}

// However short, a file that opens as sound is read and saved as a call; one in which nothing was
// heard says so, as a long silent one does.
TEST_F(RecordingReaderTest, AShortOrEmptyRecordingIsReadAndASilentOneSaysNothingWasHeard) {
    struct Case {
        const char* name;
        double seconds;
        bool loud;
    } cases[] = {
        {"empty.wav", 0, false}, {"tenth.wav", 0.1, false},      {"short.wav", 0.3, false},
        {"tone.wav", 0.3, true}, {"longer-tone.wav", 0.8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = home.root() / c.name;
        if (c.loud) {
            file = tone(c.name, c.seconds);
        } else {
            // Trimming sox's null input gives silence of that length. With 0 it is a wave file
            // that has a header and no samples.
            auto made = test::ChildProcess::run("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", file.string(),
                                                        "trim", "0", std::to_string(c.seconds)});
            ASSERT_EQ(made.exitStatus, 0) << made.err;
        }
        log.clear();
        seen = std::make_shared<ScriptedTrack::Seen>();
        // Lines by the second would miss sounds this short; in this mode a tone of 0.3 s still
        // gives one line.
        seen->loudOnly = true;
        auto r = reader();
        auto outcome = read(*r, file);
        auto* saved = std::get_if<Reader::Saved>(&outcome);
        ASSERT_NE(saved, nullptr) << (std::holds_alternative<Reader::Failed>(outcome)
                                          ? std::get<Reader::Failed>(outcome).sentence
                                          : std::string("stopped"));
        EXPECT_TRUE(seen->finished);
        EXPECT_NEAR(seen->seconds, c.seconds, 0.05);
        EXPECT_EQ(saved->record.segments.size(), c.loud ? 1U : 0U);
        // Short is not the same as cut: the file was read to its end, so no part is reported
        // missing.
        EXPECT_FALSE(saved->readInPart);
        EXPECT_FALSE(logged(RecordingEvent::noSound) || logged(RecordingEvent::notSound, "wav"));
        EXPECT_TRUE(logged(RecordingEvent::lines, c.loud ? "1" : "0"));
        auto stored = MeetingStore(root).loadRecord(saved->folder);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->segments.size(), c.loud ? 1U : 0U);
        EXPECT_TRUE(stored->endedAt);
        const auto ending = RecordingReplay::ending(outcome);
        const bool saysNothingHeard =
            std::find(ending.begin(), ending.end(), MeetingFiles::nothingHeardLine) != ending.end();
        EXPECT_EQ(saysNothingHeard, !c.loud);
        // Hearing nothing is not a failure: the status is 0 for the silent files too.
        EXPECT_EQ(RecordingReplay::status(outcome), 0);
    }
}

TEST_F(RecordingReaderTest, AStopWhilePlayingRemovesTheFolder) {
    auto file = tone("long.wav", 20);
    // Read at the sound's own pace, so that the stop, a moment after the second buffer, comes long
    // before half the sound was heard even when a loaded machine keeps the test waiting seconds.
    auto r = reader(1);
    std::optional<Reader::Outcome> outcome;
    r->read(file, std::nullopt, [&](Reader::Outcome o) { outcome = std::move(o); });
    // Two buffers are about one second of the twenty, so the track has begun and the folder
    // exists.
    ASSERT_TRUE(test::waitUntil([&] { return seen->buffers >= 2; }));
    ASSERT_EQ(folders.size(), 1U);
    // The folder is locked while it is read: a launch's clean-up leaves it alone.
    int other = ::open((folders[0] / ".reading").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // An flock belongs to the open file description, so a second open in the same process meets
    // the reader's lock just as another process would. LOCK_NB makes it fail instead of waiting.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    r->stop();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<Reader::Stopped>(*outcome));
    EXPECT_TRUE(seen->abandoned);
    EXPECT_LT(seen->seconds, 10);
    EXPECT_EQ(folderCount(), 0U);
    EXPECT_TRUE(logged(RecordingEvent::stoppedFolderRemoved));
    EXPECT_TRUE(order.empty()) << "nothing is respelled or written";
}

// Once the transcript is saved and only the notes are being written, a stop calls the notes off
// and keeps the call: it is saved with its transcript, its notes not written.
TEST_F(RecordingReaderTest, AStopWhileTheNotesAreWrittenKeepsTheCall) {
    holdNotes = true;
    auto file = tone("talk.wav", 2);
    auto r = reader();
    std::optional<Reader::Outcome> outcome;
    r->read(file, std::nullopt, [&](Reader::Outcome o) { outcome = std::move(o); });
    // The notes are asked for after the transcript is saved, so once this is set a stop can no
    // longer undo the call.
    ASSERT_TRUE(test::waitUntil([&] { return static_cast<bool>(heldNotes); }, std::chrono::seconds(20)));
    ASSERT_EQ(stages.back(), RecordingImport::Stage::notes);
    r->stop();
    EXPECT_EQ(notesStops, 1);
    // The stop went to the notes writer alone. The reader itself doesn't count as stopped, and its
    // outcome is Saved.
    EXPECT_FALSE(r->isStopped());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    const auto* saved = std::get_if<Reader::Saved>(&*outcome);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->notWritten);
    EXPECT_EQ(*saved->notWritten, "Notes were stopped before they were written.");
    ASSERT_EQ(folders.size(), 1U);
    EXPECT_TRUE(std::filesystem::exists(folders[0] / "Transcript.md"));
    // A notes file is still written; its page says why there is no summary.
    EXPECT_TRUE(std::filesystem::exists(folders[0] / "Notes.md"));
    EXPECT_TRUE(logged(RecordingEvent::notesStopped));
    // A stop once the reading ended stops nothing more.
    r->stop();
    EXPECT_EQ(notesStops, 1);
}

// The wait at the end has no limit of its own, so a stop pressed while the engine still hears
// ends it at once.
TEST_F(RecordingReaderTest, AStopWhileTheEngineStillHearsEndsTheWait) {
    auto file = tone("talk.wav", 20);
    // Heard at 200 s of sound a second, the engine gets stuck at 4 s almost at once. The 16 s or
    // so left over don't hold the player back, so the file plays out and the reader reaches its
    // final wait.
    seen->pace = 200;
    seen->stuckAt = 4;
    auto r = reader(1000);
    std::optional<Reader::Outcome> outcome;
    r->read(file, std::nullopt, [&](Reader::Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::waitUntil([&] { return logged(RecordingEvent::played, "20"); }));
    EXPECT_FALSE(outcome.has_value()) << "the engine is still far from the end";
    r->stop();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<Reader::Stopped>(*outcome));
    // At this point the track is told to stop waiting, so finish() is answered and the reader can
    // end.
    EXPECT_TRUE(seen->stoppedWaiting);
    EXPECT_EQ(folderCount(), 0U);
    EXPECT_FALSE(logged(RecordingEvent::transcriptionStalled)) << "a stop, not a stall";
}

TEST_F(RecordingReaderTest, AStopBeforeTheFolderLeavesNothing) {
    auto file = tone("talk.wav", 2);
    auto r = reader();
    // A stop given before read() is remembered, and the reading that follows ends as stopped.
    r->stop();
    auto outcome = read(*r, file);
    EXPECT_TRUE(std::holds_alternative<Reader::Stopped>(outcome));
    EXPECT_EQ(folderCount(), 0U);
    // Neither removal event is logged, because there was no folder to remove.
    EXPECT_FALSE(logged(RecordingEvent::stoppedFolderRemoved) || logged(RecordingEvent::stoppedRemoveFailed));
}

TEST_F(RecordingReaderTest, SaveFailuresKeepOnlyWhatIsWhole) {
    auto file = tone("talk.wav", 2);
    {
        SCOPED_TRACE("transcript");
        onRespell = [&](MeetingRecord&) {
            // The record can no longer be written where it goes.
            std::filesystem::remove(folders.back() / "meeting.json");
            // A folder with something in it can't be replaced by renaming a file over it, so the
            // save fails even for a user whom missing write permission wouldn't hold back.
            std::filesystem::create_directories(folders.back() / "meeting.json" / "in the way");
        };
        auto r = reader();
        auto outcome = read(*r, file);
        auto* failed = std::get_if<Reader::Failed>(&outcome);
        ASSERT_NE(failed, nullptr);
        EXPECT_EQ(failed->sentence, "Corvane couldn't save the notes in your Meetings folder.");
        EXPECT_TRUE(logged(RecordingEvent::transcriptSaveFailed));
        // Without its transcript the call isn't whole, so the folder goes too.
        EXPECT_EQ(folderCount(), 0U);
        // The line names the file from the calls folder on, never by the home folder's own path.
        const auto lines = test::eventLines(log, RecordingEvent::transcriptSaveFailed);
        EXPECT_FALSE(lines.empty());
        for (const auto& line : lines) {
            EXPECT_NE(line.find(" Meetings/" + folders.back().filename().string() + "/meeting.json"), std::string::npos)
                << line;
            EXPECT_EQ(line.find("~/Meetings"), std::string::npos) << line;
            EXPECT_EQ(line.find(home.root().string()), std::string::npos) << line;
        }
    }
    {
        SCOPED_TRACE("notes");
        // The hook of the first block would block this save as well, so it is taken out.
        onRespell = {};
        notesFail = true;
        auto r = reader();
        auto outcome = read(*r, file);
        ASSERT_TRUE(std::holds_alternative<Reader::Failed>(outcome));
        EXPECT_TRUE(logged(RecordingEvent::notesSaveFailed, "disk full"));
        // The transcript was saved before the notes were tried, so this folder stays although the
        // outcome is Failed. The first block's folder is gone, hence a count of one.
        ASSERT_EQ(folderCount(), 1U);
        EXPECT_TRUE(std::filesystem::exists(folders.back() / "meeting.json"));
        EXPECT_TRUE(std::filesystem::exists(folders.back() / "Transcript.md"));
    }
}

// The person renames or deletes the call folder while the recording is read into it: the lines
// heard so far are still saved, in a fresh folder.
TEST_F(RecordingReaderTest, LinesHeardOutliveTheirFolderGoingAway) {
    auto file = tone("talk.wav", 3);
    for (bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed" : "deleted");
        folders.clear();
        log.clear();
        // Clears what the round before left, so that the folder count at the end belongs to this
        // round alone.
        for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry);
        onRespell = [&](MeetingRecord&) {
            if (renamed)
                std::filesystem::rename(folders.back(), root / "Renamed by hand");
            else
                std::filesystem::remove_all(folders.back());
        };
        auto r = reader();
        auto outcome = read(*r, file);
        auto* saved = std::get_if<Reader::Saved>(&outcome);
        ASSERT_NE(saved, nullptr);
        EXPECT_TRUE(logged(RecordingEvent::folderWentAway));
        EXPECT_FALSE(logged(RecordingEvent::transcriptSaveFailed));
        // onFolder is called a second time for the fresh folder, and the outcome names that one.
        ASSERT_EQ(folders.size(), 2U);
        EXPECT_EQ(folders.back(), saved->folder);
        auto stored = MeetingStore(root).loadRecord(saved->folder);
        ASSERT_TRUE(stored);
        EXPECT_GE(stored->segments.size(), 3U) << "every second heard";
        EXPECT_EQ(stored->segments, saved->record.segments);
        EXPECT_TRUE(stored->endedAt);
        EXPECT_TRUE(std::filesystem::exists(saved->folder / "Transcript.md"));
        EXPECT_FALSE(std::filesystem::exists(saved->folder / ".reading"));
        // The folder renamed by hand is left where it is, next to the fresh one. After a deletion
        // only the fresh one remains.
        EXPECT_EQ(folderCount(), renamed ? 2U : 1U);
    }
}

// The file is cut while it is read: the call is saved as long as what was heard, and the person
// is told how much of the recording that is.
TEST_F(RecordingReaderTest, ARecordingCutWhileReadIsSavedAsThePartHeard) {
    auto file = tone("long.wav", 30);
    // At 4 times real time the 30 s take 7.5 s to play, so a cut after the second buffer comes
    // early in the file.
    auto r = reader(4);
    std::optional<Reader::Outcome> outcome;
    const Date start{1714644900};
    r->read(file, start, [&](Reader::Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::waitUntil([&] { return seen->buffers >= 2; }));
    // Cutting the file reaches a reader that already has it open. Deleting it wouldn't, as an open
    // file keeps its contents.
    std::filesystem::resize_file(file, 0);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
    auto* saved = std::get_if<Reader::Saved>(&*outcome);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->readInPart);
    const double heard = saved->record.recording->seconds;
    // Sound that was read ahead before the cut may still be heard, so the length is only known to
    // lie within a range.
    EXPECT_LT(heard, 15);
    EXPECT_GE(heard, 1);
    EXPECT_EQ(*saved->readInPart, RecordingImport::readInPart("long.wav", heard, 30));
    ASSERT_TRUE(saved->record.endedAt);
    // The end of the call follows the sound that was heard, not the 30 s the file had at first.
    EXPECT_NEAR(saved->record.endedAt->secondsSince1970 - start.secondsSince1970, heard, 0.01);
    auto stored = MeetingStore(root).loadRecord(saved->folder);
    ASSERT_TRUE(stored && stored->recording);
    EXPECT_EQ(stored->recording->seconds, heard);
    EXPECT_TRUE(logged(RecordingEvent::soundEnded));
}

TEST_F(RecordingReaderTest, ThePlayerWaitsWhileTheTranscriptionIsFarBehind) {
    auto file = tone("talk.wav", 3);
    seen->behind = 40;
    auto r = reader();
    std::optional<Reader::Outcome> outcome;
    r->read(file, std::nullopt, [&](Reader::Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::waitUntil([&] { return seen->begun; }));
    // The reader looks at the backlog again and again, each time finding it too far behind; then
    // the track takes from its input once more, so that whatever those looks let through is in.
    const int64_t looked = seen->looks;
    ASSERT_TRUE(test::waitUntil([&] { return seen->looks >= looked + 6; }));
    const int64_t took = seen->takes;
    ASSERT_TRUE(test::waitUntil([&] { return seen->takes > took; }));
    EXPECT_EQ(seen->buffers, 0) << "nothing more is handed on while it is 30 s behind";
    // With the backlog gone the reader goes on by itself. The six buffers at the end show that
    // waiting dropped nothing.
    seen->behind = 0;
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<Reader::Saved>(*outcome));
    EXPECT_EQ(seen->buffers, 6);
}

// The engine hears 80 s of sound a second while the reader is asked for 1000 times real time: the
// reader goes at the engine's pace, never more than its margin ahead, and waits at the end for as
// long as the engine still hears, so every second of the recording is in the transcript.
TEST_F(RecordingReaderTest, AnEngineSlowerThanTheSpeedAskedIsWaitedForAndNothingIsCut) {
    auto file = tone("long.wav", 40);
    // Forty seconds at this pace take half a second to hear, while at 1000 times real time they
    // would be handed over in 0.04 s.
    seen->pace = 80;
    auto r = reader(1000);
    auto outcome = read(*r, file);
    auto* saved = std::get_if<Reader::Saved>(&outcome);
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->readInPart);
    EXPECT_FALSE(seen->stoppedWaiting);
    // The two chunks allow for sound handed on after the reader last found itself within the
    // margin.
    EXPECT_LE(seen->mostBehind, Reader::kMostAhead + 2 * Reader::kChunk) << "paced on the engine's own queue";
    ASSERT_GE(saved->record.segments.size(), 39U);
    EXPECT_GE(saved->record.segments.back().end, 39.5) << "the last line is at the end of the sound";
    // The length kept is the file's own, so it is exact, unlike the sum of the resampled buffers.
    EXPECT_EQ(saved->record.recording->seconds, 40);
    EXPECT_FALSE(logged(RecordingEvent::transcriptionStalled));
}

// An engine that stops hearing partway: once it has heard nothing more for the stall limit, the
// reader stops waiting, saves what was heard, and says from which time the rest is missing.
TEST_F(RecordingReaderTest, ATranscriptionThatStopsHearingIsSavedAsCutAndSaysWhatWasLost) {
    struct Case {
        const char* name;
        double seconds;
        double stuckAt;
        bool whilePlaying;  // the engine's queue fills past the margin before the file ends
    } cases[] = {{"while finishing", 20, 6, false}, {"while playing", 60, 6, true}};
    // With 20 s some 14 s stay unheard, few enough for the file to play out, so the stall shows in
    // the final wait. With 60 s about 54 s would stay unheard, so the player is held back before
    // the end of the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen = std::make_shared<ScriptedTrack::Seen>();
        log.clear();
        seen->pace = 200;
        seen->stuckAt = c.stuckAt;
        stalledAfter = 0.4;
        auto file = tone(std::string(c.name) + ".wav", c.seconds);
        auto r = reader(1000);
        std::vector<RecordingImport::Progress> progress;
        // Takes the place of the callback set by reader(), which keeps the stages alone; here the
        // seconds heard matter too.
        r->onProgress = [&](const RecordingImport::Progress& p) { progress.push_back(p); };
        auto outcome = read(*r, file);
        auto* saved = std::get_if<Reader::Saved>(&outcome);
        ASSERT_NE(saved, nullptr);
        ASSERT_TRUE(saved->readInPart);
        EXPECT_TRUE(seen->stoppedWaiting);
        // While listening the progress shows what the engine heard, not what was handed to it.
        size_t listening = 0;
        for (const auto& p : progress)
            if (p.stage == RecordingImport::Stage::listening) {
                ++listening;
                // The margin of one second covers the last half-second buffer, which may go past
                // the point where the engine stuck.
                EXPECT_LE(p.heard, c.stuckAt + 1);
            }
        if (c.whilePlaying) {
            EXPECT_GE(listening, 2U) << "reported while waiting on the engine";
        }
        ASSERT_FALSE(saved->record.segments.empty());
        const double heard = saved->record.segments.back().end;
        EXPECT_GE(heard, c.stuckAt - 1);
        // Hearing ends between 6 and 6.5 s, so the last line may be the one for the sixth second
        // or a short rest after it.
        EXPECT_LT(heard, c.stuckAt + 1.5);
        EXPECT_TRUE(logged(RecordingEvent::transcriptionStalled));
        EXPECT_FALSE(logged(RecordingEvent::soundEnded)) << "the file itself was whole";
        const auto stalls = test::eventLines(log, RecordingEvent::transcriptionStalled);
        ASSERT_FALSE(stalls.empty());
        const std::string& lost = stalls.back();
        // Lost from 0:06 of 0:20: minutes and seconds of the recording.
        const auto places = test::eventDetails(lost, RecordingEvent::transcriptionStalled);
        ASSERT_TRUE(places && places->size() == 3u) << lost;
        const std::string& from = (*places)[1];
        ASSERT_TRUE(from.starts_with("0:")) << lost;
        // Takes the two digits after "0:", so "0:06" gives 6. This works because the stuck points
        // here lie within the first minute.
        const double lostFrom = std::stod(from.substr(2, 2));
        EXPECT_NEAR(lostFrom, c.stuckAt, 1.0) << lost;
        EXPECT_EQ((*places)[2], MeetingFiles::clock(c.seconds)) << lost;
        EXPECT_EQ(*saved->readInPart, RecordingImport::transcribedInPart(file.filename().string(), lostFrom, c.seconds))
            << "the time logged, to the second";
        const bool playedWhole = logged(RecordingEvent::played, std::to_string(static_cast<int>(c.seconds)));
        // The played event needs the whole file to have been handed over, which the waiting player
        // in the second case never gets to.
        EXPECT_EQ(playedWhole, !c.whilePlaying);
        // The call keeps the recording's length: the file was read whole, its transcript was not.
        EXPECT_EQ(saved->record.recording->seconds, c.seconds);
        auto stored = MeetingStore(root).loadRecord(saved->folder);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->segments.size(), saved->record.segments.size());
    }
}

TEST_F(RecordingReaderTest, VoicesAreToldApartWhenSwitchedOn) {
    // Set before reader() is called, as this test needs the step that the fixture switches off.
    settings->set("meetings.voices.enabled", true);
    auto file = tone("talk.wav", 3);
    auto r = reader();
    auto outcome = read(*r, file);
    ASSERT_TRUE(std::holds_alternative<Reader::Saved>(outcome));
    const auto numbered = test::eventLines(log, RecordingEvent::voicesNumbered);
    ASSERT_FALSE(numbered.empty());
    const std::string& line = numbered.back();
    // Only the form of the line is checked. The sound is a plain tone, so the number of people
    // found in it says nothing.
    EXPECT_NE(line.find(" people from "), std::string::npos) << line;
    EXPECT_NE(line.find("; model "), std::string::npos) << line;
    EXPECT_NE(line.find(", load "), std::string::npos) << line;
}

}  // namespace
}  // namespace corvane
