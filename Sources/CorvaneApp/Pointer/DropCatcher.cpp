#include "CorvaneApp/Pointer/DropCatcher.hpp"

#include <QCursor>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include "Foundation/EnumNames.hpp"
#include "Island/DropBoxLayout.hpp"
#include "Island/HoverArbiter.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Text/Localization.hpp"

// Xlib's macros would clash with Qt's headers, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace corvane {

namespace {

std::vector<std::string> mimeTypes(const QMimeData& data) {
    std::vector<std::string> out;
    for (const QString& format : data.formats()) out.push_back(format.toStdString());
    return out;
}

Qt::DropAction operationFor(const ShelfDropKind& kind, bool ctrl, Qt::DropActions possible) {
    switch (kind.kind) {
        case ShelfDropKind::Case::files:
            return !ctrl && (possible & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
        case ShelfDropKind::Case::imageData:
            return Qt::CopyAction;
        default:
            return Qt::IgnoreAction;
    }
}

void answer(QDropEvent* event, Qt::DropAction action) {
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

QRect toQRect(const IslandRect& r) { return QRect(int(r.x), int(r.y), int(r.width), int(r.height)); }

}  // namespace

// A window manager keeps an ordinary window that lies wholly under a top panel's strut a few
// pixels below it; the resting catcher lies exactly there. As a dock it stays where it is put.
static void markAsDock(WId window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, Window(window), type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    XFlush(display);
}

// An empty input region lets presses, crossings and a drag's search for its target pass through
// the window to what lies below; no region at all is the whole window again.
static void setInputRegion(WId window, bool open) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    if (open)
        XShapeCombineMask(display, Window(window), ShapeInput, 0, 0, None, ShapeSet);
    else
        XShapeCombineRectangles(display, Window(window), ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(display);
}

namespace {
constexpr EnumNames<DropCatcher::Coverage, 6> kCoverageNames{{
    {DropCatcher::Coverage::cutout, "cutout"},
    {DropCatcher::Coverage::reach, "reach"},
    {DropCatcher::Coverage::pocket, "pocket"},
    {DropCatcher::Coverage::panel, "panel"},
    {DropCatcher::Coverage::overPocket, "overPocket"},
    {DropCatcher::Coverage::railOnly, "railOnly"},
}};
}  // namespace

// The table\'s texts are literals, so each one ends in a NUL.
const char* toString(DropCatcher::Coverage coverage) {
    return enumName(kCoverageNames, coverage).value_or("cutout").data();
}

DropCatcherView::DropCatcherView(Callbacks callbacks, bool overrideRedirect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           (overrideRedirect ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags())),
      callbacks_(std::move(callbacks)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    setWindowTitle(QString::fromStdString(l10n::tr("Corvane drop catcher")));
    setObjectName(QStringLiteral("dropCatcher"));
}

ShelfDropKind DropCatcherView::kindOf(const QMimeData& data) {
    std::vector<std::string> urls;
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    // At the drop side the URLs are at hand: a URL list is files only when every URL is a local file.
    return ShelfDropKind::classify(dragTypeIdentifiers(mimeTypes(data), urls));
}

void DropCatcherView::dragEnterEvent(QDragEnterEvent* event) {
    const ShelfDropKind kind = kindOf(*event->mimeData());
    enteredKind_ = kind;
    if (callbacks_.onContent) callbacks_.onContent(*event->mimeData(), true);
    if (callbacks_.onEnter) callbacks_.onEnter(kind);
    // Every drag is let in, so its moves and its leaving still arrive; the operation refuses the
    // kinds the shelf cannot hold.
    const Qt::DropAction action =
        operationFor(kind, event->modifiers() & Qt::ControlModifier, event->possibleActions());
    event->setDropAction(action == Qt::IgnoreAction ? Qt::CopyAction : action);
    event->accept();
}

void DropCatcherView::dragMoveEvent(QDragMoveEvent* event) {
    const bool overTarget = callbacks_.onDragMoved && callbacks_.onDragMoved(event->position().toPoint());
    if (callbacks_.onContent) callbacks_.onContent(*event->mimeData(), false);
    if (!enteredKind_) enteredKind_ = kindOf(*event->mimeData());
    const ShelfDropKind& kind = *enteredKind_;
    Qt::DropAction action = operationFor(kind, event->modifiers() & Qt::ControlModifier, event->possibleActions());
    if (kind.kind == ShelfDropKind::Case::files && overTarget) action = Qt::CopyAction;
    answer(event, action);
}

void DropCatcherView::dragLeaveEvent(QDragLeaveEvent*) {
    enteredKind_.reset();
    if (callbacks_.onSettle) callbacks_.onSettle();
}

void DropCatcherView::dropEvent(QDropEvent* event) {
    enteredKind_.reset();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const ShelfIngestGesture gesture{true, !ctrl && (event->possibleActions() & Qt::MoveAction)};
    const bool taken = callbacks_.onDrop && callbacks_.onDrop(*event->mimeData(), event->position().toPoint(), gesture);
    if (taken) {
        // A move is reported only for what was really taken: the source deletes its file after one.
        event->setDropAction(gesture.allowsMove ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    if (callbacks_.onSettle) callbacks_.onSettle();
}

void DropCatcherView::setTakesInput(bool takes) {
    if (takes == takesInput_) return;
    takesInput_ = takes;
    setInputRegion(winId(), takes);
    // The island below reports the pointer from now on; this window hears no leaving to tell.
    if (!takes && reportedInside_) withdrawHover();
}

void DropCatcherView::reportHover() {
    // A window that takes no input hears crossings only as it stops taking it: the pointer is
    // over what lies below then.
    reportedInside_ = takesInput_ && frameGeometry().contains(QCursor::pos());
    if (callbacks_.onHover) callbacks_.onHover(reportedInside_);
}

void DropCatcherView::enterEvent(QEnterEvent*) { reportHover(); }

void DropCatcherView::leaveEvent(QEvent*) { reportHover(); }

void DropCatcherView::withdrawHover() {
    reportedInside_ = false;
    if (callbacks_.onHover) callbacks_.onHover(false);
}

void DropCatcherView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && callbacks_.onClick) callbacks_.onClick();
}

void DropCatcherView::setDrawsCentre(bool draws) {
    if (draws == drawsCentre_) return;
    drawsCentre_ = draws;
    update();
}

void DropCatcherView::showBeneath(QWidget* window) {
    if (window == beneath_) return;
    if (beneath_) beneath_->removeEventFilter(this);
    beneath_ = window;
    if (beneath_) beneath_->installEventFilter(this);
    update();
}

void DropCatcherView::followShape(std::function<QRegion()> shape) {
    shape_ = std::move(shape);
    applyShape();
}

void DropCatcherView::applyShape() {
    if (!shape_) return;
    const QRegion region = shape_().translated(-geometry().topLeft()) & QRegion(rect());
    // An empty mask would mean no shape at all, the whole window: one pixel off the island stands in.
    const QRegion wanted = region.isEmpty() ? QRegion(0, 0, 1, 1) : region;
    if (mask() != wanted) setMask(wanted);
}

bool DropCatcherView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != beneath_ || copying_) return QWidget::eventFilter(watched, event);
    // A window's widgets repaint through its update request, and its own paint event names every
    // part they repaint, unless an opaque child repainted alone. The copy is made again only where
    // a repaint touched what the catcher covers: each copy paints the window's widgets a second
    // time, and most repaints of an open island (a seek bar stepping on) lie elsewhere.
    if (event->type() == QEvent::UpdateRequest) {
        applyShape();
        beneathPainted_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!beneathPainted_) update();
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::Paint) {
        beneathPainted_ = true;
        const QRect covered(beneath_->mapFromGlobal(geometry().topLeft()), size());
        if (static_cast<QPaintEvent*>(event)->region().intersects(covered)) update();
    }
    return QWidget::eventFilter(watched, event);
}

