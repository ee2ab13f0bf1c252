#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneApp/Widgets/Framework/DragSafeContent.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

class QMimeData;
class QVBoxLayout;

namespace corvane {

class ArrangeDrag;
class SystemControlsModel;

// The arrange mode of one island tab: a block per widget of the tab that is on, full-width blocks
// first and the two column wells below them, a pinned row for widgets that want the person, and
// on the home tab the system-button rail's editor. Every drop writes the stored column and order
// at once; there is no cancel. The host shows it in place of the tab's sections and drops it when
// the person is done. Main thread only.
class ArrangeModeView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // "Done": the host leaves the arrange mode, fading it out along doneMotion().
        std::function<void()> done;
        // "Choose widgets": the host opens the widget settings, then does what it does after that.
        std::function<void()> chooseWidgets;
    };

    // `controls` may be null: the rail editor then takes the model of the widget carrying the rail.
    ArrangeModeView(WidgetRegistry registry, IslandTab tab, SystemControlsModel* controls, Actions actions,
                    QWidget* parent = nullptr);

    // How the mode leaves after "Done": an ease over 0.2 s with less motion, else a spring that
    // settles without overshoot.
    static MotionCurve doneMotion(bool reduceMotion);

    // The localized word for a column in a block's spoken label.
    static QString label(WidgetColumn column);

    // The drags started in this view and its rail editor.
    ArrangeDrag& drag() const { return *drag_; }
    int revision() const { return revision_; }
    const std::optional<std::string>& dropTarget() const { return dropTarget_; }
    const std::optional<WidgetColumn>& dropColumn() const { return dropColumn_; }

    // The drop rules, as the blocks and wells apply them. Each refuses (false, nothing written)
    // anything but a block of this tab.
    bool dropOnBlock(const std::string& targetID, WidgetColumn column, const QMimeData* data);
    bool dropOnWell(WidgetColumn column, const QMimeData* data);
    // Whether a drag may land on a block or a well of this view.
    bool takes(const QMimeData* data) const;
    // The spoken action of a block: leading, then trailing, then full width, then leading again.
    void moveToNextColumn(const std::string& id);

    void setDropTarget(std::optional<std::string> id);
    void setDropColumn(std::optional<WidgetColumn> column);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The tab's widgets, sorted as the Part lists them, read afresh.
    struct Lists {
        WidgetRegistry::Widgets tabWidgets, pinned, movable, full, leading, trailing;
    };
    Lists lists() const;
    WidgetColumn effectiveColumn(const IslandWidget& widget) const;
    void move(const std::string& id, const std::string& target);
    void wrote();
    void scheduleRebuild();
    void fill(QWidget& content, QVBoxLayout& stack);

    WidgetRegistry registry_;
    IslandTab tab_;
    SystemControlsModel* controls_;
    Actions actions_;
    ArrangeDrag* drag_;
    int revision_ = 0;
    std::optional<std::string> dropTarget_;
    std::optional<WidgetColumn> dropColumn_;
    QVBoxLayout* layout_ = nullptr;
    std::unique_ptr<DragSafeContent> content_;
};

}  // namespace corvane
