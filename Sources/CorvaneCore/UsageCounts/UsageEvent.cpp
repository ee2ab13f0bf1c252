/*
 * Builds the usage events and converts their values to and from JSON. Each factory fixes an
 * event's name and property keys, and turns its arguments into flags, counts or words. Enum
 * arguments get their words from the name tables, while free text from the caller goes through the
 * word rule first. Values read back from JSON meet that same rule, so stored text can't bring in a
 * word the factories would refuse.
 */
#include "UsageCounts/UsageEvent.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "Foundation/EnumNames.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {

// Each table serves both directions, toString and parse, so a changed word changes what is written
// and what is recognized together. Text stored with the earlier word would then no longer parse.
// The size in the type has to grow with a new enumerator.
constexpr EnumNames<SetupStep, 5> kSetupSteps{{{SetupStep::welcome, "welcome"},
                                               {SetupStep::agents, "agents"},
                                               {SetupStep::features, "features"},
                                               {SetupStep::permissions, "permissions"},
                                               {SetupStep::finish, "finish"}}};
constexpr EnumNames<UsageEvent::Origin, 3> kOrigins{{{UsageEvent::Origin::setup, "setup"},
                                                     {UsageEvent::Origin::question, "question"},
                                                     {UsageEvent::Origin::settings, "settings"}}};
constexpr EnumNames<UsageEvent::SetupEnd, 2> kSetupEnds{
    {{UsageEvent::SetupEnd::done, "done"}, {UsageEvent::SetupEnd::skipped, "skipped"}}};
constexpr EnumNames<UsageEvent::Answer, 3> kAnswers{
    {{UsageEvent::Answer::allow, "allow"}, {UsageEvent::Answer::deny, "deny"}, {UsageEvent::Answer::always, "always"}}};
constexpr EnumNames<UsageEvent::NotesWritten, 4> kNotes{{{UsageEvent::NotesWritten::online, "online"},
                                                         {UsageEvent::NotesWritten::mac, "mac"},
                                                         {UsageEvent::NotesWritten::later, "later"},
                                                         {UsageEvent::NotesWritten::none, "none"}}};
constexpr EnumNames<UsageEvent::Feature, 10> kFeatures{{
    {UsageEvent::Feature::clipboardOpened, "clipboard_opened"},
    {UsageEvent::Feature::clipboardPasted, "clipboard_pasted"},
    {UsageEvent::Feature::shelfDropped, "shelf_dropped"},
    {UsageEvent::Feature::dictation, "dictation"},
    {UsageEvent::Feature::askedAQuestion, "asked_a_question"},
    {UsageEvent::Feature::quickPrompt, "quick_prompt"},
    {UsageEvent::Feature::outputSwitched, "output_switched"},
    {UsageEvent::Feature::meetingJoined, "meeting_joined"},
    {UsageEvent::Feature::terminalJump, "terminal_jump"},
    {UsageEvent::Feature::callNotesOpened, "call_notes_opened"},
}};

// Spelled-out ASCII ranges keep the answer independent of the locale, which std::isalnum would
// not. Bytes of multi-byte UTF-8 characters fall outside every range.
bool allowedInWord(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == ',' || c == '-';
}

// Keeps a duration from going negative, for instance when a clock was set back between two
// readings: -3 becomes 0.
std::int64_t notBelowZero(std::int64_t n) { return std::max<std::int64_t>(n, 0); }

// Skips the word rule, so it is meant only for names from the enum tables and their like. Text
// from outside belongs in UsageEvent::word first.
UsageValue fixedWord(std::string_view text) { return UsageValue::wordOf(std::string(text)); }

UsageEvent event(std::string_view name, std::map<std::string, UsageValue> properties = {}) {
    return UsageEvent{std::string(name), std::move(properties)};
}

}  // namespace

// The fallback applies only to a value with no row in the table, such as an enumerator added
// without its name. Parsing has no such fallback: unknown text gives nullopt.
std::string_view toString(SetupStep step) { return enumName(kSetupSteps, step).value_or("welcome"); }
std::optional<SetupStep> parseSetupStep(std::string_view text) { return enumValue(kSetupSteps, text); }

std::string_view toString(UsageEvent::Origin origin) { return enumName(kOrigins, origin).value_or("settings"); }
std::string_view toString(UsageEvent::SetupEnd how) { return enumName(kSetupEnds, how).value_or("done"); }
std::string_view toString(UsageEvent::Answer answer) { return enumName(kAnswers, answer).value_or("deny"); }
std::string_view toString(UsageEvent::NotesWritten notes) { return enumName(kNotes, notes).value_or("none"); }
// Falls back to "other", the same word the word rule gives for text it refuses.
std::string_view toString(UsageEvent::Feature feature) { return enumName(kFeatures, feature).value_or("other"); }
std::optional<UsageEvent::Origin> parseUsageOrigin(std::string_view text) { return enumValue(kOrigins, text); }
std::optional<UsageEvent::SetupEnd> parseUsageSetupEnd(std::string_view text) { return enumValue(kSetupEnds, text); }
std::optional<UsageEvent::Answer> parseUsageAnswer(std::string_view text) { return enumValue(kAnswers, text); }
std::optional<UsageEvent::NotesWritten> parseUsageNotesWritten(std::string_view text) {
    return enumValue(kNotes, text);
}
std::optional<UsageEvent::Feature> parseUsageFeature(std::string_view text) { return enumValue(kFeatures, text); }

nlohmann::json toJson(const UsageValue& value) {
    // One generic lambda fits because all alternatives name their member `value`; a new
    // alternative has to do the same. The JSON type follows from the member's C++ type.
    return std::visit([](const auto& v) { return nlohmann::json(v.value); }, value.value);
}

