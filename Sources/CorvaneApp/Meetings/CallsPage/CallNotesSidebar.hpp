#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "CallWatch/CallGlyph.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "MeetingStore/RecordingImport.hpp"

class QAbstractButton;
class QLineEdit;
class QToolButton;

namespace corvane {

// The sidebar's rows: a day heading, or one call with what its row shows.
struct CallListRow {
    bool heading = false;
    std::string text;  // the heading, or the call's title
    std::string subline;
    std::string folder;  // the call's folder name; empty for a heading
    CallGlyph::Kind kind;
    bool selected = false;
    bool live = false;
    std::optional<double> reading;  // the fraction read while this call is being read
    int64_t todos = 0;
    // A call folder whose record cannot be read: choosing it opens the folder.
    bool unreadable = false;
};

class CallListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<CallListRow> rows);
    const std::vector<CallListRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The row of a call by its folder name.
    std::optional<int> rowOf(const std::string& folder) const;

private:
    std::vector<CallListRow> rows_;
};

// The list of calls, drawing one selection highlight that glides from row to row.
class CallListView final : public QListView {
    Q_OBJECT
public:
    explicit CallListView(std::function<bool()> reduceMotion, QWidget* parent = nullptr);
    CallListModel& rows() { return model_; }
    // The highlight as drawn now (viewport coordinates), and its resting place.
    std::optional<QRectF> highlight() const;
    void moveHighlight(std::optional<int> row, bool animated);
    // How far a row's hover fill has faded in, 0 to 1: the row under the pointer eases in and the
    // one it left eases out.
    double hoverAmount(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    QRectF rowRect(int row) const;
    CallListModel model_;
    std::function<bool()> reduceMotion_;
    std::optional<int> highlighted_;
    QRectF from_;
    MotionAnimation glide_;

    // The rows' hover fades.
    void hoverOver(std::optional<int> row);
    std::optional<int> hoverRow_;
    std::optional<int> leftRow_;
    MotionAnimation hoverIn_{0};
    MotionAnimation hoverOut_{0};
};

// The left column of the Calls page: the search field, the calls by day and the take-notes and
// add-a-recording buttons.
class CallNotesSidebar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 226;

    CallNotesSidebar(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    CallListView* list() const { return list_; }
    QAbstractButton* takeNotesButton() const { return takeNotes_; }
    QAbstractButton* addRecordingButton() const { return addRecording_; }
    // Rebuilds the list from the library (also on a timer for the live row).
    void rebuild();
    void refreshButtons();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CallNotesLibrary& library_;
    std::function<bool()> reduceMotion_;
    QLineEdit* search_;
    QToolButton* clear_;
    CallListView* list_;
    QAbstractButton* takeNotes_;
    QAbstractButton* addRecording_;
    std::optional<std::string> shownSelection_;
};

}  // namespace corvane
