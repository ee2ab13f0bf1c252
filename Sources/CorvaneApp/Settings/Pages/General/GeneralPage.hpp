#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "Diagnostics/DiagnosticsHealth.hpp"
#include "Diagnostics/DiagnosticsReport.hpp"
#include "SoundRules/SoundRules.hpp"

class QVBoxLayout;

namespace corvane {

class CrashReporter;
class DefaultsStore;
class DiagnosticsHealthView;
class LookButton;
class LookMenu;
class LookNote;
class LookRow;
class LookStatus;
class LookText;
class LookToggleRow;
class PermissionWatch;
class ProblemCard;
class SettingsModel;
class SettingsPageViews;
class UpdaterModel;
class UsageCounts;

// What the General page reads besides the settings model; a missing model leaves its rows out.
struct GeneralPageModels {
    DefaultsStore* defaults = nullptr;  // required
    UpdaterModel* updater = nullptr;
    // Shown only while available.
    CrashReporter* crashes = nullptr;
    UsageCounts* usage = nullptr;
    // The permission facts of the support report; none read means nothing allowed yet.
    PermissionWatch* watch = nullptr;
    // The widgets' switches, in the support report's order.
    std::function<std::vector<DiagnosticsReport::WidgetState>()> widgetStates;
    // Puts text on the clipboard as the program's own copy.
    std::function<void(const std::string&)> copy;
    // A screen hosts the island now and has no camera housing, so hiding the idle island applies.
    std::function<bool()> idleChoiceApplies;
    // Whether the island can tell a full-screen window; X11 asks no permission for it.
    std::function<bool()> canSeeFullScreen;
    std::function<void()> openAccessibility;
    // Starts the relaunch of the program and asks it to quit the usual way.
    std::function<void()> restart;
    // The language the process runs in ("en", "es") and the desktop's languages, in order.
    std::function<std::string()> runningLanguage;
    std::function<std::vector<std::string>()> desktopLanguages;
    // Whether this system gives trackpad feedback at all.
    bool trackpadFeedback = false;
    // The desktop-entry id when installed: the "Bundle ID" row of the advanced details.
    std::optional<std::string> appId;
    // Objects whose changed() signal says a value shown here changed elsewhere (the usage
    // counter, the crash reporter, the updater): the page follows them while it lives.
    std::vector<QObject*> changeNotifiers;
};

// The language menu under "app.language" and, while the choice differs from the language the
// program runs in, the card that restarts it.
class LanguageRow final : public QWidget {
    Q_OBJECT
public:
    LanguageRow(DefaultsStore& defaults, SettingsModel* model, std::function<std::string()> running,
                std::function<std::vector<std::string>()> desktop, std::function<void()> restart,
                QWidget* parent = nullptr);

    AppLanguage choice() const;
    void choose(AppLanguage language);
    bool needsRestart() const;

    LookRow* row() const { return row_; }
    LookMenu* menu() const { return menu_; }
    ProblemCard* restartCard() const { return card_; }

    // The relaunch on Linux: /bin/sh waits for this process to end, then runs /proc/self/exe
    // again. False when the shell could not be started.
    static bool startRelaunch();

private:
    void sync();

    DefaultsStore& defaults_;
    std::function<std::string()> running_;
    std::function<std::vector<std::string>()> desktop_;
    LookRow* row_;
    LookMenu* menu_;
    ProblemCard* card_;
};

// The rows that choose the island's screen: follow the main display, hide the idle island, and the
// full-screen note. Each switch writes through the settings model.
class IslandScreenSection final : public QWidget {
    Q_OBJECT
public:
    // `idleChoiceApplies` is asked again at every change of the switches: turning them may leave
    // the island without a screen.
    IslandScreenSection(SettingsModel& model, bool canSeeFullScreen, std::function<bool()> idleChoiceApplies,
                        std::function<void()> openAccessibility, QWidget* parent = nullptr);

    LookToggleRow* followsRow() const { return follows_; }
    LookToggleRow* idleRow() const { return idle_; }
    bool showsIdleRow() const;
    ProblemCard* fullScreenCard() const { return fullScreen_; }

private:
    void sync();

    SettingsModel& model_;
    std::function<bool()> idleChoiceApplies_;
    LookToggleRow* follows_;
    LookToggleRow* idle_;
    ProblemCard* fullScreen_ = nullptr;
};

// The General page: login, language, the island's screen, sounds, trackpad feedback, the version
// and updates, and the crash-report and usage-count switches; in more options the explanations,
// the notes of updates, crash reports and usage counts, the health card and, with the advanced
// switch, the support report and its copy. Shown for the general, about, guide and privacy pages.
class GeneralPage final : public LookPage {
    Q_OBJECT
public:
    GeneralPage(SettingsModel& model, GeneralPageModels models, QWidget* parent = nullptr);

    static SoundLevel soundLevel(const DefaultsStore& defaults);
    void chooseSoundLevel(SoundLevel level);

    // Builds the support report afresh and shows its text; clears "Copied".
    void rebuildDiagnostics();
    // Copies the current report and shows "Copied".
    void copyDiagnostics();
    const std::string& diagnostics() const { return diagnostics_; }
    bool copied() const { return copied_; }
    DiagnosticsReport report() const;
    // The computer, the housing and the display count, for the health card while advanced is on.
    std::string healthSummary() const;
    // What the health card's remedy does: another page, or the updates row revealed.
    void openRemedy(DiagnosticsHealth::Remedy remedy);

    LookToggleRow* loginRow() const { return login_; }
    LanguageRow* languageRow() const { return language_; }
    IslandScreenSection* screenSection() const { return screen_; }
    LookMenu* soundsMenu() const { return sounds_; }
    LookToggleRow* trackpadRow() const { return trackpad_; }
    LookRow* versionRow() const { return version_; }
    LookToggleRow* crashReportsRow() const { return crashReports_; }
    LookToggleRow* usageCountsRow() const { return usageCounts_; }
    LookNote* screenNote() const { return screenNote_; }
    LookNote* soundsNote() const { return soundsNote_; }
    DiagnosticsHealthView* healthCard() const { return health_; }
    LookText* reportText() const { return reportText_; }
    LookButton* copyButton() const { return copyButton_; }
    LookStatus* copiedStatus() const { return copiedStatus_; }

public slots:
    // Follows the models' values (the page also does on showing).
    void sync();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMoreOptions();
    void rebuildHealth();
    void rebuildAdvanced();
    void syncLoginProblem();

    SettingsModel& model_;
    GeneralPageModels models_;
    LookToggleRow* login_;
    QVBoxLayout* loginProblem_;
    LanguageRow* language_;
    IslandScreenSection* screen_;
    LookMenu* sounds_;
    LookToggleRow* trackpad_;
    LookRow* version_;
    LookToggleRow* crashReports_ = nullptr;
    LookToggleRow* usageCounts_ = nullptr;
    LookNote* screenNote_ = nullptr;
    LookNote* soundsNote_ = nullptr;
    QVBoxLayout* healthBox_ = nullptr;
    // Whether the health card has been drawn from a permission reading yet.
    bool healthHasReading_ = false;
    DiagnosticsHealthView* health_ = nullptr;
    QVBoxLayout* advancedBox_ = nullptr;
    LookText* reportText_ = nullptr;
    LookButton* copyButton_ = nullptr;
    LookStatus* copiedStatus_ = nullptr;
    std::string diagnostics_;
    bool copied_ = false;
};

// Registers the page for the General view (about, guide and privacy fold into it).
void registerGeneralPage(SettingsPageViews& pages, GeneralPageModels models);

}  // namespace corvane
