/*
 * Names the clipboard history widget and, while it is enabled, supplies a factory that builds its
 * section.
 */
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidget.hpp"

#include "CorvaneApp/Widgets/Clipboard/ClipboardSectionView.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::string ClipboardWidget::displayName() const { return l10n::tr("Clipboard history"); }

SectionView ClipboardWidget::panelSection() const {
    if (!isEnabled()) return {};
    // A guarded pointer, since the factory may run after the model is gone.
    QPointer<ClipboardWidgetModel> model = model_;
    return [model, trace = trace_](QWidget* parent) -> QWidget* {
        if (!model) return nullptr;
        return new ClipboardSectionView(*model, parent, trace);
    };
}

}  // namespace corvane
