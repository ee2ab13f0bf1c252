#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <functional>

#include "IslandKit/Motion/MotionAnimation.hpp"

class QWidget;

namespace corvane {

// One jump with squash and stretch: the content squats, springs up `lift` points while stretching,
// lands squashed, makes a second hop of 45 % and settles. The view that owns it reads pose() while it
// paints and draws through transform().
class MascotHop final : public QObject {
    Q_OBJECT

public:
    struct Pose {
        double lift = 0;
        double squash = 0;
        bool operator==(const Pose&) const = default;
    };

    // The lift track runs 0.65 s, the squash track 0.71 s.
    static constexpr double duration = 0.71;
    static Pose poseAt(double seconds, double lift);
    // Draws content of `rect` scaled by (1 + squash, 1 − squash) about its bottom centre, then
    // raised by the lift.
    static QTransform transform(const Pose& pose, const QRectF& rect);

    // `celebrating` is the first value: it starts nothing by itself.
    MascotHop(QWidget* view, double lift, bool onAppear, bool celebrating, std::function<bool()> reduceMotion);

    // A change from false to true hops once; a change to false does nothing.
    void setCelebrating(bool celebrating);
    bool celebrating() const { return celebrating_; }
    // The view came on screen: hops when it should hop on appearing and celebrates.
    void appeared();
    // Starts one hop, unless reduce motion is on.
    void hop();
    int hops() const { return hops_; }
    double lift() const { return lift_; }
    Pose pose() const;
    MotionAnimation& animation() { return clock_; }

private:
    QPointer<QWidget> view_;
    double lift_;
    bool onAppear_;
    bool celebrating_;
    std::function<bool()> reduceMotion_;
    int hops_ = 0;
    // Seconds into the running hop, moved by the motion module's clock.
    MotionAnimation clock_{duration};
};

}  // namespace corvane
