#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "CorvaneApp/Meetings/NotesBanner/NotesBannerSource.hpp"

class QLabel;
class QVBoxLayout;

namespace corvane {

class NotesPill;

// The notes-ready card: the outcome and the call's title with "Open notes", "Copy" and close, the
// sleep and waiting lines, and a preview of the notes.
class NotesReady final : public QWidget {
    Q_OBJECT
public:
    NotesReady(NotesBannerSource& source, const std::string& title, QWidget* parent = nullptr);
    NotesPill* copyPill() const { return copy_; }
    NotesPill* tryAgainPill() const { return tryAgain_; }
    NotesPill* stopPill() const { return stop_; }
    bool showsCopied() const { return copied_; }

private:
    void copy();
    NotesBannerSource& source_;
    NotesPill* copy_ = nullptr;
    NotesPill* tryAgain_ = nullptr;
    NotesPill* stop_ = nullptr;
    QTimer copiedEnds_;
    bool copied_ = false;
};

// The island's view of call notes: one row or card for the flow's phase, first in every tab.
// Nothing in the idle phase, and nothing of its own kept: every change of the source draws it
// again, and only the countdown redraws each second.
class CallNotesBanner final : public QWidget {
    Q_OBJECT
public:
    explicit CallNotesBanner(NotesBannerSource& source, QWidget* parent = nullptr);
    // Handed to the notes card: a press in its jot field wants the keyboard (true), losing the
    // focus lets it go (false). The island sets it.
    std::function<void(bool)> holdKeyboard;
    // The phase now drawn.
    const MeetingNotesFlow::Phase& shownPhase() const { return shown_; }
    QWidget* content() const { return content_; }
    QLabel* countdown() const { return countdown_; }
    // The writing row's Stop, while the notes are being written.
    NotesPill* stopPill() const { return stop_; }
    QSize sizeHint() const override;

protected:
    // The island closing or changing tabs with the jot field focused gives the keys back.
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void tick();
    QWidget* offer(const OngoingCall& call);
    QWidget* startingSoon(const OngoingCall& call, Date startsAt);
    QWidget* writing(const OngoingCall& call);
    QWidget* failed(const std::string& message);

    // What the notes-ready card was made from: the notes come after the phase turns ready.
    struct ReadyReadings {
        CallNotesPanel::Ready outcome = CallNotesPanel::Ready::notes;
        std::optional<MeetingNotes> notes;
        std::optional<std::string> waiting;
        bool rewriting = false;
        bool operator==(const ReadyReadings&) const = default;
    };
    ReadyReadings readyReadings() const;

    NotesBannerSource& source_;
    MeetingNotesFlow::Phase shown_;
    ReadyReadings shownReady_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* countdown_ = nullptr;
    NotesPill* stop_ = nullptr;
    std::optional<Date> startsAt_;
    std::string title_;
    QTimer ticker_;
};

}  // namespace corvane
