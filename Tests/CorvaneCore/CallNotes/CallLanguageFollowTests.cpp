/*
 * Tests how a call's notes notice that people speak another language and move to it. `Watch` keeps
 * the recent line languages and names a challenger, `hearing` sums up what each listener caught in
 * a stretch, and `confirms` weighs the two. The `seam` functions and `snap` place the time of the
 * switch, while `Refusals` holds a language back for a while after a no. `listener` picks the
 * locale and module to use. The last tests cover reading a line's language, choosing the lane to
 * show, cutting runs into pieces and naming languages.
 */
#include <gtest/gtest.h>

#include "MeetingStore/CallLanguageFollow.hpp"
#include "Support/Fakes/TextLanguage/FakeTextLanguage.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using namespace CallLanguageFollow;

// Lines get the times 0, 1, 2 and so on, so their order in the list is also their age.
Watch watchOf(const std::string& own, const std::vector<std::string>& languages) {
    Watch watch(own);
    double at = 0;
    for (const auto& language : languages) watch.add(language, at++);
    return watch;
}

TEST(LanguageWatch, KeepsTheNewestTwelveAndSkipsAbsentLanguages) {
    Watch watch("en");
    // Thirteen lines at 0 to 12 go in and the window holds twelve, so the line at 0 falls out and
    // the front one starts at 1.
    for (int i = 0; i < 13; ++i) watch.add("es", i);
    ASSERT_EQ(watch.lines().size(), Watch::window);
    EXPECT_EQ(watch.lines().front().start, 1);
    const auto before = watch;
    watch.add(std::nullopt, 20);
    EXPECT_EQ(watch, before);
    EXPECT_EQ(watch.count("es"), 12);
    EXPECT_EQ(watch.count("en"), 0);
}

TEST(LanguageWatch, OtherLanguages) {
    // Two lines each are too few for an answer, three each are enough. In that tie `fr` wins, the
    // language heard last. A higher count beats the rest, as with four `es` against three `fr`.
    // The watch's own language is never the answer, however often it is heard.
    const std::vector<std::pair<std::vector<std::string>, std::optional<std::string>>> cases = {
        {{"es", "es", "en", "es"}, "es"},
        {{"es", "es", "fr", "fr"}, std::nullopt},
        {{"es", "fr", "es", "fr", "es", "fr"}, "fr"},
        {{"fr", "fr", "fr", "es", "es", "es", "es"}, "es"},
        {{"en", "en", "en", "en"}, std::nullopt},
    };
    for (const auto& [languages, expected] : cases) EXPECT_EQ(watchOf("en", languages).other(), expected);
}

TEST(LanguageWatch, ForgetKeepsALineAtTheTime) {
    Watch watch("en");
    watch.add("es", 9.99);
    watch.add("es", 10);
    watch.add("fr", 11);
    watch.forget(10);
    EXPECT_EQ(watch.lines(), (std::vector<Watch::Line>{{"es", 10}, {"fr", 11}}));
}

// The roles are turned round: the watch's own language is now `es` and `en` is the one that won.
// Seven `es` and one `en` say to go back. Six and one do not, nor do six and two, though those are
// also eight lines.
TEST(LanguageWatch, ShadowSaysBack) {
    auto eight = std::vector<std::string>(7, "es");
    eight.push_back("en");
    auto seven = std::vector<std::string>(6, "es");
    seven.push_back("en");
    auto twoWinners = std::vector<std::string>(6, "es");
    twoWinners.insert(twoWinners.end(), {"en", "en"});
    EXPECT_TRUE(shadowSaysBack(watchOf("es", eight), "en"));
    EXPECT_FALSE(shadowSaysBack(watchOf("es", seven), "en"));
    EXPECT_FALSE(shadowSaysBack(watchOf("es", twoWinners), "en"));
}

