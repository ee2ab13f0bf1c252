/*
 * Keeps the progress of the first steps, read from the settings once at construction, and
 * announces and stores each change. A model made with a preview starts from that and never writes.
 */
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

FirstStepsModel::FirstStepsModel(DefaultsStore& defaults, std::optional<FirstSteps> preview, QObject* parent)
    : QObject(parent), defaults_(defaults), saves_(!preview) {
    if (preview) {
        progress_ = *preview;
    } else if (auto stored = defaults_.data(kKey)) {
        // Stored data that cannot be decoded counts as no progress.
        progress_ = FirstSteps::decode(*stored).value_or(FirstSteps{});
    }
}

void FirstStepsModel::setProgress(const FirstSteps& progress) {
    if (progress == progress_) return;
    progress_ = progress;
    emit changed();
}

// Works on a copy, so a step that changes nothing neither emits changed() nor writes the settings.
void FirstStepsModel::note(FirstStep step) {
    FirstSteps next = progress_;
    if (!next.note(step)) return;
    setProgress(next);
    save();
}

void FirstStepsModel::save() {
    if (!saves_) return;
    defaults_.setData(kKey, progress_.encoded());
}

void FirstStepsModel::restart(Date now) {
    setProgress(FirstSteps::startingAt(now));
    save();
}

}  // namespace corvane

#include "moc_FirstStepsModel.cpp"
