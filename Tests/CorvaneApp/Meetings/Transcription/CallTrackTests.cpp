// The track on a scripted engine: one-listener path, race, hearing, failure, finishing, abandoning.
#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrackEvents.hpp"
#include "Foundation/BackgroundWork.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using CallLanguageFollow::Listener;
using CallLanguageFollow::Module;

// At this rate the 1600 frames pushed per buffer in these tests last 0.1 s.
const AnalyzerFormat kInt16k{16000, 1, AnalyzerFormat::Sample::int16};

// `seconds` of silence in 0.1 s buffers, the stream ended unless `open`.
AnalyzerStream sound(double seconds, bool open = false) {
    // The caller may keep the returned stream and push more into it after `begin`, as the
    // abandoning test does.
    AnalyzerStream stream;
    for (int i = 0; i < static_cast<int>(seconds * 10); ++i) stream.push(AnalyzerInput::silence(kInt16k, 1600));
    // Ending the stream lets the engine finish by itself. A test that leaves it open needs
    // `finish`, `abandon` or the track's destruction to end the decoding.
    if (!open) stream.finish();
    return stream;
}

// Everything a track told its callbacks, in order of arrival. Tests that loop over cases assign
// `{}` to it, which also clears `done`; a `done` left true would make the next `finish` return
// before the track had finished.
struct Recorded {
    std::vector<CallTrack::Event> events;
    std::vector<std::string> log;
    // The held lines of a race first, then the words being heard, as `setOnHearing` hands them
    // out.
    std::vector<std::pair<std::vector<MeetingSegment>, std::string>> hearing;
    std::vector<size_t> hearingAtLine;  // how many hearings had come when each line came
    bool done = false;
};

// Builds tracks whose callbacks write into `seen`. The callbacks hold a pointer to the fixture, so
// a track must go before the fixture does; the tests keep theirs in local variables, which also
// end before the next case of a loop replaces `engine` and `seen`.
class CallTrackTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    // Reads the engine's locales while building the track, so `setSpeechLocales` has to be called
    // before this. The track is returned before `begin`, which leaves room for settings such as
    // `setClock`.
    std::unique_ptr<CallTrack> track(MeetingSpeaker speaker = MeetingSpeaker::me, bool hearing = false,
                                     TextLanguageReader reader = {}) {
        auto made = std::make_unique<CallTrack>(
            speaker, CallListeners::current(*engine), [](const std::string&) { return true; },
            std::vector<std::string>{}, [this](const std::string& line) { seen.log.push_back(line); },
            [this](const CallTrack::Event& event) {
                // Taken before the event is stored: the number is an index into `seen.hearing`,
                // and the hearings before it are those that came ahead of this line.
                if (std::holds_alternative<MeetingSegment>(event)) seen.hearingAtLine.push_back(seen.hearing.size());
                seen.events.push_back(event);
            },
            engine, std::move(reader));
        // Without this callback the track starts no quick listener and asks for no guesses, so
        // hearing is set only for the tests that look at it.
        if (hearing)
            made->setOnHearing([this](const std::vector<MeetingSegment>& held, const std::string& text) {
                seen.hearing.emplace_back(held, text);
            });
        return made;
    }

    // Starts finishing and waits until the track says it is done. `seen.done` must be false
    // beforehand, since a value left from an earlier finish would end the wait at once. A failed
    // wait ends only this helper, and the test goes on to its next statement.
    void finish(CallTrack& track, std::chrono::milliseconds within = 15s) {
        track.finish(within, [this] { seen.done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return seen.done; }));
    }

    // Gives the lines sent as events of their own. Lines that arrive inside a `Switched` event are
    // not among them, so after a switch these are still the first language's lines followed by any
    // sent after the change.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& event : seen.events)
            if (auto line = std::get_if<MeetingSegment>(&event)) out.push_back(line->text);
        return out;
    }

    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(seen.log, event, details...);
    }
    // Whether a line tells of a language: its choice, or a watch that calls a challenger.
    bool loggedALanguage() const {
        return logged(CallTrackEvent::languageChosen) || logged(CallTrackEvent::languageWatch);
    }
    // Whether a line tells that something ran out of time (with this start of its seconds).
    bool loggedATimeOut(const std::string& seconds = std::string(test::anyDetail)) const {
        return logged(CallTrackEvent::finishTimedOut, test::anyDetail, seconds) ||
               logged(CallTrackEvent::settlingTimedOut, test::anyDetail, seconds);
    }
    // Whether a challenger was refused, for whatever reason.
    bool loggedARefusal() const {
        // Either event counts, so a test can ask for a refusal without depending on its reason.
        return logged(CallTrackEvent::challengerRefused) || logged(CallTrackEvent::challengerNeedsFormat);
    }

    std::shared_ptr<test::FakeSpeechEngine> engine = std::make_shared<test::FakeSpeechEngine>();
    Recorded seen;
};

