/*
 * Checks the support report from its inputs to its finished text. Most tests fill an Inputs value
 * by hand and read the report made from it; others let SupportDiagnostics collect live facts
 * through a SettingsModel in a temporary home. The text must stay in English and name neither the
 * home folder nor the user. The language set by l10n::setUp is shared by the whole process, so a
 * test that changes it has to change it back.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "CorvaneApp/Settings/Pages/General/Support/SupportDiagnostics.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/OwnCopyKeeper.hpp"
#include "Diagnostics/DiagnosticsHealth.hpp"
#include "Foundation/Version.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Report = DiagnosticsReport;

// Takes the history's place and notes each text handed to it, in order. The formatted variant is
// ignored.
class KeptCopies final : public OwnCopyKeeper {
public:
    std::vector<std::string> texts;
    void keepOwnCopy(const std::string& text, const std::optional<FormattedCopy>&) override { texts.push_back(text); }
};

// A healthy, installed computer. Each call returns a new value, so a test can change fields
// without touching another's.
SupportDiagnostics::Inputs inputs() {
    SupportDiagnostics::Inputs in;
    in.version = "1.2.1 (121)";
    in.system = "Debian GNU/Linux 12.9 (6.1.0-28-amd64)";
    in.computer = "Standard PC";
    in.displayCount = 1;
    in.facts = PermissionFacts::from({true, true, true, true, true}, nullptr, std::nullopt, std::nullopt);
    in.hooks = {{"Claude Code", Report::HookState::installed}, {"Codex", Report::HookState::notInstalled}};
    in.installed = true;
    in.widgets = {{"Agents", true}, {"Media", false}};
    return in;
}

TEST(SupportDiagnosticsTests, TheReportOverGivenFacts) {
    const Report report = SupportDiagnostics::report(inputs());
    EXPECT_FALSE(report.hasNotch);
    EXPECT_FALSE(report.secureInput.isOn());
    // Stops the test before the entries are read by index, up to number 5.
    ASSERT_EQ(report.permissions.size(), 6u);
    EXPECT_EQ(report.permissions[0], (Report::Permission{"Calendar", PermissionState::allowed}));
    EXPECT_EQ(report.permissions[5], (Report::Permission{"Audio capture", PermissionState::asksOnFirstUse}));
    const std::string text = DiagnosticsFormatter::text(report);
    EXPECT_TRUE(text.starts_with("Corvane diagnostics\n"));
    // The line breaks at both ends make this match the whole line, so extra words on it would
    // fail.
    EXPECT_NE(text.find("\n  Computer     Standard PC · notch no · 1 display\n"), std::string::npos);
    EXPECT_NE(text.find("Claude Code installed"), std::string::npos);
    EXPECT_NE(text.find("Calendar allowed"), std::string::npos);
    l10n::setUp("en");
    EXPECT_TRUE(DiagnosticsHealth::from(report).isHealthy());
}

// The install decides first: without it the state is notBundled, even with updates available and
// automatic. Next comes availability, and only when both hold does the automatic setting matter.
TEST(SupportDiagnosticsTests, UpdaterStateFollowsTheInstall) {
    const struct {
        bool installed, available, automatic;
        Report::UpdaterState expected;
    } cases[] = {
        {false, false, false, Report::UpdaterState::notBundled()},
        {false, true, true, Report::UpdaterState::notBundled()},
        {true, false, true, Report::UpdaterState::notConfigured()},
        {true, true, true, Report::UpdaterState::configured(true)},
        {true, true, false, Report::UpdaterState::configured(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.label());
        // Fresh inputs for each case keep one case's flags out of the next.
        auto in = inputs();
        in.installed = c.installed;
        in.updatesAvailable = c.available;
        in.checksAutomatically = c.automatic;
        EXPECT_EQ(SupportDiagnostics::report(in).updater, c.expected);
    }
}

TEST(SupportDiagnosticsTests, TheLiveReportHoldsNoHomeOrUserName) {
    test::ensureApplication();
    test::TemporaryHome home;
    SettingsModel settings;
    const Report report = SupportDiagnostics::report(settings, nullptr, {}, inputs().facts);
    const std::string text = DiagnosticsFormatter::text(report);
    EXPECT_NE(text.find("\n  System       "), std::string::npos);
    EXPECT_EQ(text.find(home.root().string()), std::string::npos);
    // The lookup can return null, and a name of three letters or fewer could turn up inside
    // ordinary words of the report, so both are passed over.
    if (const passwd* user = ::getpwuid(::getuid()); user && std::string(user->pw_name).size() > 3) {
        EXPECT_EQ(text.find(user->pw_name), std::string::npos) << text;
    }
    EXPECT_EQ(report.updater, Report::UpdaterState::notBundled()) << "the tests run from the build folder";
}

// Support reads the report, so its version stays in English under any interface language.
TEST(SupportDiagnosticsTests, TheVersionLineIsEnglishUnderTheSpanishCatalogue) {
    test::ensureApplication();
    test::TemporaryHome home;
    l10n::setUp("es");
    // The settings page's own version text does come from the catalogue.
    ASSERT_EQ(SettingsModel::versionLabel(false, "1.2.1", std::nullopt), "1.2.1 (compilado desde el código)");
    // Not being installed wins over a known build number, and an empty version reads as dev. An
    // empty build text counts like a missing one, so no empty brackets appear.
    const struct {
        bool installed;
        std::string_view version;
        std::optional<std::string> build;
        std::string expected;
    } cases[] = {
        {false, "1.2.1", std::string("121"), "1.2.1 (built from source)"},
        {true, "", std::nullopt, "dev (built from source)"},
        {true, "1.2.1", std::nullopt, "v1.2.1"},
        {true, "1.2.1", std::string(), "v1.2.1"},
        {true, "1.2.1", std::string("121"), "v1.2.1 (121)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(SupportDiagnostics::versionLine(c.installed, c.version, c.build), c.expected);
    }
    // The live report, run from the build folder, says so in English.
    SettingsModel settings;
    // The text is made while Spanish is still active, which is the point of the test.
    const std::string text =
        DiagnosticsFormatter::text(SupportDiagnostics::report(settings, nullptr, {}, inputs().facts));
    // English comes back before the checks, so tests that run later in this process do not inherit
    // Spanish.
    l10n::setUp("en");
    EXPECT_NE(text.find("\n  Version      " + std::string(kVersion) + " (built from source)\n"), std::string::npos)
        << text;
    // The Spanish wording asserted above starts with this word after the version, so finding it
    // would mean the catalogue had reached the report.
    EXPECT_EQ(text.find("compilado"), std::string::npos) << text;
}

TEST(SupportDiagnosticsTests, CopyGoesThroughTheHistoryWhileItRuns) {
    test::ensureApplication();
    KeptCopies history;
    SupportDiagnostics::copy("Corvane diagnostics\n  Version  1", &history);
    // Comparing the whole list proves that the text arrives once and unchanged, line break and
    // spacing included.
    EXPECT_EQ(history.texts, std::vector<std::string>{"Corvane diagnostics\n  Version  1"});
}

}  // namespace
}  // namespace corvane
