#pragma once

#include <QDBusConnection>
#include <QString>
#include <optional>
#include <string>

namespace corvane {

// logind's delay lock on sleep: while it is held, the login manager announces a sleep and waits
// (a few seconds at most) for the lock to be let go before the computer sleeps, so that work in
// progress can be saved first. Main thread only.
class SleepDelayLock {
public:
    // The system bus, or the bus at `busAddress` (tests).
    explicit SleepDelayLock(std::optional<std::string> busAddress = std::nullopt);
    ~SleepDelayLock();
    SleepDelayLock(const SleepDelayLock&) = delete;
    SleepDelayLock& operator=(const SleepDelayLock&) = delete;

    // Takes the lock for `who` with the reason `why`; true when it is held (also when it already was).
    bool take(const std::string& who, const std::string& why);
    // Lets the sleep go on; nothing when the lock is not held.
    void release();
    bool isHeld() const { return fd_ >= 0; }

private:
    // Named before the connection it names, which is made with it.
    QString connectionName_;
    QDBusConnection bus_;
    int fd_ = -1;
};

}  // namespace corvane
