#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace corvane {

class HotkeyCenter;
class HotkeyGrabber;

// One system-wide shortcut. Each feature that offers one owns one object for the life of the
// process and applies its shortcut by unregister() then, when switched on, registerHotkey(). The
// desktop's side is the HotkeyCenter it was given; presses reach the action of the registration
// they belong to on the main thread. Main thread only.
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

    // Without a center every registration is refused.
    explicit GlobalHotkey(HotkeyCenter* center = nullptr) : center_(center) {}
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;
    // Going away does not unregister: owners live for the whole process.
    ~GlobalHotkey() = default;

    // Replaces this object's registration with one for `binding`; false, with lastError() set and
    // a log line, when the desktop refused it.
    bool registerHotkey(const Binding& binding, std::function<void()> action);
    // Withdraws the registration, if any, and forgets its action; lastError() stays.
    void unregister();

    bool isRegistered() const { return id_.has_value(); }
    std::optional<uint32_t> id() const { return id_; }
    const std::optional<std::string>& lastError() const { return lastError_; }

    // "Shift+Super+A is already used by another app. Pick a different shortcut.", naming the
    // holder instead when it is known ("… is already used by Openbox. …").
    static std::string failureMessage(const Binding& binding, int32_t status,
                                      const std::optional<std::string>& holder = std::nullopt);

private:
    HotkeyCenter* center_;
    std::optional<uint32_t> id_;
    std::optional<std::string> lastError_;
};

// The desktop's side of the process's system-wide shortcuts: one grabber (X11 key grabs), the
// registration numbers (never reused, refused attempts included) and the actions of the live
// registrations. The shell makes one and hands it to every feature that offers a shortcut; it
// outlives them. Main thread only.
class HotkeyCenter final {
public:
    // Presses the grabber reports go to fire(); without a grabber every registration is refused.
    explicit HotkeyCenter(HotkeyGrabber* grabber);
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    // A new number and the grabber's status for it; the action is kept when it was grabbed.
    std::pair<uint32_t, int32_t> grab(const GlobalHotkey::Binding& binding, std::function<void()> action);
    // Who holds a combination the desktop refused, when the grabber can tell (the window manager).
    std::optional<std::string> holderOf(const GlobalHotkey::Binding& binding) const;
    // Gives the number's combination back and forgets its action.
    void release(uint32_t id);
    // Runs the action registered under `id`; nothing when it was withdrawn meanwhile.
    void fire(uint32_t id);

    // Gives every grabbed combination back for a while and takes them again, under the same
    // numbers, at resume: while a shortcut is being recorded a grabbed press would go to the
    // grabber, not to the window that records. Registrations made meanwhile are grabbed at resume.
    void suspendGrabs();
    void resumeGrabs();
    bool grabsSuspended() const { return suspended_; }

private:
    HotkeyGrabber* grabber_;
    uint32_t nextID_ = 1;
    std::map<uint32_t, std::function<void()>> actions_;
    std::map<uint32_t, GlobalHotkey::Binding> bindings_;
    bool suspended_ = false;
};

}  // namespace corvane
