/*
 * Keeps a main-thread copy of the update framework's state and emits changed() when that copy
 * changes. Framework callbacks are deferred through the event loop before they touch the model,
 * while calls from the interface go straight to the framework.
 */
#include "CorvaneApp/Updates/UpdaterModel.hpp"

#include <QPointer>
#include <QTimer>

#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

UpdaterModel::UpdaterModel(std::unique_ptr<UpdateFramework> framework, QObject* parent)
    : QObject(parent), framework_(std::move(framework)) {
    isAvailable_ = framework_ && framework_->isConfigured();
    if (!framework_) return;
    checksAutomatically_ = framework_->checksAutomatically();
    lastCheck_ = framework_->lastCheck();
    canCheck_ = isAvailable_ && framework_->canCheck();

    // The framework may still hold these callbacks when the model is gone; the guarded pointer
    // then reads as null instead of dangling.
    QPointer<UpdaterModel> self(this);
    // Everything the framework reports lands on a later turn of the main thread, never inside
    // its own callback.
    framework_->onStateChanged = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self) self->readUpdaterState();
        });
    };
    framework_->onEvent = [self](UpdateFramework::Event event) {
        // The event is captured by value because it is used after the callback has returned. The
        // current status is read only when the timer fires, so a ready update queued just before
        // is already taken into account.
        QTimer::singleShot(0, self, [self, event] {
            if (!self) return;
            if (event.kind == UpdateFramework::Event::Kind::readyOnQuit)
                self->setStatus(UpdateStatus::readyOnQuit(event.version));
            else
                self->setStatus(UpdateStatus::after(event.errorCode, self->status_));
        });
    };
    framework_->onWillRelaunch = [] { QuitQuestion::setOnPurpose(); };
}

UpdaterModel::~UpdaterModel() {
    // The callbacks are cleared while the model is still whole, since the framework itself is
    // destroyed only after this body.
    if (framework_) {
        framework_->onEvent = nullptr;
        framework_->onStateChanged = nullptr;
        framework_->onWillRelaunch = nullptr;
    }
}

void UpdaterModel::setChecksAutomatically(bool on) {
    if (on == checksAutomatically_) return;
    checksAutomatically_ = on;
    if (framework_) framework_->setChecksAutomatically(on);
    emit changed();
}

void UpdaterModel::start() {
    if (!isAvailable_) return;
    if (auto problem = framework_->start()) {
        Log::app().error("updater did not start — " + *problem);
        setStatus(UpdateStatus::didNotStart());
    }
}

void UpdaterModel::checkForUpdates() {
    if (isAvailable_) framework_->checkForUpdates();
}

void UpdaterModel::readUpdaterState() {
    // No null test is needed: this runs only from a callback that the constructor installs on an
    // existing framework.
    auto last = framework_->lastCheck();
    bool can = isAvailable_ && framework_->canCheck();
    if (last == lastCheck_ && can == canCheck_) return;
    lastCheck_ = last;
    canCheck_ = can;
    emit changed();
}

void UpdaterModel::setStatus(UpdateStatus status) {
    // An equal status emits nothing, so listeners don't refresh for a repeated result.
    if (status == status_) return;
    status_ = std::move(status);
    emit changed();
}

}  // namespace corvane

#include "moc_UpdaterModel.cpp"
