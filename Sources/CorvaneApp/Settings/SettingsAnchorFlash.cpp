/*
 * Paints a fading accent behind rows that a page registers, by attaching a helper object to each
 * row. The helper listens to the model for which setting is highlighted and to the page for which
 * row now holds the anchor, and drives one opacity animation from both. The fill widget reads that
 * animation when it paints, and an event filter on the row keeps the fill aligned with it.
 */
#include "CorvaneApp/Settings/SettingsAnchorFlash.hpp"

#include <QEvent>
#include <QPainter>

#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/SettingsAnchorHighlight.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

namespace {

constexpr int kFlashOverhang = 6;

// The accent fill, a sibling stacked under the row so that it can reach past it.
class FlashFill final : public QWidget {
public:
    // The animation is borrowed: it must outlive this widget, which reads it at every paint.
    FlashFill(QWidget* parent, const MotionAnimation* opacity) : QWidget(parent), opacity_(opacity) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double alpha = opacity_->value();
        if (alpha <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The active colour group is named outright, so the accent does not change when the window
        // loses focus.
        QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        accent.setAlphaF(float(std::min(1.0, alpha)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    const MotionAnimation* opacity_;
};

// Looks at the row and its direct parent; a highlight further up is not noticed.
bool wrapped(const QWidget* row) {
    return qobject_cast<const SettingsAnchorHighlight*>(row) ||
           (row->parentWidget() && qobject_cast<const SettingsAnchorHighlight*>(row->parentWidget()));
}

void flashRow(LookPage& page, SettingsModel& model, SettingsAnchor anchor, QWidget* row) {
    if (!row || wrapped(row)) return;
    // A row registered again for the same anchor keeps its one flash, while a second anchor on the
    // same row gets its own.
    for (const auto* flash : row->findChildren<SettingsAnchorFlash*>(Qt::FindDirectChildrenOnly))
        if (flash->anchor() == anchor) return;
    new SettingsAnchorFlash(anchor, row, &page, &model);
}

}  // namespace

void SettingsAnchorFlash::follow(LookPage& page, SettingsModel& model) {
    // The page may outlive the model, so the connection holds a guarded pointer and does nothing
    // once the model is gone.
    QPointer<SettingsModel> held(&model);
    for (const auto& [anchor, row] : page.anchorRows()) flashRow(page, model, anchor, row);
    QObject::connect(&page, &LookPage::anchorRegistered, &page, [&page, held](SettingsAnchor anchor, QWidget* row) {
        if (held) flashRow(page, *held, anchor, row);
    });
}

SettingsAnchorFlash::SettingsAnchorFlash(SettingsAnchor anchor, QWidget* row, LookPage* page, SettingsModel* model)
    : QObject(row), anchor_(anchor), row_(row), page_(page), model_(model), opacity_(new MotionAnimation(0, this)) {
    row_->installEventFilter(this);
    if (model_) {
        connect(model_, &SettingsModel::highlightedChanged, this, &SettingsAnchorFlash::track);
        // A row built in the middle of a flash starts at full strength instead of fading in again.
        if (targetOpacity() > 0) opacity_->jumpTo(SettingsAnchorHighlight::kFillOpacity);
    }
    // A row that hands its anchor to a rebuilt one fades out with it.
    if (page_)
        connect(page_, &LookPage::anchorRegistered, this, [this](SettingsAnchor anchor, QWidget*) {
            if (anchor == anchor_) track();
        });
    connect(opacity_, &QVariantAnimation::valueChanged, this, [this] {
        if (fill_) fill_->update();
    });
    place();
}

// The fill belongs to the row's parent, not to this object, so it must be deleted here, before the
// animation it reads goes as a child of this object.
SettingsAnchorFlash::~SettingsAnchorFlash() { delete fill_; }

double SettingsAnchorFlash::fillOpacity() const { return opacity_->value(); }

// Only the row that holds the setting's anchor now flashes: a row the page replaced stays dark.
double SettingsAnchorFlash::targetOpacity() const {
    if (!model_ || model_->highlighted() != anchor_) return 0;
    if (page_ && page_->anchorRow(anchor_) != row_) return 0;
    return SettingsAnchorHighlight::kFillOpacity;
}

void SettingsAnchorFlash::track() {
    opacity_->animateTo(targetOpacity(), lookMotion(lookReduceMotion(row_)));
    place();
    if (fill_) fill_->update();
}

void SettingsAnchorFlash::place() {
    QWidget* parent = row_->parentWidget();
    if (!parent) return;
    // The fill is made anew when the row has moved to another parent, or when the old parent took
    // the fill with it.
    if (!fill_ || fill_->parentWidget() != parent) {
        delete fill_;
        fill_ = new FlashFill(parent, opacity_);
    }
    // Both rectangles are in the parent's coordinates: a row at (24, 10) sized 300 by 40 gets a
    // fill at (18, 4) sized 312 by 52.
    fill_->setGeometry(row_->geometry().adjusted(-kFlashOverhang, -kFlashOverhang, kFlashOverhang, kFlashOverhang));
    fill_->stackUnder(row_);
    // A child added to a parent already on screen stays hidden until shown, so visibility is
    // copied from the row.
    fill_->setVisible(row_->isVisible());
}

bool SettingsAnchorFlash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == row_) {
        switch (event->type()) {
            case QEvent::ParentChange:
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
                place();
                break;
            case QEvent::Hide:
                // Being a sibling, the fill does not vanish with the row by itself.
                if (fill_) fill_->hide();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_SettingsAnchorFlash.cpp"
