#pragma once

// moc cannot read the C++20 library headers that Date.hpp pulls in; it needs none of it.
#ifndef Q_MOC_RUN
#include "Foundation/Date.hpp"
#endif
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Updates/UpdateRules/UpdateStatus.hpp"

namespace corvane {

// What an update framework offers the model. Linux has none, so the application runs without one
// and the updater reports itself unavailable; tests drive the model through a fake.
class UpdateFramework {
public:
    struct Event {
        enum class Kind { finished, readyOnQuit };
        Kind kind = Kind::finished;
        std::optional<long long> errorCode;  // finished: the code of the error that ended the cycle
        std::string version;                 // readyOnQuit: the update's display version
    };

    UpdateFramework() = default;
    virtual ~UpdateFramework() = default;
    UpdateFramework(const UpdateFramework&) = delete;
    UpdateFramework& operator=(const UpdateFramework&) = delete;

    // True when this copy is installed so that it can be updated and a feed and key are set.
    virtual bool isConfigured() const = 0;
    // Starts the updater; the error's description when it could not start.
    virtual std::optional<std::string> start() = 0;
    virtual bool checksAutomatically() const = 0;
    virtual void setChecksAutomatically(bool on) = 0;
    virtual std::optional<Date> lastCheck() const = 0;
    virtual bool canCheck() const = 0;
    virtual void checkForUpdates() = 0;

    // The framework reports cycle ends and its state changes through these (main thread).
    std::function<void(Event)> onEvent;
    std::function<void()> onStateChanged;
    // The framework is about to relaunch the application.
    std::function<void()> onWillRelaunch;
};

// The main-thread model of software updates: whether updates are offered at all, the framework's
// automatic-checks switch, last check and can-check flag, and the status line's state.
class UpdaterModel final : public QObject {
    Q_OBJECT
public:
    // `framework` null: updates are not available (always so on Linux).
    explicit UpdaterModel(std::unique_ptr<UpdateFramework> framework = nullptr, QObject* parent = nullptr);
    ~UpdaterModel() override;

    bool isAvailable() const { return isAvailable_; }
    bool checksAutomatically() const { return checksAutomatically_; }
    void setChecksAutomatically(bool on);
    std::optional<Date> lastCheck() const { return lastCheck_; }
    bool canCheck() const { return canCheck_; }
    const UpdateStatus& status() const { return status_; }

    // Starts the framework's updater when updates are available; otherwise does nothing.
    void start();
    // The interactive check of the status menu and the "Check now" button.
    void checkForUpdates();

signals:
    void changed();

private:
    void readUpdaterState();
    void setStatus(UpdateStatus status);

    std::unique_ptr<UpdateFramework> framework_;
    bool isAvailable_ = false;
    bool checksAutomatically_ = false;
    std::optional<Date> lastCheck_;
    bool canCheck_ = false;
    UpdateStatus status_ = UpdateStatus::quiet();
};

}  // namespace corvane
