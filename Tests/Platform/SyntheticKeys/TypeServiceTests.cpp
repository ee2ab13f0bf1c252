#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "Platform/SyntheticKeys/TypeService.hpp"

namespace corvane {
namespace {

constexpr unsigned shiftKey = 50;

// A keyboard of lower-case letters (upper case with Shift), space and the full stop, two spare
// codes, and a record of everything sent: "+c"/"-c" for a key's press and release, "|" for a flush,
// "map c=k" when a code is lent a keysym and "map c=0" when it is given back.
class RecordingDisplay final : public KeyDisplay {
public:
    bool sends = true;
    int modifierDownFor = 0;  // polls that still find a modifier down
    bool modifierStuck = false;
    std::vector<unsigned> spare{200, 201};
    std::vector<std::string> events;
    std::map<unsigned, unsigned long> lent;
    // What a display whose own copy of the map lags behind says of codes lent earlier.
    std::map<unsigned long, unsigned> staleHomes;

    bool canSend() override { return sends; }
    std::optional<Key> keyFor(unsigned long keysym) override {
        if (keysym >= 'a' && keysym <= 'z') return Key{unsigned(10 + keysym - 'a'), false};
        if (keysym >= 'A' && keysym <= 'Z') return Key{unsigned(10 + keysym - 'A'), true};
        if (keysym == ' ') return Key{65, false};
        if (keysym == '.') return Key{60, false};
        if (auto stale = staleHomes.find(keysym); stale != staleHomes.end()) return Key{stale->second, false};
        return std::nullopt;
    }
    unsigned shiftCode() override { return shiftKey; }
    std::vector<unsigned> spareCodes() override {
        std::vector<unsigned> free;
        for (unsigned code : spare)
            if (!lent.count(code)) free.push_back(code);
        return free;
    }
    void setKeysym(unsigned code, unsigned long keysym) override {
        events.push_back("map " + std::to_string(code) + "=" + std::to_string(keysym));
        if (keysym)
            lent[code] = keysym;
        else
            lent.erase(code);
    }
    bool anyModifierDown() override {
        if (modifierStuck) return true;
        if (modifierDownFor > 0) {
            --modifierDownFor;
            return true;
        }
        return false;
    }
    void sendKey(unsigned code, bool down) override { events.push_back((down ? "+" : "-") + std::to_string(code)); }
    void flush() override { events.push_back("|"); }
    std::optional<int32_t> activeWindowProcess() override { return std::nullopt; }

    // The keys pressed, without releases, flushes or map changes.
    std::vector<std::string> presses() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e[0] == '+') out.push_back(e);
        return out;
    }
};

// The typist's delays on a clock of the test: each waits in a queue, run in order of time.
struct TypeServiceTyping : ::testing::Test {
    RecordingDisplay display;
    std::multimap<long, std::function<void()>> waiting;
    long clock = 0;
    std::vector<int> delays;
    std::vector<std::string> lines;
    TypeService typist{display,
                       [this](int ms, std::function<void()> run) {
                           delays.push_back(ms);
                           waiting.emplace(clock + ms, std::move(run));
                       },
                       [this](const std::string& line) { lines.push_back(line); }, [this] { return clock; }};

    // Runs every delay until the typist says it is done.
    std::optional<bool> type(const std::string& text) {
        std::optional<bool> result;
        typist.type(text, [&](bool ok) { result = ok; });
        while (!result && !waiting.empty()) {
            auto first = waiting.begin();
            clock = first->first;
            auto run = std::move(first->second);
            waiting.erase(first);
            run();
        }
        return result;
    }
    // Runs what still waits (the give-back of lent codes after the quiet time).
    void settle() {
        while (!waiting.empty()) {
            auto first = waiting.begin();
            clock = first->first;
            auto run = std::move(first->second);
            waiting.erase(first);
            run();
        }
    }
    int piecesSent() const { return int(std::count(delays.begin(), delays.end(), TypeService::pieceGapMs)); }
};

