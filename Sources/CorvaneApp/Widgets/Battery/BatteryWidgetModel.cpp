#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"

#include <QPointer>
#include <cmath>

#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {
namespace {

template <class T>
std::optional<T> entry(const PowerSources::Description& description, const char* key) {
    auto found = description.find(key);
    if (found == description.end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&found->second)) return *value;
    return std::nullopt;
}

}  // namespace

BatteryWidgetModel::BatteryWidgetModel(PowerSources& sources, DefaultsStore& defaults, IslandClock& clock,
                                       QObject* parent)
    : QObject(parent), sources_(sources), defaults_(defaults), clock_(clock), isEnabled_(toggle_.value(defaults)) {}

BatteryWidgetModel::~BatteryWidgetModel() {
    // The poll and the notices go with the model.
    poll_.reset();
    disconnect(&sources_, nullptr, this, nullptr);
}

void BatteryWidgetModel::start() {
    if (!started_) {
        started_ = true;
        connect(&sources_, &PowerSources::changed, this, &BatteryWidgetModel::refresh);
    }
    refresh();
    schedulePoll();
}

void BatteryWidgetModel::schedulePoll() {
    QPointer<BatteryWidgetModel> self(this);
    poll_ = clock_.after(pollInterval, [self] {
        if (!self) return;
        self->refresh();
        self->schedulePoll();
    });
}

BatteryState BatteryWidgetModel::stateFrom(const PowerSources::Description& description) {
    const int64_t current = entry<int64_t>(description, "Current Capacity").value_or(0);
    const int64_t max = entry<int64_t>(description, "Max Capacity").value_or(100);
    BatteryState state;
    state.percentage = max > 0 ? int(std::lround(double(current) / double(max) * 100)) : int(current);
    state.isCharging = entry<bool>(description, "Is Charging").value_or(false);
    state.isPluggedIn = entry<std::string>(description, "Power Source State") == std::optional<std::string>("AC Power");
    state.isCharged = entry<bool>(description, "Is Charged").value_or(false);
    const auto minutes = entry<int64_t>(description, state.isCharging ? "Time to Full Charge" : "Time to Empty");
    if (minutes && *minutes >= 1) state.minutesRemaining = int(*minutes);
    return state;
}

void BatteryWidgetModel::refresh() {
    if (!isEnabled_) return;
    const auto description = sources_.firstSource();
    if (!description) {
        if (!state_) return;
        state_.reset();
        notify();
        return;
    }
    const BatteryState next = stateFrom(*description);
    if (state_ == next) return;
    state_ = next;
    notify();
}

void BatteryWidgetModel::setEnabled(bool enabled) {
    if (enabled == isEnabled_) return;
    isEnabled_ = enabled;
    defaults_.set(toggle_.key, enabled);
    if (!enabled) state_.reset();
    notify();
    if (enabled) refresh();
}

std::optional<IslandBattery::Reading> BatteryWidgetModel::reading() const {
    if (!state_) return std::nullopt;
    return Reading{state_->percentage, state_->isPluggedIn,
                   state_->minutesRemaining ? std::optional<int64_t>(*state_->minutesRemaining) : std::nullopt};
}

void BatteryWidgetModel::notify() {
    emit changed();
    if (onChange) onChange();
}

}  // namespace corvane

#include "moc_BatteryWidgetModel.cpp"