// With a single listener there is nothing to compare: `Listening` comes first and no language
// choice is logged.
TEST_F(CallTrackTest, OneListenerIsDecidedAtOnceAndLinesFollowInCallTime) {
    engine->script("en_US", {{1.0, 2.0, "hello there everyone"}, {3.0, 4.0, "the plan is set"}});
    auto side = track(MeetingSpeaker::them);
    // The offset of 12.0 is added to stream time: the sentence at 1.0 to 2.0 becomes the line at
    // 13.0 to 14.0 checked below.
    side->begin({{"en_US", Module::speech}}, {}, 12.0, sound(6));
    finish(*side);
    ASSERT_FALSE(seen.events.empty());
    EXPECT_EQ(seen.events.front(), CallTrack::Event(CallTrack::Listening{12.0, "en_US"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"Hello there everyone", "The plan is set"}));
    // Index 1, because index 0 is the `Listening` event.
    const auto& first = std::get<MeetingSegment>(seen.events[1]);
    EXPECT_DOUBLE_EQ(first.start, 13.0);
    EXPECT_DOUBLE_EQ(first.end, 14.0);
    EXPECT_FALSE(loggedALanguage());
    EXPECT_FALSE(loggedATimeOut());
    EXPECT_EQ(side->languages(), std::vector<std::string>{"en_US"});
    // Three words from the first sentence and four from the second. Neighbours are then compared
    // by start, which must not go back from one line to the next.
    ASSERT_EQ(side->words().size(), 7u);
    for (size_t i = 1; i < side->words().size(); ++i) EXPECT_LE(*side->words()[i - 1].start, *side->words()[i].start);
}

// An utterance the engine lost is told as a stretch not heard, in call time, where its line would
// have come; the lines around it come as ever. In a race it is told once, from the winner.
TEST_F(CallTrackTest, AnUtteranceTheEngineLostIsToldAsAStretchNotHeard) {
    struct Case {
        std::vector<std::string> locales;
    };
    for (const auto& c : std::vector<Case>{{{"en_US"}}, {{"en_US", "fr_FR"}}}) {
        SCOPED_TRACE(c.locales.size());
        // Results and engine are both replaced, so neither lines nor scripts carry over from the
        // case before.
        seen = {};
        engine = std::make_shared<test::FakeSpeechEngine>();
        engine->setSpeechLocales(c.locales);
        std::vector<Listener> listeners;
        for (const auto& locale : c.locales) {
            // Both locales get the same script, so in the race both listeners lose the same
            // utterance and a stretch told by each of them would show up twice. The last value,
            // `true`, marks the utterance as lost.
            engine->script(locale, {{1.0, 2.0, "hello there everyone"},
                                    {3.0, 4.5, "this part is lost", 0.9, std::nullopt, true},
                                    {5.0, 6.0, "the plan is set"}});
            listeners.push_back({locale, Module::speech});
        }
        auto side = track(MeetingSpeaker::them);
        side->begin(listeners, {}, 12.0, sound(8));
        finish(*side);
        EXPECT_EQ(texts(), (std::vector<std::string>{"Hello there everyone", "The plan is set"}));
        std::vector<MeetingUnheard> unheard;
        std::vector<size_t> at;
        for (size_t i = 0; i < seen.events.size(); ++i)
            if (auto stretch = std::get_if<MeetingUnheard>(&seen.events[i])) {
                unheard.push_back(*stretch);
                at.push_back(i);
            }
        // With the offset of 12.0, the lost 3.0 to 4.5 becomes 15.0 to 16.5. Requiring exactly one
        // stretch also makes `at[0]` valid below.
        ASSERT_EQ(unheard, (std::vector<MeetingUnheard>{{MeetingSpeaker::them, 15.0, 16.5}}));
        // After the first line, before the last.
        EXPECT_TRUE(std::holds_alternative<MeetingSegment>(seen.events[at[0] - 1]));
        EXPECT_EQ(std::get<MeetingSegment>(seen.events.back()).text, "The plan is set");
    }
}

// Without listeners not even a `Listening` event is sent, but the callback of `finish` must still
// come, or an owner waiting for it would hang.
TEST_F(CallTrackTest, NoListenersSendNothingAndStillFinish) {
    auto side = track();
    side->begin({}, {}, 0, sound(1));
    finish(*side);
    EXPECT_TRUE(seen.events.empty());
}

