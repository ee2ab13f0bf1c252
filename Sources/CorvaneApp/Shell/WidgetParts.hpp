#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

class QNetworkAccessManager;

namespace corvane {

class AgentsWidgets;
class BatteryStatsParts;
class CalendarParts;
class CallsTabModel;
class ClipboardParts;
class DefaultsStore;
class FirstStepsParts;
class IslandDropState;
class KeyMapParts;
class RecentCalls;
class MediaParts;
class SharedParts;
class ShelfParts;
class SoundParts;
class SystemControlsParts;
class UsageCounter;
class WidgetRegistry;

// The island's widgets as the launch makes them, each feature's parts in start order, then the
// thirteen built-in widgets in registry order, which the island reads on every render, and last the
// shelf, which the Shelf tab asks for when it shows.
class WidgetParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        SharedParts* shared = nullptr;
        // The Agents tab's models; null without an agent model.
        AgentsWidgets* agents = nullptr;
        UsageCounter* usage = nullptr;
        // Settings at a page, revealing one setting when given.
        std::function<void(SettingsPane, std::optional<SettingsAnchor>)> openSettingsAt;
        // The island's drop state, once there is an island.
        std::function<IslandDropState*()> dropState;
        // The Calls tab's model (the notes controller); none lists the stored calls alone.
        CallsTabModel* calls = nullptr;
        // The program's one network access, for the players' pictures.
        QNetworkAccessManager* network = nullptr;
    };

    explicit WidgetParts(Hooks hooks);
    ~WidgetParts();

    FirstStepsParts& firstSteps() { return *firstSteps_; }
    KeyMapParts& keyMap() { return *keyMap_; }
    MediaParts& media() { return *media_; }
    ClipboardParts& clipboard() { return *clipboard_; }
    SystemControlsParts& systemControls() { return *systemControls_; }
    CalendarParts& calendar() { return *calendar_; }
    BatteryStatsParts& batteryStats() { return *batteryStats_; }
    SoundParts& sound() { return *sound_; }
    WidgetRegistry& registry() { return *registry_; }
    ShelfParts& shelf() { return *shelf_; }

private:
    std::unique_ptr<FirstStepsParts> firstSteps_;
    std::unique_ptr<KeyMapParts> keyMap_;
    std::unique_ptr<MediaParts> media_;
    std::unique_ptr<ClipboardParts> clipboard_;
    std::unique_ptr<SystemControlsParts> systemControls_;
    std::unique_ptr<CalendarParts> calendar_;
    std::unique_ptr<BatteryStatsParts> batteryStats_;
    std::unique_ptr<SoundParts> sound_;
    std::unique_ptr<WidgetRegistry> registry_;
    std::unique_ptr<ShelfParts> shelf_;
    std::unique_ptr<RecentCalls> recentCalls_;
    std::unique_ptr<CallsTabModel> callsModel_;
};

}  // namespace corvane