UsageValue usageValueFromJson(const nlohmann::json& value) {
    if (value.is_boolean()) return UsageValue::flag(value.get<bool>());
    if (value.is_number_integer()) {
        // The library also reports unsigned numbers as integers, and reading a too large one as
        // signed would wrap it to a negative count. 9223372036854775807 still passes; one more
        // throws.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw JsonTypeError("usage value beyond 64 bits");
        return UsageValue::count(value.get<std::int64_t>());
    }
    // A string is made to fit rather than refused: "two words" has a space and comes back as
    // "other", while a wrong type fails the read.
    if (value.is_string()) return UsageValue::wordOf(UsageEvent::word(value.get<std::string>()));
    // Fractions end up here too, even 3.0, since the library holds them as floating point, as do
    // null, arrays and objects.
    throw JsonTypeError("usage value of another type");
}

// Every allowed character is ASCII, so once each byte is allowed the byte count is also the count
// of user-perceived characters.
std::string UsageEvent::word(std::string_view text) {
    // The length is tested before the characters, so overlong text is never scanned. 40 bytes pass
    // and 41 become "other"; nothing is cut short, so no part of a refused text gets through.
    if (text.empty() || text.size() > wordLimit || !std::all_of(text.begin(), text.end(), allowedInWord))
        return "other";
    return std::string(text);
}

UsageEvent UsageEvent::appOpened() { return event("app_opened"); }

UsageEvent UsageEvent::countsStarted(Origin from) {
    return event("counts_started", {{"from", fixedWord(toString(from))}});
}

// The two counts go in as given; only the durations in the other factories are raised to zero.
UsageEvent UsageEvent::dayActive(std::int64_t widgetsOn, std::int64_t agentsConnected, bool dictationOn,
                                 bool callNotesOn, bool crashReportsOn) {
    return event("day_active", {{"widgets_on", UsageValue::count(widgetsOn)},
                                {"agents_connected", UsageValue::count(agentsConnected)},
                                {"dictation_on", UsageValue::flag(dictationOn)},
                                {"call_notes_on", UsageValue::flag(callNotesOn)},
                                {"crash_reports_on", UsageValue::flag(crashReportsOn)}});
}

UsageEvent UsageEvent::setupStep(SetupStep step, std::int64_t position, std::optional<std::int64_t> secondsBefore) {
    auto made = event("setup_step", {{"step", fixedWord(toString(step))}, {"position", UsageValue::count(position)}});
    // With no earlier time the key is left out instead of sent as 0, so a reader can tell an
    // unknown time from an instant step.
    if (secondsBefore) made.properties.emplace("seconds_before", UsageValue::count(notBelowZero(*secondsBefore)));
    return made;
}

// `at` is the step where setup ended, and travels under the key "step", the same key and words as
// in setup_step.
UsageEvent UsageEvent::setupEnded(SetupEnd how, SetupStep at, std::int64_t seconds) {
    return event("setup_ended", {{"how", fixedWord(toString(how))},
                                 {"step", fixedWord(toString(at))},
                                 {"seconds", UsageValue::count(notBelowZero(seconds))}});
}

UsageEvent UsageEvent::agentsDeclined() { return event("agents_declined"); }

UsageEvent UsageEvent::agentConnection(AgentKind agent, bool connected, bool inSetup) {
    return event("agent_connection", {{"agent", fixedWord(toString(agent))},
                                      {"connected", UsageValue::flag(connected)},
                                      {"in_setup", UsageValue::flag(inSetup)}});
}

UsageEvent UsageEvent::agentSession(AgentKind agent) {
    return event("agent_session", {{"agent", fixedWord(toString(agent))}});
}

// The answer and the risk flag are separate properties, so an allowed risky request stays distinct
// from an allowed ordinary one.
UsageEvent UsageEvent::approval(AgentKind agent, Answer answer, bool risky) {
    return event("approval", {{"agent", fixedWord(toString(agent))},
                              {"answer", fixedWord(toString(answer))},
                              {"risky", UsageValue::flag(risky)}});
}

UsageEvent UsageEvent::questionAnswered(AgentKind agent) {
    return event("question_answered", {{"agent", fixedWord(toString(agent))}});
}

UsageEvent UsageEvent::used(Feature feature) {
    return event("feature_used", {{"feature", fixedWord(toString(feature))}});
}

// Minutes are taken as already worked out by the caller; no rounding happens here.
UsageEvent UsageEvent::callEnded(std::int64_t minutes, NotesWritten notes, bool inPerson) {
    return event("call_ended", {{"minutes", UsageValue::count(notBelowZero(minutes))},
                                {"notes", fixedWord(toString(notes))},
                                {"in_person", UsageValue::flag(inPerson)}});
}

// The widget name is free text, so it passes the word rule: "my widget" would be sent as "other".
UsageEvent UsageEvent::widgetSwitched(std::string_view widget, bool on) {
    return event("widget_switched", {{"widget", UsageValue::wordOf(word(widget))}, {"on", UsageValue::flag(on)}});
}

UsageEvent UsageEvent::settingsOpened(std::string_view page) {
    return event("settings_opened", {{"page", UsageValue::wordOf(word(page))}});
}

// Callers should pass a short identifier: a whole error sentence contains spaces and would be
// reduced to "other", which also keeps its details out of the event.
UsageEvent UsageEvent::problemSeen(std::string_view problem) {
    return event("problem_seen", {{"problem", UsageValue::wordOf(word(problem))}});
}

}  // namespace corvane
