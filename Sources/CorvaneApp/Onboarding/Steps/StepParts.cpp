/*
 * Supplies the palettes, fonts, small painted widgets and layout helpers from which the step
 * bodies are put together. The widgets take their colours at construction and paint themselves, so
 * a change of palette needs new widgets. StepText measures and paints with the same line breaking,
 * which keeps the height it asks for equal to what it draws. A body that rebuilds itself calls
 * clearLayout, adds its new parts and then calls showRebuilt; the last step relies on clearLayout
 * having hidden the old widgets explicitly.
 */
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with a factor
// of 0.6 ends at 0.3.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * alpha));
    return colour;
}

}  // namespace

StepPalette StepPalette::panel() {
    return {Theme::textPrimary(), Theme::textSecondary(), Theme::textTertiary(), Theme::textPrimary(),
            Theme::done(),        Theme::needs(),         Theme::rowFill(),      Theme::rowStroke()};
}

// Without a view the application's palette supplies the highlight. The colours are a copy, so a
// later palette change does not reach them.
StepPalette StepPalette::window(const QWidget* view) {
    // The setup window is drawn on the island's dark ground, so its texts take the island's text
    // colours; the accent is the desktop's own highlight.
    QPalette palette = view ? view->palette() : QApplication::palette();
    QColor text = Theme::textPrimary();
    return {text,
            Theme::textSecondary(),
            Theme::textTertiary(),
            palette.color(QPalette::Highlight),
            QColor(52, 199, 89),
            QColor(255, 149, 0),
            withAlpha(text, 0.07),
            withAlpha(text, 0.3)};
}

QFont stepFont(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Halves round away from zero, so 11.5 gives 12 pixels. The floor of 1 is there because Qt
    // refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

StepText::StepText(const QString& text, QFont font, QColor colour, Lines lines, QWidget* parent)
    : QWidget(parent), text_(text), colour_(std::move(colour)), lines_(lines) {
    setFont(font);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth when the policy carries this flag, so without it a wrapping text
    // would keep the height of its hint however narrow it became.
    if (lines_ != Lines::one) policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int StepText::lineLimit() const {
    switch (lines_) {
        case Lines::one:
            return 1;
        case Lines::two:
            return 2;
        case Lines::wrap:
            break;
    }
    // Wrapping text has no real limit; the number just has to exceed the lines a step's text can
    // reach, so that clamping and painting can treat all three kinds alike.
    return 1000;
}

QSize StepText::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text_);
    // Caps the preferred width so that a long sentence asks for several lines rather than one very
    // wide one. A layout may still give it more than 420.
    if (lines_ != Lines::one) width = std::min(width, 420.0);
    // The height at the width given, not at the text's width cut down to whole points: a text
    // laid out a fraction narrower than itself wraps, and the hint would ask for a line too many.
    const int hinted = static_cast<int>(std::ceil(width)) + 1;
    return {hinted, lines_ == Lines::one ? static_cast<int>(std::ceil(metrics.height())) : heightForWidth(hinted)};
}

QSize StepText::minimumSizeHint() const {
    QFontMetricsF metrics(font());
    // A single line may shrink to nothing because painting cuts it with an ellipsis. Wrapping text
    // keeps 40 pixels, below which it would break into a tall column of fragments.
    return {lines_ == Lines::one ? 0 : 40, static_cast<int>(std::ceil(metrics.height()))};
}

// Lays the text out at the given width and counts the lines without drawing them. The wrap mode
// must stay the same as in paintEvent, or the height reserved would not fit the lines painted.
int StepText::heightForWidth(int width) const {
    QFontMetricsF metrics(font());
    if (lines_ == Lines::one || width <= 0) return static_cast<int>(std::ceil(metrics.height()));
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // At least one line is counted, and at most the limit: with Lines::two, a text that breaks
    // into five lines asks for the height of two.
    lines = std::clamp(lines, 1, lineLimit());
    return static_cast<int>(std::ceil(metrics.lineSpacing() * lines));
}

void StepText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour_);
    painter.setFont(font());
    QFontMetricsF metrics(font());
    if (lines_ == Lines::one) {
        QString shown = metrics.elidedText(text_, Qt::ElideRight, width());
        painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), shown);
        return;
    }
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment_);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int count = 0;
    std::vector<QTextLine> lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += metrics.lineSpacing();
        lines.push_back(line);
        ++count;
    }
    layout.endLayout();
    int limit = lineLimit();
    for (int i = 0; i < count && i < limit; ++i) {
        // On the last line allowed, with more text to come, the rest of the whole text is taken
        // from this line's start and cut to the width. With a limit of 2 and 3 lines laid out,
        // that is the line at i = 1; the line's own break is ignored so that the ellipsis falls at
        // the edge.
        if (i == limit - 1 && count > limit) {
            QString rest = text_.mid(lines[static_cast<std::size_t>(i)].textStart());
            QString shown = metrics.elidedText(rest, Qt::ElideRight, width());
            // Drawing at a point places the baseline there, so the ascent is added to the line's
            // top.
            painter.drawText(QPointF(0, lines[static_cast<std::size_t>(i)].y() + metrics.ascent()), shown);
        } else {
            lines[static_cast<std::size_t>(i)].draw(&painter, QPointF(0, 0));
        }
    }
}