// The primary keeps the call unless the other listener is better by more than a margin. A lead of
// 0.08 (0.88 against 0.80) leaves `en_US` the winner; a lead of 0.15 (0.95 against 0.80) gives it
// to `fr_FR`.
TEST_F(CallTrackTest, TwoSpeechListenersRaceByConfidenceWithThePrimarysMargin) {
    struct Case {
        double primary;
        double other;
        std::string winner;
    };
    for (const auto& c : std::vector<Case>{{0.80, 0.88, "en_US"}, {0.80, 0.95, "fr_FR"}}) {
        seen = {};
        engine = std::make_shared<test::FakeSpeechEngine>();
        engine->setSpeechLocales({"en_US", "fr_FR"});
        engine->script("en_US", {{1.0, 2.0, "we meet again today", c.primary}});
        engine->script("fr_FR", {{1.0, 2.0, "nous voilà encore aujourd'hui", c.other}});
        auto side = track();
        side->begin({{"en_US", Module::speech}, {"fr_FR", Module::speech}}, {}, 0, sound(3));
        finish(*side);
        ASSERT_FALSE(seen.events.empty());
        EXPECT_EQ(seen.events.front(), CallTrack::Event(CallTrack::Listening{0, c.winner})) << c.winner;
        // Both listeners heard a line, but only the winner's is sent.
        EXPECT_EQ(texts().size(), 1u);
        // The last detail starts with the primary in both cases, whichever locale won.
        EXPECT_TRUE(logged(CallTrackEvent::languageChosen, "me", c.winner, test::startingWith("en_US "))) << c.winner;
    }
}

TEST_F(CallTrackTest, AClearLeaderIsDecidedBeforeTheEnd) {
    engine->setSpeechLocales({"en_US", "fr_FR"});
    // The leader has 99 characters at 0.9 against 17 at 0.6: much more text and a wide gap in
    // confidence, which together let the race end early.
    const std::string longText =
        "this is a long stretch of english speech that goes on and on about the plans for the coming quarter";
    engine->script("en_US", {{1.0, 3.0, longText, 0.9}});
    engine->script("fr_FR", {{1.0, 3.0, "ceci est un texte", 0.6}});
    auto side = track();
    // The stream stays open, so the decision can't come from the end of the input and has to come
    // from what was heard.
    side->begin({{"en_US", Module::speech}, {"fr_FR", Module::speech}}, {}, 0, sound(5, true));
    ASSERT_TRUE(test::waitUntil([&] { return !seen.events.empty(); }));
    EXPECT_EQ(seen.events.front(), CallTrack::Event(CallTrack::Listening{0, "en_US"}));
    // The loser's lane is released on the decision and not kept until the track ends.
    EXPECT_EQ(side->laneCount(), 1u);
    // The input never ends by itself, so the track is abandoned, and the test waits until the fake
    // engine has no analyzer left.
    side->abandon([this] { seen.done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return seen.done && engine->liveAnalyzers() == 0; }));
}

TEST_F(CallTrackTest, WithoutHearingNoQuickListenerAndNoGuesses) {
    engine->script("en_US", {{1.0, 2.0, "just the final words"}});
    auto side = track();
    side->begin({{"en_US", Module::speech}}, {}, 0, sound(3));
    EXPECT_FALSE(side->hasQuick());
    finish(*side);
    ASSERT_EQ(engine->analyses().size(), 1u);
    // A named copy stays alive for the whole loop. Ranging over `engine->analyses().front()`
    // directly could refer into a temporary that is already gone, if the call returns by value.
    const auto analyses = engine->analyses();
    for (const auto& module : analyses.front()) EXPECT_FALSE(module.volatileResults);
}

TEST_F(CallTrackTest, AFailedTakeIsReleasedWithItsLane) {
    engine->script("en_US", {{1.0, 2.0, "first words"}, {5.0, 6.0, "never heard"}});
    // The failure at 3.0 falls between the two sentences: the first line must survive it, and the
    // second, at 5.0, can't be heard.
    engine->failAt("en_US", 3.0, "decoder gone");
    auto side = track();
    // Left open, so the lane can only end through the failure.
    side->begin({{"en_US", Module::speech}}, {}, 0, sound(8, true));
    ASSERT_TRUE(test::waitUntil([&] { return logged(CallTrackEvent::trackEnded, "me", "en_US", "decoder gone"); }));
    // The lane and its analyzer must go on the failure itself, before anyone calls `finish`.
    ASSERT_TRUE(test::waitUntil([&] { return side->laneCount() == 0 && engine->liveAnalyzers() == 0; }));
    EXPECT_EQ(texts(), std::vector<std::string>{"First words"});
    // With no lane left there is nothing to wait for, so finishing must not run into its limit.
    finish(*side);
    EXPECT_FALSE(loggedATimeOut());
}

