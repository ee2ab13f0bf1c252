/*
 * Checks the symbol table from both ends against the icon font that is really loaded. One test
 * starts from the names the app draws and looks each up, another starts from the table's own
 * entries, and both ask the font's metrics whether the code point exists. The last test covers
 * names that have no entry, reading the captured log to see how they are reported.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <set>
#include <string>

#include "CorvaneApp/ShellRules/SettingsPane.hpp"
#include "CorvaneApp/ShellRules/WhatsNew.hpp"
#include "LunetkaKit/Symbols/SymbolPainter.hpp"
#include "LunetkaKit/Symbols/SymbolTable.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// Every symbol name the app draws: the kit's search field, the main window's sidebar (its Calls
// tab and one tab per settings page) and the lines of the what's-new cards. New views add theirs.
std::set<std::string> namesTheAppDraws() {
    std::set<std::string> names = {"magnifyingglass", "xmark.circle.fill", "phone"};
    for (SettingsPane pane : kAllSettingsPanes) names.emplace(symbol(pane));
    for (const auto& notes : WhatsNew::catalog())
        for (const auto& item : notes.items) names.insert(item.symbol);
    return names;
}

class SymbolTableTest : public ::testing::Test {
protected:
    // Qt's font classes need a running GUI application, so it must exist before a test body builds
    // a QFont or QFontMetrics.
    void SetUp() override { test::ensureApplication(); }
};

TEST_F(SymbolTableTest, TheFontIsMaterialIconsAndLoads) {
    std::optional<QFont> font = symbolFont(24);
    ASSERT_TRUE(font) << "install fonts-material-design-icons-iconfont (scripts/bootstrap)";
    // QFontInfo tells the family actually matched, so a silent substitute for a missing font fails
    // here.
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
    // A failed lookup logs an error, so the log must still be empty after the loop.
    test::LogCapture log;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::optional<SymbolGlyph> glyph = symbolGlyph(name);
        ASSERT_TRUE(glyph);
        EXPECT_TRUE(metrics.inFontUcs4(glyph->codePoint)) << std::hex << uint32_t(glyph->codePoint);
        EXPECT_GT(glyph->scale, 0.5);
        EXPECT_LT(glyph->scale, 2.0);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SymbolTableTest, EveryEntryIsInTheFontAndFoundByItsName) {
    std::optional<QFont> font = symbolFont(24);
    ASSERT_TRUE(font);
    QFontMetrics metrics(*font);
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(symbolTable().empty());
    for (const auto& entry : symbolTable()) {
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_TRUE(metrics.inFontUcs4(entry.glyph.codePoint));
        // Two entries sharing a name but not a glyph would fail here, since a lookup returns only
        // one of them.
        EXPECT_EQ(symbolGlyph(entry.name), entry.glyph);
    }
}

TEST_F(SymbolTableTest, AMissingNameIsReportedOnce) {
    test::LogCapture log;
    // Keep these distinct: a repeated name would add no log line, and the count below would fall
    // short.
    const char* cases[] = {"no.such.symbol", "", "Gearshape", "gearshape.fill", "tray"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(symbolGlyph(name), std::nullopt);
        // The second lookup must fail too but stay silent: ten calls, five lines.
        EXPECT_EQ(symbolGlyph(name), std::nullopt);
    }
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, LogLevel::error);
        EXPECT_NE(lines[i].message.find("\"" + std::string(cases[i]) + "\""), std::string::npos) << lines[i].message;
    }
}

}  // namespace
}  // namespace corvane
