/*
 * Runs the name box of one voice between two shared values: the draft, which holds the name or
 * says the voice is the person's, and the focus value, which says whose field is active. Typing
 * and the "You" button write to the draft, and refresh() shows what it then holds. Focus goes both
 * ways: an event filter reports the box's own focus to the shared value, and followFocus() moves
 * the keyboard to the box when that value names this voice.
 */
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The person's row: the blue avatar and "You"; pressing it brings the text box back.
class YouButton final : public QAbstractButton {
public:
    explicit YouButton(QWidget* parent) : QAbstractButton(parent) {
        setToolTip(QString::fromStdString(l10n::tr("Type a name instead")));
        setAccessibleName(QString::fromStdString(MeetingRecord::shownLabel("You")));
        setFocusPolicy(Qt::TabFocus);
        Clickable::attach(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(7);
        row->addWidget(new CallPersonAvatar("You", CallPeople::Seat::you(), 17, std::nullopt, this));
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(Theme::scaledFont(13));
        painter.setPen(Theme::textPrimary());
        painter.drawText(QRectF(rect()).adjusted(17 + 7, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(MeetingRecord::shownLabel("You")));
    }
};

}  // namespace

CallNotesNameField::CallNotesNameField(NameDraftModel* draft, NameFieldFocus* focus, int64_t voice, QWidget* parent)
    : QWidget(parent), draft_(draft), focus_(focus), voice_(voice) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30 + 2 * reach);
    setAttribute(Qt::WA_TranslucentBackground);

    box_ = new QLineEdit(this);
    box_->setFrame(false);
    box_->setAccessibleName(QString::fromStdString(l10n::tr("Name")));
    box_->setFont(Theme::scaledFont(13));
    box_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = box_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::textPrimary());
    box_->setPalette(palette);
    box_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));

    you_ = new YouButton(this);

    // textEdited comes only from typing and other edits in the box, not from setText(), so
    // refresh() cannot feed its own text back into the draft. Any such edit also ends the draft's
    // "You" state.
    connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_->set({text.toStdString(), false});
        update();
    });
    connect(you_, &QAbstractButton::clicked, this, [this] {
        // The draft is cleared first, because followFocus() leaves the box alone while the draft
        // is the person's. The direct call covers a shared value that already named this voice.
        draft_->set({"", false});
        focus_->set(voice_);
        followFocus();
    });
    connect(draft_, &NameDraftModel::changed, this, &CallNotesNameField::refresh);
    connect(focus_, &NameFieldFocus::changed, this, &CallNotesNameField::followFocus);
    // The box reports its own focus to the holder's shared value.
    class FocusReport final : public QObject {
    public:
        FocusReport(CallNotesNameField* field) : QObject(field), field_(field) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::FocusIn) field_->focus_->set(field_->voice_);
            // The value is cleared only while it still names this voice: when another field gets
            // the focus through the shared value, this box's FocusOut arrives after the value
            // names the other one. A popup such as a context menu, or a switch to another window,
            // takes the focus only for a while and leaves the value as it is.
            if (event->type() == QEvent::FocusOut && field_->focus_->value() == field_->voice_ &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                field_->focus_->set(std::nullopt);
            return false;
        }

    private:
        CallNotesNameField* field_;
    };
    focusReport_ = new FocusReport(this);
    box_->installEventFilter(focusReport_);
    refresh();
}

CallNotesNameField::~CallNotesNameField() {
    // The box loses its focus as it goes, after the holder's shared focus value may have gone
    // before it: nothing may report to that value any more.
    box_->removeEventFilter(focusReport_);
}

bool CallNotesNameField::isFocused() const { return focus_->value() == voice_; }

QLineEdit* CallNotesNameField::textBox() const {
    // isVisible() is false for a child until its window shows, so a "You" button hidden within
    // this widget also counts as the text box showing. That lets a holder reach the box while it
    // is still building its views.
    return box_->isVisible() || !you_->isVisibleTo(this) ? box_ : nullptr;
}

QAbstractButton* CallNotesNameField::youButton() const { return you_; }

bool CallNotesNameField::placeholderShown() const { return !draft_->draft().isYou && draft_->draft().name.empty(); }

void CallNotesNameField::refresh() {
    const CallNotesNameDraft& draft = draft_->draft();
    const bool isYou = draft.isYou;
    box_->setVisible(!isYou);
    you_->setVisible(isYou);
    const QString text = QString::fromStdString(draft.name);
    // setText() moves the cursor to the end, so equal text is left alone: typing a second n into
    // "Ana" comes back here through the draft as "Anna", and the cursor keeps its place.
    if (box_->text() != text) box_->setText(text);
    update();
}

void CallNotesNameField::followFocus() {
    // The hasFocus() test breaks the circle in which FocusIn sets the shared value and the value
    // asks for the focus again.
    if (isFocused() && !draft_->draft().isYou && !box_->hasFocus()) box_->setFocus(Qt::OtherFocusReason);
    update();
}

QRectF CallNotesNameField::box() const { return QRectF(rect()).adjusted(reach, reach, -reach, -reach); }

void CallNotesNameField::resizeEvent(QResizeEvent*) {
    // At the hinted 196 by 36 the box is 190 by 30 at (3, 3), and the text area is 170 wide from x
    // = 13. Both children take the same place because refresh() shows one and hides the other.
    const QRect inner = box().adjusted(10, 0, -10, 0).toRect();
    box_->setGeometry(inner);
    you_->setGeometry(inner);
}

void CallNotesNameField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = this->box();
    const bool focused = isFocused();
    if (focused) {
        QColor glow = Theme::running();
        glow.setAlphaF(0.22f);
        QPainterPath ring;
        // The 3-point pen, centred 1.5 points outside the box, covers 0 to 3 points beyond it:
        // exactly the margin that reach keeps.
        ring.addRoundedRect(box.adjusted(-1.5, -1.5, 1.5, 1.5), 10, 10);
        painter.strokePath(ring, QPen(glow, 3));
    }
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    QColor fill(255, 255, 255);
    fill.setAlphaF(0.06f);
    painter.fillPath(shape, fill);
    QColor border = focused ? Theme::running() : QColor(255, 255, 255);
    border.setAlphaF(focused ? 0.75f : 0.1f);
    QPainterPath inner;
    inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    painter.strokePath(inner, QPen(border, 1));
    if (placeholderShown()) {
        painter.setFont(Theme::scaledFont(13));
        painter.setPen(CallsLook::openBox());
        painter.drawText(box.adjusted(10 + box_->textMargins().left() + 2, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(l10n::tr("Name")));
    }
}

}  // namespace corvane

#include "moc_CallNotesNameField.cpp"
