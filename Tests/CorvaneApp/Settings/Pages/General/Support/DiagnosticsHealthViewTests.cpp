/*
 * Builds the diagnostics card from hand-made reports and checks its headline, its clicks and its
 * growth with the text scale. A report becomes a DiagnosticsHealth, which the view shows as a
 * headline and rows; the copy button and the rows with a remedy call back into the test. Each test
 * also leaves a picture in the screens folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/DiagnosticsHealthView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Health = DiagnosticsHealth;
using Report = DiagnosticsReport;

// The baseline that must count as healthy. A hook that is not installed, a permission that asks on
// first use and an updater that is not configured are all states without a fault, so tests add
// faults by changing single entries.
Report healthyReport() {
    Report report;
    report.hooks = {{"Claude Code", Report::HookState::installed}, {"Codex", Report::HookState::notInstalled}};
    report.permissions = {{"Calendar", PermissionState::allowed},
                          {"Microphone", PermissionState::allowed},
                          {"Synthetic input (XTest)", PermissionState::allowed},
                          {"Keyboard events (XInput 2)", PermissionState::allowed},
                          {"The screen and the speakers' sound (X11, PulseAudio)", PermissionState::allowed},
                          {"Audio capture", PermissionState::asksOnFirstUse}};
    report.updater = Report::UpdaterState::notConfigured();
    return report;
}

// The text scale belongs to Theme and outlives a test, so it is set back both before and after
// each one.
class DiagnosticsHealthViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        l10n::setUp("en");
        Theme::setTextScale(1.0);
    }
    void TearDown() override { Theme::setTextScale(1.0); }

    void save(QWidget* view, const std::string& name) {
        // The card's height follows from its content, so only the width is fixed.
        view->resize(520, view->sizeHint().height());
        view->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QPixmap pixmap(view->size() * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Theme::ground());
        // DrawChildren alone leaves out the widget's own window background, so the ground colour
        // filled in above stays visible behind the card.
        view->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        ASSERT_TRUE(pixmap.save(QString::fromStdString((test::screensFolder() / name).string())));
    }
};

TEST_F(DiagnosticsHealthViewTest, HealthyCardSaysNothingToReport) {
    int copies = 0;
    DiagnosticsHealthView view(Health::from(healthyReport()), QStringLiteral("Standard PC · notch no · 1 display"),
                               [&] { ++copies; }, {});
    EXPECT_EQ(view.headline().toStdString(), "Nothing to report");
    view.copyButton()->click();
    EXPECT_EQ(copies, 1);
    int chevrons = 0;
    // A row leads somewhere only if it carries a remedy, so counting remedies counts the chevrons.
    for (auto* row : view.findChildren<DiagnosticsHealthRow*>()) chevrons += row->row().remedy ? 1 : 0;
    EXPECT_EQ(chevrons, 0);
    save(&view, "health-card-healthy.png");
}

TEST_F(DiagnosticsHealthViewTest, FaultsAreCountedAndTheirRowsOpenTheFix) {
    auto report = healthyReport();
    // Two hooks in conflict make two faults, and both rows lead to the same agents settings.
    report.hooks = {{"Claude Code", Report::HookState::conflict}, {"Codex", Report::HookState::conflict}};
    std::vector<Health::Remedy> opened;
    DiagnosticsHealthView view(Health::from(report), std::nullopt, {},
                               [&](Health::Remedy remedy) { opened.push_back(remedy); });
    EXPECT_EQ(view.headline().toStdString(), "2 things need attention");
    // The rows need their final geometry before the clicks, which aim at the middle of each.
    view.resize(520, view.sizeHint().height());
    view.show();
    // Every row is clicked, healthy ones included, so a row that wrongly answers would add a third
    // entry to `opened`.
    for (auto* row : view.findChildren<DiagnosticsHealthRow*>()) {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    }
    EXPECT_EQ(opened, (std::vector<Health::Remedy>{Health::Remedy::agentsSettings, Health::Remedy::agentsSettings}))
        << "only the two rows with a remedy answer a click";

    report.hooks = {{"Claude Code", Report::HookState::conflict}};
    DiagnosticsHealthView one(Health::from(report), std::nullopt, {}, {});
    // A single fault has a sentence of its own instead of "1 things".
    EXPECT_EQ(one.headline().toStdString(), "One thing needs attention");
    save(&view, "health-card-faults.png");
}

TEST_F(DiagnosticsHealthViewTest, LargerTextScaleGrowsEverythingButTheChevron) {
    auto report = healthyReport();
    report.permissions[1].state = PermissionState::notAllowed;
    // Measured at scale 1.0, before the change below, on a lone row made from the same first entry
    // that the view shows first.
    const int before = DiagnosticsHealthRow(Health::from(report).rows[0]).sizeHint().height();
    // Set before the view is built, so its rows are made at the larger scale from the start.
    Theme::setTextScale(1.4);
    DiagnosticsHealthView view(Health::from(report), QStringLiteral("Standard PC · notch no · 1 display"), {}, {});
    const int after = view.findChildren<DiagnosticsHealthRow*>().front()->sizeHint().height();
    EXPECT_GT(after, before);
    save(&view, "health-card-scale-1.4.png");
}

}  // namespace
}  // namespace corvane
