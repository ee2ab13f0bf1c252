/*
 * Feeds silence to the scripted fake engine and compares what its handlers report with exact lists
 * of lines. The amount of sound fed moves the analyzer's clock, and the script says which words
 * lie where on it, so the results come out in one fixed order. Log turns the callbacks into lines;
 * it is declared ahead of the analyzer because the handlers write into it.
 */
#include <gtest/gtest.h>

#include "Support/Fakes/FakeSpeechEngine.hpp"

namespace corvane {
namespace {

// The scripted engine keeps the contract the real one keeps, so that what the call road's tests
// learn from it holds on PocketSphinx: finals after the sentence, guesses only when asked, a late
// listener missing what was said before it joined, failures per listener, finish and cancel.
struct Log {
    std::vector<std::string> lines;
    // The handlers capture this, so a Log must stay in place for as long as an analyzer may call
    // it. Times are written in tenths of a second, so a start of 1.0 reads as @10.
    SpeechAnalyzer::Handlers handlers() {
        return {[this](const SpeechResult& r) {
                    lines.push_back(r.module + (r.isFinal ? " final " : " guess ") + r.text() + " @" +
                                    std::to_string(int(r.rangeStart * 10)));
                },
                [this](const std::string& m, const std::string& e) { lines.push_back(m + " failed " + e); },
                [this] { lines.push_back("finished"); }};
    }
};

void feedSeconds(SpeechAnalyzer& analyzer, double seconds, std::optional<double> start = std::nullopt) {
    analyzer.feed(std::make_shared<const std::vector<int16_t>>(size_t(seconds * 16000), int16_t(0)), start);
}

TEST(FakeSpeechEngineTests, HearsEachLocalesScriptOnTheAnalyzersClock) {
    test::FakeSpeechEngine engine;
    engine.setSpeechLocales({"de_DE", "en_US"});
    engine.script("en_US", {{1.0, 2.0, "hello there"}, {3.0, 4.0, "second line"}});
    engine.script("de_DE", {{1.0, 2.0, "hallo da"}});
    engine.failAt("de_DE", 3.5, "gone");
    Log log;
    auto analyzer = engine.analyze({{"en", "en_US", SpeechModule::Kind::speech, true, false},
                                    {"de", "de_DE", SpeechModule::Kind::speech, false, false}},
                                   {{}, "them"}, log.handlers());
    feedSeconds(*analyzer, 1.5);
    // The clock goes from 1.5 s, inside the first phrase, to 2.5 s, past its end at 2.0, so both
    // finals are due here.
    feedSeconds(*analyzer, 1.0);
    analyzer->setModules({{"en", "en_US", SpeechModule::Kind::speech, true, false},
                          {"de", "de_DE", SpeechModule::Kind::speech, false, false},
                          {"late", "en_US", SpeechModule::Kind::speech, false, false}});
    // The late module joined at 2.5 s, so it gets the phrase from 3.0 and misses the one from 1.0.
    // This feed ends at 3.5 s, where the German failure is due.
    feedSeconds(*analyzer, 1.0);
    // Finishing at 3.5 s still gives the finals of the phrase that runs to 4.0.
    analyzer->finishThroughEndOfInput();
    feedSeconds(*analyzer, 5.0);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"en guess hello @10", "en final hello there @10", "de final hallo da @10",
                                        "en guess second @30", "de failed gone", "en final second line @30",
                                        "late final second line @30", "finished"}));
    EXPECT_EQ(engine.liveAnalyzers(), 0);
    EXPECT_EQ(engine.contexts().front().group, "them");
}

TEST(FakeSpeechEngineTests, CancelEndsAtOnceAndLocalesResolve) {
    test::FakeSpeechEngine engine;
    engine.setDictationLocales({"fr_FR"}, {"fr_FR"});
    engine.script("en_US", {{0.0, 0.5, "never heard"}});
    Log log;
    auto analyzer = engine.analyze({{"en", "en_US", SpeechModule::Kind::speech, false, false}}, {}, log.handlers());
    EXPECT_EQ(engine.liveAnalyzers(), 1);
    analyzer->cancelAndFinishNow();
    feedSeconds(*analyzer, 2.0);
    analyzer->finishThroughEndOfInput();
    // Cancelling reports nothing, not even the finish.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(engine.liveAnalyzers(), 0);
    EXPECT_EQ(engine.supportedLocale("fr", SpeechModule::Kind::dictation), "fr_FR");
    EXPECT_EQ(engine.supportedLocale("fr", SpeechModule::Kind::speech), std::nullopt);
    EXPECT_EQ(engine.bestFormat({{"x", "fr_FR", SpeechModule::Kind::dictation, false, false}}),
              (SpeechFormat{16000, 1}));
    engine.refusePreparing("en_US");
    EXPECT_FALSE(engine.prepare({"en", "en_US", SpeechModule::Kind::speech, false, false}));
}

}  // namespace
}  // namespace corvane
