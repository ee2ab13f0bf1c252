/*
 * Runs the reader on a worker and takes its result back, then arms a single-shot timer for the
 * next round while someone holds the watch. The in-flight flag and the timer together keep rounds
 * from overlapping.
 */
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"

#include <utility>

#include "CorvaneApp/Services/BlockingWork.hpp"

namespace corvane {

PermissionWatch::PermissionWatch(PermissionReader reader, int intervalMs, QObject* parent)
    : QObject(parent), reader_(std::move(reader)) {
    next_.setSingleShot(true);
    next_.setInterval(intervalMs);
    connect(&next_, &QTimer::timeout, this, &PermissionWatch::refresh);
}

PermissionWatch::~PermissionWatch() = default;

void PermissionWatch::refresh() {
    if (inFlight_ || !reader_) return;
    inFlight_ = true;
    BlockingWork::run(
        this, [reader = reader_] { return reader(); }, [this](PermissionSnapshot snapshot) { take(snapshot); });
}

void PermissionWatch::take(const PermissionSnapshot& snapshot) {
    // Cleared and stored before the signals, so that a slot sees the new snapshot and may call
    // refresh().
    inFlight_ = false;
    const bool differs = latest_.has_value() && *latest_ != snapshot;
    latest_ = snapshot;
    emit checked();
    if (differs) emit changed(snapshot);
    if (holders_ > 0 && !next_.isActive()) next_.start();
}

void PermissionWatch::hold() {
    if (++holders_ == 1 && !inFlight_ && !next_.isActive()) {
        // A page just came on screen: read at once, then once a second.
        refresh();
    }
}

void PermissionWatch::release() {
    if (holders_ == 0) return;
    // A reading already under way still arrives, but take() then finds no holders and schedules
    // nothing.
    if (--holders_ == 0) next_.stop();
}

}  // namespace corvane

#include "moc_PermissionWatch.cpp"
