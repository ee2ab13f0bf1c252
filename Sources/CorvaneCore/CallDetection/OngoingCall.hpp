#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "CallDetection/MeetingLink.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// A call being taken: one the detector found, notes started by hand for an application, or a
// meeting in the room ("com.corvane.in-person").
struct OngoingCall {
    static constexpr std::string_view inPersonAppId = "com.corvane.in-person";

    std::string appId;  // stored as "bundleID"
    std::string appName;
    Date startedAt;
    // The meeting service of a browser call; the detector never sets it.
    std::optional<MeetingLink::Provider> site;
    bool byHand = false;

    bool operator==(const OngoingCall&) const = default;

    // "In person" is a fixed text, never translated.
    static OngoingCall inPerson(Date at);
    bool isInPerson() const { return appId == inPersonAppId; }
    // A meeting in the room always counts as started by hand, although its stored flag is false.
    bool isByHand() const { return byHand || isInPerson(); }

    // The running time for the island's pill, plain ASCII: "4:07", "1h05"; the short form "42s",
    // "3m", then the long one from an hour on. A start in the future counts as no time at all.
    std::string elapsedLabel(Date at) const;
    std::string shortElapsedLabel(Date at) const;
};

// Stored form: dates as seconds since 2001-01-01 (the saved call's encoding); `site` only when
// present, `byHand` always. Reading throws JsonTypeError on a missing or mistyped required key
// and on a site that is not one of the providers' raw values.
nlohmann::json toJson(const OngoingCall& call);
OngoingCall ongoingCallFromJson(const nlohmann::json& object);

// A call as last seen, kept across a restart.
struct CallSnapshot {
    OngoingCall call;
    Date seenAt;

    bool operator==(const CallSnapshot&) const = default;
};

nlohmann::json toJson(const CallSnapshot& snapshot);
// Compact JSON text of the saved call, and back; nullopt for text that is not a whole snapshot.
std::string encodeCallSnapshot(const CallSnapshot& snapshot);
std::optional<CallSnapshot> decodeCallSnapshot(std::string_view text);

}  // namespace corvane
