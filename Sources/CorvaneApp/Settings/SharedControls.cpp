/*
 * Builds two small settings controls, a switch stored in the defaults and a row whose button
 * navigates within the settings, and words the sound level explanations. Both widgets hand their
 * children to Qt's parent ownership and keep a plain pointer to the one child that callers may
 * reach. Their click handlers use the store or model passed in, which must outlive the widget.
 */
#include "CorvaneApp/Settings/SharedControls.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

AdvancedSwitch::AdvancedSwitch(DefaultsStore& defaults, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new LookGroupLabel(qs(l10n::tr("Advanced")), this));
    // The stored value is read once, for the starting position; after that the row's own toggles
    // are written back to the store.
    row_ = new LookToggleRow(qs(l10n::tr("Show advanced settings")),
                             qs(l10n::tr("Extra details for fixing problems, on every page")), isOn(defaults), this);
    column->addWidget(row_);
    connect(row_, &LookToggleRow::toggled, this, [&defaults](bool on) { defaults.set(kKey, on); });
}

bool AdvancedSwitch::isOn(const DefaultsStore& defaults) { return Defaults::boolValue(defaults, kKey, false); }

PaneReference::PaneReference(SettingsModel& model, std::optional<QString> text, SettingsPane pane,
                             std::optional<SettingsAnchor> anchor, std::optional<QString> label, QWidget* parent)
    : LookRowBox(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (text) {
        auto* words = new LookText(*text, 11.5, QFont::Normal, Theme::textSecondary(), this);
        words->setWordWrap(true);
        row->addWidget(words, 1);
    } else {
        // The stretch takes the place of the text, so the button stays at the far end either way.
        row->addStretch(1);
    }
    row->addSpacing(8);
    // A given label is used even when it is empty; the page title is only looked up without one.
    QString title = label ? *label : qs(l10n::tr("Open %@", {corvane::title(pane)}));
    button_ = new LookButton(title, {}, this);
    row->addWidget(button_);
    SettingsModel* target = &model;
    // The pane and anchor are copied into the handler because the constructor's arguments are gone
    // by the time of a click. With an anchor the pane is not used for navigation, only for the
    // default title, so the two should name the same page.
    connect(button_, &QAbstractButton::clicked, this, [target, pane, anchor] {
        if (anchor)
            target->reveal(*anchor);
        else
            target->setPane(pane);
    });
}

std::string explanation(SoundLevel level) {
    switch (level) {
        case SoundLevel::off:
            return l10n::tr("Corvane makes no sound. The island still opens when a request needs you.");
        case SoundLevel::important:
            return l10n::tr(
                "A soft call when a request needs you, and a chime when an agent finishes. As loud as this computer's "
                "alert sounds.");
        case SoundLevel::all:
            return l10n::tr("Also a light tap when you approve a request. As loud as this computer's alert sounds.");
    }
    return {};
}

}  // namespace corvane

#include "moc_SharedControls.cpp"
