#include "CorvaneApp/Onboarding/Views/OnboardingWindowController.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingView.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

OnboardingWindowController::OnboardingWindowController(OnboardingModel& model, DefaultsStore& defaults,
                                                       Services services, QObject* parent)
    : QObject(parent), model_(model), defaults_(defaults), services_(std::move(services)) {}

OnboardingWindowController::~OnboardingWindowController() {
    if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
    if (window_) {
        window_->removeEventFilter(this);
        delete window_.data();
    }
}

void OnboardingWindowController::show() {
    QPointer<OnboardingWindowController> self(this);
    model_.setOnClose([self] {
        if (self && self->window_) self->window_->close();
    });
    if (services_.refreshAgents) services_.refreshAgents();

    // Watched only while setup may show: a quit closes every window before it ends the program,
    // and a person who quits halfway meets setup again at the step they left.
    if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
    const bool created = !window_;
    if (created) {
        auto* window = new QWidget(
            nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window->setObjectName(QStringLiteral("onboardingWindow"));
        window->setWindowTitle(qs(l10n::tr("Set up Corvane")));
        Theme::pinColorScheme(window, ColorScheme::dark);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        const bool reduce = services_.reduceMotion && services_.reduceMotion();
        view_ = new OnboardingView(model_, {services_.steps, false, reduce}, window);
        layout->addWidget(view_);
        // Neither resized nor minimised: the window manager reads equal least and largest sizes.
        window->setFixedSize(OnboardingView::windowWidth, OnboardingView::windowHeight);
        // The primary button is the window's default: Return reaches it from anywhere inside.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* shortcut = new QShortcut(QKeySequence(key), window);
            connect(shortcut, &QShortcut::activated, this, [self] {
                if (self && self->view_ && self->view_->primaryButton()) self->view_->primaryButton()->click();
            });
        }
        window->installEventFilter(this);
        window_ = window;
    } else if (view_) {
        view_->render();
    }
    if (created || !window_->isVisible()) place();
    if (services_.willShow) services_.willShow(window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void OnboardingWindowController::place() {
    if (!window_ || !services_.islandScreen) return;
    // Without any screen the window manager places it.
    const std::optional<IslandRect> visible = services_.islandScreen();
    if (!visible) return;
    const IslandPoint origin = centredOrigin(*visible, window_->width(), window_->height());
    window_->move(int(std::lround(origin.x)), int(std::lround(origin.y)));
}

void OnboardingWindowController::screenParametersChanged() {
    if (isVisible()) place();
}

bool OnboardingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) quitting_ = true;
    if (watched == window_ && event->type() == QEvent::Close && !quitting_) windowWillClose();
    return QObject::eventFilter(watched, event);
}

void OnboardingWindowController::windowWillClose() {
    if (auto* application = QCoreApplication::instance()) application->removeEventFilter(this);
    // Done and Skip setup have counted the run already; a close of the window counts it otherwise.
    model_.counted(OnboardingModel::SetupEnd::skipped);
    defaults_.set(OnboardingModel::completedKey, true);
    defaults_.remove(OnboardingModel::resumeStepKey);
    emit closed();
}

}  // namespace corvane

#include "moc_OnboardingWindowController.cpp"
