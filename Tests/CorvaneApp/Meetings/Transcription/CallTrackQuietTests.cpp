// A side whose input goes quiet on a scripted engine: the words being heard settle into lines (or
// go), within a limit, and the side hears what comes after as before.
#include <gtest/gtest.h>

#include <algorithm>

#include "CorvaneApp/Meetings/Transcription/CallTrack.hpp"
#include "CorvaneApp/Meetings/Transcription/CallTrackEvents.hpp"
#include "Support/Fakes/FakeSpeechEngine.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using CallLanguageFollow::Listener;
using CallLanguageFollow::Module;

const AnalyzerFormat kQuietFormat{16000, 1, AnalyzerFormat::Sample::int16};

// Queues silence in 0.1 s buffers, so 2.0 becomes 20 of them, and a remainder under 0.1 s is
// dropped. The stream is left open, which lets a test push more into it later. Silence is enough
// because the words come from the fake engine's script.
void pushSeconds(const AnalyzerStream& stream, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10); ++i) stream.push(AnalyzerInput::silence(kQuietFormat, 1600));
}

// One row of the table at the end. The rows fill these fields by position, so a field added or
// moved here shifts the values in each row.
struct QuietCase {
    std::string name;
    std::vector<std::string> locales;  // the first is the primary
    std::vector<test::FakeSpeechEngine::Said> said;
    std::vector<test::FakeSpeechEngine::Said> saidOther;  // the second locale's
    bool engineMissesThePause = false;
    std::chrono::milliseconds within = 15s;
    // Before the input goes quiet: words shown being heard, lines held by an undecided race.
    bool waitForWords = false;
    bool waitForHeldLines = false;
    // How many lines must have been delivered before settling starts; those are left out of the
    // comparison with `linesOnSettling`.
    size_t linesBefore = 0;
    // Exactly the lines that settling itself delivers, in order; empty means that it must add
    // none.
    std::vector<std::string> linesOnSettling;
    bool timesOut = false;
};

class CallTrackQuietTest : public ::testing::TestWithParam<QuietCase> {
protected:
    void SetUp() override { test::ensureApplication(); }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& event : events)
            if (auto line = std::get_if<MeetingSegment>(&event)) out.push_back(line->text);
        return out;
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(log, event, details...);
    }
    // Only the newest hearing counts, since each one replaces what was shown before. The pair
    // holds the held lines first and the words being heard second.
    bool showsWords() const { return !hearing.empty() && !hearing.back().second.empty(); }
    bool showsHeldLines() const { return !hearing.empty() && !hearing.back().first.empty(); }
    // Also true when no hearing ever came, as may be so in a case where nothing is said.
    bool showsNothing() const {
        return hearing.empty() || (hearing.back().first.empty() && hearing.back().second.empty());
    }

    std::shared_ptr<test::FakeSpeechEngine> engine = std::make_shared<test::FakeSpeechEngine>();
    std::vector<CallTrack::Event> events;
    std::vector<std::string> log;
    std::vector<std::pair<std::vector<MeetingSegment>, std::string>> hearing;
};

