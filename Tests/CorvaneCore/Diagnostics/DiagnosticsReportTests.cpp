/*
 * Pins down the plain text of the diagnostics report, character by character in places. Most tests
 * start from sample(), change a field or two and format the result again with
 * DiagnosticsFormatter; the rest check single lines and the wording of each state. Values reach
 * the text from outside, so the tests also make sure that none of them can start a row of its own.
 */
#include <gtest/gtest.h>

#include "Diagnostics/DiagnosticsReport.hpp"

namespace corvane {
namespace {

using Report = DiagnosticsReport;

// Returns a new report on each call, so one test's changes never reach another. The notch and
// secure input keep their defaults, which show up as "notch no" and as no secure input row. The
// hooks go through Report::hookState, which reduces a conflict to its state, so the message given
// here does not appear in the text.
Report sample() {
    Report report;
    report.version = "1.2.1 (121)";
    report.system = "Debian GNU/Linux 12.9 (6.1.0-28-amd64)";
    report.computer = "Standard PC (Q35 + ICH9, 2009)";
    report.displayCount = 2;
    report.permissions = {{"Calendar", PermissionState::allowed},
                          {"Microphone", PermissionState::notAsked},
                          {"Audio capture", PermissionState::asksOnFirstUse}};
    report.hooks = {{"Claude Code", Report::hookState(HookInstallStatus::installed())},
                    {"Codex", Report::hookState(HookInstallStatus::conflict("a line of someone else's"))}};
    report.updater = Report::UpdaterState::notConfigured();
    report.widgets = {{"Agents", true}, {"Media", false}, {"Clipboard", true}};
    return report;
}

// Values line up two spaces after the longest label. "Permissions" has 11 characters, so "Version"
// with 7 is followed by 6 spaces. Widgets that are off move behind the ones that are on, which is
// why Media comes after Clipboard. There is no line feed after the last row.
TEST(DiagnosticsFormatterTests, ReportReadsAsEightLinesWithLinuxLabels) {
    EXPECT_EQ(DiagnosticsFormatter::text(sample()),
              "Corvane diagnostics\n"
              "  Version      1.2.1 (121)\n"
              "  System       Debian GNU/Linux 12.9 (6.1.0-28-amd64)\n"
              "  Computer     Standard PC (Q35 + ICH9, 2009) · notch no · 2 displays\n"
              "  Permissions  Calendar allowed · Microphone not asked · Audio capture asks on first use\n"
              "  Hooks        Claude Code installed · Codex conflict\n"
              "  Updater      not configured in this build\n"
              "  Widgets      Agents, Clipboard · off: Media");
}

// "Secure input" has 12 characters, one more than "Permissions", so every value moves one column
// to the right and "Version" is now followed by 7 spaces.
TEST(DiagnosticsFormatterTests, SecureInputAddsANinthLineAndWidensTheLabels) {
    auto report = sample();
    report.secureInput = Report::SecureInputState::on(std::nullopt);
    const std::string text = DiagnosticsFormatter::text(report);
    EXPECT_NE(text.find("\n  Version       1.2.1"), std::string::npos);
    EXPECT_TRUE(
        text.ends_with("\n  Secure input  ON, held by an app that could not be identified — key chords are "
                       "invisible to the hold monitor"));
    report.secureInput = Report::SecureInputState::on("Terminal");
    EXPECT_EQ(report.secureInput.label(), "ON, held by Terminal — key chords are invisible to the hold monitor");
    // The sample leaves secure input off, and the row is then left out completely instead of
    // reading "off".
    EXPECT_TRUE(DiagnosticsFormatter::secureInputRow(sample()).empty());
}

// Each control character becomes one space and nothing is merged. The line feed and the two spaces
// after it give three spaces after "Box", and the carriage return and escape give two after
// "Debian". The printable rest stays, so the false permissions text is still there, but inside the
// Computer row.
TEST(DiagnosticsFormatterTests, AValueWithALineFeedStaysOnItsRow) {
    auto report = sample();
    report.computer = "Box\n  Permissions  all allowed";
    report.system = "Debian\r\x1b[2J12";
    report.permissions[0].name = "Cal\nendar";
    const std::string text = DiagnosticsFormatter::text(report);
    // Eight rows are separated by seven line feeds, so an eighth would mean that a value had
    // broken out of its row.
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 7u) << text;
    EXPECT_NE(text.find("\n  Computer     Box   Permissions  all allowed · notch no"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  System       Debian  [2J12\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Cal endar allowed"), std::string::npos) << text;

    // Unicode's own line breaks and the C1 controls stay on the row too; other letters are kept.
    report.system =
        "Deb\xC2\x85ian\xE2\x80\xA8"
        "12\xE2\x80\xA9x\xC2\x9B"
        "2J é\xE2\x80\x94";
    // Each of these characters takes two or three bytes but becomes a single space. The dash at
    // the end shares its first two bytes with the line separator and has to survive, so the
    // replacement must look at whole characters and not at single bytes.
    const std::string unicode = DiagnosticsFormatter::text(report);
    EXPECT_NE(unicode.find("\n  System       Deb ian 12 x 2J é\xE2\x80\x94\n"), std::string::npos) << unicode;
}

// Only a count of 1 takes the singular "display"; 0 is plural. Empty lists read "none", while an
// empty version leaves just the padding.
TEST(DiagnosticsFormatterTests, LinesOfEdgeCases) {
    Report report;
    report.computer = "unknown";
    report.hasNotch = true;
    report.displayCount = 1;
    EXPECT_EQ(DiagnosticsFormatter::machineLine(report), "unknown · notch yes · 1 display");
    report.displayCount = 0;
    EXPECT_EQ(DiagnosticsFormatter::machineLine(report), "unknown · notch yes · 0 displays");

    const std::string empty = DiagnosticsFormatter::text(report);
    EXPECT_NE(empty.find("\n  Permissions  none\n"), std::string::npos);
    EXPECT_NE(empty.find("\n  Hooks        none\n"), std::string::npos);
    EXPECT_NE(empty.find("\n  Version      \n"), std::string::npos) << "an empty version ends after the padding";

    using Widgets = std::vector<Report::WidgetState>;
    // "none" means there are no widgets at all, and "none on" that all of them are off. The "off"
    // part is left out when every widget is on.
    EXPECT_EQ(DiagnosticsFormatter::widgetLine({}), "none");
    EXPECT_EQ(DiagnosticsFormatter::widgetLine(Widgets{{"A", true}, {"B", true}}), "A, B");
    EXPECT_EQ(DiagnosticsFormatter::widgetLine(Widgets{{"A", false}, {"B", false}}), "none on · off: A, B");
}

TEST(DiagnosticsFormatterTests, StateLabels) {
    EXPECT_EQ(Report::UpdaterState::configured(true).label(), "configured, automatic checks on");
    EXPECT_EQ(Report::UpdaterState::configured(false).label(), "configured, automatic checks off");
    EXPECT_EQ(Report::UpdaterState::notBundled().label(), "not applicable (running from source)");
    EXPECT_EQ(Report::UpdaterState::notConfigured().label(), "not configured in this build");
    EXPECT_EQ(label(Report::HookState::installed), "installed");
    EXPECT_EQ(label(Report::HookState::notInstalled), "not installed");
    EXPECT_EQ(label(Report::HookState::conflict), "conflict");
    // A hook that is waiting for trust is reported as a conflict, so the report text does not tell
    // the two apart.
    EXPECT_EQ(Report::hookState(HookInstallStatus::awaitingTrust("trust me")), Report::HookState::conflict);
    EXPECT_EQ(Report::hookState(HookInstallStatus::notInstalled()), Report::HookState::notInstalled);
    EXPECT_EQ(Report::SecureInputState::off().label(), "off");
}

}  // namespace
}  // namespace corvane
