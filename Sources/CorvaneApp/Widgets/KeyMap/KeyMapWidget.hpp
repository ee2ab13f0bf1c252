#pragma once

#include <QPointer>

#include "CorvaneApp/Widgets/KeyMap/KeyMapSectionView.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;

// The shortcut map: the home tab's leading fallback, shown while its switch is on and nothing else
// fills its column. Its switch has no model and is read on every query.
class KeyMapWidget final : public IslandWidget {
public:
    static constexpr std::string_view kSwitchKey = "widget.keymap.enabled";

    KeyMapWidget(KeyMapTips& tips, KeyMapSectionView::Keys keys, DefaultsStore& defaults);

    std::string id() const override { return "keymap"; }
    std::string displayName() const override;
    bool isToggleable() const override { return true; }
    bool isEnabled() const override;
    bool isFallback() const override { return true; }
    SectionView panelSection() const override;
    IslandTab tab() const override { return IslandTab::home; }
    WidgetColumn column() const override { return WidgetColumn::leading; }

private:
    QPointer<KeyMapTips> tips_;
    KeyMapSectionView::Keys keys_;
    DefaultsStore& defaults_;
};

}  // namespace corvane
