/*
 * Polls the system reader and keeps the latest stats and busiest applications for the views. A
 * clock tick calls sample(), the reader answers on its own thread, and a queued call brings the
 * reading back to the model's thread, where apply() stores it and notifies on a change. One
 * reading runs at a time, and generation_ marks which reader it came from, so results from before
 * a switch-off are dropped.
 */
#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"

#include <QMetaObject>
#include <QPointer>

#include "Platform/Defaults/DefaultsStore.hpp"
#include "SystemStats/SystemSampling.hpp"

namespace corvane {

SystemStatsWidgetModel::SystemStatsWidgetModel(DefaultsStore& defaults, IslandClock& clock, ReaderFactory makeReader,
                                               QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      clock_(clock),
      makeReader_(std::move(makeReader)),
      isEnabled_(toggle_.value(defaults)),
      reader_(makeReader_ ? makeReader_() : std::make_unique<SystemReader>()) {}

SystemStatsWidgetModel::~SystemStatsWidgetModel() {
    poll_.reset();
    // The reader finishes a reading in flight before it goes; its result then finds no model.
    reader_.reset();
}

void SystemStatsWidgetModel::sample() {
    if (!isEnabled_ || readingInFlight_) return;
    lastSampledAt_ = clock_.now();
    readingInFlight_ = true;
    const SystemReader::Request request{generation_, SystemSampling::sweepsProcesses(panelVisible_, isEnabled_)};
    reader_->read(request, [this](SystemReader::Reading reading) {
        // On the reader's thread; a model destroyed meanwhile has taken its queued events along.
        QMetaObject::invokeMethod(
            this, [this, reading = std::move(reading)] { apply(reading); }, Qt::QueuedConnection);
    });
}

void SystemStatsWidgetModel::reschedule() {
    poll_.reset();
    const auto interval = SystemSampling::interval(panelVisible_, isEnabled_);
    if (!interval) return;
    double delay = *interval;
    // Time already waited counts: with an interval of 5, a sample 2 seconds old leaves 3, and one
    // 9 seconds old leaves 0. If the clock was set back the age is negative, and the full interval
    // is used.
    if (lastSampledAt_) {
        const double since = clock_.now().secondsSince1970 - lastSampledAt_->secondsSince1970;
        delay = since >= 0 ? std::max(*interval - since, 0.0) : *interval;
    }
    scheduleTick(delay);
}

void SystemStatsWidgetModel::scheduleTick(double wait) {
    QPointer<SystemStatsWidgetModel> self(this);
    poll_ = clock_.after(wait, [self] {
        if (!self) return;
        self->sample();
        if (const auto next = SystemSampling::interval(self->panelVisible_, self->isEnabled_))
            self->scheduleTick(*next);
    });
}

void SystemStatsWidgetModel::apply(const SystemReader::Reading& reading) {
    // A stale reading must not clear readingInFlight_, because the flag may by now belong to the
    // new reader's request.
    if (reading.generation != generation_) {
        emit readingApplied();
        return;
    }
    readingInFlight_ = false;
    if (!isEnabled_) {
        emit readingApplied();
        return;
    }
    const auto oldStats = stats_;
    const CPUByApp oldApps = cpuByApp_;
    // Without both processor and memory figures the old values stay; a missing GPU figure alone
    // just leaves that field empty.
    if (reading.cpu && reading.memory) {
        SystemStats next{reading.cpu->percent, reading.memory->percent, reading.memory->usedGB, reading.memory->totalGB,
                         reading.gpu ? std::optional<double>(reading.gpu->percent) : std::nullopt};
        if (stats_ != next) stats_ = next;
        if (panelVisible_) {
            if (const auto* shares = std::get_if<SystemReader::Shares>(&reading.apps))
                setCPUByApp({ranker_.rank(*shares, reading.cpu->percent)});
            else if (std::holds_alternative<SystemReader::Measuring>(reading.apps))
                setCPUByApp({CPUByApp::Measuring{}});
            else if (std::holds_alternative<SystemReader::Unavailable>(reading.apps))
                setCPUByApp({CPUByApp::Hidden{}});
        }
        // Listeners hear only of real changes, while readingApplied is emitted on each path, even
        // for a dropped reading.
        if (stats_ != oldStats || !(cpuByApp_ == oldApps)) notify();
    }
    emit readingApplied();
}

void SystemStatsWidgetModel::setCPUByApp(CPUByApp value) {
    if (!(cpuByApp_ == value)) cpuByApp_ = std::move(value);
}

void SystemStatsWidgetModel::setPanelVisible(bool visible) {
    if (visible == panelVisible_) return;
    panelVisible_ = visible;
    if (!visible)
        ranker_.forget();
    else if (isEnabled_)
        setCPUByApp({CPUByApp::Measuring{}});
    reschedule();
}

void SystemStatsWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    defaults_.set(toggle_.key, enabled);
    if (enabled && panelVisible_) setCPUByApp({CPUByApp::Measuring{}});
    // The samples are cleared before notify(), so listeners find no old figures. On switching on,
    // sample() runs before reschedule(), which then counts a full interval from that sample.
    if (!enabled) forgetSamples();
    notify();
    if (enabled) sample();
    reschedule();
}

void SystemStatsWidgetModel::forgetSamples() {
    // Raised so that a result already queued by the old reader no longer matches in apply(). The
    // new reader can then be asked at once, as the in-flight flag is cleared too.
    ++generation_;
    reader_ = makeReader_ ? makeReader_() : std::make_unique<SystemReader>();
    readingInFlight_ = false;
    stats_.reset();
    ranker_.forget();
    cpuByApp_ = CPUByApp{};
    lastSampledAt_.reset();
}

void SystemStatsWidgetModel::notify() {
    emit changed();
    if (onChange) onChange();
}

}  // namespace corvane

#include "moc_SystemStatsWidgetModel.cpp"
