/*
 * Shows a one-line prompt bar whose text goes to the model, which opens a terminal with it, and a
 * card that reports a terminal problem until it is dismissed. In label mode the bar creates
 * neither field nor send button, and the methods test for them. Return and the button both lead to
 * send, and each change of the text swaps hint and button. The event filter follows the field's
 * focus and also paints the plate, whose edge colour depends on focused_.
 */
#include "CorvaneApp/SessionCards/QuickPromptView.hpp"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/AgentMarks.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }

// The coral round arrow that sends the prompt.
class SendButton final : public QAbstractButton {
public:
    explicit SendButton(QWidget* parent) : QAbstractButton(parent) {
        setAccessibleName(qs(l10n::tr("Send")));
        setFixedSize(22, 22);
        // A click on the button leaves the keyboard in the field, and Tab passes the button by.
        setFocusPolicy(Qt::NoFocus);
        Clickable::attach(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // 17 times 1.25 is 21.25, which leaves 0.375 free on each side of the 22 square.
        const double side = 17 * 1.25;
        drawSymbol(painter, "arrow.up.circle.fill", QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                   Theme::claudeCoral(this));
    }
};

// The Claude mark at 14 pt.
class MarkView final : public QWidget {
public:
    explicit MarkView(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintClaudeMark(painter, QRectF(rect()), this);
    }
};
}  // namespace

QString QuickPromptBar::placeholder() {
    // Translated on the first call and kept for the rest of the run.
    static const QString text = qs(l10n::tr("Ask Claude to…"));
    return text;
}

QuickPromptBar::QuickPromptBar(AppModel& model, bool drawsAsLabel, QWidget* parent)
    : QWidget(parent), model_(model), drawsAsLabel_(drawsAsLabel) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 6, 12, 0);
    auto* plate = new QWidget(this);
    plate->setObjectName(QStringLiteral("plate"));
    plate->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    outer->addWidget(plate);
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    row->addWidget(new MarkView(plate), 0, Qt::AlignVCenter);
    const QFont font = Theme::scaledFont(13, QFont::Normal);
    if (drawsAsLabel_) {
        auto* label = new InkLabel(
            placeholder(), font, [](const QWidget* v) { return Theme::textTertiary(v); }, plate);
        label->setObjectName(QStringLiteral("placeholder"));
        row->addWidget(label, 1, Qt::AlignVCenter);
    } else {
        field_ = new QLineEdit(plate);
        field_->setObjectName(QStringLiteral("prompt"));
        field_->setFrame(false);
        field_->setFont(font);
        field_->setPlaceholderText(placeholder());
        field_->setAccessibleName(placeholder());
        // A click or Tab puts the keyboard here; the bar never takes it by itself.
        field_->setFocusPolicy(Qt::StrongFocus);
        // Turns off the ring macOS would draw round the field alone; the bar shows focus on its
        // plate instead.
        field_->setAttribute(Qt::WA_MacShowFocusRect, false);
        // The field has to be see-through, or it would cover the plate painted behind it.
        field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
        // Starts from the field's own palette, so the roles not set here keep their colours.
        QPalette palette = field_->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
        palette.setColor(QPalette::Highlight, Theme::claudeCoral(this));
        field_->setPalette(palette);
        field_->installEventFilter(this);
        connect(field_, &QLineEdit::returnPressed, this, [this] { send(); });
        // This signal also comes for setText, so the send button follows text set by code as well
        // as typing.
        connect(field_, &QLineEdit::textChanged, this, [this] { refreshTrailing(); });
        row->addWidget(field_, 1, Qt::AlignVCenter);
        send_ = new SendButton(plate);
        send_->setObjectName(QStringLiteral("send"));
        connect(send_, &QAbstractButton::clicked, this, [this] { send(); });
        row->addWidget(send_, 0, Qt::AlignVCenter);
    }
    hint_ = new InkLabel(
        qs(l10n::tr("new terminal")), Theme::scaledFont(10.5, QFont::Medium),
        [](const QWidget* v) { return Theme::textTertiary(v); }, plate);
    hint_->setObjectName(QStringLiteral("hint"));
    row->addWidget(hint_, 0, Qt::AlignVCenter);
    setPlainToolTip(this, qs(l10n::tr("Opens a new terminal with Claude Code, and hands it your prompt.")));
    // The plate is a plain QWidget with no painting of its own; through this filter the bar paints
    // it in eventFilter.
    plate->installEventFilter(this);
    // Sets the first state: with no text yet, the hint shows and the button is hidden.
    refreshTrailing();
}

// Label mode has no field and yields an empty text, so refreshTrailing keeps the hint visible
// there.
QString QuickPromptBar::text() const { return field_ ? field_->text() : QString(); }