// The seam is the first line in the new language from 10 on, so the one at 5 is passed over for
// 20. If the watch has none, the list of times steps in: it need not be sorted, and its smallest
// value from 10 on is 12. With nothing late enough there is no seam.
TEST(LanguageSeam, FromTheWatch) {
    Watch watch("en");
    watch.add("es", 5);
    watch.add("es", 20);
    EXPECT_EQ(seam(watch, "es", {}, 10), 20);
    Watch early("en");
    early.add("es", 5);
    EXPECT_EQ(seam(early, "es", {12, 8, 15}, 10), 12);
    EXPECT_EQ(seam(early, "es", {8, 9}, 10), std::nullopt);
}

TEST(LanguageSeam, FromOwnLines) {
    const std::vector<std::pair<double, std::optional<std::string>>> lines = {
        {0, "en"}, {5, "es"}, {9, std::nullopt}, {12, "es"}};
    // From 0 the first line in another language is at 5. From 6 it is 12, as the line at 9 has no
    // known language and can't mark a change.
    EXPECT_EQ(seamFromOwnLines(lines, "en", 0), 5);
    EXPECT_EQ(seamFromOwnLines(lines, "en", 6), 12);
    // Once the last line is in `en` again, the change didn't hold and no seam is given.
    auto endsInWinner = lines;
    endsInWinner.push_back({14, "en"});
    EXPECT_EQ(seamFromOwnLines(endsInWinner, "en", 0), std::nullopt);
    EXPECT_EQ(seamFromOwnLines({{3, std::nullopt}}, "en", 0), std::nullopt);
}

TEST(LanguageSeam, Snapping) {
    const std::vector<std::pair<double, double>> one = {{10, 20}};
    // A time early in a line moves back to its start, so that the line isn't split: 15, exactly
    // halfway through 10 to 20, still goes to 10, but 16 stays. Times at the end or outside stay
    // as they are.
    const std::vector<std::tuple<double, std::vector<std::pair<double, double>>, double>> cases = {
        {12, one, 10},
        {15, one, 10},
        {16, one, 16},
        {25, one, 25},
        {20, one, 20},
        {9, one, 9},
        {12, {{10, 20}, {11, 30}}, 11},  // the later line decides
        {18, {{10, 20}, {11, 14}}, 18},
    };
    for (const auto& [time, lines, expected] : cases) EXPECT_EQ(snap(time, lines), expected) << time;
}

TEST(LanguageSeam, OnlyASpeechChallengerAgainstDictationPlacesIt) {
    EXPECT_TRUE(challengerPlacesTheSeam(Module::speech, Module::dictation));
    EXPECT_FALSE(challengerPlacesTheSeam(Module::speech, Module::speech));
    EXPECT_FALSE(challengerPlacesTheSeam(Module::dictation, Module::speech));
    EXPECT_FALSE(challengerPlacesTheSeam(Module::dictation, Module::dictation));
}

TEST(LanguageRefusals, BarForRetryAfter) {
    Refusals refusals;
    EXPECT_TRUE(refusals.allows("es", 0));
    // The bar lasts 300 s for that language alone: refused at 100, allowed again at exactly 400. A
    // second refusal at 350 starts the wait anew, so 400 is now too early.
    refusals.refuse("es", 100);
    EXPECT_FALSE(refusals.allows("es", 399.9));
    EXPECT_TRUE(refusals.allows("es", 400));
    EXPECT_TRUE(refusals.allows("fr", 100));
    refusals.refuse("es", 350);
    EXPECT_FALSE(refusals.allows("es", 400));
}

TEST(LanguageModule, RawValues) {
    for (auto module : {Module::speech, Module::dictation}) EXPECT_EQ(moduleNamed(rawValue(module)), module);
    EXPECT_EQ(rawValue(Module::dictation), "dictation");
    EXPECT_EQ(moduleNamed("Speech"), std::nullopt);
}

