#include <gtest/gtest.h>

#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "CorvaneApp/Dictation/SpeechSession.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Said = test::FakeSpeechEngine::Said;

const AnalyzerFormat kHeard{16000, 1, AnalyzerFormat::Sample::int16};

struct Scripted : ::testing::Test {
    void SetUp() override {
        test::ensureApplication();
        engine.setSpeechLocales({"de_DE", "en_US"});
    }
    // Plays `seconds` of input into a new hold and ends the input, as the microphone does at stop.
    AnalyzerInputStream speak(double seconds) {
        AnalyzerInputStream input;
        for (double at = 0; at < seconds; at += 0.25) input.push(AnalyzerInput::silence(kHeard, 4000));
        return input;
    }
    std::optional<std::string> finish(double within = 10) { return finish(session, within); }
    std::optional<std::string> finish(SpeechSession& session, double within = 10) {
        std::optional<std::string> text;
        session.finish(within, [&](std::string result) { text = std::move(result); });
        if (!test::waitUntil([&] { return text.has_value(); }, 10s)) return std::nullopt;
        return text;
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(lines, event, details...);
    }

    test::FakeSpeechEngine engine;
    std::vector<std::string> lines;
    SpeechSession session{engine, [this](const std::string& line) { lines.push_back(line); }};
};

TEST_F(Scripted, TwoLanguagesRaceAndThePrimaryKeepsItsLeadWithinTheMargin) {
    struct Case {
        double english;
        double german;
        std::string text;
        std::string candidates;  // in the race line
        std::string winner;
    };
    const std::vector<Case> cases{
        {0.80, 0.88, "send the report", "en_US 0.800 · de_DE 0.880", "en_US"},
        {0.70, 0.85, "schick den Bericht", "en_US 0.700 · de_DE 0.850", "de_DE"},
    };
    for (const Case& c : cases) {
        lines.clear();
        engine.script("en_US", {{0.2, 1.0, "send the report", c.english}});
        engine.script("de_DE", {{0.2, 1.0, "schick den Bericht", c.german}});
        // The engine takes its script when an analyzer is made: a session of its own per case.
        SpeechSession session(engine, [this](const std::string& line) { lines.push_back(line); });
        auto input = speak(2);
        session.begin("en_US", "de_DE", {"Corvane"}, input);
        ASSERT_TRUE(test::waitUntil([&] { return !session.transcript().display().empty(); }));
        input.finish();
        EXPECT_EQ(finish(session), c.text);
        EXPECT_TRUE(logged(DictationEvent::race, c.candidates, c.winner)) << c.candidates;
        EXPECT_FALSE(session.isHearing());
    }
    EXPECT_EQ(engine.contexts().back().vocabulary, std::vector<std::string>{"Corvane"});
    // The person waits for the last words after the release, which the engine is told.
    EXPECT_TRUE(engine.contexts().back().lastWordsAwaited);
    // Each take hears its own locale's language: no question of which one is asked.
    EXPECT_FALSE(engine.contexts().back().spokenLanguageWanted);
}

TEST_F(Scripted, OneLanguageWritesNoRaceAndAPreparedHoldIsTheOneUsed) {
    engine.script("en_US", {{0.1, 0.6, "hello there", 0.9}});
    session.prepareHold("en_US", std::nullopt, {});
    const auto made = engine.analyses().size();
    auto input = speak(1.5);
    input.finish();
    session.begin("en_US", std::nullopt, {}, input);
    EXPECT_EQ(engine.analyses().size(), made) << "the prepared analyzer serves the hold";
    EXPECT_EQ(finish(), "hello there");
    EXPECT_FALSE(logged(DictationEvent::race));
    EXPECT_FALSE(logged(DictationEvent::livePreview));
    // The next hold's analyzer is made after the finish, once the words are out.
    EXPECT_EQ(engine.analyses().size(), made) << "the words wait for no analyzer";
    EXPECT_TRUE(test::waitUntil([&] { return engine.analyses().size() == made + 1; }, 10s))
        << "the next hold's analyzer is made after the finish";
}

