/*
 * Reads and writes the island's display settings straight through the defaults store, with no copy
 * of its own. Each setter stores first and then posts through the hub, so a listener that reads
 * the policy in answer finds the new value. Without a hub the setting is stored and nobody is
 * told.
 */
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"

#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

IslandDisplayPolicy::IslandDisplayPolicy(DefaultsStore& defaults, ScreenHub* hub) : defaults_(defaults), hub_(hub) {}

bool IslandDisplayPolicy::followsMainDisplay() const {
    const auto value = defaults_.value(followsMainDisplayKey);
    if (value && value->is_boolean()) return value->get<bool>();
    return true;
}

// Looser than followsMainDisplay(): a stored 1 is on and 0 is off, while a missing key or a text,
// even "true", is off.
bool IslandDisplayPolicy::storedFlag(const char* key) const {
    const auto value = defaults_.value(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    return false;
}

bool IslandDisplayPolicy::showsOnExternalWhenClosed() const { return storedFlag(showsOnExternalWhenClosedKey); }

bool IslandDisplayPolicy::hidesIdleStandIn() const { return storedFlag(hidesIdleStandInKey); }

IslandDisplaySettings IslandDisplayPolicy::settings() const {
    // Filled by position with three Booleans, so a swapped pair would still compile.
    return {followsMainDisplay(), showsOnExternalWhenClosed(), hidesIdleStandIn()};
}

void IslandDisplayPolicy::setFollowsMainDisplay(bool on) {
    defaults_.set(followsMainDisplayKey, on);
    if (!hub_) return;
    hub_->post(ScreenHub::displayPolicyNotice);
    hub_->postScreenParametersChanged();
}

void IslandDisplayPolicy::setShowsOnExternalWhenClosed(bool on) {
    defaults_.set(showsOnExternalWhenClosedKey, on);
    if (hub_) hub_->post(ScreenHub::displayPolicyNotice);
}

void IslandDisplayPolicy::setHidesIdleStandIn(bool on) {
    defaults_.set(hidesIdleStandInKey, on);
    if (hub_) hub_->post(ScreenHub::displayPolicyNotice);
}

}  // namespace corvane
