#pragma once

namespace corvane {

class DefaultsStore;
class ScreenHub;
struct IslandDisplaySettings;

// The island's three display settings in the defaults store. Every read looks at the store afresh.
class IslandDisplayPolicy {
public:
    static constexpr const char* followsMainDisplayKey = "notch.followsMainDisplay";
    static constexpr const char* showsOnExternalWhenClosedKey = "notch.showOnExternalWhenLidClosed";
    static constexpr const char* hidesIdleStandInKey = "notch.hidesIdleStandIn";

    IslandDisplayPolicy(DefaultsStore& defaults, ScreenHub* hub);

    // On unless a Boolean false is stored: a stored number or text counts as on.
    bool followsMainDisplay() const;
    bool showsOnExternalWhenClosed() const;
    bool hidesIdleStandIn() const;
    IslandDisplaySettings settings() const;

    // Each writes the Boolean and announces the policy change; following the main display also
    // announces a screen-parameter change so every window re-places itself.
    void setFollowsMainDisplay(bool on);
    void setShowsOnExternalWhenClosed(bool on);
    void setHidesIdleStandIn(bool on);

private:
    bool storedFlag(const char* key) const;

    DefaultsStore& defaults_;
    ScreenHub* hub_;
};

}  // namespace corvane
