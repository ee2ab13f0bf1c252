/*
 * Gives panel states and sections their names, passes style and section down the widget tree, and
 * turns blur and scale values into Qt effects and transforms. Style and section are stored as
 * dynamic properties on one widget; a reader walks up from any widget below it and takes the
 * nearest value. Nothing is cached or announced, so a reader sees a change only when it asks
 * again.
 */
#include "LunetkaKit/Panel/LunetkaValues.hpp"

#include <QGraphicsBlurEffect>
#include <QVariant>
#include <QWidget>

namespace corvane {

const char* toString(LunetkaState state) {
    switch (state) {
        case LunetkaState::expanded:
            return "expanded";
        case LunetkaState::compact:
            return "compact";
        case LunetkaState::hidden:
            return "hidden";
    }
    // Reached only by a value outside the enum, for instance from a cast integer.
    return "hidden";
}

const char* toString(LunetkaSection section) {
    switch (section) {
        case LunetkaSection::expanded:
            return "expanded";
        case LunetkaSection::compactLeading:
            return "compactLeading";
        case LunetkaSection::compactTrailing:
            return "compactTrailing";
    }
    return "expanded";
}

namespace {

constexpr const char* kStyleKind = "lunetka.notchStyle.kind";
constexpr const char* kStyleFirst = "lunetka.notchStyle.first";
constexpr const char* kStyleSecond = "lunetka.notchStyle.second";
constexpr const char* kSection = "lunetka.notchSection";

}  // namespace

void LunetkaEnvironment::setNotchStyle(QWidget* widget, const LunetkaStyle& style) {
    // Kind 0 is a notch with top and bottom radius, 1 a floating card with one radius, and 2
    // automatic with none. notchStyle decodes the same numbers, so both have to change together.
    int kind = 2;
    double first = 0;
    double second = 0;
    if (const auto* notch = std::get_if<LunetkaStyle::Notch>(&style.value)) {
        kind = 0;
        first = notch->topCornerRadius;
        second = notch->bottomCornerRadius;
    } else if (const auto* floating = std::get_if<LunetkaStyle::Floating>(&style.value)) {
        kind = 1;
        first = floating->cornerRadius;
    }
    widget->setProperty(kStyleKind, kind);
    widget->setProperty(kStyleFirst, first);
    widget->setProperty(kStyleSecond, second);
}

LunetkaStyle LunetkaEnvironment::notchStyle(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant kind = w->property(kStyleKind);
        // A widget without the property passes the question to its parent. One that stores
        // automatic ends the walk, so it shields its children from a style set higher up.
        if (!kind.isValid()) continue;
        const double first = w->property(kStyleFirst).toDouble();
        switch (kind.toInt()) {
            case 0:
                return LunetkaStyle::notch(first, w->property(kStyleSecond).toDouble());
            case 1:
                return LunetkaStyle::floating(first);
            default:
                return LunetkaStyle::automatic();
        }
    }
    return LunetkaStyle::automatic();
}

void LunetkaEnvironment::setNotchSection(QWidget* widget, LunetkaSection section) {
    widget->setProperty(kSection, static_cast<int>(section));
}

void LunetkaEnvironment::setRisesBesideHousing(QWidget* content, bool rises) {
    content->setProperty("lunetkaRisesBesideHousing", rises);
}

bool LunetkaEnvironment::risesBesideHousing(const QWidget* content) {
    // Unlike style and section, this is read from the widget itself and not from its parents; null
    // counts as false.
    return content && content->property("lunetkaRisesBesideHousing").toBool();
}

LunetkaSection LunetkaEnvironment::notchSection(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant section = w->property(kSection);
        if (section.isValid()) return static_cast<LunetkaSection>(section.toInt());
    }
    // With no section set on the way up, content counts as expanded.
    return LunetkaSection::expanded;
}

QGraphicsEffect* BlurModifier::makeEffect() const {
    // Null means no effect is needed. Otherwise the caller receives a new effect without a parent
    // and has to pass it on or delete it.
    if (isIdentity()) return nullptr;
    auto* effect = new QGraphicsBlurEffect;
    effect->setBlurRadius(intensity);
    effect->setBlurHints(QGraphicsBlurEffect::QualityHint);
    return effect;
}

QTransform ScaleModifier::transform(const QRectF& bounds) const {
    const QPointF pivot(bounds.left() + anchor.x() * bounds.width(), bounds.top() + anchor.y() * bounds.height());
    QTransform t;
    // Points go through these calls in reverse: pivot to the origin, scale, then back. For bounds
    // 100 by 50 at the origin, a centre anchor and scale 0.5, the pivot is (50, 25) and the corner
    // (0, 0) lands on (25, 12.5).
    t.translate(pivot.x(), pivot.y());
    t.scale(xScale, yScale);
    t.translate(-pivot.x(), -pivot.y());
    return t;
}

}  // namespace corvane