// A prepared hold holds a loaded decoder: unused for its while, it goes, and the next hold makes
// its own and hears everything said. The session's timers are run here by hand.
TEST_F(Scripted, APreparedHoldUnusedIsLetGoAndTheNextHoldStillHears) {
    engine.script("en_US", {{0.1, 0.6, "hello there", 0.9}});
    std::vector<std::pair<int, std::function<void()>>> timers;
    SpeechSession timed(
        engine, [this](const std::string& line) { lines.push_back(line); }, {},
        [&](int milliseconds, std::function<void()> work) { timers.emplace_back(milliseconds, std::move(work)); });
    const int before = engine.liveAnalyzers();
    timed.prepareHold("en_US", std::nullopt, {});
    EXPECT_TRUE(timed.hasPreparedHold());
    EXPECT_EQ(engine.liveAnalyzers(), before + 1);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].first, SpeechSession::kPreparedFor);
    timers[0].second();
    EXPECT_FALSE(timed.hasPreparedHold());
    EXPECT_TRUE(test::waitUntil([&] { return engine.liveAnalyzers() == before; }));
    EXPECT_TRUE(logged(DictationEvent::preparedHoldLetGo));
    const auto made = engine.analyses().size();
    auto input = speak(1.5);
    input.finish();
    timed.begin("en_US", std::nullopt, {}, input);
    EXPECT_EQ(engine.analyses().size(), made + 1) << "the hold makes its own analyzer";
    // The finish's limit is one of the timers left unrun: the analyzer hears the input to its end.
    std::optional<std::string> text;
    timed.finish(10, [&](std::string result) { text = std::move(result); });
    ASSERT_TRUE(test::waitUntil([&] { return text.has_value(); }, 10s));
    EXPECT_EQ(*text, "hello there");
}

// One that is used within its while is the hold's: its timer, when it comes, lets go nothing.
TEST_F(Scripted, APreparedHoldUsedInTimeIsNotLetGo) {
    engine.script("en_US", {{0.1, 0.6, "hello there", 0.9}});
    std::vector<std::function<void()>> timers;
    SpeechSession timed(
        engine, [this](const std::string& line) { lines.push_back(line); }, {},
        [&](int, std::function<void()> work) { timers.push_back(std::move(work)); });
    timed.prepareHold("en_US", std::nullopt, {});
    const auto made = engine.analyses().size();
    auto input = speak(1.5);
    timed.begin("en_US", std::nullopt, {}, input);
    EXPECT_EQ(engine.analyses().size(), made) << "the prepared analyzer serves the hold";
    EXPECT_FALSE(timed.hasPreparedHold());
    ASSERT_TRUE(test::waitUntil([&] { return !timed.transcript().display().empty(); }));
    ASSERT_EQ(timers.size(), 1u);
    timers[0]();
    EXPECT_TRUE(timed.isHearing());
    EXPECT_FALSE(logged(DictationEvent::preparedHoldLetGo));
    input.finish();
    std::optional<std::string> text;
    timed.finish(10, [&](std::string result) { text = std::move(result); });
    ASSERT_TRUE(test::waitUntil([&] { return text.has_value(); }, 10s));
    EXPECT_EQ(*text, "hello there");
}

TEST_F(Scripted, AFinishThatTakesTooLongKeepsOnlyTheFinalWords) {
    engine.script("en_US", {{0.1, 0.5, "first part", 0.9}, {0.8, 5.0, "never finished", 0.9}});
    auto input = speak(1.5);  // the input stays open: the analyzer cannot hear it to its end
    session.begin("en_US", std::nullopt, {}, input);
    ASSERT_TRUE(test::waitUntil([&] { return session.transcript().deliverable() == "first part"; }));
    EXPECT_EQ(finish(0.2), "first part");
    EXPECT_TRUE(logged(DictationEvent::finishTimedOut, "0.2"));
    EXPECT_TRUE(input.isCancelled());
}

TEST_F(Scripted, AbandonEmptiesTheTranscriptAndAFinishAfterItIsEmpty) {
    engine.script("en_US", {{0.1, 0.5, "drop this", 0.9}});
    auto input = speak(1);
    session.begin("en_US", std::nullopt, {}, input);
    ASSERT_TRUE(test::waitUntil([&] { return !session.transcript().isEmpty(); }));
    session.abandon();
    EXPECT_TRUE(session.transcript().isEmpty());
    EXPECT_EQ(finish(), "");
}

TEST_F(Scripted, LocalesResolveToTheSupportedOneOrEnglish) {
    EXPECT_EQ(session.resolvedLocale("de-DE"), "de_DE");
    EXPECT_EQ(session.resolvedLocale("fr_FR"), "en_US");
    EXPECT_EQ(session.analyzerFormat({"en_US"}), kHeard);
}

}  // namespace
}  // namespace corvane
