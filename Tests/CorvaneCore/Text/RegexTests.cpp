#include <gtest/gtest.h>

#include "Text/Regex.hpp"

using namespace corvane;

TEST(Regex, FindsGroupsWithByteOffsets) {
    auto re = Regex::make(R"(é(\d+)(x)?)");
    ASSERT_TRUE(re);
    auto m = re->firstMatch("ab é42 c");
    ASSERT_TRUE(m.matched());
    EXPECT_EQ(m.groups[0], "é42");
    EXPECT_EQ(m.groups[1], "42");
    EXPECT_EQ(m.groups[2], std::nullopt);
    EXPECT_EQ(m.start, 3u);
    EXPECT_EQ(m.end, 7u);
    EXPECT_EQ(re->search("nothing"), Regex::Outcome::noMatch);
}

TEST(Regex, CaseInsensitiveAndLookAhead) {
    auto re = Regex::make(R"(\brm\s+-rf\b(?!\s+/tmp))", {.caseInsensitive = true});
    ASSERT_TRUE(re);
    EXPECT_EQ(re->search("RM -RF /"), Regex::Outcome::matched);
    EXPECT_EQ(re->search("rm -rf /tmp"), Regex::Outcome::noMatch);
}

TEST(Regex, ReplaceAllWithGroupReferences) {
    auto re = Regex::make(R"(<(\w+)>)");
    ASSERT_TRUE(re);
    auto r = re->replaceAll("<a> and <b>", "[$1]");
    EXPECT_EQ(r.outcome, Regex::Outcome::matched);
    EXPECT_EQ(r.text, "[a] and [b]");
    EXPECT_EQ(re->replaceAll("plain", "x").outcome, Regex::Outcome::noMatch);
    EXPECT_EQ(re->allMatches("<a><b><c>").size(), 3u);
}

TEST(Regex, BadPatternGivesNothing) { EXPECT_FALSE(Regex::make("(unclosed").has_value()); }

TEST(Regex, GivesUpWithinItsLimitOnNestedRepetition) {
    auto re = Regex::make(R"((a+)+$)");
    ASSERT_TRUE(re);
    std::string input(400000, 'a');
    input += "!";
    auto m = re->firstMatch(input);
    auto replaced = re->replaceAll(input, "x");
    bool gaveUp = false;
    re->allMatches(input, &gaveUp);
    EXPECT_EQ(m.outcome, Regex::Outcome::gaveUp);
    EXPECT_TRUE(replaced.gaveUp());
    EXPECT_EQ(replaced.text, input);
    EXPECT_TRUE(gaveUp);
    // The bound counts the engine's steps, not seconds: the same runaway shape, short enough to be
    // settled in fewer steps, is answered in full under the default bound and given up under a bound
    // of one step; a wider bound still gives up on the long input.
    const std::string shortInput = "aaaaaaaaaa!";
    EXPECT_EQ(re->firstMatch(shortInput).outcome, Regex::Outcome::noMatch);
    auto oneStep = Regex::make(R"((a+)+$)", {}, 1);
    ASSERT_TRUE(oneStep);
    EXPECT_EQ(oneStep->firstMatch(input).outcome, Regex::Outcome::gaveUp);
    auto wider = Regex::make(R"((a+)+$)", {}, 4 * Regex::kDefaultWorkLimit);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->firstMatch(input).outcome, Regex::Outcome::gaveUp);
}

TEST(Regex, AReusedSearcherAnswersAsEachFreshSearchDoes) {
    auto re = Regex::make(R"((a+)+$|\bsudo\b)", RegexOptions{.caseInsensitive = true});
    ASSERT_TRUE(re);
    std::string runaway(400000, 'a');
    runaway += "!";
    // The same searcher over inputs in turn, a runaway one between ordinary ones: its work bound
    // and its earlier input must not carry over to the next search.
    const std::string inputs[] = {"SUDO make", "make", runaway, "aaa", "pseudo", runaway, "x sudo", ""};
    Regex::Searcher searcher(*re);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 12));
        EXPECT_EQ(searcher.search(input), re->search(input));
    }
    EXPECT_EQ(searcher.search(runaway), Regex::Outcome::gaveUp);
    EXPECT_EQ(searcher.search("sudo"), Regex::Outcome::matched);
}
