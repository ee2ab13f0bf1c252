/*
 * Pins down what happens when a reader settles a doubtful word: its misheard forms give way to the
 * chosen spelling, and its line leaves the list of words to check on the notes page. The replace
 * tests fix the matching rules on single texts, the use tests apply them to a record, and the
 * answer tests to a whole Markdown page. Forms gathers the spellings to look for, and a last check
 * decides which spellings suit the known words.
 */
#include <gtest/gtest.h>

#include "CallNotes/MeetingWordCheck.hpp"

namespace corvane {
namespace {

TEST(MeetingWordCheckReplace, WholeFoldedWordsWithTheKeepCandidate) {
    struct Case {
        std::vector<std::string> forms;
        std::string best;
        std::string text;
        std::string made;
    };
    const std::vector<Case> cases = {
        {{"cat"}, "Kat", "a cat, concatenate cat5 (cat)", "a Kat, concatenate cat5 (Kat)"},
        {{"b", "a"}, "X", "b a", "X X"},
        {{"new york"}, "New York City", "in New York City today", "in New York City today"},
        {{"new york"}, "New York City", "in new york today", "in New York City today"},
        // Case and accents do not matter, and the answer in other capitals is brought to its spelling.
        {{"jose"}, "Jos\u00E9", "JOS\u00C9 and jose and Jose\u0301", "Jos\u00E9 and Jos\u00E9 and Jos\u00E9"},
        {{"zan zibar"}, "Zanzibar", "we flew to Zan Zibar.", "we flew to Zanzibar."},
        // Forms that are empty or the answer itself are ignored.
        {{"  ", "Kat", "\t"}, "Kat", "a cat and Kat", "a cat and Kat"},
        {{}, "Kat", "a cat", "a cat"},
        // A longer form wins where two start at one place.
        {{"mail", "mail chimp"}, "Mailchimp", "mail chimp and mail", "Mailchimp and Mailchimp"},
        {{" cafe "}, "Caf\u00E9", "the cafe's door", "the Caf\u00E9's door"},
        // The replacement is literal text.
        {{"dollar"}, "$1", "one dollar", "one $1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MeetingWordCheck::replace(c.forms, c.best, c.text), c.made);
    }
}

TEST(MeetingWordCheckForms, TheListedSpellingJoinsWhenItDiffers) {
    // The listed spelling goes after the heard ones. When it equals the answer it is left out, as
    // replacing a word by itself would do nothing.
    EXPECT_EQ(MeetingWordCheck::forms({"a", "b"}, std::nullopt, "C"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(MeetingWordCheck::forms({"a"}, "Listed", "C"), (std::vector<std::string>{"a", "Listed"}));
    EXPECT_EQ(MeetingWordCheck::forms({"a"}, "C", "C"), (std::vector<std::string>{"a"}));
}

TEST(MeetingWordCheckUse, CountsTranscriptLinesAndRewritesShadowLines) {
    MeetingRecord record;
    record.segments = {MeetingSegment(MeetingSpeaker::them, 0, 2, "we use mail chimp"),
                       MeetingSegment(MeetingSpeaker::me, 3, 4, "nothing here"),
                       MeetingSegment(MeetingSpeaker::them, 5, 6, "Mail Chimp again")};
    // Copied into both records, so rewriting the first leaves this one with its old text for the
    // second.
    MeetingShadowLine shadow;
    shadow.segment = MeetingSegment(MeetingSpeaker::them, 0, 2, "mail chimp shadow");
    record.shadow = {shadow};
    EXPECT_EQ(MeetingWordCheck::use("Mailchimp", {"mail chimp"}, record), 2);
    EXPECT_EQ(record.segments[0].text, "we use Mailchimp");
    EXPECT_EQ(record.segments[1].text, "nothing here");
    EXPECT_EQ(record.segments[2].text, "Mailchimp again");
    EXPECT_EQ(record.shadow[0].segment.text, "Mailchimp shadow");

    // Only the shadow lines hold a form: they change, the count is 0.
    MeetingRecord shadowOnly;
    shadowOnly.segments = {MeetingSegment(MeetingSpeaker::them, 0, 2, "plain")};
    shadowOnly.shadow = {shadow};
    EXPECT_EQ(MeetingWordCheck::use("Mailchimp", {"mail chimp"}, shadowOnly), 0);
    EXPECT_EQ(shadowOnly.segments[0].text, "plain");
    EXPECT_EQ(shadowOnly.shadow[0].segment.text, "Mailchimp shadow");

    // Forms all empty or equal to the answer change nothing.
    auto untouched = record;
    // This copy already contains "Mailchimp" from the rewrite above, so a form equal to the answer
    // does occur in it and still counts as 0.
    EXPECT_EQ(MeetingWordCheck::use("Mailchimp", {"", "Mailchimp"}, untouched), 0);
    EXPECT_EQ(untouched, record);
}

// "mail chimp" stands here in four places that fare differently: the summary and the to-do are
// rewritten, the line under "Check these words" is removed, and "Your notes" keeps what was typed.
// Two words are listed so that one answer does not yet empty the section.
const std::string kPage =
    "# Notes: Launch\n\nDecember 27, 2026 at 16:00\n\n## Summary\n\nWe talk about mail chimp.\n\n"
    "## To-dos\n\n- [ ] Set up mail chimp \u2014 You\n\n"
    "## Check these words\n\n- **Mailchimp** \u2014 heard as \u201cmail chimp\u201d\n"
    "- **Zanzibar** \u2014 heard as \u201czan zibar\u201d\n\n"
    "## Your notes\n\n- ask about mail chimp\n\n---\n\n_Written on your computer_\n";

TEST(MeetingWordCheckAnswer, AnsweredLinesLeaveAndTheEmptySectionGoes) {
    struct Case {
        std::string name;
        std::string page;
        std::string best;
        std::vector<std::string> heard;
        // When false, the text keeps its wording and only the answered line leaves the list.
        bool use;
        // The spelling the page shows, needed when the answer was typed in another way.
        std::optional<std::string> listed;
        std::string made;
    };
    // Serves twice: as the result of the first case and as the page the second case starts from.
    const std::string afterFirst =
        "# Notes: Launch\n\nDecember 27, 2026 at 16:00\n\n## Summary\n\nWe talk about Mailchimp.\n\n"
        "## To-dos\n\n- [ ] Set up Mailchimp \u2014 You\n\n"
        "## Check these words\n\n- **Zanzibar** \u2014 heard as \u201czan zibar\u201d\n\n"
        "## Your notes\n\n- ask about mail chimp\n\n---\n\n_Written on your computer_\n";
    // With both words answered the heading goes along with its last line, and a single blank line
    // still parts the sections around it.
    const std::string afterBoth =
        "# Notes: Launch\n\nDecember 27, 2026 at 16:00\n\n## Summary\n\nWe talk about Mailchimp.\n\n"
        "## To-dos\n\n- [ ] Set up Mailchimp \u2014 You\n\n"
        "## Your notes\n\n- ask about mail chimp\n\n---\n\n_Written on your computer_\n";
    const std::string leftOnly =
        "# Notes: Launch\n\nDecember 27, 2026 at 16:00\n\n## Summary\n\nWe talk about mail chimp.\n\n"
        "## To-dos\n\n- [ ] Set up mail chimp \u2014 You\n\n"
        "## Check these words\n\n- **Zanzibar** \u2014 heard as \u201czan zibar\u201d\n\n"
        "## Your notes\n\n- ask about mail chimp\n\n---\n\n_Written on your computer_\n";
    const std::vector<Case> cases = {
        {"used", kPage, "Mailchimp", {"mail chimp"}, true, std::nullopt, afterFirst},
        {"then the last", afterFirst, "Zanzibar", {"zan zibar"}, true, std::nullopt, afterBoth},
        {"not used", kPage, "Mailchimp", {"mail chimp"}, false, std::nullopt, leftOnly},
        // A line spelt apart only by case, accents or punctuation is the same word.
        {"spelt apart", kPage, "MAIL-CHIMP", {"x"}, false, std::nullopt, leftOnly},
        // A typed spelling finds the line by the listed one.
        {"typed", kPage, "MailChimp", {"mail chimp"}, false, "Mailchimp", leftOnly},
        // A word not on the page leaves the section as it is.
        {"absent", kPage, "Nothing", {"zz"}, false, std::nullopt, kPage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole pages are compared, so blank lines matter as much as words.
        EXPECT_EQ(MeetingWordCheck::answer(c.page, c.best, c.heard, c.use, c.listed), c.made);
    }
}

TEST(MeetingWordCheckAnswer, TheSectionClosesAtARuleAndAtTheEnd) {
    // The rule ends the section but is not part of it, so it stays when the section goes.
    const std::string atRule =
        "## Summary\n\nok\n\n## Check these words\n\n- **Kat** \u2014 heard as \u201ccat\u201d\n\n---\n\nend\n";
    EXPECT_EQ(MeetingWordCheck::answer(atRule, "Kat", {"cat"}, false, std::nullopt),
              "## Summary\n\nok\n\n---\n\nend\n");
    // With nothing after the section, the page must still end in one line break, without the blank
    // line that stood before the heading.
    const std::string atEnd = "## Summary\n\nok\n\n## Check these words\n\n- **Kat** \u2014 heard as \u201ccat\u201d\n";
    EXPECT_EQ(MeetingWordCheck::answer(atEnd, "Kat", {"cat"}, false, std::nullopt), "## Summary\n\nok\n");
    // A section that still holds a paragraph keeps its heading.
    const std::string withText =
        "## Check these words\n\nSome words may be misheard.\n- **Kat** \u2014 heard as \u201ccat\u201d\n";
    EXPECT_EQ(MeetingWordCheck::answer(withText, "Kat", {"cat"}, true, std::nullopt),
              "## Check these words\n\nSome words may be misheard.\n");
    // A translated page is read through its English headings.
    const std::string spanish =
        "## Resumen\n\nun cat\n\n## Revisa estas palabras\n\n- **Kat** \u2014 heard as \u201ccat\u201d\n";
    // The headings are matched by meaning but left in their own language, and the summary under
    // the Spanish heading is still rewritten.
    EXPECT_EQ(MeetingWordCheck::answer(spanish, "Kat", {"cat"}, true, std::nullopt), "## Resumen\n\nun Kat\n");
}

TEST(MeetingWordCheckKnownWords, ALetterAndNoNumber) {
    struct Case {
        std::string spelling;
        bool belongs;
    };
    const std::vector<Case> cases = {{"", false},          {"...", false},      {"cat5", false},
                                     {"\u0663rd", false},  {"Jos\u00E9", true}, {"Mail-Chimp", true},
                                     {"\u00C5sa Ek", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        EXPECT_EQ(MeetingWordCheck::belongsInKnownWords(c.spelling), c.belongs);
    }
}

}  // namespace
}  // namespace corvane
