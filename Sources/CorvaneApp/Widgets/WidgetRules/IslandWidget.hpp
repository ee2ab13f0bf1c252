#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneApp/IslandRules/IslandTabs.hpp"
#include "Island/IslandNeighbours.hpp"

class QWidget;

namespace corvane {

// Where a widget's section sits in its tab.
enum class WidgetColumn { leading, trailing, full };
inline constexpr std::array<WidgetColumn, 3> kAllWidgetColumns{WidgetColumn::leading, WidgetColumn::trailing,
                                                               WidgetColumn::full};

// Where a widget is drawn: by the top bar itself, or as a section of its tab.
enum class WidgetPlacement { topBar, panel };

// Makes the view of a widget's panel section, owned by `parent`. An empty function means the
// widget has nothing to show now.
using SectionView = std::function<QWidget*(QWidget* parent)>;
// Brings a section view that stays on screen from one render to the next up to date with its
// model. An empty function means the view follows its model by itself.
using SectionUpdate = std::function<void(QWidget* view)>;

// A widget: a small descriptor over one feature's model. It keeps no state; every answer comes from
// its model or the settings at the moment it is asked. Main thread only.
class IslandWidget {
public:
    IslandWidget() = default;
    IslandWidget(const IslandWidget&) = delete;
    IslandWidget& operator=(const IslandWidget&) = delete;
    virtual ~IslandWidget() = default;

    // Stable identifier: the key its order and column are stored under.
    virtual std::string id() const = 0;
    // Localized name shown in the settings and the arrange mode.
    virtual std::string displayName() const = 0;
    // The widget has an on/off switch of its own.
    virtual bool isToggleable() const = 0;
    virtual bool isEnabled() const = 0;
    // Wants the person now: shows even when off, in its declared column.
    virtual bool demandsAttention() const { return false; }
    // Not set up yet: its tab and section show anyway, so the section can offer the setup.
    virtual bool isUnconfigured() const { return false; }
    // Shows only when nothing else fills its column.
    virtual bool isFallback() const { return false; }
    virtual SectionView panelSection() const = 0;
    // How a view made by panelSection() that stays on screen catches up on a render.
    virtual SectionUpdate sectionUpdate() const { return {}; }
    virtual WidgetPlacement placement() const { return WidgetPlacement::panel; }
    virtual IslandTab tab() const { return IslandTab::home; }
    virtual WidgetColumn column() const { return WidgetColumn::full; }
    // Carries the row of system buttons, whose editor the arrange mode then offers.
    virtual bool hasButtonRow() const { return false; }
    // Being switched on keeps its tab in the top bar. A widget that shows only what another one
    // feeds it keeps the tab only while that one is on.
    virtual bool keepsTab() const { return isEnabled(); }
};

}  // namespace corvane
