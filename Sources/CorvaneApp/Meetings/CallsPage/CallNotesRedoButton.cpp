/*
 * Draws the capsule that has a call's notes written again, the turning arc shown meanwhile, and
 * the outcome sentence below it. The library holds the redo state: its two change signals run
 * refresh, which gets a state from CallNotesRedoRules and passes it to the capsule and the label.
 * A click only asks the library for the redo, and the look changes when the library signals back.
 * The children are placed by hand in resizeEvent, so heightForWidth has to count the same capsule
 * height and gap.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesRedoButton.hpp"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Measuring, spinner placement and painting share these numbers; a value changed in only one of
// those places would shift the label against the measured width.
constexpr double redoPadX = 11;
constexpr double redoPadY = 6;
constexpr double redoGap = 7;
constexpr double redoSymbolSide = 10.5;
constexpr double redoOutcomeGap = 6;

QColor redoWhite(double alpha) {
    QColor colour(255, 255, 255);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// The capsule itself: the arrow or the spinner, then the label.
class RedoCapsule final : public QAbstractButton {
public:
    explicit RedoCapsule(QWidget* parent) : QAbstractButton(parent) {
        spinner_ = new CallNotesSpinner(10, CallsLook::quietText(), this);
        spinner_->hide();
        setFocusPolicy(Qt::TabFocus);
        Clickable::attach(this);
    }
    // The label's width can change with the state, so the size hint is announced again along with
    // the repaint.
    void set(const QString& label, bool writing) {
        setText(label);
        setAccessibleName(label);
        writing_ = writing;
        spinner_->setVisible(writing);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::scaledFont(12, QFont::Medium));
        // The fixed parts take 2 * 11 + 10.5 + 7 = 39.5, so a label 80 wide gives 119.5, rounded
        // up to 120.
        const double width = 2 * redoPadX + redoSymbolSide + redoGap + metrics.horizontalAdvance(text());
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 2 * redoPadY))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        spinner_->setGeometry(static_cast<int>(redoPadX), static_cast<int>((height() - redoSymbolSide) / 2),
                              static_cast<int>(std::ceil(redoSymbolSide)), static_cast<int>(std::ceil(redoSymbolSide)));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The half-pixel inset keeps the one-wide outline, which is centred on its path, inside
        // the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, redoWhite(0.04));
        painter.setPen(QPen(redoWhite(0.12), 1));
        painter.drawPath(capsule);
        QColor ink = CallsLook::quietText();
        if (!isEnabled()) ink.setAlphaF(0.5f);
        if (!writing_)
            drawSymbol(painter, "arrow.clockwise",
                       QRectF(redoPadX, (height() - redoSymbolSide) / 2, redoSymbolSide, redoSymbolSide), ink);
        const QFont font = Theme::scaledFont(12, QFont::Medium);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(ink);
        // A point given to drawText is the baseline. With height 28, ascent 12 and descent 4 it is
        // 18, so the text spans 6 to 22 and has 6 free on both sides.
        painter.drawText(
            QPointF(redoPadX + redoSymbolSide + redoGap, (height() + metrics.ascent() - metrics.descent()) / 2),
            text());
        if (hasFocus()) {
            painter.setPen(QPen(Theme::running(), 2));
            painter.drawPath(capsule);
        }
    }

private:
    CallNotesSpinner* spinner_;
    bool writing_ = false;
};

}  // namespace

// MARK: spinner

CallNotesSpinner::CallNotesSpinner(double side, QColor colour, QWidget* parent)
    : QWidget(parent), side_(side), colour_(colour) {
    setFixedSize(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side)));
    tick_.setInterval(60);
    connect(&tick_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 60 ms make one turn in about 0.72 seconds; the remainder
        // keeps the angle between 0 and 330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    setAccessibleName(QString::fromStdString(l10n::tr("Working")));
}

QSize CallNotesSpinner::sizeHint() const { return size(); }

// The timer runs only while the arc is shown, so a hidden spinner causes no wakeups or repaints.
// The angle is kept between showings.
void CallNotesSpinner::showEvent(QShowEvent*) { tick_.start(); }
void CallNotesSpinner::hideEvent(QHideEvent*) { tick_.stop(); }

void CallNotesSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double pen = std::max(1.2, side_ / 8);
    painter.setPen(QPen(colour_, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // makes the arc turn clockwise. The span of 270 leaves a quarter open, which makes the turning
    // visible.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

// MARK: redo button

CallNotesRedoButton::CallNotesRedoButton(CallNotesLibrary* library, CallNotesLibrary::Call call, std::string title,
                                         QWidget* parent)
    : QWidget(parent), library_(library), call_(std::move(call)), title_(std::move(title)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    button_ = new RedoCapsule(this);
    button_->setToolTip(QString::fromStdString(l10n::tr("Writes these notes again online.")));
    // library_ is a QPointer and becomes null once the library is destroyed, so a late click does
    // nothing.
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (library_) library_->redo(library_->current(call_));
    });
    outcome_ = new QLabel(this);
    outcome_->setTextFormat(Qt::PlainText);
    outcome_->setWordWrap(true);
    outcome_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    outcome_->setFont(Theme::scaledFont(11));
    QPalette palette = outcome_->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    outcome_->setPalette(palette);
    if (library_) {
        connect(library_, &CallNotesLibrary::redoingChanged, this, &CallNotesRedoButton::refresh);
        connect(library_, &CallNotesLibrary::redoneChanged, this, &CallNotesRedoButton::refresh);
    }
    refresh();
}

CallNotesRedoRules::State CallNotesRedoButton::state() const {
    if (!library_) return {};
    const auto& redone = library_->redone();
    return CallNotesRedoRules::state(library_->redoing(), redone ? std::optional(redone->call) : std::nullopt,
                                     redone ? std::optional(redone->said) : std::nullopt, call_.name());
}

QString CallNotesRedoButton::shownLabel() const { return button_->text(); }

void CallNotesRedoButton::refresh() {
    const auto now = state();
    // The cast holds because the constructor makes button_ a RedoCapsule and nothing here replaces
    // it.
    static_cast<RedoCapsule*>(button_)->set(QString::fromStdString(CallNotesRedoRules::label(now, title_)),
                                            now.writing);
    button_->setEnabled(!now.busy);
    outcome_->setText(now.outcome ? QString::fromStdString(*now.outcome) : QString());
    outcome_->setVisible(now.outcome.has_value());
    updateGeometry();
    // A new label or sentence may leave this widget's own size as it was, and then Qt sends no
    // resize event. The children are therefore placed directly, after the text and visibility they
    // are measured by are set. The handler ignores its event, so null will do.
    resizeEvent(nullptr);
}

int CallNotesRedoButton::heightForWidth(int width) const {
    int height = button_->sizeHint().height();
    // isHidden tells whether the label itself was hidden. isVisible would also be false while a
    // parent is not yet shown, and the sentence's height would be missed.
    if (!outcome_->isHidden()) height += static_cast<int>(redoOutcomeGap) + outcome_->heightForWidth(width);
    return height;
}

QSize CallNotesRedoButton::sizeHint() const {
    const QSize button = button_->sizeHint();
    // The sentence is measured at 300 or more, so a narrow capsule does not make it wrap into a
    // tall column.
    return {button.width(), heightForWidth(std::max(button.width(), 300))};
}

void CallNotesRedoButton::resizeEvent(QResizeEvent*) {
    const QSize button = button_->sizeHint();
    button_->setGeometry(width() - button.width(), 0, button.width(), button.height());
    if (!outcome_->isHidden())
        outcome_->setGeometry(0, button.height() + static_cast<int>(redoOutcomeGap), width(),
                              outcome_->heightForWidth(width()));
}

}  // namespace corvane

#include "moc_CallNotesRedoButton.cpp"
