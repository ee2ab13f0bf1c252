/*
 * Pins down when UsageAlert warns that a usage window is near its limit, when it reports a reset,
 * and what it remembers in between. UsageAlert::evaluate takes a snapshot, the memory, a warning
 * level, a flag for announcing resets and the current time, and hands back an optional notice with
 * the next memory. The caller has to pass that memory into the following call, since it is what
 * keeps a warning from being repeated. Later tests cover the wording in English and Spanish, the
 * constants, and the JSON form in which the memory is stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Text/Localization.hpp"
#include "Usage/UsageAlert.hpp"

namespace corvane {
namespace {

using Window = UsageAlert::Window;
using Notice = UsageAlert::Notice;
using Memory = UsageAlert::Memory;

// A fixed clock: evaluate gets its time as an argument, so every expected expiry can be written as
// an offset from this value.
constexpr Date kNow{1767225600};

UsageSnapshot snapshot(std::optional<RateLimitWindow> fiveHour, std::optional<RateLimitWindow> sevenDay) {
    return UsageSnapshot{fiveHour, sevenDay, kNow};
}

// Keys are plain strings rather than Window values, so a test can also plant a key that belongs to
// no Window, such as "opus".
Memory memoryWith(std::initializer_list<std::pair<const std::string, Date>> entries) { return Memory{entries}; }

// A window warns when its percentage reaches the level and memory has no entry for it. The figure
// is cut, not rounded: 99.7 is reported as 99, and 89.99 stays below a level of 90. The new entry
// lasts until the reset time or, without one, for the nominal length from now: 18000 s or 604800
// s. When both windows qualify, the weekly one goes first and the other waits for the next call.
// Not-a-number never qualifies, infinity is capped at the largest int64_t, and a window whose
// reset time equals now is already over.
TEST(UsageAlert, NearLimitTable) {
    const Date inAnHour = kNow.addingSeconds(3600);
    struct Case {
        const char* name;
        std::optional<UsageSnapshot> snapshot;
        Memory memory;
        int64_t level;
        std::optional<Notice> notice;
        Memory memoryAfter;
    };
    const Case cases[] = {
        {"at the level",
         snapshot(RateLimitWindow{90.0, inAnHour}, std::nullopt),
         {},
         90,
         Notice::nearLimit(Window::fiveHour, 90),
         memoryWith({{"fiveHour", inAnHour}})},
        {"just below the level", snapshot(RateLimitWindow{89.99, inAnHour}, std::nullopt), {}, 90, std::nullopt, {}},
        {"no reset time: nominal length",
         snapshot(RateLimitWindow{99.7, std::nullopt}, std::nullopt),
         {},
         90,
         Notice::nearLimit(Window::fiveHour, 99),
         memoryWith({{"fiveHour", kNow.addingSeconds(18000)}})},
        {"weekly without reset time",
         snapshot(std::nullopt, RateLimitWindow{75, std::nullopt}),
         {},
         75,
         Notice::nearLimit(Window::sevenDay, 75),
         memoryWith({{"sevenDay", kNow.addingSeconds(604800)}})},
        {"weekly first",
         snapshot(RateLimitWindow{95, inAnHour}, RateLimitWindow{95, inAnHour}),
         {},
         80,
         Notice::nearLimit(Window::sevenDay, 95),
         memoryWith({{"sevenDay", inAnHour}})},
        {"then the five-hour window", snapshot(RateLimitWindow{95, inAnHour}, RateLimitWindow{95, inAnHour}),
         memoryWith({{"sevenDay", inAnHour}}), 80, Notice::nearLimit(Window::fiveHour, 95),
         memoryWith({{"sevenDay", inAnHour}, {"fiveHour", inAnHour}})},
        {"already warned", snapshot(RateLimitWindow{99, inAnHour}, std::nullopt), memoryWith({{"fiveHour", inAnHour}}),
         90, std::nullopt, memoryWith({{"fiveHour", inAnHour}})},
        {"level zero never warns",
         snapshot(RateLimitWindow{100, inAnHour}, RateLimitWindow{100, inAnHour}),
         {},
         0,
         std::nullopt,
         {}},
        {"window already over", snapshot(RateLimitWindow{100, kNow}, std::nullopt), {}, 90, std::nullopt, {}},
        {"no snapshot", std::nullopt, {}, 90, std::nullopt, {}},
        {"not a number never qualifies",
         snapshot(RateLimitWindow{std::numeric_limits<double>::quiet_NaN(), inAnHour}, std::nullopt),
         {},
         1,
         std::nullopt,
         {}},
        {"huge figure is capped",
         snapshot(RateLimitWindow{std::numeric_limits<double>::infinity(), inAnHour}, std::nullopt),
         {},
         90,
         Notice::nearLimit(Window::fiveHour, std::numeric_limits<int64_t>::max()),
         memoryWith({{"fiveHour", inAnHour}})},
        {"other keys stay", snapshot(std::nullopt, std::nullopt), memoryWith({{"opus", kNow.addingSeconds(-5)}}), 90,
         std::nullopt, memoryWith({{"opus", kNow.addingSeconds(-5)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets are not announced here, so a row's notice can only come from the near-limit rule.
        auto [notice, memory] = UsageAlert::evaluate(c.snapshot, c.memory, c.level, false, kNow);
        EXPECT_EQ(notice, c.notice);
        // The memory is compared whole, so a row also fails if an entry is added, lost or given
        // another expiry.
        EXPECT_EQ(memory, c.memoryAfter);
    }
}

// The entry left by the first call expires in an hour, so at the same moment it blocks the warning
// and is not yet due as a reset, even with announcing on.
TEST(UsageAlert, SecondCallWithSameInputsIsQuiet) {
    auto usage = snapshot(RateLimitWindow{90.0, kNow.addingSeconds(3600)}, std::nullopt);
    auto [first, memory] = UsageAlert::evaluate(usage, {}, 90, true, kNow);
    ASSERT_TRUE(first);
    auto [second, memoryAgain] = UsageAlert::evaluate(usage, memory, 90, true, kNow);
    EXPECT_FALSE(second);
    EXPECT_EQ(memoryAgain, memory);
}

// An entry whose time is now or earlier has expired. With announcing on it is reported as a reset
// and then removed; with announcing off it is dropped without a notice. The order of these steps
// shows when usage is high as well. An expired entry still to be announced blocks a new warning
// for its own window, yet a warning for the other window goes out first and leaves the entry for a
// later call. With announcing off the entry goes before the warning check, so the same call can
// warn again and store a new expiry of now + 18000.
TEST(UsageAlert, ExpiredEntries) {
    const Date past = kNow.addingSeconds(-1);
    struct Case {
        const char* name;
        Memory memory;
        bool announcesReset;
        std::optional<UsageSnapshot> snapshot;
        int64_t level;
        std::optional<Notice> notice;
        Memory memoryAfter;
    };
    const Case cases[] = {
        {"announced", memoryWith({{"fiveHour", past}}), true, std::nullopt, 90, Notice::reset(Window::fiveHour), {}},
        {"entry at now counts as expired",
         memoryWith({{"sevenDay", kNow}}),
         true,
         std::nullopt,
         90,
         Notice::reset(Window::sevenDay),
         {}},
        {"not announced", memoryWith({{"fiveHour", past}}), false, std::nullopt, 90, std::nullopt, {}},
        {"level zero still handles resets",
         memoryWith({{"fiveHour", past}}),
         true,
         std::nullopt,
         0,
         Notice::reset(Window::fiveHour),
         {}},
        {"both expired: five-hour first", memoryWith({{"fiveHour", past}, {"sevenDay", past}}), true, std::nullopt, 90,
         Notice::reset(Window::fiveHour), memoryWith({{"sevenDay", past}})},
        {"near limit wins over a due reset", memoryWith({{"fiveHour", past}}), true,
         snapshot(RateLimitWindow{99, std::nullopt}, RateLimitWindow{91.5, std::nullopt}), 90,
         Notice::nearLimit(Window::sevenDay, 91),
         memoryWith({{"fiveHour", past}, {"sevenDay", kNow.addingSeconds(604800)}})},
        {"announced entry blocks a new warning",
         memoryWith({{"fiveHour", past}}),
         true,
         snapshot(RateLimitWindow{99, std::nullopt}, std::nullopt),
         90,
         Notice::reset(Window::fiveHour),
         {}},
        {"unannounced entry allows a new warning in the same call", memoryWith({{"fiveHour", past}}), false,
         snapshot(RateLimitWindow{99, std::nullopt}, std::nullopt), 90, Notice::nearLimit(Window::fiveHour, 99),
         memoryWith({{"fiveHour", kNow.addingSeconds(18000)}})},
        {"entry in the future stays", memoryWith({{"fiveHour", kNow.addingSeconds(1)}}), true, std::nullopt, 90,
         std::nullopt, memoryWith({{"fiveHour", kNow.addingSeconds(1)}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [notice, memory] = UsageAlert::evaluate(c.snapshot, c.memory, c.level, c.announcesReset, kNow);
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(memory, c.memoryAfter);
    }
}

// A call returns at most one notice, so a second expired entry has to survive in the returned
// memory. Each call here is fed the memory of the one before: five-hour, then weekly, then
// nothing.
TEST(UsageAlert, ResetsComeOnePerCall) {
    const Date past = kNow.addingSeconds(-60);
    Memory memory = memoryWith({{"fiveHour", past}, {"sevenDay", past}});
    auto [first, afterFirst] = UsageAlert::evaluate(std::nullopt, memory, 90, true, kNow);
    EXPECT_EQ(first, Notice::reset(Window::fiveHour));
    auto [second, afterSecond] = UsageAlert::evaluate(std::nullopt, afterFirst, 90, true, kNow);
    EXPECT_EQ(second, Notice::reset(Window::sevenDay));
    auto [third, afterThird] = UsageAlert::evaluate(std::nullopt, afterSecond, 90, true, kNow);
    EXPECT_FALSE(third);
    EXPECT_TRUE(afterThird.warnedUntil.empty());
}

// Only a near-limit notice has a percentage, so the compact label of a reset is empty rather than
// a blank string.
TEST(UsageAlert, NoticeTexts) {
    struct Case {
        Notice notice;
        const char* sentence;
        std::optional<std::string> compact;
    };
    const Case cases[] = {
        {Notice::nearLimit(Window::fiveHour, 92), "Claude's 5-hour limit is 92% used", "92%"},
        {Notice::nearLimit(Window::sevenDay, 75), "Claude's weekly limit is 75% used", "75%"},
        {Notice::reset(Window::fiveHour), "Claude's 5-hour limit has reset", std::nullopt},
        {Notice::reset(Window::sevenDay), "Claude's weekly limit has reset", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        EXPECT_EQ(c.notice.sentence(), c.sentence);
        EXPECT_EQ(c.notice.compactLabel(), c.compact);
    }
    EXPECT_EQ(Notice::reset(Window::sevenDay).window(), Window::sevenDay);
    EXPECT_EQ(Notice::nearLimit(Window::fiveHour, 1).window(), Window::fiveHour);
}

// setUp changes the language beyond this test's own scope, so English has to be set again before
// the end, or later tests that compare English sentences would fail. The checks are EXPECT and not
// ASSERT, so a failed one does not skip that step.
TEST(UsageAlert, SpanishTexts) {
    l10n::setUp("es");
    EXPECT_EQ(Notice::nearLimit(Window::fiveHour, 92).sentence(), "Has usado el 92% del límite de 5 horas de Claude");
    EXPECT_EQ(Notice::reset(Window::sevenDay).sentence(), "El límite semanal de Claude se ha restablecido");
    EXPECT_EQ(Notice::nearLimit(Window::sevenDay, 80).compactLabel(), "80%");
    EXPECT_EQ(name(Window::sevenDay), "semanal");
    l10n::setUp("en");
    EXPECT_EQ(name(Window::sevenDay), "weekly");
}

TEST(UsageAlert, WindowsAndConstants) {
    // These spellings are also the keys under which Memory holds its entries. Changing one would
    // leave entries stored earlier without a window.
    EXPECT_EQ(toString(Window::fiveHour), "fiveHour");
    EXPECT_EQ(toString(Window::sevenDay), "sevenDay");
    EXPECT_EQ(parseUsageAlertWindow("sevenDay"), Window::sevenDay);
    // Parsing is case-sensitive, and an unknown name gives an empty result.
    EXPECT_FALSE(parseUsageAlertWindow("SevenDay"));
    EXPECT_EQ(nominalLength(Window::fiveHour), 18000);
    EXPECT_EQ(nominalLength(Window::sevenDay), 604800);
    EXPECT_EQ(name(Window::fiveHour), "5-hour");
    EXPECT_EQ(name(Window::sevenDay), "weekly");
    // The extra parentheses keep the macro from reading the commas as argument separators. The
    // first choice, 0, is the level at which no warning is given.
    EXPECT_EQ(UsageAlert::levelChoices, (std::array<int64_t, 5>{0, 75, 80, 90, 95}));
    EXPECT_EQ(UsageAlert::defaultLevel, 90);
}

TEST(UsageAlert, MemoryStoredForm) {
    Memory memory;
    // The stored form counts seconds from 978307200, so this date is written as 100.5. The half
    // second is exact in binary, which lets the test compare for equality.
    memory.set(Window::fiveHour, Date{978307200 + 100.5});
    EXPECT_EQ(memory[Window::fiveHour], (Date{978307300.5}));
    EXPECT_FALSE(memory[Window::sevenDay]);
    EXPECT_EQ(memory.toJSON(), nlohmann::json::parse(R"({"warnedUntil":{"fiveHour":100.5}})"));
    EXPECT_EQ(Memory::fromJSON(memory.toJSON()), memory);

    // Reading adds the same base again: 0 becomes 978307200 and -1 becomes 978307199, so times
    // before the base are valid. The key "opus" is kept although it names no Window.
    auto withOther = Memory::fromJSON(nlohmann::json::parse(R"({"warnedUntil":{"opus":0,"sevenDay":-1}})"));
    ASSERT_TRUE(withOther);
    EXPECT_EQ(withOther->warnedUntil.at("opus"), (Date{978307200}));
    EXPECT_EQ((*withOther)[Window::sevenDay], (Date{978307199}));

    EXPECT_FALSE(Memory::fromJSON(nlohmann::json::parse(R"({})")));
    // One value that is not a number makes the whole memory unreadable; the entry is not just
    // skipped. A missing "warnedUntil" or a top level that is no object is refused too.
    EXPECT_FALSE(Memory::fromJSON(nlohmann::json::parse(R"({"warnedUntil":{"fiveHour":"x"}})")));
    EXPECT_FALSE(Memory::fromJSON(nlohmann::json::parse(R"([])")));

    // Setting an empty date erases the entry instead of storing a null, so the map is empty again.
    memory.set(Window::fiveHour, std::nullopt);
    EXPECT_TRUE(memory.warnedUntil.empty());
}

}  // namespace
}  // namespace corvane
