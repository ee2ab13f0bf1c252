/*
 * Offers the tips' section as a factory, or an empty one when the switch is off or the tips object
 * is gone.
 */
#include "CorvaneApp/Widgets/KeyMap/KeyMapWidget.hpp"

#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {

KeyMapWidget::KeyMapWidget(KeyMapTips& tips, KeyMapSectionView::Keys keys, DefaultsStore& defaults)
    : tips_(&tips), keys_(std::move(keys)), defaults_(defaults) {}

std::string KeyMapWidget::displayName() const { return l10n::tr("Shortcut map"); }

bool KeyMapWidget::isEnabled() const { return WidgetToggle::stored(defaults_, kSwitchKey, true); }

SectionView KeyMapWidget::panelSection() const {
    if (!isEnabled() || !tips_) return {};
    // The factory can run later than this query, so it holds its own copies and checks the tips
    // again.
    QPointer<KeyMapTips> tips = tips_;
    return [tips, keys = keys_](QWidget* parent) -> QWidget* {
        if (!tips) return nullptr;
        return new KeyMapSectionView(*tips, keys, parent);
    };
}

}  // namespace corvane
