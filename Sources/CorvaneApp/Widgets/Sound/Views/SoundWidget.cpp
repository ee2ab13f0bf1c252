/*
 * Offers the sound card as a section built on demand from three models that may be destroyed while
 * the widget lives. Each raw pointer in models_ is paired with a QPointer, and current() hands out
 * null for a model that has gone, so the check for something to show never sees a dangling one.
 */
#include "CorvaneApp/Widgets/Sound/Views/SoundWidget.hpp"

#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundViews.hpp"
#include "Text/Localization.hpp"

namespace corvane {

SoundWidget::SoundWidget(SoundModels models)
    : models_(models), output_(models.output), mixer_(models.mixer), sound_(models.sound) {}

std::string SoundWidget::displayName() const { return l10n::tr("Sound (output & per-app volume)"); }

SoundModels SoundWidget::current() const {
    return {output_ ? models_.output : nullptr, mixer_ ? models_.mixer : nullptr, sound_ ? models_.sound : nullptr};
}

bool SoundWidget::isEnabled() const { return sound_ && sound_->isEnabled(); }

SectionView SoundWidget::panelSection() const {
    const SoundModels models = current();
    if (!isEnabled() || !SoundSectionView::hasSomethingToShow(models)) return {};
    // The closure may run well after this call, so it holds QPointers and passes null for a model
    // destroyed in between.
    QPointer<AudioOutputModel> output = output_;
    QPointer<AppVolumeModel> mixer = mixer_;
    QPointer<SoundWidgetModel> sound = sound_;
    return [output, mixer, sound](QWidget* parent) -> QWidget* {
        return new SoundSectionView(SoundModels{output.data(), mixer.data(), sound.data()}, parent);
    };
}

}  // namespace corvane