TEST_F(CallTrackTest, WordsAreHeardBeforeTheirLineAndTheHearingEmptiesOnceAfterFinishing) {
    engine->script("en_US", {{1.0, 2.5, "words heard while spoken"}, {3.0, 4.0, "and then some more"}});
    auto side = track(MeetingSpeaker::me, true);
    side->begin({{"en_US", Module::speech}}, {}, 12.0, sound(5));
    EXPECT_TRUE(side->hasQuick());
    ASSERT_TRUE(test::waitUntil([&] { return texts().size() == 2; }));
    ASSERT_FALSE(seen.hearingAtLine.empty());
    // The end of the hearings that came before the first line, found through the count stored when
    // that line arrived.
    const auto first = seen.hearing.begin() + static_cast<ptrdiff_t>(seen.hearingAtLine.front());
    // The guesses start with a small "words", while the finished line reads "Words heard while
    // spoken": capitals are put on the line and not on the guess.
    EXPECT_TRUE(
        std::any_of(seen.hearing.begin(), first, [](const auto& one) { return one.second.find("words") == 0; }));
    // Both lines have arrived by now, so exactly one more hearing may follow, the empty one that
    // clears what is shown.
    const auto beforeFinish = seen.hearing.size();
    finish(*side);
    ASSERT_EQ(seen.hearing.size(), beforeFinish + 1);
    EXPECT_TRUE(seen.hearing.back().first.empty());
    EXPECT_EQ(seen.hearing.back().second, "");
    EXPECT_EQ(texts(), (std::vector<std::string>{"Words heard while spoken", "And then some more"}));
    EXPECT_TRUE(test::waitUntil([&] { return engine->liveAnalyzers() == 0; }));
}

TEST_F(CallTrackTest, AbandonSendsNothingAfterItAndEndsEveryAnalyzer) {
    // The second sentence lies at 30.0, far past the 3 s pushed at first, so it can only be
    // reached by the input that follows the abandoning.
    engine->script("en_US", {{1.0, 2.0, "said before"}, {30.0, 31.0, "said after"}});
    auto input = sound(3, true);
    auto side = track(MeetingSpeaker::me, true);
    side->begin({{"en_US", Module::speech}}, {}, 0, input);
    // Waits for the first line, so that `before` counts a track already at work and a later event
    // can't be mistaken for a late first line.
    ASSERT_TRUE(test::waitUntil([&] { return texts().size() == 1; }));
    const auto before = seen.events.size();
    side->abandon([this] { seen.done = true; });
    // 300 buffers of 0.1 s add 30 s and take the stream to 33 s, past the end of the second
    // sentence. A lane still reading would hear it and send a line.
    for (int i = 0; i < 300; ++i) input.push(AnalyzerInput::silence(kInt16k, 1600));
    ASSERT_TRUE(test::waitUntil([&] { return seen.done && engine->liveAnalyzers() == 0; }));
    EXPECT_EQ(seen.events.size(), before);
}

TEST_F(CallTrackTest, ALiveInputStillFinishesWithinTheLimit) {
    engine->script("en_US", {{1.0, 2.0, "still talking"}});
    // The stream is never finished, as when a call goes on: `finish` has to close the listening
    // itself and still deliver the sentence already heard.
    auto input = sound(3, true);
    auto side = track();
    side->begin({{"en_US", Module::speech}}, {}, 0, input);
    finish(*side, 10s);
    EXPECT_EQ(texts(), std::vector<std::string>{"Still talking"});
    EXPECT_FALSE(loggedATimeOut());
}

// An engine that never says it is done: the limit ends the settling with one line, the lines
// heard so far delivered, and every analyzer stopped; finishing again tells at once.
TEST_F(CallTrackTest, AnEngineThatNeverFinishesTimesOutOnce) {
    engine->script("en_US", {{0.5, 1.5, "almost done"}});
    // Set before `begin`, so the engine holds back its finish even though the input has ended.
    engine->holdFinishing();
    auto input = sound(3);
    auto side = track();
    side->begin({{"en_US", Module::speech}}, {}, 0, input);
    finish(*side, 300ms);
    EXPECT_EQ(texts(), std::vector<std::string>{"Almost done"});
    EXPECT_TRUE(test::waitUntil([&] { return engine->liveAnalyzers() == 0; }));
    // The helper waits for this flag, which the first finish left true; without the reset the
    // second call would prove nothing.
    seen.done = false;
    finish(*side, 300ms);
    // Both kinds of timeout are added up, so a second finish that logged another line, under
    // either event, would make the sum 2.
    EXPECT_EQ(test::countEventLines(seen.log, CallTrackEvent::finishTimedOut) +
                  test::countEventLines(seen.log, CallTrackEvent::settlingTimedOut),
              1u);
    // The limit of 300 ms appears in the line as "0.3" seconds.
    EXPECT_TRUE(logged(CallTrackEvent::finishTimedOut, "me", "0.3"));
}

