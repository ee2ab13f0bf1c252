/*
 * Walks setup through the three permissions in a fixed order and words the step that comes next.
 * `fromReadings` maps the permission snapshot onto the switches, and `current` finds the first one
 * not done. Position, progress and label follow from `current`, while `instruction` and `button`
 * test the fields themselves and must keep to the same order. Nothing is cached, so the answers
 * follow the fields at once.
 */
#include "Dictation/DictationSwitches.hpp"

#include "Text/Localization.hpp"

namespace corvane {

using l10n::tr;

// In the initialisers the names mean the parameters, so the last one does not rely on the order of
// the fields. The fields are public, so code that sets them directly has to keep the rule about an
// old approval itself.
DictationSwitches::DictationSwitches(Microphone microphone, bool keyNoticed, bool canType, bool keyApprovalIsOld)
    : microphone(microphone),
      keyNoticed(keyNoticed),
      canType(canType),
      keyApprovalIsOld(keyApprovalIsOld && !keyNoticed) {}

DictationSwitches DictationSwitches::fromReadings(PermissionReading microphone, PermissionReading inputMonitoring,
                                                  PermissionReading accessibility) {
    Microphone mic = Microphone::notAsked;
    switch (microphone) {
        case PermissionReading::allowed:
            mic = Microphone::allowed;
            break;
        case PermissionReading::notAllowed:
        // For the microphone, a grant that does not work is handled like a refusal, which leads
        // the person to the permission list.
        case PermissionReading::notWorking:
            mic = Microphone::refused;
            break;
        case PermissionReading::restricted:
            mic = Microphone::blocked;
            break;
        case PermissionReading::notAsked:
        case PermissionReading::asksOnFirstUse:
            mic = Microphone::notAsked;
            break;
    }
    // Only `allowed` counts as done for the other two permissions. notWorking for input monitoring
    // leaves the key unnoticed but marks its approval as old, which selects a different
    // instruction; every other reading leaves both flags false.
    return DictationSwitches(mic, inputMonitoring == PermissionReading::allowed,
                             accessibility == PermissionReading::allowed,
                             inputMonitoring == PermissionReading::notWorking);
}

bool DictationSwitches::isDone(Step step) const {
    switch (step) {
        case Step::microphone:
            return microphone == Microphone::allowed;
        case Step::inputMonitoring:
            return keyNoticed;
        case Step::accessibility:
            return canType;
    }
    return false;
}

std::optional<DictationSwitches::Step> DictationSwitches::current() const {
    // This list sets the order of the steps, and `position` relies on the enumerators having the
    // same order. A later permission already granted does not move an earlier open step out of the
    // way.
    for (Step step : {Step::microphone, Step::inputMonitoring, Step::accessibility})
        if (!isDone(step)) return step;
    return std::nullopt;
}

int DictationSwitches::position() const {
    std::optional<Step> step = current();
    if (!step) return count;
    // Enumerators start at 0, so inputMonitoring has the value 1 and gives position 2. If typing
    // is already allowed, finishing that step means all are done, and the position goes from 2 to
    // 3.
    return static_cast<int>(*step) + 1;
}

std::string DictationSwitches::progress() const {
    // Tested first because `position` gives 3 both for the last open step and when all are done.
    if (isDone()) return tr("Ready");
    return tr("%lld of %lld", {static_cast<long long>(position()), static_cast<long long>(count)});
}

std::optional<std::string> DictationSwitches::stepLabel() const {
    std::optional<Step> step = current();
    if (!step) return std::nullopt;
    return progress() + " \u00b7 " + name(*step);
}

std::string DictationSwitches::name(Step step) {
    switch (step) {
        case Step::microphone:
            return tr("Microphone");
        case Step::inputMonitoring:
            return tr("Keyboard events (XInput 2)");
        case Step::accessibility:
            return tr("Synthetic input (XTest)");
    }
    return {};
}

// Checks the permissions in the order of `current`, so the text belongs to the step shown. Every
// microphone state but `allowed` returns from the switch, and the closing sentence is reached only
// when all three are done.
std::string DictationSwitches::instruction(std::string_view key) const {
    std::string held(key);
    switch (microphone) {
        case Microphone::notAsked:
            return tr("The desktop asks once if Corvane may hear you. Say Allow.");
        case Microphone::refused:
            return tr("The microphone is off for Corvane. Switch Corvane on in the list that opens.");
        case Microphone::blocked:
            return tr(
                "Whoever manages this computer has turned the microphone off for apps, so only they can turn "
                "it on for Corvane.");
        case Microphone::allowed:
            break;
    }
    if (!keyNoticed) {
        if (keyApprovalIsOld) {
            return tr(
                "Corvane already looks on, but the desktop isn't passing %@ along. In the list that opens, "
                "remove Corvane with \u2013, then add it back with +.",
                {held});
        }
        return tr(
            "Switch Corvane on in the list that opens, so it notices you holding %@. It sees that key, not what "
            "you type.",
            {held});
    }
    if (!canType) {
        return tr("Last one. Switch Corvane on in the list that opens, so your words are typed where you're writing.");
    }
    return tr("Hold %@ and talk. Let go, and your words are typed.", {held});
}

std::optional<std::string> DictationSwitches::button() const {
    // Asking is possible only before the first answer. A blocked microphone gets no button,
    // because the person can't change it; every other open step leads to the list.
    if (microphone == Microphone::notAsked) return tr("Ask the desktop");
    if (microphone == Microphone::blocked || isDone()) return std::nullopt;
    return openList();
}

// True exactly when `button` gives the `openList` title, so the two must change together. For the
// microphone step that means only `refused`: notAsked asks instead, and blocked has no action.
bool DictationSwitches::opensList() const {
    std::optional<Step> step = current();
    if (!step) return false;
    if (*step == Step::microphone) return microphone == Microphone::refused;
    return true;
}

std::string DictationSwitches::ticksByItself() {
    return tr("This ticks by itself when the switch is on. Corvane not in the list? Add it with +.");
}

std::string DictationSwitches::openList() { return tr("Open the list"); }

}  // namespace corvane
