#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane {

class HotkeyGrabber;

// One system-wide shortcut. Each feature that offers one owns one object for the life of the
// process and applies its shortcut by unregister() then, when switched on, registerHotkey(). The
// desktop's side is one process-wide grabber (X11 key grabs); presses reach the action of the
// registration they belong to on the main thread. Main thread only.
class GlobalHotkey final {
public:
    // A stored shortcut: the key code and modifier mask exactly as stored in settings (JSON keys
    // "keyCode" and "carbonModifiers"); the hot-key layer translates them to X11 at registration.
    struct Binding {
        static constexpr uint32_t kCommand = 0x100;
        static constexpr uint32_t kShift = 0x200;
        static constexpr uint32_t kOption = 0x800;
        static constexpr uint32_t kControl = 0x1000;

        uint32_t keyCode = 0;
        uint32_t carbonModifiers = 0;
        bool operator==(const Binding&) const = default;

        std::string toJson() const;
        static std::optional<Binding> fromJson(std::string_view data);

        // The 43 named keys by key code; a key outside it is named "?".
        static const std::map<uint32_t, std::string>& keyNames();
        static std::string keyName(uint32_t keyCode);
        // "Ctrl+Alt+Shift+Super+A": the desktop's names of the modifiers set, in that order, then
        // the key. Other mask bits are ignored.
        std::string displayName() const;
        // "Control-Alt-Shift-Super-A", for speech.
        std::string spokenName() const;
    };

    GlobalHotkey() = default;
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;
    // Going away does not unregister: owners live for the whole process.
    ~GlobalHotkey() = default;

    // The process's grabber; until one is set every registration is refused. Presses it reports
    // go to fire().
    static void setGrabber(HotkeyGrabber* grabber);

    // Replaces this object's registration with one for `binding`; false, with lastError() set and
    // a log line, when the desktop refused it.
    bool registerHotkey(const Binding& binding, std::function<void()> action);
    // Withdraws the registration, if any, and forgets its action; lastError() stays.
    void unregister();

    bool isRegistered() const { return id_.has_value(); }
    std::optional<uint32_t> id() const { return id_; }
    const std::optional<std::string>& lastError() const { return lastError_; }

    // "Shift+Super+A is already used by another app. Pick a different shortcut."
    static std::string failureMessage(const Binding& binding, int32_t status);
    // Runs the action registered under `id`; nothing when it was withdrawn meanwhile.
    static void fire(uint32_t id);

private:
    std::optional<uint32_t> id_;
    std::optional<std::string> lastError_;
};

}  // namespace corvane
