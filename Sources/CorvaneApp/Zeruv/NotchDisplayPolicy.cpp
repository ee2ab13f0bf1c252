/*
 * Reads and writes three display switches in the defaults store and tells the screen hub when one
 * is set. Nothing is cached here, so each getter asks the store again. The hub may be null, and a
 * setter then only stores.
 */
#include "CorvaneApp/Zeruv/NotchDisplayPolicy.hpp"

#include "CorvaneApp/Zeruv/ScreenFacts.hpp"
#include "CorvaneApp/Zeruv/ScreenHub.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

NotchDisplayPolicy::NotchDisplayPolicy(DefaultsStore& defaults, ScreenHub* hub) : defaults_(defaults), hub_(hub) {}

bool NotchDisplayPolicy::followsMainDisplay() const {
    const auto value = defaults_.value(followsMainDisplayKey);
    // Only a stored boolean counts: a missing value or one of another type, even the number 0,
    // gives true.
    if (value && value->is_boolean()) return value->get<bool>();
    return true;
}

// Unlike followsMainDisplay, a missing value means false, and numbers are accepted: 0 is false, 1
// or 0.5 is true.
bool NotchDisplayPolicy::storedFlag(const char* key) const {
    const auto value = defaults_.value(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    return false;
}

bool NotchDisplayPolicy::showsOnExternalWhenClosed() const { return storedFlag(showsOnExternalWhenClosedKey); }

bool NotchDisplayPolicy::hidesIdleStandIn() const { return storedFlag(hidesIdleStandInKey); }

NotchDisplaySettings NotchDisplayPolicy::settings() const {
    return {followsMainDisplay(), showsOnExternalWhenClosed(), hidesIdleStandIn()};
}

void NotchDisplayPolicy::setFollowsMainDisplay(bool on) {
    // Stored before the posts, so a listener that reads the policy in response finds the new
    // value.
    defaults_.set(followsMainDisplayKey, on);
    if (!hub_) return;
    hub_->post(ScreenHub::displayPolicyDidChange);
    hub_->postScreenParametersChanged();
}

void NotchDisplayPolicy::setShowsOnExternalWhenClosed(bool on) {
    defaults_.set(showsOnExternalWhenClosedKey, on);
    if (hub_) hub_->post(ScreenHub::displayPolicyDidChange);
}

void NotchDisplayPolicy::setHidesIdleStandIn(bool on) {
    defaults_.set(hidesIdleStandInKey, on);
    if (hub_) hub_->post(ScreenHub::displayPolicyDidChange);
}

}  // namespace corvane