TEST(LanguageHearing, WeightsLinesByTheStretch) {
    struct Case {
        std::vector<Said> lines;
        double from, until;
        int64_t words;
        std::optional<double> confidence;
    };
    // A line counts by the share of it that lies in the stretch: 10 to 20 against 15 to 30 is
    // half, so 10 words give 5. Confidence is the fourth value over the fifth, added up over the
    // lines: (2 + 6) / (4 + 6) = 0.8, and none when the fifth is 0. A line without length counts
    // whole at the start of a stretch and not at its end, so two adjoining stretches don't both
    // count it.
    const std::vector<Case> cases = {
        {{{10, 20, 10, 8, 10}}, 15, 30, 5, 0.8},
        {{{15, 15, 4, 3, 4}}, 15, 30, 4, 0.75},
        {{{15, 15, 4, 3, 4}}, 0, 15, 0, std::nullopt},
        {{{0, 10, 5, 0, 0}}, 5, 10, 3, std::nullopt},  // 2.5 words round away from zero
        {{{0, 10, 5, 4, 5}}, 10, 20, 0, std::nullopt},
        {{{0, 4, 4, 2, 4}, {4, 8, 6, 6, 6}}, 0, 100, 10, 0.8},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto heard = hearing(cases[i].lines, Module::dictation, cases[i].from, cases[i].until);
        EXPECT_EQ(heard.module, Module::dictation);
        EXPECT_EQ(heard.words, cases[i].words) << "case " << i;
        // Leaves the test before one side is read while the other is empty.
        ASSERT_EQ(heard.confidence.has_value(), cases[i].confidence.has_value()) << "case " << i;
        if (heard.confidence) {
            EXPECT_NEAR(*heard.confidence, *cases[i].confidence, 1e-12) << "case " << i;
        }
    }
}

