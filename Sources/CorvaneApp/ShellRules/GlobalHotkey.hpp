#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane {

struct GlobalHotkey {
    // A stored shortcut: the key code and modifier mask exactly as stored in settings (JSON keys
    // "keyCode" and "carbonModifiers"); the hot-key layer translates them to X11 at registration.
    struct Binding {
        uint32_t keyCode = 0;
        uint32_t carbonModifiers = 0;
        bool operator==(const Binding&) const = default;

        std::string toJson() const;
        static std::optional<Binding> fromJson(std::string_view data);
    };
};

}  // namespace corvane
