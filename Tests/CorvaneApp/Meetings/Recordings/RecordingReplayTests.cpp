/*
 * Checks the path from command-line arguments to a saved call folder. Most tests hand
 * RecordingReplay built values and compare what comes back: arguments become a Request, progress
 * and segments become printed lines, an outcome becomes an exit status. A Printer remembers what
 * it has already printed, so the tests that use one depend on the order of their calls. The last
 * test runs the built application as a child process and reads the files it leaves in a temporary
 * home.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

TEST(RecordingReplayTest, TheCommandLineAsksForARecordingWithItsSpeedAndStartAndGoesAtTheEnginesPaceByDefault) {
    // A relative path in the arguments is expected back joined to the working directory, so the
    // expected paths are built from wherever the tests run.
    const auto here = std::filesystem::current_path();
    const Date march{1741944600};  // 2025-03-14T09:30:00Z
    // Nothing is played to anyone: unless a speed is asked for, the file goes as fast as it is heard.
    const double pace = RecordingImport::enginePace;
    // A request needs --notes-from-recording with a value after it; a speed alone gives nullopt. A
    // speed that can't be read, such as "fast" or " 8" with its leading space, falls back to the
    // engine's pace and keeps the request, while 0.5 is readable and is raised to 1. When --speed
    // is repeated the first one counts, so 8 then 2 gives 8. The word after --notes-from-recording
    // is taken as the path even if it looks like an option, which leaves the last row with no
    // speed.
    struct Case {
        std::vector<std::string> arguments;
        std::optional<RecordingReplay::Request> request;
    } cases[] = {
        {{}, std::nullopt},
        {{"--notes-from-recording"}, std::nullopt},
        {{"--speed", "8"}, std::nullopt},
        {{"--notes-from-recording", "talk.m4a"}, RecordingReplay::Request{here / "talk.m4a", pace, std::nullopt}},
        {{"--notes-from-recording", "/r/talk.m4a", "--speed", "12"}, RecordingReplay::Request{"/r/talk.m4a", 12, {}}},
        {{"--notes-from-recording", "/r/talk.m4a", "--speed", "6"}, RecordingReplay::Request{"/r/talk.m4a", 6, {}}},
        {{"--speed", "0.5", "--notes-from-recording", "/r/a.wav"}, RecordingReplay::Request{"/r/a.wav", 1, {}}},
        {{"--notes-from-recording", "/r/a.wav", "--speed", "fast"}, RecordingReplay::Request{"/r/a.wav", pace, {}}},
        {{"--notes-from-recording", "/r/a.wav", "--speed", ""}, RecordingReplay::Request{"/r/a.wav", pace, {}}},
        {{"--notes-from-recording", "/r/a.wav", "--speed", " 8"}, RecordingReplay::Request{"/r/a.wav", pace, {}}},
        {{"--notes-from-recording", "/r/a.wav", "--speed"}, RecordingReplay::Request{"/r/a.wav", pace, {}}},
        {{"--notes-from-recording", "/r/a.wav", "--speed", "8", "--speed", "2"},
         RecordingReplay::Request{"/r/a.wav", 8, {}}},
        {{"--notes-from-recording", "/r/a.wav", "--started", "2025-03-14T09:30:00Z"},
         RecordingReplay::Request{"/r/a.wav", pace, march}},
        {{"--notes-from-recording", "/r/a.wav", "--started", "yesterday"},
         RecordingReplay::Request{"/r/a.wav", pace, {}}},
        {{"--notes-from-recording", "--speed"}, RecordingReplay::Request{here / "--speed", pace, {}}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep the argument borders visible in a failure message, so " 8" shows as [ 8]
        // and can be told from 8.
        for (const auto& a : c.arguments) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        EXPECT_EQ(RecordingReplay::requested(c.arguments), c.request);
    }
}

TEST(RecordingReplayTest, TheProgressPrintsEachStageOnceAndEveryFiveMinutesHeard) {
    RecordingReplay::Printer printer;
    using S = RecordingImport::Stage;
    // The two numbers are the recording's length and how much of it has been heard, both in
    // seconds; the rest stays fixed so that only stage and position decide what is printed.
    auto progress = [](S stage, double seconds, double heard) {
        return RecordingImport::Progress::make(stage, "talk.m4a", seconds, heard, false, 6);
    };
    auto first = printer.lines(progress(S::opening, 0, 0));
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0], "reading the recording, under a minute left");
    // The length has gone from 0 to 720, but the stage is still opening, so nothing new is
    // printed.
    EXPECT_TRUE(printer.lines(progress(S::opening, 720, 0)).empty());
    EXPECT_EQ(printer.lines(progress(S::listening, 720, 0)).size(), 1U);
    // 290 seconds falls short of the first five-minute mark at 300, which the next call reaches
    // exactly.
    EXPECT_TRUE(printer.lines(progress(S::listening, 720, 290)).empty());
    auto five = printer.lines(progress(S::listening, 720, 300));
    ASSERT_EQ(five.size(), 1U);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with an ellipsis and a space.
    EXPECT_EQ(five[0].rfind("\u2026 ", 0), 0U);
    // After the line at 300 the next mark is 600, so 540 is silent.
    EXPECT_TRUE(printer.lines(progress(S::listening, 720, 540)).empty());
    EXPECT_EQ(printer.lines(progress(S::listening, 720, 600)).size(), 1U);
    // A change of stage prints at once, though 720 is not a five-minute mark.
    EXPECT_EQ(printer.lines(progress(S::notes, 720, 720)).size(), 1U);
}

// Each transcript line is printed once, the first time the reader reports it among the newest,
// whatever its place among them; its text is shown safe for a terminal.
TEST(RecordingReplayTest, TheLinesArePrintedOnceAsTheyCome) {
    RecordingReplay::Printer printer;
    const MeetingSegment first(MeetingSpeaker::them, 3, 5, "Good morning.");
    // The text carries an escape sequence that would clear a terminal, and the start of 9.5
    // seconds must print as 0:09, cut down and not rounded up.
    const MeetingSegment second(MeetingSpeaker::them, 9.5, 11, "The numbers\x1b[2J look good.");
    const MeetingSegment earlier(MeetingSpeaker::them, 7, 8, "Hello.");
    EXPECT_EQ(printer.heard({first}), std::vector<std::string>{"heard 0:03: Good morning."});
    auto next = printer.heard({first, second});
    ASSERT_EQ(next.size(), 1U);
    EXPECT_EQ(next[0].rfind("heard 0:09: The numbers", 0), 0U) << next[0];
    EXPECT_EQ(next[0].find('\x1b'), std::string::npos);
    // The new segment sits between two already printed and starts before the last of them, so
    // remembering only a count or the latest time would lose it.
    EXPECT_EQ(printer.heard({first, earlier, second}), std::vector<std::string>{"heard 0:07: Hello."});
    EXPECT_TRUE(printer.heard({first, earlier, second}).empty());
}

// Only a call saved with the whole recording in it is a success: one saved in part (the file cut
// while read, or its transcription given up on) ends with a failing status, as a failure does.
TEST(RecordingReplayTest, OnlyAWholeReadingExitsWithSuccess) {
    using Reader = RecordingReader;
    // With neither readInPart nor notWritten set, a Saved stands for a complete reading.
    Reader::Saved whole;
    Reader::Saved cut;
    // 945 of 3600 seconds is 15:45 out of an hour, so the call is saved but not whole.
    cut.readInPart = RecordingImport::transcribedInPart("call.wav", 945, 3600);
    Reader::Saved unheard;
    unheard.readInPart = RecordingImport::notHeard("call.wav", {{MeetingSpeaker::them, 12, 18}});
    Reader::Saved noNotes;
    // Missing notes don't change the status: the words were read in full, so the table expects 0
    // for this one.
    noNotes.notWritten = "the notes model is not running";
    struct Case {
        const char* name;
        Reader::Outcome outcome;
        int status;
    } cases[] = {{"whole", whole, 0},
                 {"not written", noNotes, 0},
                 {"in part", cut, 1},
                 {"not heard in part", unheard, 1},
                 {"failed", Reader::Failed{"Corvane can't read it."}, 1},
                 {"stopped", Reader::Stopped{}, 1}};
    for (const auto& c : cases) EXPECT_EQ(RecordingReplay::status(c.outcome), c.status) << c.name;
}

// Under "saved:", the engine that heard; when it stood in for the model chosen, the person is told why.
TEST(RecordingReplayTest, TheSummaryNamesTheEngineThatHeardAndAnyFallBack) {
    MeetingRecord record;
    // The record has no heardBy yet, so the label passed in is enough to make the line.
    EXPECT_EQ(RecordingReplay::heardLines(record, "PocketSphinx"),
              std::vector<std::string>{"heard with: PocketSphinx"});
    record.heardBy = MeetingHeardBy{"Whisper", "openai--whisper-tiny", std::nullopt};
    EXPECT_EQ(RecordingReplay::heardLines(record, "Whisper (openai--whisper-tiny)"),
              std::vector<std::string>{"heard with: Whisper (openai--whisper-tiny)"});
    // A fall back adds a second line. Its reason ends in a full stop, which is dropped where the
    // sentence puts it in parentheses, while the first line repeats the label unchanged.
    record.heardBy = MeetingHeardBy{"PocketSphinx", std::nullopt,
                                    MeetingHeardBy::FallBack{"Whisper", "tiny", "a tensor is missing."}};
    // The expected vector stands in parentheses because the macro would otherwise split its braces
    // at the comma between the two strings.
    EXPECT_EQ(
        RecordingReplay::heardLines(record, "PocketSphinx, as Whisper (tiny) could not be read: a tensor is missing."),
        (std::vector<std::string>{"heard with: PocketSphinx, as Whisper (tiny) could not be read: a tensor is "
                                  "missing.",
                                  "The chosen speech model, Whisper (tiny), could not be read (a tensor is "
                                  "missing), so PocketSphinx heard the words instead."}));
}

TEST(RecordingReplayTest, TheTimeOfDayIsTheLocalesMediumStyle) {
    test::TemporaryHome home;
    home.setEnv("TZ", "UTC");
    // The C library may keep the zone it read earlier, so tzset makes it read the changed TZ
    // before any time is formatted.
    tzset();
    // The character before AM is a narrow no-break space, so an ordinary space would not match.
    EXPECT_EQ(RecordingReplay::timeOfDay(Date{1714644907}), "10:15:07\u202fAM");
}

// The application itself, with no display or bus, reads a short recording into a call folder.
TEST(RecordingReplayTest, TheApplicationReadsARecordingWithoutAnyWindow) {
    test::TemporaryHome home;
    auto wav = home.root() / "talk.wav";
    // The speech is synthesised on the spot; without the file nothing below can hold, hence the
    // ASSERT on the exit status.
    auto flite = test::ChildProcess::run(
        "flite", {"-voice", "rms", "-t", "Good morning everyone. The weekly numbers look good.", "-o", wav.string()});
    ASSERT_EQ(flite.exitStatus, 0) << flite.err;
    test::ChildOptions options;
    // The child starts in the folder that holds talk.wav, which lets the relative name in its
    // arguments resolve.
    options.folder = home.root();
    auto run = test::ChildProcess::run(
        test::buildBin() / "Corvane",
        {"--notes-from-recording", "talk.wav", "--speed", "8", "--started", "2025-03-14T09:30:00Z"}, options,
        std::chrono::seconds(120));
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("  recording: 3 s, dated from the caller, at 8x\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  folder: 2025-03-14 09.30"), std::string::npos) << run.out;
    // The two spoken sentences come back as a single transcript line.
    EXPECT_NE(run.out.find("  saved: 1 lines, 0 to-do(s)\n"), std::string::npos) << run.out;
    // Without a Whisper model installed, PocketSphinx heard it.
    EXPECT_NE(run.out.find("  heard with: PocketSphinx\n"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(home.root() / ".local/share/Corvane/bridge.sock"));
    auto meetings = home.root() / "Corvane" / "Meetings";
    // This has to stop the test when it fails, because opening a directory_iterator on a missing
    // folder throws.
    ASSERT_TRUE(std::filesystem::exists(meetings));
    auto folder = *std::filesystem::directory_iterator(meetings);
    auto record = test::readFile(folder.path() / "meeting.json");
    // Looking for two words only lets the recogniser mishear others without failing the test.
    EXPECT_NE(record.find("weekly numbers"), std::string::npos) << record;
    EXPECT_NE(record.find("\"endedAt\""), std::string::npos);
    // The record and the transcript's header name the engine that heard.
    EXPECT_NE(record.find("\"heardBy\" : {\n    \"engine\" : \"PocketSphinx\"\n  }"), std::string::npos) << record;
    const auto transcript = test::readFile(folder.path() / "Transcript.md");
    // The blank lines on both sides are part of the match: the engine's name must be a paragraph
    // of its own.
    EXPECT_NE(transcript.find("\n\nHeard with PocketSphinx.\n\n"), std::string::npos) << transcript;
}

}  // namespace
}  // namespace corvane
