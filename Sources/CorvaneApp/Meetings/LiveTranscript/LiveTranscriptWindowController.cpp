#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptWindowController.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptView.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Text/Localization.hpp"

namespace corvane {

LiveTranscriptPanel::LiveTranscriptPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Hiding or closing it never ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Shown without taking the keyboard, the panel is seldom the active window; its buttons' help
    // and the title's full text show on hover all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setMouseTracking(true);
    // A quit closes every window first and stops where one refuses: the quit is seen coming.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool LiveTranscriptPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        quitting_ = true;
        // A quit another window stopped leaves the panel as it was.
        QTimer::singleShot(0, this, [this] { quitting_ = false; });
    }
    return QWidget::eventFilter(watched, event);
}

Qt::Edges LiveTranscriptPanel::edgesAt(QPoint point) const {
    Qt::Edges edges;
    if (point.x() < grip) edges |= Qt::LeftEdge;
    if (point.x() >= width() - grip) edges |= Qt::RightEdge;
    if (point.y() < grip) edges |= Qt::TopEdge;
    if (point.y() >= height() - grip) edges |= Qt::BottomEdge;
    return edges;
}

void LiveTranscriptPanel::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edges && windowHandle()) {
        windowHandle()->startSystemResize(edges);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LiveTranscriptPanel::mouseMoveEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) == (edges & Qt::TopEdge) ? true : false;
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void LiveTranscriptPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && keysComing_) {
        keysComing_ = false;
        focusFirstStop();
    }
    QWidget::changeEvent(event);
}

void LiveTranscriptPanel::closeEvent(QCloseEvent* event) {
    if (quitting_) {
        QWidget::closeEvent(event);
        return;
    }
    // The window stays made for the next opening; it fades out as its own Close button does.
    event->ignore();
    if (onCloseRequest) onCloseRequest();
}

QWidget* LiveTranscriptPanel::firstStop() const {
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || !widget->isVisibleTo(this) || !widget->isEnabled()) continue;
        if (widget->focusPolicy() & Qt::TabFocus) return widget;
    }
    return nullptr;
}

void LiveTranscriptPanel::focusFirstStop() {
    // Came by keyboard: the ring shows where the keys are, as after a Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* focused = focusWidget();
    if (!focused || !isAncestorOf(focused)) focused = firstStop();
    if (focused) focused->setFocus(Qt::TabFocusReason);
}

void LiveTranscriptPanel::takeKeyboard() {
    if (isActiveWindow()) {
        focusFirstStop();
        return;
    }
    keysComing_ = true;
    // A window not mapped yet is activated by Qt as soon as it is.
    activateWindow();
}

namespace {

class AnimatedFade final : public LiveTranscriptFade {
public:
    void run(QWidget& panel, double opacity, const QRect& frame, bool easeOut, std::function<void()> done) override {
        if (group_) {
            // Dropped, not finished: its completion belongs to a turn that is over.
            group_->disconnect();
            group_->stop();
            group_->deleteLater();
        }
        auto* group = new QParallelAnimationGroup(&panel);
        const QEasingCurve curve(easeOut ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        auto* fade = new QPropertyAnimation(&panel, "windowOpacity", group);
        fade->setDuration(int(seconds * 1000));
        fade->setEndValue(opacity);
        fade->setEasingCurve(curve);
        auto* move = new QPropertyAnimation(&panel, "geometry", group);
        move->setDuration(int(seconds * 1000));
        move->setEndValue(frame);
        move->setEasingCurve(curve);
        group->addAnimation(fade);
        group->addAnimation(move);
        QObject::connect(group, &QAbstractAnimation::finished, group, [done = std::move(done)] {
            if (done) done();
        });
        group_ = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }

private:
    QPointer<QParallelAnimationGroup> group_;
};

}  // namespace

std::unique_ptr<LiveTranscriptFade> LiveTranscriptFade::animated() { return std::make_unique<AnimatedFade>(); }

LiveTranscriptWindowController::LiveTranscriptWindowController(CallNotesLive& live, LiveTranscriptActions actions,
                                                               Services services, QObject* parent)
    : QObject(parent), live_(live), actions_(std::move(actions)), services_(std::move(services)) {
    if (!services_.fade) services_.fade = LiveTranscriptFade::animated();
    if (!services_.clock) {
        ownClock_ = IslandClock::eventLoop(this);
        services_.clock = ownClock_.get();
    }
}

LiveTranscriptWindowController::~LiveTranscriptWindowController() { delete panel_.data(); }

std::function<std::optional<QRect>()> LiveTranscriptWindowController::islandScreenOf(IslandDisplayPolicy* policy) {
    return [policy]() -> std::optional<QRect> {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const IslandDisplaySettings settings = policy ? policy->settings() : IslandDisplaySettings{};
        const auto index = IslandScreenChoice::notched(screens, settings, ScreenFacts::mainIndex(screens));
        if (!index) return std::nullopt;
        const IslandRect& area = screens[*index].visibleFrame;
        return QRect(int(std::lround(area.x)), int(std::lround(area.y)), int(std::lround(area.width)),
                     int(std::lround(area.height)));
    };
}

std::function<void(QWidget& panel)> LiveTranscriptWindowController::preparedBy(PanelWindowLayer* layer) {
    return [layer](QWidget& panel) {
        if (layer) layer->prepareFloating(PanelWindowLayer::WindowId(panel.winId()));
    };
}

LiveTranscriptPanel* LiveTranscriptWindowController::makePanel(LiveTranscriptView* view) {
    auto* panel = new LiveTranscriptPanel;
    panel->setWindowTitle(qs(l10n::tr("Live transcript")));
    panel->setObjectName(QStringLiteral("LiveTranscriptPanel"));
    panel->resize(firstWidth, firstHeight);
    panel->setMinimumSize(minimumWidth, minimumHeight);
    Theme::pinColorScheme(panel, ColorScheme::dark);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, CallsLook::sidebar());
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    // The band of the panel's own ground around the view is where a resize starts.
    layout->setContentsMargins(LiveTranscriptPanel::grip, 0, LiveTranscriptPanel::grip, LiveTranscriptPanel::grip);
    layout->setSpacing(0);
    view->setParent(panel);
    layout->addWidget(view);
    layout->activate();
    // Once the panel has the keyboard, Tab walks its buttons with the island's ring, and Return
    // presses the one it is on.
    FocusRings::watch(panel);
    return panel;
}

