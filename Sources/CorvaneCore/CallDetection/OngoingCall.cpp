/*
 * Formats the running time of a call and converts a call, or a snapshot of one, to JSON and back.
 * Writing and reading shift dates by the same constant between the 1970 epoch used in memory and
 * the 2001 epoch of the stored form, so both directions must change together. Reading a call
 * throws on bad data; decodeCallSnapshot turns that into an empty result.
 */
#include "CallDetection/OngoingCall.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of the saved call's dates.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

double since2001(Date date) { return date.secondsSince1970 - kSecondsFrom1970To2001; }
Date from2001(double seconds) { return Date{seconds + kSecondsFrom1970To2001}; }

// Rounds toward zero. Infinite and NaN spans give 0, because converting them to an integer would
// be undefined.
long long wholeSeconds(Date from, Date to) {
    const double s = to.secondsSince(from);
    if (!std::isfinite(s)) return 0;
    return static_cast<long long>(std::trunc(s));
}

// Patterns with one number also receive a second argument, which printf-style functions ignore.
std::string printed(const char* pattern, long long a, long long b) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

}  // namespace

OngoingCall OngoingCall::inPerson(Date at) {
    return {std::string(inPersonAppId), "In person", at, std::nullopt, false};
}

std::string OngoingCall::elapsedLabel(Date at) const {
    // A negative span is raised to zero. 247 seconds give "4:07"; 3900 seconds give 3900 / 3600 =
    // 1 and 65 % 60 = 5, so "1h05".
    const long long s = std::max(0LL, wholeSeconds(startedAt, at));
    if (s >= 3600) return printed("%lldh%02lld", s / 3600, s / 60 % 60);
    return printed("%lld:%02lld", s / 60, s % 60);
}

std::string OngoingCall::shortElapsedLabel(Date at) const {
    const long long s = wholeSeconds(startedAt, at);
    // Tested before the other ranges, since a negative span would otherwise pass as less than a
    // minute and print a minus sign.
    if (s < 0) return "0s";
    if (s < 60) return printed("%llds", s, 0);
    if (s < 3600) return printed("%lldm", s / 60, 0);
    return elapsedLabel(at);
}

nlohmann::json toJson(const OngoingCall& call) {
    nlohmann::json object = nlohmann::json::object();
    object["bundleID"] = call.appId;
    object["appName"] = call.appName;
    object["startedAt"] = since2001(call.startedAt);
    if (call.site) object["site"] = std::string(toString(*call.site));
    object["byHand"] = call.byHand;
    return object;
}

OngoingCall ongoingCallFromJson(const nlohmann::json& object) {
    if (!object.is_object()) throw JsonTypeError("a call is not an object");
    OngoingCall call;
    call.appId = json::requireString(object, "bundleID");
    call.appName = json::requireString(object, "appName");
    call.startedAt = from2001(json::requireNumber(object, "startedAt"));
    if (const auto site = json::optionalString(object, "site")) {
        const auto provider = parseMeetingLinkProvider(*site);
        // An unrecognised site fails the whole call instead of being dropped; a missing one is
        // accepted.
        if (!provider) throw JsonTypeError("unknown meeting site");
        call.site = provider;
    }
    call.byHand = json::optionalBool(object, "byHand").value_or(false);
    return call;
}

nlohmann::json toJson(const CallSnapshot& snapshot) {
    nlohmann::json object = nlohmann::json::object();
    object["call"] = toJson(snapshot.call);
    object["seenAt"] = since2001(snapshot.seenAt);
    return object;
}

std::string encodeCallSnapshot(const CallSnapshot& snapshot) { return writeJson(toJson(snapshot), kCompactSorted); }

std::optional<CallSnapshot> decodeCallSnapshot(std::string_view text) {
    const auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    // Only type errors become nullopt; other exceptions pass through to the caller.
    try {
        CallSnapshot snapshot;
        snapshot.call = ongoingCallFromJson(json::requireObject(*parsed, "call"));
        snapshot.seenAt = from2001(json::requireNumber(*parsed, "seenAt"));
        return snapshot;
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}

}  // namespace corvane
