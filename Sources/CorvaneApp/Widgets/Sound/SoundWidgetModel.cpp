/*
 * Keeps the switch and the mixer's look, and tells listeners through a signal, then through
 * onChange if one is set. Each setter returns early on an unchanged value and updates its field
 * before announcing, so listeners read the new state.
 */
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

// isEnabled_ is read through toggle_, which therefore has to stay declared before it in the class.
SoundWidgetModel::SoundWidgetModel(DefaultsStore& defaults, std::optional<int64_t> formThreshold, QObject* parent)
    : QObject(parent), defaults_(defaults), formThreshold_(formThreshold), isEnabled_(toggle_.value(defaults)) {}

void SoundWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    defaults_.set(toggle_.key, enabled);
    emit isEnabledChanged();
    if (onChange) onChange();
}

void SoundWidgetModel::setForm(AppMix::Form form) {
    if (form == form_) return;
    form_ = form;
    emit formChanged();
    if (onChange) onChange();
}

void SoundWidgetModel::setPanelVisible(bool visible, int64_t sourceCount) {
    if (visible == panelVisible_) return;
    panelVisible_ = visible;
    // Only opening picks a look; closing leaves the last one in place.
    if (visible) setForm(AppMix::form(sourceCount, formThreshold_));
}

}  // namespace corvane

#include "moc_SoundWidgetModel.cpp"
