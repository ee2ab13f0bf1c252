/*
 * Paints and sizes the small controls of the settings look, with fonts and most colours taken from
 * Theme at each use. Sizes are computed from the same font and padding that painting uses, so a
 * change to one side must be made on the other. The chip's drawing and measuring are static
 * functions, which lets the pop-up menu share them without holding a chip. Text setters store the
 * text first, then ask for a new layout and a repaint. The menu, button and slider get their
 * keyboard focus handling from LookFocus, while the painted texts are marked for screen readers
 * instead.
 */
#include "CorvaneApp/Settings/Look/LookControls.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QSlider>
#include <QTextLayout>
#include <cmath>

#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr double kChipArrowSize = 8;
constexpr int kChipArrowGap = 4;

QFont chipFont() { return Theme::scaledFont(11.5, QFont::Medium); }

// A pop-up menu as a screen reader knows one: a combo box named by its row, whose value is the
// choice it shows, pressed to open its list.
class LookMenuAccessible final : public QAccessibleWidget {
public:
    explicit LookMenuAccessible(LookMenu* menu) : QAccessibleWidget(menu, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return static_cast<LookMenu*>(widget())->value();
        // The bridge to AT-SPI carries no value text for a combo box: the choice goes in its
        // description, where none was given.
        if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return static_cast<LookMenu*>(widget())->value();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    // Press and show-menu both open the list; other actions, such as moving the focus, stay with
    // the base class.
    void doAction(const QString& action) override {
        if (action == pressAction() || action == showMenuAction()) {
            static_cast<LookMenu*>(widget())->showMenu();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// Qt calls this with a class name and takes null as "not mine". The match is on the full name with
// its namespace, so renaming the class or namespace without changing the string would silently
// lose LookMenuAccessible.
QAccessibleInterface* lookAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("corvane::LookMenu") && object && object->isWidgetType())
        return new LookMenuAccessible(static_cast<LookMenu*>(object));
    return nullptr;
}

}  // namespace

LookChip::LookChip(const QString& text, bool showsArrows, QWidget* parent)
    : QWidget(parent), text_(text), showsArrows_(showsArrows) {
    // A fixed policy holds the chip at its size hint, so a longer text makes it wider only after
    // updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LookChip::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

QSize LookChip::measure(const QString& text, bool showsArrows) {
    QFontMetrics metrics(chipFont());
    // The 16 and the 6 below are twice the insets of 8 and 3 used by draw(). A text 40 wide and 14
    // high gives 56 × 20, or 68 × 20 with arrows (4 for the gap, 8 for the symbol).
    int width = metrics.horizontalAdvance(text) + 16;
    if (showsArrows) width += kChipArrowGap + int(kChipArrowSize);
    return {width, metrics.height() + 6};
}

QSize LookChip::sizeHint() const { return measure(text_, showsArrows_); }

void LookChip::draw(QPainter& painter, const QRectF& box, const QString& text, bool showsArrows) {
    // Saved and restored because callers may go on painting with the same painter, as the shortcut
    // chip does for its border.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::chipFill());
    painter.drawRoundedRect(box, 7, 7);
    painter.setFont(chipFont());
    painter.setPen(Theme::textPrimary());
    QRectF inner = box.adjusted(8, 3, -8, -3);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (showsArrows) {
        // The symbol's box is 2 larger than the room measured for it and runs into the right
        // padding. In a 68 × 20 chip the inner edge is at 60, so the box covers 52 to 62 across
        // and 5 to 15 down.
        QRectF arrows(inner.right() - kChipArrowSize, box.center().y() - kChipArrowSize / 2 - 1, kChipArrowSize + 2,
                      kChipArrowSize + 2);
        drawSymbol(painter, "chevron.up.chevron.down", arrows, Theme::textTertiary());
    }
    painter.restore();
}

void LookChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    draw(painter, QRectF(rect()), text_, showsArrows_);
}

LookMenu::LookMenu(const QString& value, QWidget* parent) : QToolButton(parent) {
    // A function-local static runs its initializer once, so the factory is installed with the
    // first menu and not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(lookAccessible);
        return true;
    }();
    (void)factoryInstalled;
    setText(value);
    setPopupMode(QToolButton::InstantPopup);
    setMenu(new QMenu(this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    LookFocus::attach(this, 7);
    Clickable::attach(this);
}

// The checked flag sets only the mark on the action. The chip's text comes from the constructor or
// setValue(), so the caller has to keep the two in step.
QAction* LookMenu::addChoice(const QString& title, bool checked) {
    QAction* action = menu()->addAction(title);
    action->setCheckable(true);
    action->setChecked(checked);
    // One choice is checked at a time, as in a picker.
    connect(action, &QAction::triggered, this, [this, action, title] {
        // Triggering a checkable action flips its own mark, so picking the current choice again
        // would leave nothing checked; the loop also sets the mark on the chosen one.
        for (QAction* other : menu()->actions()) other->setChecked(other == action);
        setValue(title);
    });
    return action;
}

// Changes the text only and leaves the check marks as they are. The text is set before the events
// go out, so a screen reader that asks in response gets the new choice. Two events are sent
// because LookMenuAccessible can offer the choice both as value and as description.
void LookMenu::setValue(const QString& value) {
    setText(value);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, value);
        QAccessible::updateAccessibility(&changed);
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
    }
    updateGeometry();
    update();
}

