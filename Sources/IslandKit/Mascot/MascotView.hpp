#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "IslandKit/Mascot/MascotShapes.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

class QPainter;

namespace corvane {

// Everything one picture of the mascot needs.
struct MascotLook {
    MascotExpression expression = MascotExpression::attentive;
    double lid = 1;
    QPointF gaze;
    QColor body;
    QColor eyes;
    // Absent: the plain body. Present: the body at 42 % with the lower `fill` of the frame in full colour.
    std::optional<double> fill;
};

// Draws the mascot in `rect` (body, eyes, and the sweat drop for `stressed`), all in register.
void paintMascot(QPainter& painter, const QRectF& rect, const MascotLook& look);

// The blink of a mascot on screen: after each whole interval the lid closes to 0.23 (ease in, 0.08 s)
// and opens again (ease out, 0.086 s). Whatever ends or changes the cadence leaves the eyes open and
// the next blink a whole interval away. Views that draw the mascot themselves own one and read lid().
class MascotBlink final : public QObject {
    Q_OBJECT

public:
    static constexpr double closedLid = 0.23;
    static constexpr double closingSeconds = 0.08;
    static constexpr double openingSeconds = 0.086;
    // Seconds between blinks; none when the mascot does not blink.
    static std::optional<double> interval(MascotMotion motion, bool reduceMotion);

    // Repaints `view` whenever the lid moves.
    explicit MascotBlink(QWidget* view);
    // Starts (or stops, with none) the blink at a cadence.
    void run(std::optional<double> interval);
    std::optional<double> running() const { return running_; }
    double lid() const { return lid_.value(); }

private:
    enum class Step { waiting, closing, opening };
    void step();

    MotionAnimation lid_{1};
    QTimer timer_;
    Step step_ = Step::waiting;
    std::optional<double> running_;
};

// The mascot as a widget: it keeps the body's aspect ratio inside whatever size it is given, blinks
// at its motion's cadence while it is on screen, and is hidden from accessibility.
class MascotView final : public QWidget {
    Q_OBJECT

public:
    explicit MascotView(MascotExpression expression = MascotExpression::attentive,
                        MascotMotion motion = MascotMotion::still, QWidget* parent = nullptr);

    static std::optional<double> blinkInterval(MascotMotion motion, bool reduceMotion) {
        return MascotBlink::interval(motion, reduceMotion);
    }

    MascotExpression expression() const { return expression_; }
    void setExpression(MascotExpression expression);
    MascotMotion motion() const { return motion_; }
    void setMotion(MascotMotion motion);
    // Absent: the theme's body colour.
    void setTint(std::optional<QColor> tint);
    QColor bodyColour() const;
    // Absent: the plain body. A new level moves along `curve`, or at once without one.
    void setFill(std::optional<double> fill, std::optional<MotionCurve> curve = std::nullopt);
    std::optional<double> fill() const;
    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return reduceMotion_; }

    double lid() const { return blink_.lid(); }
    // The running blink cadence: none while the mascot is hidden, still or asked for less motion.
    std::optional<double> runningBlinkInterval() const { return blink_.running(); }
    MascotLook look() const;

    QSize sizeHint() const override { return {17, 15}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restartBlink();

    MascotExpression expression_;
    MascotMotion motion_;
    std::optional<QColor> tint_;
    bool hasFill_ = false;
    bool reduceMotion_ = false;
    MotionAnimation fill_{0};
    MascotBlink blink_{this};
};

}  // namespace corvane
