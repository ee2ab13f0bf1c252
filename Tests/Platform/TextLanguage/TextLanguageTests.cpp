/*
 * Checks how a text's language is read, first with the reader over CLD2 and then with the scripted
 * fake. The CLD2 test walks a table of texts, each with the languages it may be and the subtag
 * that must come first. An empty expectation stands for no answer, which the loop checks before it
 * touches the front of the list.
 */
#include <gtest/gtest.h>

#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Support/Fakes/TextLanguage/FakeTextLanguage.hpp"

namespace corvane {
namespace {

const std::string spanish =
    "La reunión de esta mañana fue muy productiva. Hablamos del presupuesto para el próximo año y de los "
    "cambios en el equipo de ventas. María propuso contratar a dos personas más antes de septiembre.";
const std::string english =
    "We spent most of the meeting on the launch plan for the new release, and agreed to send the report "
    "by Friday before we meet again on Monday morning.";
const std::string chinese = "我們今天開會討論了明年的預算和銷售團隊的變化，大家都同意下週再看一次數字。";

struct Case {
    std::string text;
    // An empty list leaves the choice open; otherwise an answer must be one of these, so the
    // Spanish text among "en" and "fr" gets none.
    std::vector<std::string> among;
    std::string first;  // empty: no answer
};

TEST(Cld2TextLanguage, ReadsTextsOfOurOwn) {
    const Cld2TextLanguage cld2;
    const std::vector<Case> cases = {
        {spanish, {}, "es"},
        {english, {}, "en"},
        {chinese, {}, "zh"},  // traditional Chinese reads "zh"
        {spanish, {"en", "es"}, "es"},
        {"Vamos a comer algo juntos hoy", {"en", "es"}, "es"},
        {spanish, {"en", "fr"}, ""},  // nothing among the given languages
        {"", {}, ""},
        {"12345 678 ???", {}, ""},  // CLD2 does not call this reliable
    };
    for (const auto& c : cases) {
        const auto answers = cld2.hypotheses(c.text, c.among);
        if (c.first.empty()) {
            EXPECT_TRUE(answers.empty()) << c.text;
            continue;
        }
        // Ends the test here on failure, since front() of an empty vector is undefined.
        ASSERT_FALSE(answers.empty()) << c.text;
        EXPECT_EQ(answers.front().first, c.first) << c.text;
        EXPECT_GT(answers.front().second, 0.5) << c.text;
        // Rows that name languages offer two and may get at most one back.
        EXPECT_LE(answers.size(), c.among.empty() ? TextLanguage::mostHypotheses : 1u) << c.text;
        for (size_t i = 1; i < answers.size(); ++i) EXPECT_GE(answers[i - 1].second, answers[i].second);
    }
}

TEST(TextLanguage, SubtagsAndTheReader) {
    EXPECT_EQ(languageSubtag("zh-Hant"), "zh");
    EXPECT_EQ(languageSubtag("PT_br"), "pt");
    EXPECT_EQ(languageSubtag(""), "");
    test::FakeTextLanguage fake;
    fake.answer("hola", {{"en", 0.3}, {"es", 0.6}});
    const auto reader = fake.reader();
    EXPECT_EQ(reader("hola", {}).size(), 2u);
    // The list filters before ranking: "es" scores higher at 0.6 but is dropped, leaving "en" at
    // 0.3.
    EXPECT_EQ(reader("hola", {"en"}), (std::vector<TextLanguage::Hypothesis>{{"en", 0.3}}));
    EXPECT_TRUE(reader("other", {}).empty());
    EXPECT_EQ(fake.asked.back(), std::vector<std::string>{});
}

}  // namespace
}  // namespace corvane
