// What the island follows besides its models: the desktop's wish for less motion and the surface
// the person chose for it. Each change ends in apply().
#include "CorvaneApp/DropBox/IslandExpandedContent.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"

namespace corvane {

void IslandController::observeLook() {
    QPointer<IslandController> self(this);
    if (ReduceMotion* motion = services_.motion) {
        if (!services_.reduceMotion)
            services_.reduceMotion = [motion = QPointer<ReduceMotion>(motion)] {
                return motion && motion->reduceMotion();
            };
        // The next move already uses the new motion; the panel's configuration follows at once so
        // a move under way keeps its own.
        connect(motion, &ReduceMotion::changed, this, [self] {
            if (!self) return;
            self->syncPanelMotion(self->applied_ == IslandPresentation::expanded);
            self->apply();
        });
    }
    if (env_.appearance)
        connect(env_.appearance, &IslandAppearance::noticePosted, this, [self](const QString& name) {
            if (!self || name != QLatin1String(kSurfaceDidChange)) return;
            self->applyGround(std::nullopt);
            self->apply();
        });
    if (env_.appearance)
        connect(env_.appearance, &IslandAppearance::textScaleChanged, this, [self] {
            if (!self) return;
            // Every view sets its fonts as it is built: the open island is built anew at the new size.
            if (self->content_) self->content_->rebuildExpanded();
            self->apply();
        });
    // Every change of tab in the trace, with what the island showed then: a tab that changes with
    // nobody's hand on it shows there.
    connect(&uiState_->tab(), &IslandTabState::selectedTabChanged, this, [self] {
        if (!self) return;
        HoverTrace::note(self->trace(), [&] {
            const char* shown = !self->applied_                                   ? "none"
                                : *self->applied_ == IslandPresentation::expanded ? "expanded"
                                                                                  : "not expanded";
            return "tab    " + std::string(toString(self->uiState_->tab().selectedTab())) + " (island " + shown + ")";
        });
    });
}

// The island's ground for `presentation` (the applied one when none), painted and pinned by
// pinPanelAppearance.
void IslandController::applyGround(std::optional<IslandPresentation> presentation) {
    if (!panel_) return;
    pinPanelAppearance(presentation);
}

}  // namespace corvane
