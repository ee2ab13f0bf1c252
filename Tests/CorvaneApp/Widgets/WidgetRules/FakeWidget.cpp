#include "CorvaneApp/Widgets/WidgetRules/FakeWidget.hpp"

namespace corvane::test {

SectionView FakeWidget::panelSection() const {
    if (!hasSection) return {};
    // The rules only ask whether there is a view; they never build one.
    return [](QWidget*) -> QWidget* { return nullptr; };
}

}  // namespace corvane::test
