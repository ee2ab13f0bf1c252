#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/ShellRules/SettingsPane.hpp"

namespace corvane {

class DefaultsStore;
class IslandDisplayPolicy;

// The one model behind the settings window: the selected page, whether the main window shows the
// Calls page instead, a pending request to reveal one setting and the setting being flashed, the
// island's three display switches and the version label. The place is remembered in "window.pane"
// and "window.showsCalls" once restorePlace() has named the store; before that nothing is written.
// A property signals only when its value really changes; assigning a page always runs the page
// change steps. Main thread only.
class SettingsModel final : public QObject {
    Q_OBJECT
public:
    using ProjectRoots = std::function<std::vector<std::string>()>;

    struct RevealRequest {
        SettingsAnchor anchor;
        std::string serial;  // fresh for every request, so that two requests are never equal
        bool operator==(const RevealRequest&) const = default;
    };

    static constexpr std::string_view kPaneKey = "window.pane";
    static constexpr std::string_view kShowsCallsKey = "window.showsCalls";

    // `projectRoots` lists the project folders the rules editor may offer; none when not given.
    explicit SettingsModel(ProjectRoots projectRoots = {}, QObject* parent = nullptr);

    SettingsPane pane() const { return pane_; }
    // Folds the page into the page that shows it, leaves the Calls page and remembers the place.
    // Runs on every assignment, also of the page already shown.
    void setPane(SettingsPane pane);

    bool showsCalls() const { return showsCalls_; }
    void setShowsCalls(bool showsCalls);

    const std::optional<RevealRequest>& revealRequest() const { return revealRequest_; }
    // Opens the page of the setting and asks for the setting to be shown.
    void reveal(SettingsAnchor anchor);

    // The setting whose row flashes; set and cleared only by the page column.
    const std::optional<SettingsAnchor>& highlighted() const { return highlighted_; }
    void setHighlighted(std::optional<SettingsAnchor> anchor);

    // The island's display switches, read from `policy` when it is attached (the shell attaches
    // the one policy at launch). A changed value is written through the policy, which announces
    // it so that the island re-places itself; an equal value writes and announces nothing.
    void attachDisplayPolicy(IslandDisplayPolicy* policy);
    bool followsMainDisplay() const { return followsMainDisplay_; }
    bool hidesIdleStandIn() const { return hidesIdleStandIn_; }
    bool showsOnExternalWhenClosed() const { return showsOnExternalWhenClosed_; }
    void setFollowsMainDisplay(bool on);
    void setHidesIdleStandIn(bool on);
    void setShowsOnExternalWhenClosed(bool on);

    // "v" and the version when installed (with " (build)" when the install names a build), else
    // the development label.
    static std::string versionLabel();
    static std::string versionLabel(bool installed, std::string_view version, std::optional<std::string> build);

    // Where settings_opened goes: called with the page's text for every counted page change.
    std::function<void(std::string_view page)> onPageCounted;

    // Reads the remembered place from `defaults` and keeps the store for later writes.
    void restorePlace(DefaultsStore& defaults);

    // Reads the model's state afresh (the window asks for it each time it comes forward).
    void refresh();

    std::vector<std::string> projectRoots() const {
        return projectRoots_ ? projectRoots_() : std::vector<std::string>{};
    }

signals:
    void paneChanged();
    void showsCallsChanged();
    void revealRequestChanged();
    void highlightedChanged();
    void displaySwitchesChanged();
    void refreshed();

private:
    void writePlace();

    ProjectRoots projectRoots_;
    SettingsPane pane_ = SettingsPane::general;
    bool showsCalls_ = false;
    DefaultsStore* remembers_ = nullptr;
    std::optional<RevealRequest> revealRequest_;
    std::optional<SettingsAnchor> highlighted_;
    IslandDisplayPolicy* displayPolicy_ = nullptr;
    bool followsMainDisplay_ = true;
    bool hidesIdleStandIn_ = false;
    bool showsOnExternalWhenClosed_ = false;
};

}  // namespace corvane
