#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <variant>

class QWidget;
class QGraphicsEffect;

namespace corvane {

// How the island is drawn: grown out of the camera housing, floating below the top edge, or
// resolved per screen by the presenter.
struct PanelStyle {
    struct Notch {
        double topCornerRadius = 15;
        double bottomCornerRadius = 20;
        bool operator==(const Notch&) const = default;
    };
    struct Floating {
        double cornerRadius = 20;
        bool operator==(const Floating&) const = default;
    };
    struct Auto {
        bool operator==(const Auto&) const = default;
    };

    std::variant<Notch, Floating, Auto> value = Auto{};

    static PanelStyle notch(double topCornerRadius = 15, double bottomCornerRadius = 20) {
        return {Notch{topCornerRadius, bottomCornerRadius}};
    }
    static PanelStyle floating(double cornerRadius = 20) { return {Floating{cornerRadius}}; }
    static PanelStyle automatic() { return {Auto{}}; }

    bool isNotch() const { return std::holds_alternative<Notch>(value); }
    bool isFloating() const { return std::holds_alternative<Floating>(value); }
    bool isAuto() const { return std::holds_alternative<Auto>(value); }

    bool operator==(const PanelStyle&) const = default;
};

enum class PanelState { expanded, compact, hidden };
enum class PanelSection { expanded, compactLeading, compactTrailing };

const char* toString(PanelState state);
const char* toString(PanelSection section);

// One animation of a transition: a spring given by response and damping fraction, or an
// ease-in-out of a duration.
struct PanelAnimation {
    enum class Kind { spring, easeInOut };
    Kind kind = Kind::spring;
    double response = 0.4;
    double dampingFraction = 1.0;
    double duration = 0.25;

    static PanelAnimation spring(double response, double dampingFraction) {
        return {Kind::spring, response, dampingFraction, response};
    }
    static PanelAnimation easeInOut(double duration) { return {Kind::easeInOut, duration, 1.0, duration}; }
    // How long the presenter lets it run before it counts as settled.
    double settleDuration() const { return kind == Kind::spring ? response : duration; }
    bool operator==(const PanelAnimation&) const = default;
};

struct PanelTransitionConfiguration {
    std::optional<PanelAnimation> openingAnimation;
    std::optional<PanelAnimation> closingAnimation;
    std::optional<PanelAnimation> conversionAnimation;
    // Off: a change between compact and expanded on one screen passes through hidden.
    bool skipIntermediateHides = false;
};

// Hover options over an integer raw value.
class PanelHoverBehavior {
public:
    using RawValue = std::uint32_t;
    static constexpr RawValue keepVisibleBit = 1;
    static constexpr RawValue hapticFeedbackBit = 2;
    static constexpr RawValue increaseShadowBit = 4;

    constexpr PanelHoverBehavior() = default;
    constexpr explicit PanelHoverBehavior(RawValue raw) : raw_(raw) {}
    PanelHoverBehavior(std::initializer_list<PanelHoverBehavior> options) {
        for (auto option : options) raw_ |= option.raw_;
    }

    static constexpr PanelHoverBehavior keepVisible() { return PanelHoverBehavior(keepVisibleBit); }
    static constexpr PanelHoverBehavior hapticFeedback() { return PanelHoverBehavior(hapticFeedbackBit); }
    static constexpr PanelHoverBehavior increaseShadow() { return PanelHoverBehavior(increaseShadowBit); }
    static constexpr PanelHoverBehavior all() { return PanelHoverBehavior(7); }

