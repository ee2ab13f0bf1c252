/*
 * Drives the agents settings page the way a user would, by clicking and typing in its widgets,
 * over a settings model whose policy and hook files lie in a temporary home and whose request log
 * is in memory. Results are read back from the widgets, the model's note, the files and the log.
 * Rows can be rebuilt on later turns of the event loop, so the tests wait for a control and look
 * it up again by name instead of keeping old pointers. Along the way views are drawn to PNG files,
 * which no test compares with anything.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <filesystem>

#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Pages/Agents/AgentsPage.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// Builds a Bash request with a fresh id; the rule text wraps the command, so "make" becomes
// "Bash(make)". Calls with the same command therefore make separate records that share one rule
// text.
GateRecord gate(const std::string& command, GateOutcome outcome, double at,
                std::optional<std::string> project = std::nullopt, std::optional<std::string> risk = std::nullopt) {
    GateRecord record;
    record.id = GateRecord::newID();
    record.toolName = "Bash";
    record.subject = command;
    record.ruleText = "Bash(" + command + ")";
    record.outcome = outcome;
    record.riskReason = std::move(risk);
    record.projectRoot = std::move(project);
    record.decidedAt = Date{at};
    return record;
}

// Visibility is judged relative to `root`: a child counts unless it or a parent below `root` is
// hidden. The pointers still belong to the widget tree, so they are good only until the page
// rebuilds its rows.
template <typename T>
std::vector<T*> visible(QWidget* root) {
    std::vector<T*> found;
    for (T* child : root->findChildren<T*>())
        if (child->isVisibleTo(root)) found.push_back(child);
    return found;
}

// Matches the accessible name or the caption exactly. Accessible names such as "Connect Codex"
// tell apart buttons on different rows. A hidden button counts as absent, and null is the answer
// the tests wait on to see a row change.
QAbstractButton* button(QWidget* root, const char* utf8) {
    const QString name = QString::fromUtf8(utf8);
    for (auto* candidate : root->findChildren<QAbstractButton*>())
        if ((candidate->accessibleName() == name || candidate->text() == name) && candidate->isVisibleTo(root))
            return candidate;
    return nullptr;
}

// The whole text has to match, so a heading with a count, such as "RECENT REQUESTS (14)", checks
// the count as well.
bool shows(QWidget* root, const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text() == text) return true;
    return false;
}

// Draws the view once every shown label has been laid out: rows made by a re-read are placed on a
// later turn of the event loop.
void save(QWidget& view, const std::string& name) {
    waitUntil([&] {
        for (auto* child : view.findChildren<QWidget*>()) {
            // Added to a shown parent and not shown yet: Qt shows it on a later turn.
            bool pending = !child->isWindow() && child->parentWidget() && child->parentWidget()->isVisible() &&
                           !child->isVisible() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide);
            if (pending) return false;
            auto* label = qobject_cast<QLabel*>(child);
            // A visible label that has text but almost no height has not been placed by its layout
            // yet. Empty labels are let through, since they may rightly stay flat.
            if (label && label->isVisibleTo(&view) && !label->text().isEmpty() && label->height() < 4) return false;
        }
        return true;
    });
    // Twice the pixels at a ratio of 2: a view of 620 by 1400 gives a picture of 1240 by 2800. The
    // ratio is set before rendering so that the painter scales to it.
    QPixmap pixmap(view.size() * 2);
    pixmap.setDevicePixelRatio(2);
    view.render(&pixmap);
    pixmap.toImage().save(QString::fromStdString((test::screensFolder() / name).string()));
}

// The page and its rules views over a temporary home, the real policy files and a running log in
// memory.
class AgentsPageTest : public test::IsolatedTest {
protected:
    // The text scale is shared by the whole process, so it is set here and put back in `TearDown`;
    // otherwise one test's scale would reach the next.
    void SetUp() override {
        test::ensureApplication();
        Theme::setTextScale(1.0);
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        app = home.root() / "app";
        test::writeFile(app / "Corvane", "#!/bin/sh\n");
        test::writeFile(app / "corvane-hook", "#!/bin/sh\nexit 0\n");
        // The model asks for the sessions through the fixture, so a test can fill `sessions`
        // before it calls `page`.
        model = std::make_unique<SettingsModel>([this] { return sessions; });
        model->setHookTool({app / "Corvane", home.root() / ".corvane/bin/corvane-hook"});
        for (const char* program : {"claude", "codex"}) {
            test::writeFile(home.root() / ".local/bin" / program, "#!/bin/sh\n");
            fs::permissions(home.root() / ".local/bin" / program, fs::perms::owner_all);
        }
        model->setPolicyStore(PolicyStore(global()));
        // The three functions work on `running` itself, so a removal made through the page shows
        // up in the records a test inspects.
        SettingsModel::GateLogAccess access;
        access.read = [this] { return running; };
        access.removeWhere = [this](const std::function<bool(const GateRecord&)>& drop) {
            std::erase_if(running.records, drop);
        };
        access.clear = [this] { running.clear(); };
        model->setGateLog(access);
        model->restorePlace(*defaults);
        // Both actions only note the path, so no file manager or editor starts and a test can
        // check what was asked for.
        files.reveal = [this](const fs::path& path) { revealed.push_back(path); };
        files.open = [this](const fs::path& path) { opened.push_back(path); };
    }
    void TearDown() override { Theme::setTextScale(1.0); }

    fs::path global() const { return home.root() / ".corvane/policy.yaml"; }

    // Tests write their policy files, sessions and records first and call this afterwards, because
    // the refresh here is what brings them into the model before the page is built. The caller
    // owns the page.
    std::unique_ptr<AgentsPage> page(bool more = false) {
        AgentsPageModels models;
        models.defaults = defaults.get();
        models.files = files;
        model->refresh();
        auto made = std::make_unique<AgentsPage>(*model, models, more);
        made->resize(620, 1400);
        made->show();
        // An ASSERT macro returns without a value, which this function's return type does not
        // allow, hence EXPECT.
        EXPECT_TRUE(waitUntil([&] { return made->isVisible(); }));
        return made;
    }

    // A page gets a pointer to the defaults and a reference to the model, so it must go before
    // them; as a local of the test body it does.
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<SettingsModel> model;
    fs::path app;
    std::vector<std::string> sessions;
    GateLog running;
    FileActions files;
    std::vector<fs::path> revealed, opened;
};

TEST_F(AgentsPageTest, ConnectionRowsShowTheirStateAndConnectThroughTheModel) {
    auto shown = page();
    EXPECT_TRUE(shows(shown.get(), "Claude Code"));
    EXPECT_TRUE(shows(shown.get(), "Codex"));
    QAbstractButton* connect = button(shown.get(), "Connect Claude Code");
    ASSERT_TRUE(connect);
    int notConnected = 0;
    for (auto* badge : visible<StatusBadge>(shown.get()))
        notConnected += badge->word().toStdString() == "Not connected";
    // A lower bound, because rows other than the two named here may carry the same badge.
    EXPECT_GE(notConnected, 2);
    connect->click();
    // The new button name is the sign that the model connected and the row was rebuilt, so
    // `connect` is not used again after this wait.
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Disconnect Claude Code") != nullptr; }));
    EXPECT_TRUE(fs::exists(home.root() / ".corvane/bin/corvane-hook"));

    // Hook lines Corvane did not write: the row needs a hand, shows the file and checks again.
    const fs::path codex = home.root() / ".codex/config.toml";
    test::writeFile(codex, "[[hooks.PreToolUse]]\ncommand = \"/opt/other/corvane-hook\"\n");
    model->refresh();
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Show the file Codex") != nullptr; }));
    bool needsHand = false;
    for (auto* badge : visible<StatusBadge>(shown.get())) needsHand |= badge->word().toStdString() == "Needs a hand";
    EXPECT_TRUE(needsHand);
    button(shown.get(), "Show the file Codex")->click();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0], codex);
    QAbstractButton* again = button(shown.get(), "Check again");
    ASSERT_TRUE(again);
    save(*shown, "agents-page-connections.png");
    // With the foreign hook lines gone from the file, checking again must bring the row back to
    // offering Connect.
    test::writeFile(codex, "# nothing of ours\n");
    again->click();
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Connect Codex") != nullptr; }));

    // Connected but not yet trusted in Codex: the row needs a hand and still offers Disconnect.
    button(shown.get(), "Connect Codex")->click();
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Disconnect Codex") != nullptr; }));
    button(shown.get(), "Disconnect Codex")->click();
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Connect Codex") != nullptr; }));
    // Connecting and then disconnecting has to give back the exact earlier content, the comment
    // included.
    EXPECT_EQ(test::readFile(codex), "# nothing of ours\n");
}

TEST_F(AgentsPageTest, TheAddFieldHandsTheCanonicalRuleOverAndKeepsTheKind) {
    model->createStarterPolicy();
    auto shown = page();
    PolicyRows* rows = shown->policyRows();
    EXPECT_FALSE(rows->addButton()->isEnabled());
    // A screen reader hears what the field is and the help under it, not the example it shows.
    EXPECT_EQ(rows->draftField()->accessibleName(), QStringLiteral("New rule"));
    EXPECT_EQ(rows->draftField()->accessibleDescription(), rows->helpLine()->text());
    EXPECT_FALSE(rows->draftField()->accessibleDescription().isEmpty());
    // Set before the rule is typed, because the check after the add is that the kind stays on deny
    // and does not fall back.
    rows->setDraftKind(PolicyRuleKind::deny);
    QTest::keyClicks(rows->draftField(), QStringLiteral("Bash("));
    EXPECT_FALSE(rows->addButton()->isEnabled());
    EXPECT_EQ(rows->draftField()->accessibleDescription(), rows->helpLine()->text());
    // Half a rule turns the help line to the warning colour, and the field's spoken description
    // follows the new help text.
    EXPECT_EQ(rows->helpLine()->palette().color(QPalette::WindowText), Theme::needs());
    QTest::keyClick(rows->draftField(), Qt::Key_Return);
    EXPECT_EQ(rows->draftField()->text().toStdString(), "Bash(");  // not a rule: nothing happens
    // The add has to store the canonical form: the outer spaces go, the padding inside the
    // brackets goes and the run of spaces between the words shrinks to one, giving "Bash(git
    // push)" in the note and in the row's button.
    rows->draftField()->setText(QStringLiteral("  Bash(  git   push )"));
    EXPECT_TRUE(rows->addButton()->isEnabled());
    QTest::keyClick(rows->draftField(), Qt::Key_Return);
    EXPECT_TRUE(rows->draftField()->text().isEmpty());
    EXPECT_EQ(rows->draftKind(), PolicyRuleKind::deny);
    EXPECT_EQ(model->policyNote(), "Added deny rule Bash(git push).");
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Remove Bash(git push)") != nullptr; }));
    button(shown.get(), "Remove Bash(git push)")->click();
    ASSERT_TRUE(waitUntil([&] { return model->policyNote() == "Removed Bash(git push)."; }));
}

TEST_F(AgentsPageTest, AVeryLongRuleIsCutWithAnEllipsisAndKeepsItsWholeText) {
    const std::string rule = "Bash(echo " + std::string(600, 'x') + ")";
    test::writeFile(global(), "deny:\n  - " + rule + "\n");
    auto shown = page();
    shown->resize(620, 1400);
    QLabel* line = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The label is recognised by its accessible name, which holds the whole rule; its text
        // cannot serve, because that is the part being cut.
        for (auto* label : shown->findChildren<QLabel*>(QStringLiteral("ruleText")))
            if (label->accessibleName().toStdString() == rule && label->isVisible()) line = label;
        return line != nullptr;
    }));
    ASSERT_TRUE(waitUntil([&] { return line->text().endsWith(QChar(0x2026)); }));
    // Without its last character, the ellipsis, the shown text must be a prefix of the rule, so
    // the cut is at the end and not in the middle.
    EXPECT_TRUE(QString::fromStdString(rule).startsWith(line->text().chopped(1)));
    EXPECT_EQ(line->toolTip().toStdString(), rule);
    // The cut line fits inside its row.
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    // The label's right edge, measured in the page's coordinates, must not pass the page's own
    // width.
    EXPECT_LE(line->mapTo(shown.get(), QPoint(line->width(), 0)).x(), shown->width());
    save(*line->parentWidget(), "agents-long-rule.png");
}

TEST_F(AgentsPageTest, AFileWithAMistakeDisablesAddButReturnStillAsks) {
    test::writeFile(global(), "allow: [unclosed\n");
    auto shown = page();
    PolicyRows* rows = shown->policyRows();
    // A complete rule, so the disabled button below is due to the unreadable file and not to the
    // draft.
    rows->draftField()->setText(QStringLiteral("Read"));
    EXPECT_FALSE(rows->addButton()->isEnabled());
    QAbstractButton* open = button(shown.get(), "Open in editor");
    ASSERT_TRUE(open);
    open->click();
    ASSERT_EQ(opened.size(), 1u);
    // Taken before Return is pressed: a refused save must leave the broken file exactly as the
    // user wrote it.
    const std::string before = test::readFile(global());
    QTest::keyClick(rows->draftField(), Qt::Key_Return);
    ASSERT_TRUE(model->policyNote());
    // With a start position of 0, `rfind` can only match at the very beginning, so this tests the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(model->policyNote()->rfind("Your rules couldn't be saved. ", 0), 0u) << *model->policyNote();
    EXPECT_EQ(test::readFile(global()), before);
}

TEST_F(AgentsPageTest, ASuggestionStartsOnTheRecommendedWidthAndTheSheetPicksAnother) {
    model->createStarterPolicy();
    // Two equal answers for each of two commands, which is enough to give two suggestions.
    running.append(gate("npm run build", GateOutcome::allowedOnce, 100));
    running.append(gate("npm run build", GateOutcome::allowedOnce, 200));
    running.append(gate("make", GateOutcome::denied, 300));
    running.append(gate("make", GateOutcome::denied, 400));
    auto shown = page();
    auto rows = visible<SuggestionRow>(shown.get());
    ASSERT_EQ(rows.size(), 2u);
    SuggestionRow* npm = nullptr;
    // Only the row with more than one width to offer has a width button; that is the npm one,
    // while the other is drawn as the exact kind.
    for (auto* row : rows)
        if (row->widthButton()) npm = row;
    ASSERT_TRUE(npm);
    EXPECT_EQ(npm->choice(), "Bash(npm run *)");
    save(*npm, "agents-suggestion-width.png");
    for (auto* row : rows)
        if (row != npm) save(*row, "agents-suggestion-exact.png");

    // Cancel keeps the width last picked.
    npm->onSheet = [](RuleWidthSheet& sheet) {
        sheet.resize(380, sheet.sizeHint().height());
        sheet.choose("Bash(npm run build)");
        // The command words read in the code face, without the backquotes around them.
        std::vector<std::string> shownSummaries;
        for (auto* summary : sheet.findChildren<QLabel*>(QStringLiteral("summary"))) {
            // The summary is rich text, so it is run through a document to get the words as they
            // are read: "<code>npm run</code>" comes out as "npm run".
            QTextDocument drawn;
            drawn.setHtml(summary->text());
            shownSummaries.push_back(drawn.toPlainText().toStdString());
            if (summary->text().contains(QStringLiteral("npm run"))) {
                EXPECT_TRUE(summary->text().contains(QStringLiteral("<code>npm run</code>")));
            }
        }
        EXPECT_NE(std::find(shownSummaries.begin(), shownSummaries.end(), "Any npm run command"), shownSummaries.end());
        for (const std::string& line : shownSummaries) EXPECT_EQ(line.find('`'), std::string::npos) << line;
        save(sheet, "agents-width-sheet.png");
        QTest::keyClick(&sheet, Qt::Key_Escape);
    };
    npm->chooseWidth();
    EXPECT_EQ(npm->choice(), "Bash(npm run build)");
    EXPECT_TRUE(fs::exists(global()));
    // Escape keeps the picked width on the row, but no rule may reach the file.
    EXPECT_EQ(test::readFile(global()).find("Bash(npm run build)"), std::string::npos);
    // Nothing is chosen this time, so the rule that gets written shows that the sheet opened on
    // the width remembered from the cancelled round.
    npm->onSheet = [](RuleWidthSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Return); };
    npm->chooseWidth();
    EXPECT_NE(test::readFile(global()).find("  - Bash(npm run build)"), std::string::npos);
    // The accepted suggestion leaves the page, so the one row left is the one for "make".
    ASSERT_TRUE(waitUntil([&] { return visible<SuggestionRow>(shown.get()).size() == 1u; }));

    // Dismiss forgets the other's records.
    visible<SuggestionRow>(shown.get()).front()->dismissButton()->click();
    EXPECT_TRUE(model->suggestions().empty());
    // Four records less the two for "make". The npm records stay although their suggestion has
    // become a rule.
    EXPECT_EQ(running.records.size(), 2u);
}

TEST_F(AgentsPageTest, DetailsTestRequestsListHistoryAndClearIt) {
    defaults->set(AdvancedSwitch::kKey, true);
    fs::path clone = home.root() / "clone";
    test::writeFile(clone / ".corvane/policy.yaml", "allow:\n  - Bash(make *)\n");
    // The running session is what makes the clone known to the page as a project.
    sessions = {clone.string()};
    test::writeFile(global(), "deny:\n  - Bash(rm *)\n");
    std::vector<GateOutcome> outcomes(kAllGateOutcomes.begin(), kAllGateOutcomes.end());
    // The index wraps round the list of outcomes, so each one occurs in the history; the times
    // rise by one, and only the last request, "cmd 13", carries a risk.
    for (int i = 0; i < 14; ++i)
        running.append(gate("cmd " + std::to_string(i), outcomes[i % outcomes.size()], 1000 + i, clone.string(),
                            i == 13 ? std::optional<std::string>("deletes files") : std::nullopt));
    auto shown = page(true);
    PolicyDetails* details = shown->policyDetails();
    ASSERT_TRUE(details);
    EXPECT_TRUE(shows(shown.get(), "RECENT REQUESTS (14)"));
    // The heading counts all 14 records, while the list stops at 12 rows.
    EXPECT_EQ(visible<GateRow>(shown.get()).size(), 12u);
    // In Everywhere the clone's own file shows what it lets through.
    EXPECT_TRUE(shows(shown.get(), "ADDED BY PROJECT FILES"));
    EXPECT_TRUE(shows(shown.get(), "Bash(make *)"));
    save(*shown, "agents-page-everywhere.png");

    details->probeSubject()->setText(QStringLiteral("make test"));
    // Looks the label up on each call and gives an empty string when there is none, so it can be
    // polled while the details are being rebuilt.
    auto verdict = [&] {
        auto* line = details->findChild<QLabel*>(QStringLiteral("verdict"));
        return line ? line->text().toStdString() : std::string();
    };
    // The clone's file allows "make test", but in Everywhere that rule is only listed and does not
    // decide.
    EXPECT_EQ(verdict(), "Asks you in the island — no rule matches");
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Show clone") != nullptr; }));
    button(shown.get(), "Show clone")->click();
    ASSERT_TRUE(waitUntil([&] { return model->policyScope().projectRoot() == clone.string(); }));
    // The same subject, not typed again, must get a new verdict once the scope is the clone.
    ASSERT_TRUE(waitUntil([&] { return verdict() == "Auto-approved by Bash(make *)"; }));
    auto* source = details->findChild<QLabel*>(QStringLiteral("verdictSource"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->text().toStdString(), "in " + (clone / ".corvane/policy.yaml").string());
    details->probeSubject()->setText(QStringLiteral("rm -rf x"));
    // The deny rule stands in the global file, so it still decides inside the project's scope. The
    // verdict is read without waiting, because it follows the typed text at once.
    EXPECT_EQ(verdict(), "Auto-denied by Bash(rm *)");
    save(*shown, "agents-page-project.png");

    // Rows made by a re-read show once the event loop has turned.
    ASSERT_TRUE(waitUntil([&] { return button(shown.get(), "Clear history") != nullptr; }));
    button(shown.get(), "Clear history")->click();
    ASSERT_TRUE(waitUntil([&] { return shows(shown.get(), "RECENT REQUESTS (0)"); }));
    EXPECT_TRUE(running.records.empty());
    EXPECT_EQ(model->policyNote(), "Cleared the request history.");
    // An empty history has nothing to clear, so its button has to be gone too.
    EXPECT_FALSE(button(shown.get(), "Clear history"));
}

TEST_F(AgentsPageTest, AnsweringRowsFollowTheSoundLevelTheWarningAndTheShortcutSwitch) {
    Sounds::setLevel(*defaults, SoundLevel::all);
    // These models are declared before the page that gets pointers to them, so they are destroyed
    // after it.
    AgentsWidgetModel agents(*defaults);
    UsageAlertModel alerts(*defaults);
    // Level 0 means no usage warning, which is why the reset row starts out disabled further down.
    alerts.setLevel(0);
    AgentsPageModels models;
    models.defaults = defaults.get();
    models.agents = &agents;
    models.usageAlerts = &alerts;
    model->refresh();
    AgentsPage shown(*model, models, false);
    shown.resize(620, 1400);
    shown.show();
    ASSERT_TRUE(waitUntil([&] { return shown.isVisible(); }));
    // Finds a row by its title and gives null when there is none. The casts to a toggle row below
    // are unchecked, so the title has to belong to a toggle; a null stays null through the cast
    // and is caught by the assertion.
    auto row = [&](const char* title) -> LookRow* {
        for (auto* candidate : shown.findChildren<LookRow*>())
            if (candidate->title() == QString::fromUtf8(title)) return candidate;
        return nullptr;
    };
    auto* sound = static_cast<LookToggleRow*>(row("Play a sound"));
    auto* reset = row("Say when it resets");
    ASSERT_TRUE(sound && reset && row("Sound"));
    EXPECT_TRUE(sound->isOn());
    // Off and on again comes back as the important sounds, not all of them.
    sound->toggle()->click();
    EXPECT_EQ(Sounds::level(*defaults), SoundLevel::off);
    EXPECT_FALSE(row("Sound")->isEnabled());
    sound->toggle()->click();
    EXPECT_EQ(Sounds::level(*defaults), SoundLevel::important);
    EXPECT_TRUE(row("Sound")->isEnabled());

    EXPECT_FALSE(reset->isEnabled());
    // Changed on the model and not through the page, so this shows that the rows follow it: the
    // reset row wakes up and a menu reads "At 75%".
    alerts.setLevel(75);
    EXPECT_TRUE(reset->isEnabled());
    bool shows75 = false;
    for (auto* menu : shown.findChildren<LookMenu*>()) shows75 |= menu->value() == QStringLiteral("At 75%");
    EXPECT_TRUE(shows75);

    auto* shortcut = static_cast<LookToggleRow*>(row("Answer with a shortcut"));
    ASSERT_TRUE(shortcut && shown.recorder());
    ASSERT_TRUE(shortcut->isOn());
    shortcut->toggle()->click();
    EXPECT_FALSE(agents.hotkeyEnabled());
    EXPECT_FALSE(shown.recorder()->isEnabled());
    save(shown, "agents-page-answering.png");
}

TEST_F(AgentsPageTest, PicturesOfGateRowsAndBadges) {
    QWidget root;
    // The filled background in the theme's ground colour gives the rows something to stand on in
    // the picture.
    root.setAutoFillBackground(true);
    QPalette palette = root.palette();
    palette.setColor(QPalette::Window, Theme::ground());
    root.setPalette(palette);
    // The layout makes `root` the parent of each widget added to it, so the rows and badges are
    // deleted with `root`.
    auto* layout = new QVBoxLayout(&root);
    std::vector<std::string> symbols;
    for (GateOutcome outcome : kAllGateOutcomes) {
        auto* row =
            new GateRow(gate(std::string(toString(outcome)), outcome, 1700000000, "/work/clone",
                             outcome == GateOutcome::deferred ? std::optional<std::string>("sudo") : std::nullopt));
        symbols.push_back(row->symbol());
        layout->addWidget(row);
    }
    for (const auto& status :
         {HookInstallStatus::installed(), HookInstallStatus::notInstalled(), HookInstallStatus::conflict("x")})
        layout->addWidget(new StatusBadge(status));
    root.resize(460, 420);
    root.show();
    ASSERT_TRUE(waitUntil([&] { return root.isVisible(); }));
    // The list follows the order of `kAllGateOutcomes`, and some outcomes share a symbol. Adding
    // or moving an outcome means changing this list as well.
    EXPECT_EQ(symbols, (std::vector<std::string>{"checkmark.circle.fill", "nosign", "checkmark.circle.fill",
                                                 "clock.arrow.circlepath", "checkmark.circle", "nosign"}));
    save(root, "agents-gate-rows.png");
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The unnamed namespace opened again in the same source is the same scope, so the fixture defined
// above can be used here.
TEST_F(AgentsPageTest, TheAnsweringShortcutSaysWhenItHoldsTheDictationKey) {
    struct Case {
        std::string holdKey;
        bool noted;
    };
    for (const Case& c : std::vector<Case>{{"control", true}, {"option", true}, {"command", false}}) {
        // The settings are stored before the model and the page are made, so each round builds
        // both anew from its own hold key.
        defaults->set("dictation.enabled", true);
        defaults->set("dictation.holdKey", c.holdKey);
        AgentsWidgetModel agents(*defaults);
        // Ctrl+Alt+Y: it holds the Ctrl and the Alt keys, not Super.
        agents.setHotkey(GlobalHotkey::Binding{16, GlobalHotkey::Binding::kControl | GlobalHotkey::Binding::kOption});
        AgentsPageModels models;
        models.defaults = defaults.get();
        models.agents = &agents;
        AgentsPage shown(*model, models, false);
        ASSERT_NE(shown.recorder(), nullptr);
        // The page is not shown and the event loop does not turn, so the note must be there as
        // soon as the page is built. For "control" and "option" the binding contains the hold key;
        // for "command" it does not, and there must be no note.
        const auto problem = shown.recorder()->problem();
        EXPECT_EQ(problem.has_value(), c.noted) << c.holdKey << ": " << problem.value_or("");
    }
}

}  // namespace
}  // namespace corvane