// What the engine holds in its own queue counts as not heard yet, beside what waits in the tee:
// a reader that paces itself on it never runs ahead of an engine that decodes slower than it plays.
TEST_F(CallTrackTest, TheEnginesOwnBacklogCountsAsBehind) {
    auto input = sound(2, true);
    auto side = track();
    side->begin({{"en_US", Module::speech}}, {}, 0, input);
    // Both queues have to be empty first. Otherwise `behind` would still contain sound waiting to
    // be read, and the upper bounds below would fail.
    ASSERT_TRUE(test::waitUntil([&] { return input.size() == 0 && side->tee().queuedSeconds() == 0; }));
    EXPECT_LT(side->behind(), 0.5);
    engine->setBacklog(42);
    // Only a lower bound, as sound still waiting before the engine may be added to its backlog.
    EXPECT_GE(side->behind(), 42);
    // Going down from 42 to 3 shows that the backlog is read anew on each call: a sum or a
    // remembered maximum would break the bound of 3.5.
    engine->setBacklog(3);
    EXPECT_GE(side->behind(), 3);
    EXPECT_LT(side->behind(), 3.5);
    // An empty callback is passed, since nobody waits for the end; the track goes with the test.
    side->abandon({});
}

// Without a limit of its own a finish waits for an engine that has not finished, however long,
// until its owner stops waiting; the line then says how long it waited.
TEST_F(CallTrackTest, AFinishWithoutALimitWaitsUntilItsOwnerStopsWaiting) {
    engine->script("en_US", {{0.5, 1.5, "almost done"}});
    engine->holdFinishing();
    auto input = sound(3);
    // Declared before the track and therefore destroyed after it, because the track reads this
    // clock while it lives.
    test::HandClock clock;
    auto side = track();
    side->setClock(clock);
    side->begin({{"en_US", Module::speech}}, {}, 0, input);
    side->finish(CallTrack::kNoLimit, [this] { seen.done = true; });
    // Makes sure the sentence has been decoded before the hour passes, so that the wait is for the
    // engine's held finish alone.
    ASSERT_TRUE(engine->waitForResults(1, 10s));
    clock.advance(3600);  // an hour on, and what the listeners sent handled
    // Delivers what was queued for this thread. Without it, `done` could be false merely because
    // its event had not been handled yet.
    ASSERT_TRUE(test::handlePostedEvents());
    EXPECT_FALSE(seen.done);
    EXPECT_FALSE(loggedATimeOut());
    // The engine still has not finished. This ends the wait as a timeout does: the line heard is
    // delivered, the wait is logged, and the analyzers are stopped.
    side->stopWaiting();
    ASSERT_TRUE(test::waitUntil([&] { return seen.done; }));
    EXPECT_EQ(texts(), std::vector<std::string>{"Almost done"});
    EXPECT_TRUE(logged(CallTrackEvent::finishTimedOut, "me"));
    EXPECT_FALSE(loggedATimeOut(test::startingWith("-"))) << "the time waited, not the missing limit";
    EXPECT_TRUE(test::waitUntil([&] { return engine->liveAnalyzers() == 0; }));
}

// A result the listener handed out just before the track closed reaches this thread afterwards
// and is dropped: nothing is told once abandoning has begun.
TEST_F(CallTrackTest, ResultsArrivingAfterTheTrackClosedAreIgnored) {
    engine->script("en_US", {{0.2, 1.0, "too late now"}});
    auto input = sound(2, true);
    auto side = track();
    side->begin({{"en_US", Module::speech}}, {}, 0, input);
    // The lane's thread hears the sentence and queues its final result here, where no event is let
    // in until the track has been abandoned.
    ASSERT_TRUE(engine->waitForResults(1, 10s));
    // Counted before abandoning, so whatever `begin` has already told does not matter and only
    // something added later fails the test.
    const auto told = seen.events.size();
    const auto heard = seen.hearing.size();
    bool done = false;
    side->abandon([&] { done = true; });
    // Waiting handles the queued events, so the result held back until now does reach the track
    // here, after it closed.
    ASSERT_TRUE(test::waitUntil([&] { return done && engine->liveAnalyzers() == 0; }));
    EXPECT_EQ(seen.events.size(), told);
    EXPECT_EQ(seen.hearing.size(), heard);
    EXPECT_TRUE(texts().empty());
}

