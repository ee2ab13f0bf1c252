#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <string>

#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

class CallLiveListening;

// The panel's own buttons: no system bezel; the whole look is drawn here, hover changes fills
// only, and the pointing hand shows over them. A click runs the action once.
class LivePanelButton : public QAbstractButton {
    Q_OBJECT

public:
    LivePanelButton(std::function<void()> action, QWidget* parent);
    bool hovered() const { return hovered_; }
    // How far the hover fill has come: 0 at rest, 1 hovered; it moves over 0.15 s.
    double hoverAmount() const { return hover_.value(); }
    // `rest` turned towards `hover` by the hover amount.
    QColor hoverMix(const QColor& rest, const QColor& hover) const;
    void setAction(std::function<void()> action) { action_ = std::move(action); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void()> action_;
    bool hovered_ = false;
    MotionAnimation hover_{0};
};

// A button of the foot: a symbol and a title on a quiet rounded fill, 28 points high.
class LiveFootButton final : public LivePanelButton {
    Q_OBJECT

public:
    LiveFootButton(std::string title, std::string symbol, std::function<void()> action, QWidget* parent = nullptr);
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
};

// The wide button of the outcome card: prominent (tinted, full width) or quiet (its own width).
class LiveCardButton final : public LivePanelButton {
    Q_OBJECT

public:
    LiveCardButton(std::string title, bool prominent, std::function<void()> action, QWidget* parent = nullptr);
    bool prominent() const { return prominent_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool prominent_;
};

// The round close control of the header; with `escapes` the Escape key presses it.
class LiveTranscriptClose final : public LivePanelButton {
    Q_OBJECT

public:
    LiveTranscriptClose(bool escapes, std::function<void()> action, QWidget* parent = nullptr);
    void setEscapes(bool escapes);
    bool escapes() const { return escapes_; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool escapes_ = false;
};

// A square icon-only button of the header with a help text.
class LiveTranscriptIconButton final : public LivePanelButton {
    Q_OBJECT

public:
    LiveTranscriptIconButton(std::string symbol, std::string help, std::function<void()> action,
                             QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
};

// The bottom strip while notes are taken: the listening sign, then Pause (or Resume) and Stop.
class LiveTranscriptFoot final : public QWidget {
    Q_OBJECT

public:
    LiveTranscriptFoot(bool paused, LiveTranscriptActions actions, QWidget* parent = nullptr);
    void setFoot(bool paused, LiveTranscriptActions actions);
    bool paused() const { return paused_; }
    LiveFootButton* pauseOrResume() const { return pauseOrResume_; }
    LiveFootButton* stopButton() const { return stop_; }
    CallLiveListening* listening() const { return listening_; }

    static constexpr int height = 44;

private:
    bool paused_ = false;
    LiveTranscriptActions actions_;
    CallLiveListening* listening_;
    LiveFootButton* pauseOrResume_ = nullptr;
    LiveFootButton* stop_ = nullptr;
};

}  // namespace corvane
