/*
 * Passes changes to the stored arrangement and emits changed() only when the arrangement really
 * differs afterwards.
 */
#include "CorvaneApp/Widgets/Framework/SystemControlsModel.hpp"

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

SystemControlsModel::SystemControlsModel(DefaultsStore& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults), arrangement_(SystemControlsArrangement::load(defaults)) {}

void SystemControlsModel::move(SystemControl control, SystemControl before) {
    // The copy is compared after the call, so dropping a button where it already stands triggers
    // no rebuild in observers.
    const auto old = arrangement_;
    if (arrangement_.move(control, before, defaults_) && !(old == arrangement_)) emit changed();
}

void SystemControlsModel::setShown(SystemControl control, bool on) {
    const auto old = arrangement_;
    arrangement_.setShown(control, on, defaults_);
    if (!(old == arrangement_)) emit changed();
}

}  // namespace corvane
