#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "CorvaneApp/Meetings/NotesBanner/NotesBannerSource.hpp"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace corvane {

class NotesIconButton;
class NotesMarkButton;
class NotesPill;

// The card of a call whose notes are being taken: the call and for how long, the start check and
// the rows of a side that does not reach Corvane, the jot field with its mark, and for the first
// minute the reminder to tell the others. What it shows comes from the source; only the draft,
// the short flash, the copy confirmation and the heads-up minute are its own.
class NotesBeingTaken final : public QWidget {
    Q_OBJECT
public:
    enum class Flash { saved, marked };

    NotesBeingTaken(NotesBannerSource& source, OngoingCall call, Date since, Date firstStarted,
                    QWidget* parent = nullptr);
    ~NotesBeingTaken() override;

    // Called with true when a press in the jot field wants the keyboard, false when it lets go:
    // once the keyboard focus has left the card (Tab from the field to the card's own buttons
    // keeps it).
    std::function<void(bool)> holdKeyboard;
    bool holdsKeyboard() const { return holding_; }

    QLineEdit* jotField() const { return field_; }
    QLabel* jotStatus() const { return status_; }
    QLabel* stateLine() const { return state_; }
    bool headsUpOver() const { return headsUpOver_; }
    std::optional<Flash> flash() const { return flash_; }
    NotesPill* copyPill() const { return copy_; }
    NotesMarkButton* markButton() const { return mark_; }
    // The rows under the header as they are now: the strip's presence and the health notes.
    bool showsStrip() const;
    std::vector<std::string> healthNotes() const;

    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    std::vector<QWidget*> tabStops() const;
    void show(Flash flash);
    void copyHeadsUp();
    void showStatus();
    void showState();

    NotesBannerSource& source_;
    OngoingCall call_;
    Date since_;
    Date firstStarted_;
    std::optional<bool> shownPaused_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* buttons_ = nullptr;
    QWidget* rows_ = nullptr;
    QLabel* state_ = nullptr;
    QWidget* stateDot_ = nullptr;
    QHBoxLayout* stateRow_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* status_ = nullptr;
    NotesMarkButton* mark_ = nullptr;
    QWidget* headsUp_ = nullptr;
    NotesPill* copy_ = nullptr;
    std::optional<Flash> flash_;
    bool copied_ = false;
    bool headsUpOver_ = false;
    bool holding_ = false;
    QTimer flashEnds_;
    QTimer copiedEnds_;
    QTimer headsUpEnds_;
    QTimer stateTicker_;
};

}  // namespace corvane
