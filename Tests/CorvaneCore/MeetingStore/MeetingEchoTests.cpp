/*
 * Checks how lines of the person that merely repeat the other side, as a microphone picks them up,
 * are found, marked and removed. Tables fix the rules of isEcho for single lines; further tests
 * cover removingEchoes, which returns a filtered copy, and markEchoes, which sets a flag in place
 * that later calls respect. A slow second version of the rules, echoesByEveryLine, is then run on
 * seeded random transcripts and must agree with removingEchoes. A change to a rule therefore has
 * to be made both in MeetingEcho and in that second version.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "MeetingStore/MeetingEcho.hpp"

namespace corvane {
namespace {

using S = MeetingSpeaker;

MeetingSegment said(S speaker, double start, double end, std::string text) {
    return MeetingSegment(speaker, start, end, std::move(text));
}

// Accents and case are folded before comparing, and an apostrophe splits a word, so "Can't" counts
// as two words. That matters for the rules below, which depend on how many words a line has. Text
// without letters or digits gives an empty list.
TEST(MeetingEcho, WordsAreFoldedAndSplitAtEverythingButLettersAndDigits) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases{
        {"Can't stop", {"can", "t", "stop"}},
        {"Café CAFE cafe", {"cafe", "cafe", "cafe"}},
        {"  ¿Qué tal?  ", {"que", "tal"}},
        {"room 101, floor-2", {"room", "101", "floor", "2"}},
        {"...", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MeetingEcho::words(c.text), c.words) << c.text;
}

// The number of words in the person's line picks the rule. One word must equal the whole other
// line, two words must stand side by side at about the right moment, and a longer line needs a
// large enough share of its neighbouring word pairs among those said close by.
TEST(MeetingEcho, TheRulesAsOneTable) {
    struct Case {
        const char* what;
        MeetingSegment line;
        std::vector<MeetingSegment> them;
        bool echo;
    };
    // Six words over two seconds: "the" is word 3, so its time is estimated as 20 + 2 * 3 / 6 = 21
    // s. A line starting at 20 s is close enough to that; "we", word 0, is put at 20 s, too early
    // for a line starting at 24.2 s.
    const auto budget = said(S::them, 20, 22, "we looked at the budget today");
    // In the row with exactly 0.4, the six words make five pairs, and "one two" and "three four"
    // are found: 2 / 5. In the row about spanning, joining the other side's lines would give "one
    // two" and so 1 of 2 pairs, which would wrongly count as an echo; taken line by line none is
    // found.
    const std::vector<Case> cases{
        {"empty text", said(S::me, 10, 10.4, " , "), {said(S::them, 10, 10.4, "yeah")}, false},
        {"one word within 2.5 s", said(S::me, 10, 10.4, "yeah"), {said(S::them, 8, 8.5, "Yeah.")}, true},
        {"one word against a longer line", said(S::me, 10, 10.4, "yeah"), {said(S::them, 8, 8.5, "yeah right")}, false},
        {"one word too late", said(S::me, 11.1, 11.4, "yeah"), {said(S::them, 8, 8.5, "yeah")}, false},
        {"one word, accents and case", said(S::me, 3, 3.5, "Café"), {said(S::them, 3, 3.5, "cafe")}, true},
        {"two words inside a line, in time", said(S::me, 20, 20.5, "the budget"), {budget}, true},
        {"two words, that line not near", said(S::me, 26, 26.5, "the budget"), {budget}, false},
        {"two words in another order", said(S::me, 20, 20.5, "budget the"), {budget}, false},
        // Word 0 of a six-word line that began 3 s before: near the line, but its estimated
        // time lies outside the window.
        {"two words, estimated too early", said(S::me, 24.2, 24.5, "we looked"), {budget}, false},
        {"two words against a single word",
         said(S::me, 20, 20.5, "the budget"),
         {said(S::them, 20, 20.5, "budget")},
         false},
        {"long line, 0.8 s after",
         said(S::me, 10, 12, "we need the final numbers by friday"),
         {said(S::them, 0, 9.2, "we need the final numbers")},
         true},
        {"long line, 1.5 s after",
         said(S::me, 10, 12, "we need the final numbers by friday"),
         {said(S::them, 0, 8.5, "we need the final numbers")},
         false},
        {"long line, too few pairs",
         said(S::me, 10, 12, "we need the budget numbers by friday"),
         {said(S::them, 9, 10, "we need to talk")},
         false},
        // 2 of 5 pairs is exactly the share needed.
        {"long line, exactly 0.4",
         said(S::me, 10, 12, "one two x y three four"),
         {said(S::them, 9, 10, "one two"), said(S::them, 10, 11, "three four")},
         true},
        {"pairs never span two lines",
         said(S::me, 10, 12, "one two four"),
         {said(S::them, 9, 10, "one"), said(S::them, 10, 11, "two three")},
         false},
        {"no other lines", said(S::me, 10, 12, "we need the final numbers"), {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(MeetingEcho::isEcho(c.line, c.them), c.echo) << c.what;
}

// Order counts in a pair, both for equality and for the hash. Equal pairs must hash alike for an
// unordered_set to find them; the different hash for the swapped pair is a stricter demand, which
// a hash that simply adds or xors the two words would not meet.
TEST(MeetingEcho, PairsAreEqualAndHashedByBothWords) {
    const MeetingEcho::Pair a{"the", "budget"}, b{"the", "budget"}, swapped{"budget", "the"};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, swapped);
    EXPECT_EQ(std::hash<MeetingEcho::Pair>{}(a), std::hash<MeetingEcho::Pair>{}(b));
    EXPECT_NE(std::hash<MeetingEcho::Pair>{}(a), std::hash<MeetingEcho::Pair>{}(swapped));
}

// The person's "yeah" comes 1.5 s after the other side's and goes, and so does "let me check",
// although the line it repeats stands later in the transcript and starts later. Nothing can be an
// echo when the other side has no line, even if the person says the same word twice.
TEST(MeetingEcho, RemovingKeepsTheOrderAndEveryLineOfTheOtherSide) {
    const std::vector<MeetingSegment> transcript{
        said(S::them, 8, 8.5, "Yeah."),
        said(S::me, 10, 10.4, "yeah"),
        said(S::me, 12, 13, "let me check"),
        said(S::them, 12.5, 13, "let me check"),
    };
    const auto kept = MeetingEcho::removingEchoes(transcript);
    EXPECT_EQ(kept, (std::vector<MeetingSegment>{transcript[0], transcript[3]}));
    const std::vector<MeetingSegment> onlyMe{said(S::me, 1, 2, "yeah"), said(S::me, 2, 3, "yeah")};
    EXPECT_EQ(MeetingEcho::removingEchoes(onlyMe), onlyMe);
    EXPECT_TRUE(MeetingEcho::removingEchoes({}).empty());
}

// The long line has five words over 100 s, so "whole" is estimated at 100 * 1 / 5 = 20 s, nowhere
// near 70 s. A search that stops at the first line too far away in time would miss matches here,
// as start times do not rise through the list.
TEST(MeetingEcho, LinesOfTheOtherSideOutOfOrderAreStillFoundNearTheirMoment) {
    // The other side's lines need not come in time order, and one long line may span many others.
    const std::vector<MeetingSegment> transcript{
        said(S::them, 40, 41, "much later words"),     said(S::them, 0, 100, "the whole meeting long monologue"),
        said(S::them, 5, 6, "first we look at sales"), said(S::me, 40.2, 40.8, "later words"),
        said(S::me, 5.1, 6, "first we look at sales"), said(S::me, 70, 71, "whole meeting"),
        said(S::me, 20, 21, "first we look at sales"),
    };
    const auto kept = MeetingEcho::removingEchoes(transcript);
    // The echoes at 40 s and 5 s go; the line at 20 s repeats words said 15 s earlier and stays. "whole
    // meeting" is said at 70 s, far from where those words fall in the long line, and stays too.
    EXPECT_EQ(kept,
              (std::vector<MeetingSegment>{transcript[0], transcript[1], transcript[2], transcript[5], transcript[6]}));
    // Entries from index 3 on are the person's. Each is judged again on its own against the three
    // lines of the other side, so removingEchoes and isEcho cannot drift apart.
    for (size_t i = 3; i < transcript.size(); ++i) {
        SCOPED_TRACE(i);
        // Looking a line up by equality works because no two entries of this transcript are equal.
        const bool removed = std::find(kept.begin(), kept.end(), transcript[i]) == kept.end();
        const std::vector<MeetingSegment> others(transcript.begin(), transcript.begin() + 3);
        EXPECT_EQ(removed, MeetingEcho::isEcho(transcript[i], others));
    }
}

TEST(MeetingEcho, ThePersonsLinesThatEchoTheOtherSideAreMarkedInPlace) {
    // The other side's line, and the person's line heard by the microphone through a 150 ms room.
    struct Case {
        const char* what;
        MeetingSegment them;
        MeetingSegment me;
        bool marked;
    };
    // The real reply has eight words and so seven pairs, of which "coming on" and "on friday" were
    // said before: 2 / 7 is about 0.29, under the share of 0.4 an echo needs. The partly heard
    // line has four pairs, all of them in the longer line.
    const std::vector<Case> cases{
        {"echo, the same words", said(S::them, 10, 12.5, "we ship the release on friday"),
         said(S::me, 10.15, 12.65, "we ship the release on friday"), true},
        {"echo, only part of the line heard",
         said(S::them, 10, 14, "we ship the release on friday after the last review"),
         said(S::me, 10.15, 12.15, "the release on friday after"), true},
        {"echo of a short line", said(S::them, 10, 10.5, "Okay."), said(S::me, 10.15, 10.65, "okay"), true},
        {"a real reply with some of the same words", said(S::them, 10, 12, "are you coming on friday"),
         said(S::me, 12.3, 14, "yes I am coming on friday for sure"), false},
        {"the same words too late to be an echo", said(S::them, 10, 12.5, "we ship the release on friday"),
         said(S::me, 16, 18.5, "we ship the release on friday"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Either side's line may reach the record first; the lines around the one arriving are judged.
        for (const bool themFirst : {true, false}) {
            SCOPED_TRACE(themFirst ? "the other side first" : "the person first");
            // A fresh copy for each order, since markEchoes changes the lines it is given.
            std::vector<MeetingSegment> lines =
                themFirst ? std::vector<MeetingSegment>{c.them, c.me} : std::vector<MeetingSegment>{c.me, c.them};
            const auto& arriving = lines[1];
            // The stretch reaches one window to each side of the arriving line. When the other
            // side's line arrives second, this is what brings the person's earlier line back under
            // judgement.
            const double from = arriving.start - MeetingEcho::window, through = arriving.end + MeetingEcho::window;
            // The result tells whether a mark was newly set, not whether marked lines exist; the
            // second call below returns false for that reason.
            EXPECT_EQ(MeetingEcho::markEchoes(lines, from, through), c.marked);
            const auto& me = lines[themFirst ? 1 : 0];
            const auto& them = lines[themFirst ? 0 : 1];
            EXPECT_EQ(me.echo, c.marked);
            EXPECT_FALSE(them.echo);
            // Marking leaves the words alone, so the line can still be shown or judged later.
            EXPECT_EQ(me.text, c.me.text);
            const auto kept = MeetingEcho::removingEchoes(lines);
            EXPECT_EQ(kept, c.marked ? std::vector<MeetingSegment>{them} : lines);
            // Marking again finds nothing new.
            EXPECT_FALSE(MeetingEcho::markEchoes(lines, from, through));
        }
    }
}

TEST(MeetingEcho, OnlyTheLinesReachingTheStretchAreJudgedAndAMarkStays) {
    std::vector<MeetingSegment> lines{
        said(S::them, 10, 11, "good morning everyone"), said(S::me, 10.15, 11.15, "good morning everyone"),
        said(S::them, 40, 41, "thanks for coming"), said(S::me, 40.15, 41.15, "thanks for coming")};
    // The stretch from 38 to 43 s touches the pair at 40 s but not the one at 10 s.
    EXPECT_TRUE(MeetingEcho::markEchoes(lines, 38, 43));
    EXPECT_FALSE(lines[1].echo);  // outside the stretch: left for the reading rules
    EXPECT_TRUE(lines[3].echo);
    // A marked line stays marked although the words it echoed are gone, and is an echo to every reader.
    lines.erase(lines.begin() + 2);
    // True because of the line at 10 s, which this wider stretch reaches for the first time. The
    // person's second line has moved from index 3 to 2 after the erase, and its old mark neither
    // counts as new nor is taken back.
    EXPECT_TRUE(MeetingEcho::markEchoes(lines, 0, 100));
    EXPECT_FALSE(MeetingEcho::markEchoes(lines, 0, 100));
    EXPECT_TRUE(lines[1].echo);
    EXPECT_TRUE(lines[2].echo);
    // With no other lines to compare, the mark alone decides.
    EXPECT_TRUE(MeetingEcho::isEcho(lines[2], {}));
    EXPECT_EQ(MeetingEcho::removingEchoes(lines), (std::vector<MeetingSegment>{lines[0]}));
    EXPECT_EQ(MeetingEcho::removingEchoes({lines[2]}), std::vector<MeetingSegment>{});
}

// The rules read straight from their description, every line against every other: what the
// indexed filter must give on any transcript.
bool echoesByEveryLine(const MeetingSegment& line, const std::vector<MeetingSegment>& transcript) {
    using namespace MeetingEcho;
    // The echo flag is not looked at here; removingByEveryLine tests it before calling.
    const auto own = words(line.text);
    if (own.empty()) return false;
    // True if the two spans, widened by the given seconds, touch or overlap, with the limits
    // included. With 2.5 s, a line ending at 8.5 is near one that starts at 11.0 but not one that
    // starts at 11.1.
    const auto near = [&](const MeetingSegment& other, double within) {
        return other.speaker == S::them && !(line.end + within < other.start) && other.end + within >= line.start;
    };
    // This branch reads own[0] and own[1] only, so it suits lines of one or two words and no
    // longer ones.
    if (own.size() < shortLine) {
        for (const auto& other : transcript) {
            if (!near(other, window)) continue;
            const auto theirs = words(other.text);
            if (own.size() == 1) {
                if (theirs == own) return true;
                continue;
            }
            const auto m = theirs.size();
            // Testing j + 1 < m instead of j < m - 1 keeps the unsigned size from wrapping round
            // when a line has no words.
            for (size_t j = 0; m >= 2 && j + 1 < m; ++j) {
                if (theirs[j] != own[0] || theirs[j + 1] != own[1]) continue;
                // Words are taken as evenly spread over the line, so word j of m starts at the
                // fraction j / m of its length. A match at the wrong time does not end the search,
                // as the same two words may come again later in the line.
                const double at =
                    other.start + (other.end - other.start) * static_cast<double>(j) / static_cast<double>(m);
                if (at >= line.start - window && at <= line.start + window) return true;
            }
        }
        return false;
    }
    // Pairs from all lines close by go into one set, but they are built inside each line, so no
    // pair joins the end of one line to the start of the next.
    std::unordered_set<Pair> pairs;
    bool close = false;
    for (const auto& other : transcript) {
        if (!near(other, sameMoment)) continue;
        close = true;
        const auto theirs = words(other.text);
        for (size_t i = 0; i + 1 < theirs.size(); ++i) pairs.insert(Pair{theirs[i], theirs[i + 1]});
    }
    if (!close) return false;
    size_t found = 0;
    // A pair the person says twice is counted twice, in the count as in the divisor, which is the
    // number of neighbouring pairs in the line.
    for (size_t i = 0; i + 1 < own.size(); ++i)
        if (pairs.count(Pair{own[i], own[i + 1]})) ++found;
    return static_cast<double>(found) / static_cast<double>(own.size() - 1) >= pairsNeeded;
}

std::vector<MeetingSegment> removingByEveryLine(const std::vector<MeetingSegment>& transcript) {
    std::vector<MeetingSegment> kept;
    for (const auto& line : transcript)
        if (line.speaker == S::them || (!line.echo && !echoesByEveryLine(line, transcript))) kept.push_back(line);
    return kept;
}

// A transcript of `lines` lines from few words, so that echoes happen; `longLines` of the other
// side's lines last the whole call, and lines overlap and come out of order.
std::vector<MeetingSegment> mixedTranscript(unsigned seed, size_t lines, size_t longLines) {
    // The sequence of mt19937 for a given seed is fixed by the C++ standard, and the numbers are
    // cut down with % rather than with a distribution, whose results may differ between libraries.
    // Adding or moving a call to random changes everything drawn after it.
    std::mt19937 random(seed);
    const std::vector<std::string> vocabulary{"the", "budget", "plan", "we", "need", "numbers", "friday", "yeah"};
    std::vector<MeetingSegment> transcript;
    double at = 0;
    for (size_t i = 0; i < lines; ++i) {
        const size_t count = 1 + random() % 6;
        std::string text;
        for (size_t w = 0; w < count; ++w) text += (w ? " " : "") + vocabulary[random() % vocabulary.size()];
        const double length = 0.3 + static_cast<double>(random() % 40) / 10.0;
        // A start is shifted by -1.5 to +1.4 s while the base moves on by 1.2 s a line, so a line
        // can start before the one listed ahead of it.
        const double start = at + static_cast<double>(random() % 30) / 10.0 - 1.5;
        auto line = said(random() % 2 ? S::me : S::them, start, start + length, text);
        // About one in seventeen of the person's lines comes already marked. The number is drawn
        // for the person's lines only, since && stops early for the others.
        line.echo = line.speaker == S::me && random() % 17 == 0;
        transcript.push_back(line);
        at += 1.2;
    }
    // The position is taken modulo the current size, so at least one ordinary line must exist.
    // Ending at + 5 puts the end of these lines after that of every ordinary one.
    for (size_t i = 0; i < longLines; ++i)
        transcript.insert(transcript.begin() + static_cast<std::ptrdiff_t>(random() % transcript.size()),
                          said(S::them, -1, at + 5, "we need the budget plan numbers by friday"));
    return transcript;
}

TEST(MeetingEcho, TheIndexedFilterGivesWhatEveryLineAgainstEveryOtherGives) {
    struct Case {
        const char* what;
        std::vector<MeetingSegment> transcript;
    };
    const std::vector<Case> cases{
        {"the table's lines",
         {said(S::them, 8, 8.5, "Yeah."), said(S::me, 10, 10.4, "yeah"), said(S::me, 12, 13, "let me check"),
          said(S::them, 12.5, 13, "let me check"), said(S::them, 0, 100, "the whole meeting long monologue"),
          said(S::me, 70, 71, "whole meeting"), said(S::me, 50, 50.5, "meeting long")}},
        {"a short mixed call", mixedTranscript(1, 60, 0)},
        {"a mixed call", mixedTranscript(2, 600, 0)},
        {"a mixed call with one line the whole call long", mixedTranscript(3, 600, 1)},
        {"a mixed call with several such lines", mixedTranscript(4, 400, 5)},
        {"lines that end before they start",
         [] {
             // Every third line gets its times swapped, so that its end lies before its start.
             // Both versions must still agree on such input.
             auto lines = mixedTranscript(5, 200, 0);
             for (size_t i = 0; i < lines.size(); i += 3) std::swap(lines[i].start, lines[i].end);
             return lines;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto expected = removingByEveryLine(c.transcript);
        EXPECT_EQ(MeetingEcho::removingEchoes(c.transcript), expected);
        // Some line must really go in each case; otherwise two filters that remove nothing would
        // agree as well.
        EXPECT_LT(expected.size(), c.transcript.size());
    }
}

TEST(MeetingEcho, AVeryLongCallIsFilteredLineByLine) {
    // Tens of thousands of lines, every tenth line of the person an echo of the line before it.
    std::vector<MeetingSegment> transcript;
    size_t echoes = 0;
    // Half of the lines belong to each side, so comparing each with each would take 30,000 *
    // 30,000 = 900 million comparisons.
    constexpr size_t lines = 60000;
    for (size_t i = 0; i < lines; ++i) {
        const double at = static_cast<double>(i) * 2.0;
        const std::string text = "line number " + std::to_string(i) + " of the long call";
        if (i % 2 == 0) {
            transcript.push_back(said(S::them, at, at + 1.5, text));
        } else if (i % 10 == 1) {
            // The line before started at at - 2, so this one follows it by 0.1 s. Its four word
            // pairs, the number included, all occur there, and in no other line of the call do the
            // pairs with that number occur.
            transcript.push_back(said(S::me, at - 1.9, at - 0.5, "line number " + std::to_string(i - 1) + " of the"));
            ++echoes;
        } else {
            // None of the word pairs in this text occurs in the other side's lines, so it has to
            // stay although it overlaps none of them by chance alone.
            transcript.push_back(said(S::me, at, at + 1.5, "my own answer " + std::to_string(i)));
        }
    }
    const auto kept = MeetingEcho::removingEchoes(transcript);
    ASSERT_EQ(kept.size(), lines - echoes);
    size_t j = 0;
    // Walks both lists together: a line is either the next one kept, or was removed and must then
    // be one of the built echoes. Reaching the end of kept at the close proves that it holds the
    // lines in their first order with nothing added.
    for (const auto& line : transcript) {
        if (j < kept.size() && kept[j] == line) {
            ++j;
        } else {
            EXPECT_EQ(line.speaker, S::me);
            EXPECT_EQ(line.text.rfind("line number ", 0), 0u) << line.text;
        }
    }
    EXPECT_EQ(j, kept.size());
}

}  // namespace
}  // namespace corvane
