/*
 * Checks the import of an existing sound file as a meeting: which files are taken, the title and
 * start time they get, and what is shown while the work runs or when part of it fails.
 * Progress::make holds its numbers to sensible ranges, and percent, time left, step list and
 * wording are all worked out from that one value. Its fields can be changed afterwards, so the
 * methods that show them have to cope with values out of range. The sentences are compared in
 * full, including their curly quotation marks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MeetingStore/RecordingImport.hpp"

using namespace corvane;
using RecordingImport::Progress;
using RecordingImport::Stage;
using State = RecordingImport::Step::State;

// Only the last ending counts, in upper or lower case. A name that is nothing but ".m4a" has no
// ending and is not taken as sound.
TEST(RecordingImport, SoundFiles) {
    struct Case {
        const char* path;
        bool sound;
    } cases[] = {
        {"/a/call.m4a", true}, {"/a/CALL.MP3", true},  {"x.3gp", true}, {"x.Opus", true},
        {"x.txt", false},      {"noextension", false}, {".m4a", false}, {"x.m4a.zip", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecordingImport::isSound(c.path), c.sound);
    }
}

// Underscores become spaces and runs of spaces shrink to one. Not every dot starts an ending:
// ".30" and ".123" are digits alone and stay, as does ".backup2024", while ".MP3" and ".ñame" go.
// When nothing readable is left the title is "Recording".
TEST(RecordingImport, Titles) {
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"/rec/Team_sync  2024.m4a", "Team sync 2024"},
        {"/rec/Standup 10.30", "Standup 10.30"},
        {"call.MP3", "call"},
        {"notes.backup2024", "notes.backup2024"},
        {"/rec/.m4a", "Recording"},
        {"/rec/_ _ .wav", "Recording"},
        {"/rec/.team.m4a", ".team"},
        {"plan.ñame", "plan"},
        {"take.123", "take.123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RecordingImport::title(c.path), c.title);
    }
}

// The recorded date is tried first, then the modified date less the length, then now less the
// length; a date in the future is passed over. The recording must also have ended by now: recorded
// half an hour ago with a length of one hour, it is moved back to one hour ago.
TEST(RecordingImport, StartTimes) {
    const double hour = 3600;
    // Passed in as the current time, so the results do not depend on when the test runs.
    const Date noon{1'700'000'000};
    auto at = [&](double hoursBeforeNoon) { return noon.addingSeconds(-hoursBeforeNoon * hour); };
    struct Case {
        const char* name;
        std::optional<Date> recorded, modified;
        double seconds;
        Date expected;
    } cases[] = {
        {"recorded early", at(2), std::nullopt, 3600, at(2)},
        {"recorded too late for its length", at(0.5), std::nullopt, 3600, at(1)},
        {"modified less the length", std::nullopt, at(1), 1800, at(1.5)},
        {"recorded in the future is ignored", noon.addingSeconds(60), at(1), 1800, at(1.5)},
        {"modified in the future is ignored", std::nullopt, noon.addingSeconds(60), 600, noon.addingSeconds(-600)},
        {"negative length counts as 0", std::nullopt, std::nullopt, -50, noon},
        {"NaN length counts as 0", std::nullopt, std::nullopt, std::nan(""), noon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingImport::startedAt(c.recorded, c.modified, c.seconds, noon), c.expected);
    }
}

// Below two minutes the length is a clock time with the fraction cut off, so 119.9 gives 1:59.
// From 120 s it is rounded to whole minutes, so 150 s, or 2.5 min, gives 3 min.
TEST(RecordingImport, Lengths) {
    EXPECT_EQ(RecordingImport::length(95), "1:35");
    EXPECT_EQ(RecordingImport::length(119.9), "1:59");
    EXPECT_EQ(RecordingImport::length(120), "2 min");
    EXPECT_EQ(RecordingImport::length(150), "3 min");
    EXPECT_EQ(RecordingImport::unreadable("a.xyz"),
              "Corvane can't read \u201ca.xyz\u201d as sound. Try one saved as M4A, MP3 or WAV.");
}

TEST(RecordingImport, ProgressClampsOnlyWhenMade) {
    // The length is raised to 0 first and what was heard is held to it, so 10 becomes 0 as well. A
    // speed below 1 counts as 1.
    auto p = Progress::make(Stage::listening, "a.m4a", -5, 10, true, 0.5);
    EXPECT_EQ(p.seconds, 0);
    EXPECT_EQ(p.heard, 0);
    EXPECT_EQ(p.speed, 1);
    // NaN fails every comparison, so a plain minimum or maximum could let it through; it has to
    // end at the same lower bounds.
    auto q = Progress::make(Stage::listening, "a.m4a", std::nan(""), std::nan(""), true, std::nan(""));
    EXPECT_EQ(q.seconds, 0);
    EXPECT_EQ(q.heard, 0);
    EXPECT_EQ(q.speed, 1);
    auto r = Progress::make(Stage::listening, "a.m4a", 100, 500, true, 6);
    EXPECT_EQ(r.heard, 100);
    // The limit is applied by make alone; a later write is kept as it is.
    r.heard = 900;
    EXPECT_EQ(r.heard, 900);
}

TEST(RecordingImport, Estimates) {
    struct Case {
        Stage stage;
        double seconds, heard;
        bool voices;
        int percent;
        double left;
        const char* sentence;
        const char* shortText;
    } cases[] = {
        {Stage::opening, 600, 0, true, 0, 142.2, "About 2 minutes left.", "about 2 min left"},
        {Stage::listening, 600, 300, true, 35, 92.2, "About 2 minutes left.", "about 2 min left"},
        {Stage::voices, 600, 600, true, 70, 42.2, "Less than a minute left.", "under a minute left"},
        {Stage::notes, 600, 600, true, 81, 27, "Less than a minute left.", "under a minute left"},
        {Stage::notes, 60, 60, false, 52, 16.2, "Almost done.", "almost done"},
        {Stage::opening, 0, 0, true, 0, 23, "Less than a minute left.", "under a minute left"},
        {Stage::opening, 300, 0, false, 0, 80.2, "About a minute left.", "about 1 min left"},
    };
    // An empty recording still has 23 s of work ahead, so the fraction has no division by zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        auto p = Progress::make(c.stage, "a.m4a", c.seconds, c.heard, c.voices, 6);
        EXPECT_EQ(p.percent(), c.percent);
        EXPECT_NEAR(p.timeLeft(), c.left, 1e-9);
        EXPECT_EQ(p.timeLeftSentence(), c.sentence);
        EXPECT_EQ(p.timeLeftShort(), c.shortText);
        EXPECT_LE(p.fraction(), 0.99);
    }
    EXPECT_NEAR(Progress::make(Stage::listening, "a", 600, 300, true, 6).fraction(), 50.0 / 142.2, 1e-12);
    Progress past = Progress::make(Stage::listening, "a", 60, 60, true, 6);
    past.heard = 10000;  // fields stay writable; the estimate still stops at 99 %
    EXPECT_EQ(past.fraction(), 0.99);
    EXPECT_EQ(past.percent(), 99);
}

TEST(RecordingImport, DoingAndHeardWords) {
    // Minutes heard are cut off, not rounded: 359 s are just short of 6 minutes and show as 5.
    // Below two minutes in total both sides are clock times.
    EXPECT_EQ(Progress::make(Stage::listening, "a", 600, 359, true, 6).heardWords(), "5 of 10 min");
    EXPECT_EQ(Progress::make(Stage::listening, "a", 90, 30, true, 6).heardWords(), "0:30 of 1:30");
    auto over = Progress::make(Stage::listening, "a", 620, 620, true, 6);
    over.heard = 1000;  // never more minutes heard than the recording has
    EXPECT_EQ(over.heardWords(), "10 of 10 min");
    // A length past any integer (a file's header can say anything) is shown at the bound.
    auto huge = Progress::make(Stage::listening, "a", 1e21, 0, true, 6);
    // 1e21 seconds are about 1.7e19 minutes, more than a 64-bit integer holds, and converting such
    // a double is undefined behaviour in C++. The value therefore has to be limited before it is
    // converted.
    huge.heard = 1e300;
    EXPECT_EQ(huge.heardWords(), "9000000000000000 of 9000000000000000 min");
    EXPECT_EQ(Progress::make(Stage::opening, "a", 1, 0, true, 6).doing(), "Reading the recording");
    EXPECT_EQ(Progress::make(Stage::voices, "a", 1, 0, true, 6).doing(), "Telling the voices apart");
    // When voices are not told apart, this stage must not claim to do so and uses the wording of
    // the opening stage.
    EXPECT_EQ(Progress::make(Stage::voices, "a", 1, 0, false, 6).doing(), "Reading the recording");
    EXPECT_EQ(Progress::make(Stage::notes, "a", 1, 0, false, 6).doing(), "Writing the notes");
}

// A small gap at the end is normal: 10 s missing from 3600 is accepted, 90 s missing from 113 is
// not. An unknown length (NaN) or an empty recording never counts as cut short.
TEST(RecordingImport, ARecordingEndsEarlyOnlyBeyondItsLastChunk) {
    struct Case {
        double read, seconds;
        bool early;
    } cases[] = {{113, 113, false},   {112.5, 113, false}, {23, 113, true}, {0, 113, true},
                 {3590, 3600, false}, {3500, 3600, true},  {0, 0, false},   {5, std::nan(""), false}};
    for (const auto& c : cases) EXPECT_EQ(RecordingImport::endedEarly(c.read, c.seconds), c.early) << c.read;
    EXPECT_EQ(RecordingImport::readInPart("standup.m4a", 23, 113),
              "Only 0:23 of the 1:53 of \u201cstandup.m4a\u201d could be read, so the notes cover only that part.");
}

// The amount follows the rounding of length, but the position is an exact clock time. For 945.4 s
// that is 15.76 min, shown as 16 min, while the missing part begins at 15:45. Past an hour the
// position gains an hours field, as in 2:02:02 for 7322 s.
TEST(RecordingImport, ATranscriptionCutNamesWhereTheMissingPartBegins) {
    struct Case {
        double heard, seconds;
        std::string sentence;
    } cases[] = {
        {945.4, 3600,
         "Only the first 16 min of the 60 min of \u201ccall.mp3\u201d could be transcribed: what was said from 15:45 "
         "on "
         "is missing from the notes."},
        {95, 10800,
         "Only the first 1:35 of the 180 min of \u201ccall.mp3\u201d could be transcribed: what was said from 1:35 on "
         "is missing from the notes."},
        {7322, 10800,
         "Only the first 122 min of the 180 min of \u201ccall.mp3\u201d could be transcribed: what was said from "
         "2:02:02 on is missing from the notes."},
        // A position outside the recording is held to it.
        {-3, 60,
         "Only the first 0:00 of the 1:00 of \u201ccall.mp3\u201d could be transcribed: what was said from 0:00 on "
         "is missing from the notes."},
        {std::nan(""), 60,
         "Only the first 0:00 of the 1:00 of \u201ccall.mp3\u201d could be transcribed: what was said from 0:00 on "
         "is missing from the notes."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingImport::transcribedInPart("call.mp3", c.heard, c.seconds), c.sentence);
}

TEST(RecordingImport, StretchesNotHeardAreNamed) {
    EXPECT_EQ(RecordingImport::notHeard("call.mp3", {{MeetingSpeaker::them, 12.4, 18.2}}),
              "Part of \u201ccall.mp3\u201d was not heard, so the notes miss what was said there: not heard from "
              "0:12 to 0:19.");
    EXPECT_EQ(
        RecordingImport::notHeard("call.mp3", {{MeetingSpeaker::them, 12, 18}, {MeetingSpeaker::them, 3600, 3601}}),
        "Part of \u201ccall.mp3\u201d was not heard, so the notes miss what was said there: not heard from "
        "0:12 to 0:18, not heard from 1:00:00 to 1:00:01.");
}

// Steps before the current stage are done and later ones wait. Without telling voices apart that
// step is left out, which makes three instead of four. The first step changes from "Opening" to
// "Opened" once it is over, and the heard words appear only beside the listening step while it
// runs.
TEST(RecordingImport, Steps) {
    using Step = RecordingImport::Step;
    auto listening = Progress::make(Stage::listening, "a.m4a", 90, 30, false, 6);
    EXPECT_EQ(listening.steps(), (std::vector<Step>{
                                     {"Opened \u201ca.m4a\u201d", State::done, std::nullopt},
                                     {"Writing down what was said", State::now, "0:30 of 1:30"},
                                     {"Writing the notes", State::later, std::nullopt},
                                 }));
    auto opening = Progress::make(Stage::opening, "a.m4a", 90, 0, true, 6);
    EXPECT_EQ(opening.steps(), (std::vector<Step>{
                                   {"Opening \u201ca.m4a\u201d", State::now, std::nullopt},
                                   {"Writing down what was said", State::later, std::nullopt},
                                   {"Telling the voices apart", State::later, std::nullopt},
                                   {"Writing the notes", State::later, std::nullopt},
                               }));
    auto notes = Progress::make(Stage::notes, "a.m4a", 90, 90, true, 6);
    EXPECT_EQ(notes.steps(), (std::vector<Step>{
                                 {"Opened \u201ca.m4a\u201d", State::done, std::nullopt},
                                 {"Writing down what was said", State::done, std::nullopt},
                                 {"Telling the voices apart", State::done, std::nullopt},
                                 {"Writing the notes", State::now, std::nullopt},
                             }));
}
