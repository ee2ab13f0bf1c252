#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"

namespace corvane {

class DefaultsStore;

// The person's widget order and columns in the settings, merged with the built-in order and the
// declared columns, and the one-time resets run at launch. No state of its own: every call reads
// and writes the store. Main thread only.
struct WidgetArrangement {
    static constexpr std::string_view kOrderKey = "widget.order";
    static constexpr std::string_view kColumnKey = "widget.column";
    static constexpr std::string_view kDashboardSentinel = "widget.arrangement.dashboardLayout.2026-10-01";
    static constexpr std::string_view kHomeSoundSentinel = "widget.arrangement.homeSoundLayout.2026-10-01";
    static const std::set<std::string>& dashboardIDs();
    static const std::set<std::string>& homeSoundIDs();

    // The stored ids fill exactly the slots that stored ids hold in `defaults`, in stored order;
    // every other id keeps its default slot. Stored ids that are not in `defaults` drop out, and an
    // id stored twice counts once, so no id ever loses its slot.
    static std::vector<std::string> arranged(const std::vector<std::string>& defaults,
                                             const std::vector<std::string>& stored);

    // The stored order: the list under "widget.order", empty when absent or not a list of texts.
    static std::vector<std::string> storedOrder(const DefaultsStore& defaults);
    // Replaces the stored order with the whole list.
    static void setStoredOrder(DefaultsStore& defaults, const std::vector<std::string>& order);

    // The column stored for a widget; none when "widget.column" is absent, holds anything but a
    // dictionary of texts to texts (one other value voids it all), or has no column word for `id`.
    static std::optional<WidgetColumn> column(const DefaultsStore& defaults, std::string_view id);
    // Stores a column for a widget, or removes its entry for none; writes the whole dictionary.
    static void setColumn(DefaultsStore& defaults, std::optional<WidgetColumn> column, std::string_view id);

    // The order and the columns without the given ids.
    static std::pair<std::vector<std::string>, std::map<std::string, std::string>> forgetting(
        const std::set<std::string>& ids, const std::vector<std::string>& order,
        const std::map<std::string, std::string>& columns);

    // Drops the stored places of `ids` once per settings file, marked by `sentinel`.
    static void forgetOnce(const std::set<std::string>& ids, std::string_view sentinel, DefaultsStore& defaults);
    // The two resets of a launch, in their order.
    static void runLaunchResets(DefaultsStore& defaults);

    static std::string_view storedText(WidgetColumn column);
    static std::optional<WidgetColumn> parseStoredColumn(std::string_view text);
};

}  // namespace corvane
