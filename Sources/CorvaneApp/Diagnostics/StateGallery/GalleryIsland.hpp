#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"
#include "Foundation/Date.hpp"
#include "Island/CompactIsland.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"
#include "Sessions/AgentSession.hpp"

namespace corvane {

class DefaultsStore;

// The island itself in canned states: closed beside the camera housing, open with its top bar,
// tabs, sessions, home and arrange mode, and the mascot's faces. Every canned time counts from
// one moment, so the pictures of one run agree with each other. Main thread only.
namespace GalleryIsland {

// The moment every canned time of the area counts from: read once, on first use.
Date now();

// An agent waiting for a permission answer, and one at work.
AgentSession gateSession();
AgentSession runningSession();

// A widget that only stands in the arrange-mode pictures: it answers the widget questions from its
// fields and has no content of its own.
class ArrangeStandIn final : public IslandWidget {
public:
    ArrangeStandIn(std::string id, std::string displayName, IslandTab tab, WidgetColumn column, bool on,
                   bool demandsAttention, bool hasButtonRow);

    std::string id() const override { return id_; }
    std::string displayName() const override { return displayName_; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return on_; }
    bool demandsAttention() const override { return demandsAttention_; }
    bool isUnconfigured() const override { return false; }
    bool isFallback() const override { return false; }
    SectionView panelSection() const override { return {}; }
    WidgetPlacement placement() const override { return WidgetPlacement::panel; }
    IslandTab tab() const override { return tab_; }
    WidgetColumn column() const override { return column_; }
    bool hasButtonRow() const override { return hasButtonRow_; }

private:
    std::string id_;
    std::string displayName_;
    IslandTab tab_;
    WidgetColumn column_;
    bool on_;
    bool demandsAttention_;
    bool hasButtonRow_;
};

using StandIns = std::vector<std::shared_ptr<const IslandWidget>>;
// The Agents tab's two widgets, the one that asks for attention first.
StandIns agentsWidgets();
// The Home tab's four widgets, each on or off as asked.
StandIns homeWidgets(bool on);

// The top bar's canned battery readings.
BatteryState ordinaryBattery();
BatteryState lowBattery();
BatteryState chargingBattery();

// The settings the gallery's views read: an empty store that is never written, so no picture
// depends on the person's settings and nothing of theirs changes.
DefaultsStore& cannedDefaults();

// A closed-island state: the compact rules pick both sides' slots from `input`, and the real
// glyphs draw them, the leading one left of the housing and the trailing one right of it.
GalleryState compact(std::string id, std::string name, CompactIslandInput input, std::string area,
                     std::optional<Date> meetingStart = std::nullopt,
                     std::function<MeetingNotesFlow::PillMark()> notesMark = {},
                     std::optional<double> shownBudget = std::nullopt);

// The input every compact state starts from: nothing going on, at `now()`.
CompactIslandInput quietInput();

// Every state of the area: the 22 compact ones, then the panel and window ones.
std::vector<GalleryState> states();

}  // namespace GalleryIsland

// A drawing wider than the frame it is given: the panel ground centres it over its padding,
// letting it reach this many points past each side instead of squeezing it.
inline constexpr const char* kGalleryOverflowProperty = "corvane.galleryOverflow";

}  // namespace corvane
