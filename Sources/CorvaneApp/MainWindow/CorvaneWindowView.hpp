#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneApp/MainWindow/MainWindowRules.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"

class QStackedWidget;

namespace corvane {

class DefaultsStore;
class LookSidebar;
class SettingsColumn;
class SettingsModel;

// What the main window needs of the call notes library to show the Calls page. Absent while the
// application has no call notes library: the sidebar then has no Calls entry.
struct CallsPageHooks {
    std::function<QWidget*(QWidget* parent)> makeView;  // the Calls page itself
    std::function<void()> reload;                       // reload the list, keeping the selection
    std::function<void()> focusSearch;                  // focus the Calls page's own search field
};

// The root view of the main window: the sidebar and the detail column beside it. The detail is
// the Calls page while that is the place and no search is typed, else the settings column. The
// view owns only the search text and its focus counter; the place lives in the settings model.
class CorvaneWindowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kMinimumSize{816, 520};

    // `pages` holds the page views registered before the column shows its first page.
    CorvaneWindowView(SettingsModel& model, std::optional<CallsPageHooks> calls, const DefaultsStore& defaults,
                      QWidget* parent = nullptr, SettingsPageViews pages = {});
    // Gone from the screen: the model stops following the request history.
    ~CorvaneWindowView() override;

    LookSidebar* sidebar() const { return sidebar_; }
    SettingsColumn* settingsColumn() const { return settingsColumn_; }
    // The page views the column makes; pages register theirs here.
    SettingsPageViews& pageViews() { return pageViews_; }
    // Which settings the search can find now (call notes on, online notes, the diagnostics
    // addresses); by default only call notes are read, from "meetings.enabled".
    void setSearchAvailability(std::function<SettingsAvailability()> availability);
    // The serial of the last reveal request whose landing began in this window.
    const std::optional<std::string>& landedSerial() const { return landedSerial_; }
    const QString& query() const { return query_; }
    int searchRequest() const { return searchRequest_; }
    MainWindowRules::Detail detail() const;
    bool callsIsPlace() const;
    bool callsAvailable() const;

    // The search shortcut (Ctrl+F).
    void search();
    // Shows the model's place again (after the window comes forward, or a settings change).
    void sync();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setQuery(const QString& query);

    SettingsModel& model_;
    std::optional<CallsPageHooks> calls_;
    const DefaultsStore& defaults_;
    LookSidebar* sidebar_;
    QStackedWidget* detail_;
    SettingsPageViews pageViews_;
    std::optional<std::string> landedSerial_;
    std::function<SettingsAvailability()> availability_;
    SettingsColumn* settingsColumn_;
    QWidget* callsPage_ = nullptr;
    QString query_;
    int searchRequest_ = 0;
};

}  // namespace corvane