StepSymbol::StepSymbol(std::string name, double size, QColor colour, QSize frame, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), colour_(std::move(colour)) {
    setFixedSize(frame);
}

void StepSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF square(0, 0, size_, size_);
    square.moveCenter(QRectF(rect()).center());
    drawSymbol(painter, name_, square, colour_);
}

StepPlate::StepPlate(double radius, QColor fill, std::optional<QColor> stroke, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)), stroke_(std::move(stroke)) {}

void StepPlate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel centres the one-pixel outline on whole pixels and keeps it within
    // the widget, where it would otherwise be half clipped.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(stroke_ ? QPen(*stroke_, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill_);
    painter.drawRoundedRect(box, radius_, radius_);
}

StepSwitch::StepSwitch(Size size, QColor accent, QWidget* parent)
    : QAbstractButton(parent), size_(size), accent_(std::move(accent)) {
    // Being checkable, the button flips its state before it emits clicked, so handlers already see
    // the new value.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize StepSwitch::sizeHint() const {
    switch (size_) {
        case Size::mini:
            return {26, 15};
        case Size::small:
            return {32, 18};
        case Size::regular:
            break;
    }
    return {38, 22};
}

void StepSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? accent_ : QColor(128, 128, 128, 110));
    painter.drawRoundedRect(track, radius, radius);
    // The knob leaves 1.5 pixels around it. At the regular size of 38 by 22 the track is 37 by 21
    // and the knob 18 wide, with its left edge at 2 when off and at 18 when on.
    double knob = track.height() - 3;
    double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

StepChip::StepChip(const QString& title, double textScale, QWidget* parent)
    : QAbstractButton(parent), textScale_(textScale) {
    setText(title);
    setAccessibleName(title);
    setFont(stepFont(11 * textScale_, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StepChip::sizeHint() const {
    QFontMetricsF metrics(font());
    // The additions are padding, 9 pixels at each side and 4 above and below; the fixed size
    // policy makes this hint the chip's actual size in a layout.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 18,
            static_cast<int>(std::ceil(metrics.height())) + 8};
}

void StepChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, static_cast<int>(0.14 * 255)), 1));
    // The plate brightens while pressed. The alphas are cut to whole numbers: 0.10 gives 25 and
    // 0.16 gives 40.
    painter.setBrush(QColor(255, 255, 255, static_cast<int>((isDown() ? 0.16 : 0.10) * 255)));
    painter.drawRoundedRect(box, 9, 9);
    painter.setPen(Theme::textPrimary());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

StepLink::StepLink(const QString& title, QFont font, QColor colour, QWidget* parent)
    : QAbstractButton(parent), font_(std::move(font)), colour_(std::move(colour)) {
    setText(title);
    setAccessibleName(title);
    setFont(font_);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StepLink::sizeHint() const {
    QFontMetricsF metrics(font_);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2,
            static_cast<int>(std::ceil(metrics.height())) + 2};
}

void StepLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(isDown() ? withAlpha(colour_, 0.6) : colour_);
    painter.setFont(font_);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void clearLayout(QLayout* layout) {
    // takeAt hands the item over, so it must be deleted here. Widgets are hidden at once, since
    // they stay alive until the event loop deletes them and would otherwise still show beside
    // their successors.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // A nested layout is its own item: its contents are cleared first, then the delete
            // below frees the layout itself.
            clearLayout(inner);
        }
        delete item;
    }
}

StepPanelRow stepPanelRow(const StepPalette& colours, const char* symbol, const std::string& name, QWidget* parent) {
    StepPanelRow row;
    row.plate = new StepPlate(10, colours.plate, colours.stroke, parent);
    row.plate->setObjectName(QString::fromStdString(name));
    row.line = new QHBoxLayout(row.plate);
    row.line->setContentsMargins(9, 7, 9, 7);
    row.line->setSpacing(9);
    row.line->addWidget(new StepSymbol(symbol, 12, colours.secondary, QSize(16, 16), row.plate), 0, Qt::AlignVCenter);
    row.texts = new QVBoxLayout;
    row.texts->setSpacing(1);
    // Adding the column gives it the line as parent, so the plate owns the whole row and deleting
    // the plate frees it.
    row.line->addLayout(row.texts, 1);
    row.line->addSpacing(6);
    return row;
}

void showRebuilt(QWidget* body) {
    // A hidden body needs nothing, because Qt shows its children along with it.
    if (!body->isVisible()) return;
    for (QWidget* child : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The attribute is set once show() or hide() has been called on a widget. Skipping those
        // leaves hidden the old widgets that clearLayout is still waiting to delete, as well as
        // parts a body hid on purpose.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide)) child->show();
    }
    body->updateGeometry();
}

}  // namespace corvane

#include "moc_StepParts.cpp"
