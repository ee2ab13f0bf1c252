#include <gtest/gtest.h>

#include "IslandKit/Theme/Theme.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// The tokens are the settings look's colours as the main window has always drawn them.
TEST(ThemeTest, ColoursKeepTheirValues) {
    struct Case {
        const char* name;
        QColor colour;
        float red, green, blue, alpha;
    };
    const Case cases[] = {
        {"ground", Theme::ground(), 0.02f, 0.024f, 0.031f, 1},
        {"rowFill", Theme::rowFill(), 1, 1, 1, 0.035f},
        {"rowStroke", Theme::rowStroke(), 1, 1, 1, 0.05f},
        {"chipFill", Theme::chipFill(), 1, 1, 1, 0.07f},
        {"selectedFill", Theme::selectedFill(), 1, 1, 1, 0.12f},
        {"selectedStroke", Theme::selectedStroke(), 1, 1, 1, 0.08f},
        {"on", Theme::on(), 0.243f, 0.812f, 0.557f, 1},
        {"textPrimary", Theme::textPrimary(), 0.918f, 0.929f, 0.953f, 1},
        {"textSecondary", Theme::textSecondary(), 0.57f, 0.61f, 0.68f, 1},
        {"textTertiary", Theme::textTertiary(), 0.38f, 0.42f, 0.48f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour, QColor::fromRgbF(c.red, c.green, c.blue, c.alpha));
    }
    // The text colours step down in brightness, primary first.
    EXPECT_GT(Theme::textPrimary().lightness(), Theme::textSecondary().lightness());
    EXPECT_GT(Theme::textSecondary().lightness(), Theme::textTertiary().lightness());
}

TEST(ThemeTest, FontTakesItsPixelSizeAndWeight) {
    test::ensureApplication();
    struct Case {
        int pixelSize;
        QFont::Weight weight;
    };
    const Case cases[] = {{10, QFont::DemiBold}, {12, QFont::Normal}, {13, QFont::Medium}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelSize);
        QFont font = Theme::font(c.pixelSize, c.weight);
        EXPECT_EQ(font.pixelSize(), c.pixelSize);
        EXPECT_EQ(font.weight(), c.weight);
        // The desktop's UI font, not a family of our own.
        EXPECT_EQ(font.family(), QFont().family());
    }
}

}  // namespace
}  // namespace corvane
