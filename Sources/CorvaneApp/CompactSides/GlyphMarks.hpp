#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "Island/IslandNeighbours.hpp"
#include "IslandKit/Mascot/MascotHop.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

// The cup that stands for keep-awake: the symbol "cup.and.saucer.fill", 10 pt, secondary text colour.
class KeepAwakeCup final : public QWidget {
    Q_OBJECT

public:
    static constexpr double size = 10;
    explicit KeepAwakeCup(QWidget* parent = nullptr);
    static void paintCup(QPainter& painter, const QRectF& square);
    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The output volume after a change of the sound output: a faint 16 × 3 pt track and, over it from
// the left, the level's share of it.
class OutputLevelBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr double trackWidth = 16;
    static constexpr double trackHeight = 3;
    // The filled width: 0 at or below silence, the whole track above full.
    static double fillWidth(float level);
    static void paintBar(QPainter& painter, const QRectF& track, float level);

    explicit OutputLevelBar(float level, QWidget* parent = nullptr);
    void setLevel(float level);
    float level() const { return level_; }
    QSize sizeHint() const override { return {16, 3}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float level_;
};

// The mascot that shows drop-box work: curious and blue, filling up while it works, then happy,
// green, full, with one hop.
class DropWorkCloud final : public QWidget {
    Q_OBJECT

public:
    // The fill `seconds` after the cloud came on screen: near 0.86 at once, rising towards 0.94.
    static double workingFill(double seconds);

    explicit DropWorkCloud(DropWorkGlance glance, QWidget* parent = nullptr);
    void setGlance(DropWorkGlance glance);
    DropWorkGlance glance() const { return glance_; }
    void setReduceMotion(bool reduceMotion);
    // The clock, seconds since 1970; the system clock unless a test sets one.
    void setClock(std::function<double()> now);

    // What is drawn at this moment.
    MascotLook look() const;
    MascotHop& hop() { return hop_; }
    bool isTimelineRunning() const { return frames_.isActive(); }
    int frameInterval() const { return frames_.interval(); }

    QSize sizeHint() const override { return {17, 15}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimeline();

    DropWorkGlance glance_;
    bool reduceMotion_ = false;
    std::function<double()> now_;
    double started_;
    // Carries the fill from where the work stood to full when the work is done.
    MotionAnimation doneFill_{1};
    QTimer frames_;
    MascotBlink blink_{this};
    MascotHop hop_;
};

}  // namespace corvane
