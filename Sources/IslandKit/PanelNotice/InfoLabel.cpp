/*
 * Builds icon labels and draws them. A label holds one icon variant; InfoLabelView paints images
 * and symbols itself, gives progress to a ProgressRing child and adopts a custom or overlay widget
 * as its own child. Section and style come from the ancestors through PanelEnvironment, so the
 * view re-reads them in adapt() when it is shown or moved. The ring runs its entry sweep from a
 * timer and also repaints when its number changes.
 */
#include "IslandKit/PanelNotice/InfoLabel.hpp"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <chrono>

#include "IslandKit/Motion/MotionCurve.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

// Monotonic, so a change of the wall clock cannot make the entry jump; the value is good for
// differences alone.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool darkScheme(const QWidget* view) { return Theme::colorScheme(view) == ColorScheme::dark; }

// The foreground a label draws with by default: white in the notch, the scheme's primary elsewhere.
QColor primaryFor(const QWidget* view) {
    if (PanelEnvironment::notchStyle(view).isNotch()) return Qt::white;
    return darkScheme(view) ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

InfoLabel InfoLabel::image(QImage image) { return InfoLabel(Image{std::move(image)}); }

InfoLabel InfoLabel::systemImage(std::string systemName, std::optional<QColor> color) {
    return InfoLabel(SystemImage{std::move(systemName), color});
}

InfoLabel InfoLabel::progress(std::shared_ptr<ObservableNumber> progress, std::optional<QColor> color,
                              const std::function<QWidget*()>& overlay) {
    // The overlay is built once, here, not per view. Copies of the label share this one QPointer,
    // which turns null when the widget is deleted.
    auto made = std::make_shared<QPointer<QWidget>>(overlay ? overlay() : nullptr);
    return InfoLabel(Progress{std::move(progress), color, std::move(made)});
}

InfoLabel InfoLabel::customView(const std::function<QWidget*()>& content) {
    return InfoLabel(CustomView{QUuid::createUuid(), std::make_shared<QPointer<QWidget>>(content())});
}

ProgressRing::ProgressRing(std::shared_ptr<ObservableNumber> target, QColor color, double thickness, QWidget* parent)
    : QWidget(parent),
      target_(std::move(target)),
      color_(color),
      thickness_(thickness),
      clock_(steadySeconds),
      frames_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    frames_->setInterval(16);
    connect(frames_, &QTimer::timeout, this, [this] {
        update();
        // The update comes before this test, so the tick that passes the end still paints the
        // finished ring before the timer rests.
        if (elapsed() > entryDelay + entryDuration) frames_->stop();
    });
    if (target_) connect(target_.get(), &ObservableNumber::changed, this, qOverload<>(&QWidget::update));
    shownAt_ = clock_();
}

double ProgressRing::entryProgress(double seconds) {
    static const MotionCurve entry{Timed{TimingCurve{0, 0.55, 0.45, 1}, entryDuration}, entryDelay};
    return entry.progress(seconds);
}

void ProgressRing::setThickness(double thickness) {
    thickness_ = thickness;
    update();
}

void ProgressRing::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ProgressRing::setClock(std::function<double()> clock) {
    clock_ = std::move(clock);
    // The old start time means nothing on the new clock, so the entry starts over from its present
    // reading.
    shownAt_ = clock_();
    update();
}

