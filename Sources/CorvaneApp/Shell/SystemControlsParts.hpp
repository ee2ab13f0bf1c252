#pragma once

#include <QObject>
#include <memory>

#include "CorvaneApp/Widgets/SystemControls/SystemControlsIsland.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;
class DiagnosticLog;
class OwnerLogs;
class HotkeyCenter;
class IslandClock;
class Moments;
class NetworkControls;
class Notifications;
class PowerSources;

// The rail of system buttons and keep awake as the application runs them: the one model with
// logind's holds, NetworkManager's Wi-Fi, the desktop's colour scheme, the display's sleep, maim
// and ffmpeg, the controls log in the application's support folder; wake and clock-change
// watches; the island's view of it and the card the home tab shows. Started at once.
class SystemControlsParts final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        Moments* moments = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        IslandClock* clock = nullptr;
        PowerSources* power = nullptr;
        // The desktop's wish for less motion, for the card's changes.
        std::function<bool()> reduceMotion;
        // The gate of controls.log; outlives this object.
        const OwnerLogs* ownerLogs = nullptr;
        // Where a saved screenshot or recording is announced; none announces nothing.
        Notifications* notifications = nullptr;
    };

    explicit SystemControlsParts(Hooks hooks, QObject* parent = nullptr);
    ~SystemControlsParts() override;

    SystemControlsModel& model() { return *model_; }
    SystemControlsIsland& island() { return *island_; }
    SectionView section();
    SectionUpdate update() const;

private slots:
    void prepareForSleep(bool sleeping);

private:
    void watchClockChanges();

    std::unique_ptr<DiagnosticLog> log_;
    std::unique_ptr<NetworkControls> network_;
    std::unique_ptr<SystemControlsModel> model_;
    std::unique_ptr<SystemControlsIsland> island_;
    std::function<void()> woke_;
    std::function<void()> clockChanged_;
    std::function<bool()> reduceMotion_;
    int clockFd_ = -1;
};

}  // namespace corvane
