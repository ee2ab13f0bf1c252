/*
 * Gives the shelf its shown name and a factory that builds its section view.
 */
#include "CorvaneApp/Widgets/Shelf/ShelfWidget.hpp"

#include "CorvaneApp/Widgets/Shelf/ShelfSectionView.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::string ShelfWidget::displayName() const { return l10n::tr("Shelf"); }

SectionView ShelfWidget::panelSection() const {
    // The callbacks are copied, so the factory does not need this widget to stay alive. They are
    // asked at each build; if either gives null, there is no section.
    return [model = model_, drop = drop_, reduceMotion = reduceMotion_, trace = trace_](QWidget* parent) -> QWidget* {
        ShelfModel* shelf = model ? model() : nullptr;
        IslandDropState* state = drop ? drop() : nullptr;
        if (!shelf || !state) return nullptr;
        auto* view = new ShelfSectionView(*shelf, *state, parent, trace);
        view->setReduceMotion(reduceMotion);
        return view;
    };
}

}  // namespace corvane