// Each appearance is a new entry: the arc starts empty and sweeps in again.
void ProgressRing::showEvent(QShowEvent*) {
    shownAt_ = clock_();
    frames_->start();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    const double loaded = entryProgress(elapsed());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    // A pen straddles its path, so half the thickness comes off every side: a square of 36 with a
    // thickness of 4 gives a circle of 32 whose stroke ends at the square's edge.
    const QRectF circle = square.adjusted(thickness_ / 2, thickness_ / 2, -thickness_ / 2, -thickness_ / 2);
    if (circle.width() <= 0) return;

    // The track: a full circle in the tertiary level of the foreground.
    QColor track = primaryFor(this);
    track.setAlphaF(0.3f);
    painter.setPen(QPen(track, thickness_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    // The entry scales the sweep, and below also the opacity: a value of 0.5 at loaded 0.8 draws
    // 0.4 of the circle, 144°, at opacity 0.8. Values outside 0 to 1 are clamped, and a missing
    // target counts as 0, which leaves the bare track.
    const double fraction = std::clamp(target_ ? target_->value() : 0.0, 0.0, 1.0) * loaded;
    if (fraction <= 0 || loaded <= 0) return;
    // The arc in the colour's gradient: from the colour mixed 15 % toward white at the top, to the
    // colour itself at the bottom.
    QColor light = color_;
    light.setRgbF(color_.redF() + (1 - color_.redF()) * 0.15f, color_.greenF() + (1 - color_.greenF()) * 0.15f,
                  color_.blueF() + (1 - color_.blueF()) * 0.15f, color_.alphaF());
    QLinearGradient gradient(circle.center().x(), square.top(), circle.center().x(), square.bottom());
    gradient.setColorAt(0, light);
    gradient.setColorAt(1, color_);
    QPen arc(QBrush(gradient), thickness_, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    arc.setMiterLimit(10);
    painter.setPen(arc);
    painter.setOpacity(loaded);
    // From the top (90° in Qt's counter-clockwise degrees), clockwise (a negative span).
    painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
}

InfoLabelView::InfoLabelView(InfoLabel label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (const auto* progress = std::get_if<InfoLabel::Progress>(&label_.iconStyle())) {
        // White and 4 hold until adapt(), at the end of the constructor, sets the real colour and
        // thickness. The ring is created before the overlay is adopted, so the overlay stacks
        // above it.
        ring_ = new ProgressRing(progress->progress, Qt::white, 4, this);
        if (progress->overlay && *progress->overlay) child_ = progress->overlay->data();
    } else if (const auto* custom = std::get_if<InfoLabel::CustomView>(&label_.iconStyle())) {
        if (custom->view && *custom->view) child_ = custom->view->data();
    }
    if (child_) {
        // Adopting ties the widget's life to this view: deleted with it, it leaves a null pointer
        // in the label's copies. setParent also hides a widget, hence the show().
        child_->setParent(this);
        child_->show();
    }
    adapt();
}

QSize InfoLabelView::naturalSize(const InfoLabel& label, PanelSection section) {
    // A custom view decides its own size in either section; once it is deleted, the invalid QSize
    // states no preference.
    if (const auto* custom = std::get_if<InfoLabel::CustomView>(&label.iconStyle()))
        return custom->view && *custom->view ? (*custom->view)->sizeHint() : QSize();
    return section == PanelSection::expanded ? QSize(40, 40) : QSize(20, 20);
}

QSize InfoLabelView::sizeHint() const { return naturalSize(label_, PanelEnvironment::notchSection(this)); }

QColor InfoLabelView::defaultColor() const { return primaryFor(this); }

bool InfoLabelView::event(QEvent* event) {
    // Moving into another slot may change the section and the style it reads.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) adapt();
    return QWidget::event(event);
}

void InfoLabelView::adapt() {
    if (ring_) {
        const auto& progress = std::get<InfoLabel::Progress>(label_.iconStyle());
        ring_->setColor(progress.color.value_or(defaultColor()));
        ring_->setThickness(PanelEnvironment::notchSection(this) == PanelSection::expanded ? 4 : 3);
    }
    updateGeometry();
    // Called directly because a new parent need not bring a new size; the handler has to leave its
    // event argument unused, as it is null here.
    resizeEvent(nullptr);
}

void InfoLabelView::resizeEvent(QResizeEvent*) {
    const QRectF inner = QRectF(rect()).adjusted(ringPadding, ringPadding, -ringPadding, -ringPadding);
    if (ring_) ring_->setGeometry(inner.toRect());
    if (!child_) return;
    if (ring_) {
        // An overlay keeps its size hint, cut to the ring's area, and is centred: a 10 by 10 child
        // has its integer centre at (4, 4), so around (20, 20) it starts at (16, 16).
        const QSize size = child_->sizeHint().boundedTo(inner.size().toSize());
        child_->setGeometry(
            QRect(QPoint(0, 0), size).translated(inner.center().toPoint() - QRect(QPoint(), size).center()));
    } else {
        child_->setGeometry(rect());
    }
}

void InfoLabelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF inner = QRectF(rect()).adjusted(imagePadding, imagePadding, -imagePadding, -imagePadding);
    if (const auto* image = std::get_if<InfoLabel::Image>(&label_.iconStyle())) {
        if (image->image.isNull()) return;
        // Small images are enlarged too: 100 by 50 in a 36 by 36 area becomes 36 by 18.
        const QSizeF fitted = QSizeF(image->image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, image->image);
    } else if (const auto* symbol = std::get_if<InfoLabel::SystemImage>(&label_.iconStyle())) {
        const double side = std::min(inner.width(), inner.height());
        const QRectF square(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side);
        // The default is looked up at paint time, so a symbol follows the present style and scheme
        // without adapt(), unlike the ring's stored colour.
        drawSymbol(painter, symbol->systemName, square, symbol->color.value_or(defaultColor()));
    }
}

}  // namespace corvane

#include "moc_InfoLabel.cpp"
