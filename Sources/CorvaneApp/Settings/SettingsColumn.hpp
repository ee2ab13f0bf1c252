#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"

class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace corvane {

class LookPage;
class LookRow;
class SettingsModel;
class SettingsPageViews;

// The settings that match a query, best first: one clickable row per hit with its page's title at
// the trailing end, or the line "Nothing called “…”" quoting the query as typed. Choosing a hit
// reveals it through the model, then runs `onChoose`.
class SettingsSearchResults final : public QScrollArea {
    Q_OBJECT
public:
    SettingsSearchResults(const QString& query, const SettingsAvailability& available, const SettingsRowTexts& rowTexts,
                          SettingsModel& model, std::function<void()> onChoose, QWidget* parent = nullptr);

    const std::vector<SettingsAnchor>& hits() const { return hits_; }
    std::vector<LookRow*> rows() const { return rows_; }
    // The empty-result line, when there are no hits.
    QString emptyLine() const { return emptyLine_; }
    void choose(SettingsAnchor anchor);

private:
    SettingsModel& model_;
    std::function<void()> onChoose_;
    std::vector<SettingsAnchor> hits_;
    std::vector<LookRow*> rows_;
    QString emptyLine_;
};

// The column beside the sidebar: the selected page's view, or the search results while the search
// text holds more than spaces and tabs. It lands each reveal request of the model once per window:
// 0.15 s after the request it scrolls the setting's row to the centre and flashes it, and clears
// the flash 1.6 s later if it is still this setting's. A newer request cancels a landing: one not
// yet scrolled neither scrolls nor flashes, one flashing clears its flash at once.
class SettingsColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLandDelayMs = 150;
    static constexpr int kFlashMs = 1600;

    // `landedSerial` is the window's: the serial of the last request whose landing began. It
    // outlives the column, so a pending request is landed once per window.
    SettingsColumn(SettingsModel& model, const SettingsPageViews& pages, std::optional<std::string>& landedSerial,
                   std::function<SettingsAvailability()> availability, QWidget* parent = nullptr);

    // The search text as typed; the owner hears `chose` when a hit empties it.
    void setQuery(const QString& query);
    QString query() const { return query_; }
    bool showsResults() const;

    LookPage* page() const { return page_; }
    // Makes the current page again (after pages registered their views).
    void reloadPage() { rebuildPage(); }
    SettingsSearchResults* results() const { return results_; }
    // Gives the keyboard to the first search hit; false when no hit shows.
    bool focusFirstResult();
    // Whether a landing waits for its scroll, or flashes.
    bool isLandingPending() const;
    bool isFlashing() const;

signals:
    // A hit was chosen; the owner empties its search text.
    void chose();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildPage();
    void rebuildResults();
    const SettingsRowTexts& rowTexts();
    void showCurrent();
    void land();
    void cancelLanding();
    void scrollAndFlash();
    void focusRow(QWidget* row);
    void endFlash();

    SettingsModel& model_;
    const SettingsPageViews& pages_;
    std::optional<std::string>& landedSerial_;
    std::function<SettingsAvailability()> availability_;
    QString query_;
    QStackedWidget* stack_;
    QPointer<LookPage> page_;
    QPointer<SettingsSearchResults> results_;
    // What the pages' rows read, gathered when a search begins and kept while it lasts.
    std::optional<SettingsRowTexts> rowTexts_;
    QTimer* landTimer_;
    QTimer* flashTimer_;
    std::optional<SettingsAnchor> landing_;
    std::optional<SettingsAnchor> flashing_;
};

}  // namespace corvane
