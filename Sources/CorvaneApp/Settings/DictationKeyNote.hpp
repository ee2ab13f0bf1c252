#pragma once

#include <optional>
#include <string>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"

namespace corvane {

class DefaultsStore;

// The note beside a system-wide shortcut that holds the dictation key's modifier, while dictation
// is on: pressing the shortcut would start a hold. Reads the settings the dictation model writes.
std::optional<std::string> dictationKeyNote(const DefaultsStore& defaults, const GlobalHotkey::Binding& binding);

}  // namespace corvane