TEST(LanguageConfirmation, Table) {
    using H = Hearing;
    const auto none = std::nullopt;
    struct Case {
        Hearing challenger, incumbent;
        bool confirms;
    };
    // Without a confidence on both sides, words decide: 22 against 20 passes (1.1 times), 21 does
    // not. Against dictation 18 to 20 is enough. With both confidences known, the lead counts:
    // 0.85 over 0.7 wins, 0.75 over 0.7 does not. Dictation is lifted first, so its 0.65 becomes
    // 0.85 and beats a speech 0.8. A challenger with no words never wins here, even at 0.99, while
    // a dictation one at 0.72 wins with a single word.
    const std::vector<Case> cases = {
        {H{Module::speech, 0, 0.99}, H{Module::speech, 0, none}, false},
        {H{Module::speech, 1, none}, H{Module::speech, 0, 0.99}, true},
        {H{Module::speech, 22, none}, H{Module::speech, 20, none}, true},
        {H{Module::speech, 21, none}, H{Module::speech, 20, none}, false},
        {H{Module::speech, 18, none}, H{Module::dictation, 20, 0.65}, true},
        {H{Module::speech, 17, none}, H{Module::dictation, 20, 0.65}, false},
        {H{Module::speech, 18, none}, H{Module::speech, 20, 0.95}, false},
        {H{Module::dictation, 1, 0.72}, H{Module::speech, 100, none}, true},
        {H{Module::speech, 100, 0.5}, H{Module::speech, 91, none}, false},
        {H{Module::speech, 100, 0.5}, H{Module::speech, 89, none}, true},
        {H{Module::speech, 10, 0.85}, H{Module::speech, 10, 0.7}, true},
        {H{Module::speech, 10, 0.75}, H{Module::speech, 10, 0.7}, false},
        {H{Module::speech, 10, 0.8}, H{Module::dictation, 10, 0.65}, false},
        {H{Module::speech, 10, 0.95}, H{Module::speech, 10, 0.85}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(confirms(cases[i].challenger, cases[i].incumbent), cases[i].confirms) << "case " << i;
    EXPECT_DOUBLE_EQ(lifted(Module::dictation, 0.5), 0.7);
    EXPECT_DOUBLE_EQ(lifted(Module::speech, 0.5), 0.5);
}

TEST(LanguageListener, Levels) {
    struct Case {
        std::string language;
        std::vector<std::string> speech, dictation, near;
        std::optional<Listener> expected;
    };
    const std::vector<std::string> spanish = {"es-MX", "es-US", "es-ES"};
    // A region shared with one of the near locales comes first, wherever it stands in that list.
    // Next comes the same side of the Atlantic: `pt-BR` nearby picks `es-US` over `es-ES`, and
    // `en-GB` picks `pt-PT`. Otherwise the language's home locale is used, even if listed later,
    // as with `de-DE`. Speech goes before dictation even when dictation has the exact locale.
    const std::vector<Case> cases = {
        {"es", spanish, {}, {"en-US", "en-US"}, Listener{"es-US", Module::speech}},
        {"es", spanish, {}, {"fr-FR"}, Listener{"es-ES", Module::speech}},
        {"es", spanish, {}, {"ja-JP"}, Listener{"es-ES", Module::speech}},
        {"es", {"es-ES", "es-MX"}, {}, {"fr-FR", "en-MX"}, Listener{"es-MX", Module::speech}},
        {"es", {"es-ES", "es-US"}, {}, {"pt-BR"}, Listener{"es-US", Module::speech}},
        {"pt", {"pt-BR", "pt-PT"}, {}, {"en-GB"}, Listener{"pt-PT", Module::speech}},
        {"pt", {"pt-BR", "pt-PT"}, {}, {"es-AR"}, Listener{"pt-BR", Module::speech}},
        {"es", {"es-MX"}, {"es-ES"}, {"es-ES"}, Listener{"es-MX", Module::speech}},
        {"de", {"en-US"}, {"de-AT", "de-DE"}, {}, Listener{"de-DE", Module::dictation}},
        {"fr", {"en-US"}, {"de-DE"}, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listener(c.language, c.speech, c.dictation, c.near), c.expected) << c.language;
    EXPECT_EQ((Listener{"pt_BR", Module::speech}).code(), "pt");
    EXPECT_EQ((Listener{"", Module::speech}).code(), std::nullopt);
    // The module is part of the hash as well, so the same locale under both modules makes two
    // different keys.
    EXPECT_NE(std::hash<Listener>{}({"es-ES", Module::speech}), std::hash<Listener>{}({"es-ES", Module::dictation}));
}

TEST(LanguageLines, WordsAndLineLanguage) {
    EXPECT_EQ(words("Hello, there! How are you?"), 5);
    EXPECT_EQ(words("  ...  "), 0);
    EXPECT_EQ(words(""), 0);
    test::FakeTextLanguage fake;
    fake.answer("one two three", {{"en", 0.9}});
    fake.answer("uno dos tres cuatro", {{"es", 0.9}, {"en", 0.1}});
    fake.answer("我们 今天 开会 讨论", {{"zh-Hant", 0.9}});
    // Three words are too few to tell a language, although the fake has a confident answer ready.
    // The four-word lines below do get one.
    EXPECT_EQ(language("one two three", {}, fake.reader()), std::nullopt);
    EXPECT_EQ(language("uno dos tres cuatro", {"es", "en"}, fake.reader()), "es");
    EXPECT_EQ(fake.asked.back(), (std::vector<std::string>{"en", "es"}));
    // With `en` as the one candidate it is the answer, despite scoring 0.1 against 0.9 for `es`. A
    // script suffix such as `zh-Hant` is cut to `zh` before comparing.
    EXPECT_EQ(language("uno dos tres cuatro", {"en"}, fake.reader()), "en");
    EXPECT_EQ(language("uno dos tres cuatro", {"fr"}, fake.reader()), std::nullopt);
    EXPECT_EQ(language("我们 今天 开会 讨论", {"zh"}, fake.reader()), "zh");
    EXPECT_EQ(language("nothing known about this", {}, fake.reader()), std::nullopt);
}

TEST(LanguageLines, ShownListener) {
    test::FakeTextLanguage fake;
    const std::string english = "we will send the report on friday";
    const std::string spanish = "enviaremos el informe el viernes por la tarde";
    fake.answer(english, {{"en", 0.9}, {"es", 0.1}});
    fake.answer(spanish, {{"es", 0.9}, {"en", 0.1}});
    const std::vector<Lane> both = {{"en-US", "en", english}, {"es-ES", "es", spanish}};
    // The lane on show stays while its text fits its language. If the current one isn't among the
    // lanes, the first is taken. An English lane full of Spanish gives way to the Spanish lane,
    // but an empty one doesn't yield to a single word.
    EXPECT_EQ(shown(both, "es-ES", fake.reader()), "es-ES");
    EXPECT_EQ(shown(both, "fr-FR", fake.reader()), "en-US");
    const std::vector<Lane> confused = {{"en-US", "en", spanish}, {"es-ES", "es", spanish}};
    EXPECT_EQ(shown(confused, "en-US", fake.reader()), "es-ES");
    const std::vector<Lane> silent = {{"en-US", "en", ""}, {"es-ES", "es", "hola"}};
    EXPECT_EQ(shown(silent, "en-US", fake.reader()), "en-US");
    // Only the newest twenty words are read.
    std::string long_;
    for (int i = 0; i < 30; ++i) long_ += "old ";
    const std::string tail = "a b c d e f g h i j k l m n o p q r s t";
    // The answer is stored for the twenty words of `tail` alone, without the thirty `old` before
    // them.
    fake.answer(tail, {{"es", 0.9}});
    EXPECT_EQ(shown({{"en-US", "en", english}, {"es-ES", "es", long_ + tail}}, "es-ES", fake.reader()), "es-ES");
}

TEST(LanguagePieces, Table) {
    using T = Timed;
    struct Case {
        std::vector<Timed> runs;
        std::vector<Timed> expected;
    };
    // A pause of 0.6 s cuts and one of 0.5 s doesn't. A one-word piece is then joined to its
    // neighbour: `again` goes to the text before it, and a lone first `one` takes in what follows,
    // even across 2 s. The pause is measured from the latest end so far, so after `late end` (to
    // 5) and `early` (to 2) the next run at 5.4 is only 0.4 s away. Blank runs give no piece, and
    // runs without times are joined.
    const std::vector<Case> cases = {
        {{T{"Hello", 0.0, 0.4}, T{" there", 0.45, 0.8}, T{" again", 1.4, 1.7}}, {T{"Hello there again", 0.0, 1.7}}},
        {{T{"Hello", 0.0, 0.4}, T{" there", 0.45, 0.8}, T{" again now", 1.4, 1.7}},
         {T{"Hello there", 0.0, 0.8}, T{"again now", 1.4, 1.7}}},
        {{T{"no times", {}, {}}, T{" at all", {}, {}}}, {T{"no times at all", {}, {}}}},
        {{T{"first piece", 0, 1}, T{" middle", 1.6, 2}, T{" last piece", 2.6, 3}},
         {T{"first piece middle", 0, 2}, T{"last piece", 2.6, 3}}},
        {{T{"first piece", 0, 1}, T{" middle", 1.6, 2}, T{" last piece", 2.5, 3}},
         {T{"first piece", 0, 1}, T{"middle last piece", 1.6, 3}}},
        {{T{"one", 0, 1}, T{" two words", 3, 4}}, {T{"one two words", 0, 4}}},
        {{T{"late end", 0, 5}, T{" early", 1, 2}, T{" next piece", 5.4, 6}}, {T{"late end early next piece", 0, 6}}},
        {{T{"  ", 0, 1}, T{"\n", 3, 4}}, {}},
        {{}, {}},
        {{T{"solo", 0, 1}}, {T{"solo", 0, 1}}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(pieces(cases[i].runs, pieceGap), cases[i].expected) << "case " << i;
}

class LanguageNames : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { l10n::setUp(GetParam()); }
    // The language set by `l10n::setUp` outlasts a test, so it goes back to English for those that
    // follow.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_P(LanguageNames, EnglishAndShown) {
    const bool spanish = GetParam() == "es";
    // `name` stays English in both runs, while `shownName` follows the language passed in, with an
    // empty one giving English. Region parts are dropped after a hyphen or an underscore.
    EXPECT_EQ(name("fr-CA"), "French");
    EXPECT_EQ(name(""), std::nullopt);
    EXPECT_EQ(name("qqq"), std::nullopt);
    EXPECT_EQ(shownName("fr-CA", GetParam()), spanish ? "Francés" : "French");
    EXPECT_EQ(shownName("es_MX", GetParam()), spanish ? "Español" : "Spanish");
    EXPECT_EQ(shownName("de", ""), "German");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageNames, ::testing::Values("en", "es"));

}  // namespace
}  // namespace corvane
