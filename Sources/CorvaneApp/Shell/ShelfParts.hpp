#pragma once

#include <QPointer>
#include <memory>

namespace corvane {

class CorvaneCopy;
class DesktopClipboard;
class FirstStepsModel;
class IslandClock;
class IslandController;
class Moments;
class ShelfModel;
class ShelfPanelDropTarget;
class UsageCounts;

// The shelf over the workspace's tray folder, resolved once, with the drop box's work and the
// picture conversions; its folders are made as it starts. Once the island exists the open panel
// takes drops itself: onto the shelf as copies, or converted on a picture chip.
class ShelfParts {
public:
    struct Hooks {
        UsageCounts* usage = nullptr;
        FirstStepsModel* firstSteps = nullptr;
        DesktopClipboard* clipboard = nullptr;
        CorvaneCopy* copy = nullptr;
        IslandClock* clock = nullptr;
        Moments* moments = nullptr;
    };

    explicit ShelfParts(Hooks hooks);
    ~ShelfParts();

    ShelfModel& model() { return *model_; }
    // The panel's drop handling, owned by the island controller.
    void takeDropsOn(IslandController& island);

private:
    Hooks hooks_;
    std::unique_ptr<ShelfModel> model_;
    QPointer<ShelfPanelDropTarget> panelDrops_;
};

}  // namespace corvane
