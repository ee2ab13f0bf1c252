#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

// The little five-bar wave beside the housing while music plays. With five live levels each bar
// follows the player's sound; otherwise the bars rise to full height and fall back to 42 % for
// ever, staggered from left to right, or stand still at 42 % when not animated or when the desktop
// asks for less motion. The bars stand on one baseline at the bottom of a 15 pt frame. One timer at
// the wave's own frame rate moves the canned bars, and the live ones when nothing tells their
// changes, and repaints the wave's own rectangle; live levels that are told move the bars as they
// come, with no timer. Only a step one can see is painted; nothing runs while it is off screen.
class MediaWaveView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int barCount = 5;
    // Each bar's full height, left to right.
    static constexpr std::array<double, barCount> heights{6, 10, 14, 11, 7};
    static constexpr double barWidth = 2.5;
    static constexpr double barSpacing = 1.8;
    static constexpr double cornerRadius = 1.25;
    static constexpr double frameHeight = 15;
    static constexpr double restingScale = 0.42;
    static constexpr double riseSeconds = 0.62;
    static constexpr double staggerSeconds = 0.11;
    // The wave's frame: the live levels are read, and the bars moved and drawn, this often.
    static constexpr int frameMilliseconds = 33;
    // The frames' pace while a few in a row changed nothing visible (a steady tone, a quiet
    // passage): the wave looks again this often, and at full pace from the first step it shows.
    static constexpr int quietFrameMilliseconds = 100;
    static constexpr int quietFramesBeforeSlowing = 3;
    // The least change of a bar's height, in device pixels, that is painted: a told level that
    // moves no bar by a whole pixel changes nothing one sees; an eased bar shows its half pixels
    // through the smoothed edge, so its frames keep them.
    static constexpr double visibleStep = 1.0;
    static constexpr double easedStep = 0.5;
    // Width of the row: five bars and the four gaps between them.
    static constexpr double rowWidth = barCount * barWidth + (barCount - 1) * barSpacing;

    // Live only with exactly five levels and full motion.
    static bool isLive(const std::vector<double>& levels, bool reduceMotion);
    // Bar `index`'s scale `seconds` after the canned wave was lifted: 42 % at first, then up and
    // down over 0.62 s each way, starting 0.11 s later per bar.
    static double cannedScale(int index, double seconds);
    // Draws the bars at `scales` (fractions of their full heights) standing on the bottom of `frame`,
    // the row centred across it.
    static void paintBars(QPainter& painter, const QRectF& frame, const std::array<double, barCount>& scales,
                          const QColor& colour);

    // `levels` is read again on every frame while the wave is on screen.
    MediaWaveView(QColor colour, bool animated, std::function<std::vector<double>()> levels, QWidget* parent = nullptr);

    void setReduceMotion(bool reduceMotion);
    // Called on each frame before the levels are read, with the seconds to the next frame, so
    // that what feeds the levels can step on the frame's wake-up rather than on one of its own.
    void setOnFrame(std::function<void(double nextFrameIn)> onFrame) { onFrame_ = std::move(onFrame); }
    // Called each time told levels are taken while the wave is on screen, with whether a bar
    // moved by a step one can see (and so was painted).
    void setOnLevelsShown(std::function<void(bool moved)> shown) { onLevelsShown_ = std::move(shown); }
    // The owner of the levels tells every change of them through `follow` (given the wave as the
    // connection's context, false when it cannot): the live bars then move only when told, to the
    // new levels at once, and no frame runs while the levels hold still.
    using LevelFollowing = std::function<bool(QObject* context, std::function<void()> moved)>;
    void followLevels(const LevelFollowing& follow);
    bool levelsAreTold() const { return told_; }
    // The wave is drawn at this share of its size about its centre; its room stays the same.
    void setDrawingScale(double scale);
    bool isLive() const;
    // The bars' scales as drawn now.
    std::array<double, barCount> scales() const;
    bool isTicking() const { return frames_.isActive(); }
    // The frames drawn since it was made, and the repaints the bars' own moves asked for.
    int framesPainted() const { return framesPainted_; }
    int stepsShown() const { return stepsShown_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One bar's height, moved along a curve by the wave's own frames (not by an animation timer
    // of its own, which would step and repaint at the screen's rate).
    struct Bar {
        double value = restingScale;
        double start = restingScale;
        double target = restingScale;
        MotionCurve curve;
        double initialVelocity = 0;
        double startedAt = 0;
        bool moving = false;
        void jumpTo(double to);
        void animateTo(double to, const MotionCurve& along, double now);
        double velocity(double now) const;
        // Moves to where the curve stands at `now`; whether the height changed.
        bool step(double now);
    };
    double now() const { return clock_.isValid() ? double(clock_.nsecsElapsed()) / 1e9 : 0; }
    void restart();
    void tick();
    // Steps the bars to now and repaints when one moved.
    void advance();
    // Told levels: the live bars stand at them.
    void levelsMoved();
    void takeLevels(const std::vector<double>& levels);
    // Whether a bar stands `step` device pixels or more away from where it was last painted.
    bool movedBy(double step) const;

    QColor colour_;
    bool animated_;
    std::function<std::vector<double>()> levels_;
    std::function<void(double)> onFrame_;
    std::function<void(bool)> onLevelsShown_;
    bool reduceMotion_ = false;
    bool told_ = false;
    double drawingScale_ = 1;
    bool lifted_ = false;
    QTimer frames_;
    QElapsedTimer clock_;
    std::array<Bar, barCount> bars_;
    int framesPainted_ = 0;
    int stepsShown_ = 0;
    // The bars' heights as last painted, in device pixels: a frame that moves none of them by a
    // visible step paints nothing.
    std::array<double, barCount> paintedHeights_{};
    int quietFrames_ = 0;
};

}  // namespace corvane
