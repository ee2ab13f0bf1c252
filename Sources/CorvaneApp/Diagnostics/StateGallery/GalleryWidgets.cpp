#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CorvaneApp/AgentsWidget/AgentsWidgetModel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/ExpandedIsland/ExpandedRules.hpp"
#include "CorvaneApp/ExpandedIsland/TopBar.hpp"
#include "CorvaneApp/Repositories/RepositorySectionView.hpp"
#include "CorvaneApp/Repositories/RepositoryWidgetModel.hpp"
#include "CorvaneApp/ShellRules/GlobalHotkey.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"
#include "FirstSteps/FirstSteps.hpp"
#include "Git/GitStatus.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "StatusLine/UsageSnapshot.hpp"

namespace corvane::GalleryWidgets {

namespace {

using Ground = GalleryState::Ground;

QColor whiteAt(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* line = new QLabel(text, parent);
    line->setFont(font);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, colour);
    line->setPalette(palette);
    line->setTextFormat(Qt::PlainText);
    return line;
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return layout;
}

// --- Battery

// One battery reading: the top bar's gutter, the case's caption, and the spoken status line in
// quotes, wrapping under a narrow column.
QWidget* battery(const std::string& captionText, BatteryState state, bool showsPercentage) {
    auto* root = new QWidget;
    QVBoxLayout* layout = column(root, 8);
    layout->addWidget(new BatteryGutterView(state, showsPercentage, root), 0, Qt::AlignLeft);
    layout->addWidget(caption(captionText, root), 0, Qt::AlignLeft);
    QLabel* status = label(QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(BatteryLook::status(state))),
                           Theme::scaledFont(10.5), whiteAt(0.5), root);
    status->setWordWrap(true);
    status->setFixedWidth(160);
    // A wrapped line grows downwards only: its height follows from the fixed width.
    status->setFixedHeight(status->heightForWidth(160));
    layout->addWidget(status, 0, Qt::AlignLeft);
    return root;
}

QWidget* batteryRow() {
    auto* root = new QWidget;
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(34);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    const BatteryState normal{76, false, false, false, 312};
    row->addWidget(battery("normal", normal, true), 0, Qt::AlignTop);
    row->addWidget(battery("low", {14, false, false, false, 38}, true), 0, Qt::AlignTop);
    row->addWidget(battery("% hidden", normal, false), 0, Qt::AlignTop);
    return root;
}

// --- Repository

using Repository = RepositoryWidgetModel::Repository;

Repository repositoryAt(const char* folder, GitStatus status) { return Repository{folder, std::move(status)}; }

// Git's machine-readable status of a rebase stopped at a conflict, read by the real parser.
GitStatus midRebase() {
    GitStatus status = git_status_parser::parse(
        "# branch.oid 534fbd1c2e\n"
        "# branch.head (detached)\n"
        "u UU N... 100644 100644 100644 100644 a1 b2 c3 Sources/CorvaneApp/AppDelegate.cpp\n"
        "1 M. N... 100644 100644 100644 d4 e5 docs/feel-and-finish-inventory.md");
    status.operation = git_operation::inProgress({"rebase-merge"});
    return status;
}

// The section over its own previewing model, made anew for each drawing so that no two drawings
// share one.
GalleryState::Draw repository(std::vector<Repository> repositories) {
    return [repositories = std::move(repositories)] {
        auto* root = new QWidget;
        QVBoxLayout* layout = column(root, 0);
        auto model = RepositoryWidgetModel::previewing(repositories, GalleryIsland::cannedDefaults());
        model->setParent(root);
        layout->addWidget(new RepositorySectionView(*model.release(), root));
        return root;
    };
}

// --- Agents tab

// Usage figures read `ago` seconds before the moment they are first asked for: 42 % of the
// five-hour window, resetting in three hours, and 76 % of the week, resetting in four days.
UsageSnapshot usageRead(double ago) {
    static const Date made = Date::now();
    UsageSnapshot snapshot;
    snapshot.fiveHour = RateLimitWindow{42, made.addingSeconds(10800)};
    snapshot.sevenDay = RateLimitWindow{76, made.addingSeconds(345600)};
    snapshot.capturedAt = made.addingSeconds(-ago);
    return snapshot;
}

const UsageSnapshot& freshUsage() {
    static const UsageSnapshot snapshot = usageRead(120);
    return snapshot;
}

const UsageSnapshot& staleUsage() {
    static const UsageSnapshot snapshot = usageRead(7200);
    return snapshot;
}