std::optional<QRect> LiveTranscriptWindowController::areaFor(bool visible) const {
    if (visible && panel_) {
        if (QScreen* screen = QGuiApplication::screenAt(panel_->geometry().center()))
            return screen->availableGeometry();
    }
    return services_.islandScreen ? services_.islandScreen() : std::nullopt;
}

void LiveTranscriptWindowController::show(bool takeKeyboard) {
    bool madeNow = false;
    if (!panel_) {
        view_ = new LiveTranscriptView(live_, actions_, std::nullopt, std::nullopt, true, *services_.clock);
        view_->setReduceMotion(services_.reduceMotion);
        panel_ = makePanel(view_);
        madeNow = true;
        // The native window exists from here on, so its states can be set before it maps.
        panel_->winId();
        if (services_.prepare) services_.prepare(*panel_);
        panel_->onCloseRequest = [this] { close(); };
    }
    if (takeKeyboard) {
        // Queued: the island that was pressed hands its keyboard back in this same turn, and the
        // panel's request must come after that.
        QTimer::singleShot(0, panel_, [panel = panel_] {
            if (panel && panel->isVisible()) panel->takeKeyboard();
        });
    }
    const bool visible = panel_->isVisible();
    const bool needsFade = !visible || closing_;

    if (!visible) {
        if (auto area = areaFor(false)) {
            int width = madeNow ? firstWidth : panel_->width();
            width = std::max(width, panel_->minimumWidth());
            width = std::min(width, area->width());
            panel_->setGeometry(QRect(area->x() + area->width() - width, area->y(), width, area->height()));
        }
    }

    ++turn_;
    closing_ = false;

    if (!needsFade) {
        panel_->raise();
        return;
    }

    QRect target = panel_->geometry();
    if (auto area = areaFor(visible)) {
        const int width = std::min(area->width(), panel_->width());
        target = QRect(area->x() + area->width() - width, area->y(), width, area->height());
    }
    if (!visible) {
        panel_->setWindowOpacity(0);
        panel_->setGeometry(reducesMotion() ? target : target.translated(slide, 0));
    }
    panel_->show();
    panel_->raise();
    services_.fade->run(*panel_, 1, target, true, {});
}

void LiveTranscriptWindowController::close() {
    if (!panel_ || !panel_->isVisible() || closing_) return;
    const int turn = ++turn_;
    closing_ = true;
    const QRect end = reducesMotion() ? panel_->geometry() : panel_->geometry().translated(slide, 0);
    services_.fade->run(*panel_, 0, end, false, [self = QPointer<LiveTranscriptWindowController>(this), turn] {
        // Only the latest turn's fade-out takes the panel away: a show() in between won.
        if (!self || self->turn_ != turn || !self->panel_) return;
        self->closing_ = false;
        self->panel_->hide();
        self->panel_->setWindowOpacity(1);
    });
}

}  // namespace corvane

#include "moc_LiveTranscriptWindowController.cpp"
