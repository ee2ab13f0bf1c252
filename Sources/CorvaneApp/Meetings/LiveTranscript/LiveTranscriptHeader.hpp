#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "MeetingStore/MeetingRecord.hpp"

class QLabel;
class QLineEdit;

namespace corvane {

class CallVoiceRename;
class LiveTranscriptClose;
class LiveTranscriptIconButton;

// The bar at the top of the panel: close, the stage dot, the call's title, how long it runs (or
// "Ended", or "Notes stopped" when the person stopped them while the call went on), and the button that opens the call
// in the Calls page. Pressing on the bar and dragging moves the panel.
class LiveTranscriptHeader final : public QWidget {
    Q_OBJECT

public:
    // The record is only read: the live model's snapshot is drawn, never copied.
    LiveTranscriptHeader(const MeetingRecord& record, CallLive::Stage stage, bool escapes,
                         LiveTranscriptActions actions, QWidget* parent = nullptr);
    void setHeader(const MeetingRecord& record, CallLive::Stage stage, bool escapes, LiveTranscriptActions actions,
                   Date now, bool notesStopped = false);

    QString titleText() const;
    QString timeText() const;
    LiveTranscriptClose* closeButton() const { return close_; }
    LiveTranscriptIconButton* openButton() const { return open_; }
    bool dotIsLive() const { return live_; }

    static constexpr int height = 48;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTitle();

    std::optional<QPoint> pressedAt_;
    QString fullTitle_;
    LiveTranscriptActions actions_;
    bool live_ = false;
    LiveTranscriptClose* close_;
    QWidget* dot_;
    QLabel* title_;
    QLabel* time_;
    LiveTranscriptIconButton* open_;
};

// The strip that names one numbered voice of the other side: the voice rename form on the panel's
// card, stretched to the strip's width.
class LiveTranscriptNaming final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptNaming(MeetingRecord record, int64_t voice, std::function<void()> close,
                         std::function<void(const std::vector<MeetingVoiceName>&)> save, QWidget* parent = nullptr);
    int64_t voice() const { return voice_; }
    CallVoiceRename* form() const { return form_; }
    // The form's text box (none while its draft is the person's).
    QLineEdit* field() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t voice_;
    CallVoiceRename* form_;
};

}  // namespace corvane