void DropCatcherView::showEvent(QShowEvent* event) {
    inputRegionPending_ = true;
    QWidget::showEvent(event);
}

void DropCatcherView::paintEvent(QPaintEvent*) {
    if (inputRegionPending_) {
        inputRegionPending_ = false;
        setInputRegion(winId(), takesInput_);
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Fully transparent except the resting centre, which is drawn as the island it covers.
    painter.fillRect(rect(), drawsCentre_ ? QColor(Qt::black) : QColor(0, 0, 0, 0));
    if (beneath_ && beneath_->isVisible()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The copy paints the window beneath again: what it tells of that is not a repaint.
        copying_ = true;
        const QPixmap copy = beneath_->grab(QRect(beneath_->mapFromGlobal(geometry().topLeft()), size()));
        copying_ = false;
        ++copiesMade_;
        painter.drawPixmap(0, 0, copy);
    }
}

DropCatcher::DropCatcher(Screens screens, DropCatcherView::Callbacks callbacks, PanelWindowLayer* layer,
                         QObject* parent)
    : QObject(parent), screens_(std::move(screens)), callbacks_(std::move(callbacks)), layer_(layer) {
    const IslandSize empty = DropBoxLayout(0, 0).size();
    pocketContent = QSize(int(empty.width), int(empty.height));
    abandonWatch_.setInterval(abandonLookMilliseconds);
    connect(&abandonWatch_, &QTimer::timeout, this, [this] {
        if (coverage_ != Coverage::panel && coverage_ != Coverage::overPocket) {
            abandonWatch_.stop();
            return;
        }
        if (dragHeld_ && dragHeld_()) noteDragMessage();
        if (lastDragMessage_.isValid() && lastDragMessage_.elapsed() > abandonAfter * 1000) {
            abandonWatch_.stop();
            shrinkToNotch();
            if (callbacks_.onSettle) callbacks_.onSettle();
        }
    });
}

DropCatcher::~DropCatcher() { delete view_.data(); }

DropCatcher::Coverage DropCatcher::restCoverage() const {
    if (pocketing) return Coverage::pocket;
    if (reaching) return Coverage::reach;
    return Coverage::cutout;
}

QRect DropCatcher::restFrame(const ScreenFacts& screen) const {
    const NotchMetrics metrics = screen.islandMetrics();
    const QRect frame = toQRect(screen.frame);
    const double midX = screen.frame.x + screen.frame.width / 2;
    if (pocketing) {
        const double width = pocketContent.width() + 60 + 24;
        const double height = pocketContent.height() + metrics.notchHeight + 15 + 12;
        return QRect(int(std::floor(midX - width / 2)), frame.y(), int(width), int(height));
    }
    if (reaching) {
        const QRect column = PanelOverlay::windowFrame(frame);
        return QRect(column.x(), frame.y(), column.width(), int(metrics.notchHeight));
    }
    return QRect(int(std::floor(midX - metrics.notchWidth / 2)), frame.y(), int(metrics.notchWidth),
                 int(metrics.notchHeight));
}

void DropCatcher::install() { place(); }

void DropCatcher::place() {
    if (view_) {
        view_->hide();
        delete view_.data();
    }
    coverage_ = restCoverage();
    const auto screen = screens_.catching ? screens_.catching() : std::nullopt;
    if (!screen) return;
    const NotchMetrics metrics = screen->islandMetrics();
    onStandIn_ = metrics.isStandIn || !(metrics.notchHeight > 0) || !(metrics.notchWidth > 0);
    const bool overrideRedirect = layer_ && layer_->mode() == PanelWindowLayer::Mode::overrideRedirect;
    DropCatcherView::Callbacks wrapped = callbacks_;
    QPointer<DropCatcher> self(this);
    wrapped.onEnter = [self](const ShelfDropKind& kind) {
        if (!self) return;
        if (self->coverage_ == Coverage::pocket) {
            self->coverage_ = Coverage::overPocket;
            self->noteDragMessage();
            self->startAbandonWatch();
            self->updateLook();
        } else {
            self->cover();
        }
        if (self->callbacks_.onEnter) self->callbacks_.onEnter(kind);
    };
    wrapped.onDragMoved = [self](QPoint point) {
        if (!self) return false;
        self->noteDragMessage();
        return self->callbacks_.onDragMoved ? self->callbacks_.onDragMoved(point) : false;
    };
    wrapped.onSettle = [self] {
        if (!self) return;
        self->shrinkToNotch();
        if (self->callbacks_.onSettle) self->callbacks_.onSettle();
    };
    view_ = new DropCatcherView(std::move(wrapped), overrideRedirect);
    view_->setGeometry(restFrame(*screen));
    updateLook();
    if (!onStandIn_ || islandVisible_) showWindow();
}

void DropCatcher::showWindow() {
    // The panel's states go on before the window is mapped, so the window manager places it
    // where it is asked to, as it does the panel.
    view_->winId();
    if (layer_) layer_->prepare(view_->winId());
    markAsDock(view_->winId());
    view_->show();
    if (layer_ && layer_->mode() == PanelWindowLayer::Mode::overrideRedirect) layer_->keepAbove(view_->winId(), true);
    view_->raise();
}

bool DropCatcher::takesInput() const { return buttonHeld_ || coverage_ != Coverage::cutout; }

void DropCatcher::setButtonHeld(bool held) {
    if (held == buttonHeld_) return;
    buttonHeld_ = held;
    updateInput();
}

void DropCatcher::updateInput() {
    if (view_) view_->setTakesInput(takesInput());
}

void DropCatcher::updateLook() {
    if (!view_) return;
    updateInput();
    // Without a compositor a see-through window shows black: a widened catcher keeps only the
    // island's centre then, drawn as island, and catches drags there alone.
    const bool bare = layer_ && !layer_->compositorRuns();
    const auto screen = screens_.notched ? screens_.notched() : std::nullopt;
    // Over the rail the catcher must catch where it stands, so it shows the rail it hides instead.
    // Over the open box it must catch on every chip: it stands on the island's outline then and
    // shows the box it covers.
    const bool overBox =
        bare && island && islandShape && (coverage_ == Coverage::pocket || coverage_ == Coverage::overPocket);
    // Over the open island the resting centre is the tab row, not black. Where a compositor blends
    // it, the catcher draws nothing and the tab row shows through; a copy laid over a translucent
    // island would show as a lighter patch. Without one it shows the tab row it covers.
    const bool overOpenIsland = coverage_ == Coverage::cutout && islandOpen_ && island;
    const bool showsBeneath = (bare && coverage_ == Coverage::railOnly) || overBox || (bare && overOpenIsland);
    view_->showBeneath(showsBeneath ? island.data() : nullptr);
    if (overBox) {
        view_->setDrawsCentre(false);
        view_->followShape(islandShape);
        return;
    }
    view_->followShape(nullptr);
    if (bare && coverage_ != Coverage::cutout && coverage_ != Coverage::railOnly && screen) {
        const NotchMetrics metrics = screen->islandMetrics();
        const double midX = screen->frame.x + screen->frame.width / 2;
        const QRect centre(int(std::floor(midX - metrics.notchWidth / 2)), int(screen->frame.y),
                           int(metrics.notchWidth), int(metrics.notchHeight));
        view_->setMask(QRegion(centre.translated(-view_->geometry().topLeft())));
        view_->setDrawsCentre(islandVisible_);
        return;
    }
    if (!view_->mask().isEmpty()) view_->clearMask();
    view_->setDrawsCentre(coverage_ == Coverage::cutout && islandVisible_ && !overOpenIsland);
}

void DropCatcher::startAbandonWatch() {
    abandonWatch_.stop();
    abandonWatch_.start();
}

void DropCatcher::cover() {
    if (!view_ || coverage_ == Coverage::railOnly) return;
    coverage_ = Coverage::panel;
    noteDragMessage();
    if (const auto screen = screens_.notched ? screens_.notched() : std::nullopt)
        reshape(PanelOverlay::windowFrame(toQRect(screen->frame)));
    updateLook();
    startAbandonWatch();
}

void DropCatcher::shrinkToNotch() {
    if (!view_ || coverage_ == Coverage::railOnly) return;
    abandonWatch_.stop();
    coverage_ = restCoverage();
    if (const auto screen = screens_.notched ? screens_.notched() : std::nullopt) reshape(restFrame(*screen));
    updateLook();
}

void DropCatcher::rest() {
    if (!view_) return;
    // A drag over the box: the box takes the size of the offer made from the drag's own data, which
    // can come after the catcher took the box's first size, and the catcher must follow or the
    // lower chips lie outside it.
    if (coverage_ == Coverage::overPocket && pocketing) {
        if (const auto screen = screens_.notched ? screens_.notched() : std::nullopt) {
            const QRect frame = restFrame(*screen);
            if (view_->geometry() != frame) reshape(frame);
        }
        return;
    }
    if (coverage_ != Coverage::cutout && coverage_ != Coverage::reach && coverage_ != Coverage::pocket) return;
    coverage_ = restCoverage();
    if (const auto screen = screens_.notched ? screens_.notched() : std::nullopt) {
        const QRect frame = restFrame(*screen);
        if (view_->geometry() != frame) reshape(frame);
    }
    updateLook();
}

void DropCatcher::islandShown(bool visible, bool open) {
    islandVisible_ = visible;
    islandOpen_ = visible && open;
    updateLook();
    if (!onStandIn_ || !view_) return;
    if (visible) {
        if (coverage_ == Coverage::cutout || coverage_ == Coverage::reach || coverage_ == Coverage::pocket) {
            if (const auto screen = screens_.notched ? screens_.notched() : std::nullopt) {
                const QRect frame = restFrame(*screen);
                if (view_->geometry() != frame) reshape(frame);
            }
        }
        if (!view_->isVisible()) showWindow();
        view_->raise();
    } else if (view_->isVisible()) {
        view_->hide();
    }
}

void DropCatcher::reshape(const QRect& frame) {
    if (!view_) return;
    view_->setGeometry(frame);
    updateLook();
    const QPoint pointer = QCursor::pos();
    const IslandRect region{double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
    if (HoverArbiter::withdrawsAfterReshape(view_->reportedInside(), region,
                                            IslandPoint{double(pointer.x()), double(pointer.y())}))
        view_->withdrawHover();
}

}  // namespace corvane

#include "moc_DropCatcher.cpp"
