/*
 * Builds a live picture of the island, closed above open, out of the real island views. The
 * constructor puts the closed row straight into the column, while the open frame goes through a
 * graphics scene so that one factor shrinks it whole. The pieces share measures_, which sets the
 * frame's top margin, the width given to the expanded view and the scale. refresh() reads it and
 * the models again. Construction, refresh() and resizing all end in place(), which has to run
 * after measures_ or the width changes, as it alone sizes the frame, the view and the scene.
 */
#include "CorvaneApp/IslandController/IslandPreview.hpp"

#include <QEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/Views/IslandPicture.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// With the side insets, both minimums and the camera gap, the closed picture is at least 12 + 40 +
// 120 + 40 + 12 = 224 wide.
constexpr double kCompactMinimum = 40;
constexpr double kCameraGap = 120;
constexpr double kSideInset = 12;
constexpr double kClosedHeight = 32;
constexpr double kClosedRadius = 14;
constexpr double kOpenRadius = 24;

// A shape with square top corners and rounded bottom ones, filled with `fill`.
void fillIsland(QPainter& painter, const QRectF& box, double radius, const QColor& fill) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    // Each bottom curve uses the box's corner as its control point. With radius 14, a 100 by 32
    // box at the origin leaves the right edge at (100, 18) and meets the bottom at (86, 32).
    path.lineTo(box.right(), box.bottom() - radius);
    path.quadTo(box.bottomRight(), QPointF(box.right() - radius, box.bottom()));
    path.lineTo(box.left() + radius, box.bottom());
    path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - radius));
    path.closeSubpath();
    painter.fillPath(path, fill);
}

class ClosedPicture final : public QWidget {
public:
    explicit ClosedPicture(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        fillIsland(painter, QRectF(rect()), kClosedRadius, Qt::black);
    }
};

class OpenPicture final : public QWidget {
public:
    // The fill leaves out the rounded corners, so the widget must be translucent for them to stay
    // clear.
    explicit OpenPicture(QColor fill) : fill_(fill) { setAttribute(Qt::WA_TranslucentBackground); }
    void setFill(QColor fill) {
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        fillIsland(painter, QRectF(rect()), kOpenRadius, fill_);
    }

private:
    QColor fill_;
};

QColor surfaceColour(const IslandAppearance* look) {
    // Without an appearance the surface counts as black, which matches the dark scheme schemeOf()
    // gives for null.
    const SurfaceFill fill = background(look ? look->surface() : IslandSurface::black, false);
    return QColor::fromRgbF(float(fill.red), float(fill.green), float(fill.blue), float(fill.alpha));
}

// The open picture is light over the light glass, dark otherwise; the closed one is always dark.
ColorScheme schemeOf(const IslandAppearance* look) {
    return look && look->surface() == IslandSurface::lightGlass ? ColorScheme::light : ColorScheme::dark;
}

// The open picture is as wide as the island's panel, its side insets inside that width: the
// expanded view between them gets what is left.
ExpandedIslandScreen insideInsets(ExpandedIslandScreen measures) {
    // A panel of 640 leaves 616 between the insets; one of 25 or less gives 1, so the width never
    // reaches zero.
    measures.panelWidth = std::max(1.0, measures.panelWidth - 2 * kSideInset);
    return measures;
}

QLabel* caption(const std::string& english) {
    // Upper case is applied after the lookup, because the translation is found by the English text
    // as written.
    auto* label = new QLabel(qs(l10n::trIn("island state", english)).toUpper());
    label->setFont(Theme::scaledMonospacedFont(10, QFont::DemiBold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textTertiary());
    label->setPalette(palette);
    return label;
}

}  // namespace

