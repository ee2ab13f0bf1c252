#pragma once

#include <string>
#include <string_view>

namespace corvane {

class DefaultsStore;

// A widget's switch in the settings. Only a stored JSON true or false counts; anything else under
// the key (a number, a text, nothing) reads as the default.
struct WidgetToggle {
    std::string key;
    bool defaultValue = true;

    bool value(const DefaultsStore& defaults) const { return stored(defaults, key, defaultValue); }
    static bool stored(const DefaultsStore& defaults, std::string_view key, bool defaultValue);
};

}  // namespace corvane
