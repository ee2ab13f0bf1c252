/*
 * Checks theme colours by painting them into small windows and reading a pixel back, and checks
 * how a widget's scheme is found, either pinned on its window or taken from the palette. It also
 * compares scaled fonts with ones built by hand, and counts override cursors while enter and leave
 * events are sent straight to widgets. The text scale and the cursor stack belong to the whole
 * process, so a test that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <string>
#include <vector>

#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// Fontconfig reads its configuration once, so the fonts are pinned before any test runs.
class PinnedFontsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { test::usePinnedFonts(); }
};
// The static initialiser registers the environment before the tests are run, and GoogleTest then
// owns and deletes the object. The pointer exists only to make the call happen.
const auto* const pinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFontsEnvironment);

// A swatch that fills itself with a token resolved for the window it sits in.
class Swatch final : public QWidget {
public:
    explicit Swatch(QColor (*token)(const QWidget*), QWidget* parent) : QWidget(parent), token_(token) {
        setGeometry(0, 0, 20, 20);
    }

protected:
    // The token is asked for at paint time with the swatch itself, so the colour depends on the
    // window the swatch is in by then. The temporary painter ends with the statement, before the
    // paint event returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), token_(this)); }

private:
    QColor (*token_)(const QWidget*);
};

void expectNear(QColor drawn, QColor wanted) {
    EXPECT_NEAR(drawn.redF(), wanted.redF(), 1.0 / 255 + 1e-6);
    EXPECT_NEAR(drawn.greenF(), wanted.greenF(), 1.0 / 255 + 1e-6);
    EXPECT_NEAR(drawn.blueF(), wanted.blueF(), 1.0 / 255 + 1e-6);
}

TEST(ThemeTokensTest, SwatchesDrawTheTokensOfTheirWindowsScheme) {
    test::ensureApplication();
    struct Case {
        const char* name;
        QColor (*token)(const QWidget*);
        ColorScheme scheme;
        float red, green, blue;
    };
    // needs() is called without a widget, so a lambda without captures gives it the pointer's
    // signature. Its two rows expect the same colour in both schemes, while textPrimary changes
    // with the scheme.
    const Case cases[] = {
        {"needs dark", [](const QWidget*) { return Theme::needs(); }, ColorScheme::dark, 0.941f, 0.541f, 0.141f},
        {"needs light", [](const QWidget*) { return Theme::needs(); }, ColorScheme::light, 0.941f, 0.541f, 0.141f},
        {"textPrimary dark", Theme::textPrimary, ColorScheme::dark, 0.918f, 0.929f, 0.953f},
        {"textPrimary light", Theme::textPrimary, ColorScheme::light, 0.09f, 0.10f, 0.12f},
        {"mascotBody light", Theme::mascotBody, ColorScheme::light, 0.039f, 0.039f, 0.047f},
        {"mascotEyes dark", Theme::mascotEyes, ColorScheme::dark, 0.02f, 0.024f, 0.031f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(20, 20);
        Theme::pinColorScheme(&window, c.scheme);
        // Only the window is pinned, so the swatch has to find the scheme through its parent.
        // Declared after the window, it is destroyed first and leaves the parent's child list
        // before the window deletes its children.
        Swatch swatch(c.token, &window);
        EXPECT_EQ(Theme::colorScheme(&swatch), c.scheme);
        // grab() renders the window with its children without showing it. The swatch covers all 20
        // by 20 pixels, so (10, 10) lies well inside its fill.
        const QImage picture = window.grab().toImage();
        expectNear(picture.pixelColor(10, 10), QColor::fromRgbF(c.red, c.green, c.blue));
    }
}

TEST(ThemeTokensTest, UnpinnedWindowsFollowTheDesktopPalette) {
    test::ensureApplication();
    struct Case {
        QColor window;
        ColorScheme scheme;
    };
    // The greys 127 and 129 hold the switch between dark and light close to the middle of the
    // range; 128 itself is left open.
    for (const Case c :
         {Case{QColor(30, 30, 30), ColorScheme::dark}, Case{QColor(240, 240, 240), ColorScheme::light},
          Case{QColor(127, 127, 127), ColorScheme::dark}, Case{QColor(129, 129, 129), ColorScheme::light}}) {
        SCOPED_TRACE(c.window.name().toStdString());
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, c.window);
        window.setPalette(palette);
        QWidget child(&window);
        EXPECT_EQ(Theme::colorScheme(&child), c.scheme);
        EXPECT_EQ(Theme::textSecondary(&child), Theme::textSecondary(c.scheme));
    }
    // The tertiary text is darker than the secondary on dark and lighter on light.
    EXPECT_LT(Theme::textTertiary(ColorScheme::dark).lightness(), Theme::textSecondary(ColorScheme::dark).lightness());
    EXPECT_GT(Theme::textTertiary(ColorScheme::light).lightness(),
              Theme::textSecondary(ColorScheme::light).lightness());
    EXPECT_EQ(Theme::mascotEyes(ColorScheme::dark), Theme::pill());
}

TEST(ThemeTokensTest, TextScalesFromItsBaseSizeInTheUiFont) {
    test::ensureApplication();
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Inter"));
    // The cases below rely on starting from a scale of 1.0, so a scale left behind by another test
    // shows up here.
    EXPECT_EQ(Theme::textScale(), 1.0);
    struct Case {
        double scale, base;
        int pixels;
    };
    // The pixel size is base times scale: 10 at 1.2 gives 12, and 13 at 1.0 stays 13.
    for (const Case c : {Case{1.2, 10, 12}, Case{1.4, 10, 14}, Case{1.0, 13, 13}}) {
        SCOPED_TRACE(c.scale);
        Theme::setTextScale(c.scale);
        const QFont scaled = Theme::scaledFont(c.base, QFont::Medium);
        QFont inter(QStringLiteral("Inter"));
        inter.setPixelSize(c.pixels);
        inter.setWeight(QFont::Medium);
        // QFontInfo reports the font actually matched, not the one asked for, so a silent fallback
        // to another family fails here.
        EXPECT_EQ(QFontInfo(scaled).family(), QStringLiteral("Inter"));
        EXPECT_EQ(QFontInfo(scaled).pixelSize(), c.pixels);
        const QString sample = QStringLiteral("Needs you · 12 agents");
        // Equal advances over the whole sample also catch a difference in weight, which the family
        // and pixel size would not show.
        EXPECT_DOUBLE_EQ(QFontMetricsF(scaled).horizontalAdvance(sample),
                         QFontMetricsF(inter).horizontalAdvance(sample));
        EXPECT_EQ(QFontInfo(Theme::scaledMonospacedFont(c.base)).family(), QStringLiteral("DejaVu Sans Mono"));
    }
    Theme::setTextScale(1.0);
}

// How many override cursors are stacked: popped to count, then pushed back.
int overrideDepth() {
    // Qt exposes only the top cursor, so the depth is found by popping until none is left. Pushing
    // the same number back lets a caller measure again or go on popping.
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i) QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
    return depth;
}

TEST(ThemeTokensTest, ClickablePushesTheHandOnceAndPopsItOnce) {
    test::ensureApplication();
    std::vector<std::string> trace;
    auto note = [&](std::string_view line) { trace.emplace_back(line); };
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    {
        QWidget widget;
        Clickable* clickable = Clickable::attach(&widget, note);
        QCoreApplication::sendEvent(&widget, &leave);  // never pushed: pops nothing
        EXPECT_EQ(overrideDepth(), 0);
        QCoreApplication::sendEvent(&widget, &enter);
        QCoreApplication::sendEvent(&widget, &enter);
        EXPECT_EQ(overrideDepth(), 1);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(clickable->pushed());
        QCoreApplication::sendEvent(&widget, &leave);
        QCoreApplication::sendEvent(&widget, &leave);
        EXPECT_EQ(overrideDepth(), 0);
    }
    // Two enters and three leaves give one line: only a real push is noted, and a pop adds
    // nothing.
    EXPECT_EQ(trace, std::vector<std::string>{"cursor hand pushed"});

    // Another widget's hand stays when this one is removed while hovered.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Made on the heap so that it can be deleted while still hovered, with no leave event sent
    // first.
    auto* widget = new QWidget;
    Clickable::attach(widget, note);
    QCoreApplication::sendEvent(widget, &enter);
    EXPECT_EQ(overrideDepth(), 2);
    // Deletion has to pop exactly the one hand this widget pushed, taking the depth from 2 to 1.
    delete widget;
    EXPECT_EQ(overrideDepth(), 1);
    QGuiApplication::restoreOverrideCursor();
    // One line from each widget's push; the removal adds none.
    EXPECT_EQ(trace.size(), 2u);
}

}  // namespace
}  // namespace corvane
