#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "MeetingStore/CallPeople.hpp"

namespace corvane {

class CallTranscriptChips;

// One drawn row of a transcript.
struct TranscriptRow {
    enum class Kind { turn, continued, jot, pause, language, hearingTurn, hearing, listening };
    Kind kind = Kind::turn;
    std::optional<size_t> entry;  // the entry's index; none for hearing rows and the listening mark
    std::string name;             // the shown name of a turn
    QColor seat;                  // the name's colour
    std::string initial;          // the avatar's letter
    std::string time;
    std::string text;
    std::string carried;  // words heard now that run on at the end of the last turn
    bool marked = false;
    bool paused = false;
    // The numbered voice of a headed turn of an ended call, whose name is then a button that names it.
    std::optional<int64_t> voice;
    CallPeople::Seat place = CallPeople::Seat::unknown();

    // What a screen reader reads for the row.
    std::string spoken() const;
};

// The rows of one call's transcript, with the "just now" of the newest line.
class CallTranscriptModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<TranscriptRow> rows);
    const std::vector<TranscriptRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row of an entry index.
    std::optional<int> rowOf(size_t entry) const;

private:
    std::vector<TranscriptRow> rows_;
};

// The transcript tab: turns under their speaker, jots, pauses and language switches, the words
// being heard during a live call and the listening mark. Rows are drawn, never built as widgets, so
// a two-hour call costs only what shows. It lands on a lit entry by index: first at once, then
// glides it to the middle; a newer landing cancels an older one.
class CallTranscript final : public QListView {
    Q_OBJECT
public:
    CallTranscript(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent = nullptr);

    void show(const CallNotesLibrary::Call& call, bool live);
    CallTranscriptModel& rows() { return model_; }
    const CallNotesLibrary::Call& call() const { return call_; }
    // The rows of a call as the tab draws them.
    static std::vector<TranscriptRow> rowsOf(const CallNotesLibrary::Call& call, bool live,
                                             const std::map<MeetingSpeaker, CallLive::Hearing>& hearing, bool paused,
                                             Date now, const CallsCard::Calendar& calendar);

    // Lands on an entry: after 80 ms it stands centred, after 30 ms more it glides there again.
    // A step whose row is not laid out yet (a long call's rows are laid out in batches) waits for
    // the layout to place it.
    void land(size_t entry, int64_t serial);
    // The entry's rectangle in viewport coordinates, whether or not it was ever painted.
    QRect entryRect(size_t entry) const;
    int64_t landing() const { return landing_; }
    // Content wider than this is not made: the text column's width.
    static constexpr int columnWidth = 680;
    // Where a headed turn's name stands in the viewport.
    static QRect nameRect(const QRect& row);
    CallTranscriptChips& chips() { return *chips_; }

    // Text chosen by mouse: a place in the spoken text of a row (UTF-16 position in what it shows).
    struct TextPlace {
        int row = 0;
        int position = 0;
        auto operator<=>(const TextPlace&) const = default;
    };
    // The place in the text under a point of the viewport, if a row's text is there.
    std::optional<TextPlace> textPlaceAt(QPoint point) const;
    // The chosen part of a row's shown text, as start and length.
    std::optional<std::pair<int, int>> chosenIn(int row) const;
    void choose(TextPlace from, TextPlace to);
    void unchoose();
    // The chosen text, row after row on lines of their own.
    QString chosenText() const;
    void copyChosen() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void refresh();
    void lit();
    void centreOn(size_t entry, int64_t serial);
    void glideTo(size_t entry, int64_t serial);
    // The landing step that waits for the layout, run again once the rows are laid out.
    std::function<void()> afterLayout_;
    CallNotesLibrary& library_;
    std::function<bool()> reduceMotion_;
    CallTranscriptModel model_;
    CallNotesLibrary::Call call_;
    bool live_ = false;
    int64_t landing_ = 0;
    QTimer newest_;
    CallTranscriptChips* chips_;

    // The text chosen by mouse.
    std::optional<TextPlace> anchor_;
    std::optional<TextPlace> reach_;
    bool choosing_ = false;
};

}  // namespace corvane
