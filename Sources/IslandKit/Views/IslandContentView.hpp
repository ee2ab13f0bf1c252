#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Views/IslandFace.hpp"
#include "IslandKit/Views/IslandShadowPicture.hpp"
#include "IslandKit/Views/IslandShape.hpp"

namespace corvane {

// The root view of a panel window: the notch-style or the floating view for the resolved style,
// the island's shadow drawn in the window's transparent area, the style handed down to every
// content, and the island's outline handed to the window as it moves.
class IslandContentView final : public QWidget {
    Q_OBJECT
public:
    IslandContentView(IslandPanel& presenter, const PanelStyle& resolved, QWidget* parent = nullptr);

    // Makes every window of `presenter` carry a root view.
    static void install(IslandPanel& presenter);

    const PanelStyle& style() const { return style_; }
    IslandFace* face() const { return face_; }
    // The shadow the table gives for the presenter now, and the one drawn at this moment.
    IslandShadow shadowTarget() const;
    IslandShadow shadowNow() const { return {opacity_.value(), radius_.value()}; }
    // How many times the shadow was blurred since the view was made.
    int shadowBlurs() const { return shadow_.blurs(); }
    // Puts every motion at its end at once.
    void settle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateShadow(bool hoverChange);
    void islandMoved();
    void repaintShadow();

    IslandPanel& presenter_;
    PanelStyle style_;
    IslandFace* face_ = nullptr;
    MotionAnimation opacity_;
    MotionAnimation radius_;
    QPainterPath drawnOutline_;
    IslandShadowCache shadow_;
    QRect shadowPainted_;
    QRect opaquePainted_;
    QPointer<QWindow> watchedWindow_;
};

}  // namespace corvane
