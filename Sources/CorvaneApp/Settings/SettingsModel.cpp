#include "CorvaneApp/Settings/SettingsModel.hpp"

#include <QUuid>

#include "CorvaneApp/ShellRules/Defaults.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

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

void SettingsModel::writePlace() {
    if (!remembers_) return;
    remembers_->set(kPaneKey, std::string(toString(pane_)));
    remembers_->set(kShowsCallsKey, showsCalls_);
}

}  // namespace corvane