// The agents tab with Claude Code connected, no session, and the usage line wanted.
QWidget* agentsTab(std::optional<UsageSnapshot> usage) {
    auto* root = new QWidget;
    // The usage line picks its colours when it is made, before the island's dark panel holds it.
    Theme::pinColorScheme(root, ColorScheme::dark);
    QVBoxLayout* layout = column(root, 8);
    auto agents = AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection({"Claude Code"}, {}), false,
                                                GalleryIsland::cannedDefaults());
    agents->setParent(root);
    agents->wantsUsage = [] { return true; };
    AgentsSectionSources sources;
    sources.sessions = [] { return std::vector<AgentSession>{}; };
    sources.somethingWaits = [] { return false; };
    sources.startClaudeSession = [] {};
    sources.agents = agents.release();
    sources.usage = [usage] { return usage; };
    auto* section = new AgentSessionsSectionView(std::move(sources), root);
    section->setFixedWidth(620);
    layout->addWidget(section, 0, Qt::AlignTop | Qt::AlignLeft);
    return root;
}

// --- Shortcut map and first steps

// The shortcut map as the home row shows it: the clipboard's default binding through the desktop's
// names, and the dictation key as the control key.
QWidget* keyMap(bool dictation) {
    const GlobalHotkey::Binding clipboard{8, GlobalHotkey::Binding::kCommand | GlobalHotkey::Binding::kShift};
    const std::optional<QString> dictationKey =
        dictation ? std::optional<QString>(QStringLiteral("Ctrl")) : std::nullopt;
    return new KeyMapCard(KeyMapRow::rows(dictationKey, QString::fromStdString(clipboard.displayName())), {});
}

// A card alone in its home-row column, centred, height free.
QWidget* inColumn(QWidget* card) {
    auto* root = new QWidget;
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    card->setParent(root);
    card->setFixedWidth(306);
    layout->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    return root;
}

// The first-steps card of a new computer: the steps the person can take, from a list started now,
// with `done` ticked.
QWidget* tryThese(std::set<FirstStep> done, bool dictation, bool calendar) {
    std::set<FirstStep> available{FirstStep::copyTwice, FirstStep::dropFile};
    if (dictation) available.insert(FirstStep::dictate);
    if (calendar) available.insert(FirstStep::joinMeeting);
    const std::vector<FirstStep> steps = FirstSteps::startingAt(Date::now()).steps(available);
    auto* root = new QWidget;
    auto* layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new FirstStepsCard(
        steps, std::move(done), QStringLiteral("Ctrl"), [] {}, root);
    card->setFixedWidth(620);
    layout->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    return root;
}

}  // namespace

Date day(int n, Date now) {
    const auto seconds = static_cast<std::time_t>(std::floor(now.secondsSince1970));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return now;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_mday += n;
    // Let the calendar say whether summer time applies on the day reached.
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    if (midnight == static_cast<std::time_t>(-1)) return now;
    return Date{static_cast<double>(midnight)};
}

Date day(int n) { return day(n, Date::now()); }

QWidget* caption(const std::string& text, QWidget* parent) {
    return label(QString::fromStdString(text).toUpper(), Theme::scaledMonospacedFont(9, QFont::Bold), whiteAt(0.35),
                 parent);
}

std::map<std::string, Drawing> drawings() {
    std::map<std::string, Drawing> table;
    const auto panel = [&](const char* id, GalleryState::Draw draw, int width = 648) {
        table[id] = Drawing{Ground::panel, width, std::move(draw)};
    };

    panel(
        "W31", [] { return batteryRow(); }, 640);
    panel(
        "W32",
        [] {
            return battery("charging", {5, true, false, true, 140}, true);
        },
        640);
    panel(
        "W33",
        [] {
            return battery("holding at 80%", {80, false, false, true, std::nullopt}, true);
        },
        640);

    panel("W45", [] { return inColumn(keyMap(false)); });
    panel("W78", [] { return tryThese({}, true, true); });
    panel("W79", [] { return tryThese({FirstStep::copyTwice}, false, false); });

    panel("W51",
          repository({
              repositoryAt("/Users/you/Code/corvane", GitStatus("main", 0, 0, 0, 0, 0, std::nullopt, true)),
              repositoryAt("/Users/you/Code/website", GitStatus("feel/home-cards", 0, 0, 3, 2, 0, std::nullopt, false)),
              repositoryAt("/Users/you/Code/homebrew-tap", GitStatus("bump/652", 2, 1, 1, 0, 0, std::nullopt, true)),
          }));
    panel("W52", repository({repositoryAt("/Users/you/Code/corvane",
                                          GitStatus(std::nullopt, 0, 0, 1, 0, 0, std::nullopt, false))}));
    panel("W54", repository({repositoryAt("/Users/you/Code/corvane", midRebase())}));

    panel("W67", [] { return agentsTab(freshUsage()); });
    panel("W68", [] { return agentsTab(staleUsage()); });
    panel("W69", [] { return agentsTab(std::nullopt); });
    return table;
}

}  // namespace corvane::GalleryWidgets
