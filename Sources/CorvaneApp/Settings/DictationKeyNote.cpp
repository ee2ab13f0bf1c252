/*
 * Checks a shortcut's modifiers against the stored dictation key, giving no note unless the
 * dictation setting is present and a true boolean.
 */
#include "CorvaneApp/Settings/DictationKeyNote.hpp"

#include "Dictation/HoldKey.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

std::optional<std::string> dictationKeyNote(const DefaultsStore& defaults, const GlobalHotkey::Binding& binding) {
    const auto enabled = defaults.value("dictation.enabled");
    if (!enabled || !enabled->is_boolean() || !enabled->get<bool>()) return std::nullopt;
    // A stored value that names no key falls back to control.
    const HoldKey key =
        holdkey::fromRawValue(defaults.string("dictation.holdKey").value_or("")).value_or(HoldKey::control);
    return HoldKeyChord::collision(binding.carbonModifiers, binding.displayName(), key);
}

}  // namespace corvane
