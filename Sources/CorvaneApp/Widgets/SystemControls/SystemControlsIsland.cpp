/*
 * Compares the model's four states with the copies taken last time and tells the island only when
 * one of them differs, because the model's changed signal also fires for things the island doesn't
 * show, such as an opened strip.
 */
#include "CorvaneApp/Widgets/SystemControls/SystemControlsIsland.hpp"

#include <QTimer>

namespace corvane {

SystemControlsIsland::SystemControlsIsland(SystemControlsModel& model, QObject* parent)
    : QObject(parent),
      model_(&model),
      awake_(model.isAwake()),
      held_(model.isHeldForAgents()),
      offline_(isOffline()),
      recording_(model.isRecording()) {
    // A callback set earlier is kept and called first, so taking this slot doesn't silence whoever
    // had it.
    auto previous = model.onAwakeLetGo;
    model.onAwakeLetGo = [this, previous] {
        if (previous) previous();
        tellLater();
    };
    connect(&model, &SystemControlsModel::changed, this, [this] {
        if (!model_) return;
        const bool awake = model_->isAwake(), held = model_->isHeldForAgents(), offline = isOffline();
        const bool recording = model_->isRecording();
        if (awake == awake_ && held == held_ && offline == offline_ && recording == recording_) return;
        awake_ = awake, held_ = held, offline_ = offline, recording_ = recording;
        tellLater();
    });
}

bool SystemControlsIsland::isOffline() const {
    return model_ && model_->hasResolvedNetwork() && !model_->network().isSatisfied;
}

void SystemControlsIsland::tellLater() {
    QTimer::singleShot(0, this, [this] {
        if (onChange) onChange();
    });
}

}  // namespace corvane
