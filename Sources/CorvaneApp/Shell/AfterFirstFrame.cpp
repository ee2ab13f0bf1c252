#include "CorvaneApp/Shell/AfterFirstFrame.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace corvane {

void AfterFirstFrame::run(QObject* context, std::function<void()> action, int latestMilliseconds) {
    // Owned by the context, so that it goes with it and never runs after it.
    new AfterFirstFrame(context, std::move(action), latestMilliseconds);
}

AfterFirstFrame::AfterFirstFrame(QObject* context, std::function<void()> action, int latestMilliseconds)
    : QObject(context), action_(std::move(action)) {
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
    QTimer::singleShot(latestMilliseconds, this, [this] { fire(); });
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !fired_) {
        auto* window = qobject_cast<QWindow*>(watched);
        // After the exposed window has drawn and flushed, in the next turn of the loop.
        if (window && window->isExposed()) QTimer::singleShot(0, this, [this] { fire(); });
    }
    return false;
}

void AfterFirstFrame::fire() {
    if (fired_) return;
    fired_ = true;
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
    auto action = std::move(action_);
    deleteLater();
    if (action) action();
}

}  // namespace corvane
