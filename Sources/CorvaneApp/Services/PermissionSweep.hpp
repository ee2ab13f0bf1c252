#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneApp/Services/ServiceRules/PermissionKind.hpp"

namespace corvane {

class PermissionProbe;

// Whether a permission kind is there, from the probes of the desktop's services: the screen can
// be read, input can be synthesized (accessibility), keys can be heard (input monitoring), a
// capture source exists (microphone), the calendar store answers (calendar).
bool permissionGranted(PermissionKind kind, PermissionProbe& probe);

// A privacy list that a problem note can send the person to. Linux desktops have no such lists,
// so no page has an address and the buttons are not shown.
struct PermissionPage {
    struct Permission {
        PermissionKind kind;
        bool operator==(const Permission&) const = default;
    };
    struct Automation {
        bool operator==(const Automation&) const = default;
    };
    std::variant<Permission, Automation> value;
    bool operator==(const PermissionPage&) const = default;

    static PermissionPage permission(PermissionKind kind) { return {Permission{kind}}; }
    static PermissionPage automation() { return {Automation{}}; }

    // The title of every button that opens a privacy list, localized.
    static std::string button();
    // The list's address on this desktop; none on Linux.
    std::optional<std::string> address() const;
    bool isShown() const { return address().has_value(); }
    // Opens the list when it has an address; false otherwise.
    bool open() const;
};

namespace PermissionSweep {

// Waits the given seconds, then runs the continuation (on the main thread in the application).
using Wait = std::function<void(double seconds, std::function<void()> then)>;

}  // namespace PermissionSweep

// Asks for the two permissions that are granted by a switch in a privacy list. On Linux neither
// needs a request: the switch re-arms what depends on it and opens a list only where one exists.
// The pause before a list opens goes through `wait` (by default a timer on the main thread).
namespace PermissionSwitch {

// Rebuilds the hold-key watch (`applyHotkey`) so that keys heard from now on reach dictation; when
// the hold key still cannot be watched, opens the Input Monitoring list after a short pause
// unless `isOn` says it arrived by then.
void allowInputMonitoring(const std::function<void()>& applyHotkey, const std::function<bool()>& canWatchHoldKey,
                          std::function<bool()> isOn, const PermissionSweep::Wait& wait = {});
void allowAccessibility(std::function<bool()> isOn, const PermissionSweep::Wait& wait = {});

}  // namespace PermissionSwitch

enum class PermissionSweepState { notRun, asking, ran };

// The ask-for-everything run of the Permissions page: asks for each missing permission in order,
// one request at a time with a short pause after each, and reports which are still missing.
namespace PermissionSweep {

struct Step {
    std::string name;                                // the permission's name, localized
    std::function<bool()> isSatisfied;               // read afresh at every call
    std::function<void(std::function<void()>)> ask;  // makes the request; calls back when taken
};

inline constexpr double pause = 0.4;

// The names of the sweep's steps, localized: "Microphone", "Calendar", "Input Monitoring",
// "Accessibility".
std::string stepName(PermissionKind kind);

// Runs the sweep over the steps `makeSteps` builds (it is called again at the end to read what
// is still missing) and calls `done` with the names of the unsatisfied steps, in step order.
// Carries on to the end once started.
void run(std::function<std::vector<Step>()> makeSteps, std::function<void(std::vector<std::string>)> done,
         Wait wait = {});

}  // namespace PermissionSweep

}  // namespace corvane
