/*
 * Checks the small value types the presenter is configured with: equality of styles, order and
 * names of states, set operations on hover options, and animation durations. It also checks how a
 * widget finds its style and section through its parents, and what the blur and scale modifiers
 * produce at their resting values and away from them. No presenter or clock is involved; only the
 * tests that create widgets or a graphics effect start the application first.
 */
#include <gtest/gtest.h>

#include <QGraphicsBlurEffect>
#include <QWidget>
#include <memory>

#include "LunetkaKit/Panel/LunetkaValues.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

TEST(LunetkaStyleTests, StylesCompareByCaseAndRadii) {
    struct Case {
        LunetkaStyle a, b;
        bool equal;
    };
    // Two styles are equal only if both the case and its radii agree: floating(20) differs from
    // notch(20, 20) although the numbers match. The defaults are 15 and 20 for a notch and 20 for
    // floating, and a style built with no arguments is automatic.
    const Case cases[] = {
        {LunetkaStyle::notch(15, 20), LunetkaStyle::notch(), true},
        {LunetkaStyle::notch(15, 21), LunetkaStyle::notch(), false},
        {LunetkaStyle::floating(20), LunetkaStyle::notch(), false},
        {LunetkaStyle::floating(20), LunetkaStyle::notch(20, 20), false},
        {LunetkaStyle::floating(20), LunetkaStyle::floating(), true},
        {LunetkaStyle::automatic(), LunetkaStyle::automatic(), true},
        {LunetkaStyle::automatic(), LunetkaStyle::floating(), false},
        {LunetkaStyle::automatic(), LunetkaStyle::notch(), false},
        {LunetkaStyle{}, LunetkaStyle::automatic(), true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The reversed comparison catches an operator that looks at only one side's case.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

// The order is part of the contract: code may compare states as numbers, so a new case must not
// disturb expanded < compact < hidden.
TEST(LunetkaStateTests, CasesKeepTheirOrderAndNames) {
    EXPECT_LT(static_cast<int>(LunetkaState::expanded), static_cast<int>(LunetkaState::compact));
    EXPECT_LT(static_cast<int>(LunetkaState::compact), static_cast<int>(LunetkaState::hidden));
    EXPECT_STREQ(toString(LunetkaState::hidden), "hidden");
    EXPECT_STREQ(toString(LunetkaSection::compactTrailing), "compactTrailing");
}

TEST(LunetkaHoverBehaviorTests, RawValuesAndSetAlgebra) {
    // 5 is binary 101: keepVisible is 1, hapticFeedback 2 and increaseShadow 4. Against 6, binary
    // 110, the intersection is 100 = 4 and the symmetric difference 011 = 3.
    const LunetkaHoverBehavior five(5);
    EXPECT_TRUE(five.contains(LunetkaHoverBehavior::keepVisible()));
    EXPECT_TRUE(five.contains(LunetkaHoverBehavior::increaseShadow()));
    EXPECT_FALSE(five.contains(LunetkaHoverBehavior::hapticFeedback()));
    EXPECT_EQ(LunetkaHoverBehavior::all().rawValue(), 7u);
    EXPECT_EQ((LunetkaHoverBehavior{LunetkaHoverBehavior::keepVisible(), LunetkaHoverBehavior::increaseShadow()}),
              five);
    EXPECT_EQ(five.unionWith(LunetkaHoverBehavior::hapticFeedback()), LunetkaHoverBehavior::all());
    EXPECT_EQ(five.intersection(LunetkaHoverBehavior(6)).rawValue(), 4u);
    EXPECT_EQ(five.symmetricDifference(LunetkaHoverBehavior(6)).rawValue(), 3u);
    EXPECT_TRUE(five.isSubset(LunetkaHoverBehavior::all()));
    EXPECT_FALSE(LunetkaHoverBehavior::all().isSubset(five));
    EXPECT_TRUE(LunetkaHoverBehavior::all().isSuperset(five));
    EXPECT_TRUE(LunetkaHoverBehavior().isEmpty());

    // insert() tells whether the option was new. update() and remove() return the part that was
    // already in the set: update with 3 on a set of 1 returns 1 and leaves 3. Removing 4 from 3
    // finds nothing and returns no value; removing 6 from 3 takes out 2 and leaves 1.
    LunetkaHoverBehavior options;
    EXPECT_TRUE(options.insert(LunetkaHoverBehavior::keepVisible()));
    EXPECT_FALSE(options.insert(LunetkaHoverBehavior::keepVisible()));
    EXPECT_EQ(options.update(LunetkaHoverBehavior(3)), LunetkaHoverBehavior::keepVisible());
    EXPECT_EQ(options.rawValue(), 3u);
    EXPECT_EQ(options.remove(LunetkaHoverBehavior::increaseShadow()), std::nullopt);
    EXPECT_EQ(options.remove(LunetkaHoverBehavior(6)), LunetkaHoverBehavior::hapticFeedback());
    EXPECT_EQ(options, LunetkaHoverBehavior::keepVisible());
}

// An unset animation leaves the choice to the presenter's own defaults. The settle time is the
// duration given, for a spring as well as for an easing curve.
TEST(LunetkaTransitionConfigurationTests, StartsWithNoAnimationsAndIntermediateHides) {
    const LunetkaTransitionConfiguration configuration;
    EXPECT_FALSE(configuration.openingAnimation);
    EXPECT_FALSE(configuration.closingAnimation);
    EXPECT_FALSE(configuration.conversionAnimation);
    EXPECT_FALSE(configuration.skipIntermediateHides);
    EXPECT_EQ(LunetkaAnimation::spring(0.32, 1).settleDuration(), 0.32);
    EXPECT_EQ(LunetkaAnimation::easeInOut(0.3).settleDuration(), 0.3);
}

// A lookup starts at the widget and climbs to the nearest ancestor that has a value, then falls
// back to expanded or automatic. Values pass downwards only: the section set on middle does not
// reach root, and the style set on leaf does not reach middle.
TEST(LunetkaEnvironmentTests, ValuesAreInheritedWithDefaultsOutsideAnySection) {
    test::ensureApplication();
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(LunetkaEnvironment::notchSection(leaf), LunetkaSection::expanded);
    EXPECT_EQ(LunetkaEnvironment::notchStyle(leaf), LunetkaStyle::automatic());

    LunetkaEnvironment::setNotchStyle(&root, LunetkaStyle::notch(15, 21));
    LunetkaEnvironment::setNotchSection(middle, LunetkaSection::compactTrailing);
    EXPECT_EQ(LunetkaEnvironment::notchStyle(leaf), LunetkaStyle::notch(15, 21));
    EXPECT_EQ(LunetkaEnvironment::notchSection(leaf), LunetkaSection::compactTrailing);
    EXPECT_EQ(LunetkaEnvironment::notchSection(&root), LunetkaSection::expanded);

    LunetkaEnvironment::setNotchStyle(leaf, LunetkaStyle::floating(12));
    EXPECT_EQ(LunetkaEnvironment::notchStyle(leaf), LunetkaStyle::floating(12));
    EXPECT_EQ(LunetkaEnvironment::notchStyle(middle), LunetkaStyle::notch(15, 21));
}

// At radius 0 there is no effect object at all, so code that applies the modifier must accept a
// null pointer.
TEST(LunetkaModifierTests, IdentityEndsLeaveTheContentUnchanged) {
    EXPECT_EQ(BlurModifier{0}.makeEffect(), nullptr);
    EXPECT_TRUE(BlurModifier{0}.isIdentity());
    EXPECT_FALSE(BlurModifier{10}.isIdentity());
    const QRectF bounds(0, 0, 200, 100);
    EXPECT_TRUE((ScaleModifier{1, 1, ScaleModifier::top()}.transform(bounds).isIdentity()));

    // 1 × 0.6 at the top keeps the top edge and pulls the bottom edge up.
    const QTransform squash = ScaleModifier{1, 0.6, ScaleModifier::top()}.transform(bounds);
    // Scaling is anchored at y 0, so the top edge stays put and the bottom goes to 100 × 0.6 = 60,
    // while x is unchanged.
    EXPECT_EQ(squash.map(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(squash.map(QPointF(200, 100)), QPointF(200, 60));
}

TEST(LunetkaModifierTests, BlurAtTenGivesABlurEffectOfThatRadius) {
    test::ensureApplication();
    // The caller owns the effect, since it has not been attached to a widget that would delete it.
    std::unique_ptr<QGraphicsEffect> effect(BlurModifier{10}.makeEffect());
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(effect.get());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurRadius(), 10);
}

}  // namespace
}  // namespace corvane
