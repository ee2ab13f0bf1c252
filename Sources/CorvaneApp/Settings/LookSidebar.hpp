#pragma once

#include "CorvaneApp/ShellRules/SettingsPane.hpp"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace corvane {

// Draws a named symbol of the settings look (the few the sidebar uses) into a square.
void drawLookGlyph(QPainter& painter, std::string_view symbol, const QRectF& square, const QColor& colour);

// One tab of the sidebar: a symbol and a title; drawn with the selection's rounded fill.
class LookSideTab final : public QAbstractButton {
    Q_OBJECT
public:
    LookSideTab(QString title, std::string symbol, QString help, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    bool selected_ = false;
};

// The rounded search field of the sidebar. Escape empties it and gives the focus up; the clear
// button empties it and keeps the focus.
class LookSearchField final : public QWidget {
    Q_OBJECT
public:
    explicit LookSearchField(QWidget* parent = nullptr);
    void setHint(const QString& hint);
    QString hint() const;
    void setText(const QString& text);
    QString text() const;
    // Gives the field the keyboard focus (each focus request of the owner).
    void takeFocus();
    bool isFocused() const;
    QLineEdit* editor() const { return editor_; }

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* editor_;
    QAbstractButton* clear_;
};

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
    LookSearchField* searchField() const { return search_; }

signals:
    void pageChosen(SettingsPane pane);
    void callsChosen();
    void queryEdited(const QString& query);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshTabs();

    std::vector<SettingsPane> pages_;
    SettingsPane selection_ = SettingsPane::general;
    std::optional<bool> calls_;
    LookSearchField* search_;
    LookSideTab* callsTab_;
    QLabel* settingsLabel_;
    std::vector<LookSideTab*> pageTabs_;
};

}  // namespace corvane