void QuickPromptBar::setText(const QString& text) {
    if (field_) field_->setText(text);
}

// Hint and button share the end of the row, one at a time. Spaces count as typed text, since
// nothing is trimmed.
void QuickPromptBar::refreshTrailing() {
    const bool typed = !text().isEmpty();
    if (send_) send_->setVisible(typed);
    hint_->setVisible(!typed);
}

void QuickPromptBar::send() {
    // The copy is both what is sent and what the field is compared with when the answer comes. It
    // is passed on as it stands, blank or not.
    const QString prompt = text();
    // Let go of the keyboard now, whatever the terminal does.
    if (field_ && field_->hasFocus()) field_->clearFocus();
    if (focused_) {
        focused_ = false;
        if (holdKeyboard_) holdKeyboard_(false);
        update();
    }
    // The answer may come after the bar is gone, hence the guarded pointer. If "fix tests" was
    // sent and the field now reads "fix tests now", the two differ and the field is left alone.
    QPointer<QuickPromptBar> self(this);
    model_.submitQuickPrompt(prompt.toStdString(), [self, prompt](bool opened) {
        // Text typed while the terminal opened stays; a failed prompt stays to be sent again.
        if (self && opened && self->text() == prompt) self->setText(QString());
    });
}

bool QuickPromptBar::eventFilter(QObject* watched, QEvent* event) {
    // This case has to stand before the general FocusIn case, which would otherwise accept the
    // focus. Here focused_ stays false, so the FocusOut that follows changes nothing either.
    if (watched == field_ && event->type() == QEvent::FocusIn && !focused_ &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        // A window made active hands its first stop the keyboard; the bar never takes it that way,
        // only from a click or Tab.
        QPointer<QLineEdit> field = field_;
        // The filter runs before the field has handled its FocusIn, so the focus is dropped on a
        // later turn. By then the field may be deleted or have lost the focus, and both are
        // checked.
        QMetaObject::invokeMethod(
            field_,
            [field] {
                if (field && field->hasFocus()) field->clearFocus();
            },
            Qt::QueuedConnection);
    } else if (watched == field_ && event->type() == QEvent::FocusIn && !focused_) {
        focused_ = true;
        if (holdKeyboard_) holdKeyboard_(true);
        update();
        if (QWidget* plate = field_->parentWidget()) plate->update();
    } else if (watched == field_ && event->type() == QEvent::FocusOut && focused_) {
        focused_ = false;
        update();
        // Matched by object name, so the name given in the constructor must stay the same.
        if (QWidget* plate = field_->parentWidget()) plate->update();
    } else if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("plate")) {
        auto* plate = static_cast<QWidget*>(watched);
        QPainter painter(plate);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(plate->rect()), 14, 14);
        painter.fillPath(shape, Theme::rowFill(plate));
        // The line runs 0.5 inside the edge, with radius 14 - 0.5 = 13.5. The focus ring below
        // sits 3 inside with radius 14 - 3 = 11, so all the corners run parallel.
        QPainterPath inner;
        inner.addRoundedRect(QRectF(plate->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
        const QColor stroke = focused_ ? withAlpha(Theme::claudeCoral(plate), 0.5) : Theme::rowStroke(plate);
        painter.strokePath(inner, QPen(stroke, 1));
        // Tab brought the keyboard: the island's ring round the whole bar, as round its buttons.
        if (field_ && FocusRing::shows(field_))
            FocusRing::draw(painter, QRectF(plate->rect()).adjusted(3, 3, -3, -3), 11, plate);
        // Returning false lets the plate's normal paint event go on; it adds nothing, and the
        // children are drawn on top afterwards.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// The bar itself has nothing to draw; what is seen behind the row is the plate.
void QuickPromptBar::paintEvent(QPaintEvent*) {}

TerminalTroubleCard::TerminalTroubleCard(AppModel& model, TerminalTrouble trouble, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ProblemCard::Fields fields;
    fields.icon = "terminal";
    // The sentence is taken once, so another trouble needs a new card.
    fields.sentence = trouble.sentence();
    fields.tone = ProblemCard::Tone::stopped;
    fields.button = l10n::tr("Dismiss");
    // The action keeps a pointer to the model, which therefore has to outlive the card. Dismissing
    // only clears the trouble in the model; the card does not remove itself.
    AppModel* owner = &model;
    fields.action = [owner] { owner->setTerminalTrouble(std::nullopt); };
    card_ = new ProblemCard(std::move(fields), this);
    layout->addWidget(card_);
}

}  // namespace corvane

#include "moc_QuickPromptView.cpp"
