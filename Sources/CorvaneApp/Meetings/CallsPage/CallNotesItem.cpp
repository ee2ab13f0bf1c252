/*
 * Lays out and paints the rows of the notes: a note line with its marker, detail, owner and time
 * chip, and the line for an unwritten stretch. The note line creates its pieces once, in its
 * constructor, and gathers their words into one accessible name. One function then works out the
 * whole arrangement for a given width, and both the height query and the resize go through it, so
 * the height a layout reserves fits what is placed. Pieces hang from the baseline of the first
 * text line, not from the row's top.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesItem.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

namespace {

constexpr double rowPadding = 6;
constexpr double pieceGap = 10;
constexpr double textGap = 2;
// Used both to place the owner and to report its baseline, so the two stay in agreement.
constexpr double ownerBaselineBelowCentre = 4;

// The sums are lead, shape and trail: the bar is 3 + 3 + 2 = 8 wide and the dot 4 + 6 + 4 = 14.
// paintEvent() draws at the same offsets, so change them together.
QSize markerSize(CallNotesMarker::Kind kind) {
    switch (kind) {
        case CallNotesMarker::Kind::bar:
            return {3 + 3 + 2, 16};
        case CallNotesMarker::Kind::seal:
            return {14, 14};
        case CallNotesMarker::Kind::dot:
            return {4 + 6 + 4, 6};
        case CallNotesMarker::Kind::done:
        case CallNotesMarker::Kind::open:
            return {15, 15};
    }
    // Reached only by a value outside the enumerators.
    return {14, 14};
}

// The owner: a 16-point avatar in the owner's seat and the owner's label, on one line.
class OwnerGroup final : public QWidget {
public:
    OwnerGroup(const std::string& owner, const std::vector<CallPeople::Person>& people, QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        row->addWidget(new CallPersonAvatar(owner, CallPeople::seat(owner, people), 16, std::nullopt, this), 0,
                       Qt::AlignVCenter);
        label_ = new QLabel(QString::fromStdString(MeetingRecord::shownLabel(owner)), this);
        label_->setFont(Theme::scaledFont(11.5, QFont::DemiBold));
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, CallsLook::quietText());
        label_->setPalette(palette);
        row->addWidget(label_, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Lets the row speak the label as it is shown, not the raw owner string.
    QString label() const { return label_->text(); }

private:
    QLabel* label_;
};

}  // namespace

// The argument is moved into the member, so the body reads marker_ from here on. A marker without
// a label gets an empty accessible name.
CallNotesMarkerView::CallNotesMarkerView(CallNotesMarker marker, QColor tint, QWidget* parent)
    : QWidget(parent), marker_(std::move(marker)), tint_(tint) {
    setFixedSize(markerSize(marker_.kind));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(marker_.label ? QString::fromStdString(*marker_.label) : QString());
}

void CallNotesMarkerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(rect());
    switch (marker_.kind) {
        case CallNotesMarker::Kind::bar: {
            QPainterPath bar;
            // Starts at 3, the lead counted in markerSize(). Qt limits a corner radius to half the
            // side, so the ends are rounded by 1.5 across.
            bar.addRoundedRect(QRectF(3, 0, 3, 16), 2, 2);
            painter.fillPath(bar, CallsLook::yours());
            break;
        }
        case CallNotesMarker::Kind::seal:
            // The seal and done kinds count on the marker carrying a symbol; the other kinds never
            // read it.
            drawSymbol(painter, *marker_.symbol, box, CallsLook::decisions());
            break;
        case CallNotesMarker::Kind::dot:
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint_);
            painter.drawEllipse(QRectF(4, 0, 6, 6));
            break;
        case CallNotesMarker::Kind::done:
            drawSymbol(painter, *marker_.symbol, box, Theme::done());
            break;
        case CallNotesMarker::Kind::open:
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(CallsLook::openBox(), 1.5));
            // Inset by half the pen: a circle of 13.5 with a stroke of 1.5 fills the 15-point box
            // without being cut at its edge.
            painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
            break;
    }
}

CallNotesStyledText CallNotesItem::inlineText(std::string_view text, const QFont& font) {
    return CallNotesStyledText::of(text, font);
}

CallNotesItem::CallNotesItem(std::string text, std::optional<bool> checked, std::optional<std::string> owner,
                             std::optional<std::string> said, QColor tint, bool yours,
                             std::vector<CallPeople::Person> people, std::optional<std::string> detail, bool decided,
                             QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth(), which the wrapping text needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    AccessibleText::markAs(this, QAccessible::ListItem);

    marker_ = new CallNotesMarkerView(CallNotesMarker::of(checked, yours, decided), tint, this);
    const QFont textFont = Theme::scaledFont(13.5);
    text_ = new CallNotesText(inlineText(text, textFont), textFont,
                              yours ? Theme::textPrimary() : CallsLook::noteText(), 3, this);
    if (CallNotesItemRules::struck(checked)) text_->setStruck(Theme::textTertiary());
    // Collected in reading order: marker label, text, detail, owner, chip. Parts that are absent
    // add nothing, so the joined name has no empty places between commas.
    QStringList spoken;
    if (marker_->marker().label) spoken << QString::fromStdString(*marker_->marker().label);
    spoken << text_->text();
    if (detail) {
        const QFont detailFont = Theme::scaledFont(12);
        detail_ = new CallNotesText(inlineText(*detail, detailFont), detailFont, Theme::textSecondary(), 2, this);
        spoken << detail_->text();
    }
    if (owner) {
        auto* group = new OwnerGroup(*owner, people, this);
        // The member is a plain QWidget because OwnerGroup exists only in this file; the local
        // pointer keeps the type needed for label().
        owner_ = group;
        spoken << group->label();
    }
    if (said) {
        chip_ = new CallNotesTimeChip(*said, this);
        spoken << chip_->accessibleName();
    }
    setAccessibleName(spoken.join(QStringLiteral(", ")));
}

// Moves nothing, so it can be asked about widths the row does not have. It finds the shared
// baseline first, then hangs each piece from it, and last takes the lowest bottom as the row's
// height.
CallNotesItem::Placement CallNotesItem::place(double width) const {
    Placement at;
    // The marker has a fixed size; the owner and chip are measured by their size hints, since they
    // may not have been laid out yet.
    const QSizeF markerBox = marker_->size();
    const QSizeF ownerBox = owner_ ? QSizeF(owner_->sizeHint()) : QSizeF();
    const QSizeF chipBox = chip_ ? QSizeF(chip_->sizeHint()) : QSizeF();
    // The text column follows the marker's width: it starts at 18 after a bar, 24 after a seal or
    // dot, and 25 after a done or open marker.
    const double columnX = markerBox.width() + pieceGap;
    double trailing = 0;
    if (chip_) trailing += chipBox.width() + pieceGap;
    if (owner_) trailing += ownerBox.width() + pieceGap;
    // In a row of 420 with a dot and a chip of 40, the column gets 420 - 24 - 50 = 346. The floor
    // of 1 keeps the width positive in a very narrow row.
    const double columnWidth = std::max(1.0, width - columnX - trailing);

    const QFontMetricsF metrics(text_->textFont());
    const double textAbove = metrics.ascent();
    const double markerAbove = markerBox.height() / 2.0 + CallNotesMarkerView::baselineBelowCentre;
    const double ownerAbove = owner_ ? ownerBox.height() / 2.0 + ownerBaselineBelowCentre : 0;
    const double chipAbove = chip_ ? chip_->baseline() : 0;
    // The piece reaching highest above the baseline decides how far the text moves down. With an
    // ascent of 13 and nothing taller, the baseline is 6 + 13 = 19; a chip reaching 15.5 puts the
    // text's top at ceil(8.5) = 9 and the baseline at 22.
    const double above = std::max({textAbove, markerAbove, ownerAbove, chipAbove});
    // The text's top on a whole point, so its baseline is exact; the other pieces are placed to
    // the nearest point from it.
    at.baseline = std::ceil(rowPadding + above - textAbove) + textAbove;

    // The width is cut to a whole number here but rounded up when the geometry is set, so the text
    // is never given less width than it was measured for.
    const double textHeight = text_->heightForWidth(static_cast<int>(columnWidth));
    at.text = QRectF(columnX, at.baseline - textAbove, columnWidth, textHeight);
    double bottom = at.text.bottom();
    if (detail_) {
        at.detail =
            QRectF(columnX, bottom + textGap, columnWidth, detail_->heightForWidth(static_cast<int>(columnWidth)));
        bottom = at.detail.bottom();
    }
    at.marker = QRectF(QPointF(0, at.baseline - markerAbove), markerBox);
    // A marker or trailing piece may end below a single line of text, so each takes part in the
    // row's bottom.
    bottom = std::max(bottom, at.marker.bottom());
    // Moves leftwards as pieces are placed. In a width of 420 a chip of 40 starts at 380, and the
    // owner then ends at 370; without a chip the owner ends at 420.
    double right = width;
    if (chip_) {
        at.chip = QRectF(QPointF(right - chipBox.width(), at.baseline - chipAbove), chipBox);
        right = at.chip.left() - pieceGap;
        bottom = std::max(bottom, at.chip.bottom());
    }
    if (owner_) {
        at.owner = QRectF(QPointF(right - ownerBox.width(), at.baseline - ownerAbove), ownerBox);
        bottom = std::max(bottom, at.owner.bottom());
    }
    at.height = bottom + rowPadding;
    return at;
}

// These four read where the widgets really stand, after rounding, so they hold only once the row
// has been resized.
double CallNotesItem::textBaseline() const { return text_->y() + QFontMetricsF(text_->textFont()).ascent(); }
double CallNotesItem::markerBaseline() const { return marker_->y() + marker_->baseline(); }
std::optional<double> CallNotesItem::ownerBaseline() const {
    if (!owner_) return std::nullopt;
    return owner_->y() + owner_->height() / 2.0 + ownerBaselineBelowCentre;
}
std::optional<double> CallNotesItem::chipBaseline() const {
    if (!chip_) return std::nullopt;
    return chip_->y() + chip_->baseline();
}

// Rounded up so that a fraction of a point is not cut from the last line.
int CallNotesItem::heightForWidth(int width) const { return static_cast<int>(std::ceil(place(width).height)); }

// The width is only a nominal one for the hint; the height is the true one for that width.
QSize CallNotesItem::sizeHint() const {
    const int width = 420;
    return {width, heightForWidth(width)};
}

void CallNotesItem::resizeEvent(QResizeEvent*) {
    const Placement at = place(width());
    // Whole points, so the baselines stay where they were worked out.
    auto snap = [](const QRectF& r) {
        // Positions go to the nearest point, but sizes round up: a height of 16.4 becomes 17, so
        // nothing is clipped.
        return QRect(static_cast<int>(std::lround(r.x())), static_cast<int>(std::lround(r.y())),
                     static_cast<int>(std::ceil(r.width())), static_cast<int>(std::ceil(r.height())));
    };
    // Only moved, because the marker's size is fixed.
    marker_->move(snap(at.marker).topLeft());
    text_->setGeometry(snap(at.text));
    if (detail_) detail_->setGeometry(snap(at.detail));
    if (owner_) owner_->setGeometry(snap(at.owner));
    if (chip_) chip_->setGeometry(snap(at.chip));
}

CallNotesUnwritten::CallNotesUnwritten(MeetingNotes::Stretch stretch, std::optional<Date> start, QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QFont font = Theme::scaledFont(12.5);
    font.setItalic(true);
    // The sentence is plain text, so its list of styles is empty.
    sentence_ = new CallNotesText(
        CallNotesStyledText{QString::fromStdString(CallNotesItemRules::unwritten(stretch, start)), {}}, font,
        Theme::textSecondary(), 3, this);
    AccessibleText::mark(this);
    setAccessibleName(sentence_->text());
}

namespace {

// The symbol's box and the gap make a gutter of 22 points that does not grow with the text scale.
constexpr double symbolBox = 14;
constexpr double unwrittenGap = 8;

}  // namespace

// The sentence wraps beside the gutter, so a width of 420 leaves it 398.
int CallNotesUnwritten::heightForWidth(int width) const {
    return sentence_->heightForWidth(static_cast<int>(std::max(1.0, width - symbolBox - unwrittenGap)));
}

QSize CallNotesUnwritten::sizeHint() const { return {420, heightForWidth(420)}; }

void CallNotesUnwritten::resizeEvent(QResizeEvent*) {
    const int x = static_cast<int>(symbolBox + unwrittenGap);
    // Takes the sentence's own height and not the widget's, so in a taller row the first line
    // stays at the top, beside the symbol.
    sentence_->setGeometry(x, 0, std::max(1, width() - x), heightForWidth(width()));
}

void CallNotesUnwritten::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The symbol at the text size, on the first line's baseline.
    const double size = 11 * Theme::textScale();
    // The sentence stands at y 0, so its font's ascent is also the first baseline in this widget's
    // coordinates.
    const QFontMetricsF metrics(sentence_->textFont());
    const double baseline = metrics.ascent();
    // At a text scale of 1 the symbol is 11 wide, starts at 1.5 to sit in the middle of its box,
    // and hangs 1.1 below the baseline.
    drawSymbol(painter, "text.badge.xmark", QRectF((symbolBox - size) / 2.0, baseline - size * 0.9, size, size),
               Theme::textTertiary());
}

}  // namespace corvane

#include "moc_CallNotesItem.cpp"
