/*
 * Checks how a transcript is numbered, written out and cut to a budget of characters. Turns become
 * lines made of a prefix and a body, lines are packed into chunks, and a chunk can be halved
 * again. The helpers build turns and lines of known size, and idsOf reduces chunks to their turn
 * numbers, so one comparison covers both grouping and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MeetingStore/NumberedTranscript.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {

NumberedTranscript::Turn turnOf(int64_t id, double start, std::string label, std::string text, bool marked = false) {
    return {id, MeetingSpeaker::them, std::move(label), start, start + 5, std::move(text), marked};
}

// A line whose text is exactly `length` characters: the prefix "[Sn 0:00 X]", a blank, then filler.
TranscriptChunk::Line lineOf(int64_t id, size_t length) {
    std::string prefix = "[S" + std::to_string(id) + " 0:00 X]";
    // For turn 1 the prefix takes 11 characters and the blank one more, so a length of 100 leaves
    // 88 of filler. The length must exceed that of the prefix, or the unsigned subtraction wraps
    // round to a huge count.
    return {id, 0, 1, prefix, std::string(length - prefix.size() - 1, 'a')};
}

std::vector<std::vector<int64_t>> idsOf(const std::vector<TranscriptChunk>& chunks) {
    std::vector<std::vector<int64_t>> made;
    for (const auto& chunk : chunks) {
        made.emplace_back();
        for (const auto& line : chunk.lines) made.back().push_back(line.id);
    }
    return made;
}

TEST(NumberedTranscriptForms, PrefixAndLineOfATurn) {
    struct Case {
        NumberedTranscript::Turn turn;
        std::string prefix;
    };
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds; 42 seconds show no hour. The mark goes
    // inside the brackets.
    const std::vector<Case> cases = {
        {turnOf(3, 42, "You", "Hi"), "[S3 0:42 You]"},
        {turnOf(12, 3723, "Person 2", "Hi", true), "[S12 1:02:03 Person 2, marked]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(c.turn.prefix(), c.prefix);
        EXPECT_EQ(c.turn.line(), c.prefix + " Hi");
    }
}

TEST(NumberedTranscriptForms, TurnByNumber) {
    NumberedTranscript transcript({turnOf(1, 0, "You", "a"), turnOf(2, 5, "Them", "b")});
    EXPECT_EQ(transcript.turn(2)->text, "b");
    EXPECT_FALSE(transcript.turn(0));
    EXPECT_FALSE(transcript.turn(3));
    EXPECT_EQ(NumberedTranscript::tag(12), "S12");
}

TEST(NumberedTranscriptForms, ReadsTurnNumbers) {
    // After an S number a range or a separate word may follow, and the first number counts, so
    // S12-S14 gives 12; a bare number followed by a word is refused. Zero is no turn, the last
    // case does not fit in 64 bits, and a digit of another script after S1 must not be ignored to
    // leave 1.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
        {"[S12]", 12},
        {"S12", 12},
        {"s12", 12},
        {"S12.", 12},
        {"12", 12},
        {" [S12], ", 12},
        {"s007", 7},
        {"S12-S14", 12},
        {"S12 and S13", 12},
        {"S0", std::nullopt},
        {"S", std::nullopt},
        {"S 12", std::nullopt},
        {"S7b", std::nullopt},
        {"seven", std::nullopt},
        {"7th", std::nullopt},
        {"12 things", std::nullopt},
        {"Sam", std::nullopt},
        {"S1\u0663", std::nullopt},
        {"", std::nullopt},
        {"[]", std::nullopt},
        {"S99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberedTranscript::id(text), expected);
    }
}

TEST(TranscriptChunkPacking, EvensOutTheShares) {
    std::vector<TranscriptChunk::Line> lines;
    for (int64_t id = 1; id <= 5; ++id) lines.push_back(lineOf(id, 100));
    auto chunks = TranscriptChunk::pack(lines, 300);
    // Two lines and their break take 201 characters and three would take 302, so five lines need
    // three chunks; the single line lands in the middle, not at the end.
    EXPECT_EQ(idsOf(chunks), (std::vector<std::vector<int64_t>>{{1, 2}, {3}, {4, 5}}));
    // A budget of 100 is not taken literally: the grouping stays the same, with chunks of 201
    // characters.
    EXPECT_EQ(idsOf(TranscriptChunk::pack(lines, 100)), idsOf(chunks));
    for (const auto& chunk : chunks) EXPECT_LE(text::length(chunk.text()), 300u);
}

TEST(TranscriptChunkPacking, BudgetsAndCounts) {
    struct Case {
        size_t lines;
        size_t length;
        size_t budget;
        size_t chunks;
    };
    // Line breaks count too: 3 lines of 99 make 299 and fit in 300, while four of 1000 make 4003
    // and a fifth would pass 4800, so 20 lines need 5 chunks.
    const std::vector<Case> cases = {
        {0, 100, 300, 0}, {1, 100, 300, 1}, {3, 99, 300, 1}, {10, 500, 4800, 2}, {20, 1000, 4800, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines of " + std::to_string(c.length));
        std::vector<TranscriptChunk::Line> lines;
        for (size_t i = 0; i < c.lines; ++i) lines.push_back(lineOf(static_cast<int64_t>(i + 1), c.length));
        auto chunks = TranscriptChunk::pack(lines, c.budget);
        EXPECT_EQ(chunks.size(), c.chunks);
        size_t placed = 0;
        for (const auto& chunk : chunks) {
            EXPECT_LE(text::length(chunk.text()), c.budget);
            placed += chunk.lines.size();
        }
        EXPECT_EQ(placed, c.lines);
    }
}

TEST(TranscriptChunkPacking, CutsALongTurnAtBlanksWithItsPrefix) {
    std::string body;
    for (int i = 0; i < 80; ++i) body += "word" + std::to_string(i) + " ";
    body += std::string(400, 'x');
    NumberedTranscript transcript({turnOf(1, 0, "You", body)});
    auto chunks = transcript.chunks(300);
    ASSERT_FALSE(chunks.empty());
    std::string rebuilt;
    size_t hardCuts = 0;
    for (const auto& chunk : chunks) {
        EXPECT_EQ(chunk.ids(), (std::set<int64_t>{1}));
        for (const auto& line : chunk.lines) {
            EXPECT_EQ(line.prefix, "[S1 0:00 You]");
            EXPECT_LE(text::length(line.text()), 300u);
            // Counts lines holding nothing but x, so a piece that mixed the last words with the
            // start of the run would not count.
            if (line.body.find_first_not_of('x') == std::string::npos) ++hardCuts;
            rebuilt += line.body + " ";
        }
    }
    EXPECT_EQ(hardCuts, 2u);  // 400 x's over a room of 286: one full piece and the rest
    // The blank added after each body also falls inside the cut run of x's, so the comparison
    // stays with the opening words.
    EXPECT_EQ(text::tidy(rebuilt).substr(0, 20), body.substr(0, 20));
}

TEST(TranscriptChunkPacking, ABodyWithoutWordsIsLeftOut) {
    TranscriptChunk::Line blank{1, 0, 1, "[S1 0:00 You]", std::string(400, ' ')};
    EXPECT_TRUE(TranscriptChunk::pieces(blank, 300).empty());
}

TEST(TranscriptChunkHalving, Cases) {
    TranscriptChunk two{{lineOf(1, 100), lineOf(2, 100)}};
    EXPECT_EQ(idsOf(two.halved()), (std::vector<std::vector<int64_t>>{{1}, {2}}));
    TranscriptChunk three{{lineOf(1, 100), lineOf(2, 100), lineOf(3, 100)}};
    EXPECT_EQ(idsOf(three.halved()), (std::vector<std::vector<int64_t>>{{1, 2}, {3}}));
    TranscriptChunk uneven{{lineOf(1, 20), lineOf(2, 20), lineOf(3, 300)}};
    EXPECT_EQ(idsOf(uneven.halved()), (std::vector<std::vector<int64_t>>{{1, 2}, {3}}));
    // A single line too short to cut comes back as it was, so halving it again makes no progress;
    // an empty chunk gives no chunks at all.
    TranscriptChunk shortOne{{lineOf(1, 100)}};
    EXPECT_EQ(shortOne.halved(), std::vector<TranscriptChunk>{shortOne});
    EXPECT_TRUE(TranscriptChunk{}.halved().empty());

    std::string body;
    for (int i = 0; i < 200; ++i) body += "word ";
    TranscriptChunk longOne{{TranscriptChunk::Line{4, 0, 1, "[S4 0:00 You]", body}}};
    auto pieces = longOne.halved();
    ASSERT_FALSE(pieces.empty());
    size_t lines = 0;
    for (const auto& chunk : pieces) lines += chunk.lines.size();
    EXPECT_GT(lines, 1u);
}

TEST(TranscriptChunkHalving, StartEndAndText) {
    TranscriptChunk empty;
    EXPECT_EQ(empty.start(), 0);
    EXPECT_EQ(empty.end(), 0);
    EXPECT_EQ(empty.text(), "");
    // The first line ends at 9, after the second at 6, so the chunk's end must be the latest one
    // and not that of its last line.
    TranscriptChunk chunk{{{1, 2, 9, "[S1 0:02 You]", "a"}, {2, 4, 6, "[S2 0:04 Them]", "b"}}};
    EXPECT_EQ(chunk.start(), 2);
    EXPECT_EQ(chunk.end(), 9);
    EXPECT_EQ(chunk.text(), "[S1 0:02 You] a\n[S2 0:04 Them] b");
    EXPECT_EQ(chunk.ids(), (std::set<int64_t>{1, 2}));
}

}  // namespace
}  // namespace corvane
