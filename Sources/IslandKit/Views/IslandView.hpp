#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Views/ContentTransition.hpp"
#include "IslandKit/Views/IslandFace.hpp"
#include "IslandKit/Views/IslandShape.hpp"

namespace corvane {

// Where everything of the notch-style island stands for one set of inputs. x is measured from
// the view's centre line, y from its top edge.
struct IslandLayout {
    struct Input {
        PanelState state = PanelState::hidden;
        PanelStyle configuredStyle;
        QSizeF notchSize;
        double menubarHeight = 0;
        bool hovering = false;
        bool leadingShown = false;  // compact, and that side is on
        bool trailingShown = false;
        double leadingWidth = 0;  // measured slot widths, outer band included
        double trailingWidth = 0;
        QSizeF expandedSize;  // natural size of the expanded content
    };

    // Bands around a compact content: outer side, above, below.
    static constexpr double slotOuterBand = 8;
    static constexpr double slotTopBand = 4;
    static constexpr double slotBottomBand = 8;
    static constexpr double safeAreaInset = 15;
    static constexpr double fillBeyond = 50;
    static constexpr double maskInset = 0.5;

    double innerMargin = 0;
    double minWidth = 0;
    double compactXOffset = 0;
    double xOffset = 0;
    IslandShape shape;
    QSizeF island;     // the stacked content with its margins: the hover region, before the shift
    QSizeF shapeSize;  // what the mask covers: the island, or minWidth × notch height while hidden

    static IslandLayout of(const Input& input);
    // The slot a compact content takes with its bands.
    static QSizeF slotSize(const QSizeF& content) {
        return {content.width() + slotOuterBand, content.height() + slotTopBand + slotBottomBand};
    }
};

// The island drawn in the notch style: one shape filled with the presenter's background that
// grows out of the camera housing. Compact shows the two side contents beside a gap exactly as
// wide as the notch, expanded the expanded content below it, hidden the bare notch.
class IslandView final : public IslandFace {
    Q_OBJECT
public:
    explicit IslandView(IslandPanel& presenter, QWidget* parent = nullptr);
    ~IslandView() override;

    static constexpr Spring widthSpring{0.5, 1.0};
    static constexpr Spring hoverSpring{0.4, 0.85};

    const IslandLayout& target() const { return target_; }
    double compactLeadingWidth() const { return leadingWidth_; }
    double compactTrailingWidth() const { return trailingWidth_; }
    // The island's outline as drawn now, after its shift and the mask's inset, in view coordinates.
    QPainterPath islandPath() const override;
    QRectF hoverRegion() const;
    QRectF islandRect() const override { return hoverRegion(); }
    // The inside rectangle below, where the background is opaque.
    QRectF opaqueRect() const override;
    void pointerAt(const QPointF& point) override { hoverAt(point); }
    void hoverAt(const QPointF& point);
    // Puts every motion at its end at once.
    void settle() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum Value { shapeWidth, shapeHeight, shift, topRadius, bottomRadius, count };
    enum class Cause { state, hover, widths, none };

    void relayout(Cause cause);
    // Repaints where the island stood when last repainted and where it stands now: everything
    // this view draws lies inside the island's outline.
    void repaintIsland();
    // The hover region less the outline's inset at the sides: the rectangle the outline fills.
    QRectF outlineRect() const;
    // Between the top corners and above the bottom ones, a pixel in from the outline's edge.
    QRectF insideRect() const;
    void measureSlots();
    void placeContents();
    // How far the expanded content reaches up beside the housing: the notch's height or nothing.
    double expandedRise() const;
    MotionCurve curveFor(Cause cause) const;
    // Where the expanded content stands in place, in this view's coordinates.
    QRectF expandedPlace() const;
    // Hears the pointer at the window, before it picks a widget.
    void watchWindow();
    // A press at `inWindow` on the open content coming in as a picture lands the content at once;
    // how far the picture stood from the content there, or nothing when the press is not on it.
    std::optional<QPointF> landIncomingContent(const QPointF& inWindow);
    // Hands a press that landed the content, and the moves and release after it, on to the window
    // shifted to where the person aimed; false for what the window delivers as it is.
    bool steerPointer(QEvent* event);
    void reportContentMoving();

    double value(Value v) const { return values_[v]->value(); }
    double centreX() const { return width() / 2.0; }

    IslandPanel& presenter_;
    QPointer<QWidget> expanded_, leading_, trailing_;
    double leadingWidth_ = 0;
    double trailingWidth_ = 0;
    bool leadingMeasured_ = false;
    bool trailingMeasured_ = false;
    PanelState shownState_;
    IslandLayout target_;
    std::array<MotionAnimation*, count> values_{};
    SnapshotTransition* transition_;
    QRect repaintedIsland_;
    QRect insideRepainted_;
    bool snapshotRepainted_ = false;
    QPointer<QWindow> watchedWindow_;
    // While the button of a press that landed the incoming content is down: how far the picture
    // stood from the content where it was pressed.
    std::optional<QPointF> pressShift_;
    bool steering_ = false;
};

}  // namespace corvane
