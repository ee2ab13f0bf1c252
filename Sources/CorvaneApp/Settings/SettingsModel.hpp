#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/ShellRules/SettingsPane.hpp"

namespace corvane {

class DefaultsStore;

// The settings window's place: the selected page, whether the main window shows the Calls page
// instead, and a pending request to reveal one setting. The place is remembered in "window.pane"
// and "window.showsCalls" once restorePlace() has named the store; before that nothing is written.
// Main thread only.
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
    void refreshed();

private:
    void writePlace();

    ProjectRoots projectRoots_;
    SettingsPane pane_ = SettingsPane::general;
    bool showsCalls_ = false;
    DefaultsStore* remembers_ = nullptr;
    std::optional<RevealRequest> revealRequest_;
};

}  // namespace corvane
