/*
 * Checks the locale helpers, then runs PocketSphinx on synthesised speech and compares the results
 * with the words that were spoken. A test makes an analyzer with a Heard to gather its callbacks,
 * feeds samples, asks it to finish and waits before reading the results, because decoding goes on
 * after feed returns. The handlers point into the Heard, so it has to outlive their calls.
 * Recognition is not exact, so the expectations on words ask for a share of them in the right
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "Platform/Speech/PocketSphinx/PocketSphinxEngine.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FliteSpeech.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(SpeechLocaleTests, Forms) {
    struct Case {
        const char* given;
        const char* identifier;
        const char* bcp47;
        const char* language;
    };
    // The identifier joins language and region with an underscore, the BCP 47 form with a hyphen.
    // Case is put right (en-us gives en_US) and an encoding suffix dropped (pt_BR.UTF-8 gives
    // pt_BR). An empty locale stays empty in the three forms.
    for (const auto& c : std::vector<Case>{{"en_US", "en_US", "en-US", "en"},
                                           {"en-us", "en_US", "en-US", "en"},
                                           {"en-US", "en_US", "en-US", "en"},
                                           {"de", "de", "de", "de"},
                                           {"pt_BR.UTF-8", "pt_BR", "pt-BR", "pt"},
                                           {"", "", "", ""}}) {
        EXPECT_EQ(speechlocale::identifier(c.given), c.identifier) << c.given;
        EXPECT_EQ(speechlocale::bcp47(c.given), c.bcp47) << c.given;
        EXPECT_EQ(speechlocale::language(c.given), c.language) << c.given;
    }
}

TEST(SpeechLocaleTests, Equivalence) {
    struct Case {
        const char* wanted;
        std::vector<std::string> available;
        std::optional<std::string> expected;
    };
    const std::vector<std::string> one{"en_US"};
    const std::vector<std::string> two{"en_GB", "en_US", "fr_FR"};
    // A bare language matches when one available locale has it: en finds en_US in the first list,
    // but in the second en_GB and en_US both fit, so there is no answer. A region asked for must
    // be there: en_GB is not served by en_US.
    for (const auto& c : std::vector<Case>{{"en_US", one, "en_US"},
                                           {"en-US", one, "en_US"},
                                           {"en", one, "en_US"},
                                           {"en_GB", one, std::nullopt},
                                           {"de_DE", one, std::nullopt},
                                           {"en", two, std::nullopt},
                                           {"en-GB", two, "en_GB"},
                                           {"fr", two, "fr_FR"},
                                           {"", two, std::nullopt}})
        EXPECT_EQ(speechlocale::equivalent(c.wanted, c.available), c.expected) << c.wanted;
}

SpeechModule module(std::string name, std::string locale = "en_US", bool partials = false, bool fast = false) {
    return {std::move(name), std::move(locale), SpeechModule::Kind::speech, partials, fast};
}

TEST(PocketSphinxEngineTests, LocalesFormatAndPreparationFromTheModelFolders) {
    PocketSphinxEngine engine;
    EXPECT_EQ(engine.speechLocales(), std::vector<std::string>{"en_US"});
    EXPECT_TRUE(engine.dictationLocales().empty());
    EXPECT_EQ(engine.supportedLocale("en-US", SpeechModule::Kind::speech), "en_US");
    EXPECT_EQ(engine.supportedLocale("en", SpeechModule::Kind::speech), "en_US");
    EXPECT_EQ(engine.supportedLocale("de_DE", SpeechModule::Kind::speech), std::nullopt);
    EXPECT_EQ(engine.supportedLocale("en_US", SpeechModule::Kind::dictation), std::nullopt);
    EXPECT_EQ(engine.bestFormat({module("a")}), (SpeechFormat{16000, 1}));
    // One module without a model leaves the whole set without a format.
    EXPECT_EQ(engine.bestFormat({module("a"), module("b", "de_DE")}), std::nullopt);
    EXPECT_TRUE(engine.prepare(module("a")));
    EXPECT_FALSE(engine.prepare(module("a", "de_DE")));

    // A root without models, and one whose folder lacks its dictionary.
    test::TemporaryFolder empty;
    std::filesystem::create_directories(empty.path() / "de-de" / "de-de");
    test::writeFile(empty.path() / "de-de" / "de-de" / "mdef", "x");
    test::writeFile(empty.path() / "de-de" / "de-de.lm.bin", "x");
    // An empty path and a folder that does not exist count as having no models; neither may throw.
    for (const auto& root : {empty.path(), std::filesystem::path{}, empty.path() / "missing"}) {
        PocketSphinxEngine none(root);
        EXPECT_TRUE(none.speechLocales().empty()) << root;
        EXPECT_EQ(none.bestFormat({module("a")}), std::nullopt) << root;
        EXPECT_FALSE(none.prepare(module("a"))) << root;
    }
}

// The decoder's segments as runs: fillers and noises dropped, second pronunciations read as their
// word, "i" as "I", a space after every word but the last, the first capitalised, and times in
// 10 ms frames from the lane's date (0 without one).
TEST(PocketSphinxEngineTests, SegmentsBecomeRunsOfWords) {
    using Segment = PocketSphinxEngine::Segment;
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        double timeBase;
        std::vector<SpeechRun> runs;
        double rangeStart;
        double rangeDuration;
    };
    // A segment's last frame is included, so its end is one frame later: morning(2) covers frames
    // 35 to 69 and runs from 0.35 to 0.70 s. The range goes from the first word kept to the end of
    // the last, here 0.10 to 0.70, or 0.60 s. With a time base of 12.0, frame 5 lies at 12.05.
    // When nothing but fillers came in there are no runs, and the range is zero long at zero, even
    // with a base of 5.0.
    const std::vector<Case> cases{
        {"words between fillers, undated",
         {{"<s>", 0, 9, std::nullopt},
          {"good", 10, 29, 0.9},
          {"<sil>", 30, 34, std::nullopt},
          {"morning(2)", 35, 69, 0.75},
          {"</s>", 70, 79, std::nullopt}},
         0.0,
         {{"Good ", 0.9, 0.10, 0.30}, {"morning", 0.75, 0.35, 0.70}},
         0.10,
         0.60},
        {"noises and breath dropped, dated",
         {{"[NOISE]", 0, 4, std::nullopt},
          {"i", 5, 9, 1.0},
          {"+breath+", 10, 14, std::nullopt},
          {"i'm", 15, 24, 0.5},
          {"there", 25, 49, 0.25},
          {"", 50, 50, std::nullopt}},
         12.0,
         {{"I ", 1.0, 12.05, 12.10}, {"I'm ", 0.5, 12.15, 12.25}, {"there", 0.25, 12.25, 12.50}},
         12.05,
         0.45},
        {"a guess without confidence",
         {{"the(3)", 100, 119, std::nullopt}, {"budget", 120, 159, std::nullopt}},
         3.0,
         {{"The ", std::nullopt, 4.00, 4.20}, {"budget", std::nullopt, 4.20, 4.60}},
         4.00,
         0.60},
        {"a probability above one is one", {{"yes", 0, 19, 1.2}}, 0.0, {{"Yes", 1.0, 0.0, 0.2}}, 0.0, 0.2},
        {"fillers alone", {{"<s>", 0, 9, std::nullopt}, {"<sil>", 10, 30, std::nullopt}}, 5.0, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = PocketSphinxEngine::resultOf("main", true, c.segments, c.timeBase);
        EXPECT_EQ(result.module, "main");
        EXPECT_TRUE(result.isFinal);
        ASSERT_EQ(result.runs.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(result.runs[i].text, c.runs[i].text);
            EXPECT_EQ(result.runs[i].confidence, c.runs[i].confidence);
            // A missing time becomes -1, which fails the comparison where reading an empty
            // optional would be undefined.
            EXPECT_NEAR(result.runs[i].start.value_or(-1), *c.runs[i].start, 1e-9) << c.runs[i].text;
            EXPECT_NEAR(result.runs[i].end.value_or(-1), *c.runs[i].end, 1e-9) << c.runs[i].text;
        }
        EXPECT_NEAR(result.rangeStart, c.rangeStart, 1e-9);
        EXPECT_NEAR(result.rangeDuration, c.rangeDuration, 1e-9);
    }
}

std::vector<int16_t> spoken(const std::vector<std::string>& sentences, double gapSeconds) {
    return test::fliteSpeech(sentences, gapSeconds);
}

using test::commonInOrder;
using test::spokenWords;

// What an analyzer reported, gathered from its threads.
struct Heard {
    // Guards results and failures, which the handlers fill while the test reads. The counters are
    // atomic instead, so a test can poll them without the lock.
    std::mutex mutex;
    std::vector<SpeechResult> results;
    std::vector<std::pair<std::string, std::string>> failures;
    std::atomic<int> finished{0};
    std::atomic<int> afterCancel{0};
    // Set by the cancel test once its cancel call has returned; a result or finish seen after that
    // counts in afterCancel, a failure does not.
    std::atomic<bool> cancelled{false};

    SpeechAnalyzer::Handlers handlers() {
        return {[this](const SpeechResult& r) {
                    if (cancelled) ++afterCancel;
                    std::lock_guard lock(mutex);
                    results.push_back(r);
                },
                [this](const std::string& m, const std::string& e) {
                    std::lock_guard lock(mutex);
                    failures.emplace_back(m, e);
                },
                [this] {
                    if (cancelled) ++afterCancel;
                    ++finished;
                }};
    }
    // Returns copies in the order of arrival, so the caller can go through them without the lock
    // while further results come in.
    std::vector<SpeechResult> finals(const std::string& module) {
        std::lock_guard lock(mutex);
        std::vector<SpeechResult> out;
        for (const auto& r : results)
            if (r.isFinal && r.module == module) out.push_back(r);
        return out;
    }
    size_t volatiles(const std::string& module) {
        std::lock_guard lock(mutex);
        return size_t(
            std::count_if(results.begin(), results.end(), [&](auto& r) { return !r.isFinal && r.module == module; }));
    }
};

// Sends 1600 samples, 100 ms at 16 kHz, at a time; 4000 samples go as 1600, 1600 and 800. The
// start time goes with the first chunk alone and the later ones carry on from it. Empty input
// feeds nothing, so its start is lost too.
void feedAll(SpeechAnalyzer& analyzer, const std::vector<int16_t>& samples, std::optional<double> start) {
    for (size_t at = 0; at < samples.size(); at += 1600) {
        const auto end = std::min(samples.size(), at + 1600);
        analyzer.feed(
            std::make_shared<const std::vector<int16_t>>(samples.begin() + long(at), samples.begin() + long(end)),
            at == 0 ? start : std::nullopt);
    }
}

const std::vector<std::string> kPassage{"Good morning everyone, the meeting starts at nine tomorrow.",
                                        "Please bring the quarterly report and the budget numbers."};

TEST(PocketSphinxEngineTests, FinalLinesHoldThePassageWithTimesOnTheCallersClock) {
    const auto samples = spoken(kPassage, 1.5);
    const double seconds = double(samples.size()) / 16000;
    PocketSphinxEngine engine;
    Heard heard;
    auto analyzer = engine.analyze({module("main", "en_US", true)}, {}, heard.handlers());
    feedAll(*analyzer, samples, 12.0);
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished == 1; }, 60s));

    const auto finals = heard.finals("main");
    ASSERT_FALSE(finals.empty());
    std::string all;
    // Carried over from one result to the next, so words may not overlap across results either. It
    // begins at the date given to the first chunk.
    double last = 12.0;
    for (const auto& result : finals) {
        all += result.text() + " ";
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(result.text().front()))) << result.text();
        EXPECT_GE(result.rangeStart, 12.0);
        EXPECT_LE(result.rangeStart + result.rangeDuration, 12.0 + seconds + 0.5);
        for (const auto& run : result.runs) {
            ASSERT_TRUE(run.start && run.end && run.confidence) << run.text;
            EXPECT_LT(*run.start, *run.end) << run.text;
            EXPECT_GE(*run.start, last - 1e-9) << run.text;
            EXPECT_GE(*run.confidence, 0.0);
            EXPECT_LE(*run.confidence, 1.0);
            EXPECT_EQ(run.text.find_first_of("<>[]()"), std::string::npos) << run.text;
            last = *run.end;
        }
    }
    std::string passage;
    for (const auto& sentence : kPassage) passage += sentence + " ";
    const auto expected = spokenWords(passage);
    // Asks for seven tenths of the words in order, rounded down: of 18 words, 12.
    EXPECT_GE(commonInOrder(expected, spokenWords(all)), expected.size() * 7 / 10) << all;
    EXPECT_GT(heard.volatiles("main"), 0u);
    EXPECT_TRUE(test::waitUntil([&] { return engine.liveDecoders() == 0; }, 10s));
}

// Input fed faster than the decoder hears it waits in the engine's own queue, and the analyzer
// says how much: it shrinks as the decoder works through it and is nothing once all is heard.
TEST(PocketSphinxEngineTests, TheBacklogIsTheInputNotHeardYet) {
    // The seed is fixed so that the noise is the same from run to run with one library. 40 s at 16
    // kHz are 640000 samples, fed as 400 chunks.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-40, 40);
    std::vector<int16_t> samples(size_t(40 * 16000));
    for (auto& sample : samples) sample = int16_t(noise(random));
    PocketSphinxEngine engine;
    Heard heard;
    auto analyzer = engine.analyze({module("main", "en_US", false)}, {}, heard.handlers());
    EXPECT_EQ(analyzer->backlog(), 0);
    // Fed in 100 ms chunks, as feedAll does, the backlog looked at after each: never more than was
    // fed, and something whenever the decoder had not yet taken the chunk just fed. How much the
    // decoder hears meanwhile is its speed, and the machine's, so no share of it is counted on.
    double most = 0;
    bool withinFed = true;
    for (size_t at = 0; at < samples.size(); at += 1600) {
        const auto end = std::min(samples.size(), at + 1600);
        analyzer->feed(
            std::make_shared<const std::vector<int16_t>>(samples.begin() + long(at), samples.begin() + long(end)),
            at == 0 ? std::optional<double>(0.0) : std::nullopt);
        const double now = analyzer->backlog();
        // After the third chunk 4800 samples are in, so at most 0.3 s may wait. The outcome is
        // kept in a flag and tested once after the loop.
        withinFed = withinFed && now <= double(end) / 16000 + 1e-9;
        most = std::max(most, now);
    }
    EXPECT_TRUE(withinFed) << "more waiting than was fed";
    EXPECT_GT(most, 0) << "the input never waited for the decoder";
    const double fed = analyzer->backlog();
    EXPECT_LE(fed, 40.0 + 1e-9);
    // No more input comes from here on, so a reading above the one before it would mean that the
    // count went wrong. The flag stays false after one such rise, even if the backlog then drains.
    double last = fed;
    bool shrinking = true;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const double now = analyzer->backlog();
            shrinking = shrinking && now <= last;
            last = now;
            return now == 0;
        },
        60s));
    EXPECT_TRUE(shrinking);
    // Finishing comes after the backlog has drained, so what was seen above is the decoder's work
    // and not an effect of finishing.
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished == 1; }, 30s));
    EXPECT_EQ(analyzer->backlog(), 0);
}

TEST(PocketSphinxEngineTests, NoGuessesUnlessAskedAndAQuickModuleFollowsTheFullOne) {
    const auto samples = spoken({kPassage[0]}, 1.0);
    PocketSphinxEngine engine;
    Heard full, quick;
    auto main = engine.analyze({module("main")}, {{}, "them"}, full.handlers());
    // Both analyzers share a context group. The quick module takes the full one's words instead of
    // running a decoder of its own, so one decoder is live for two analyzers.
    auto fast = engine.analyze({module("main live words", "en_US", true, true)}, {{}, "them"}, quick.handlers());
    EXPECT_EQ(engine.liveDecoders(), 1);
    // Sound goes to the full analyzer alone; the quick one is fed nothing and still reports.
    feedAll(*main, samples, std::nullopt);
    main->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return full.finished == 1; }, 60s));
    EXPECT_EQ(full.volatiles("main"), 0u);
    EXPECT_FALSE(full.finals("main").empty());
    EXPECT_GT(quick.volatiles("main live words"), 0u);
    // Read without a further wait: the quick module must have its finals by the time the full one
    // reports finished.
    ASSERT_FALSE(quick.finals("main live words").empty());
    EXPECT_EQ(quick.finals("main live words").front().text(), full.finals("main").front().text());
    fast->finishThroughEndOfInput();
    EXPECT_TRUE(test::waitUntil([&] { return quick.finished == 1; }, 5s));
}

// The input stopping mid-sentence: the words heard so far end as a final result (the quick module
// that follows hears it too) without waiting for speech to end, and the rest of the sentence, fed
// later, is heard as the next utterance.
TEST(PocketSphinxEngineTests, AnUtteranceEndsWhereTheInputPausesAndTheNextFollowsIt) {
    const auto samples = spoken({kPassage[0]}, 1.0);
    const size_t speech = samples.size() - 2 * 16000;
    // The count takes a second of silence before and after the sentence. For 5 s of samples that
    // leaves 48000 of speech, and the cut falls at 16000 + 28800 = 44800, or 2.8 s, inside the
    // words.
    const size_t cut = 16000 + speech * 6 / 10;
    PocketSphinxEngine engine;
    Heard full, quick;
    auto main = engine.analyze({module("main", "en_US", true)}, {{}, "them"}, full.handlers());
    auto fast = engine.analyze({module("main live words", "en_US", true, true)}, {{}, "them"}, quick.handlers());
    const std::vector<int16_t> first(samples.begin(), samples.begin() + long(cut));
    const std::vector<int16_t> rest(samples.begin() + long(cut), samples.end());
    feedAll(*main, first, 0.0);
    // A guess shows that the decoder is in the middle of an utterance; ending it earlier could
    // find no words to report.
    ASSERT_TRUE(test::waitUntil([&] { return full.volatiles("main") > 0; }, 60s));
    main->endUtterance();
    const double cutAt = double(cut) / 16000;
    // An earlier final, such as one at a pause in the sentence, does not count: with a cut at 2.8
    // s the last final must end after 2.1.
    auto endsNearTheCut = [&] {
        const auto finals = full.finals("main");
        return !finals.empty() && finals.back().rangeStart + finals.back().rangeDuration > cutAt - 0.7;
    };
    ASSERT_TRUE(test::waitUntil(endsNearTheCut, 30s));
    std::string before;
    for (const auto& result : full.finals("main")) before += result.text() + " ";
    const auto heardFirst = spokenWords(before);
    // Three of the six words are enough, because the cut can fall inside a word and the voice sets
    // how far it gets.
    EXPECT_GE(commonInOrder(spokenWords("Good morning everyone, the meeting starts"), heardFirst), 3u) << before;
    EXPECT_TRUE(test::waitUntil([&] { return quick.finals("main live words").size() == full.finals("main").size(); }));
    // Marks where the finals of the first part end, so that the loop below looks at the later
    // ones.
    const size_t finalsAtTheCut = full.finals("main").size();

    // Given no start, so the clock runs on from the cut; the times checked below rest on that.
    feedAll(*main, rest, std::nullopt);
    main->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return full.finished == 1; }, 60s));
    const auto finals = full.finals("main");
    ASSERT_GT(finals.size(), finalsAtTheCut);
    std::string after;
    for (size_t i = finalsAtTheCut; i < finals.size(); ++i) {
        EXPECT_GE(finals[i].rangeStart, cutAt - 0.5) << finals[i].text();
        after += finals[i].text() + " ";
    }
    EXPECT_GE(commonInOrder(spokenWords("at nine tomorrow"), spokenWords(after)), 2u) << after;
    fast->finishThroughEndOfInput();
    EXPECT_TRUE(test::waitUntil([&] { return engine.liveDecoders() == 0; }, 10s));
}

TEST(PocketSphinxEngineTests, CancelStopsEveryHandlerAndDecoder) {
    const auto samples = spoken(kPassage, 0.5);
    PocketSphinxEngine engine;
    Heard heard;
    auto analyzer = engine.analyze({module("a", "en_US", true), module("b")}, {}, heard.handlers());
    EXPECT_EQ(engine.liveDecoders(), 2);
    feedAll(*analyzer, samples, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return heard.volatiles("a") > 0; }, 60s));
    analyzer->cancelAndFinishNow();
    // Set after the call returns: a handler that runs while the cancel is under way is allowed,
    // one that starts later is not. Waiting for the decoders to go before reading the count gives
    // a late call time to show.
    heard.cancelled = true;
    ASSERT_TRUE(test::waitUntil([&] { return engine.liveDecoders() == 0; }, 20s));
    EXPECT_EQ(heard.afterCancel, 0);
    EXPECT_EQ(heard.finished, 0);
}

TEST(PocketSphinxEngineTests, ModulesComeAndGoAndAMissingModelFails) {
    const auto samples = spoken({kPassage[1]}, 1.0);
    PocketSphinxEngine engine;
    Heard heard;
    auto analyzer = engine.analyze({module("a"), module("german", "de_DE")}, {}, heard.handlers());
    {
        // The failure has to be there as soon as analyze returns, before any input. The lock is
        // held in a block of its own because the handlers need the same mutex later.
        std::lock_guard lock(heard.mutex);
        ASSERT_EQ(heard.failures.size(), 1u);
        EXPECT_EQ(heard.failures.front().first, "german");
    }
    // setModules gives the whole list: a is not in it and is dropped before it hears a sample, so
    // it has no finals below.
    analyzer->setModules({module("b")});
    ASSERT_EQ(analyzer->modules().size(), 1u);
    feedAll(*analyzer, samples, 3.0);
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil([&] { return heard.finished == 1; }, 60s));
    EXPECT_TRUE(heard.finals("a").empty());
    ASSERT_FALSE(heard.finals("b").empty());
    EXPECT_GE(heard.finals("b").front().rangeStart, 3.0);
}

}  // namespace
}  // namespace corvane
