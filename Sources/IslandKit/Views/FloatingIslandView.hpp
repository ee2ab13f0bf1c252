#pragma once

#include <QPointer>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Views/ContentTransition.hpp"
#include "IslandKit/Views/IslandFace.hpp"

namespace corvane {

// The island drawn as a floating card: a rounded, near-opaque fill with a thin border that slides
// down below the top panel when the presenter expands and back up out of sight in every other
// state. It shows only the expanded content; there is no compact face.
class FloatingIslandView final : public IslandFace {
    Q_OBJECT
public:
    explicit FloatingIslandView(IslandPanel& presenter, QWidget* parent = nullptr);
    ~FloatingIslandView() override;

    static constexpr double safeAreaInset = 15;
    static constexpr double outerMargin = 20;
    static constexpr double borderWidth = 1;

    double cornerRadius() const;
    // The card with its outer margin, as measured last.
    double windowHeight() const { return windowHeight_; }
    QRectF cardRect() const;
    QRectF islandRect() const override { return cardRect(); }
    void pointerAt(const QPointF& point) override;
    // The card and its margin: where the pointer counts as over the card.
    QRectF hoverRegion() const;
    QPainterPath islandPath() const override;
    // Over a compositor the margin takes input too, so that hovering it counts; without one the
    // window shows exactly what takes input, and the margin would show as black.
    QPainterPath inputPath() const override;
    void settle() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relayout(bool animate);
    QSizeF cardSize() const;
    double contentRise() const;
    void placeContent();

    IslandPanel& presenter_;
    QPointer<QWidget> expanded_;
    double windowHeight_ = 0;
    MotionAnimation offset_;  // the card's vertical shift
    bool compositor_ = false;
};

}  // namespace corvane