// Lines with French words read as French, any other as English.
TextLanguageReader frenchOrEnglish() {
    return [](std::string_view text, const std::vector<std::string>&) {
        // Both spellings are looked for, because a finished line starts with a capital: "bonjour a
        // tout" arrives as "Bonjour a tout".
        const bool french =
            text.find("bonjour") != std::string_view::npos || text.find("Bonjour") != std::string_view::npos;
        // One language with a fixed probability of 0.99, whatever candidates the track passes in,
        // so the outcome depends on the text alone.
        return std::vector<std::pair<std::string, double>>{{french ? "fr" : "en", 0.99}};
    };
}

// French lines in an English track call a challenger, a second listener that hears the stretch
// from the first French line on. It takes over if it is surer than the present listener and is
// refused otherwise. Too few French lines, or no French locale in the engine, call none.
TEST_F(CallTrackTest, AnotherLanguageInTheWinnersLinesIsChallengedThenSwitchedToOrRefused) {
    struct Case {
        std::string name;
        int frenchLines;
        std::vector<std::string> installed;
        double frenchConfidence;
        bool challenged;
        bool switched;
    };
    const std::vector<Case> cases{
        {"switched", 3, {"en_US", "fr_FR"}, 0.95, true, true},
        {"heard worse", 3, {"en_US", "fr_FR"}, 0.30, true, false},
        {"two lines are not enough", 2, {"en_US", "fr_FR"}, 0.95, false, false},
        {"no French model", 3, {"en_US"}, 0.95, false, false},
    };
    for (const auto& c : cases) {
        seen = {};
        engine = std::make_shared<test::FakeSpeechEngine>();
        engine->setSpeechLocales(c.installed);
        // Two lines in real English come first, which puts the seam at 5.0 and not at the start of
        // the call.
        std::vector<test::FakeSpeechEngine::Said> english{{1.0, 2.0, "we start with the plan today", 0.9},
                                                          {3.0, 4.0, "the numbers look good to me", 0.9}};
        std::vector<test::FakeSpeechEngine::Said> french;
        for (int i = 0; i < c.frenchLines; ++i) {
            const double at = 5.0 + 2.0 * i;
            // The present listener hears the French at 0.4, so a challenger at 0.95 wins and one
            // at 0.30 loses. It also writes "a" where the challenger writes "à", which tells below
            // whose line was taken.
            english.push_back({at, at + 1.0, "bonjour a tout le monde ici", 0.4});
            french.push_back({at, at + 1.0, "bonjour à tout le monde ici", c.frenchConfidence});
        }
        engine->script("en_US", english);
        engine->script("fr_FR", french);
        auto side = track(MeetingSpeaker::me, false, frenchOrEnglish());
        // For three French lines this is 13 s, with the last line ending at 10.0. The tail leaves
        // silence after the speech.
        side->begin({{"en_US", Module::speech}}, {}, 0, sound(5.0 + 2.0 * c.frenchLines + 2));
        // The first listener's lines are all sent, the French ones included, before the finish
        // settles the challenge; a switch then replaces those already sent.
        ASSERT_TRUE(test::waitUntil([&] { return texts().size() == english.size(); })) << c.name;
        finish(*side);
        EXPECT_EQ(logged(CallTrackEvent::languageWatch, "me", "fr", "3", "5", "fr_FR", "speech", ""), c.challenged)
            << c.name;
        const auto switched = std::find_if(seen.events.begin(), seen.events.end(), [](const auto& event) {
            return std::holds_alternative<CallTrack::Switched>(event);
        });
        // Fatal on a mismatch, so the iterator is read below only when an event was found.
        ASSERT_EQ(switched != seen.events.end(), c.switched) << c.name;
        if (c.switched) {
            const auto& change = std::get<CallTrack::Switched>(*switched);
            // The seam is the start of the first French line; the English lines at 1.0 and 3.0 lie
            // before it and stay as they are.
            EXPECT_DOUBLE_EQ(change.seam, 5.0);
            EXPECT_EQ(change.language, "fr_FR");
            // All three French lines come again in the challenger's wording, inside the event
            // itself.
            ASSERT_EQ(change.lines.size(), 3u);
            EXPECT_EQ(change.lines.front().text, "Bonjour à tout le monde ici");
            EXPECT_EQ(change.keptAs, std::nullopt);
            EXPECT_EQ(side->languages(), (std::vector<std::string>{"en_US", "fr_FR"}));
            EXPECT_TRUE(logged(CallTrackEvent::challengerSwitched, "me", "fr_FR", test::anyDetail, test::anyDetail,
                               test::anyDetail, "0:05"))
                << c.name;
        } else {
            EXPECT_EQ(side->languages(), std::vector<std::string>{"en_US"}) << c.name;
        }
        // Of the four cases only "heard worse" expects a refusal: where no challenger was called,
        // none may be reported as refused.
        EXPECT_EQ(loggedARefusal(), c.challenged && !c.switched) << c.name;
        EXPECT_TRUE(test::waitUntil([&] { return engine->liveAnalyzers() == 0; })) << c.name;
    }
}