IslandPreview::IslandPreview(Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), ui_(std::make_unique<IslandUiState>()) {
    setObjectName(QStringLiteral("islandPreview"));
    markIslandPicture(this);
    setAccessibleName(qs(l10n::tr("Picture of the island, closed and open")));
    setFocusPolicy(Qt::NoFocus);
    // Without a measures function the default values stand, and refresh() then keeps whatever is
    // in measures_.
    measures_ = parts_.measures ? parts_.measures() : ExpandedIslandScreen{};

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(caption("Closed"));

    // The closed island: the compact views either side of the camera, whose taps do nothing here.
    auto* closedRow = new QWidget;
    auto* centre = new QHBoxLayout(closedRow);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* closed = new ClosedPicture;
    closed->setFixedHeight(int(kClosedHeight));
    auto* sides = new QHBoxLayout(closed);
    sides->setContentsMargins(int(kSideInset), 0, int(kSideInset), 0);
    sides->setSpacing(0);
    leading_ = new IslandCompactLeadingView([] {}, parts_.compact, closed);
    trailing_ = new IslandCompactTrailingView([] {}, parts_.compact, closed);
    leading_->setMinimumWidth(int(kCompactMinimum));
    trailing_->setMinimumWidth(int(kCompactMinimum));
    auto* camera = new QWidget(closed);
    camera->setFixedWidth(int(kCameraGap));
    sides->addWidget(leading_);
    sides->addWidget(camera);
    sides->addWidget(trailing_);
    centre->addStretch(1);
    centre->addWidget(closed);
    centre->addStretch(1);
    column->addWidget(closedRow);
    column->addWidget(caption("Open"));

    // The open island, drawn into a scene so that it can be scaled down as a whole.
    auto* frame = new OpenPicture(surfaceColour(parts_.appearance));
    openFrame_ = frame;
    markIslandPicture(frame);
    auto* inside = new QVBoxLayout(frame);
    // The top margin is the notch height, so the expanded view starts below the strip the notch
    // takes up.
    inside->setContentsMargins(int(kSideInset), int(measures_.notchHeight), int(kSideInset), 0);
    // Works on a copy: the callbacks that would collapse the island or open settings are emptied
    // here, while parts_.open keeps the ones it was given.
    ExpandedIslandSources open = parts_.open;
    open.onCollapse = [] {};
    open.onOpenSettings = [] {};
    open.openSettingsAt = [](const std::string&, const std::optional<std::string>&) {};
    open.openWidgetSettings = [] {};
    // The quick prompt bar is typed into: the picture has no keys to give it.
    open.promptBar = nullptr;
    expanded_ = new IslandExpandedView(parts_.registry, *ui_, std::move(open), insideInsets(measures_), frame);
    expanded_->setObjectName(QStringLiteral("previewExpanded"));
    expanded_->setOutOfSight(false);
    // Aligned to the top with a stretch below, the view keeps its own height and the rest of the
    // 300 high frame stays plain fill.
    inside->addWidget(expanded_, 0, Qt::AlignTop);
    inside->addStretch(1);

    scene_ = new QGraphicsScene(this);
    // The frame was made without a parent because a scene can only embed a top-level widget. The
    // proxy owns it from here, and the scene belongs to this widget.
    proxy_ = scene_->addWidget(frame);
    proxy_->setFlag(QGraphicsItem::ItemIsFocusable, false);
    proxy_->setFocusPolicy(Qt::NoFocus);
    view_ = new QGraphicsView(scene_);
    view_->setObjectName(QStringLiteral("islandPreviewOpen"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A picture narrower than the space offered stands centred in it.
    view_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view_->setStyleSheet(QStringLiteral("background: transparent"));
    view_->viewport()->setAutoFillBackground(false);
    // Both need the filter: the viewport is a separate widget inside the view, and events can be
    // delivered to either.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    column->addWidget(view_);

    // Pinned on the open frame only; the captions and the closed picture lie outside it.
    Theme::pinColorScheme(frame, schemeOf(parts_.appearance));
    place();
}

IslandPreview::~IslandPreview() = default;

bool IslandPreview::isPicture(const QWidget* widget) { return isInIslandPicture(widget); }

double IslandPreview::scale() const {
    // The floor of 1 keeps the division defined when the panel width is zero. A width of 520 over
    // a panel of 1040 gives 0.5, and 800 over 640 is held at 1.
    const double w = std::max(1.0, measures_.panelWidth);
    return std::min(double(width()) / w, 1.0);
}

void IslandPreview::refresh() {
    const ExpandedIslandScreen measures = parts_.measures ? parts_.measures() : measures_;
    leading_->refresh();
    trailing_->refresh();
    // A change in one of these four goes to the expanded view through setScreen(), with the new
    // notch margin set first; otherwise a plain refresh() of that view is enough.
    if (measures.panelWidth != measures_.panelWidth || measures.notchHeight != measures_.notchHeight ||
        measures.tightening != measures_.tightening || measures.height != measures_.height) {
        measures_ = measures;
        openFrame_->layout()->setContentsMargins(int(kSideInset), int(measures_.notchHeight), int(kSideInset), 0);
        expanded_->setScreen(insideInsets(measures_));
    } else {
        expanded_->refresh();
    }
    // The cast holds because the constructor sets openFrame_ to an OpenPicture and nothing
    // reassigns it.
    static_cast<OpenPicture*>(openFrame_)->setFill(surfaceColour(parts_.appearance));
    Theme::pinColorScheme(openFrame_, schemeOf(parts_.appearance));
    place();
}

void IslandPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool IslandPreview::eventFilter(QObject* watched, QEvent* event) {
    // The picture answers no key: a key typed while it is under the pointer goes nowhere.
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        // Accepting the override claims the key as ordinary input, so Qt does not fire a shortcut
        // for it; the key press that follows is then swallowed as well.
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void IslandPreview::place() {
    // The open view is as wide as the island's panel, the side insets included.
    const double w = std::max(1.0, measures_.panelWidth);
    const double s = scale();
    // The frame keeps its full, unscaled size, so the views inside lay out as on the real panel
    // and only the proxy shrinks them.
    openFrame_->setFixedSize(int(w), int(kOpenHeight));
    proxy_->setScale(s);
    proxy_->setPos(0, 0);
    // The frame's height comes from the nominal column, not from the space offered.
    const int frameHeight = int(std::min(kNominalColumn / w, 1.0) * kOpenHeight);
    // For a panel of 1040 this is 520 / 1040 * 300 = 150 at whatever width is offered. Resizing
    // therefore changes the scale but not the height asked of the layout, and cannot set off
    // another round of resizing.
    view_->setFixedHeight(frameHeight);
    // The scene rectangle matches the scaled frame exactly, 520 by 150 at scale 0.5, which lets
    // the view's alignment centre it when there is width to spare.
    scene_->setSceneRect(0, 0, w * s, kOpenHeight * s);
}

}  // namespace corvane

#include "moc_IslandPreview.cpp"
