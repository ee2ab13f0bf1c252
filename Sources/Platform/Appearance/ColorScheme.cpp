/*
 * Reads and writes one GSettings key. Both functions open the settings object through
 * openSettings, use it and release it before they return, so nothing is held between calls.
 */
#include "Platform/Appearance/ColorScheme.hpp"

#include <gio/gio.h>

namespace corvane::ColorScheme {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.interface";
constexpr const char* kKey = "color-scheme";

// The settings object when the installed schema has the key; the caller unrefs it.
GSettings* openSettings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
    if (!schema) return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, kKey);
    // The lookup gave a reference of its own, so it is dropped whether or not the key was found.
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(kSchema) : nullptr;
}

}  // namespace

std::optional<bool> prefersDark() {
    GSettings* settings = openSettings();
    if (!settings) return std::nullopt;
    gchar* value = g_settings_get_string(settings, kKey);
    const bool dark = value && std::string(value) == "prefer-dark";
    g_free(value);
    g_object_unref(settings);
    return dark;
}

std::optional<std::string> setPrefersDark(bool dark) {
    GSettings* settings = openSettings();
    if (!settings) return std::string("no ") + kSchema + " " + kKey + " setting";
    const bool written = g_settings_set_string(settings, kKey, dark ? "prefer-dark" : "default");
    // GSettings hands writes to its backend asynchronously; without this wait, a program that ends
    // right after the call could lose the value.
    g_settings_sync();
    g_object_unref(settings);
    if (!written) return std::string("the setting refused the value");
    return std::nullopt;
}

}  // namespace corvane::ColorScheme
