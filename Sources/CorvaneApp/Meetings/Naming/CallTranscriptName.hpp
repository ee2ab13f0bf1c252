#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <cstdint>
#include <string>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "MeetingStore/CallPeople.hpp"

namespace corvane {

class CallVoiceRename;

// The rename form of one voice of a stored call, 236 points wide, saving through the library.
class CallNotesRename final : public QWidget {
    Q_OBJECT

public:
    CallNotesRename(CallNotesLibrary* library, CallNotesLibrary::Call call, int64_t voice, QWidget* parent = nullptr);

    CallVoiceRename* form() const { return form_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallVoiceRename* form_;
};

// The speaker's name at the head of a transcript line spoken by a numbered voice: a small text
// button in the seat's colour. Pressing it makes the library's renaming name this line, and the
// rename popover shows beside the name for as long as it does.
class CallTranscriptName final : public QAbstractButton {
    Q_OBJECT

public:
    CallTranscriptName(CallNotesLibrary* library, CallNotesLibrary::Call call, int64_t voice, int64_t entry,
                       std::string name, CallPeople::Seat seat, QWidget* parent = nullptr);
    ~CallTranscriptName() override;

    bool hovered() const { return hovered_; }
    // The open popover, if any.
    QWidget* popover() const { return popover_; }
    bool namesThisLine() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void follow();
    void open();
    void closed();

    QPointer<CallNotesLibrary> library_;
    CallNotesLibrary::Call call_;
    int64_t voice_;
    int64_t entry_;
    CallPeople::Seat seat_;
    bool hovered_ = false;
    QPointer<QWidget> popover_;
};

}  // namespace corvane
