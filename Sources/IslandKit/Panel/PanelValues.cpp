/*
 * Stores the panel's style, section and rising flag as dynamic Qt properties on widgets and reads
 * them back. Style and section lookups climb the parent chain to the nearest widget holding a
 * value, so contents need no pointer to the panel; the flag is read from one widget. The rest
 * names the enums and turns blur and scale values into a Qt effect and transform.
 */
#include "IslandKit/Panel/PanelValues.hpp"

#include <QGraphicsBlurEffect>
#include <QVariant>
#include <QWidget>

namespace corvane {

const char* toString(PanelState state) {
    switch (state) {
        case PanelState::expanded:
            return "expanded";
        case PanelState::compact:
            return "compact";
        case PanelState::hidden:
            return "hidden";
    }
    // Reached when the value matches no enumerator, as a cast from an arbitrary integer can
    // produce.
    return "hidden";
}

const char* toString(PanelSection section) {
    switch (section) {
        case PanelSection::expanded:
            return "expanded";
        case PanelSection::compactLeading:
            return "compactLeading";
        case PanelSection::compactTrailing:
            return "compactTrailing";
    }
    return "expanded";
}

namespace {

constexpr const char* kStyleKind = "panel.notchStyle.kind";
constexpr const char* kStyleFirst = "panel.notchStyle.first";
constexpr const char* kStyleSecond = "panel.notchStyle.second";
constexpr const char* kSection = "panel.notchSection";

}  // namespace

void PanelEnvironment::setNotchStyle(QWidget* widget, const PanelStyle& style) {
    // Kind 2 stands for automatic and is written like the others: an explicit automatic style ends
    // the lookup here instead of letting an ancestor's style through.
    int kind = 2;
    double first = 0;
    double second = 0;
    if (const auto* notch = std::get_if<PanelStyle::Notch>(&style.value)) {
        kind = 0;
        first = notch->topCornerRadius;
        second = notch->bottomCornerRadius;
    } else if (const auto* floating = std::get_if<PanelStyle::Floating>(&style.value)) {
        kind = 1;
        first = floating->cornerRadius;
    }
    widget->setProperty(kStyleKind, kind);
    widget->setProperty(kStyleFirst, first);
    widget->setProperty(kStyleSecond, second);
}

PanelStyle PanelEnvironment::notchStyle(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant kind = w->property(kStyleKind);
        // Testing the kind is enough, since setNotchStyle writes the three properties together.
        if (!kind.isValid()) continue;
        const double first = w->property(kStyleFirst).toDouble();
        switch (kind.toInt()) {
            case 0:
                return PanelStyle::notch(first, w->property(kStyleSecond).toDouble());
            case 1:
                return PanelStyle::floating(first);
            default:
                return PanelStyle::automatic();
        }
    }
    return PanelStyle::automatic();
}

void PanelEnvironment::setNotchSection(QWidget* widget, PanelSection section) {
    widget->setProperty(kSection, static_cast<int>(section));
}

void PanelEnvironment::setRisesBesideHousing(QWidget* content, bool rises) {
    content->setProperty("panelRisesBesideHousing", rises);
}

bool PanelEnvironment::risesBesideHousing(const QWidget* content) {
    return content && content->property("panelRisesBesideHousing").toBool();
}

PanelSection PanelEnvironment::notchSection(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant section = w->property(kSection);
        if (section.isValid()) return static_cast<PanelSection>(section.toInt());
    }
    return PanelSection::expanded;
}

QGraphicsEffect* BlurModifier::makeEffect() const {
    if (isIdentity()) return nullptr;
    // Created without a parent, so the caller owns it until handing it on, for example to
    // QWidget::setGraphicsEffect.
    auto* effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(intensity);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    return effect;
}

QTransform ScaleModifier::transform(const QRectF& bounds) const {
    const QPointF pivot(bounds.left() + anchor.x() * bounds.width(), bounds.top() + anchor.y() * bounds.height());
    QTransform t;
    // QTransform applies the last call to a point first: pivot to the origin, scale, then back.
    // With bounds 200 by 50 at the origin, anchor (0.5, 0) and yScale 0.6, the pivot is (100, 0),
    // so y 50 lands on 30 while the top edge stays put.
    t.translate(pivot.x(), pivot.y());
    t.scale(xScale, yScale);
    t.translate(-pivot.x(), -pivot.y());
    return t;
}

}  // namespace corvane
