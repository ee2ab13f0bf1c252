/*
 * Builds the shelf's model from the hooks and, as a second step, lets the island's open panel take
 * drops for it. The constructor fills the desktop services, gives the model its drop work and then
 * starts it. takeDropsOn works on that finished model, so it can only follow construction, and it
 * leaves callbacks on the island that reach back to the model.
 */
#include "CorvaneApp/Shell/ShelfParts.hpp"

#include "CorvaneApp/DropWork/ModuleLoader/DropWorkModule.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Shell/DropWorkParts.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfPanelDropTarget.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Platform/Clipboard/DesktopClipboard.hpp"

namespace corvane {

ShelfParts::ShelfParts(Hooks hooks) : hooks_(hooks) {
    ShelfModel::Services services = ShelfModel::desktopServices();
    services.usageCounts = hooks_.usage;
    services.firstSteps = hooks_.firstSteps;
    // These callbacks copy the hook pointers and use them without a null check, so both must be
    // set and live as long as the model.
    services.copiedFiles = [clipboard = hooks_.clipboard] { return clipboard->files(); };
    services.copyText = [copy = hooks_.copy](const std::string& text) { copy->put(text); };
    services.clock = hooks_.clock;
    model_ = std::make_unique<ShelfModel>(WorkspaceLayout::current(), std::move(services));
    model_->setDropBoxWork(shelfDropWork());
    model_->setPictureConversion(shelfPictureConversion());
    model_->setInputReader(&DropWorkModule::pictureInputs);
    // Started last, once the work, the conversion and the input reader are in place.
    model_->start();
}

ShelfParts::~ShelfParts() = default;

void ShelfParts::takeDropsOn(IslandController& island) {
    ShelfPanelDropTarget::Services drops;
    drops.pictureOffer = [](const QMimeData& data) {
        return PictureOffer::make(DropWorkModule::pictureSources(data), DropWorkModule::writablePictureTypes());
    };
    drops.announce = [moments = hooks_.moments, clock = hooks_.clock](Moment moment, const std::string& detail) {
        // Without moments the announcement is dropped, and the clock isn't asked.
        if (moments) moments->announce(moment, detail, clock->now());
    };
    drops.onSettled = [island = &island] {
        if (island->pointer()) island->pointer()->settleAfterDrag();
    };
    drops.isOpen = [island = &island] { return island->applied() == IslandPresentation::expanded; };
    panelDrops_ = new ShelfPanelDropTarget(*model_, island.uiState(), std::move(drops), &island);
    // The island owns the drop target, so the callback holds it weakly and does nothing once it is
    // gone.
    island.onPanelWindow = [target = QPointer<ShelfPanelDropTarget>(panelDrops_)](PanelWindow& window) {
        if (!target) return;
        window.setAcceptDrops(true);
        window.installEventFilter(target);
    };
    // A window that already exists gets the same treatment at once.
    if (island.panel() && island.panel()->window()) island.onPanelWindow(*island.panel()->window());
}

}  // namespace corvane