QSize LookMenu::sizeHint() const { return LookChip::measure(text(), true); }

void LookMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    LookChip::draw(painter, QRectF(rect()), text(), true);
}

void LookMenu::changeEvent(QEvent* event) {
    // paintEvent() draws the same in either state, so the disabled look depends on this call.
    if (event->type() == QEvent::EnabledChange) applyLookOpacity(this);
    QToolButton::changeEvent(event);
}

LookButton::LookButton(const QString& title, Style style, QWidget* parent) : QAbstractButton(parent), style_(style) {
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    LookFocus::attach(this, style_.large ? 10 : 8);
    Clickable::attach(this);
    if (style_.isDefault) {
        // Return and the keypad's Enter are separate keys in Qt, so each needs its own shortcut.
        for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] {
                if (isEnabled() && isVisible()) click();
            });
        }
    }
}

QFont LookButton::labelFont() const { return Theme::scaledFont(style_.large ? 13 : 11.5, QFont::DemiBold); }

// The padding is added on both sides: a label measured at 50 × 14 gives 70 × 22, or 78 × 28 with
// the large padding.
QSize LookButton::sizeHint() const {
    QFontMetrics metrics(labelFont());
    int padX = style_.large ? 14 : 10;
    int padY = style_.large ? 7 : 4;
    return {metrics.horizontalAdvance(text()) + 2 * padX, metrics.height() + 2 * padY};
}

void LookButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double radius = style_.large ? 10 : 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(style_.prominent ? Theme::textPrimary() : QColor::fromRgbF(1, 1, 1, 0.1f));
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setFont(labelFont());
    painter.setPen(style_.prominent ? Theme::pill() : Theme::textPrimary());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void LookButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) applyLookOpacity(this);
    QAbstractButton::changeEvent(event);
}

LookValue::LookValue(const QString& text, bool monospaced, QWidget* parent)
    : QWidget(parent), text_(text), monospaced_(monospaced) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A painted value is read as the label it looks like, the value itself its name.
    AccessibleText::mark(this);
    setAccessibleName(text_);
}

void LookValue::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

QFont LookValue::valueFont() const { return monospaced_ ? Theme::scaledMonospacedFont(11.5) : Theme::scaledFont(11.5); }

QStringList LookValue::shownLines() const { return linesFor(width()); }

// Wraps for the width the layout proposes rather than the current one, and counts one or two
// lines, never none.
int LookValue::heightForWidth(int width) const {
    return int(linesFor(width).size()) * QFontMetrics(valueFont()).height();
}

QStringList LookValue::linesFor(int width) const {
    QFontMetrics metrics(valueFont());
    // Keeps the width positive for a widget that has not been laid out yet.
    int available = std::max(1, width);
    if (metrics.horizontalAdvance(text_) <= available) return {text_};
    // Two lines: the first takes what fits, the second keeps the end with an ellipsis in the
    // middle of what is left.
    QTextLayout layout(text_, valueFont());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // The break falls at a word boundary. In "alpha beta gamma" a break after "alpha " makes cut
    // 6: the first line is "alpha" without its trailing space and the rest is "beta gamma".
    first.setLineWidth(available);
    layout.endLayout();
    int cut = first.textLength();
    // The text is known to be too wide here, so a line that claims all of it found no place to
    // break. One elided line is shown instead.
    if (cut <= 0 || cut >= text_.size()) return {metrics.elidedText(text_, Qt::ElideMiddle, available)};
    QString rest = text_.mid(cut);
    return {text_.left(cut).trimmed(), metrics.elidedText(rest, Qt::ElideMiddle, available)};
}

