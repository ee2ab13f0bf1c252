#include "CorvaneApp/Settings/SettingsModel.hpp"

#include <QUuid>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/ShellRules/Defaults.hpp"
#include "CorvaneApp/ShellRules/InstallLayout.hpp"
#include "Foundation/Version.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

SettingsModel::SettingsModel(ProjectRoots projectRoots, QObject* parent)
    : QObject(parent), projectRoots_(std::move(projectRoots)) {}

void SettingsModel::setPane(SettingsPane pane) {
    SettingsPane kept = folded(pane);
    bool changed = kept != pane_;
    pane_ = kept;
    if (changed) emit paneChanged();
    // Choosing a page always leaves the Calls page; the place is written even when it did not
    // change, so that the stored place follows the last choice.
    setShowsCalls(false);
    writePlace();
    if (remembers_ && onPageCounted) onPageCounted(toString(pane_));
}

void SettingsModel::setShowsCalls(bool showsCalls) {
    if (showsCalls == showsCalls_) return;
    showsCalls_ = showsCalls;
    writePlace();
    emit showsCallsChanged();
}

void SettingsModel::reveal(SettingsAnchor anchor) {
    setPane(corvane::pane(anchor));
    revealRequest_ = RevealRequest{anchor, toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))};
    emit revealRequestChanged();
}

void SettingsModel::restorePlace(DefaultsStore& defaults) {
    SettingsPane restored = SettingsPane::general;
    if (auto text = defaults.string(kPaneKey))
        if (auto page = parseSettingsPane(*text)) restored = *page;
    bool calls = Defaults::boolValue(defaults, kShowsCallsKey, false);
    // The store is named only afterwards: restoring writes nothing back.
    setPane(restored);
    setShowsCalls(calls);
    remembers_ = &defaults;
}

void SettingsModel::refresh() { emit refreshed(); }

void SettingsModel::setHighlighted(std::optional<SettingsAnchor> anchor) {
    if (anchor == highlighted_) return;
    highlighted_ = anchor;
    emit highlightedChanged();
}

void SettingsModel::attachDisplayPolicy(IslandDisplayPolicy* policy) {
    displayPolicy_ = policy;
    if (!policy) return;
    followsMainDisplay_ = policy->followsMainDisplay();
    hidesIdleStandIn_ = policy->hidesIdleStandIn();
    showsOnExternalWhenClosed_ = policy->showsOnExternalWhenClosed();
    emit displaySwitchesChanged();
}

void SettingsModel::setFollowsMainDisplay(bool on) {
    if (on == followsMainDisplay_) return;
    followsMainDisplay_ = on;
    if (displayPolicy_) displayPolicy_->setFollowsMainDisplay(on);
    emit displaySwitchesChanged();
}

void SettingsModel::setHidesIdleStandIn(bool on) {
    if (on == hidesIdleStandIn_) return;
    hidesIdleStandIn_ = on;
    if (displayPolicy_) displayPolicy_->setHidesIdleStandIn(on);
    emit displaySwitchesChanged();
}

void SettingsModel::setShowsOnExternalWhenClosed(bool on) {
    if (on == showsOnExternalWhenClosed_) return;
    showsOnExternalWhenClosed_ = on;
    if (displayPolicy_) displayPolicy_->setShowsOnExternalWhenClosed(on);
    emit displaySwitchesChanged();
}

std::string SettingsModel::versionLabel() {
    return versionLabel(InstallLayout::isInstalled(), kVersion, InstallLayout::infoValue("build"));
}

std::string SettingsModel::versionLabel(bool installed, std::string_view version, std::optional<std::string> build) {
    if (!installed || version.empty()) return l10n::tr("dev (built from source)");
    std::string label = "v" + std::string(version);
    if (build && !build->empty()) label += " (" + *build + ")";
    return label;
}

void SettingsModel::writePlace() {
    if (!remembers_) return;
    remembers_->set(kPaneKey, std::string(toString(pane_)));
    remembers_->set(kShowsCallsKey, showsCalls_);
}

}  // namespace corvane