TEST_F(TypeServiceTyping, TextGoesOutInPiecesOfAtMostTwentyUnitsEachFollowedByItsGap) {
    struct Case {
        std::string text;
        int pieces;
    };
    const std::vector<Case> cases{
        {"", 0}, {"hello there", 1}, {std::string(20, 'a'), 1}, {std::string(21, 'a'), 2}, {std::string(45, 'b'), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        display.events.clear();
        delays.clear();
        ASSERT_EQ(type(c.text), true);
        EXPECT_EQ(piecesSent(), c.pieces);
        EXPECT_EQ(display.presses().size(), c.text.size());
        // Each key goes down and straight up again, back to back.
        for (size_t i = 0; i + 1 < display.events.size(); ++i)
            if (display.events[i][0] == '+') {
                EXPECT_EQ(display.events[i + 1], "-" + display.events[i].substr(1));
            }
    }
}

TEST_F(TypeServiceTyping, ACapitalTakesShiftAroundItsKey) {
    ASSERT_EQ(type("Hi."), true);
    const std::vector<std::string> expected{"+50", "+17", "-17", "-50", "+18", "-18", "+60", "-60", "|"};
    EXPECT_EQ(display.events, expected);
}

TEST_F(TypeServiceTyping, ACharacterTheMapLacksIsLentASpareKeyKeptUntilTheTypingIsQuiet) {
    // "é" and "—" are on no key here: each borrows a spare code, the same code again for a
    // repeat, also in a later piece; both codes get nothing on them only once no key has been
    // typed for the quiet time, so a receiver that reads the map late still reads them right.
    const std::string text = "\xC3\xA9—\xC3\xA9" + std::string(18, 'a') + "\xC3\xA9";
    ASSERT_EQ(type(text), true);
    const unsigned long eAcute = TypeService::keysymFor(U'é');
    const unsigned long dash = TypeService::keysymFor(U'—');
    EXPECT_EQ(eAcute, 0xe9UL);
    EXPECT_EQ(dash, 0x01002014UL);
    std::vector<std::string> expected{"map 201=" + std::to_string(eAcute),
                                      "map 200=" + std::to_string(dash),
                                      "|",
                                      "+201",
                                      "-201",
                                      "+200",
                                      "-200",
                                      "+201",
                                      "-201"};
    for (int i = 0; i < 17; ++i) expected.insert(expected.end(), {"+10", "-10"});
    expected.insert(expected.end(), {"|", "+10", "-10", "+201", "-201", "|"});
    EXPECT_EQ(display.events, expected);
    EXPECT_EQ(display.lent.size(), 2U);

    // More typing within the quiet time finds the code still lent and puts off the give-back.
    const long firstEnd = clock;
    display.events.clear();
    clock = firstEnd + TypeService::giveBackAfterMs / 2;
    ASSERT_EQ(type("\xC3\xA9"), true);
    EXPECT_EQ(display.events, (std::vector<std::string>{"+201", "-201", "|"}));
    settle();
    EXPECT_TRUE(display.lent.empty());
    EXPECT_EQ(display.events, (std::vector<std::string>{"+201", "-201", "|", "map 201=0", "map 200=0", "|"}));
    EXPECT_GE(clock, firstEnd + TypeService::giveBackAfterMs / 2 + TypeService::giveBackAfterMs);
}

TEST_F(TypeServiceTyping, MoreStrangersThanSpareKeysTakeTheKeyPressedLongestAgoOnceItHadTimeToBeRead) {
    const std::string alpha = std::to_string(TypeService::keysymFor(U'α'));
    const std::string beta = std::to_string(TypeService::keysymFor(U'β'));
    const std::string gamma = std::to_string(TypeService::keysymFor(U'γ'));
    const std::string delta = std::to_string(TypeService::keysymFor(U'δ'));
    ASSERT_EQ(type("αβγ"), true);
    // Two spare keys, both just pressed: the third letter waits until the first one's press has
    // had its time, then takes that key; the other keeps its meaning.
    EXPECT_EQ(display.presses().size(), 3U);
    EXPECT_EQ(std::count(delays.begin(), delays.end(), TypeService::reuseSettleMs), 1);
    EXPECT_EQ(display.events,
              (std::vector<std::string>{"map 201=" + alpha, "map 200=" + beta, "|", "+201", "-201", "+200", "-200", "|",
                                        "map 201=" + gamma, "|", "+201", "-201", "|"}));
    EXPECT_EQ(display.lent, (std::map<unsigned, unsigned long>{{200, TypeService::keysymFor(U'β')},
                                                               {201, TypeService::keysymFor(U'γ')}}));

    // Long enough after, a key pressed again is kept and the other one is lent straight away.
    clock += TypeService::reuseSettleMs;
    display.events.clear();
    delays.clear();
    ASSERT_EQ(type("βδ"), true);
    EXPECT_EQ(std::count(delays.begin(), delays.end(), TypeService::reuseSettleMs), 0);
    EXPECT_EQ(display.events, (std::vector<std::string>{"map 201=" + delta, "|", "+200", "-200", "+201", "-201", "|"}));
    settle();
    EXPECT_TRUE(display.lent.empty());

    // A display that still thinks the first letter is on its old code: that code now stands for
    // nothing, so the letter is lent a code again rather than pressed there.
    display.staleHomes[TypeService::keysymFor(U'α')] = 201;
    display.events.clear();
    ASSERT_EQ(type("α"), true);
    EXPECT_EQ(display.events, (std::vector<std::string>{"map 201=" + alpha, "|", "+201", "-201", "|"}));
    settle();
}

TEST_F(TypeServiceTyping, AHeldModifierIsWaitedOutAndOneThatStaysDownLeavesTheTextUntyped) {
    display.modifierDownFor = 5;
    ASSERT_EQ(type("ok"), true);
    EXPECT_EQ(std::count(delays.begin(), delays.end(), TypeService::modifierPollMs), 5);
    EXPECT_EQ(display.presses().size(), 2U);

    display.events.clear();
    delays.clear();
    display.modifierStuck = true;
    ASSERT_EQ(type("never"), false);
    EXPECT_TRUE(display.presses().empty());
    // The wait is counted in polls of its own pace, up to the patience.
    EXPECT_EQ(long(std::count(delays.begin(), delays.end(), TypeService::modifierPollMs)),
              std::lround(TypeService::modifierPatience * 1000 / TypeService::modifierPollMs));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "  a modifier stayed down for 125s — not typing");
}

TEST_F(TypeServiceTyping, ADisplayThatCannotSendTypesNothing) {
    display.sends = false;
    EXPECT_EQ(type("hello"), false);
    EXPECT_TRUE(display.events.empty());
}

TEST_F(TypeServiceTyping, ReturnAndTabHaveTheirOwnKeysyms) {
    EXPECT_EQ(TypeService::keysymFor(U'\n'), 0xff0dUL);
    EXPECT_EQ(TypeService::keysymFor(U'\t'), 0xff09UL);
    EXPECT_EQ(TypeService::keysymFor(U'a'), 0x61UL);
    EXPECT_EQ(TypeService::keysymFor(U'😀'), 0x0101F600UL);
}

}  // namespace
}  // namespace corvane
