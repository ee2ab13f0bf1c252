/*
 * Drives a RecordingImporter with fakes behind it: a real reader whose speech set-up, track and
 * notes page are stubs, a counted keep-awake hold, and a file panel that answers with a preset
 * path. The hooks write into the fixture's counters and lists, and wire() adds the importer's own
 * callbacks to the same events list, so that list shows the order across both. A reading ends
 * through the Qt event loop, so a test starts one, checks the state at once, then waits until
 * isBusy() turns false. The last two tests call static helpers and start no reading.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// A track that hears nothing and finishes at once.
class SilentTrack final : public RecordingReader::Track {
public:
    void begin(const RecordingReader::Speech&, double, AnalyzerStream input) override { input_ = input; }
    AnalyzerStream copy() override { return {}; }
    // Nothing takes from the input that begin() stored, yet the lag is given as zero, so the
    // reader has no reason to hold sound back for this track.
    double behind() const override { return 0; }
    // Answering from a zero timer lets the caller return first; done then runs on a later turn of
    // the event loop.
    void finish(std::function<void()> done) override { QTimer::singleShot(0, done); }
    void stopWaiting() override {}
    void abandon(std::function<void()> done) override { QTimer::singleShot(0, done); }
    std::vector<std::string> languages() const override { return {}; }
    std::vector<CallLanguageFollow::Timed> words() const override { return {}; }

private:
    AnalyzerStream input_;
};

class RecordingImporterTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        // Timers and waits need a Qt application, so this comes before anything that starts a
        // reading.
        test::ensureApplication();
        settings = DefaultsStore::inMemory();
        // Telling voices apart would need the track's copy of the sound, and SilentTrack gives out
        // an empty stream for that.
        settings->set("meetings.voices.enabled", false);
        root = home.root() / "Meetings";
        std::filesystem::create_directories(root);
        wav = home.root() / "talk.wav";
        // Two seconds of a 300 Hz tone, 16 kHz mono. The assertion ends the test here when sox
        // fails, so that it isn't mistaken for an importer failure.
        auto run = test::ChildProcess::run(
            "sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", wav.string(), "synth", "2", "sine", "300"});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }

    // The hooks capture the fixture by pointer. Each test holds its importer as a local, so the
    // importer is gone before the fixture is.
    RecordingImporter::Hooks hooks() {
        RecordingImporter::Hooks h;
        h.reader = [this] {
            ++readers;
            RecordingReader::Services s;
            s.speechSetup = [this](const RecordingReader::Log&,
                                   std::function<void(std::optional<RecordingReader::Speech>)> done) {
                // The answer is stored as a callable so that a test can hold it back: with
                // holdSetup the reader waits until the test calls pendingSetup(). The speech flag
                // is read when the callable runs, not when it is stored.
                pendingSetup = [done, this] {
                    if (!speech) return done(std::nullopt);
                    RecordingReader::Speech given;
                    given.listeners = {{"en_US", CallLanguageFollow::Module::speech}};
                    done(given);
                };
                if (!holdSetup) pendingSetup();
            };
            s.track = [](const RecordingReader::Speech&, std::vector<std::string>, RecordingReader::Log,
                         RecordingReader::OnEvent) { return std::make_unique<SilentTrack>(); };
            s.notesPage = [](const MeetingRecord&, std::function<void(RecordingReader::Written)> done) {
                done(RecordingReader::Written{"# Notes\n", std::nullopt, std::nullopt});
            };
            s.saveNotes = [](const std::string& page, const std::filesystem::path& folder) {
                test::writeFile(folder / "Notes.md", page);
            };
            // At 20 times real time the two-second tone plays in about 0.1 s. The reader's lines
            // go to the same log as the importer's, so count() sees both.
            return std::make_unique<RecordingReader>(
                MeetingStore(root), 20, *settings, [this](const std::string& l) { log.push_back(l); }, s);
        };
        // Counted even when the hold then fails: holdCode is the result given back, 0 for a hold
        // that worked, and 7 is the id that release must be called with.
        h.holds.create = [this](KeepAwakeHolds::Kind kind, const std::string& name) {
            EXPECT_EQ(kind, KeepAwakeHolds::Kind::systemSleep);
            EXPECT_EQ(name, "Corvane \u2014 getting notes from a recording");
            ++held;
            return std::pair<int32_t, uint32_t>{holdCode, 7};
        };
        h.holds.release = [this](uint32_t id) {
            EXPECT_EQ(id, 7U);
            ++released;
            return 0;
        };
        h.log = [this](const std::string& line) { log.push_back(line); };
        h.tell = [this](const std::string& sentence) {
            events.push_back("tell");
            told.push_back(sentence);
        };
        h.askForFile = [this](std::function<void(std::optional<std::filesystem::path>)> answer) {
            ++panels;
            // Answers inside the call. An empty chosen plays a panel that was cancelled.
            answer(chosen);
        };
        return h;
    }

    // Each callback notes whether the importer was still busy when it ran, so the events show on
    // which side of the reading's end it fell. The importer is captured by reference and must
    // outlive its callbacks.
    void wire(RecordingImporter& importer) {
        importer.onFolder = [this](const std::filesystem::path&) { events.push_back("folder"); };
        importer.onSaved = [this, &importer](const std::filesystem::path&, const MeetingRecord&,
                                             const std::optional<MeetingNotes>&, const std::optional<std::string>&) {
            events.push_back(importer.isBusy() ? "saved while reading" : "saved");
        };
        importer.onEnded = [this, &importer] { events.push_back(importer.isBusy() ? "ended while reading" : "ended"); };
    }

    // Counts whole lines that are equal to the text, not lines that contain it.
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

    std::unique_ptr<DefaultsStore> settings;
    std::filesystem::path root;
    std::filesystem::path wav;
    std::optional<std::filesystem::path> chosen;
    bool speech = true;
    bool holdSetup = false;
    // Empty until the reader asks for its speech, so a test can also wait on it to know that this
    // step was reached.
    std::function<void()> pendingSetup;
    int32_t holdCode = 0;
    int readers = 0, held = 0, released = 0, panels = 0;
    std::vector<std::string> log, events, told;
};

TEST_F(RecordingImporterTest, ARecordingIsReadOnceWhileTheComputerIsKeptAwake) {
    RecordingImporter importer(hooks());
    wire(importer);
    importer.add(wav);
    // This file doesn't exist, which goes unnoticed: a busy importer makes no reader for it.
    importer.add(home.root() / "other.wav");
    EXPECT_EQ(readers, 1) << "a second recording offered meanwhile is dropped";
    // No event loop has run since add(), so being busy, holding the computer awake and logging are
    // all done by the time add() returns.
    ASSERT_TRUE(importer.isBusy());
    EXPECT_EQ(importer.reading()->progress.fileName, "talk.wav");
    EXPECT_TRUE(importer.holdsAwake());
    EXPECT_EQ(count("recording: added (wav)"), 1);
    EXPECT_EQ(count("recording: awake held"), 1);
    importer.choose();
    EXPECT_EQ(panels, 0) << "no panel while a recording is read";

    ASSERT_TRUE(test::waitUntil([&] { return !importer.isBusy(); }));
    // The save is reported while the reading still stands, and the end only once it has been
    // cleared.
    EXPECT_EQ(events, (std::vector<std::string>{"folder", "saved while reading", "ended"}));
    EXPECT_EQ(held, 1);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(importer.holdsAwake());
    EXPECT_TRUE(told.empty());
}

TEST_F(RecordingImporterTest, AFailureIsToldAfterTheReadingEnds) {
    // Two separate troubles: the hold fails, which is only logged and doesn't stop the reading,
    // and then the missing speech makes the reading itself fail.
    holdCode = 2;
    speech = false;
    RecordingImporter importer(hooks());
    wire(importer);
    importer.add(wav);
    EXPECT_EQ(count("recording: awake FAILED (2)"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !importer.isBusy(); }));
    // No folder event, as the failure comes before one is made. The alert follows the end, when
    // the importer is free again.
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "tell"}));
    EXPECT_EQ(told, std::vector<std::string>{"The speech model isn't installed for your language yet."});
    EXPECT_EQ(released, 0) << "nothing held, nothing let go";
}

TEST_F(RecordingImporterTest, StopIsPressedOnceAndTheReadingStaysUntilTheReaderEnds) {
    // Keeps the reader waiting for its speech, so both stops are sure to fall inside the reading.
    holdSetup = true;
    RecordingImporter importer(hooks());
    wire(importer);
    QSignalSpy changed(&importer, &RecordingImporter::readingChanged);
    importer.add(wav);
    ASSERT_TRUE(test::waitUntil([&] { return static_cast<bool>(pendingSetup); }));
    importer.stop();
    importer.stop();
    EXPECT_EQ(count("recording: stop pressed"), 1);
    // A stop only marks the reading. It goes away when the reader reports its end, and that waits
    // for the held answer.
    ASSERT_TRUE(importer.isBusy());
    EXPECT_TRUE(importer.reading()->stopping);
    // Speech is given after the stop: the reader must now end as stopped rather than go on, which
    // is why no folder event follows.
    pendingSetup();
    ASSERT_TRUE(test::waitUntil([&] { return !importer.isBusy(); }));
    EXPECT_EQ(events, std::vector<std::string>{"ended"});
    EXPECT_TRUE(told.empty()) << "a stopped reading shows no alert";
    EXPECT_EQ(released, 1);
    // The start, the stopping mark and the end each change the reading. Progress may add more, so
    // only a lower bound is checked.
    EXPECT_GE(changed.count(), 3);
}

TEST_F(RecordingImporterTest, ThePanelsAnswerStartsAReading) {
    RecordingImporter importer(hooks());
    importer.choose();
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(importer.isBusy()) << "cancelled";
    // The panel hook reads this at each call, so the same importer now gets a path where it got
    // none before.
    chosen = wav;
    importer.choose();
    EXPECT_TRUE(importer.isBusy());
    ASSERT_TRUE(test::waitUntil([&] { return !importer.isBusy(); }));
}

// This importer is built from a ready-made reading instead of hooks; add, choose and stop must all
// leave that reading equal to the one it was given.
TEST_F(RecordingImporterTest, APreviewShowsItsReadingAndDoesNothing) {
    RecordingReading canned;
    canned.progress.fileName = "memo.m4a";
    RecordingImporter importer(canned);
    importer.add(wav);
    importer.choose();
    importer.stop();
    ASSERT_TRUE(importer.reading());
    EXPECT_EQ(*importer.reading(), canned);
    EXPECT_TRUE(importer.isPreviewing());
}

TEST_F(RecordingImporterTest, ThePanelTakesAudioThenEachRecordingType) {
    auto types = RecordingImporter::contentTypes();
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.front(), QStringLiteral("audio/*"));
    // The system's MIME database may know wave files under either name, so one of the two is
    // enough.
    EXPECT_TRUE(types.contains(QStringLiteral("audio/x-wav")) || types.contains(QStringLiteral("audio/vnd.wave")));
    EXPECT_LT(types.indexOf(QStringLiteral("audio/mp4")), types.indexOf(QStringLiteral("audio/mpeg")))
        << "m4a comes before mp3";
    auto filter = RecordingImporter::nameFilter();
    for (const char* glob : {"*.m4a", "*.3gp", "*.wav", "*.opus"})
        EXPECT_TRUE(filter.contains(QString::fromLatin1(glob))) << glob;
}

TEST_F(RecordingImporterTest, TheLengthOfARecording) {
    // A length that couldn't be read becomes 0 and so falls far outside the tolerance.
    EXPECT_NEAR(RecordingImporter::length(wav).value_or(0), 2, 0.01);
    test::writeFile(home.root() / "notes.m4a", "words");
    // Text under a sound file's name: the length comes from the contents, and what isn't sound
    // gives no value rather than zero.
    EXPECT_EQ(RecordingImporter::length(home.root() / "notes.m4a"), std::nullopt);
}

}  // namespace
}  // namespace corvane
