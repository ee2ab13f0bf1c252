#pragma once

#include <QDBusConnection>
#include <QObject>
#include <optional>
#include <string>

namespace corvane {

// Tells when the computer is about to sleep and when it woke (logind's PrepareForSleep on the
// system bus), on the thread that made the watch. Timers of the event loop stand still while the
// computer sleeps; what must keep its own time is set again on waking.
class SleepWatch final : public QObject {
    Q_OBJECT
public:
    // The system bus, or the bus at `busAddress` (tests).
    explicit SleepWatch(std::optional<std::string> busAddress = std::nullopt, QObject* parent = nullptr);
    ~SleepWatch() override;

    // True when the watch is connected to the login manager.
    bool isWatching() const { return watching_; }

signals:
    void goingToSleep();
    void wokeUp();

private slots:
    void onPrepareForSleep(bool starting);

private:
    // Named before the connection it names, which is made with it.
    QString connectionName_;
    QDBusConnection bus_;
    bool watching_ = false;
};

}  // namespace corvane
