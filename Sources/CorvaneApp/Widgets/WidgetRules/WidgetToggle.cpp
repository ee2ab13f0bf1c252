/*
 * Reads an on/off switch from the settings, with the caller's default for anything but a JSON
 * boolean.
 */
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

bool WidgetToggle::stored(const DefaultsStore& defaults, std::string_view key, bool defaultValue) {
    auto value = defaults.value(key);
    if (!value || !value->is_boolean()) return defaultValue;
    return value->get<bool>();
}

}  // namespace corvane
