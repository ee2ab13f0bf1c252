/*
 * Wraps a row in a container that announces itself to the enclosing page as a setting's scroll
 * target and shows an accent behind itself while the model highlights that setting. Model changes
 * move the opacity animation, and the fill, a sibling widget, repaints from it. The container's
 * own events handle the rest: being shown or given a new parent registers it and places the fill,
 * and moves and resizes realign it.
 */
#include "CorvaneApp/Settings/SettingsAnchorHighlight.hpp"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

namespace {

constexpr int kOverhang = 6;

// The accent fill, a sibling stacked under the wrapped row so that it can reach past it.
class HighlightFill final : public QWidget {
public:
    // Keeps a borrowed pointer to the animation, which has to stay alive as long as this widget
    // can paint.
    HighlightFill(QWidget* parent, const MotionAnimation* opacity) : QWidget(parent), opacity_(opacity) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        double alpha = opacity_->value();
        if (alpha <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        accent.setAlphaF(float(std::min(1.0, alpha)));
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    const MotionAnimation* opacity_;
};

}  // namespace

SettingsAnchorHighlight::SettingsAnchorHighlight(SettingsAnchor anchor, QWidget* row, SettingsModel* model,
                                                 QWidget* parent)
    : QWidget(parent), anchor_(anchor), row_(row), model_(model), opacity_(new MotionAnimation(0, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the row a child of this wrapper, so the row is destroyed with it.
    layout->addWidget(row_);
    setObjectName(QString::fromUtf8(toString(anchor).data(), qsizetype(toString(anchor).size())));
    if (model_) {
        connect(model_, &SettingsModel::highlightedChanged, this, &SettingsAnchorHighlight::follow);
        // Created while its setting is already highlighted, the wrapper skips the fade. The fill
        // itself appears with the first event that places it.
        if (model_->highlighted() == anchor_) opacity_->jumpTo(kFillOpacity);
    }
    connect(opacity_, &QVariantAnimation::valueChanged, this, [this] {
        if (fill_) fill_->update();
    });
}

// The parent owns the fill, so it would otherwise stay behind with a pointer to a destroyed
// animation. If the parent deleted it first, the guarded pointer is null and this does nothing.
SettingsAnchorHighlight::~SettingsAnchorHighlight() { delete fill_; }

double SettingsAnchorHighlight::fillOpacity() const { return opacity_->value(); }

double SettingsAnchorHighlight::targetOpacity() const {
    return model_ && model_->highlighted() == anchor_ ? kFillOpacity : 0;
}

void SettingsAnchorHighlight::follow() {
    // A change in mid-fade just gives the animation a new target; with no model the target is 0.
    opacity_->animateTo(targetOpacity(), lookMotion(lookReduceMotion(this)));
    if (fill_) fill_->update();
}

void SettingsAnchorHighlight::registerWithPage() {
    // The nearest page above wins, and without one nothing is registered. The wrapper passes
    // itself rather than the inner row, which is how SettingsAnchorFlash recognises it and leaves
    // it alone.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* page = qobject_cast<LookPage*>(up)) {
            page->registerAnchor(anchor_, this);
            return;
        }
}

void SettingsAnchorHighlight::placeFill() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    // A fill under a former parent cannot be stacked below this widget, since stacking works
    // between siblings, so it is replaced.
    if (!fill_ || fill_->parentWidget() != parent) {
        delete fill_;
        fill_ = new HighlightFill(parent, opacity_);
    }
    fill_->setGeometry(geometry().adjusted(-kOverhang, -kOverhang, kOverhang, kOverhang));
    fill_->stackUnder(this);
    fill_->setVisible(isVisible());
}

bool SettingsAnchorHighlight::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            registerWithPage();
            placeFill();
            break;
        case QEvent::Show:
            // Registers again on each show, because no ParentChange arrives here when an ancestor,
            // rather than this widget, is what gets placed into a page.
            registerWithPage();
            placeFill();
            break;
        case QEvent::Hide:
            if (fill_) fill_->hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            placeFill();
            break;
        default:
            break;
    }
    // The event still goes to the base class, which does the normal widget handling.
    return QWidget::event(event);
}

}  // namespace corvane

#include "moc_SettingsAnchorHighlight.cpp"
