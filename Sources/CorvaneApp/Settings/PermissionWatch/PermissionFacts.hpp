#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallDetection/CallStartCheck.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionSnapshot.hpp"
#include "Diagnostics/DiagnosticsReport.hpp"
#include "Diagnostics/PermissionState.hpp"

namespace corvane {

class DefaultsStore;
class DictationPermissions;

// Whether capturing the other side of the last call worked, as call notes remember it.
namespace OtherSideHistories {
inline constexpr std::string_view key = otherSideHistoryKey;
// "worked" or "refused" under the key; nothing for an absent key or any other value.
std::optional<OtherSideHistory> read(const DefaultsStore& defaults);
}  // namespace OtherSideHistories

// One reading of what the desktop lets Corvane do, the one the Permissions page, setup and the
// support report all use, so that they never disagree. It has no memory: each read is made afresh
// from the watch's latest snapshot, dictation and the calendar model's note. Reading never gives
// `asksOnFirstUse`, nor `notAllowed` for calendar or microphone (nothing on this desktop refuses
// them); values built by hand may hold any state.
struct PermissionFacts {
    PermissionState calendar = PermissionState::notAsked;
    PermissionState microphone = PermissionState::notAsked;
    PermissionState inputMonitoring = PermissionState::notAllowed;
    PermissionState accessibility = PermissionState::notAllowed;
    bool screenRecording = false;
    std::optional<OtherSideHistory> otherSide;
    std::optional<std::string> calendarNote;

    bool operator==(const PermissionFacts&) const = default;

    // The facts from one snapshot; `dictation` may be missing (dictation off).
    static PermissionFacts from(const PermissionSnapshot& snapshot, const DictationPermissions* dictation,
                                std::optional<OtherSideHistory> otherSide, std::optional<std::string> calendarNote);
    // The same, with the other side read from the settings.
    static PermissionFacts read(const PermissionSnapshot& snapshot, const DictationPermissions* dictation,
                                const std::optional<std::string>& calendarNote, const DefaultsStore& defaults);

    // The names of the permissions that can still be asked for or fixed, localized, in the order
    // Microphone, Calendar, Input Monitoring, Accessibility. Restricted ones are not missing.
    std::vector<std::string> missing() const;
    // The support report's permission rows, in plain English: Calendar, Microphone, Accessibility,
    // Input Monitoring, Screen Recording (allowed or not) and Audio capture, which is asked for
    // when a call first needs it.
    std::vector<DiagnosticsReport::Permission> reportPermissions() const;
};

}  // namespace corvane
