/*
 * Pins the names, property maps and JSON form of usage events against literal tables. Enum values,
 * numbers and free text go in through the factories, and what comes out is compared as a whole
 * name and a whole map, so a renamed key or an extra property fails a test. Text that is not a
 * short plain word is expected to come out as "other", both from the word cleaner and from the
 * factories that take free text. The last test carries single values through JSON in both
 * directions.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {
namespace {

using Props = std::map<std::string, UsageValue>;
UsageValue w(const char* text) { return UsageValue::wordOf(text); }
UsageValue n(std::int64_t value) { return UsageValue::count(value); }
UsageValue b(bool value) { return UsageValue::flag(value); }

TEST(UsageWord, KeepsShortAsciiWordsAndTurnsTheRestIntoOther) {
    // Forty characters is the longest word kept: forty letters come back unchanged, while the same
    // text plus one "b" makes 41 and becomes "other". A rejected text is replaced whole, not
    // shortened or stripped, so none of it can reach the event.
    const std::string forty(40, 'a');
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", "other"},          {forty, forty},           {forty + "b", "other"}, {"Abc_09.x,y-Z", "Abc_09.x,y-Z"},
        {"two words", "other"}, {"caf\xc3\xa9", "other"}, {"a/b", "other"},       {"\xf0\x9f\x98\x80", "other"},
        {"battery", "battery"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(UsageEvent::word(c.in), c.out);
    }
}

// Shows which numbers are floored at zero and which are not: -5 seconds before a step and -2 call
// minutes both become 0, yet -3 widgets stays -3. An absent duration leaves its key out of the map
// instead of writing 0, as the welcome step shows. Free-text arguments pass through the word
// cleaner, so an empty widget name and "no such/thing" both arrive as "other".
TEST(UsageEvent, FactoriesBuildTheirNamesAndProperties) {
    const struct {
        UsageEvent made;
        const char* name;
        Props properties;
    } cases[] = {
        {UsageEvent::appOpened(), "app_opened", {}},
        {UsageEvent::countsStarted(UsageEvent::Origin::setup), "counts_started", {{"from", w("setup")}}},
        {UsageEvent::dayActive(-3, 2, true, false, true),
         "day_active",
         {{"widgets_on", n(-3)},
          {"agents_connected", n(2)},
          {"dictation_on", b(true)},
          {"call_notes_on", b(false)},
          {"crash_reports_on", b(true)}}},
        {UsageEvent::setupStep(SetupStep::welcome, 1, std::nullopt),
         "setup_step",
         {{"step", w("welcome")}, {"position", n(1)}}},
        {UsageEvent::setupStep(SetupStep::permissions, 4, -5),
         "setup_step",
         {{"step", w("permissions")}, {"position", n(4)}, {"seconds_before", n(0)}}},
        {UsageEvent::setupEnded(UsageEvent::SetupEnd::skipped, SetupStep::agents, 12),
         "setup_ended",
         {{"how", w("skipped")}, {"step", w("agents")}, {"seconds", n(12)}}},
        {UsageEvent::agentsDeclined(), "agents_declined", {}},
        {UsageEvent::agentConnection(AgentKind::claudeCode, true, false),
         "agent_connection",
         {{"agent", w("claude-code")}, {"connected", b(true)}, {"in_setup", b(false)}}},
        {UsageEvent::agentSession(AgentKind::codex), "agent_session", {{"agent", w("codex")}}},
        {UsageEvent::approval(AgentKind::cursor, UsageEvent::Answer::always, true),
         "approval",
         {{"agent", w("cursor")}, {"answer", w("always")}, {"risky", b(true)}}},
        {UsageEvent::questionAnswered(AgentKind::unknown), "question_answered", {{"agent", w("unknown")}}},
        {UsageEvent::used(UsageEvent::Feature::askedAQuestion), "feature_used", {{"feature", w("asked_a_question")}}},
        {UsageEvent::callEnded(-2, UsageEvent::NotesWritten::mac, true),
         "call_ended",
         {{"minutes", n(0)}, {"notes", w("mac")}, {"in_person", b(true)}}},
        {UsageEvent::widgetSwitched("", false), "widget_switched", {{"widget", w("other")}, {"on", b(false)}}},
        {UsageEvent::settingsOpened("general"), "settings_opened", {{"page", w("general")}}},
        {UsageEvent::problemSeen("no such/thing"), "problem_seen", {{"problem", w("other")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.made.name, c.name);
        // Map equality covers keys, values and their kinds together, so a property that is
        // missing, added or changed from a count to a flag fails here.
        EXPECT_EQ(c.made.properties, c.properties);
    }
}

TEST(UsageEvent, EveryFeatureAndOriginHasItsWireName) {
    std::vector<std::string> features;
    // Writes and reads back each listed feature, so a name that can be written but not parsed is
    // caught. The collected names are then compared in order, which means that adding, removing or
    // reordering a feature also needs a change to the list below.
    for (auto f : kAllUsageFeatures) {
        features.emplace_back(toString(f));
        EXPECT_EQ(parseUsageFeature(toString(f)), f);
    }
    EXPECT_EQ(features, (std::vector<std::string>{"clipboard_opened", "clipboard_pasted", "shelf_dropped", "dictation",
                                                  "asked_a_question", "quick_prompt", "output_switched",
                                                  "meeting_joined", "terminal_jump", "call_notes_opened"}));
    std::vector<std::string> origins;
    for (auto o : kAllUsageOrigins) origins.emplace_back(toString(o));
    EXPECT_EQ(origins, (std::vector<std::string>{"setup", "question", "settings"}));
    EXPECT_EQ(parseUsageNotesWritten("later"), UsageEvent::NotesWritten::later);
    // Parsing is exact about case: a capital letter gives no answer rather than the nearest match.
    EXPECT_EQ(parseUsageAnswer("Allow"), std::nullopt);
    EXPECT_EQ(parseSetupStep("finish"), SetupStep::finish);
}

TEST(UsageEvent, EqualOnlyWhenNameAndAllPropertiesMatch) {
    const auto a = UsageEvent::approval(AgentKind::codex, UsageEvent::Answer::allow, false);
    EXPECT_EQ(a, UsageEvent::approval(AgentKind::codex, UsageEvent::Answer::allow, false));
    EXPECT_NE(a, UsageEvent::approval(AgentKind::codex, UsageEvent::Answer::allow, true));
    // Both events carry just the agent property with the value "codex", so the name alone has to
    // make them differ.
    EXPECT_NE(UsageEvent::agentSession(AgentKind::codex), UsageEvent::questionAnswered(AgentKind::codex));
}

// Integers are accepted up to the largest signed 64-bit value. One more, 9223372036854775808,
// still parses as JSON but does not fit a count, so it must be refused rather than wrap to a
// negative number. Fractions, null, arrays and objects have no matching kind of value and throw.
TEST(UsageValue, CodesAsOneJsonValue) {
    const struct {
        const char* json;
        std::optional<UsageValue> value;
    } cases[] = {
        {"1", n(1)},
        {"-7", n(-7)},
        {"9223372036854775807", n(INT64_MAX)},
        {"9223372036854775808", std::nullopt},
        {"true", b(true)},
        {"\"two words\"", w("other")},
        {"\"mac\"", w("mac")},
        {"1.5", std::nullopt},
        {"null", std::nullopt},
        {"[]", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto parsed = nlohmann::json::parse(c.json);
        if (c.value) {
            EXPECT_EQ(usageValueFromJson(parsed), *c.value);
            // Writing gives back the JSON that was read, except where cleaning changed the word:
            // "two words" is read as "other" and so is written as "other".
            EXPECT_EQ(toJson(*c.value), c.value == w("other") ? nlohmann::json("other") : parsed);
        } else {
            EXPECT_THROW(usageValueFromJson(parsed), JsonTypeError);
        }
    }
}

}  // namespace
}  // namespace corvane
