#include "CorvaneApp/MainWindow/CorvaneWindowController.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <string>

#include "CorvaneApp/MainWindow/CorvaneWindowView.hpp"
#include "CorvaneApp/MainWindow/MainWindowRules.hpp"
#include "CorvaneApp/MainWindow/WindowFrameAutosave.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Services/TaskbarPresence.hpp"
#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "CorvaneApp/Settings/SettingsColumn.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "Foundation/Log.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Theme/WindowLook.hpp"
#include "IslandKit/Views/WindowFit.hpp"

namespace corvane {

namespace {

QPalette darkPalette() {
    QPalette palette;
    const QColor ground = Theme::ground();
    const QColor text = Theme::textPrimary();
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, ground.lighter(160));
    palette.setColor(QPalette::AlternateBase, ground.lighter(130));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, ground.lighter(180));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, ground.lighter(220));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.231f, 0.576f, 0.941f));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    palette.setColor(QPalette::Disabled, QPalette::Text, Theme::textTertiary());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::textTertiary());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::textTertiary());
    return palette;
}

bool isTextEditor(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w))
            return true;
        if (w->isWindow()) break;
    }
    return false;
}

}  // namespace

CorvaneWindowController::CorvaneWindowController(SettingsModel& model, Models models, DefaultsStore& defaults,
                                                 QObject* parent)
    : QObject(parent), model_(model), models_(models), defaults_(defaults) {}

CorvaneWindowController::~CorvaneWindowController() {
    if (qApp) qApp->removeEventFilter(this);
    frameAutosave_.reset();
    // The window is let go of before it is taken down, so that none of its last events comes here.
    QMainWindow* window = window_.data();
    window_.clear();
    if (window) {
        window->removeEventFilter(this);
        delete window;
    }
}

void CorvaneWindowController::setMainMenu(QMenuBar* bar) {
    mainMenu_ = bar;
    if (window_ && bar) {
        window_->setMenuBar(bar);
        lendLookToMenus();
    }
}

void CorvaneWindowController::lendLookToMenus() {
    if (!window_ || !mainMenu_) return;
    for (QAction* action : mainMenu_->actions())
        if (QMenu* menu = action->menu()) WindowLook::lend(window_, menu);
}

void CorvaneWindowController::setCallsPage(std::optional<CallsPageHooks> calls) { calls_ = std::move(calls); }

void CorvaneWindowController::build() {
    auto* window = new QMainWindow();
    window->setWindowTitle(QStringLiteral("Corvane"));
    window->setObjectName(QStringLiteral("CorvaneMainWindow"));
    // The main window is dark whatever the desktop's scheme is.
    window->setPalette(darkPalette());
    window->setAutoFillBackground(true);
    // Its menus, pop-ups and file dialogs are dark with it.
    WindowLook::lendToPopups(window);
    SettingsPageViews pages;
    for (const auto& add : models_.pageViews)
        if (add) add(pages);
    view_ = new CorvaneWindowView(model_, calls_, defaults_, window, std::move(pages));
    view_->setSearchAvailability(models_.searchAvailability);
    if (ReduceMotion* reduce = models_.reduceMotion) {
        setLookReduceMotion(window, reduce->reduceMotion());
        connect(reduce, &ReduceMotion::changed, window, [window](bool on) { setLookReduceMotion(window, on); });
    }
    window->setCentralWidget(view_);
    if (mainMenu_) window->setMenuBar(mainMenu_);

    // The content opens at its usual size; the window follows the view's minimum, so it cannot be
    // made smaller than the view allows.
    int menuHeight = window->menuBar() ? window->menuBar()->sizeHint().height() : 0;
    window->resize(kContentSize.width(), kContentSize.height() + menuHeight);
    window->ensurePolished();
    if (window->layout()) window->layout()->activate();
    window->setMinimumSize(window->minimumSizeHint().expandedTo(
        QSize(CorvaneWindowView::kMinimumSize.width(), CorvaneWindowView::kMinimumSize.height() + menuHeight)));

    // The window opens on the island's screen; without one, on the primary screen.
    if (const auto origin = models_.firstPlacement ? models_.firstPlacement(window->size()) : std::nullopt)
        window->move(*origin);
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(MainWindowRules::centredOrigin(screen->availableGeometry(), window->size()));

    frameAutosave_ = std::make_unique<WindowFrameAutosave>(window, defaults_, std::string(kFrameAutosaveName));
    frameAutosave_->restore();
    // A stored frame or the usual size may not fit this screen (a smaller one, a larger scale).
    WindowFit::keepOnScreen(window);

    window->installEventFilter(this);
    // Clicks anywhere in the application pass by here first (the focus rule below).
    qApp->installEventFilter(this);
    window_ = window;
    lendLookToMenus();
}

void CorvaneWindowController::present() {
    if (!window_) build();
    model_.refresh();
    if (models_.taskbar) models_.taskbar->willShow(window_);
    if (window_->isMinimized())
        window_->showNormal();
    else
        window_->show();
    window_->raise();
    window_->activateWindow();
    clearFocus();
    // Nothing holds the keyboard focus right after the window opens, the search field included;
    // showing may move the focus on the next turn, so it is cleared once more then.
    QPointer<CorvaneWindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->clearFocus();
    });
    std::string place = model_.showsCalls() ? "calls" : std::string(toString(model_.pane()));
    Log::app().debug("corvane window shown (visible=" + std::string(window_->isVisible() ? "1" : "0") +
                     ", place=" + place + ")");
}

void CorvaneWindowController::clearFocus() {
    if (!window_) return;
    if (QWidget* focused = window_->focusWidget()) focused->clearFocus();
    // The window keeps the keyboard for its shortcuts, with no control focused.
    window_->setFocus(Qt::OtherFocusReason);
}

void CorvaneWindowController::openCalls() {
    model_.setShowsCalls(true);
    present();
}

bool CorvaneWindowController::callsPageIsShowing() const {
    if (!window_ || !window_->isVisible() || !model_.showsCalls()) return false;
    return Defaults::boolValue(defaults_, "meetings.enabled", true);
}

void CorvaneWindowController::saveFrame() {
    if (frameAutosave_ && window_ && window_->isVisible()) frameAutosave_->saveNow();
}

bool CorvaneWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return QObject::eventFilter(watched, event);
    if (watched == window_ && event->type() == QEvent::WindowActivate) {
        model_.refresh();
        if (view_ && view_->callsIsPlace() && calls_ && calls_->reload) calls_->reload();
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* target = qobject_cast<QWidget*>(watched);
        // A press climbs through the parents of the widget it hit and passes here for each; the
        // widget that was hit is the one that counts.
        QWidget* hit = QApplication::widgetAt(press->globalPosition().toPoint());
        if (target && target->window() == window_ && target == hit) {
            QWidget* focused = window_->focusWidget();
            if (focused && isTextEditor(focused) && !isTextEditor(target)) focused->clearFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane

#include "moc_CorvaneWindowController.cpp"
