#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// One permission as the permission snapshot reports it. The settings pages' snapshot fills these;
// setup only maps them onto dictation's switches.
enum class PermissionReading { allowed, notAllowed, notAsked, restricted, asksOnFirstUse, notWorking };

// The three permissions dictation needs, as setup walks through them: the microphone, noticing the
// hold key, and typing the words where the person writes.
struct DictationSwitches {
    enum class Microphone { notAsked, allowed, refused, blocked };
    enum class Step { microphone, inputMonitoring, accessibility };

    Microphone microphone = Microphone::notAsked;
    bool keyNoticed = false;
    bool canType = false;
    // Listed as allowed for input monitoring, yet the approval no longer works.
    bool keyApprovalIsOld = false;

    DictationSwitches() = default;
    // An approval that works is never old, so `keyApprovalIsOld` only holds while the key is not
    // noticed.
    DictationSwitches(Microphone microphone, bool keyNoticed, bool canType, bool keyApprovalIsOld);
    static DictationSwitches fromReadings(PermissionReading microphone, PermissionReading inputMonitoring,
                                          PermissionReading accessibility);

    bool isDone(Step step) const;
    std::optional<Step> current() const;
    bool isDone() const { return !current(); }
    static constexpr int count = 3;
    // 1 to 3 for the current step; 3 when all are done.
    int position() const;
    // "Ready", or "2 of 3".
    std::string progress() const;
    // "2 of 3 · Input Monitoring"; none when all are done.
    std::optional<std::string> stepLabel() const;
    static std::string name(Step step);
    // `key` is the hold key's display name.
    std::string instruction(std::string_view key) const;
    std::optional<std::string> button() const;
    // Whether the current step's action opens a permission list.
    bool opensList() const;
    static std::string ticksByItself();
    static std::string openList();

    bool operator==(const DictationSwitches&) const = default;
};

}  // namespace corvane
