#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <string>

#include "CallWatch/CallGlyph.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The pointer's hover on one view, 0 to 1, fading with the shared pointer motion; the view redraws
// on every step. False (0) when the view is first shown.
class HoverFade final : public QObject {
    Q_OBJECT
public:
    explicit HoverFade(QWidget* view);
    bool hovered() const { return hovered_; }
    double amount() const { return animation_.value(); }
    void setHovered(bool hovered);

private:
    QWidget* view_;
    bool hovered_ = false;
    MotionAnimation animation_;
};

// A rounded square in the tint of a call application with its glyph in the middle: a symbol, or
// the application's logo (the phone where the logo is missing). Hidden from screen readers.
class CallAppTile final : public QWidget {
    Q_OBJECT
public:
    CallAppTile(CallGlyph::Kind kind, double size, QWidget* parent = nullptr);
    const CallGlyph::Kind& kind() const { return kind_; }
    static void paint(QPainter& painter, const QRectF& square, const CallGlyph::Kind& kind, const QWidget* view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CallGlyph::Kind kind_;
    double size_;
};

// How much of a recording has been read, as a bar or a ring; a change glides with a spring.
class RecordingProgressView : public QWidget {
    Q_OBJECT
public:
    // The shown part of a bar (as a share of its width, before the dot's minimum) and of a ring.
    static double barShare(double fraction);
    static double ringShare(double fraction);
    // "%lld percent" of floor(fraction × 100), not clamped; a fraction that is not finite reads 0.
    static std::string percentText(double fraction);

    double fraction() const { return fraction_; }
    double shownFraction() const { return glide_.value(); }
    void setFraction(double fraction);

protected:
    RecordingProgressView(double fraction, std::function<bool()> reduceMotion, const char* name, QWidget* parent);

private:
    double fraction_;
    std::function<bool()> reduceMotion_;
    MotionAnimation glide_;
};

class RecordingProgressBar final : public RecordingProgressView {
    Q_OBJECT
public:
    RecordingProgressBar(double fraction, double height, std::function<bool()> reduceMotion = {},
                         QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double height_;
};

class RecordingProgressRing final : public RecordingProgressView {
    Q_OBJECT
public:
    RecordingProgressRing(double fraction, double size, std::function<bool()> reduceMotion = {},
                          QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

// "Stop" with a stop square on a quiet rounded button; while stopping it ignores presses and
// dims to 0.45.
class RecordingStopButton final : public QAbstractButton {
    Q_OBJECT
public:
    RecordingStopButton(bool stopping, std::function<void()> action, QWidget* parent = nullptr);
    bool stopping() const { return stopping_; }
    void setStopping(bool stopping);
    bool hovered() const { return hover_->hovered(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool stopping_;
    std::function<void()> action_;
    HoverFade* hover_;
};

// The focus ring every call control draws while it has the keyboard.
void paintCallFocusRing(QPainter& painter, const QRectF& rect, double radius, const QWidget* view);

}  // namespace corvane
