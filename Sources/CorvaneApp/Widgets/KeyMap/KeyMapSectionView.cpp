/*
 * Shows the open tips in one card and builds that card anew when a tip is closed. A close button
 * reaches KeyMapTips, whose changed signal comes back through the event loop to tipClosed, which
 * swaps the card and animates the height. Layout reads the height through heightForWidth: the
 * animated value while the animation runs, the card's own height otherwise. With no row left there
 * is no card and the height settles at zero.
 */
#include "CorvaneApp/Widgets/KeyMap/KeyMapSectionView.hpp"

#include <cmath>

#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

KeyMapSectionView::KeyMapSectionView(KeyMapTips& tips, Keys keys, QWidget* parent)
    : QWidget(parent), tips_(&tips), keys_(std::move(keys)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Closing a tip is queued, so the button that asked is not destroyed inside its own click.
    connect(&tips, &KeyMapTips::changed, this, &KeyMapSectionView::tipClosed, Qt::QueuedConnection);
    rebuild();
}

// A key provider that was not given counts as no key. Once the tips object is gone, no row is
// filtered out.
std::vector<KeyMapRow> KeyMapSectionView::shownRows() const {
    const auto dictation = keys_.dictation ? keys_.dictation() : std::nullopt;
    const auto clipboard = keys_.clipboard ? keys_.clipboard() : std::nullopt;
    std::vector<KeyMapRow> rows;
    for (auto& row : KeyMapRow::rows(dictation, clipboard))
        if (!tips_ || !tips_->closed().count(row.id)) rows.push_back(std::move(row));
    return rows;
}

void KeyMapSectionView::rebuild() {
    delete card_;
    card_ = nullptr;
    auto rows = shownRows();
    if (!rows.empty()) {
        // The card's callback holds a guarded pointer, so a click after the tips object is gone
        // does nothing.
        QPointer<KeyMapTips> tips = tips_;
        card_ = new KeyMapCard(
            std::move(rows),
            [tips](const std::string& id) {
                if (tips) tips->close(id);
            },
            this);
        card_->setGeometry(0, 0, width(), card_->heightForWidth(width()));
        card_->show();
    }
    updateGeometry();
}

MotionCurve KeyMapSectionView::closeMotion(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.25});
    return MotionCurve(Spring{0.32, 1.0});
}

int KeyMapSectionView::heightForWidth(int width) const {
    const int settled = card_ ? card_->heightForWidth(width) : 0;
    if (!closing_ || closing_->state() != QAbstractAnimation::Running) return settled;
    // Rounded to whole pixels and kept from going below zero.
    return std::max(0, int(std::lround(closing_->value())));
}

// The remaining tips show at once; the section's height follows from the old card's to the new
// one's, so the rows below a closed tip slide up rather than jump.
void KeyMapSectionView::tipClosed() {
    // Read before rebuild deletes the old card. With 102 before and 68 after, the section shrinks
    // from 102 to 68.
    const int before = card_ ? card_->height() : 0;
    rebuild();
    const int after = card_ ? card_->heightForWidth(width()) : 0;
    if (before == after) return;
    if (!closing_) {
        closing_ = new MotionAnimation(before, this);
        connect(closing_, &QVariantAnimation::valueChanged, this, [this] { updateGeometry(); });
        connect(closing_, &QAbstractAnimation::finished, this, [this] { updateGeometry(); });
    } else {
        // The animation is reused and may stand at another height, so it first goes back to the
        // old card's.
        closing_->jumpTo(before);
    }
    closing_->animateTo(after, closeMotion(keys_.reduceMotion && keys_.reduceMotion()));
}

void KeyMapSectionView::resizeEvent(QResizeEvent*) {
    if (card_) card_->setGeometry(0, 0, width(), card_->heightForWidth(width()));
}

}  // namespace corvane

#include "moc_KeyMapSectionView.cpp"
