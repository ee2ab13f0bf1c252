/*
 * Checks the symbol table from both ends: the names the app draws must resolve to a glyph, and the
 * table's entries must exist in the icon font, be found by their own name and leave visible
 * pixels. The fixture prepares fonts and the application first, then each test that needs the font
 * asks symbolFont for it and stops if there is none. Failed lookups show up in the log, so some
 * tests capture it: one expects silence, another exactly one error per unknown name. Scale factors
 * are checked separately, without the fixture.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <iterator>
#include <set>
#include <string>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Symbols/SymbolTable.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Every symbol name the island's views draw, seeded before the views themselves land.
const char* const kIslandNames[] = {"app.dashed",
                                    "arrow.clockwise",
                                    "arrow.counterclockwise",
                                    "arrow.down.circle",
                                    "arrow.down.right.and.arrow.up.left",
                                    "arrow.trianglehead.counterclockwise",
                                    "arrow.up",
                                    "arrow.up.circle.fill",
                                    "arrow.up.forward",
                                    "arrow.up.forward.app",
                                    "arrow.up.right",
                                    "battery.0",
                                    "battery.100",
                                    "battery.25",
                                    "battery.50",
                                    "battery.75",
                                    "battery.75percent",
                                    "bell.badge",
                                    "bolt.fill",
                                    "bubble.left.fill",
                                    "cable.connector",
                                    "calendar",
                                    "camera.viewfinder",
                                    "captions.bubble",
                                    "character.cursor.ibeam",
                                    "chart.bar",
                                    "checkmark",
                                    "checkmark.circle.fill",
                                    "checkmark.square.fill",
                                    "chevron.down",
                                    "chevron.left",
                                    "chevron.up",
                                    "circle.dotted",
                                    "circle.lefthalf.filled",
                                    "clock",
                                    "cup.and.saucer.fill",
                                    "cursorarrow.rays",
                                    "doc.fill",
                                    "doc.on.clipboard",
                                    "doc.on.doc",
                                    "dock.rectangle",
                                    "dot.radiowaves.up.forward",
                                    "exclamationmark.circle",
                                    "exclamationmark.circle.fill",
                                    "exclamationmark.octagon.fill",
                                    "exclamationmark.triangle",
                                    "exclamationmark.triangle.fill",
                                    "fn",
                                    "gauge.with.dots.needle.33percent",
                                    "gauge.with.dots.needle.67percent",
                                    "gear",
                                    "hifispeaker.2.fill",
                                    "hifispeaker.fill",
                                    "info.circle",
                                    "info.circle.fill",
                                    "ladybug",
                                    "laptopcomputer",
                                    "largecircle.fill.circle",
                                    "line.3.horizontal",
                                    "list.clipboard",
                                    "list.clipboard.fill",
                                    "list.number",
                                    "location.slash",
                                    "lock.fill",
                                    "lock.shield",
                                    "menubar.rectangle",
                                    "mic.fill",
                                    "moon.zzz",
                                    "moon.zzz.fill",
                                    "note.text",
                                    "pencil.line",
                                    "person.2.fill",
                                    "person.and.background.dotted",
                                    "phone.bubble",
                                    "phone.fill",
                                    "point.3.connected.trianglepath.dotted",
                                    "point.topleft.down.to.point.bottomright.curvepath",
                                    "powerplug.fill",
                                    "questionmark",
                                    "record.circle",
                                    "rectangle.on.rectangle",
                                    "sparkle",
                                    "speaker.slash",
                                    "speaker.slash.fill",
                                    "speaker.wave.2",
                                    "speaker.wave.2.fill",
                                    "square.grid.2x2",
                                    "square.grid.2x2.fill",
                                    "square.stack",
                                    "terminal",
                                    "text.badge.checkmark",
                                    "text.badge.xmark",
                                    "text.bubble",
                                    "text.quote",
                                    "text.viewfinder",
                                    "tray",
                                    "tray.2",
                                    "tray.and.arrow.down",
                                    "tray.and.arrow.down.fill",
                                    "tray.fill",
                                    "video.fill",
                                    "wave.3.right",
                                    "wrench.and.screwdriver",
                                    "xmark",
                                    "xmark.circle"};

// Every symbol name the app draws: the kit's search field, the main window's sidebar (its Calls
// tab and one tab per settings page) and the lines of the what's-new cards. New views add theirs.
std::set<std::string> namesTheAppDraws() {
    // A set, because the sources overlap: the seven names inserted last are all in kIslandNames
    // too, and "sparkle" should be looked up and counted once.
    std::set<std::string> names = {"magnifyingglass", "xmark.circle.fill", "phone"};
    // Names that come from the panes, the catalogue and the sample card are read from the code
    // that supplies them, so a new pane or card line is covered here without an edit. Only names
    // written directly into views have to be listed by hand.
    for (SettingsPane pane : kAllSettingsPanes) names.emplace(symbol(pane));
    names.insert(std::begin(kIslandNames), std::end(kIslandNames));
    for (const auto& notes : WhatsNew::catalog())
        for (const auto& item : notes.items) names.insert(item.symbol);
    for (const auto& item : WhatsNewLaunch::sample().items) names.insert(item.symbol);
    // The one-off cards' own symbols and the problem line's tone symbols.
    names.insert({"sparkle", "ladybug", "chart.bar", "arrow.up.right", "exclamationmark.triangle.fill",
                  "exclamationmark.octagon.fill", "info.circle.fill"});
    return names;
}

// Base for the tests that touch fonts or painting. Qt needs a running GUI application before fonts
// can be used, so a test that calls symbolFont or drawSymbol belongs on this fixture, not on a
// plain TEST.
class SymbolTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
    }
};

TEST_F(SymbolTableTest, TheFontIsMaterialIconsAndLoads) {
    std::optional<QFont> font = symbolFont(24);
    // ASSERT rather than EXPECT, since it leaves the test before the empty optional is
    // dereferenced below.
    ASSERT_TRUE(font) << "install fonts-material-design-icons-iconfont (scripts/bootstrap)";
    // QFontInfo reports the font Qt really matched, while QFont::family() only repeats the one
    // requested. Asking the QFont itself would still pass if another family had been substituted.
    EXPECT_EQ(QFontInfo(*font).family(), QStringLiteral("Material Icons"));
    EXPECT_EQ(font->pixelSize(), 24);
}

TEST_F(SymbolTableTest, EveryNameTheAppDrawsHasAGlyphInTheFont) {
    std::optional<QFont> font = symbolFont(24);
    ASSERT_TRUE(font);
    QFontMetrics metrics(*font);
    const auto names = namesTheAppDraws();
    // The sidebar alone draws a dozen; the catalogue adds more.
    EXPECT_GE(names.size(), 20u);
    // Capturing starts after the font has been loaded, so the check for an empty log at the end
    // concerns the lookups and not the font.
    test::LogCapture log;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::optional<SymbolGlyph> glyph = symbolGlyph(name);
        // Stops at the first name without a glyph, because the lines below read through the
        // optional; the trace names the culprit.
        ASSERT_TRUE(glyph);
        // The UCS-4 variant takes a whole code point, so one above U+FFFF is not cut down to 16
        // bits. On failure the value is printed in hex, the way code points are usually listed.
        EXPECT_TRUE(metrics.inFontUcs4(glyph->codePoint)) << std::hex << uint32_t(glyph->codePoint);
        // Both bounds are exclusive: 1.0 passes, 0.5 and 2.0 themselves fail. A scale left at zero
        // would be caught here.
        EXPECT_GT(glyph->scale, 0.5);
        EXPECT_LT(glyph->scale, 2.0);
    }
    // A lookup that fails writes an error, as AMissingNameIsReportedOnce shows, so an empty log
    // confirms that none of these names was reported.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SymbolTableTest, EveryEntryIsInTheFontAndFoundByItsName) {
    std::optional<QFont> font = symbolFont(24);
    ASSERT_TRUE(font);
    QFontMetrics metrics(*font);
    // With an empty table the loop would run zero times and the test would pass without checking
    // anything.
    ASSERT_FALSE(symbolTable().empty());
    for (const auto& entry : symbolTable()) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(metrics.inFontUcs4(entry.glyph.codePoint));
        // Looking the entry up by its own name also exposes duplicates: if two entries shared a
        // name but had different glyphs, the lookup could return only one of them and the other
        // entry would fail. An empty result compares unequal to any glyph, so a miss fails as
        // well.
        EXPECT_EQ(symbolGlyph(entry.name), entry.glyph);
    }
}

// Each glyph is drawn with the pinned font and leaves ink: a code point the font maps to an empty
// glyph would draw nothing without a word.
TEST_F(SymbolTableTest, EveryEntryRendersInk) {
    std::optional<QFont> font = symbolFont(24);
    ASSERT_TRUE(font);
    // A QRawFont stands for one physical font and does no fallback, so supportsCharacter below
    // answers for this font alone.
    const QRawFont raw = QRawFont::fromFont(*font);
    ASSERT_TRUE(raw.isValid());
    for (const auto& entry : symbolTable()) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(raw.supportsCharacter(uint(entry.glyph.codePoint)));
        QImage picture(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without the fill, leftover bytes could be
        // counted as ink.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // The return value matters as much as the ink: for a name it can't find, drawSymbol draws
        // an outline, which would easily pass the pixel count below.
        EXPECT_TRUE(drawSymbol(painter, entry.name, QRectF(0, 0, 24, 24), Qt::black));
        // Painting has to be finished before the pixels are read back.
        painter.end();
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) inked += qAlpha(picture.pixel(x, y)) > 128;
        // At least 13 of the 576 pixels must be more than half opaque. That is low enough for thin
        // symbols, yet a blank glyph or a few faint edge pixels fail.
        EXPECT_GT(inked, 12);
    }
}

TEST(SymbolScaleTest, ScalesMultiplyThePointSize) {
    const std::pair<SymbolScale, double> cases[] = {
        {SymbolScale::small, 0.8}, {SymbolScale::medium, 1.0}, {SymbolScale::large, 1.25}};
    // The comparison is exact, which works for doubles made from the same literal. A factor that
    // passed through float would fail for 0.8, since 0.8f widened to double is a different number.
    for (const auto& [scale, factor] : cases) EXPECT_EQ(symbolScaleFactor(scale), factor);
}

TEST_F(SymbolTableTest, AMissingNameIsReportedOnce) {
    test::LogCapture log;
    // The names probe near misses: "Gearshape" shows that case counts, and "gearshape.fill" that
    // an unknown suffix doesn't fall back to the shorter name. They must stay distinct, as a
    // repeated name would add no second line and upset the count below.
    const char* cases[] = {"no.such.symbol", "", "Gearshape", "gearshape.fill", "tray.circle"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(symbolGlyph(name), std::nullopt);
        // The second lookup must fail like the first but stay silent: five names asked twice make
        // ten lookups and five lines.
        EXPECT_EQ(symbolGlyph(name), std::nullopt);
    }
    auto lines = log.lines();
    // Has to be an ASSERT, because the loop runs over the lines but also indexes cases; a surplus
    // line would read past the end of the array.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, LogLevel::error);
        // The quotes are part of the search. For the empty name, a bare search for "" would match
        // any message, while two adjacent quotes must really be there. Matching by index also
        // fixes the order: lines come in the order of the lookups.
        EXPECT_NE(lines[i].message.find("\"" + std::string(cases[i]) + "\""), std::string::npos) << lines[i].message;
    }
}

}  // namespace
}  // namespace corvane
