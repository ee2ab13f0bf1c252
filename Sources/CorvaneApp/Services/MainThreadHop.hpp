#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane {

// Carries work from any thread to the Qt main thread for one object, safely while that object may
// be going away: post() is a no-op once close() has run (the object's destructor calls it), and
// work already queued is dropped by Qt together with the object.
class MainThreadHop final {
public:
    explicit MainThreadHop(QObject* target) : target_(target) {}

    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (!target_) return;
        QMetaObject::invokeMethod(target_, std::move(work), Qt::QueuedConnection);
    }

    void close() {
        std::lock_guard lock(mutex_);
        target_ = nullptr;
    }

    // A function that posts to the main thread, for handing to other threads.
    static std::function<void(std::function<void()>)> poster(const std::shared_ptr<MainThreadHop>& hop) {
        return [hop](std::function<void()> work) { hop->post(std::move(work)); };
    }

private:
    std::mutex mutex_;
    QObject* target_;
};

}  // namespace corvane
