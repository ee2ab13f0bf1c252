#pragma once

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "Integrations/AgentRegistry.hpp"
#include "SessionTexts/AgentsConnection.hpp"
#include "SessionTexts/AgentsPresence.hpp"
#endif

#include <QObject>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"

namespace corvane {

class DefaultsStore;
class HotkeyCenter;
class UsageConnectionModel;

// Where the agents widget takes the hook tool from and stages it; the defaults are the real ones.
struct AgentsWidgetPlaces {
    std::optional<std::filesystem::path> executable = std::filesystem::path("/proc/self/exe");
    std::filesystem::path stagedHook;  // empty: HookBinaryStager::defaultStagedURL()
};

// Behind the Agents widget and the agent settings: whether the widget is on and why, which agents
// on this computer are not yet wired to the hook tool, connecting them, and the system-wide hot
// key that brings a request waiting for an answer forward. Main thread only.
class AgentsWidgetModel final : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kEnabledKey = "widget.agents.enabled";
    static constexpr std::string_view kHotkeyEnabledKey = "agents.gateHotkeyEnabled";
    static constexpr std::string_view kHotkeyKey = "agents.gateHotkey";
    static constexpr std::string_view kGateSoundKey = "agents.gateSoundName";
    static constexpr GlobalHotkey::Binding kDefaultHotkey{
        0, GlobalHotkey::Binding::kCommand | GlobalHotkey::Binding::kShift};
    static constexpr std::string_view kDefaultGateSound = "Corvane";

    using Places = AgentsWidgetPlaces;

    // Reads the stored settings and computes the switch, the unwired agents and the connection.
    // Registers no hot key: the owner calls applyHotkey(), which grabs it through `hotkeys` (none
    // refuses it).
    explicit AgentsWidgetModel(DefaultsStore& defaults, AgentRegistry registry = AgentRegistry::builtIn(),
                               Places places = {}, HotkeyCenter* hotkeys = nullptr, QObject* parent = nullptr);
    // The state gallery's model: shows what it is given, reads no agent file, registers no key
    // (not even with `hotkeys` given), and its refreshConnection() does nothing.
    static std::unique_ptr<AgentsWidgetModel> previewing(std::vector<std::string> unwiredAgentNames,
                                                         std::optional<std::string> installError,
                                                         AgentsConnection connection, bool usageStopped,
                                                         DefaultsStore& defaults, HotkeyCenter* hotkeys = nullptr);

    // A preview's basis (why the widget shows or not); a live model ignores it and keeps what it read.
    void setPreviewBasis(const AgentsPresence::Basis& basis);

    bool isEnabled() const { return enabled_; }
    const AgentsPresence::Basis& basis() const { return basis_; }
    const std::vector<std::string>& unwiredAgentNames() const { return unwired_; }
    const AgentsConnection& connection() const { return connection_; }
    const std::optional<std::string>& installError() const { return installError_; }
    bool usageStopped() const { return usageStopped_; }
    bool isPreview() const { return preview_; }

    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    void setHotkeyEnabled(bool enabled);
    const GlobalHotkey::Binding& hotkey() const { return hotkey_; }
    void setHotkey(const GlobalHotkey::Binding& binding);
    const std::optional<std::string>& hotkeyError() const { return hotkeyError_; }
    const std::string& gateSoundName() const { return gateSound_; }
    void setGateSoundName(const std::string& name);

    // The sentence that tells why the switch is on or off.
    std::string explanation() const;

    void reload();
    void refreshConnection();
    // Connects the agents found on this computer (their settings file or folder is there) whose
    // hooks are not installed, or Claude Code alone when none was found. A preview connects nothing.
    void installHooks();
    void applyHotkey();
    // Plays the chosen sound for a request that needs the person once (the settings' preview).
    void playGateSound() const;

    // The sentence shown for a failed connection attempt.
    static std::string connectFailure(const std::exception& error);

    // Set by the owners.
    UsageConnectionModel* usage = nullptr;
    std::function<bool()> wantsUsage = [] { return false; };
    std::function<void()> onChange;
    std::function<void()> onHooksInstalled;
    // Each agent whose hooks a connect installed.
    std::function<void(AgentKind)> onAgentConnected;
    std::function<void()> onGateHotkey;
    // Plays a sound by name; the desktop's sound server unless replaced.
    std::function<void(const std::string&)> playSound;

signals:
    void changed();

private:
    AgentsWidgetModel(DefaultsStore& defaults, AgentRegistry registry, Places places, HotkeyCenter* hotkeys,
                      bool preview, QObject* parent);
    AgentsConnection readConnection() const;
    template <typename T>
    void store(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        emit changed();
    }

    DefaultsStore& defaults_;
    const AgentRegistry registry_;
    Places places_;
    bool preview_ = false;
    bool enabled_ = false;
    AgentsPresence::Basis basis_;
    bool hotkeyEnabled_ = true;
    GlobalHotkey::Binding hotkey_ = kDefaultHotkey;
    std::string gateSound_{kDefaultGateSound};
    std::optional<std::string> hotkeyError_;
    GlobalHotkey hotkeyRegistration_;
    std::vector<std::string> unwired_;
    AgentsConnection connection_;
    bool usageStopped_ = false;
    std::optional<std::string> installError_;
};

}  // namespace corvane
