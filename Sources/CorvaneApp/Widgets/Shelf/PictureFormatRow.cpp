/*
 * Shows the formats a dragged picture can be dropped on: a painted caption above a row of chips,
 * one for each target on offer. IslandDropState drives it: a new offer leads to rebuild, and a new
 * target under the pointer to light. In return the row reports the chips' area to that state, in
 * window coordinates, while it is visible and withdraws it when hidden. The chips and the row let
 * mouse events through, and the highlight comes from the drop state alone.
 */
#include "CorvaneApp/Widgets/Shelf/PictureFormatRow.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "CorvaneApp/IslandModel/IslandDropState.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "Island/DropBoxLayout.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Shelf/PictureTargetTexts.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont captionFont() { return Theme::scaledFont(10, QFont::Medium); }

}  // namespace

PictureChip::PictureChip(std::string label, bool on, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), on_(on) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(qs(label_));
}

void PictureChip::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

// Shrinks the font to the label's width, but to no less than 0.8 of its size. With 50 available, a
// label of 56 is scaled by about 0.89; one of 100 stops at 0.8 and paintEvent elides the rest.
QFont PictureChip::fittedFont() const {
    QFont font = Theme::scaledFont(11, QFont::DemiBold);
    // QFont reports a pixel size of -1 when it was set in points, so the unit in use is found here
    // and kept below.
    const double base = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // The 8 matches the 4 on each side that paintEvent leaves free.
    const double available = std::max(0, width() - 8);
    const double wanted = QFontMetricsF(font).horizontalAdvance(qs(label_));
    if (wanted <= available || wanted <= 0) return font;
    const double scale = std::max(0.8, available / wanted);
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::floor(base * scale))));
    else
        font.setPointSizeF(base * scale);
    return font;
}

void PictureChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = on_ ? 1.5 : 1;
    const double half = line / 2;
    painter.setBrush(on_ ? withOpacity(Theme::running(), 0.16) : Theme::rowFill(this));
    painter.setPen(QPen(on_ ? Theme::running() : Theme::rowStroke(this), line));
    // Half the line inwards keeps the whole outline inside the chip, and the smaller radius keeps
    // its outer corner at 10: a lit chip uses 0.75 and 9.25.
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 10 - half, 10 - half);
    const QFont font = fittedFont();
    painter.setFont(font);
    painter.setPen(on_ ? Theme::textPrimary(this) : Theme::textSecondary(this));
    const QRectF inner = QRectF(rect()).adjusted(4, 0, -4, 0);
    painter.drawText(inner, Qt::AlignCenter, elided(font, qs(label_), inner.width()));
}

PictureFormatRow::PictureFormatRow(IslandDropState& drop, QWidget* parent) : QWidget(parent), drop_(drop) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&drop_, &IslandDropState::pictureOfferChanged, this, [this] { rebuild(); });
    connect(&drop_, &IslandDropState::overPictureTargetChanged, this, [this] { light(); });
    rebuild();
}

PictureFormatRow::~PictureFormatRow() {
    // A row that goes leaves no chip behind for the drop handling to find.
    if (isVisible()) drop_.setPictureRowFrame(std::nullopt);
}

QString PictureFormatRow::caption() const {
    if (const auto& over = drop_.overPictureTarget())
        return qs(PictureTargetTexts::action(*over, drop_.pictureOffer().count));
    return qs(l10n::tr("Or drop on a format to get a copy in it"));
}

bool PictureFormatRow::captionIsAction() const { return drop_.overPictureTarget().has_value(); }

int PictureFormatRow::heightFor() const {
    return int(std::ceil(QFontMetricsF(captionFont()).height())) + spacing + chipHeight;
}

// Measured from the top by heightFor(), not from the widget's bottom edge, so extra height stays
// empty below the chips.
QRect PictureFormatRow::chipArea() const { return {0, heightFor() - chipHeight, width(), chipHeight}; }

void PictureFormatRow::rebuild() {
    const auto& targets = drop_.pictureOffer().targets;
    // With the same targets the chips are kept, but light() still repaints, as the caption may
    // carry a new picture count.
    if (targets == targets_ && chips_.size() == targets.size()) {
        light();
        return;
    }
    for (PictureChip* chip : chips_) delete chip;
    chips_.clear();
    targets_ = targets;
    for (const PictureTarget& target : targets_) {
        auto* chip = new PictureChip(PictureTargetTexts::label(target), drop_.overPictureTarget() == target, this);
        // A child created after its parent was shown stays hidden until it is shown itself.
        chip->show();
        chips_.push_back(chip);
    }
    // New chips have no geometry yet, and no resize need follow to place them.
    placeChips();
    update();
}

void PictureFormatRow::light() {
    // Relies on chips_ and targets_ having the same order and length. With no target under the
    // pointer the comparison is false for each chip, so all go dark.
    for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setOn(drop_.overPictureTarget() == targets_[i]);
    update();
}

void PictureFormatRow::placeChips() {
    const QRect area = chipArea();
    const PictureChipColumns columns{double(spacing)};
    const auto frames = columns.place(
        int(chips_.size()), {double(area.x()), double(area.y()), double(area.width()), double(area.height())});
    for (size_t i = 0; i < chips_.size() && i < frames.size(); ++i)
        chips_[i]->setGeometry(QRectF(frames[i].x, frames[i].y, frames[i].width, frames[i].height).toRect());
}

void PictureFormatRow::publishFrame() {
    // A hidden row must not offer a place to drop on; showEvent publishes the frame once the row
    // appears.
    if (!isVisible() || width() <= 0) return;
    const QRect area = chipArea();
    drop_.setPictureRowFrame(QRectF(QPointF(mapTo(window(), area.topLeft())), QSizeF(area.size())));
}

void PictureFormatRow::resizeEvent(QResizeEvent*) {
    placeChips();
    publishFrame();
}

void PictureFormatRow::moveEvent(QMoveEvent*) { publishFrame(); }
void PictureFormatRow::showEvent(QShowEvent*) { publishFrame(); }
void PictureFormatRow::hideEvent(QHideEvent*) { drop_.setPictureRowFrame(std::nullopt); }

void PictureFormatRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont font = captionFont();
    painter.setFont(font);
    painter.setPen(captionIsAction() ? Theme::textPrimary(this) : Theme::textTertiary(this));
    // The same rounded line height as in heightFor(), so the caption ends exactly one spacing
    // above the chips.
    const double line = std::ceil(QFontMetricsF(font).height());
    painter.drawText(QRectF(0, 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter, elided(font, caption(), width()));
}

}  // namespace corvane

#include "moc_PictureFormatRow.cpp"