// Asks for a single line of at most 280, leaving a second line to heightForWidth(). A text 400
// wide hints at 280 and can shrink to 80; one 50 wide gives 51 for both.
QSize LookValue::sizeHint() const {
    QFontMetrics metrics(valueFont());
    return {std::min(metrics.horizontalAdvance(text_) + 1, 280), metrics.height()};
}

QSize LookValue::minimumSizeHint() const {
    QFontMetrics metrics(valueFont());
    return {std::min(metrics.horizontalAdvance(text_) + 1, 80), metrics.height()};
}

void LookValue::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(valueFont());
    painter.setPen(Theme::textSecondary());
    QStringList lines = shownLines();
    QFontMetrics metrics(valueFont());
    // Centres the block of lines: two lines of 14 in a height of 40 start at 6 and 20.
    int y = (height() - int(lines.size()) * metrics.height()) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(0, y, width(), metrics.height()), Qt::AlignRight | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

// The QSlider holds whole step numbers and the real value is derived from them. A step of zero or
// less is replaced by 1, which keeps the divisions below valid.
LookSlider::LookSlider(double value, double minimum, double maximum, double step, const QString& label, QWidget* parent)
    : QWidget(parent), minimum_(minimum), step_(step > 0 ? step : 1) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setFixedWidth(170);
    // From 0.5 to 2 in steps of 0.25 the range is 0 to 6, and 1.25 sits at 3, which value() turns
    // back into 0.5 + 3 × 0.25. Rounding absorbs floating-point error and moves a value between
    // steps to the nearest one.
    slider_->setRange(0, int(std::lround((maximum - minimum) / step_)));
    slider_->setValue(int(std::lround((value - minimum) / step_)));
    // Tab reaches it and the arrow keys move it a step (Page Up and Down ten).
    LookFocus::attach(slider_, 4);
    slider_->setPageStep(10);
    QPalette palette = slider_->palette();
    // LookFocus takes its ring colour from this same palette role, so changing it here changes the
    // slider's focus ring too.
    palette.setColor(QPalette::Highlight, Theme::textSecondary());
    slider_->setPalette(palette);
    row->addWidget(slider_);
    label_ = new LookText(label, 11.5, QFont::Normal, Theme::textSecondary(), this);
    label_->setFixedWidth(42);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label_);
    // Passes on the value in the caller's units, not the step number.
    connect(slider_, &QSlider::valueChanged, this, [this](int) { emit valueChanged(this->value()); });
}

double LookSlider::value() const { return minimum_ + slider_->value() * step_; }

// Signals are blocked, so setting the value from code does not emit valueChanged and cannot loop
// back to the page. The label does not follow by itself; the caller updates it with setLabel().
void LookSlider::setValue(double value) {
    QSignalBlocker block(slider_);
    slider_->setValue(int(std::lround((value - minimum_) / step_)));
}

void LookSlider::setLabel(const QString& label) { label_->setText(label); }

LookStatus::LookStatus(bool ok, const QString& text, QWidget* parent) : QWidget(parent), ok_(ok), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The painted words are what a screen reader reads: a label, named by them.
    AccessibleText::mark(this);
    setAccessibleName(text_);
}

QColor LookStatus::dotColour() const { return ok_ ? Theme::on() : Theme::needs(); }

QSize LookStatus::sizeHint() const {
    QFontMetrics metrics(Theme::scaledFont(11.5));
    // Dot, gap, text and one spare pixel: a text 100 wide gives 113. The 7 + 5 is the 12 at which
    // paintEvent() starts the text.
    return {7 + 5 + metrics.horizontalAdvance(text_) + 1, std::max(7, metrics.height())};
}

void LookStatus::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour());
    painter.drawEllipse(QRectF(0, (height() - 7) / 2.0, 7, 7));
    painter.setFont(Theme::scaledFont(11.5));
    painter.setPen(Theme::textSecondary());
    painter.drawText(QRect(12, 0, width() - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace corvane

#include "moc_LookControls.cpp"
