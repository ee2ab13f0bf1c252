/*
 * Checks the small value types that the panel is built on, with no display server tools and no
 * presenter. Styles, states, hover options, transition settings and modifiers are compared as
 * plain values, while the environment values are looked up along a chain of widget parents. The
 * tests that create widgets or a blur effect first make sure that an application exists; the
 * others run without asking for one. No test depends on another.
 */
#include <gtest/gtest.h>

#include <QGraphicsBlurEffect>
#include <QWidget>
#include <memory>

#include "IslandKit/Panel/PanelValues.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

TEST(PanelStyleTests, StylesCompareByCaseAndRadii) {
    struct Case {
        PanelStyle a, b;
        bool equal;
    };
    // The rows fix the defaults as well: notch() stands for radii 15 and 20, floating() for 20,
    // and an empty PanelStyle for automatic. In the fourth row the radii agree and the case alone
    // makes the difference.
    const Case cases[] = {
        {PanelStyle::notch(15, 20), PanelStyle::notch(), true},
        {PanelStyle::notch(15, 21), PanelStyle::notch(), false},
        {PanelStyle::floating(20), PanelStyle::notch(), false},
        {PanelStyle::floating(20), PanelStyle::notch(20, 20), false},
        {PanelStyle::floating(20), PanelStyle::floating(), true},
        {PanelStyle::automatic(), PanelStyle::automatic(), true},
        {PanelStyle::automatic(), PanelStyle::floating(), false},
        {PanelStyle::automatic(), PanelStyle::notch(), false},
        {PanelStyle{}, PanelStyle::automatic(), true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Asked both ways round, so that a comparison which looks at one side's case alone is
        // caught.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(PanelStateTests, CasesKeepTheirOrderAndNames) {
    // The numeric order is part of the contract: expanded, then compact, then hidden.
    EXPECT_LT(static_cast<int>(PanelState::expanded), static_cast<int>(PanelState::compact));
    EXPECT_LT(static_cast<int>(PanelState::compact), static_cast<int>(PanelState::hidden));
    EXPECT_STREQ(toString(PanelState::hidden), "hidden");
    EXPECT_STREQ(toString(PanelSection::compactTrailing), "compactTrailing");
}

TEST(PanelHoverBehaviorTests, RawValuesAndSetAlgebra) {
    // The options are bits: keepVisible is 1, hapticFeedback 2 and increaseShadow 4. Five is
    // therefore the first and the last without the middle one.
    const PanelHoverBehavior five(5);
    EXPECT_TRUE(five.contains(PanelHoverBehavior::keepVisible()));
    EXPECT_TRUE(five.contains(PanelHoverBehavior::increaseShadow()));
    EXPECT_FALSE(five.contains(PanelHoverBehavior::hapticFeedback()));
    EXPECT_EQ(PanelHoverBehavior::all().rawValue(), 7u);
    EXPECT_EQ((PanelHoverBehavior{PanelHoverBehavior::keepVisible(), PanelHoverBehavior::increaseShadow()}), five);
    EXPECT_EQ(five.unionWith(PanelHoverBehavior::hapticFeedback()), PanelHoverBehavior::all());
    // In bits, 5 is 101 and 6 is 110: they share 100, which is 4, and differ in 011, which is 3.
    EXPECT_EQ(five.intersection(PanelHoverBehavior(6)).rawValue(), 4u);
    EXPECT_EQ(five.symmetricDifference(PanelHoverBehavior(6)).rawValue(), 3u);
    EXPECT_TRUE(five.isSubset(PanelHoverBehavior::all()));
    EXPECT_FALSE(PanelHoverBehavior::all().isSubset(five));
    EXPECT_TRUE(PanelHoverBehavior::all().isSuperset(five));
    EXPECT_TRUE(PanelHoverBehavior().isEmpty());

    PanelHoverBehavior options;
    EXPECT_TRUE(options.insert(PanelHoverBehavior::keepVisible()));
    // insert tells whether the option was new, so the second call answers false and changes
    // nothing.
    EXPECT_FALSE(options.insert(PanelHoverBehavior::keepVisible()));
    // update adds all the bits it is given but returns those that were there before: 1 with 3
    // makes 3, and the 1 comes back.
    EXPECT_EQ(options.update(PanelHoverBehavior(3)), PanelHoverBehavior::keepVisible());
    EXPECT_EQ(options.rawValue(), 3u);
    EXPECT_EQ(options.remove(PanelHoverBehavior::increaseShadow()), std::nullopt);
    // remove returns what it really took out. From 3, removing 6 takes the shared 2 and leaves 1;
    // the line before shared no bit with 3 and got nothing.
    EXPECT_EQ(options.remove(PanelHoverBehavior(6)), PanelHoverBehavior::hapticFeedback());
    EXPECT_EQ(options, PanelHoverBehavior::keepVisible());
}

TEST(PanelTransitionConfigurationTests, StartsWithNoAnimationsAndIntermediateHides) {
    const PanelTransitionConfiguration configuration;
    EXPECT_FALSE(configuration.openingAnimation);
    EXPECT_FALSE(configuration.closingAnimation);
    EXPECT_FALSE(configuration.conversionAnimation);
    EXPECT_FALSE(configuration.skipIntermediateHides);
    // The settle duration is the plain duration given, for a spring with 1 as its second argument
    // as for the eased curve.
    EXPECT_EQ(PanelAnimation::spring(0.32, 1).settleDuration(), 0.32);
    EXPECT_EQ(PanelAnimation::easeInOut(0.3).settleDuration(), 0.3);
}

TEST(PanelEnvironmentTests, ValuesAreInheritedWithDefaultsOutsideAnySection) {
    test::ensureApplication();
    QWidget root;
    // Each widget belongs to its parent, so the root on the stack deletes the whole chain at the
    // end.
    auto* middle = new QWidget(&root);
    auto* leaf = new QWidget(middle);
    EXPECT_EQ(PanelEnvironment::notchSection(leaf), PanelSection::expanded);
    EXPECT_EQ(PanelEnvironment::notchStyle(leaf), PanelStyle::automatic());

    // The two values sit on different ancestors, and the leaf finds each by going up through its
    // parents.
    PanelEnvironment::setNotchStyle(&root, PanelStyle::notch(15, 21));
    PanelEnvironment::setNotchSection(middle, PanelSection::compactTrailing);
    EXPECT_EQ(PanelEnvironment::notchStyle(leaf), PanelStyle::notch(15, 21));
    EXPECT_EQ(PanelEnvironment::notchSection(leaf), PanelSection::compactTrailing);
    // Inheritance runs downwards: what was set on the middle widget does not reach the root.
    EXPECT_EQ(PanelEnvironment::notchSection(&root), PanelSection::expanded);

    // A widget's own value wins over an inherited one and leaves its parent's answer as it was.
    PanelEnvironment::setNotchStyle(leaf, PanelStyle::floating(12));
    EXPECT_EQ(PanelEnvironment::notchStyle(leaf), PanelStyle::floating(12));
    EXPECT_EQ(PanelEnvironment::notchStyle(middle), PanelStyle::notch(15, 21));
}

TEST(PanelModifierTests, IdentityEndsLeaveTheContentUnchanged) {
    // A radius of 0 makes no effect object at all, so callers have to expect null here.
    EXPECT_EQ(BlurModifier{0}.makeEffect(), nullptr);
    EXPECT_TRUE(BlurModifier{0}.isIdentity());
    EXPECT_FALSE(BlurModifier{10}.isIdentity());
    const QRectF bounds(0, 0, 200, 100);
    EXPECT_TRUE((ScaleModifier{1, 1, ScaleModifier::top()}.transform(bounds).isIdentity()));

    // 1 × 0.6 at the top keeps the top edge and pulls the bottom edge up.
    const QTransform squash = ScaleModifier{1, 0.6, ScaleModifier::top()}.transform(bounds);
    EXPECT_EQ(squash.map(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(squash.map(QPointF(200, 100)), QPointF(200, 60));
}

TEST(PanelModifierTests, BlurAtTenGivesABlurEffectOfThatRadius) {
    test::ensureApplication();
    // The effect has no owner yet, so the test takes it and frees it.
    std::unique_ptr<QGraphicsEffect> effect(BlurModifier{10}.makeEffect());
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(effect.get());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurRadius(), 10);
}

}  // namespace
}  // namespace corvane
