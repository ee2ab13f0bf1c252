#pragma once

#include <QWidget>

#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The breath of the sign that notes are being taken: the opacity swings from 1 to 0.5 and back,
// 1 s each way, for as long as it is on screen; with reduce motion it stays at 1.
class NotesBreath final : public QObject {
    Q_OBJECT

public:
    // Repaints `view` as the opacity moves.
    explicit NotesBreath(QWidget* view);
    void start(bool reduceMotion);
    void stop();
    double opacity() const { return opacity_.value(); }
    bool isBreathing() const { return opacity_.state() == QAbstractAnimation::Running; }

private:
    MotionAnimation opacity_{1};
};

// A small violet dot that breathes while notes are being taken.
class NotesBreathingDot final : public QWidget {
    Q_OBJECT

public:
    explicit NotesBreathingDot(double size = 5, QWidget* parent = nullptr);
    void setReduceMotion(bool reduceMotion);
    double dotOpacity() const { return breath_.opacity(); }
    bool isBreathing() const { return breath_.isBreathing(); }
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
