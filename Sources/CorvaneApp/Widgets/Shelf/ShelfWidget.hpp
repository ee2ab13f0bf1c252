#pragma once

#include <QPointer>
#include <functional>

#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class HoverTrace;
class IslandDropState;

// The Shelf widget of the Shelf tab: always on, its section the shelf's over the running model and
// the island's drop state (which the island makes after the widgets, so it is asked for late).
class ShelfWidget final : public IslandWidget {
public:
    using DropState = std::function<IslandDropState*()>;
    // `reduceMotion` tells the desktop's wish for less motion at each change (none: full motion);
    // `trace` hears the tiles' drags out (none: nothing is traced).
    ShelfWidget(std::function<ShelfModel*()> model, DropState drop, std::function<bool()> reduceMotion = {},
                const HoverTrace* trace = nullptr)
        : model_(std::move(model)), drop_(std::move(drop)), reduceMotion_(std::move(reduceMotion)), trace_(trace) {}

    std::string id() const override { return "tray"; }
    std::string displayName() const override;
    bool isToggleable() const override { return false; }
    bool isEnabled() const override { return true; }
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::shelf; }
    WidgetColumn column() const override { return WidgetColumn::full; }

private:
    std::function<ShelfModel*()> model_;
    DropState drop_;
    std::function<bool()> reduceMotion_;
    const HoverTrace* trace_;
};

}  // namespace corvane
