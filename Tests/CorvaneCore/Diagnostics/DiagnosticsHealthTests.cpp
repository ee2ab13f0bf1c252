/*
 * Checks how a diagnostics report turns into the rows of the health card and into the sentence for
 * a healthy state. Health::from builds the rows in a fixed order, hooks, permissions, updater,
 * then secure input, and gives each a severity; faults and isHealthy work from those severities.
 * Titles and details are localized text, so the expected strings hold only for the language set
 * beforehand.
 */
#include <gtest/gtest.h>

#include "Diagnostics/DiagnosticsHealth.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Health = DiagnosticsHealth;
using Report = DiagnosticsReport;

// The language outlives a single test, so it is set again before each one. Without this, a test
// that stopped early while in Spanish would break the English strings of the next.
class DiagnosticsHealthTest : public ::testing::Test {
protected:
    void SetUp() override { l10n::setUp("en"); }
};

// Both row order and wording are compared. Secure input is set first on the report but still comes
// last in the rows. States where nobody has decided yet, such as not installed, not asked or asks
// on first use, count as unknown and not as faults. A remedy appears only on faults: hooks lead to
// the agents settings, permissions to the permissions settings.
TEST_F(DiagnosticsHealthTest, RowsByHookPermissionUpdaterAndSecureInput) {
    Report report;
    report.secureInput = Report::SecureInputState::on(std::string("Terminal"));
    report.hooks = {{"Claude Code", Report::HookState::installed},
                    {"Codex", Report::HookState::notInstalled},
                    {"Gemini", Report::HookState::conflict}};
    report.permissions = {{"Calendar", PermissionState::allowed},
                          {"Microphone", PermissionState::notAllowed},
                          {"Synthetic input (XTest)", PermissionState::notAsked},
                          {"Keyboard events (XInput 2)", PermissionState::restricted},
                          {"Audio capture", PermissionState::asksOnFirstUse},
                          {"The screen and the speakers' sound (X11, PulseAudio)", PermissionState::notWorking}};
    report.updater = Report::UpdaterState::configured(true);
    const auto health = Health::from(report);
    using S = Health::Severity;
    using R = Health::Remedy;
    const std::vector<Health::Row> expected{
        {"Claude Code", "connected", S::fact, std::nullopt},
        {"Codex", "not connected", S::unknown, std::nullopt},
        {"Gemini", "needs a hand", S::fault, R::agentsSettings},
        {"Calendar", "allowed", S::fact, std::nullopt},
        {"Microphone", "not allowed", S::fault, R::permissionsSettings},
        {"Synthetic input (XTest)", "not asked", S::unknown, std::nullopt},
        {"Keyboard events (XInput 2)", "restricted", S::fault, R::permissionsSettings},
        {"Audio capture", "asks on first use", S::unknown, std::nullopt},
        {"The screen and the speakers' sound (X11, PulseAudio)", "on, but not working", S::fault,
         R::permissionsSettings},
        {"Updates", "checks automatically", S::fact, std::nullopt},
        {"Secure input", "on — Terminal is hiding key presses, so a chord cannot cancel a hold", S::unknown,
         std::nullopt},
    };
    EXPECT_EQ(health.rows, expected);
    EXPECT_FALSE(health.isHealthy());
    // The four are the Gemini conflict and the permissions that are not allowed, restricted or not
    // working.
    EXPECT_EQ(health.faults().size(), 4u);
}

// The support report keeps its permission names and states in English; the card reads them in the
// person's language, the status line included.
TEST_F(DiagnosticsHealthTest, PermissionRowsReadInThePersonsLanguage) {
    // Spanish stays on until healthySummary has run, because both the rows and the closing
    // sentence are checked in that language.
    l10n::setUp("es");
    Report report;
    report.permissions = {{"Microphone", PermissionState::notAsked},
                          {"Audio capture", PermissionState::asksOnFirstUse},
                          {"Keyboard events (XInput 2)", PermissionState::allowed}};
    const auto health = Health::from(report);
    // Rows for other parts of the report may follow the three permissions, so only a minimum is
    // required. ASSERT ends the test here if there are fewer, before rows[2] could read past the
    // end.
    ASSERT_GE(health.rows.size(), 3u);
    EXPECT_EQ(health.rows[0].title, "Micrófono");
    EXPECT_EQ(health.rows[0].detail, "sin preguntar");
    EXPECT_EQ(health.rows[1].title, "Captura de audio");
    EXPECT_EQ(health.rows[1].detail, "pregunta la primera vez");
    EXPECT_EQ(health.rows[2].title, "Eventos de teclado (XInput 2)");
    EXPECT_EQ(health.rows[2].detail, "permitido");
    // Only the two undecided permissions are passed on, which selects the wording for exactly two
    // rows.
    const Health two{{health.rows[0], health.rows[1]}};
    EXPECT_EQ(
        two.healthySummary(),
        "Micrófono: sin preguntar; Captura de audio: pregunta la primera vez. Ninguno de los dos es un problema.");
    l10n::setUp("en");
}

