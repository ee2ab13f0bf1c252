/*
 * Runs the built hook program as a child process against the model and checks the cards that a
 * list widget builds from the model's sessions. SetUp ties the model's stateChanged signal to
 * sync(), which creates or updates one row per session id. A test starts a hook, waits until the
 * model or the card shows its effect, clicks through the list widget, then reads the hook's
 * output. The helpers row() and has() look up "t1", the id that hook() writes into its input. A
 * changed card needs settle() before its positions are read; picture() calls it itself.
 */
#include <QVBoxLayout>
#include <map>

#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/RuleSuggestionCard.hpp"
#include "Policy/PolicyStore.hpp"
#include "SessionCardTestSupport.hpp"
#include "SessionTexts/SessionRegistry.hpp"
#include "Support/ChildProcess.hpp"

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Sessions made by the real corvane-hook, run as Claude Code runs it in a tmux pane, shown as the
// agents list shows them: one card per session, kept by session id and handed each new record.
class SessionCardHookTest : public SessionCardTest {
protected:
    // The base SetUp has to run first, because it makes the model that the signal below is
    // connected to.
    void SetUp() override {
        SessionCardTest::SetUp();
        project = home.root() / "project";
        // hook() starts its child in this folder, so it has to exist before the first hook runs.
        std::filesystem::create_directories(project);
        owner = std::make_unique<QWidget>();
        column = new QVBoxLayout(owner.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // The stretch takes the spare height and keeps the rows at the top. It has to stay the
        // last item, since sync() inserts in front of it.
        column->addStretch(1);
        // A pinned scheme keeps the colour checks independent of the desktop's own light or dark
        // setting.
        Theme::pinColorScheme(&list(), ColorScheme::dark);
        // Qt treats the widget as shown, so layout and visibility checks work, but no window
        // appears on the screen.
        list().setAttribute(Qt::WA_DontShowOnScreen);
        list().resize(380, 200);
        list().show();
        // The list is the context object, so the connection ends when TearDown deletes it and
        // sync() is not called on deleted rows.
        QObject::connect(model.get(), &AppModel::stateChanged, &list(), [this] { sync(); });
    }
    void TearDown() override {
        // The cards go before the model they read.
        owner.reset();
        SessionCardTest::TearDown();
    }
    QWidget& list() { return *owner; }

    // Returns as soon as the child is started, because a gate's hook stays open until it is
    // answered. The three fields set here replace the same keys in the caller's body, so every run
    // belongs to session "t1" in the project folder.
    ChildProcess hook(const std::string& event, nlohmann::json body) {
        body["session_id"] = "t1";
        body["hook_event_name"] = event;
        body["cwd"] = project.string();
        return ChildProcess::start(buildBin() / "corvane-hook", {"--source", "claude-code", "--event", event},
                                   {.environment = {{"PWD", project.string()},
                                                    {"TERM_PROGRAM", "tmux"},
                                                    {"TMUX_PANE", "%7"},
                                                    {"TTY", "/dev/pts/77"}},
                                    .input = body.dump(),
                                    .folder = project,
                                    .errors = ChildOutput::inherit});
    }
    // Runs a hook that does not wait for the person, to its end.
    void quick(const std::string& event, nlohmann::json body) {
        ChildProcess run = hook(event, std::move(body));
        // A failed assertion here leaves quick() and marks the test as failed, but the calling
        // test goes on with its next line.
        ASSERT_TRUE(waitUntil([&] { return run.finished(); }, 10s));
        EXPECT_EQ(run.exitCode(), 0);
    }

    // The list follows the model: new sessions get a card, known ones their new record.
    void sync() {
        // Rows are added or updated here and not taken out, so the pointers kept in the map stay
        // good while the list widget lives.
        for (const AgentSession& s : model->state().ordered()) {
            auto found = rows.find(s.id);
            if (found == rows.end()) {
                auto* row = new SessionRowView(*model, s, {}, &list());
                // The index lies just before the stretch. With the stretch alone the count is 1
                // and the first row goes to 0; with one row the count is 2 and the next goes to 1.
                column->insertWidget(column->count() - 1, row);
                rows[s.id] = row;
            } else {
                found->second->setSession(s);
            }
        }
    }
    // Syncs before looking, so a wait that polls this sees the model's present state. Gives null
    // until the model knows "t1".
    SessionRowView* row() {
        sync();
        auto found = rows.find("t1");
        return found == rows.end() ? nullptr : found->second;
    }
    // False while the session is unknown, so a test can poll it before the first hook has reached
    // the model.
    bool has(const std::function<bool(const AgentSession&)>& test) {
        auto it = model->state().sessions.find("t1");
        return it != model->state().sessions.end() && test(it->second);
    }
    void settle() {
        // A resize can lead to layout work that changes the height asked for, so the height is
        // taken again after the events have run.
        for (int pass = 0; pass < 3; ++pass) {
            list().resize(list().width(), std::max(60, column->totalHeightForWidth(list().width())));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    QImage picture(const std::string& name) {
        settle();
        // Two image pixels per logical pixel: a list of 380 by 200 gives 760 by 400, and the
        // logical offset 0.5 falls on the second pixel row.
        QImage image(list().size() * 2, QImage::Format_ARGB32);
        image.setDevicePixelRatio(2);
        // Black is the ground that half-transparent colours are mixed with, which is why expected
        // colours are computed over Qt::black.
        image.fill(Qt::black);
        list().render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(QString::fromStdString((screensFolder() / ("session-accept-" + name + ".png")).string()));
        return image;
    }
    GateButton* gateButton(QWidget* card, const QString& name) {
        for (auto* b : card->findChildren<GateButton*>())
            if (b->accessibleName() == name && b->isVisibleTo(card)) return b;
        return nullptr;
    }

    std::filesystem::path project;
    // Owns the list widget and, through it, the layout and the rows. The two members below hold
    // plain pointers into it and must not be followed after it is reset.
    std::unique_ptr<QWidget> owner;
    QVBoxLayout* column = nullptr;
    std::map<std::string, SessionRowView*> rows;
};

// The steps build on each other: one card lives through the prompt, the gate, the question and the
// receipt, and the recorded jumps add up over the whole test.
TEST_F(SessionCardHookTest, AHookedSessionWaitsOnItsCardAndLeavesAReceiptWhenItEnds) {
    quick("SessionStart", {{"source", "startup"}});
    quick("UserPromptSubmit", {{"prompt", "fix the flaky build"}});
    // The end of the hook process does not show that the model has taken the prompt in, so the
    // test waits for the record itself.
    ASSERT_TRUE(waitUntil([&] { return has([](const AgentSession& s) { return s.lastPrompt.has_value(); }); }));
    SessionRowView* card = row();
    ASSERT_TRUE(card);
    ASSERT_FALSE(card->showsFinished());
    EXPECT_EQ(card->findChild<MarkdownText*>(QStringLiteral("lastMessage"))->plainText(),
              QStringLiteral("You: fix the flaky build"));
    ASSERT_TRUE(card->session().jumpTarget);

    // Hovering shows the way to the pane; a click on the title jumps there.
    card->setHovered(true);
    ASSERT_TRUE(waitUntil([&] { return card->jumpHint() && card->jumpHint()->isVisibleTo(card); }));
    EXPECT_EQ(card->findChild<InkLabel*>(QStringLiteral("jumpHintText"))->text(), QStringLiteral("Open in tmux"));
    picture("live");
    clickAt(list(), centreIn(&list(), card->findChild<QWidget*>(QStringLiteral("title"))));
    // One title click gives the first jump. The later checks still expect 1, so clicks on the
    // gate, on its button and on Dismiss must add none.
    ASSERT_TRUE(jumpsSettle(1));
    EXPECT_EQ(jumps->back(), "t1");

    // The detail opens and stays open while the session moves on.
    list().setProperty("reduceMotion", true);
    clickAt(list(), centreIn(&list(), card->detailToggle()));
    ASSERT_TRUE(waitUntil([&] { return card->detailMotion().state() != QAbstractAnimation::Running; }));
    ASSERT_TRUE(card->detail());

    // A gate without a rule: the card carries it and turns orange; its blank part holds the click.
    ChildProcess gate = hook("PreToolUse", {{"tool_name", "Bash"}, {"tool_input", {{"command", "make deploy"}}}});
    ASSERT_TRUE(waitUntil([&] { return row()->gateCard() != nullptr; }, 10s));
    // The same pointer means that the row was updated in place, which lets the open detail and the
    // hover survive the new record.
    EXPECT_EQ(row(), card);
    EXPECT_TRUE(card->expanded());
    EXPECT_TRUE(card->hovered());
    const QImage held = picture("gate");
    const QPoint edge = card->mapTo(&list(), QPoint(card->width() / 2, 0));
    EXPECT_TRUE(near(at(held, QPointF(edge.x(), edge.y() + 0.5)), over(Theme::needs(), 0.45, Qt::black), 40))
        << at(held, edge).name().toStdString();
    clickAt(list(), card->gateCard()->mapTo(&list(), QPoint(3, 3)));
    EXPECT_TRUE(jumpsSettle(1));
    // The click on the blank corner gave no answer, so the hook process must still be waiting.
    EXPECT_FALSE(gate.finished());
    // A card that has just come takes no answer for a moment, so that a click meant for what
    // stood there before does not answer it.
    ASSERT_TRUE(waitUntil([&] { return !card->gateCard()->settling(); }));
    // The gate made the card taller, so the layout has to settle before the button's centre is
    // worked out.
    settle();
    GateButton* approve = gateButton(card->gateCard(), QStringLiteral("Approve"));
    ASSERT_TRUE(approve);
    clickAt(list(), centreIn(&list(), approve));
    ASSERT_TRUE(waitUntil([&] { return gate.finished(); }, 10s));
    EXPECT_NE(gate.output().find(R"("permissionDecision":"allow")"), std::string::npos) << gate.output();
    ASSERT_TRUE(waitUntil([&] { return row()->gateCard() == nullptr; }));
    EXPECT_TRUE(jumpsSettle(1));

    // A question, then the agent exits: the receipt takes the gate's place, and Dismiss clears it
    // from the saved sessions.
    ChildProcess asked = hook("PreToolUse", {{"tool_name", "AskUserQuestion"},
                                             {"tool_input",
                                              {{"questions",
                                                {{{"question", "Which database?"},
                                                  {"header", "DB"},
                                                  {"options", {{{"label", "Postgres"}}, {{"label", "SQLite"}}}},
                                                  {"multiSelect", false}}}}}}});
    ASSERT_TRUE(waitUntil([&] { return row()->gateCard() != nullptr; }, 10s));
    // Ends the session while the question's hook is still waiting; that hook must then finish
    // without an answer.
    quick("SessionEnd", {{"reason", "exit"}});
    ASSERT_TRUE(waitUntil([&] { return asked.finished(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return row()->receipt() != nullptr; }));
    EXPECT_EQ(card->receipt()->title(), QStringLiteral("Claude Code exited before you answered"));
    picture("receipt");
    // Writes the saved sessions at once, so that the file can be read on the next lines without
    // waiting for the delayed save.
    model->persistNow();
    const auto saved = SessionRegistry::defaultFilePath();
    EXPECT_NE(readFile(saved).find("questionReceipt"), std::string::npos);
    clickAt(list(), centreIn(&list(), card->receipt()->dismissButton()));
    ASSERT_TRUE(waitUntil([&] { return has([](const AgentSession& s) { return !s.questionReceipt; }); }));
    model->persistNow();
    EXPECT_EQ(readFile(saved).find("questionReceipt"), std::string::npos) << readFile(saved);
    // Nothing is left to answer: the card folds into the finished line.
    ASSERT_TRUE(waitUntil([&] { return row()->showsFinished(); }));
    picture("finished");
    EXPECT_TRUE(jumpsSettle(1));
}

TEST_F(SessionCardHookTest, TwoAllowancesBringTheRuleCardWhoseRuleLetsTheNextCallThrough) {
    quick("SessionStart", {{"source", "startup"}});
    const nlohmann::json call = {{"tool_name", "Bash"}, {"tool_input", {{"command", "npm test"}}}};
    for (int i = 0; i < 2; ++i) {
        ChildProcess gate = hook("PreToolUse", call);
        // The row may not exist yet on the first turn, so it is tested before its gate card is
        // asked for.
        ASSERT_TRUE(waitUntil([&] { return row() && row()->gateCard() != nullptr; }, 10s));
        ASSERT_TRUE(waitUntil([&] { return !row()->gateCard()->settling(); }));
        settle();
        GateButton* approve = gateButton(row()->gateCard(), QStringLiteral("Approve"));
        ASSERT_TRUE(approve);
        clickAt(list(), centreIn(&list(), approve));
        // The hook ends before the loop starts the next one, so the two allowances are separate
        // requests for the same command.
        ASSERT_TRUE(waitUntil([&] { return gate.finished(); }, 10s));
        ASSERT_TRUE(waitUntil([&] { return row()->gateCard() == nullptr; }));
    }
    ASSERT_TRUE(waitUntil([&] { return model->ruleSuggestion().has_value(); }));
    const PolicyStore store(PolicyStore::defaultGlobalFilePath());
    auto* offer = new RuleSuggestionCard(*model, *model->ruleSuggestion(), store, &list());
    // Index 0 puts the offer above the session rows. The stretch stays last, so sync() still
    // inserts at the right place.
    column->insertWidget(0, offer);
    picture("rule-offer");
    QAbstractButton* allow = offer->button(QStringLiteral("Allow it"));
    ASSERT_TRUE(allow);
    clickAt(list(), centreIn(&list(), allow));
    EXPECT_FALSE(offer->problem());
    EXPECT_FALSE(model->ruleSuggestion().has_value());
    // The file is checked without a wait, so the click itself must have written the rule.
    ASSERT_TRUE(std::filesystem::exists(store.globalFilePath()));
    EXPECT_NE(readFile(store.globalFilePath()).find("npm"), std::string::npos) << readFile(store.globalFilePath());

    // The same call now passes by the rule, with no card.
    ChildProcess third = hook("PreToolUse", call);
    ASSERT_TRUE(waitUntil([&] { return third.finished(); }, 10s));
    // This wording shows that the rule allowed the call, since no one clicked Approve this time.
    EXPECT_NE(third.output().find("Approved by Corvane policy rule"), std::string::npos) << third.output();
    EXPECT_FALSE(row()->gateCard());
}

}  // namespace
}  // namespace corvane::test
