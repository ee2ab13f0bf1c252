#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

class Clickable;
class MediaWidgetModel;

// The clock text of a number of seconds: "m:ss" below an hour, "h:mm:ss" from an hour, the seconds
// taken to the nearest whole number with halves away from zero. Negative or non-finite seconds read
// "0:00".
QString mediaClock(double seconds);

// What a drag on the seek bar tells, each time as a fraction of the bar from 0 to 1. A press
// without movement is a drag too: begin, then end at the same fraction.
struct SeekCallbacks {
    std::function<void(double)> onBegin;
    std::function<void(double)> onMove;
    std::function<void(double)> onEnd;
};

// The seek bar under the track: a 4 pt line in a 12 pt tall hit area, the elapsed part filled and,
// while seekable, a 9 pt knob that grows while dragged. A small forward step of the drawn fraction
// glides over the second until the next one; anything else snaps. The glide steps only when the
// filled part's end reaches the next device pixel: a track minutes long moves the bar a pixel or
// two a second, so it wakes and repaints that often rather than at the screen's rate.
class MediaSeekBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 12;
    static constexpr double lineHeight = 4;
    static constexpr double knobSide = 9;
    static constexpr double draggedKnobScale = 1.3;

    MediaSeekBar(double fraction, bool isSeekable, SeekCallbacks callbacks, bool reduceMotion, QWidget* parent);

    void setFraction(double fraction);
    void setSeekable(bool isSeekable);
    void setReduceMotion(bool reduceMotion) { reduceMotion_ = reduceMotion; }
    void setCallbacks(SeekCallbacks callbacks) { callbacks_ = std::move(callbacks); }

    double fraction() const { return fraction_; }
    // The fraction drawn now, limited to 0…1 (moving while it glides).
    double drawnFraction() const;
    // Where a drawn fraction puts the knob's centre on a bar `width` wide.
    static double knobCentre(double drawn, double width);
    bool isSeekable() const { return isSeekable_; }
    bool isDragging() const { return isDragging_; }
    bool isGliding() const;
    // The steps the last glide took (each moved the filled end by at least a device pixel or ended it).
    int glideSteps() const { return glideSteps_; }
    // The times the bar was painted since it was made.
    int framesPainted() const { return framesPainted_; }
    double knobScale() const { return knobScale_.value(); }

    QSize sizeHint() const override { return {100, rowHeight}; }
    QSize minimumSizeHint() const override { return {10, rowHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double fractionAt(double x) const;
    // The glide's fraction `seconds` after it began.
    double glidedTo(double seconds) const;
    // Moves the drawn fraction to where the glide is now and waits for its next visible step.
    void stepGlide();
    // Waits for the step after the drawn fraction `now`, `seconds` into the glide.
    void waitForNextStep(double seconds, double now);
    // What a step of the drawn fraction from `from` to `to` changes on screen.
    QRect stepRect(double from, double to) const;

    double fraction_;
    bool isSeekable_;
    SeekCallbacks callbacks_;
    bool reduceMotion_;
    bool isDragging_ = false;
    // Follows `fraction_` from its first change on; until then the fraction itself is drawn.
    bool hasDrawn_ = false;
    MotionAnimation drawn_;
    MotionAnimation knobScale_{1};
    // Playback's glide, driven by its own timer from one visible step to the next.
    QTimer glide_;
    QElapsedTimer glideClock_;
    double glideFrom_ = 0;
    double glideTo_ = 0;
    double glideSeconds_ = 1;
    // The fraction drawn while the glide runs; `drawn_` holds its target meanwhile.
    double glided_ = 0;
    int glideSteps_ = 0;
    int framesPainted_ = 0;
    QPointer<Clickable> clickable_;
};

// The timeline under the track: the elapsed time, the bar and the length ("Live" for a stream), in a
// 12 pt row. Knows nothing of the model; the media section feeds it once a second.
class MediaTimelineRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 12;
    static constexpr int spacing = 8;
    static constexpr int minimumTextWidth = 30;

    MediaTimelineRow(double position, std::optional<double> duration, bool isSeekable, SeekCallbacks callbacks,
                     bool reduceMotion = false, QWidget* parent = nullptr);

    void setValues(double position, std::optional<double> duration, bool isSeekable);

    QString leftText() const { return mediaClock(position_); }
    QString rightText() const;
    double position() const { return position_; }
    std::optional<double> duration() const { return duration_; }
    // The seek bar, or null for a stream (a plain line).
    MediaSeekBar* seekBar() const { return bar_; }
    QRect barRect() const;
    QFont textFont() const;

    QSize sizeHint() const override { return {220, rowHeight}; }
    QSize minimumSizeHint() const override { return {2 * minimumTextWidth + 2 * spacing + 10, rowHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int leftWidth() const;
    int rightWidth() const;
    void placeBar();

    double position_;
    std::optional<double> duration_;
    bool isSeekable_;
    MediaSeekBar* bar_ = nullptr;
    SeekCallbacks callbacks_;
    bool reduceMotion_;
};

// Lets screen readers step the position of a seekable timeline 15 s forwards or back through the
// model; when not enabled the row offers no adjustment. Also names the row "Playback position" with
// the value "1:05 of 3:42".
struct SeekAdjustment {
    static constexpr double step = 15;
    static void apply(MediaTimelineRow* row, bool enabled, MediaWidgetModel& media, std::function<double()> position);
};

}  // namespace corvane
