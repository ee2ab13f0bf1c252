/*
 * Stands in for a real widget in the registry tests. The overrides that matter hand back plain
 * fields, read afresh at each call, so a test can change an answer after a registry already holds
 * the widget.
 */
#pragma once

#include <string>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane::test {

// A widget whose every answer is a field, so a test states only what it cares about.
struct FakeWidget final : IslandWidget {
    // Stored orders and columns are matched by this id, so fakes in one registry need different
    // ids unless the test is about twins.
    std::string widgetID;
    IslandTab widgetTab = IslandTab::home;
    WidgetColumn widgetColumn = WidgetColumn::full;
    WidgetPlacement widgetPlacement = WidgetPlacement::panel;
    bool enabled = true;
    bool attention = false;
    bool unconfigured = false;
    bool fallback = false;
    // False makes panelSection() return an empty function: a widget that may be on yet has nothing
    // to show.
    bool hasSection = true;
    bool buttonRow = false;

    std::string id() const override { return widgetID; }
    std::string displayName() const override { return "Widget " + widgetID; }
    bool isToggleable() const override { return true; }
    bool isEnabled() const override { return enabled; }
    bool demandsAttention() const override { return attention; }
    bool isUnconfigured() const override { return unconfigured; }
    bool isFallback() const override { return fallback; }
    SectionView panelSection() const override;
    WidgetPlacement placement() const override { return widgetPlacement; }
    IslandTab tab() const override { return widgetTab; }
    WidgetColumn column() const override { return widgetColumn; }
    bool hasButtonRow() const override { return buttonRow; }
};

}  // namespace corvane::test
