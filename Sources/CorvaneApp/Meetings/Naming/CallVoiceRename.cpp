/*
 * Builds the form that renames one voice: title, name field, suggestion chips, Cancel and Save.
 * The field and the chips work on one shared draft model, which starts from the record, and
 * saveDraft() lets the rules turn that draft into the names passed to the save callback. Buttons
 * and keys lead to the same two callbacks; the form never closes itself, which is left to its
 * owner.
 */
#include "CorvaneApp/Meetings/Naming/CallVoiceRename.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "CorvaneApp/Meetings/Naming/CallNotesNameChips.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallVoiceRenameRules.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr int padding = 12;
// Taken off the column's side padding and several gaps below, the smallest being 6, so a reach
// above 6 would make a spacing negative.
constexpr int formGlow = CallNotesNameField::reach;

}  // namespace

// The cancel callback has to be callable, as the button and Escape call it directly; an empty save
// callback makes saving do nothing. Without a width the form grows with its host.
CallVoiceRename::CallVoiceRename(MeetingRecord record, int64_t voice, std::optional<double> width, Cancel cancel,
                                 Save save, QWidget* parent)
    : QWidget(parent), record_(std::move(record)), voice_(voice), cancel_(std::move(cancel)), save_(std::move(save)) {
    draft_ = new NameDraftModel(CallVoiceRenameRules::startingDraft(record_, voice_), this);
    focused_ = new NameFieldFocus(this);
    const auto sketch = CallVoiceRenameRules::sketch(record_, voice_);

    // The field's box lines up with the rest: the column is padded less by the field's glow.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding - formGlow, padding, padding - formGlow, padding);
    column->setSpacing(0);

    title_ = new QLabel(QString::fromStdString(CallVoiceRenameRules::title(record_, voice_, sketch)), this);
    title_->setFont(Theme::scaledFont(12.5, QFont::Bold));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    title_->setPalette(palette);
    title_->setContentsMargins(formGlow, 0, formGlow, 0);
    column->addWidget(title_);
    // The field's glow fills the rest of the 8-point gap: a reach of 3 would leave 5 points of
    // spacing.
    column->addSpacing(8 - formGlow);

    field_ = new CallNotesNameField(draft_, focused_, voice_, this);
    column->addWidget(field_);

    chips_ = new CallNotesNameChips(draft_, suggestions(sketch), record_.isInPerson(), {}, this);
    auto* chipsRow = new QHBoxLayout;
    chipsRow->setContentsMargins(formGlow, 0, formGlow, 0);
    chipsRow->addWidget(chips_);
    if (!chips_->chips().empty()) {
        column->addSpacing(6 - formGlow);
        column->addLayout(chipsRow);
    } else {
        // This layout was never added to the column, so nothing else owns it. The chips widget
        // stays a child of the form.
        delete chipsRow;
    }

    // Without chips the field is the last item and its glow counts towards the 10 points; below
    // the chips the full 10 are needed.
    column->addSpacing(chips_->chips().empty() ? 10 - formGlow : 10);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(formGlow, 0, formGlow, 0);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    cancelButton_ = new CallNotesNamingButton(
        "Cancel", false, true, [this] { cancel_(); }, this);
    saveButton_ = new CallNotesNamingButton(
        "Save", true, true, [this] { saveDraft(); }, this);
    buttons->addWidget(cancelButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(saveButton_, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    if (width) {
        setFixedWidth(static_cast<int>(*width));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works while the focus is in the form or one of its children, so typing in the field still
    // reaches it, but focus elsewhere in the window does not.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { cancel_(); });
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs a
    // shortcut.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this] { saveDraft(); });
    }
}

std::vector<CallNotesNameOffer> CallVoiceRename::suggestions(const std::optional<MeetingNaming::Sketch>& sketch) const {
    return CallVoiceRenameRules::suggestions(record_, voice_, sketch);
}

void CallVoiceRename::saveDraft() {
    if (save_) save_(CallVoiceRenameRules::saveDraft(record_, voice_, draft_->draft()));
}

void CallVoiceRename::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once on screen, the name field takes the keyboard focus.
    QTimer::singleShot(0, this, [this] { focused_->set(voice_); });
}

}  // namespace corvane

#include "moc_CallVoiceRename.cpp"
