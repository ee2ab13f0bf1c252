#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "CorvaneApp/Widgets/Agents/AgentsIslandWidget.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsWidget.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapSectionView.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidget.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidget.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"

namespace corvane {

class DefaultsStore;
class FirstStepsModel;
class KeyMapTips;
class SystemControlsModel;

// The models the thirteen built-in widgets read. A model that is missing gives its widget no
// section; the widget still answers its tab, column and switch, so the tabs, the stored order and
// the arrange mode already behave as they will.
struct BuiltinWidgetModels {
    DefaultsStore* defaults = nullptr;
    AgentsWidgetSource agents;
    RepositoryWidgetSource repository;
    MediaWidgetSource media;
    FirstStepsModel* firstSteps = nullptr;
    FirstStepsWidget::Offers firstStepsOffers = FirstStepsWidget::basicOffers();
    SystemControlsModel* controls = nullptr;
    // The card of the rail over `controls`; without it the rail's column shows the key map.
    SectionView controlsSection;
    SectionUpdate controlsUpdate;
    KeyMapTips* keyMapTips = nullptr;
    KeyMapSectionView::Keys keyMapKeys;
    // The calendar widget over its model; without it the calendar keeps only its row and switch.
    std::shared_ptr<const IslandWidget> calendar;
    // The system stats card over its model; without it the widget keeps only its row and switch.
    std::shared_ptr<const IslandWidget> system;
    // The battery model's switch; without it the battery reads its stored switch.
    std::function<bool()> batteryEnabled;
    // The clipboard widget over its model; without it the clipboard keeps only its row and switch.
    std::shared_ptr<const IslandWidget> clipboard;
    // The Shelf widget over the shelf; without it the Shelf keeps only its row.
    std::shared_ptr<const IslandWidget> shelf;
    // The calls widget over the Calls tab's model; without it the calls keep only their row.
    std::shared_ptr<const IslandWidget> calls;
    // The sound widget over its models; without it the sound widget keeps only its row and switch.
    std::shared_ptr<const IslandWidget> sound;
};

// The ids of the built-in widgets in registry order, which is also the default arrangement.
const std::vector<std::string>& builtinWidgetIDs();

// The thirteen built-in widgets in registry order. The settings, the first-steps model and the
// tips are required (std::invalid_argument otherwise).
WidgetRegistry::Widgets makeBuiltinWidgets(const BuiltinWidgetModels& models);

}  // namespace corvane
