#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "CorvaneApp/DropBox/DropBoxView.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

class IslandDropState;

// What the open island shows: the drop box while the island's state holds a drop-box phase, the
// expanded island otherwise, the two cross-fading. The expanded island is made by `makeExpanded`
// (with the collapse, drag-settled and settings actions bound in by whoever builds it); the box is
// made anew each time a phase appears and goes when the phase does.
class IslandExpandedContent final : public QWidget {
    Q_OBJECT

public:
    using MakeView = std::function<QWidget*(QWidget* parent)>;

    IslandExpandedContent(IslandDropState& state, MakeView makeExpanded, QWidget* parent = nullptr);

    // The height of the housing's band at the content's top. The expanded island draws its top bar
    // in that band; the box stands below it.
    void setTopBand(double height);
    double topBand() const { return topBand_; }

    // Called on every new box before it shows, to give it its texts, surface, clock and motion.
    void setPocketSetup(std::function<void(DropBoxView&)> setup) { pocketSetup_ = std::move(setup); }

    // Makes the expanded island anew, for a change every view reads only as it builds (the text
    // scale). The box, while it shows, stays.
    void rebuildExpanded();

    DropBoxView* pocket() const { return pocket_; }
    QWidget* expanded() const { return expanded_; }
    bool showsPocket() const { return pocket_ && !leaving_.contains(pocket_); }

    // The shown view's size: the expanded island's, or the box's below the band.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void phaseChanged();
    void place();
    void fade(QWidget* view, bool in, bool deleteAfter);

    IslandDropState& state_;
    MakeView makeExpanded_;
    std::function<void(DropBoxView&)> pocketSetup_;
    QPointer<QWidget> expanded_;
    QPointer<DropBoxView> pocket_;
    QList<QWidget*> leaving_;
    double topBand_ = 0;
};

}  // namespace corvane
