#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "IslandKit/Mascot/MascotShapes.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The dictation overlay's mascot. Listening, it leans 7° left, sways, blinks every 4.2 s and stretches
// with the voice level; thinking, it glances left and right and bobs. Every frame is computed from the
// clock alone, so every such mascot on screen moves in step. With reduce motion both moods are still.
class ListeningMascot final : public QWidget {
    Q_OBJECT

public:
    // Seconds since 1 January 2001 00:00 UTC, the epoch the moods' phases count from.
    static constexpr double referenceEpoch = 978307200;
    static double referenceSeconds(double secondsSince1970) { return secondsSince1970 - referenceEpoch; }

    // Listening: the eye opening at t, the lean in degrees (clockwise positive) at t.
    static double listeningLid(double t);
    static double listeningTilt(double t);
    // Thinking: the gaze at t and how far the mascot is moved down.
    static QPointF thinkingGaze(double t);
    static double thinkingBob(double t);
    // Content of `rect` stretched by the voice level about its bottom centre and raised 0.75·level.
    static QTransform voiceStretch(double level, const QRectF& rect);
    // The most frames a second the moods draw.
    static constexpr int framesPerSecond = 30;
    // Room the widget keeps around the mascot's frame on every side, so the lean, the stretch and
    // the bob are never cut off at its edges.
    static constexpr int overflow = 6;
    // The mascot's frame inside a widget of `size`.
    static QRectF mascotFrame(QSize size);

    explicit ListeningMascot(QWidget* parent = nullptr);

    void setThinking(bool thinking);
    bool isThinking() const { return thinking_; }
    // The voice level; 0 is silence. Changes move with a critically damped spring.
    void setLevel(double level);
    double level() const { return level_.value(); }
    void setTint(const QColor& tint);
    void setReduceMotion(bool reduceMotion);
    // The clock, seconds since 1970; the system clock unless a test sets one.
    void setClock(std::function<double()> now);
    bool isAnimating() const { return frames_.isActive(); }
    MotionAnimation& animationOfLevel() { return level_; }

    // Draws the mood at `secondsSince1970` into `rect`.
    void paintAt(QPainter& painter, const QRectF& rect, double secondsSince1970) const;

    // The dictation overlay's 40 × 34 pt frame and the room around it.
    QSize sizeHint() const override { return {40 + 2 * overflow, 34 + 2 * overflow}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateFrames();

    bool thinking_ = false;
    bool reduceMotion_ = false;
    QColor tint_;
    MotionAnimation level_{0};
    QTimer frames_;
    std::function<double()> now_;
};

}  // namespace corvane
