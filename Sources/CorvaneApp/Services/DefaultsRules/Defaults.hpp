#pragma once

#include <cstdint>
#include <string_view>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"

namespace corvane {

class DefaultsStore;

// Typed readers of the application's settings with the default given at the reading site. Every
// problem (missing key, wrong kind, undecodable data) gives the caller's default. Nothing is
// cached: each call reads the store again.
namespace Defaults {

// A Boolean, or a number that is exactly 0 or 1.
bool boolValue(const DefaultsStore& store, std::string_view key, bool fallback);
// A number with a whole value that fits a signed 64-bit integer.
int64_t intValue(const DefaultsStore& store, std::string_view key, int64_t fallback);
GlobalHotkey::Binding binding(const DefaultsStore& store, std::string_view key, const GlobalHotkey::Binding& fallback);
void setBinding(DefaultsStore& store, const GlobalHotkey::Binding& binding, std::string_view key);

}  // namespace Defaults

}  // namespace corvane
