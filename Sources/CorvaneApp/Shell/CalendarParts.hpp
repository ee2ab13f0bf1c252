#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"

namespace corvane {

class CalendarStore;
class DefaultsStore;
class FirstStepsModel;
class UsageCounts;
class IslandWidget;
class Moments;

// The calendar widget as the application runs it: the store of the desktop's calendars, the one
// model over it (started at once), and the widget the island shows.
class CalendarParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        Moments* moments = nullptr;
        std::function<bool()> reduceMotion;
        // Settings at the calendar choice, and at the permissions page.
        std::function<void()> chooseCalendars;
        std::function<void()> openPermissions;
        // Where a joined meeting is counted and noted.
        UsageCounts* usage = nullptr;
        FirstStepsModel* firstSteps = nullptr;
    };

    explicit CalendarParts(Hooks hooks);
    ~CalendarParts();

    CalendarWidgetModel& model() { return *model_; }
    std::shared_ptr<const IslandWidget> widget() const { return widget_; }

    // The desktop's own answers the model acts on: programs by argument vector, scheme handlers
    // through xdg-mime, programs on the PATH.
    static CalendarWidgetModel::Actions desktopActions();

private:
    std::unique_ptr<CalendarStore> store_;
    std::unique_ptr<CalendarWidgetModel> model_;
    std::shared_ptr<const IslandWidget> widget_;
};

}  // namespace corvane
