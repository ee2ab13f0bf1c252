#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

class QLabel;

namespace corvane {

class MotionAnimation;
class SearchField;
class SideTab;

// The fixed-width sidebar of the main window: the search field above the tabs, an optional Calls
// tab with the "Settings" label, then one tab per page. It only shows what the owner sets and
// reports what the person chooses; the place itself belongs to the settings model.
class LookSidebar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 176;

    explicit LookSidebar(std::vector<SettingsPane> pages, QWidget* parent = nullptr);

    void setSelection(SettingsPane pane);
    // nullopt: no Calls tab; otherwise whether the Calls page is the one shown.
    void setCalls(std::optional<bool> calls);
    void setQuery(const QString& query);
    QString query() const;
    // Focuses the search field; the owner calls it once per focus request.
    void focusSearch();

    // What the sidebar shows, for the window's owner and its tests.
    std::vector<QString> tabTitles() const;
    std::optional<QString> selectedTabTitle() const;
    SearchField* searchField() const { return search_; }
    // The selection fill behind the tabs: it slides from the old tab to the new one.
    QRectF selectionRect() const;
    bool isSliding() const;

signals:
    void pageChosen(SettingsPane pane);
    void callsChosen();
    void queryEdited(const QString& query);
    // Down, Return or Enter in the search field.
    void searchStepsOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTabs();
    SideTab* selectedTab() const;
    void placeHighlight(bool animated);

    std::vector<SettingsPane> pages_;
    SettingsPane selection_ = SettingsPane::general;
    std::optional<bool> calls_;
    SearchField* search_;
    SideTab* callsTab_;
    QLabel* settingsLabel_;
    std::vector<SideTab*> pageTabs_;
    QWidget* highlight_;
    MotionAnimation* slide_;
    QRect from_, to_;
};

}  // namespace corvane
