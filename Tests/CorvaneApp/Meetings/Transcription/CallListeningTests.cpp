// Listeners, locales and the lines of one final result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"

namespace corvane {
namespace {

using CallLanguageFollow::Module;

TEST(CallListenersTest, CodesComeFromBothListsAndDictationOnlyLeavesSpeechOut) {
    // en_GB and en_US share the code en, which the set keeps once. en_US is in both of the first
    // two lists, so dictationOnly leaves it out and only de_DE remains.
    const CallListeners listeners({"en_GB", "en_US"}, {"de_DE", "en_US"}, {"de_DE"});
    EXPECT_EQ(listeners.codes, (std::set<std::string>{"en", "de"}));
    EXPECT_EQ(listeners.dictationOnly(), std::vector<std::string>{"de_DE"});
    EXPECT_TRUE(CallListeners::none().codes.empty());
    EXPECT_TRUE(CallListeners::none().dictationOnly().empty());
    // Only the third list differs here, so equality has to take it into account.
    EXPECT_NE(listeners, CallListeners({"en_GB", "en_US"}, {"de_DE", "en_US"}, {}));
}

TEST(CallListenersTest, CurrentSortsTheEnginesLocales) {
    test::FakeSpeechEngine engine;
    // The locales are given out of order on purpose: speech is compared as a vector, so fr_FR
    // before en_US would fail.
    engine.setSpeechLocales({"fr_FR", "en_US"});
    engine.setDictationLocales({"es_ES"}, {"es_ES"});
    const auto current = CallListeners::current(engine);
    EXPECT_EQ(current.speech, (std::vector<std::string>{"en_US", "fr_FR"}));
    EXPECT_EQ(current.codes, (std::set<std::string>{"en", "es", "fr"}));
}

TEST(CallListeningTest, ResolvesToSpeechFirstThenDictation) {
    test::FakeSpeechEngine engine;
    engine.setSpeechLocales({"en_US"});
    // en_US is offered by both modules, which makes the order of preference visible; de_DE can
    // come only from dictation.
    engine.setDictationLocales({"de_DE", "en_US"});
    struct Case {
        std::string wanted;
        std::optional<CallListening::Listener> listener;
    };
    // A hyphen matches an underscore, and a bare "en" finds en_US. A language that neither module
    // offers gives nullopt.
    const std::vector<Case> cases{
        {"en-US", CallListening::Listener{"en_US", Module::speech}},
        {"en", CallListening::Listener{"en_US", Module::speech}},
        {"de_DE", CallListening::Listener{"de_DE", Module::dictation}},
        {"fr_FR", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CallListening::resolved(engine, c.wanted), c.listener) << c.wanted;
}

TEST(CallListeningTest, ModuleAsksForPartialsOnlyWhenTold) {
    const auto quiet = CallListening::module({"de_DE", Module::dictation}, false);
    const auto live = CallListening::module({"en_US", Module::speech}, true);
    EXPECT_EQ(quiet.kind, SpeechModule::Kind::dictation);
    EXPECT_FALSE(quiet.volatileResults);
    EXPECT_TRUE(live.volatileResults);
    EXPECT_EQ(live.name, "en_US");
}

// Builds one run of a result; nullopt stands for a missing confidence or time.
SpeechRun run(std::string text, std::optional<double> confidence, std::optional<double> start,
              std::optional<double> end) {
    return {std::move(text), confidence, start, end};
}

TEST(CallListeningTest, LinesOfAResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        std::vector<SpeechRun> runs;
        double rangeStart;
        bool cut;
        std::vector<CallListening::Heard> lines;
    };
    // The weight is confidence times characters: "one " at 0.5 and "two" at 1.0 give 2 + 3 = 5
    // over 7 characters. Runs without confidence add nothing to either number, so they don't pull
    // an average down. In the last case the runs touch except between 1.0 and 2.0, and the cut
    // falls in that gap. The first half is then trimmed to "a b c d", so it scores 7 characters
    // and not 8, while its words keep their trailing spaces.
    const std::vector<Case> cases{
        {"whole, weighted by characters",
         {run("one ", 0.5, 0.0, 0.4), run("two", 1.0, 0.4, 0.8)},
         0.0,
         false,
         {{"one two", 0.0, 0.8, 0.5 * 4 + 1.0 * 3, 7, {{"one ", 0.0, 0.4}, {"two", 0.4, 0.8}}}}},
        {"no confidence scores nothing",
         {run("hello", std::nullopt, 1.0, 2.0)},
         1.0,
         false,
         {{"hello", 1.0, 2.0, 0, 0, {{"hello", 1.0, 2.0}}}}},
        {"empty text still one line", {}, 0.0, false, {{"", 0.0, 0.0, 0, 0, {}}}},
        {"a start that is not finite",
         {run("hi", std::nullopt, std::nullopt, std::nullopt)},
         nan,
         false,
         {{"hi", std::nullopt, std::nullopt, 0, 0, {}}}},
        {"cut without timed words is one line",
         {run("hi there", std::nullopt, std::nullopt, std::nullopt)},
         0.0,
         true,
         {{"hi there", 0.0, 0.0, 0, 0, {}}}},
        {"cut at a pause",
         {run("a b ", 1.0, 0.0, 0.5), run("c d ", 1.0, 0.5, 1.0), run("e f ", 1.0, 2.0, 2.5),
          run("g h", 1.0, 2.5, 3.0)},
         0.0,
         true,
         {{"a b c d", 0.0, 1.0, 7.0, 7, {{"a b ", 0.0, 0.5}, {"c d ", 0.5, 1.0}}},
          {"e f g h", 2.0, 3.0, 7.0, 7, {{"e f ", 2.0, 2.5}, {"g h", 2.5, 3.0}}}}},
    };
    for (const auto& c : cases) {
        const auto lines = CallListening::lines(c.runs, c.rangeStart, 0.0, c.cut);
        // The loop indexes both lists by the size of one, so a difference in length must end the
        // test here.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i].text) << c.name;
            // The start is optional, and the case with a NaN range expects nullopt: a NaN kept
            // inside would compare unequal even to itself.
            EXPECT_EQ(lines[i].start, c.lines[i].start) << c.name;
            EXPECT_EQ(lines[i].scored, c.lines[i].scored) << c.name;
            // The weight is a sum of products, so it is compared with a small tolerance for
            // rounding.
            EXPECT_DOUBLE_EQ(lines[i].weighted, c.lines[i].weighted) << c.name;
            EXPECT_EQ(lines[i].words, c.lines[i].words) << c.name;
        }
    }
}

TEST(CallListeningTest, EveryLanguageIsReadableByTheLocalNotesModel) {
    // canRead has to accept Japanese as readily as the languages in Latin script.
    for (const auto* identifier : {"en_US", "de_DE", "ja_JP", ""}) EXPECT_TRUE(CallNotesWriter::canRead(identifier));
}

}  // namespace
}  // namespace corvane