TEST_P(CallTrackQuietTest, TheWordsBeingHeardSettleAndTheSideListensOnAfterwards) {
    const auto& c = GetParam();
    engine->setSpeechLocales(c.locales);
    // Said once the input is back, on the same timeline: the gap it was quiet for comes as silence.
    auto first = c.said;
    // The test pushes 2 s before the pause and 5 s after it, so the stream reaches 7 s and this
    // sentence, ending at 6.0, is fully covered only after the return.
    first.push_back({5.0, 6.0, "back again now"});
    engine->script(c.locales.front(), first);
    if (c.locales.size() > 1) {
        auto other = c.saidOther;
        // The lower confidence keeps the second locale from being the better one here: each case
        // expects the primary's "Back again now" as its last line.
        other.push_back({5.0, 6.0, "de retour maintenant", 0.5});
        engine->script(c.locales[1], other);
    }
    if (c.engineMissesThePause) engine->ignorePauses();

    CallTrack side(
        MeetingSpeaker::them, CallListeners::current(*engine), [](const std::string&) { return true; }, {},
        [this](const std::string& line) { log.push_back(line); },
        [this](const CallTrack::Event& event) { events.push_back(event); }, engine, {});
    side.setOnHearing(
        [this](const std::vector<MeetingSegment>& held, const std::string& text) { hearing.emplace_back(held, text); });
    std::vector<Listener> listeners;
    // The order is kept, so the first locale stays the primary.
    for (const auto& locale : c.locales) listeners.push_back({locale, Module::speech});
    AnalyzerStream input;
    // The input stops at 2.0 s, in the middle of a sentence scripted from 1.0 to 3.0, and the
    // stream is not finished: the track sees a pause and not an end.
    pushSeconds(input, 2.0);
    side.begin(listeners, {}, 0, input);
    if (c.waitForWords) {
        ASSERT_TRUE(test::waitUntil([&] { return showsWords(); }));
    }
    if (c.waitForHeldLines) {
        ASSERT_TRUE(test::waitUntil([&] { return showsHeldLines(); }));
    }
    // An exact count. `afterAWholeLine` waits here for its one line, while the cases with 0 pass
    // at once, the lines of an undecided race being held and not yet sent as events.
    ASSERT_TRUE(test::waitUntil([&] { return texts().size() == c.linesBefore; }));
    const auto before = texts();

    side.settleHeard(c.within);
    // The 10 s wait is shorter than the 15 s most cases allow for settling, so those must settle
    // by the engine's own end of utterance and cannot pass by running into the limit.
    ASSERT_TRUE(test::waitUntil([&] { return !side.settlingHeard() && engine->utteranceEnds() >= 1; }, 10s));
    // Waiting for at least the expected number lets the comparison below show a surplus line as a
    // difference instead of as a bare timeout.
    ASSERT_TRUE(test::waitUntil([&] { return texts().size() >= before.size() + c.linesOnSettling.size(); }));
    EXPECT_TRUE(showsNothing());
    auto settled = texts();
    settled.erase(settled.begin(), settled.begin() + static_cast<ptrdiff_t>(before.size()));
    EXPECT_EQ(settled, c.linesOnSettling);
    // Checked both ways: the line must be there in the case that runs out of time and absent in
    // the others.
    EXPECT_EQ(logged(CallTrackEvent::settlingTimedOut, "them"), c.timesOut);

    // The stream comes back: the side goes on as before.
    pushSeconds(input, 5.0);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto all = texts();
        return !all.empty() && all.back() == "Back again now";
    }));
    bool done = false;
    // `input` is still open, so this finish can't rely on the end of the stream. Even after a
    // settling that timed out, it must end within its own limit.
    side.finish(15s, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_FALSE(logged(CallTrackEvent::finishTimedOut));
}

// `engineMissesThePause` is the one row with a short limit: the engine never ends the utterance,
// so after 300 ms the words go without a line. The names become part of the test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sides, CallTrackQuietTest,
    ::testing::Values(
        QuietCase{"midSentence",
                  {"en_US"},
                  {{1.0, 3.0, "the far side stopped mid sentence"}},
                  {},
                  false,
                  15s,
                  true,
                  false,
                  0,
                  {"The far side stopped mid sentence"},
                  false},
        QuietCase{"nothingHeard", {"en_US"}, {}, {}, false, 15s, false, false, 0, {}, false},
        QuietCase{"afterAWholeLine", {"en_US"}, {{0.2, 1.0, "all said"}}, {}, false, 15s, false, false, 1, {}, false},
        QuietCase{"undecidedRace",
                  {"en_US", "fr_FR"},
                  {{0.2, 1.0, "first words", 0.8}, {1.2, 3.0, "and then some more", 0.8}},
                  {{0.2, 1.0, "premiers mots", 0.8}, {1.2, 3.0, "et puis encore", 0.8}},
                  false,
                  15s,
                  true,
                  true,
                  0,
                  {"First words", "And then some more"},
                  false},
        QuietCase{"engineMissesThePause",
                  {"en_US"},
                  {{1.0, 3.0, "words that never end"}},
                  {},
                  true,
                  300ms,
                  true,
                  false,
                  0,
                  {},
                  true}),
    [](const ::testing::TestParamInfo<QuietCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane
