/*
 * Draws and lays out the pieces of the Calls card: its capsule buttons, the to-do chip, the call
 * rows, the box holding a day's rows, and the row for a recording being read. Nearly everything is
 * painted by hand, so the numbers in each size hint have to agree with the offsets in the matching
 * paint code. A call row reports the pointer to its day box, which keeps the one hovered folder
 * and hands the state back to its rows. A new reading enters through setReading(), which updates
 * the bar, the stop button and the spoken texts before repainting. Presses leave through the
 * callbacks given at construction.
 */
#include "CorvaneApp/Meetings/CallsTab/CallsTabViews.hpp"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
QString localized(const char* english) { return qs(l10n::tr(english)); }

// Multiplies the colour's own alpha instead of replacing it, so a colour that is already half
// transparent at 0.5 becomes 0.1 for an `a` of 0.2.
QColor alpha(QColor colour, double a) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * a));
    return colour;
}

QColor whiteAt(double a) { return alpha(QColor(255, 255, 255), a); }

double advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// Draws `text` from `x` on the line centred at `midY`; answers its width.
double drawRun(QPainter& painter, const QFont& font, const QColor& colour, double x, double midY, const QString& text,
               bool equalDigits = false) {
    // Centres the font's ascent and descent on `midY`. With ascent 11, descent 3 and `midY` 13,
    // the baseline falls at 17, and the text spans 6 to 20.
    const QFontMetricsF metrics(font);
    const QPointF origin(x, midY + (metrics.ascent() - metrics.descent()) / 2);
    painter.setFont(font);
    painter.setPen(colour);
    // The width answered must be measured the way the text was drawn, since callers start the next
    // run or symbol right after it.
    if (equalDigits) {
        drawEqualDigits(painter, font, origin, text);
        return equalDigitsWidth(font, text);
    }
    painter.drawText(origin, text);
    return metrics.horizontalAdvance(text);
}

constexpr double kCapsuleHeight = 26;

// Measuring and painting both take their fonts from these functions; a size changed in only one of
// the two places would cut the text or leave a gap.
QFont capsuleFont() { return Theme::scaledFont(11.5, QFont::DemiBold); }
QFont allCallsFont() { return Theme::scaledFont(11.5, QFont::Medium); }
QFont titleFont() { return Theme::scaledFont(13, QFont::DemiBold); }
QFont sublineFont() { return Theme::scaledFont(11, QFont::Medium); }
QFont chipFont() { return Theme::scaledFont(10.5, QFont::DemiBold); }

const QString kSeparator = QStringLiteral("  \u00b7  ");

}  // namespace

// --- capsule buttons

CallsCapsuleButton::CallsCapsuleButton(std::string symbol, const QString& label, std::function<void()> action,
                                       QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), action_(std::move(action)), hover_(new HoverFade(this)) {
    // The label is kept as the button's own text, which sizeHint() and paintEvent() read back
    // through text().
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(static_cast<int>(kCapsuleHeight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Clickable::attach(this);
    // acceptsPress() is asked at each click, not once here, so the answer may change during the
    // button's life. An empty action makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (acceptsPress() && action_) action_();
    });
}

bool CallsCapsuleButton::hovered() const { return hover_->hovered(); }
double CallsCapsuleButton::hoverAmount() const { return hover_->amount(); }

QSize CallsCapsuleButton::sizeHint() const {
    // Left margin 10, symbol 11, gap 6, label, right margin 12. A label 80.3 wide gives 119.3,
    // rounded up to 120 so its last letter has room.
    return {static_cast<int>(std::ceil(10 + 11 + 6 + advance(capsuleFont(), text()) + 12)),
            static_cast<int>(kCapsuleHeight)};
}

void CallsCapsuleButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hover_->setHovered(true);
}

void CallsCapsuleButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_->setHovered(false);
}

void CallsCapsuleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Set before anything is drawn, so the fill, border, symbol and label are all dimmed together.
    painter.setOpacity(opacity());
    const QRectF box(rect());
    const double r = box.height() / 2;
    painter.setPen(Qt::NoPen);
    // fill(), border() and ink() come from the concrete button; this method holds only the shared
    // shape and layout.
    painter.setBrush(fill(hoverAmount()));
    painter.drawRoundedRect(box, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border(), 1));
    // A pen 1 wide is centred on its path, so the path is moved in by 0.5 to keep the whole stroke
    // inside the widget. The radius shrinks equally: at height 26 it goes from 13 to 12.5.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    const double midY = box.height() / 2;
    drawSymbol(painter, symbol_, QRectF(10, midY - 5.5, 11, 11), ink());
    drawRun(painter, capsuleFont(), ink(), 10 + 11 + 6, midY, text());
    if (hasFocus()) paintCallFocusRing(painter, box, r, this);
}

CallsTakeNotesButton::CallsTakeNotesButton(const QString& title, std::function<void()> action, QWidget* parent)
    : CallsCapsuleButton("mic.fill", title, std::move(action), parent) {}

QColor CallsTakeNotesButton::ink() const { return CallsLook::takeText(this); }
// The fill's alpha factor runs from 0.18 at rest to 0.26 at full hover.
QColor CallsTakeNotesButton::fill(double hover) const { return alpha(Theme::running(), 0.18 + 0.08 * hover); }
QColor CallsTakeNotesButton::border() const { return alpha(Theme::running(), 0.3); }

CallsAddRecordingButton::CallsAddRecordingButton(bool busy, std::function<void()> action, QWidget* parent)
    : CallsCapsuleButton("waveform.badge.plus", localized("Add recording"), std::move(action), parent), busy_(busy) {
    // The tooltip is the place where a busy button explains why another recording can't be added
    // now.
    setToolTip(busy_ ? localized("Corvane reads one recording at a time")
                     : localized("Get notes from a recording you already have, like a voice memo"));
}

QColor CallsAddRecordingButton::ink() const { return CallsLook::quietText(); }
// While busy the fill stays at 0.06 whatever the hover, so the button doesn't seem to answer the
// pointer; otherwise it rises to 0.10.
QColor CallsAddRecordingButton::fill(double hover) const { return whiteAt(busy_ ? 0.06 : 0.06 + 0.04 * hover); }
QColor CallsAddRecordingButton::border() const { return whiteAt(0.12); }

CallsAllCallsButton::CallsAllCallsButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), hover_(new HoverFade(this)) {
    setText(qs(CallsCard::allCalls()));
    setAccessibleName(text());
    setToolTip(localized("Open the notes of every call"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(static_cast<int>(kCapsuleHeight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Clickable::attach(this);
    // The action lives in the connection's closure rather than in a member, and goes away with the
    // button.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

bool CallsAllCallsButton::hovered() const { return hover_->hovered(); }

QSize CallsAllCallsButton::sizeHint() const {
    // Left margin 8, label, gap 4, chevron 8, right margin 6: a label 50 wide needs 76.
    return {static_cast<int>(std::ceil(8 + advance(allCallsFont(), text()) + 4 + 8 + 6)),
            static_cast<int>(kCapsuleHeight)};
}

void CallsAllCallsButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hover_->setHovered(true);
}

void CallsAllCallsButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_->setHovered(false);
}

void CallsAllCallsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink = Theme::mix(Theme::textSecondary(this), Theme::textPrimary(this), hover_->amount());
    const double midY = height() / 2.0;
    // The chevron is placed from the width just drawn, so it follows the label in every language
    // and text scale.
    const double w = drawRun(painter, allCallsFont(), ink, 8, midY, text());
    drawSymbol(painter, "chevron.right", QRectF(8 + w + 4, midY - 4, 8, 8), ink);
    if (hasFocus()) paintCallFocusRing(painter, QRectF(rect()), 8, this);
}

// --- to-do chip

CallsTodoChip::CallsTodoChip(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    // The chip's text is painted, so the accessible name is what lets a screen reader read it.
    setAccessibleName(text_);
    setFixedSize(sizeHint());
}

// Shared by the chip widget and by CallsTabRow, which paints a chip without creating a widget and
// needs its size first to know how much room the title has.
QSizeF CallsTodoChip::sizeFor(const QString& text) {
    // Left margin 8, symbol 10.5, gap 5, text, right margin 9. Text 40 wide gives 72.5 by 22,
    // which the widget's own hint rounds up to 73 by 22.
    return {8 + 10.5 + 5 + equalDigitsWidth(chipFont(), text) + 9, 22};
}

QSize CallsTodoChip::sizeHint() const {
    const QSizeF size = sizeFor(text_);
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

void CallsTodoChip::paint(QPainter& painter, const QRectF& rect, const QString& text, const QWidget* view) {
    // The painter may belong to a call row in the middle of its painting; saving and restoring
    // keeps the chip's pen, brush and font from leaking into it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(alpha(Theme::needs(), 0.14));
    painter.drawRoundedRect(rect, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(Theme::needs(), 0.22), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    const QColor ink = CallsLook::todoText(view);
    const double midY = rect.center().y();
    drawSymbol(painter, "checklist", QRectF(rect.left() + 8, midY - 5.25, 10.5, 10.5), ink);
    drawRun(painter, chipFont(), ink, rect.left() + 8 + 10.5 + 5, midY, text, true);
    painter.restore();
}

void CallsTodoChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), text_, this);
}

// --- call row

CallsTabRow::CallsTabRow(CallsCard::Row row, std::function<void(bool)> onHover, std::function<void()> open,
                         QWidget* parent)
    : QAbstractButton(parent), row_(std::move(row)), onHover_(std::move(onHover)), open_(std::move(open)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setToolTip(localized("Open the notes of this call"));
    Clickable::attach(this);
    // The row speaks as one button, so its name joins all that is painted: title, time span, then
    // the people count and the to-do text when there are any.
    QStringList spoken{QString::fromStdString(row_.title), span()};
    if (row_.crowd()) spoken << qs(l10n::tr("%lld people", {static_cast<long long>(*row_.crowd())}));
    if (const auto chip = chipText()) spoken << *chip;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setAccessibleDescription(localized("Opens the notes of this call"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (open_) open_();
    });
}

QString CallsTabRow::span() const { return qs(CallsCard::span(row_.startedAt, row_.endedAt, CallsCard::Calendar{})); }

std::optional<QString> CallsTabRow::peopleCount() const {
    // The thin space in front sets the number off from the people symbol drawn just before it.
    if (const auto crowd = row_.crowd()) return QStringLiteral("\u2009%1").arg(*crowd);
    return std::nullopt;
}

std::optional<QString> CallsTabRow::chipText() const {
    if (const auto text = CallsCard::todos(row_.todos)) return qs(*text);
    return std::nullopt;
}

void CallsTabRow::setHovered(bool hovered) {
    // The day box calls this on each of its rows whenever the pointer moves between them; the
    // check limits repainting to the rows whose state changed.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    update();
}

QSize CallsTabRow::sizeHint() const {
    const double text = QFontMetricsF(titleFont()).height() + 2 + QFontMetricsF(sublineFont()).height();
    // The 30 is the app tile's height, a floor under the two text lines. Lines of 16 and 14 with
    // their gap of 2 make 32, so the row is 48 high; smaller text never takes it below 46.
    return {280, static_cast<int>(std::ceil(8 + std::max(30.0, text) + 8))};
}

void CallsTabRow::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // The row only reports the pointer and doesn't mark itself hovered: the day box decides, then
    // calls setHovered().
    if (onHover_) onHover_(true);
}

void CallsTabRow::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (onHover_) onHover_(false);
}

void CallsTabRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(rect());
    if (hovered_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(whiteAt(0.055));
        painter.drawRoundedRect(box, 10, 10);
    }
    const double midY = box.height() / 2;
    double x = 9;
    CallAppTile::paint(painter, QRectF(x, midY - 15, 30, 30), CallGlyph::kind(row_), this);
    // The text starts at 9 + 30 + 11 = 50, the same inset at which the day box starts its
    // dividers.
    x += 30 + 11;
    // The chevron's room is kept even while it isn't drawn, so the text and chip don't shift on
    // hover. In a row 400 wide it starts at 380, and the text may reach 369.
    const double chevronLeft = box.width() - 10 - 10;
    double textRight = chevronLeft - 11;
    if (const auto chip = chipText()) {
        const QSizeF size = CallsTodoChip::sizeFor(*chip);
        const QRectF chipRect(textRight - size.width(), midY - size.height() / 2, size.width(), size.height());
        CallsTodoChip::paint(painter, chipRect, *chip, this);
        // The chip takes its room from the right. One 72.5 wide ending at 369 starts at 296.5 and
        // leaves the text up to 285.5.
        textRight = chipRect.left() - 11;
    }
    const QFontMetricsF title(titleFont());
    const QFontMetricsF sub(sublineFont());
    const double top = midY - (title.height() + 2 + sub.height()) / 2;
    // A very narrow row can put the right limit left of the text's start; the floor keeps the
    // width from going negative.
    const double room = std::max(0.0, textRight - x);
    painter.setFont(titleFont());
    painter.setPen(Theme::textPrimary(this));
    // Titles come from outside: drawn as plain text, cut at the end.
    painter.drawText(QPointF(x, top + title.ascent()),
                     title.elidedText(QString::fromStdString(row_.title), Qt::ElideRight, room));
    painter.save();
    // The second line is made of several runs and is clipped, not elided like the title. The clip
    // has to be undone before the chevron and focus ring, which lie outside it.
    painter.setClipRect(QRectF(x, 0, room, box.height()));
    const double subMid = top + title.height() + 2 + sub.height() / 2;
    double sx = x + drawRun(painter, sublineFont(), Theme::textSecondary(this), x, subMid, span(), true);
    if (const auto people = peopleCount()) {
        sx += drawRun(painter, sublineFont(), Theme::textTertiary(this), sx, subMid, kSeparator);
        drawSymbol(painter, "person.2.fill", QRectF(sx, subMid - 4.75, 9.5, 9.5), Theme::textSecondary(this));
        sx += 9.5;
        drawRun(painter, sublineFont(), Theme::textSecondary(this), sx, subMid, *people, true);
    }
    painter.restore();
    if (hovered_)
        drawSymbol(painter, "chevron.right", QRectF(chevronLeft + 0.5, midY - 4.5, 9, 9), Theme::textTertiary(this));
    if (hasFocus()) paintCallFocusRing(painter, box, 10, this);
}

// --- day box

CallsDayBox::CallsDayBox(std::vector<CallsCard::Row> rows, std::function<void(const CallsCard::Row&)> onOpen,
                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(0);
    for (auto& row : rows) {
        // Copied for the hover callback, which runs long after `rows` is gone; the open callback
        // likewise holds its own copy of the row.
        const std::string folder = row.folder;
        auto* view = new CallsTabRow(
            row, [this, folder](bool entered) { pointer(folder, entered); },
            [onOpen, row] {
                if (onOpen) onOpen(row);
            },
            this);
        column->addWidget(view);
        // The layout order and this list's order are the same, which showsDivider() relies on to
        // find neighbours. The box is the rows' parent and owns them.
        rowViews_.push_back(view);
    }
}

// Moving between rows gives an enter and a leave. A leave clears the state only if its row is
// still the hovered one, so if B's enter comes before A's leave, B stays lit.
void CallsDayBox::pointer(const std::string& folder, bool entered) {
    if (entered)
        hovered_ = folder;
    else if (hovered_ == folder)
        hovered_.reset();
    // With nothing hovered, the empty optional equals no folder, and every row is turned off. Rows
    // are matched by folder, so two rows with the same folder would light together.
    for (auto* view : rowViews_) view->setHovered(hovered_ == view->row().folder);
    // The dividers are painted by the box and depend on the rows' hover, so the box must repaint
    // as well.
    update();
}

bool CallsDayBox::showsDivider(size_t index) const {
    // Adding 1 to the index, rather than taking 1 from the size, keeps the test right for an empty
    // box, where an unsigned size would wrap around.
    if (index + 1 >= rowViews_.size()) return false;
    // A hovered row hides the lines on both its sides, so its rounded highlight isn't edged by
    // them.
    return !rowViews_[index]->hovered() && !rowViews_[index + 1]->hovered();
}

void CallsDayBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::rowFill(this));
    painter.drawRoundedRect(box, 13, 13);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::rowStroke(this), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12.5, 12.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::rowStroke(this));
    for (size_t i = 0; i < rowViews_.size(); ++i) {
        if (!showsDivider(i)) continue;
        const QRect row = rowViews_[i]->geometry();
        // QRect::bottom() is one less than the row's lower edge, hence the + 1. A row at 3 with
        // height 48 has bottom() 50 and its edge at 51, so the line runs from 50.5 to 51.5. It
        // shows through the rows above it, which fill their background only when hovered.
        painter.drawRect(QRectF(row.left() + 50, row.bottom() + 1 - 0.5, row.width() - 60, 1));
    }
}

// --- reading row

namespace {

// A text the reading row paints, offered to a screen reader as a label over where it is drawn.
QWidget* spokenText(QWidget* row) {
    auto* text = new QWidget(row);
    AccessibleText::mark(text);
    // The label lies over the row only to be found by a screen reader; the pointer passes through
    // it.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

}  // namespace

CallsReadingRow::CallsReadingRow(RecordingReading reading, std::function<void()> stop,
                                 std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent),
      reading_(std::move(reading)),
      bar_(new RecordingProgressBar(reading_.progress.fraction(), 3, std::move(reduceMotion), this)),
      stop_(new RecordingStopButton(reading_.stopping, std::move(stop), this)),
      titleText_(spokenText(this)) {
    // A container: its texts, the bar and the stop button are each found on their own.
    AccessibleText::markAs(this, QAccessible::Grouping);
    // One label for each piece status() can return: the current step, the percentage and the time
    // left.
    for (int piece = 0; piece < 3; ++piece) statusTexts_.push_back(spokenText(this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fixed before speak(), because that ends in place(), which centres everything by the row's
    // height.
    setFixedHeight(sizeHint().height());
    speak();
    stop_->resize(stop_->sizeHint());
}

std::vector<QWidget*> CallsReadingRow::spokenTexts() const {
    std::vector<QWidget*> texts{titleText_};
    // isHidden() tells whether speak() hid this label itself; isVisible() would also be false for
    // all of them while the row or its window isn't shown.
    for (QWidget* text : statusTexts_)
        if (!text->isHidden()) texts.push_back(text);
    return texts;
}

void CallsReadingRow::speak() {
    titleText_->setAccessibleName(title());
    const QStringList parts = status();
    for (size_t i = 0; i < statusTexts_.size(); ++i) {
        // While stopping, status() has a single part, so the second and third labels lose their
        // names and are hidden.
        const bool shown = int(i) < parts.size();
        statusTexts_[i]->setAccessibleName(shown ? parts[int(i)] : QString());
        statusTexts_[i]->setVisible(shown);
    }
    // New words have new widths, so the labels must be laid out again.
    place();
}

void CallsReadingRow::setReading(const RecordingReading& reading) {
    // An unchanged reading costs no layout or repaint. Otherwise it's stored first, since speak()
    // and the painting read it from the member.
    if (reading == reading_) return;
    reading_ = reading;
    bar_->setFraction(reading_.progress.fraction());
    stop_->setStopping(reading_.stopping);
    speak();
    update();
}

QString CallsReadingRow::title() const { return qs(RecordingImport::title(reading_.progress.fileName)); }

// The order matters: place() and paintEvent() treat part 0 as the step, 1 as the percentage and 2
// as the time left in a lighter font.
QStringList CallsReadingRow::status() const {
    if (reading_.stopping) return {localized("Stopping\u2026")};
    return {qs(reading_.progress.doing()), QStringLiteral("%1%").arg(reading_.progress.percent()),
            qs(reading_.progress.timeLeftShort())};
}

QSize CallsReadingRow::sizeHint() const {
    const double column = QFontMetricsF(Theme::scaledFont(13.5, QFont::DemiBold)).height() + 3 +
                          QFontMetricsF(Theme::scaledFont(11, QFont::DemiBold)).height() + 3 + 4 + 3;
    // The tallest of the tile, the text column and 28 sets the height, plus 10 above and below. A
    // title line of 18 and a status line of 15 make a column of 46, so the row is 66 high.
    return {300, static_cast<int>(std::ceil(10 + std::max({34.0, column, 28.0}) + 10))};
}

void CallsReadingRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void CallsReadingRow::place() {
    const QSize stop = stop_->sizeHint();
    // The stop button goes first, because the right limit of the bar and texts is taken from its
    // position. In a row 400 wide, a button 60 wide sits at 330, and the bar gets 56 to 318.
    stop_->setGeometry(width() - 10 - stop.width(), (height() - stop.height()) / 2, stop.width(), stop.height());
    const int left = 10 + 34 + 12;
    const int right = stop_->x() - 12;
    const QFontMetricsF title(Theme::scaledFont(13.5, QFont::DemiBold));
    const QFontMetricsF status(Theme::scaledFont(11, QFont::DemiBold));
    // These fonts and gaps are repeated in sizeHint() and paintEvent(); all three must change
    // together, or the bar and spoken labels drift from the painted text.
    const double column = title.height() + 3 + status.height() + 3 + 4 + 3;
    const double top = (height() - column) / 2;
    // With a height of 66 and a column of 46 the top is 10, and lines of 18 and 15 put the bar at
    // 53, ending 10 above the row's lower edge.
    bar_->setGeometry(left, static_cast<int>(std::lround(top + title.height() + 3 + status.height() + 3 + 4)),
                      std::max(0, right - left), 3);
    // The spoken texts lie over the painted ones, so a screen reader's outline falls on them.
    titleText_->setGeometry(QRectF(left, top, std::max(0, right - left), title.height()).toAlignedRect());
    const QStringList parts = this->status();
    const QFont statusFont = Theme::scaledFont(11, QFont::DemiBold);
    const double dot = QFontMetricsF(statusFont).horizontalAdvance(QStringLiteral("\u00b7"));
    double x = left;
    for (int i = 0; i < parts.size() && i < int(statusTexts_.size()); ++i) {
        const QFont font = i == 2 ? Theme::scaledFont(11, QFont::Medium) : statusFont;
        // The stopping text is painted with plain digits and the other pieces with equal ones, so
        // each is measured as it's painted.
        const bool digits = !reading_.stopping;
        const double width =
            digits ? equalDigitsWidth(font, parts[i]) : QFontMetricsF(font).horizontalAdvance(parts[i]);
        // Cuts a label where the painted text is clipped: starting at 290 with a width of 60 and a
        // limit of 318, it gets 28. Pieces starting past the limit get 0.
        const double visible = std::max(0.0, std::min(width, right - x));
        statusTexts_[size_t(i)]->setGeometry(
            QRectF(x, top + title.height() + 3, visible, status.height()).toAlignedRect());
        // Advances by the full width, not the visible part, with 5 on each side of the dot, as the
        // painting does.
        x += width + 5 + dot + 5;
    }
}

void CallsReadingRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(rect());
    QLinearGradient gradient(0, 0, box.width(), 0);
    gradient.setColorAt(0, alpha(CallsLook::recording(), 0.12));
    gradient.setColorAt(1, alpha(CallsLook::recording(), 0.04));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(box, 14, 14);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(alpha(CallsLook::recording(), 0.26), 1));
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
    CallAppTile::paint(painter, QRectF(10, box.height() / 2 - 17, 34, 34), {CallGlyph::Kind::Symbol{"waveform"}}, this);
    const double left = 10 + 34 + 12;
    // Read from the stop button's current position, so the painting depends on place() having run
    // for this width.
    const double right = stop_->x() - 12;
    const QFont titleFont = Theme::scaledFont(13.5, QFont::DemiBold);
    const QFont statusFont = Theme::scaledFont(11, QFont::DemiBold);
    const QFontMetricsF title(titleFont);
    const QFontMetricsF statusMetrics(statusFont);
    const double column = title.height() + 3 + statusMetrics.height() + 3 + 4 + 3;
    const double top = (box.height() - column) / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary(this));
    painter.drawText(QPointF(left, top + title.ascent()),
                     title.elidedText(this->title(), Qt::ElideRight, right - left));
    painter.save();
    // The status line isn't elided, so the clip keeps it from running under the stop button.
    painter.setClipRect(QRectF(left, 0, std::max(0.0, right - left), box.height()));
    const double mid = top + title.height() + 3 + statusMetrics.height() / 2;
    if (reading_.stopping) {
        drawRun(painter, statusFont, Theme::textSecondary(this), left, mid, localized("Stopping\u2026"));
    } else {
        // Outside the stopping case status() returns three parts, which makes the fixed indexes
        // below valid.
        const QStringList parts = status();
        const QString dot = QStringLiteral("\u00b7");
        double x = left;
        // Each run starts where the previous one ended plus a gap of 5; place() repeats this walk
        // to lay the spoken labels over the same words.
        x += drawRun(painter, statusFont, CallsLook::recording(), x, mid, parts[0], true) + 5;
        x += drawRun(painter, statusFont, Theme::textTertiary(this), x, mid, dot) + 5;
        x += drawRun(painter, statusFont, Theme::textPrimary(this), x, mid, parts[1], true) + 5;
        x += drawRun(painter, statusFont, Theme::textTertiary(this), x, mid, dot) + 5;
        drawRun(painter, Theme::scaledFont(11, QFont::Medium), Theme::textSecondary(this), x, mid, parts[2], true);
    }
    painter.restore();
}

}  // namespace corvane

#include "moc_CallsTabViews.cpp"
