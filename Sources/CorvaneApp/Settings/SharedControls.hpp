#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "SoundRules/SoundRules.hpp"

namespace corvane {

class DefaultsStore;
class LookButton;
class LookToggleRow;
class SettingsModel;

// The one switch that shows or hides the advanced details on every settings page: the group label
// "Advanced" above a switch row bound to "settings.showAdvanced" (off when absent).
class AdvancedSwitch final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::string_view kKey = "settings.showAdvanced";

    explicit AdvancedSwitch(DefaultsStore& defaults, QWidget* parent = nullptr);
    static bool isOn(const DefaultsStore& defaults);
    LookToggleRow* row() const { return row_; }

private:
    LookToggleRow* row_;
};

// A row that sends the person to another page, or to one setting on it: an optional explanation,
// then a button titled `label` or "Open " and the page's title. With a setting the button reveals
// it (its page opens and the setting flashes); without one it only opens the page.
class PaneReference final : public LookRowBox {
    Q_OBJECT
public:
    PaneReference(SettingsModel& model, std::optional<QString> text, SettingsPane pane,
                  std::optional<SettingsAnchor> anchor = std::nullopt, std::optional<QString> label = std::nullopt,
                  QWidget* parent = nullptr);

    LookButton* button() const { return button_; }

private:
    LookButton* button_;
};

// The sentence under the sound choice that explains each feedback sound level.
std::string explanation(SoundLevel level);

}  // namespace corvane
