#pragma once

#include <QObject>
#include <functional>

#include "CorvaneApp/Settings/Pages/Permissions/PermissionsPage.hpp"

namespace corvane {

class CalendarWidgetModel;
class DefaultsStore;
class DictationPermissions;
class PermissionWatch;

// The live host of the Permissions page: it reads the facts from the watch's latest snapshot,
// holds the watch while the page is on screen, carries out the page's actions and shows the page
// again whenever something may have changed (a reported change, the program becoming active, an
// action's end, the calendar model's note). Main thread only.
class PermissionsPane final : public QObject {
    Q_OBJECT
public:
    struct Services {
        PermissionWatch* watch = nullptr;   // required
        DefaultsStore* defaults = nullptr;  // required
        CalendarWidgetModel* calendar = nullptr;
        DictationPermissions* dictation = nullptr;
        // Reveals the calendar choice of the notch page.
        std::function<void()> pickCalendars;
    };

    // Makes the page with its host, which lives as long as the page.
    static PermissionsPage* make(Services services, QWidget* parent);

    PermissionsPane(Services services, PermissionsPage* page);
    ~PermissionsPane() override;

    PermissionFacts facts() const;
    // Reads the facts again and shows them.
    void refresh();

    // The page's actions.
    void askForEverything();
    void allowCalendar();
    void allowMicrophone();
    void allowAccessibility();
    void allowInputMonitoring();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PermissionActions actions();
    // Takes a snapshot now and runs `then` once it is in.
    void readAgain(std::function<void()> then);
    void watchChanged();

    Services services_;
    PermissionsPage* page_;
    PermissionsPage::Inputs state_;
    bool holding_ = false;
};

}  // namespace corvane