// An engine that hears the language spoken tells it with each line; lines written in English
// letters but heard as French count as French, and lines it heard in the module's language stay
// that language whatever their text reads as.
TEST_F(CallTrackTest, TheLanguageTheEngineHeardCountsBeforeTheText) {
    // `told` is the language the engine reports with a line, and `text` is what the reader would
    // judge by; in the first two cases they disagree on purpose.
    struct Case {
        std::string name;
        std::optional<std::string> told;
        std::string text;
        bool challenged;
    };
    const std::vector<Case> cases{
        {"heard as French", "fr", "hello everyone here today", true},
        {"heard as English", "en", "bonjour a tout le monde ici", false},
        {"heard in a language not in play", "de", "hello everyone here today", false},
    };
    for (const auto& c : cases) {
        seen = {};
        engine = std::make_shared<test::FakeSpeechEngine>();
        engine->setSpeechLocales({"en_US", "fr_FR"});
        std::vector<test::FakeSpeechEngine::Said> english{{1.0, 2.0, "we start with the plan today", 0.9, "en"},
                                                          {3.0, 4.0, "the numbers look good to me", 0.9, "en"}};
        for (int i = 0; i < 3; ++i) {
            const double at = 5.0 + 2.0 * i;
            // The reader takes the "hello" text for English and the "bonjour" text for French, so
            // each of the first two outcomes can only come from the language told. "de" must
            // neither call a German challenger nor a French one.
            english.push_back({at, at + 1.0, c.text, 0.4, c.told});
        }
        engine->script("en_US", english);
        // The challenger hears nothing, as this test checks only whether one is called and not how
        // it fares.
        engine->script("fr_FR", {});
        auto side = track(MeetingSpeaker::me, false, frenchOrEnglish());
        side->begin({{"en_US", Module::speech}}, {}, 0, sound(13));
        ASSERT_TRUE(test::waitUntil([&] { return texts().size() == english.size(); })) << c.name;
        finish(*side);
        EXPECT_EQ(logged(CallTrackEvent::languageWatch, "me", "fr", "3", "5", "fr_FR", "speech", ""), c.challenged)
            << c.name;
        EXPECT_TRUE(test::waitUntil([&] { return engine->liveAnalyzers() == 0; })) << c.name;
    }
}

