#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "Meetings/CallLive.hpp"
#include "Meetings/MeetingRecord.hpp"

class QLabel;
class QLineEdit;

namespace corvane {

class LiveTranscriptClose;
class LiveTranscriptIconButton;

// The bar at the top of the panel: close, the stage dot, the call's title, how long it runs (or
// "Ended"), and the button that opens the call in the Calls page. Pressing on the bar and dragging
// moves the panel.
class LiveTranscriptHeader final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptHeader(MeetingRecord record, CallLive::Stage stage, bool escapes, LiveTranscriptActions actions,
                         QWidget* parent = nullptr);
    void setHeader(MeetingRecord record, CallLive::Stage stage, bool escapes, LiveTranscriptActions actions, Date now);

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

// The strip that names one numbered voice of the other side: a name field with Cancel and Save,
// on the panel's card.
class LiveTranscriptNaming final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptNaming(MeetingRecord record, int64_t voice, std::function<void()> close,
                         std::function<void(const std::vector<MeetingVoiceName>&)> save, QWidget* parent = nullptr);
    int64_t voice() const { return voice_; }
    QLineEdit* field() const { return field_; }
    // The record's names with this voice given the field's name (none when the field is blank).
    std::vector<MeetingVoiceName> names() const;
    void saveNow();
    void cancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeetingRecord record_;
    int64_t voice_;
    std::function<void()> close_;
    std::function<void(const std::vector<MeetingVoiceName>&)> save_;
    QLineEdit* field_;
};

}  // namespace corvane
