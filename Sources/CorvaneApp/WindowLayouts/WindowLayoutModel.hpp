#pragma once

#include <QObject>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "WindowLayouts/WindowLayoutAction.hpp"

namespace corvane {

class DefaultsStore;

// The one model of window layouts: the switches and the sixteen shortcuts with their stored values,
// the shortcuts as system-wide hot keys, the actions on the front window, and where windows were
// before they were placed so that "Put it back" can return them. Made once by the shell and passed
// to everything that places windows. Main thread only.
class WindowLayoutModel final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kEnabledKey = "windowLayouts.enabled";
    static constexpr const char* kShortcutsKey = "windowLayouts.shortcuts";
    static constexpr const char* kGreenButtonKey = "windowLayouts.greenButton";
    static constexpr std::size_t kRemembered = 20;

    struct Remembered {
        LayoutWindow window;
        LayoutRect frame;   // where it was before it was placed
        LayoutRect placed;  // where it was put
    };

    // `hotkeys` grabs the shortcuts; without one every shortcut is refused.
    WindowLayoutModel(DefaultsStore& defaults, WindowMover& mover, HotkeyCenter* hotkeys, QObject* parent = nullptr);
    ~WindowLayoutModel() override;

    bool isEnabled() const { return enabled_; }
    bool shortcutsEnabled() const { return shortcutsEnabled_; }
    bool greenButtonEnabled() const { return greenButtonEnabled_; }
    void setEnabled(bool on);
    void setShortcutsEnabled(bool on);
    void setGreenButtonEnabled(bool on);

    const std::map<WindowLayoutAction, GlobalHotkey::Binding>& shortcuts() const { return shortcuts_; }
    const std::map<WindowLayoutAction, std::string>& shortcutErrors() const { return shortcutErrors_; }
    // The hot-key object of an action, once it was registered the first time.
    const GlobalHotkey* registration(const WindowLayoutAction& action) const;
    const std::deque<Remembered>& remembered() const { return before_; }
    WindowMover& mover() const { return mover_; }

    static GlobalHotkey::Binding defaultShortcut(const WindowLayoutAction& action);

    // Registers every shortcut anew from the current state.
    void applyShortcuts();
    void setShortcut(const GlobalHotkey::Binding& binding, const WindowLayoutAction& action);
    // "Ctrl+Alt+← is already used for Left half." when another action has that binding.
    std::optional<std::string> conflict(const GlobalHotkey::Binding& binding, const WindowLayoutAction& action) const;
    // Applies the action to the front window (the switches do not matter here).
    void perform(const WindowLayoutAction& action);
    void restore(const LayoutWindow& window);
    void remember(const LayoutWindow& window, const LayoutRect& was, const LayoutRect& now);

signals:
    void changed();

private:
    DefaultsStore& defaults_;
    WindowMover& mover_;
    HotkeyCenter* hotkeys_;
    bool enabled_ = true;
    bool shortcutsEnabled_ = true;
    bool greenButtonEnabled_ = true;
    std::map<WindowLayoutAction, GlobalHotkey::Binding> shortcuts_;
    std::map<WindowLayoutAction, std::string> shortcutErrors_;
    std::map<WindowLayoutAction, std::unique_ptr<GlobalHotkey>> registrations_;
    std::deque<Remembered> before_;
};

}  // namespace corvane
