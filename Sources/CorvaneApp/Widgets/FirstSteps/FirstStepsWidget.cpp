/*
 * Joins the shared progress to the checklist card. The enabled check, a newly built card and the
 * refresh of a card on screen all filter the progress by the steps on offer at that moment. A new
 * card starts from a snapshot, while its hide action and later refreshes go to the live model.
 */
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsWidget.hpp"

#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"
#include "Text/Localization.hpp"

namespace corvane {

FirstStepsWidget::Offers FirstStepsWidget::basicOffers() {
    return {[] { return std::set<FirstStep>{FirstStep::copyTwice, FirstStep::dropFile}; }, [] { return QString(); }};
}

FirstStepsWidget::FirstStepsWidget(FirstStepsModel& steps, Offers offers, std::function<Date()> now)
    : steps_(&steps), offers_(std::move(offers)), now_(std::move(now)) {}

std::string FirstStepsWidget::displayName() const { return l10n::tr("Try these"); }

bool FirstStepsWidget::isEnabled() const { return steps_ && steps_->progress().isShowing(offers_.available(), now_()); }

SectionView FirstStepsWidget::panelSection() const {
    if (!isEnabled()) return {};
    const FirstSteps progress = steps_->progress();
    // `available` is called without a check, so it must be set; `holdKey` may be left empty and
    // then gives no name.
    const auto steps = progress.steps(offers_.available());
    const QString holdKey = offers_.holdKey ? offers_.holdKey() : QString();
    // The builder can run after the model is gone, so it holds a guarded pointer.
    QPointer<FirstStepsModel> model = steps_;
    return [steps, done = progress.done, holdKey, model](QWidget* parent) -> QWidget* {
        return new FirstStepsCard(
            steps, done, holdKey,
            [model] {
                if (!model) return;
                // Changing a copy of the current progress keeps the steps done since the card was
                // built.
                FirstSteps hidden = model->progress();
                hidden.hidden = true;
                model->setProgress(hidden);
                model->save();
            },
            parent);
    };
}

SectionUpdate FirstStepsWidget::sectionUpdate() const {
    QPointer<FirstStepsModel> model = steps_;
    return [model, offers = offers_](QWidget* view) {
        auto* card = qobject_cast<FirstStepsCard*>(view);
        if (!card || !model) return;
        const FirstSteps progress = model->progress();
        card->setSteps(progress.steps(offers.available()), progress.done,
                       offers.holdKey ? offers.holdKey() : QString());
    };
}

}  // namespace corvane