TEST_F(CallTrackTest, AChallengerIsJudgedOnceItHasHeardEnoughAndARefusedLanguageIsLeftAlone) {
    const std::string frenchLine = "bonjour a tous nous parlons du budget pour le prochain trimestre de cette annee";
    // Against the 0.4 of the present listener, 0.95 leads to a switch and 0.30 to a refusal.
    for (const double frenchConfidence : {0.95, 0.30}) {
        seen = {};
        engine = std::make_shared<test::FakeSpeechEngine>();
        engine->setSpeechLocales({"en_US", "fr_FR"});
        std::vector<test::FakeSpeechEngine::Said> english{{1.0, 2.0, "we start with the plan today", 0.9},
                                                          {3.0, 4.0, "the numbers look good to me", 0.9}};
        std::vector<test::FakeSpeechEngine::Said> french;
        const int frenchLines = 7;
        for (int i = 0; i < frenchLines; ++i) {
            const double at = 5.0 + 2.0 * i;
            // Each line has 79 characters: three make 237, and the fourth takes the total to 316,
            // past the 300 needed for a judgement. Seven lines leave some to come after it.
            english.push_back({at, at + 1.5, frenchLine, 0.4});
            french.push_back({at, at + 1.5, frenchLine, frenchConfidence});
        }
        engine->script("en_US", english);
        engine->script("fr_FR", french);
        auto side = track(MeetingSpeaker::them, false, frenchOrEnglish());
        // The stream is 21 s long and left open, so the judgement can't be set off by the end of
        // the input.
        side->begin({{"en_US", Module::speech}}, {}, 0, sound(5.0 + 2.0 * frenchLines + 2, true));
        // Judged without finishing, once the challenger has heard enough from the seam.
        const auto judged = [&] {
            return frenchConfidence < 0.5 ? loggedARefusal()
                                          : logged(CallTrackEvent::challengerSwitched, test::anyDetail, test::anyDetail,
                                                   test::anyDetail, test::anyDetail, test::anyDetail, "0:05");
        };
        ASSERT_TRUE(test::waitUntil(judged)) << frenchConfidence;
        if (frenchConfidence < 0.5) {
            // After a refusal the first listener goes on, so all nine of its lines must still
            // come: two English and seven French.
            ASSERT_TRUE(test::waitUntil([&] { return texts().size() == english.size(); }));
        }
        finish(*side);
        // Seven French lines would be enough to call a challenger twice, three being enough for
        // one. A single watch line shows that a refused language is not tried again.
        EXPECT_EQ(test::countEventLines(seen.log, CallTrackEvent::languageWatch, "them", "fr"), 1u) << frenchConfidence;
        const auto switched = std::find_if(seen.events.begin(), seen.events.end(), [](const auto& event) {
            return std::holds_alternative<CallTrack::Switched>(event);
        });
        if (frenchConfidence < 0.5) {
            EXPECT_EQ(switched, seen.events.end());
            EXPECT_EQ(texts().size(), english.size());
            EXPECT_TRUE(logged(CallTrackEvent::challengerRefused, "them", "fr_FR"));
            EXPECT_TRUE(loggedARefusal());
            // The checks that follow read the `Switched` event, which this case does not have.
            continue;
        }
        ASSERT_NE(switched, seen.events.end());
        const auto& change = std::get<CallTrack::Switched>(*switched);
        // Compared once 300 characters (four lines) were heard from the seam, with what the
        // challenger had heard by then; the rest come as its lines.
        EXPECT_GE(change.lines.size(), 4u);
        // Counts the lines sent after the switch. With those inside the event they must make
        // exactly seven, so no French line is lost or told twice where the two listeners meet.
        size_t after = 0;
        for (auto event = std::next(switched); event != seen.events.end(); ++event)
            if (std::holds_alternative<MeetingSegment>(*event)) ++after;
        EXPECT_EQ(change.lines.size() + after, static_cast<size_t>(frenchLines));
        // The side's words from the seam on are the new language's, in call time and ascending.
        ASSERT_FALSE(side->words().empty());
        // The words from before the seam and the challenger's words after it form one list, which
        // must not step back in time where they join.
        for (size_t i = 1; i < side->words().size(); ++i)
            EXPECT_LE(*side->words()[i - 1].start, *side->words()[i].start);
        EXPECT_EQ(side->languages(), (std::vector<std::string>{"en_US", "fr_FR"}));
        EXPECT_TRUE(test::waitUntil([&] { return engine->liveAnalyzers() == 0; }));
    }
}

// A track that goes while its decoder is still busy leaves the decoder's teardown to a thread of
// its own; the program's end waits for that thread instead of tearing everything down under it.
TEST_F(CallTrackTest, ADecoderStillEndingAfterItsTrackWentIsWaitedFor) {
    engine->script("en_US", {{1.0, 2.0, "hello there everyone"}});
    auto side = track(MeetingSpeaker::them);
    side->begin({{"en_US", Module::speech}}, {}, 0, sound(3, true));
    // Waits until the decoder is really at work; a track dropped earlier might have nothing left
    // to tear down.
    ASSERT_TRUE(engine->waitForResults(1, 10s)) << "the decoder never heard the sentence";
    ASSERT_EQ(engine->liveAnalyzers(), 1);

    // Only the cancelling lets the decoder go, not the end of its input.
    engine->neverFinish();
    // Both settings have to be in place before `side.reset()`, because dropping the track is what
    // starts the cancelling.
    engine->holdCancelling();
    // This must return while the cancelling is still held. A destructor that waited for the
    // decoder would hang here, as the release comes later on this same thread.
    side.reset();
    // The decoder is still being let go of: the end of the program would have to wait.
    EXPECT_FALSE(BackgroundWork::waitForAll(0ms));
    EXPECT_GE(BackgroundWork::running(), 1);
    EXPECT_EQ(engine->liveAnalyzers(), 1);

    // Now the decoder can go, its thread ends, and the same wait that failed with 0 ms succeeds
    // within 10 s.
    engine->releaseCancelling();
    EXPECT_TRUE(BackgroundWork::waitForAll(10s)) << BackgroundWork::running() << " thread(s) still running";
    // Checked after the wait: the thread counts as ended only once the analyzer it was tearing
    // down is gone.
    EXPECT_EQ(engine->liveAnalyzers(), 0);
    EXPECT_EQ(BackgroundWork::running(), 0);
}

}  // namespace
}  // namespace corvane