// With no hooks or permissions and secure input left at its default, the updater gives the only
// row, so rows[0] is certain to be it. Running from source or without update settings is unknown,
// not a fault.
TEST_F(DiagnosticsHealthTest, UpdaterDetails) {
    const struct {
        Report::UpdaterState state;
        const char* detail;
        Health::Severity severity;
    } cases[] = {
        {Report::UpdaterState::configured(true), "checks automatically", Health::Severity::fact},
        {Report::UpdaterState::configured(false), "checks when you ask", Health::Severity::fact},
        {Report::UpdaterState::notBundled(), "running from source", Health::Severity::unknown},
        {Report::UpdaterState::notConfigured(), "not configured in this build", Health::Severity::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        Report report;
        report.updater = c.state;
        const auto health = Health::from(report);
        ASSERT_EQ(health.rows.size(), 1u);
        EXPECT_EQ(health.rows[0].title, "Updates");
        EXPECT_EQ(health.rows[0].detail, c.detail);
        EXPECT_EQ(health.rows[0].severity, c.severity);
    }
}

TEST_F(DiagnosticsHealthTest, OneConflictIsTheOnlyFault) {
    Report report;
    report.hooks = {{"Claude Code", Report::HookState::conflict}};
    report.permissions = {{"Calendar", PermissionState::allowed}};
    report.updater = Report::UpdaterState::configured(false);
    const auto health = Health::from(report);
    // An allowed permission and manual update checks add no fault. The count is asserted first
    // because indexing an empty result would be undefined behaviour.
    ASSERT_EQ(health.faults().size(), 1u);
    EXPECT_EQ(health.faults()[0].title, "Claude Code");
    EXPECT_EQ(health.faults()[0].remedy, Health::Remedy::agentsSettings);
}

// Rows that are all facts give one fixed sentence. Unknown rows are listed as "title: detail" with
// semicolons between them, and the ending depends on their number: "That is not a problem" for
// one, "Neither" for two, "None of these" for three.
TEST_F(DiagnosticsHealthTest, HealthySummarySentences) {
    using S = Health::Severity;
    // Building Health straight from rows skips Health::from, so these cases test the wording
    // alone.
    auto summary = [](std::vector<Health::Row> rows) { return Health{std::move(rows)}.healthySummary(); };
    EXPECT_EQ(summary({{"Updates", "checks automatically", S::fact, std::nullopt}}), "Everything checked out.");
    EXPECT_EQ(summary({{"Codex", "not connected", S::unknown, std::nullopt}}),
              "Codex: not connected. That is not a problem.");
    EXPECT_EQ(summary({{"Claude Code", "not connected", S::unknown, std::nullopt},
                       {"Audio capture", "asks on first use", S::unknown, std::nullopt}}),
              "Claude Code: not connected; Audio capture: asks on first use. Neither is a problem.");
    EXPECT_EQ(summary({{"A", "a", S::unknown, std::nullopt},
                       {"B", "b", S::unknown, std::nullopt},
                       {"C", "c", S::unknown, std::nullopt}}),
              "A: a; B: b; C: c. None of these is a problem.");

    Report report;
    // When the holder is not known, the text speaks of another app in place of a name. The row is
    // unknown and not a fault, so the result still counts as healthy.
    report.secureInput = Report::SecureInputState::on(std::nullopt);
    const auto health = Health::from(report);
    EXPECT_TRUE(health.isHealthy());
    EXPECT_EQ(health.rows.back().detail, "on — another app is hiding key presses, so a chord cannot cancel a hold");
}

}  // namespace
}  // namespace corvane
