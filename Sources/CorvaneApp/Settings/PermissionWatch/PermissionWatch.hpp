#pragma once

#include <QObject>
#include <QTimer>
#include <optional>

#include "CorvaneApp/Settings/PermissionWatch/PermissionSnapshot.hpp"

namespace corvane {

// The program's one view of the five permission readings. Each snapshot is taken on a worker of
// the shared pool (one in flight at a time, since a stalled service makes a probe wait seconds),
// and its value comes back to the main thread; pages draw from the latest one and never probe
// while drawing. While at least one page holds the watch, a new snapshot is taken a second after
// the last one came in, and each one that differs from the one before is reported. Main thread
// only.
class PermissionWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    explicit PermissionWatch(PermissionReader reader, int intervalMs = kIntervalMs, QObject* parent = nullptr);
    ~PermissionWatch() override;

    // The latest snapshot; none before the first one is in.
    const std::optional<PermissionSnapshot>& latest() const { return latest_; }
    // The latest snapshot, or one with nothing there before the first is in.
    PermissionSnapshot current() const { return latest_.value_or(PermissionSnapshot{}); }

    // Takes a snapshot now unless one is under way.
    void refresh();
    // A page on screen watches; the checks run while any holds. Each hold is released once.
    void hold();
    void release();
    int holders() const { return holders_; }
    bool isChecking() const { return inFlight_; }
    // Whether the next snapshot waits for its interval to pass. With neither that nor one under
    // way, none comes until refresh() or hold().
    bool isScheduled() const { return next_.isActive(); }

signals:
    // A snapshot came in (the first one included).
    void checked();
    // A snapshot differed from the one before it; never the first reading.
    void changed(const corvane::PermissionSnapshot& snapshot);

private:
    void take(const PermissionSnapshot& snapshot);

    PermissionReader reader_;
    QTimer next_;
    std::optional<PermissionSnapshot> latest_;
    int holders_ = 0;
    bool inFlight_ = false;
};

}  // namespace corvane
