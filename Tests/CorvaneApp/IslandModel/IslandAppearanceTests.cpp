/*
 * Checks how the island's look is read from the defaults store, limited for drawing, written back
 * and announced. An IslandAppearance reads the store when built, so tests either store values
 * first and then construct one, or call setters and look at the store, the signals and a second
 * instance. The text scale also goes into Theme, and the language is set through l10n; both are
 * shared state outside the fixture, so tests set them explicitly before relying on them. The last
 * tests cover the surface colours, the width limits and the advice text.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

class IslandAppearanceTest : public test::IsolatedTest {
protected:
    DefaultsStore store{home.root() / "defaults.json"};
};

TEST_F(IslandAppearanceTest, StoredValuesOfAnotherKindGiveTheirDefaults) {
    // Text where a number or a boolean belongs, and an unknown surface name, fall back to 640,
    // true and black. The scale of 2.0 is a valid number, so it is reported as stored and only the
    // drawing value is limited to 1.4.
    store.set("notch.panelWidth", "wide");
    store.set("notch.surface", "glass");
    store.set("notch.textScale", 2.0);
    store.set("notch.showsUsageInGutter", "no");
    IslandAppearance look(store);
    EXPECT_EQ(look.storedPanelWidth(), 640);
    EXPECT_EQ(look.surface(), IslandSurface::black);
    EXPECT_EQ(look.textScale(), 2.0);
    EXPECT_EQ(look.drawingTextScale(), 1.4);
    EXPECT_TRUE(look.showsClaudeUsage());
    EXPECT_EQ(look.trailingGutterDemand(true, false), 103.5);

    struct Case {
        nlohmann::json stored;
        double expected;
    };
    // This key is read more leniently than the panel width: numeric text and booleans convert, so
    // "7" gives 7 and true gives 1, while other text and arrays give 0.
    const Case tightenings[] = {{12.5, 12.5}, {"7", 7},     {true, 1},
                                {false, 0},   {"a lot", 0}, {nlohmann::json::array(), 0}};
    for (const Case& c : tightenings) {
        SCOPED_TRACE(c.stored.dump());
        store.set("notch.centreTightening", c.stored);
        EXPECT_EQ(IslandAppearance(store).centreTightening(), c.expected);
    }
}

TEST_F(IslandAppearanceTest, TheDrawingScaleFollowsTheStoredScaleFromTheStart) {
    struct Case {
        double stored;
        double drawn;
    };
    // Drawing keeps the scale between 1.0 and 1.4: 2.0 comes down to 1.4, 0.5 goes up to 1.0, and
    // 1.2 passes unchanged.
    const Case cases[] = {{2.0, 1.4}, {1.2, 1.2}, {0.5, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Theme keeps its scale from one case to the next, so it is reset to keep an earlier
        // result from standing in for this one.
        Theme::setTextScale(1);
        store.set("notch.textScale", c.stored);
        IslandAppearance look(store);
        EXPECT_EQ(Theme::textScale(), c.drawn);
    }

    store.set("notch.textScale", 1.0);
    IslandAppearance look(store);
    EXPECT_EQ(Theme::textScale(), 1.0);
    double seenByListeners = 0;
    // The listener reads Theme while the signal is being delivered, so Theme must be updated
    // before the signal goes out.
    QObject::connect(&look, &IslandAppearance::textScaleChanged, [&] { seenByListeners = Theme::textScale(); });
    look.setTextScale(1.3);
    EXPECT_EQ(Theme::textScale(), 1.3);
    EXPECT_EQ(seenByListeners, 1.3) << "views rebuilt on the change draw at the new scale";
    look.setTextScale(3);
    EXPECT_EQ(Theme::textScale(), 1.4);
    look.setTextScale(1);
    EXPECT_EQ(Theme::textScale(), 1.0);
}

TEST_F(IslandAppearanceTest, EqualWritesStillStoreButNotifyNobody) {
    IslandAppearance look(store);
    int surfaceChanges = 0;
    int widthChanges = 0;
    QStringList notices;
    QObject::connect(&look, &IslandAppearance::surfaceChanged, [&] { ++surfaceChanges; });
    QObject::connect(&look, &IslandAppearance::storedPanelWidthChanged, [&] { ++widthChanges; });
    // The notice is separate from surfaceChanged: it is posted for an equal write as well, so the
    // two setSurface calls below give two notices but one change.
    QObject::connect(&look, &IslandAppearance::noticePosted, [&](const QString& name) { notices << name; });

    look.setSurface(IslandSurface::black);
    EXPECT_EQ(store.string("notch.surface"), "black") << "the current surface is written too";
    EXPECT_EQ(surfaceChanges, 0);
    EXPECT_EQ(notices, QStringList{QStringLiteral("corvane.surfaceChanged")});
    look.setSurface(IslandSurface::lightGlass);
    EXPECT_EQ(surfaceChanges, 1);
    EXPECT_EQ(notices.size(), 2);

    look.setStoredPanelWidth(640);
    EXPECT_EQ(store.number("notch.panelWidth"), 640);
    EXPECT_EQ(widthChanges, 0);
    look.setStoredPanelWidth(700);
    EXPECT_EQ(widthChanges, 1);
    // A second instance on the same store shows that the surface name written is one that can be
    // read back.
    EXPECT_EQ(IslandAppearance(store).surface(), IslandSurface::lightGlass);
}

TEST_F(IslandAppearanceTest, SurfacesAndWidths) {
    EXPECT_EQ(groundScheme(IslandSurface::lightGlass, IslandPresentation::expanded), GroundScheme::light);
    // Light glass gives a light ground only when expanded; compact, or no presentation at all,
    // stays dark.
    EXPECT_EQ(groundScheme(IslandSurface::lightGlass, IslandPresentation::compact), GroundScheme::dark);
    EXPECT_EQ(groundScheme(IslandSurface::lightGlass, std::nullopt), GroundScheme::dark);
    EXPECT_EQ(groundScheme(IslandSurface::darkGlass, IslandPresentation::expanded), GroundScheme::dark);
    EXPECT_EQ(background(IslandSurface::darkGlass, true), (SurfaceFill{0.08, 0.08, 0.09, 0.78}));
    EXPECT_EQ(background(IslandSurface::lightGlass, false), (SurfaceFill{0.94, 0.94, 0.95, 1}));
    EXPECT_EQ(background(IslandSurface::black, true), (SurfaceFill{0, 0, 0, 1}));

    IslandAppearance look(store);
    EXPECT_EQ(look.panelWidth(800), 460) << "a narrow screen still gets the least width";
    EXPECT_EQ(look.panelWidth(1920), 640);
    // The stored 900 is more than can be drawn: a 1920 screen limits it to 760 and a 1400 screen
    // to 632.
    look.setStoredPanelWidth(900);
    EXPECT_EQ(look.panelWidth(1920), 760);
    EXPECT_EQ(look.panelWidth(1400), 632);
}

TEST_F(IslandAppearanceTest, WidthAdviceInEnglishAndSpanish) {
    IslandAppearance look(store);
    // At the default 640 each gutter would be (640 - 185) / 2 = 227.5, enough for the 152 needed,
    // and no advice would appear. At 460 it is 137.5, shown as 138.
    look.setStoredPanelWidth(460);
    // Battery with its percentage at scale 1 (96) and the agents tab (56): 152 pt.
    EXPECT_EQ(look.widthAdvice(false, false, 1920, 185), std::nullopt) << "30 pt fit in 137.5 pt";

    l10n::setUp("en");
    // The suggested width is the middle plus the cluster's need on both sides: 185 + 2 * 152 =
    // 489.
    EXPECT_EQ(
        look.widthAdvice(true, true, 1920, 185),
        "The status cluster needs about 152pt but only 138pt of gutter is clear of the middle, so it will run into "
        "the middle. Widen to 489pt, or turn something off below.");
    // A middle of 600 is wider than the panel, so the clear gutter is given as 0 instead of a
    // negative number. The width needed, 600 + 2 * 152 = 904, exceeds the 760 limit, so the advice
    // does not suggest widening.
    EXPECT_EQ(look.widthAdvice(true, true, 1920, 600),
              "The status cluster needs about 152pt but only 0pt of gutter is clear of the middle, so it will run into "
              "the middle. This screen can only draw 760pt, so turn something off below.");

    l10n::setUp("es");
    // The same object now answers in Spanish, so the text is looked up at each call and not kept
    // from construction.
    EXPECT_EQ(look.widthAdvice(true, true, 1920, 185),
              "El grupo de estado necesita unos 152pt, pero solo 138pt del margen quedan libres del centro, así que "
              "se meterá en el centro. Ensancha a 489pt o desactiva algo más abajo.");
    EXPECT_EQ(look.widthAdvice(true, true, 1920, 600),
              "El grupo de estado necesita unos 152pt, pero solo 0pt del margen quedan libres del centro, así que se "
              "meterá en el centro. Esta pantalla solo puede dibujar 760pt, así que desactiva algo más abajo.");
    EXPECT_EQ(label(IslandSurface::darkGlass), "Cristal oscuro");
    // Besides checking the switch back, this leaves English set for whatever runs next in the
    // process.
    l10n::setUp("en");
    EXPECT_EQ(label(IslandSurface::darkGlass), "Dark glass");
}

}  // namespace
}  // namespace corvane
