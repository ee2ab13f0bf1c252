/*
 * Reads typed settings from the JSON values of the store and gives the caller's default when a
 * value does not fit. A key binding is kept as JSON text in a data entry: setBinding writes it
 * through toJson, and binding reads it back through fromJson.
 */
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"

#include <cmath>

#include "Foundation/JsonWriter.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

std::string GlobalHotkey::Binding::toJson() const {
    nlohmann::json j{{"keyCode", keyCode}, {"carbonModifiers", carbonModifiers}};
    return writeJson(j);
}

std::optional<GlobalHotkey::Binding> GlobalHotkey::Binding::fromJson(std::string_view data) {
    auto parsed = parseJson(data);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto read = [&](const char* key) -> std::optional<uint32_t> {
        auto it = parsed->find(key);
        if (it == parsed->end() || !it->is_number_integer()) return std::nullopt;
        auto v = it->get<int64_t>();
        // An unsigned number above INT64_MAX turns negative in the conversion to int64_t, so the
        // lower bound refuses it too.
        if (v < 0 || v > UINT32_MAX) return std::nullopt;
        return static_cast<uint32_t>(v);
    };
    auto keyCode = read("keyCode");
    auto modifiers = read("carbonModifiers");
    // Both numbers must be readable; a half-read binding is refused whole, so a stored key is not
    // mixed with the modifiers of the default.
    if (!keyCode || !modifiers) return std::nullopt;
    return Binding{*keyCode, *modifiers};
}

namespace Defaults {

bool boolValue(const DefaultsStore& store, std::string_view key, bool fallback) {
    auto v = store.value(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) {
        // Comparing as a double lets 1 and 1.0 both read as true, while 2 or 0.5 gives the
        // fallback.
        double d = v->get<double>();
        if (d == 0) return false;
        if (d == 1) return true;
    }
    return fallback;
}

int64_t intValue(const DefaultsStore& store, std::string_view key, int64_t fallback) {
    auto v = store.value(key);
    if (!v) return fallback;
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        return u > static_cast<uint64_t>(INT64_MAX) ? fallback : static_cast<int64_t>(u);
    }
    if (v->is_number_float()) {
        double d = v->get<double>();
        // 3.0 reads as 3 and 3.5 gives the fallback. NaN fails the comparison with itself, and
        // infinity is stopped by the bounds. They lie just inside the int64_t range, because
        // casting a double beyond it is undefined.
        if (d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
    }
    return fallback;
}

GlobalHotkey::Binding binding(const DefaultsStore& store, std::string_view key, const GlobalHotkey::Binding& fallback) {
    auto data = store.data(key);
    if (!data) return fallback;
    return GlobalHotkey::Binding::fromJson(*data).value_or(fallback);
}

void setBinding(DefaultsStore& store, const GlobalHotkey::Binding& binding, std::string_view key) {
    store.setData(key, binding.toJson());
}

}  // namespace Defaults

}  // namespace corvane
