/*
 * Checks the steps that turn speaker probabilities into a voice for each piece of a line. Tracker
 * reads rows of values per frame and slot and builds spans, keeping open voices between chunks.
 * The word tests then follow the path from spans to text: find the voice of a word, smooth out
 * short runs, fold small voices, and cut a line where the voice changes. An empty Voice means that
 * no voice was found and is handled apart from a slot number throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "CallWatch/CallVoices.hpp"

using namespace corvane;
using namespace corvane::CallVoices;

namespace voicetracker {

// One chunk of `frames` rows over `voices` slots, each value given by `p(frame in chunk, slot)`.
std::vector<float> chunk(int64_t frames, int64_t voices, const std::function<float(int64_t, int64_t)>& p) {
    std::vector<float> values;
    // Rows are laid out frame by frame, with all slots of one frame next to each other, so the
    // index of a value depends on the slot count passed to add().
    for (int64_t r = 0; r < frames; ++r)
        for (int64_t v = 0; v < voices; ++v) values.push_back(p(r, v));
    return values;
}

// Starts at second 0, 0.01 s per frame, a threshold of 0.5 and a shortest span of 0.2 s, which is
// twenty frames.
Tracker fresh() { return Tracker(0, 0.01, 0.5f, 0.2); }

// A voice opens only above the threshold and closes at the first frame that is not. From frame 10
// to 30 makes exactly 0.2 s and is kept. In doubles 0.3 - 0.1 comes out slightly below 0.2, so
// comparing subtracted times without a tolerance would lose that span.
TEST(CallVoicesTracker, SpansCloseAtTheFirstQuietFrameAndKeepOnlyLongOnes) {
    struct Case {
        const char* name;
        int64_t rise;
        int64_t fall;  // first frame at or below the threshold
        float level;
        std::vector<Span> spans;
    };
    const std::vector<Case> cases{
        {"twenty frames", 10, 30, 0.9f, {{0, 0.10, 0.30}}},
        {"nineteen frames are too short", 10, 29, 0.9f, {}},
        {"exactly the threshold never opens", 10, 40, 0.5f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tracker = fresh();
        const auto values =
            chunk(50, 1, [&](int64_t r, int64_t) { return r >= c.rise && r < c.fall ? c.level : 0.1f; });
        tracker.add(values, 50, 1);
        ASSERT_EQ(tracker.spans().size(), c.spans.size());
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(tracker.spans()[i].voice, c.spans[i].voice);
            EXPECT_NEAR(tracker.spans()[i].start, c.spans[i].start, 1e-9);
            EXPECT_NEAR(tracker.spans()[i].end, c.spans[i].end, 1e-9);
        }
        // Frames count on even when they produce no span, since later times are derived from them.
        EXPECT_EQ(tracker.frames(), 50);
    }
}

// Comparisons with NaN are false, so a test for "above the threshold" closes the voice, while one
// for "at or below" would leave it open. spans() holds closed voices only, so the one span proves
// the closing.
TEST(CallVoicesTracker, ExactThresholdAndNotANumberCloseAnOpenVoice) {
    for (float quiet : {0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        auto tracker = fresh();
        tracker.add(chunk(40, 1, [&](int64_t r, int64_t) { return r < 30 ? 0.8f : quiet; }), 40, 1);
        ASSERT_EQ(tracker.spans().size(), 1u);
        EXPECT_NEAR(tracker.spans()[0].end, 0.30, 1e-9);
    }
}

TEST(CallVoicesTracker, AVoiceAcrossChunksKeepsOneSpanAndFramesCountOn) {
    // A start of 5 s shifts the times: frame 10 gives 5.10, and the voice ends at frame 20 + 15 =
    // 35, or 5.35.
    Tracker tracker(5, 0.01, 0.5f, 0.2);
    tracker.add(chunk(20, 2, [](int64_t r, int64_t v) { return v == 1 && r >= 10 ? 0.9f : 0.0f; }), 20, 2);
    // The next chunk carries a third slot; slot 1 goes on and stops at its frame 15.
    tracker.add(chunk(20, 3, [](int64_t r, int64_t v) { return v == 1 && r < 15 ? 0.9f : 0.0f; }), 20, 3);
    EXPECT_EQ(tracker.frames(), 40);
    ASSERT_EQ(tracker.spans().size(), 1u);
    EXPECT_EQ(tracker.spans()[0].voice, 1);
    EXPECT_NEAR(tracker.spans()[0].start, 5.10, 1e-9);
    EXPECT_NEAR(tracker.spans()[0].end, 5.35, 1e-9);
}

// No data about a slot is not silence. Slot 1 opens at frame 0, is absent from thirty frames, and
// closes at frame 40, the first quiet frame that carries it, so its span runs to 0.40.
TEST(CallVoicesTracker, AnOpenSlotAChunkDoesNotCarryStaysOpen) {
    auto tracker = fresh();
    tracker.add(chunk(10, 2, [](int64_t, int64_t v) { return v == 1 ? 0.9f : 0.0f; }), 10, 2);
    tracker.add(chunk(30, 1, [](int64_t, int64_t) { return 0.0f; }), 30, 1);  // slot 1 not looked at
    EXPECT_TRUE(tracker.spans().empty());
    tracker.add(chunk(5, 2, [](int64_t, int64_t) { return 0.0f; }), 5, 2);
    ASSERT_EQ(tracker.spans().size(), 1u);
    EXPECT_EQ(tracker.spans()[0].voice, 1);
    EXPECT_NEAR(tracker.spans()[0].end, 0.40, 1e-9);
}

// A chunk is taken whole or not at all. Slot 0 is left open at frame 30 first, so that even one
// frame wrongly counted would show in soFar() as a later end.
TEST(CallVoicesTracker, MalformedChunksChangeNothing) {
    auto tracker = fresh();
    tracker.add(chunk(30, 1, [](int64_t, int64_t) { return 0.9f; }), 30, 1);
    const auto before = tracker.soFar();
    struct Case {
        const char* name;
        std::vector<float> values;
        int64_t frames;
        int64_t voices;
    };
    const std::vector<Case> cases{
        {"too few values", std::vector<float>(5, 0.0f), 3, 2},
        {"no voice slots", std::vector<float>(6, 0.0f), 3, 0},
        {"negative voices", std::vector<float>(6, 0.0f), 3, -2},
        {"no frames", {}, 0, 2},
        {"a size that would overflow", std::vector<float>(4, 0.0f), std::numeric_limits<int64_t>::max() / 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.add(c.values, c.frames, c.voices);
        EXPECT_EQ(tracker.frames(), 30);
        EXPECT_EQ(tracker.soFar(), before);
    }
}

// soFar() adds open voices to the closed ones as if they ended now, under the same shortest
// length, and leaves the tracker as it was. Asking twice must give the same answer, and spans()
// stays empty until a voice really closes.
TEST(CallVoicesTracker, SoFarReportsOpenVoicesWithoutClosingThem) {
    auto tracker = fresh();
    EXPECT_EQ(tracker.soFar(), (Tracker::SoFar{{}, 0}));
    // Slot 0 speaks from frame 0; slot 1 rises at frame 90, too late to count yet.
    tracker.add(chunk(100, 2, [](int64_t r, int64_t v) { return v == 0 || r >= 90 ? 0.9f : 0.0f; }), 100, 2);
    const auto first = tracker.soFar();
    ASSERT_EQ(first.spans.size(), 1u);
    EXPECT_EQ(first.spans[0].voice, 0);
    EXPECT_NEAR(first.spans[0].start, 0, 1e-9);
    EXPECT_NEAR(first.spans[0].end, 1.0, 1e-9);
    EXPECT_NEAR(first.through, 1.0, 1e-9);
    EXPECT_TRUE(tracker.spans().empty());
    EXPECT_EQ(tracker.soFar(), first);

    tracker.add(chunk(10, 2, [](int64_t, int64_t v) { return v == 0 ? 0.9f : 0.0f; }), 10, 2);
    const auto second = tracker.soFar();
    ASSERT_EQ(second.spans.size(), 1u);  // slot 1 closed at frame 100 after 0.1 s: gone
    EXPECT_TRUE(tracker.spans().empty());
    EXPECT_NEAR(second.spans[0].end, 1.1, 1e-9);

    // Closes slot 0 at the frames seen so far, 110, which gives 1.1 s.
    tracker.finish();
    ASSERT_EQ(tracker.spans().size(), 1u);
    EXPECT_NEAR(tracker.spans()[0].end, 1.1, 1e-9);
    EXPECT_EQ(tracker.frames(), 110);
}

// finish() applies the shortest length too: slot 1 has five frames and is dropped. Slots 2 and 0
// both start at frame 5, and 2 stays first because it closed first; ordering by slot would swap
// them.
TEST(CallVoicesTracker, FinishForgetsShortVoicesAndKeepsTheClosingOrderOfEqualStarts) {
    auto tracker = fresh();
    // Slots 2 and 0 rise together; 2 falls first, 0 later, slot 1 rises at the very end.
    tracker.add(chunk(60, 3,
                      [](int64_t r, int64_t v) {
                          if (v == 2) return r >= 5 && r < 30 ? 0.9f : 0.0f;
                          if (v == 0) return r >= 5 && r < 40 ? 0.9f : 0.0f;
                          return r >= 55 ? 0.9f : 0.0f;
                      }),
                60, 3);
    tracker.finish();
    ASSERT_EQ(tracker.spans().size(), 2u);
    EXPECT_EQ(tracker.spans()[0].voice, 2);
    EXPECT_EQ(tracker.spans()[1].voice, 0);
    // Slot 1 was forgotten: a later quiet frame closes nothing.
    tracker.add(chunk(30, 2, [](int64_t, int64_t) { return 0.0f; }), 30, 2);
    EXPECT_EQ(tracker.spans().size(), 2u);
}

}  // namespace voicetracker

namespace wordvoices {

const Voice none = std::nullopt;

// The voice with the most time inside the stretch wins, summed over its spans; a tie goes to the
// smaller slot. In "sums per voice" slot 1 has 1 + 0.75 s against 1.25 s, although slot 2 has the
// longest single span.
TEST(CallVoicesWords, Majority) {
    struct Case {
        const char* name;
        double a, b;
        std::vector<Span> spans;
        Voice voice;
    };
    const std::vector<Case> cases{
        {"equal overlap: smaller slot", 0, 1, {{2, 0, 0.5}, {1, 0.5, 1}}, 1},
        {"longer overlap wins", 0, 1, {{2, 0, 0.7}, {1, 0.7, 1}}, 2},
        {"sums per voice", 0, 3, {{1, 0, 1}, {2, 1, 2.25}, {1, 2.25, 3}}, 1},
        {"touching at the end adds nothing", 0, 1, {{4, 1, 2}}, none},
        {"an empty stretch counts touching spans once", 1, 1, {{4, 1, 2}, {3, 0, 0.5}}, 4},
        {"nothing near", 0, 1, {{4, 2, 3}}, none},
        {"no spans", 0, 1, {}, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(majority(c.a, c.b, c.spans), c.voice);
    }
}

// A span over the word comes first; otherwise the nearest one within a second is taken. The
// distance runs from the word's middle: in "none within a second" both gaps are 0.9 s from its
// edges but 1.1 s from the middle at 10.2, so neither counts.
TEST(CallVoicesWords, VoiceOfAWord) {
    struct Case {
        const char* name;
        double a, b;
        std::vector<Span> spans;
        std::optional<double> longest;
        Voice voice;
    };
    const std::vector<Case> cases{
        {"nearest before", 10, 10.4, {{3, 8, 9.5}, {4, 11.3, 12}}, std::nullopt, 3},
        {"none within a second", 10, 10.4, {{3, 8, 9.1}, {4, 11.3, 12}}, std::nullopt, none},
        {"overlap first", 10, 10.4, {{3, 8, 9.9}, {4, 10.1, 12}}, std::nullopt, 4},
        {"with the longest span: same answer", 10, 10.4, {{3, 8, 9.5}, {4, 11.3, 12}}, 1.5, 3},
        {"a long span that starts too early is not looked at", 10, 10.4, {{3, 0, 20}}, 2.0, none},
        {"a long span within reach", 10, 10.4, {{3, 0, 20}}, 20.0, 3},
        {"equal distances: the first", 10, 10.5, {{3, 9, 9.75}, {4, 10.75, 11}}, std::nullopt, 3},
        {"no spans", 10, 10.4, {}, 1.0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(voice(c.a, c.b, c.spans, c.longest), c.voice);
    }
}

// Words without gaps, so three words of 0.7 s make a run of 2.1 s and three of 0.3 s one of 0.9 s.
std::vector<Timed> evenWords(size_t count, double each) {
    std::vector<Timed> words;
    for (size_t i = 0; i < count; ++i)
        words.push_back({"w" + std::to_string(i), static_cast<double>(i) * each, static_cast<double>(i + 1) * each});
    return words;
}

// A short run between two runs of the same voice takes that voice. Both the outer runs must agree,
// so a run at either end or between different voices stays.
TEST(CallVoicesWords, Smoothing) {
    const Voice A = 1, B = 2;
    struct Case {
        const char* name;
        std::vector<Voice> voices;
        double each;  // seconds per word
        std::vector<Voice> smoothed;
    };
    const std::vector<Case> cases{
        {"one word between two runs", {A, A, A, B, A, A, A}, 0.3, {A, A, A, A, A, A, A}},
        {"three words of two seconds stay", {A, A, B, B, B, A, A}, 0.7, {A, A, B, B, B, A, A}},
        {"three quick words go", {A, A, B, B, B, A, A}, 0.3, {A, A, A, A, A, A, A}},
        {"judged as first found", {A, B, A, B, A}, 0.3, {A, A, B, A, A}},
        {"two runs change nothing", {A, B}, 0.3, {A, B}},
        {"words without a voice neither join nor break", {A, none, B, none, A}, 0.3, {A, none, A, none, A}},
        {"different neighbours", {A, B, 3}, 0.3, {A, B, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(smooth(c.voices, evenWords(c.voices.size(), c.each)), c.smoothed);
    }
}

// A token of punctuation alone joins the token before it, or stands alone if it comes first. In
// these rows two different words make talk, while one word, even repeated, does not.
TEST(CallVoicesWords, SpokenTokensAndTalk) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
        bool talk;
    };
    const std::vector<Case> cases{
        {"well \u2014 I think ... so", {"well \u2014", "I", "think ...", "so"}, true},
        {"\u2014 hi", {"\u2014", "hi"}, false},
        {"Yeah. Yeah!", {"Yeah.", "Yeah!"}, false},
        {"Uh-huh.", {"Uh-huh."}, false},
        {"yeah yeah", {"yeah", "yeah"}, false},
        {"okay sure", {"okay", "sure"}, true},
        {"no\tway\n", {"no", "way"}, true},
        {"¿Qué\u00a0tal?", {"¿Qué", "tal?"}, true},
        {"", {}, false},
        {"... !!", {"... !!"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = spoken(c.text);
        // Copied into strings so that the comparison does not depend on the element type spoken()
        // returns.
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.tokens);
        EXPECT_EQ(isTalk(c.text), c.talk);
    }
}

// Person 7 is set on the whole line and on the expected pieces, so a cut must carry over what the
// line already had; the voice found is reported beside the segment.
MeetingSegment line(double start, double end, std::string text) {
    return MeetingSegment(MeetingSpeaker::them, start, end, std::move(text), 7);
}

// A line is cut only if its tokens match the words one to one and at least two voices occur.
// Pieces take their times from their words, so the first starts at 1.0 and not at the line's 0.5;
// an uncut line keeps its own times.
TEST(CallVoicesWords, Cutting) {
    const std::vector<Timed> four{{"I", 1.0, 1.2}, {"agree", 1.3, 1.8}, {"totally", 2.0, 2.5}, {"yes", 2.6, 2.9}};
    // "to tally" counts as two tokens, so five tokens face the line's four and no cut can be
    // placed. Voice 2 then wins the whole line with 0.5 + 0.9 s of words against 0.2 + 0.5 s.
    const std::vector<Timed> five{{"I", 1.0, 1.2}, {"agree", 1.3, 1.8}, {"to tally", 2.0, 2.5}, {"yes", 2.6, 3.5}};
    const std::vector<Timed> untimed{{"I", {}, {}}, {"agree", {}, {}}};
    struct Case {
        const char* name;
        MeetingSegment segment;
        std::vector<Timed> words;
        std::vector<Voice> voices;
        std::vector<Span> spans;
        std::vector<Piece> pieces;
    };
    const auto whole = line(0.5, 3.0, "I agree totally yes");
    const std::vector<Case> cases{
        {"cut where the voice changes",
         whole,
         four,
         {1, 1, 2, 2},
         {},
         {{line(1.0, 1.8, "I agree"), 1}, {line(2.0, 2.9, "totally yes"), 2}}},
        {"a word without a voice joins the piece being built",
         whole,
         four,
         {1, none, 2, none},
         {},
         {{line(1.0, 1.8, "I agree"), 1}, {line(2.0, 2.9, "totally yes"), 2}}},
        {"a last word past the line is clipped to it",
         line(0.5, 2.7, "I agree totally yes"),
         four,
         {1, 1, 2, 2},
         {},
         {{line(1.0, 1.8, "I agree"), 1}, {line(2.0, 2.7, "totally yes"), 2}}},
        {"five tokens for a four-token line: whole, most word time", whole, five, {1, 1, 2, 2}, {}, {{whole, 2}}},
        {"one voice: whole", whole, four, {3, 3, 3, 3}, {}, {{whole, 3}}},
        {"no voices nor times: the spans' majority",
         whole,
         untimed,
         {none, none},
         {{5, 0, 2}, {6, 2, 3}},
         {{whole, 5}}},
        {"nothing at all: no voice", whole, untimed, {none, none}, {}, {{whole, none}}},
        {"more voices than words are cut short", whole, {{"I", 1.0, 1.2}}, {4, 5}, {}, {{whole, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cut(c.segment, c.words, c.voices, c.spans), c.pieces);
    }
}

// Words of a small voice or of none take the voice before them, and at the beginning the first one
// that follows. In the first case the empty word between 1 and 2 becomes 1. Where only small
// voices occur there is nothing to take, and the words end up without a voice.
TEST(CallVoicesWords, Folding) {
    struct Case {
        std::vector<Voice> voices;
        std::set<int64_t> small;
        std::vector<Voice> folded;
    };
    const std::vector<Case> cases{
        {{1, 5, 1, none, 2}, {5}, {1, 1, 1, 1, 2}},
        {{none, 5, 2}, {5}, {2, 2, 2}},
        {{5, 5}, {5}, {none, none}},
        {{none, 3, none}, {}, {3, 3, 3}},
        {{}, {1}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(fold(c.voices, c.small), c.folded);
}

}  // namespace wordvoices