    constexpr RawValue rawValue() const { return raw_; }
    constexpr bool isEmpty() const { return raw_ == 0; }
    constexpr bool contains(PanelHoverBehavior other) const { return (raw_ & other.raw_) == other.raw_; }
    constexpr PanelHoverBehavior unionWith(PanelHoverBehavior other) const {
        return PanelHoverBehavior(raw_ | other.raw_);
    }
    constexpr PanelHoverBehavior intersection(PanelHoverBehavior other) const {
        return PanelHoverBehavior(raw_ & other.raw_);
    }
    constexpr PanelHoverBehavior symmetricDifference(PanelHoverBehavior other) const {
        return PanelHoverBehavior(raw_ ^ other.raw_);
    }
    constexpr bool isSubset(PanelHoverBehavior other) const { return (raw_ & ~other.raw_) == 0; }
    constexpr bool isSuperset(PanelHoverBehavior other) const { return other.isSubset(*this); }
    // Returns whether the option was newly added.
    bool insert(PanelHoverBehavior option) {
        const bool added = !contains(option);
        raw_ |= option.raw_;
        return added;
    }
    // Returns the part that was present and is now removed, if any.
    std::optional<PanelHoverBehavior> remove(PanelHoverBehavior option) {
        const RawValue present = raw_ & option.raw_;
        raw_ &= ~option.raw_;
        if (present == 0) return std::nullopt;
        return PanelHoverBehavior(present);
    }
    // Returns the part that was already present, if any.
    std::optional<PanelHoverBehavior> update(PanelHoverBehavior option) {
        const RawValue present = raw_ & option.raw_;
        raw_ |= option.raw_;
        if (present == 0) return std::nullopt;
        return PanelHoverBehavior(present);
    }

    constexpr bool operator==(const PanelHoverBehavior&) const = default;

private:
    RawValue raw_ = 0;
};

// The two values the panel's views hand down to their contents, inherited along the widget
// parent chain: the nearest ancestor (or the widget itself) that sets one wins.
namespace PanelEnvironment {
void setNotchStyle(QWidget* widget, const PanelStyle& style);
PanelStyle notchStyle(const QWidget* widget);  // auto when nothing above sets it
void setNotchSection(QWidget* widget, PanelSection section);
PanelSection notchSection(const QWidget* widget);  // expanded when nothing above sets it
// An expanded content that draws its top into the band beside the housing: the notch view places
// it at the island's top rather than under the housing, and only what lies below the housing adds
// to the island's height. Read from the content itself, never inherited.
void setRisesBesideHousing(QWidget* content, bool rises);
bool risesBesideHousing(const QWidget* content);
}  // namespace PanelEnvironment

// The blur end of the kit's content transitions: a Gaussian blur that keeps edges transparent.
struct BlurModifier {
    double intensity = 0;
    bool isIdentity() const { return intensity <= 0; }
    // A blur effect for the widget, or none at intensity 0 (the content is drawn unchanged).
    QGraphicsEffect* makeEffect() const;
};

// The scale end of the kit's content transitions: scales about a unit-point anchor of the bounds.
struct ScaleModifier {
    double xScale = 1;
    double yScale = 1;
    QPointF anchor{0.5, 0.5};
    static QPointF top() { return {0.5, 0}; }
    bool isIdentity() const { return xScale == 1 && yScale == 1; }
    QTransform transform(const QRectF& bounds) const;
};

// How a content looks at the far end of its insert or remove: faded to `opacity`, scaled and
// blurred. In place it is drawn unchanged.
struct ContentTransition {
    double opacity = 0;
    ScaleModifier scale;
    BlurModifier blur;

    // The notch view's default: a fade, a vertical scale of 0.6 from the top, a blur of 10.
    static ContentTransition fadeScaleBlur() { return {0, {1, 0.6, ScaleModifier::top()}, {10}}; }
    // The floating card's content: a fade and a blur of 10.
    static ContentTransition fadeBlur() { return {0, {}, {10}}; }
    // A label of the info presentation: a blur of 10, a scale of 0.8 about the centre, a fade.
    static ContentTransition blurScaleFade() { return {0, {0.8, 0.8, {0.5, 0.5}}, {10}}; }
    // Plain opacity.
    static ContentTransition fade() { return {}; }
};

}  // namespace corvane
