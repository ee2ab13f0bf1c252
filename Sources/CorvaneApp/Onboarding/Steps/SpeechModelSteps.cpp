/*
 * Builds a row with one text and at most one button from the speech model choices, and rebuilds it
 * when they change. The constructor subscribes sync() to the choices and then calls it once
 * itself. sync() compares the new view with the last one taken, picks a sentence and an action,
 * and replaces the layout's contents. A click goes back to the choices, and the row's text follows
 * from the next view, not from the click handler.
 */
#include "CorvaneApp/Onboarding/Steps/SpeechModelSteps.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

#include "SpeechModels/SpeechModelCatalog.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

using Phase = SpeechModelDownload::State::Phase;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SpeechModelSetupRow::SpeechModelSetupRow(SpeechModelChoices& choices, StepPalette colours, double textScale, bool panel,
                                         QWidget* parent)
    : QWidget(parent), choices_(choices), colours_(colours), textScale_(textScale), panel_(panel) {
    setObjectName(QStringLiteral("SpeechModelSetupRow"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    choices_.follow(this, [this] { sync(); });
    sync();
}

QString SpeechModelSetupRow::line() const { return text_ ? text_->text() : QString(); }

void SpeechModelSetupRow::sync() {
    const auto view = choices_.view();
    // An equal view ends here, so a notice that changes nothing leaves the button, its focus and a
    // press under way alone.
    if (shown_ == view) return;
    shown_ = view;
    const std::string model = SpeechModelCatalog::kDefaultModel;
    const auto offer = SpeechModelCatalog::offer(model);
    if (!offer) return;
    const std::string size = SpeechModelCatalog::sizeText(offer->downloadBytes);
    const auto& download = view.download;
    // The view's download may be for another model; its progress or failure is told in this row
    // when its repository is the default model.
    const bool ours = download.repository == model;
    std::string text;
    std::string action;
    std::string actionName;
    std::function<void()> act;
    if (ours && download.isBusy()) {
        text = l10n::tr("Whisper %@: downloading… %lld%%",
                        {offer->title, static_cast<long long>(download.fraction() * 100)});
        // While installing, the action stays empty and no button is made below. The percentage
        // above is cut, not rounded: a fraction of 0.379 shows as 37%.
        if (download.phase != Phase::installing) {
            action = l10n::tr("Cancel");
            actionName = l10n::tr("Cancel the download of %@", {offer->title});
            act = [this] { choices_.cancel(); };
        }
    } else if (view.installedModel(model)) {
        text = l10n::tr("Whisper %@ is installed.", {offer->title});
    } else if (!view.inUse.empty()) {
        text = l10n::tr("A speech model is installed; Settings › %@ changes it.", {l10n::tr("Voice")});
    } else {
        text = ours && download.phase == Phase::failed
                   ? download.sentence
                   : l10n::tr("Whisper %@, %@: %@. Without it, English is heard with PocketSphinx.",
                              {offer->title, size, offer->sentence});
        action = ours && download.phase == Phase::failed ? l10n::tr("Try Again") : l10n::tr("Download");
        actionName = l10n::tr("Download %@, %@", {offer->title, size});
        act = [this, model] { choices_.download(model); };
        // Without an act the button is still made, with its label, but disabled.
        if (download.isBusy()) act = nullptr;  // another model is on its way
    }
    // The keyboard stays on the button when it is made again.
    const bool hadFocus = button_ && QApplication::focusWidget() == button_;
    clearLayout(row_);
    // clearLayout deletes the old button later, perhaps while its click is still running, so the
    // pointer is dropped before the new one is made.
    button_ = nullptr;
    text_ = new StepText(qs(text), stepFont((panel_ ? 10 : 11.5) * textScale_),
                         panel_ ? colours_.tertiary : colours_.secondary, StepText::Lines::wrap, this);
    row_->addWidget(text_, 1);
    if (!action.empty()) {
        QAbstractButton* chip = panel_ ? static_cast<QAbstractButton*>(new StepChip(qs(action), textScale_, this))
                                       : new QPushButton(qs(action), this);
        chip->setAccessibleName(qs(actionName));
        chip->setEnabled(static_cast<bool>(act));
        connect(chip, &QAbstractButton::clicked, this, [act] {
            if (act) act();
        });
        row_->addWidget(chip, 0, Qt::AlignVCenter);
        button_ = chip;
    }
    showRebuilt(this);
    if (hadFocus && button_) button_->setFocus(Qt::OtherFocusReason);
}

}  // namespace corvane

#include "moc_SpeechModelSteps.cpp"
