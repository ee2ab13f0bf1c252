#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace corvane {

// The breath of the sign that notes are being taken: the opacity swings from 1 to 0.5 and back,
// 1 s each way, eased in and out, for as long as it is on screen; with reduce motion it stays at 1.
// It sits in the closed island for the whole call, so it keeps a clock of its own instead of the
// animation driver's 60 frames a second: the opacity is drawn in equal steps, each when the curve
// reaches it and never sooner than a frame after the last, so the slow ends of a breath take few
// frames. A fade of a few pixels looks the same, and every frame drawn wakes the program several
// times (the timer, the window server's answers), all through the call while nobody looks.
class NotesBreath final : public QObject {
    Q_OBJECT

public:
    static constexpr int kFrameMilliseconds = 50;
    // The opacity's step between two frames: a tenth of the dot's colour, which on a dot of five
    // pixels reads as a smooth fade, at five frames a second through a breath's second each way.
    static constexpr double kOpacityStep = 0.1;

    // Repaints `view` as the opacity moves.
    explicit NotesBreath(QWidget* view);
    // The part of `view` a new opacity repaints (the whole view unless told): a dot in a wider
    // view repaints only itself on every frame.
    void setArea(std::function<QRect()> area) { area_ = std::move(area); }
    void start(bool reduceMotion);
    void stop();
    double opacity() const { return opacity_; }
    bool isBreathing() const { return frames_.isActive(); }
    int frameInterval() const { return frames_.interval(); }
    // The opacity `seconds` into a breath.
    static double opacityAt(double seconds);
    // Milliseconds from `seconds` into a breath, with `shown` drawn, to the next frame: when the
    // curve has moved a step away from `shown`, at least one frame and at most a second on.
    static int untilNextStep(double seconds, double shown);

private:
    void frame();

    QWidget* view_;
    std::function<QRect()> area_;
    QTimer frames_;
    QElapsedTimer since_;
    double opacity_ = 1;
};

// A small violet dot that breathes while notes are being taken.
class NotesBreathingDot final : public QWidget {
    Q_OBJECT

public:
    explicit NotesBreathingDot(double size = 5, QWidget* parent = nullptr);
    void setReduceMotion(bool reduceMotion);
    double dotOpacity() const { return breath_.opacity(); }
    bool isBreathing() const { return breath_.isBreathing(); }
    int frameInterval() const { return breath_.frameInterval(); }
    static void paintDot(QPainter& painter, const QRectF& square, double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double size_;
    bool reduceMotion_ = false;
    NotesBreath breath_{this};
};

}  // namespace corvane
