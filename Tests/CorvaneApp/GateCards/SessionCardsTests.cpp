/*
 * Puts session rows, the waiting indicator, the rule offer and the quick prompt into off-screen
 * windows and checks their texts, geometry, pixels and clicks. Some tests hand a row a record
 * built by made(), which the model does not hold; others use hold() to get a request waiting in
 * the model and read its record with session(). A row made by hand is not tied to the model's
 * signal, so a test passes it a changed record through setSession(). Host.picture() settles the
 * layout before it draws, so positions and colours are read after it. The recorded jumps add up
 * within a test, so a later count includes the earlier ones.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <cmath>
#include <fstream>

#include "CardMarkup/AgentText.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/QuickPromptView.hpp"
#include "CorvaneApp/SessionCards/RuleSuggestionCard.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "CorvaneApp/SessionCards/WaitingIndicator.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "SessionCardTestSupport.hpp"
#include "SessionTexts/SessionCardText.hpp"

namespace corvane::test {
namespace {

// Checks one row per status against the table: the pill's word and dot, the tile's ground, the
// border and the meta line.
TEST_F(SessionCardTest, LiveCardTintsTilePillAndBorderByStatus) {
    // The tint and the border are separate columns because an error has its own tint and still
    // keeps the plain border.
    const struct {
        SessionStatus status;
        const char* word;
        QColor tint;
        bool tintedBorder;
    } cases[] = {
        {SessionStatus::starting, "Starting", Theme::running(), false},
        {SessionStatus::running, "Working", Theme::running(), false},
        {SessionStatus::needsAttention, "Needs you", Theme::needs(), true},
        {SessionStatus::waitingQuestion, "Needs you", Theme::needs(), true},
        {SessionStatus::idle, "Your turn", Theme::done(), false},
        {SessionStatus::error, "Error", Theme::danger(), false},
    };
    for (const auto& c : cases) {
        AgentSession s = made(c.status);
        s.lastPrompt = "make the build pass on the ARM runners";
        s.lastResponse = "The `cache` step now keys on the **lock file**; two runs passed.";
        // The row starts without a parent. The host's layout gives it to the window, which deletes
        // it when the loop turn ends.
        auto* row = new SessionRowView(*model, s);
        Host host(row);
        // The status is part of the picture's name, so the cases do not overwrite each other's
        // files.
        const QImage image = host.picture(std::string("live-") + std::string(toString(c.status)));
        ASSERT_FALSE(row->showsFinished());
        auto* pill = row->findChild<SessionStatusPill*>();
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->text().toStdString(), c.word);
        // The pill's dot is the tint; the tile's ground the tint at 13 % over the row fill.
        const QPoint dot = pill->mapTo(&host.window, QPoint(11, 10));
        // The tolerance of 12 leaves room for smoothing at the dot's edge and for rounding when
        // colours are mixed.
        EXPECT_TRUE(near(at(image, dot), c.tint, 12)) << c.word << " " << at(image, dot).name().toStdString();
        auto* tile = row->findChild<AgentTile*>();
        const QPoint tileCorner = tile->mapTo(&host.window, QPoint(4, 26));
        const QColor fill = Theme::rowFill(row);
        // The row fill can be half transparent, so it is first mixed with the black image to get
        // the opaque ground under the tile. A white fill at 10 % would come out at about 26 per
        // channel, and the tint is then laid over that.
        const QColor ground = over(QColor(fill.red(), fill.green(), fill.blue()), fill.alphaF(), Qt::black);
        EXPECT_TRUE(near(at(image, tileCorner), over(c.tint, 0.13, ground), 10))
            << c.word << " " << at(image, tileCorner).name().toStdString();
        // The border: the tint at 45 % while the session wants the person, else the row stroke.
        const QColor border = at(image, QPointF(row->width() / 2.0, 0.5));
        const QColor expected =
            c.tintedBorder ? over(c.tint, 0.45, Qt::black) : over(Theme::rowStroke(row), 1, Qt::black);
        EXPECT_EQ(row->borderWantsAttention(), c.tintedBorder);
        // The pixel is compared just for the tinted border; for the other statuses
        // borderWantsAttention() carries the check.
        if (c.tintedBorder) {
            EXPECT_TRUE(near(border, expected, 40)) << c.word << " " << border.name().toStdString();
        }
        // made() sets the start 2 h 15 min 3 s back and three turns. The spare seconds keep the
        // text at 2h15m while the test runs.
        EXPECT_EQ(row->metaText().toStdString(), "Ghostty \u00B7 2h15m \u00B7 3 replies");
    }
}

// The status stays running, which alone would give the running tint. The question left to the
// terminal turns the colour to the needs tint, but the border stays plain because Corvane has
// nothing to answer here.
TEST_F(SessionCardTest, AskingInItsTerminalIsOrangeButKeepsAQuietBorder) {
    AgentSession s = made(SessionStatus::running);
    // The summary is the product's own text for a request handed back to the terminal, taken from
    // the constant so that the two cannot drift apart.
    s.lastSummary = std::string(SessionCardText::handedBack);
    s.pendingQuestion = "Allow edits to Package.swift?";
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    const QImage image = host.picture("terminal-ask");
    EXPECT_EQ(row->statusColour(), Theme::needs());
    EXPECT_FALSE(row->borderWantsAttention());
    ASSERT_TRUE(row->terminalAskCard());
    // The card's own button jumps; its blank parts do not.
    click(row->terminalAskCard(), QPoint(4, row->terminalAskCard()->height() - 4));
    EXPECT_TRUE(jumpsSettle(0));
    for (auto* button : row->terminalAskCard()->findChildren<QAbstractButton*>())
        click(button, button->rect().center());
    // The loop clicks every button found in the card, so a total of 1 also shows that no second
    // button jumps.
    EXPECT_TRUE(jumpsSettle(1));
}

// Covers the whole card for a question that has to be answered in the terminal: its texts,
// spacing, colours and which parts react to a click.
TEST_F(SessionCardTest, TerminalAskCardSaysWhereToAnswerAndOnlyItsButtonJumps) {
    AgentSession s = made(SessionStatus::running);
    // The text begins with a marker and has more lines than the card shows, so both the removal of
    // the marker and the cut can be checked.
    s.pendingQuestion =
        "Approve in terminal \u00B7 Which of these should I keep?\n1. the old cache key\n2. the new "
        "lock-file key\n3. both, merged\n4. neither\n5. ask again later";
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    const QImage image = host.picture("terminal-ask-card");
    TerminalAskCard* card = row->terminalAskCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->heading()->text().toStdString(), "Claude Code is asking in Ghostty");
    // The marker the hook puts before the question never shows; five lines are cut to four.
    EXPECT_EQ(card->subject()->plainText().toStdString().rfind("Which of these", 0), 0u);
    // The count is taken at the label's real width, since wrapping depends on it.
    EXPECT_EQ(card->subject()->lineCount(card->subject()->width()), 4);
    EXPECT_EQ(card->answerThere()->text().toStdString(),
              "Corvane can't answer this one for it. Answer it in the terminal.");
    EXPECT_EQ(card->jumpButton()->text().toStdString(), "Jump to terminal");

    // Top to bottom, 7 pt apart inside 10 pt of padding; the button spans the card's width.
    auto* button = card->jumpButton();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A label at y 10
    // with height 20 has its bottom at 29, so a gap of 7 puts the next one at 37.
    EXPECT_GE(card->subject()->y() - card->heading()->geometry().bottom() - 1, 7);
    EXPECT_EQ(card->answerThere()->y(), card->subject()->geometry().bottom() + 1 + 7);
    EXPECT_EQ(button->y(), card->answerThere()->geometry().bottom() + 1 + 7);
    EXPECT_EQ(button->x(), 10);
    // Ten points of padding on the left and on the right leave the card's width less 20.
    EXPECT_EQ(button->width(), card->width() - 20);
    EXPECT_EQ(card->height() - button->geometry().bottom() - 1, 10);

    // Colours: the button's ground is the orange itself, its label dark brown; the card a faint
    // orange wash over the row.
    const QPoint buttonEdge = button->mapTo(&host.window, QPoint(6, button->height() / 2));
    EXPECT_TRUE(near(at(image, buttonEdge), Theme::needs(), 6)) << at(image, buttonEdge).name().toStdString();
    bool brown = false;
    // Where the letters fall depends on the font, so the scan walks the button's middle line and
    // stops at the first pixel close to the label's brown.
    for (int x = 0; x < button->width() && !brown; ++x) {
        const QColor c = at(image, button->mapTo(&host.window, QPoint(x, button->height() / 2)));
        brown = near(c, QColor::fromRgbF(0.14f, 0.09f, 0.01f), 30);
    }
    EXPECT_TRUE(brown);
    const QPoint wash = card->mapTo(&host.window, QPoint(card->width() - 5, card->height() / 2));
    // The wash is too faint for a fixed colour, so the check is that red outweighs blue, as it
    // does in orange.
    EXPECT_GT(at(image, wash).red(), at(image, wash).blue());

    // Clicks on the header, the texts and the blank padding stay in the card; the button jumps.
    for (QWidget* part : {static_cast<QWidget*>(card->heading()), static_cast<QWidget*>(card->subject()),
                          static_cast<QWidget*>(card->answerThere())})
        clickAt(host.window, centreIn(&host.window, part));
    // A point 3 pixels in lies within the 10 points of padding, so no label or button is under it.
    clickAt(host.window, card->mapTo(&host.window, QPoint(3, 3)));
    EXPECT_TRUE(jumpsSettle(0));
    clickAt(host.window, centreIn(&host.window, button));
    EXPECT_TRUE(jumpsSettle(1));
    // A click near the button's corner, away from its label, must jump as well, which brings the
    // total to 2.
    clickAt(host.window, button->mapTo(&host.window, QPoint(2, 2)));
    EXPECT_TRUE(jumpsSettle(2));
}

// Every text a row shows, its accessible names and tooltips included.
QStringList textsOf(QWidget& root) {
    QStringList texts;
    // Adds the strings one widget can show or announce. The casts give null for other types, so a
    // widget adds just the texts it has.
    auto add = [&](QWidget* widget) {
        texts << widget->accessibleName() << widget->toolTip() << widget->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        if (auto* markdown = qobject_cast<MarkdownText*>(widget)) texts << markdown->plainText();
        // The full text is taken, not the clamped one, so characters in the part cut from view are
        // checked too.
        if (auto* clamped = qobject_cast<ClampedText*>(widget)) texts << clamped->fullText();
        if (auto* always = qobject_cast<AlwaysLine*>(widget)) texts << always->shown();
    };
    // findChildren() does not return the widget it is called on, so the root is added by itself.
    add(&root);
    // The search goes through all levels and includes hidden widgets, so texts that are not on
    // view now are covered as well.
    for (auto* child : root.findChildren<QWidget*>()) add(child);
    return texts;
}

// A title and a command with a right-to-left override and a bell show both as visible escapes,
// in the row, the embedded gate card, their accessible names and tooltips.
TEST_F(SessionCardTest, DirectionOverridesAndControlsShowAsVisibleEscapes) {
    // The command reaches the row through a real held request, so the embedded gate card has to
    // escape it too.
    auto reply = hold("s1", bash("s1", "cp a \u202Egnp.exe b\u0007"));
    // This is a copy of the model's record. The title and prompt set on it reach the row but not
    // the model.
    AgentSession s = session("s1");
    s.title = "Fix \u202Egnp.exe\u0007 now";
    s.lastPrompt = "rename \u202Efdp.exe";
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    ASSERT_TRUE(row->gateCard());
    // Hovering brings in the way to the terminal, so its texts are among those collected below.
    row->setHovered(true);
    QCoreApplication::sendPostedEvents();
    host.picture("live-direction-override");
    const QStringList texts = textsOf(host.window);
    // Finding no raw character would also pass if the text had simply been dropped, so at least
    // one text must hold the written-out escape.
    bool escaped = false;
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0x0007))) << text.toStdString();
        escaped = escaped || text.contains(QStringLiteral("\u27E8U+202E\u27E9"));
    }
    EXPECT_TRUE(escaped);

    // The finished line and the agents list show the title the same way.
    AgentSession done = made(SessionStatus::done, "s9");
    // The finished line is built by other widgets than the live card, so the same title characters
    // are tried there again.
    done.title = "Ship \u202Egnp.exe\u0007";
    auto* finished = new SessionRowView(*model, done);
    Host finishedHost(finished);
    finishedHost.picture("finished-direction-override");
    for (const QString& text : textsOf(finishedHost.window)) {
        EXPECT_FALSE(text.contains(QChar(0x202E))) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0x0007))) << text.toStdString();
    }
    // Answers the held request, so that its reply has arrived before the test ends.
    model->resolve(session("s1"), PermissionDecision::deny);
    ASSERT_TRUE(ready(reply) || waitUntil([&] { return ready(reply); }));
}

// A very long prompt and reply are cut before the row lays them out; the record keeps them whole.
TEST_F(SessionCardTest, LongAgentTextIsCutBeforeItIsLaidOut) {
    AgentSession s = made(SessionStatus::idle);
    s.lastPrompt = std::string(150 * 1024, 'p');
    // An opening bracket can begin a Markdown link, so a long run of them would give the text
    // parser work over its whole length if the cut came after parsing.
    s.lastResponse = std::string(150 * 1024, '[');
    auto* row = new SessionRowView(*model, s);
    // The hover is set before the row is laid out, so the hovered state has to cope with the long
    // texts as well.
    row->setHovered(true);
    Host host(row);
    auto* message = row->findChild<MarkdownText*>(QStringLiteral("lastMessage"));
    ASSERT_TRUE(message);
    // The allowance of 40 covers the little that is added around the cut text, such as the
    // ellipsis checked on the next line.
    EXPECT_LE(message->plainText().size(), qsizetype(kShownAgentTextLimit + 40));
    EXPECT_TRUE(message->plainText().endsWith(QChar(0x2026)));
    // The cut applies to what is shown: the record still holds 153600 characters.
    EXPECT_EQ(s.lastResponse->size(), 150u * 1024);
}

// A record can carry both a held permission and a question for the terminal. The request that can
// be answered here wins, and the two cards do not appear together.
TEST_F(SessionCardTest, APermissionRequestTakesTheTerminalAskCardsPlace) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    AgentSession s = session("s1");
    // Set on the copy, next to the pending permission that the record already has.
    s.pendingQuestion = "Which branch?";
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    EXPECT_TRUE(row->gateCard());
    EXPECT_FALSE(row->terminalAskCard());
}

// Follows one held gate from its appearance to its answer and separates clicks that belong to the
// gate card from clicks on the row that jump.
TEST_F(SessionCardTest, HeldGateIsEmbeddedAndItsBlankPartsNeverJump) {
    auto reply = hold("s1", bash("s1", "make deploy"));
    AgentSession s = session("s1");
    s.jumpTarget = JumpTarget{};
    // The target names a terminal application and no tmux pane, which is why the hint below reads
    // "Open terminal".
    s.jumpTarget->terminalApp = "ghostty";
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    ASSERT_TRUE(row->gateCard());
    const QImage image = host.picture("live-gate");
    // The border turns orange: the needs colour at 45 %.
    EXPECT_TRUE(near(at(image, QPointF(row->width() / 2.0, 0.5)), over(Theme::needs(), 0.45, Qt::black), 40))
        << at(image, QPointF(row->width() / 2.0, 0.5)).name().toStdString();

    // A press on the gate card's blank corner stays in it: no jump, and the hook keeps waiting.
    PermissionCardView* gate = row->gateCard();
    // Qt passes a mouse press that a widget does not accept on to its parent. The gate card has to
    // take this one, or the row would jump.
    clickAt(host.window, gate->mapTo(&host.window, QPoint(3, 3)));
    EXPECT_TRUE(jumpsSettle(0));
    // The blank press must not count as an answer either.
    EXPECT_TRUE(stillWaiting(reply, *gate));

    // Hovering shows the way to the terminal; a click on the title jumps.
    row->setHovered(true);
    // The hint is looked up after the posted events have run, so that work put off by the hover is
    // done.
    QCoreApplication::sendPostedEvents();
    auto* hint = row->findChild<InkLabel*>(QStringLiteral("jumpHintText"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Open terminal"));
    QWidget* title = row->findChild<QWidget*>(QStringLiteral("title"));
    clickAt(host.window, centreIn(&host.window, title));
    EXPECT_TRUE(jumpsSettle(1));
    EXPECT_EQ(jumps->front(), "s1");
    // So does a click on the meta line of the footer.
    clickAt(host.window, centreIn(&host.window, row->findChild<QWidget*>(QStringLiteral("meta"))));
    // The title gave the first jump and the meta line gives the second.
    EXPECT_TRUE(jumpsSettle(2));

    // Answered: the next update takes the gate card away, the row keeps its hover.
    model->resolve(session("s1"), PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return !session("s1").pendingPermission; }));
    // This row does not listen to the model, so the answered record is handed to it here. The wait
    // above makes sure that the record no longer carries the permission.
    row->setSession(session("s1"));
    EXPECT_FALSE(row->gateCard());
    // Removing the gate card changes the row's content but must not reset the state the pointer
    // has given it.
    EXPECT_TRUE(row->hovered());
    ASSERT_TRUE(ready(reply) || waitUntil([&] { return ready(reply); }));
}

// Checks the finished line and its Git details, then switches the same row to a live card and back
// by changing the receipt.
TEST_F(SessionCardTest, DoneSessionsFoldIntoAFinishedLineThatJumps) {
    AgentSession s = made(SessionStatus::done);
    // Stands in for the Git lookup: it knows the folder that made() uses and gives nothing for
    // another one.
    RepositoryLookup repositories = [](const std::string& cwd) -> std::optional<GitStatus> {
        if (cwd == "/work/corvane") return GitStatus("feature/session-cards", 0, 0, 0, 2, 0, std::nullopt, false);
        return std::nullopt;
    };
    auto* row = new SessionRowView(*model, s, repositories);
    Host host(row, 360);
    host.picture("finished");
    ASSERT_TRUE(row->showsFinished());
    auto* card = row->findChild<FinishedSessionsCard*>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->findChild<InkLabel*>(QStringLiteral("header"))->text(), QStringLiteral("Finished"));
    // A row stands for one session, so the finished card inside it holds one line.
    ASSERT_EQ(card->rows().size(), 1u);
    FinishedSessionRow* line = card->rows().front();
    // made() puts the last activity 7 min 5 s back, 425 seconds, which shows as whole minutes.
    EXPECT_EQ(line->ageText(), QStringLiteral("7m ago"));
    EXPECT_EQ(line->findChild<InkLabel*>(QStringLiteral("branch"))->text(), QStringLiteral("feature/session-cards"));
    // Only untracked files: they count, so the line never reads "0 changed".
    EXPECT_EQ(line->findChild<InkLabel*>(QStringLiteral("changed"))->text(), QStringLiteral("2 changed"));
    // The title holds Markdown stars around "flaky"; the accessible name must be read out without
    // them.
    EXPECT_EQ(line->accessibleName(), QStringLiteral("Fix the flaky build, finished"));
    clickAt(host.window, centreIn(&host.window, line));
    EXPECT_TRUE(jumpsSettle(1));

    // A receipt brings the live card back; a folder that is no repository shows no branch.
    QuestionReceipt receipt;
    receipt.question = "Which database?";
    receipt.reason = QuestionReceipt::Reason::agentExited;
    receipt.at = Date::now();
    s.questionReceipt = receipt;
    // The status is still done. The receipt alone is what turns the line back into a live card.
    row->setSession(s);
    EXPECT_FALSE(row->showsFinished());
    ASSERT_TRUE(row->receipt());
    s.questionReceipt.reset();
    // The lookup has no answer for this folder, so the finished line has to appear without a
    // branch.
    s.cwd = "/elsewhere";
    row->setSession(s);
    ASSERT_TRUE(row->showsFinished());
    // The search covers the whole row, so a branch label left over from the first finished line
    // would be found here too.
    EXPECT_FALSE(row->findChild<InkLabel*>(QStringLiteral("branch")));
}

// Covers two reasons for a receipt: the agent ended, made by the model itself, and a question
// handed back to the terminal, made by hand.
TEST_F(SessionCardTest, ReceiptsWordTheirReasonAndDismissThroughTheModel) {
    // The hook's own path: a question held, then the agent ends.
    auto reply = hold(
        "s1", questions("s1", nlohmann::json::array({{{"question", "Which database?"},
                                                      {"header", "DB"},
                                                      {"options", {{{"label", "Postgres"}}, {{"label", "SQLite"}}}},
                                                      {"multiSelect", false}}})));
    // The end of the session is sent while the question is still held, so the receipt comes from
    // the model's own handling. The greeting envelope goes first.
    UnixSocketClient::send(
        SocketPath::defaultPath(),
        {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(payload("SessionEnd", {{"session_id", "s1"}}))}, false,
        5);
    // The row is built from the record afterwards, so the receipt has to be in the model by then.
    ASSERT_TRUE(waitUntil([&] { return session("s1").questionReceipt.has_value(); }));
    auto* row = new SessionRowView(*model, session("s1"));
    Host host(row);
    host.picture("receipt-exited");
    QuestionReceiptView* receipt = row->receipt();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->title(), QStringLiteral("Claude Code exited before you answered"));
    // The agent is gone, so this receipt is drawn dimmer than the one below, which still waits for
    // an answer in its terminal.
    EXPECT_DOUBLE_EQ(receipt->opacity(), 0.85);
    ASSERT_TRUE(receipt->findChild<MarkdownText*>(QStringLiteral("question")));
    EXPECT_FALSE(receipt->findChild<InkLabel*>(QStringLiteral("provenance")));
    click(receipt->dismissButton(), receipt->dismissButton()->rect().center());
    // The check reads the model, not the row: Dismiss has to clear the receipt in the record, and
    // this row is not told about it.
    ASSERT_TRUE(waitUntil([&] { return !session("s1").questionReceipt; }));
    // The click on Dismiss must not pass through to the row and jump.
    EXPECT_TRUE(jumpsSettle(0));

    // Handed back to a terminal five minutes ago: the name and age, at full opacity.
    AgentSession s = made(SessionStatus::idle, "s2");
    // The terminal's recorded name carries an ending that the texts below leave out.
    s.terminal = TerminalInfo{"iTerm.app", {}, {}, {}};
    QuestionReceipt ignored;
    ignored.question = "Ship it?";
    ignored.reason = QuestionReceipt::Reason::ignored;
    // 302 seconds back: the two spare seconds put the age past five minutes, and it reads "5 min
    // ago" until six minutes have passed.
    ignored.at = Date::now().addingSeconds(-5 * 60 - 2);
    s.questionReceipt = ignored;
    auto* second = new SessionRowView(*model, s);
    Host other(second);
    other.picture("receipt-ignored");
    ASSERT_TRUE(second->receipt());
    EXPECT_EQ(second->receipt()->provenance(), QStringLiteral("iTerm \u00B7 5 min ago"));
    EXPECT_EQ(second->receipt()->explanation(),
              QStringLiteral(
                  "\u201CShip it?\u201D is waiting for your answer in iTerm. The island can't answer it any more."));
    EXPECT_DOUBLE_EQ(second->receipt()->opacity(), 1.0);
}

// Adds nothing to the fixture; it gives the indicator's tests a suite name of their own.
class WaitingIndicatorTest : public SessionCardTest {};

// Moves a hand-driven clock over the stage boundaries at 1, 5 and 20 seconds, then checks retry,
// cancel and the frozen state.
TEST_F(WaitingIndicatorTest, StagesRunAtTheBoundariesAndRetryStartsOver) {
    int retries = 0;
    int cancels = 0;
    WaitingIndicator::Options options;
    options.words = "Adding files…";
    options.retry = [&] { ++retries; };
    options.cancel = [&] { ++cancels; };
    auto* indicator = new WaitingIndicator(options);
    // Starting at 1000 and not at 0 shows that the stages go by elapsed time and not by the
    // clock's own value.
    double now = 1000;
    // The clock reads this local by reference, so a test sets it and calls refresh(). It is
    // declared before the host and so outlives the indicator that reads it.
    indicator->setClock([&] { return now; });
    Host host(indicator, 300);
    host.window.setProperty("reduceMotion", true);
    // The last column is the time to the next boundary: at 0.999 s one millisecond remains, at 1 s
    // four seconds until 5, at 5 s fifteen until 20. At 20 s no boundary is left, so there is no
    // next redraw.
    const struct {
        double at;
        WaitPace::Stage stage;
        std::optional<QString> sentence;
        bool buttons;
        std::optional<int> nextMs;
    } steps[] = {
        {0, WaitPace::Stage::quiet, std::nullopt, false, 1000},
        {0.999, WaitPace::Stage::quiet, std::nullopt, false, 1},
        {1, WaitPace::Stage::alive, std::nullopt, false, 4000},
        {5, WaitPace::Stage::explained, QStringLiteral("Adding files…"), false, 15000},
        {20, WaitPace::Stage::stuck, QStringLiteral("This is taking longer than usual."), true, std::nullopt},
    };
    for (const auto& step : steps) {
        now = 1000 + step.at;
        indicator->refresh();
        EXPECT_EQ(indicator->stage(), step.stage) << step.at;
        EXPECT_EQ(indicator->sentence(), step.sentence) << step.at;
        // Asks whether the button would show within the window, which also takes a hidden parent
        // into account.
        EXPECT_EQ(indicator->retryButton()->isVisibleTo(&host.window), step.buttons) << step.at;
        EXPECT_EQ(indicator->nextRedrawIn(), step.nextMs) << step.at;
        // Pictures once the change of stage has played.
        waitUntil([&] { return indicator->stageMotion().state() != QAbstractAnimation::Running; });
        if (step.stage == WaitPace::Stage::explained) host.picture("waiting-explained");
        if (step.stage == WaitPace::Stage::stuck) host.picture("waiting-stuck");
    }
    // The dots stand still at 0.6 with reduce motion.
    EXPECT_DOUBLE_EQ(indicator->dots()->dotOpacity(2, 0.3), 0.6);

    // At 25 seconds the first attempt is long stuck. Retry makes 1025 the new start, so the stage
    // falls back to quiet and the buttons go.
    now = 1025;
    click(indicator->retryButton(), indicator->retryButton()->rect().center());
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(indicator->attempt(), 1);
    EXPECT_EQ(indicator->stage(), WaitPace::Stage::quiet);
    EXPECT_FALSE(indicator->retryButton()->isVisibleTo(&host.window));
    // Twenty seconds after the retry, not after the first start, the second attempt is stuck as
    // well.
    now = 1045;
    indicator->refresh();
    EXPECT_EQ(indicator->stage(), WaitPace::Stage::stuck);
    click(indicator->cancelButton(), indicator->cancelButton()->rect().center());
    EXPECT_EQ(cancels, 1);
    // Cancel runs its callback and leaves the stage alone, whereas retry starts a new attempt.
    EXPECT_EQ(indicator->stage(), WaitPace::Stage::stuck);

    // Frozen by an ancestor: the stage of that moment, and no redraw at all.
    host.window.setProperty("waitElapsedOverride", 2.0);
    // The clock still reads 20 seconds into the second attempt, but the fixed value of 2.0 wins
    // and lies between 1 and 5. Without the freeze a redraw would be due in three seconds.
    indicator->refresh();
    EXPECT_EQ(indicator->stage(), WaitPace::Stage::alive);
    EXPECT_EQ(indicator->nextRedrawIn(), std::nullopt);
}

// Runs the same changes of stage with and without reduced motion. The two cases differ in how long
// the motion lasts.
TEST_F(WaitingIndicatorTest, AChangeOfStageFadesInWithASpringOrAShortEase) {
    // The spring's settling time is rounded up to whole milliseconds. The small amount taken off
    // first keeps a rounding error from adding one: 400.0000001 gives 400, not 401.
    const struct {
        bool reduceMotion;
        int milliseconds;
    } cases[] = {
        {true, 200},
        {false, static_cast<int>(std::ceil(springSettlingDuration(Spring{0.3, 1.0}) * 1000 - 1e-6))},
    };
    for (const auto& c : cases) {
        WaitingIndicator::Options options;
        options.words = "Adding files…";
        options.retry = [] {};
        auto* indicator = new WaitingIndicator(options);
        double now = 0;
        indicator->setClock([&] { return now; });
        Host host(indicator, 300);
        // Has to be set before refresh(), since the duration checked below belongs to the motion
        // that refresh() starts.
        host.window.setProperty("reduceMotion", c.reduceMotion);
        EXPECT_DOUBLE_EQ(indicator->dots()->groupOpacity(), 0);
        // Quiet to alive: the dots come in along the motion, not at once.
        now = 1;
        indicator->refresh();
        EXPECT_EQ(indicator->stageMotion().duration(), c.milliseconds) << c.reduceMotion;
        // Read straight after the change, when the fade has begun but cannot be complete.
        EXPECT_LT(indicator->dots()->groupOpacity(), 1);
        // A value on the way shows that the dots really move in and do not just jump to the end.
        ASSERT_TRUE(waitUntil([&] { return indicator->dots()->groupOpacity() > 0.1; }));
        ASSERT_TRUE(waitUntil([&] { return indicator->stageMotion().state() != QAbstractAnimation::Running; }));
        EXPECT_DOUBLE_EQ(indicator->dots()->groupOpacity(), 1);
        // Stuck: the sentence and the buttons fade in from clear.
        now = 30;
        // The clock goes from 1 to 30, so the indicator passes from alive to stuck without showing
        // the explained stage.
        indicator->refresh();
        // A widget without an opacity effect is drawn solid, so it counts as 1.0.
        auto opacity = [](QWidget* view) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        EXPECT_LT(opacity(indicator->retryButton()->parentWidget()), 0.5);
        // The buttons are already shown at the start of the fade; their holder's opacity is what
        // brings them in.
        EXPECT_TRUE(indicator->retryButton()->isVisibleTo(&host.window));
        ASSERT_TRUE(waitUntil([&] { return indicator->stageMotion().state() != QAbstractAnimation::Running; }));
        EXPECT_DOUBLE_EQ(opacity(indicator->retryButton()->parentWidget()), 1.0);
        // The same stage again moves nothing.
        indicator->refresh();
        // Repeated refreshes are normal, so one that finds the stage unchanged must not play the
        // fade again.
        EXPECT_NE(indicator->stageMotion().state(), QAbstractAnimation::Running);
    }
}

// Covers two variants: an indicator that shows its words at once, and one that shows dots and
// nothing else.
TEST_F(WaitingIndicatorTest, WordsFromTheStartAndDotsAlone) {
    WaitingIndicator::Options options;
    options.words = "Adding files…";
    options.wordsFromStart = true;
    auto* indicator = new WaitingIndicator(options);
    double now = 0;
    indicator->setClock([&] { return now; });
    Host host(indicator, 300);
    EXPECT_EQ(indicator->sentence(), QStringLiteral("Adding files…"));
    now = 5;
    indicator->refresh();
    // At the explained stage the words are already on view, so they change to a "Still" form with
    // the first letter lowered.
    EXPECT_EQ(indicator->sentence(), QStringLiteral("Still adding files…"));
    now = 30;
    indicator->refresh();
    // No retry was given, so the button does not exist even at the stuck stage, and the test must
    // not follow the pointer.
    EXPECT_FALSE(indicator->retryButton());
    EXPECT_EQ(indicator->sentence(), QStringLiteral("This is taking longer than usual."));

    WaitingIndicator::Options dots;
    dots.words = "……";
    dots.dotsOnly = true;
    dots.retry = [] {};
    auto* alone = new WaitingIndicator(dots);
    Host other(alone, 40);
    EXPECT_EQ(alone->sentence(), std::nullopt);
    // A retry was given here, but the dots-only form has no place for a button and leaves it out.
    EXPECT_FALSE(alone->retryButton());
    EXPECT_TRUE(alone->dots()->accessibleName().isEmpty());
    // Breathing: dim before its delay, pulsing after.
    EXPECT_TRUE(alone->dots()->breathing());
    EXPECT_DOUBLE_EQ(alone->dots()->dotOpacity(2, 0.1), 0.25);
    // The first dot is at its brightest after 0.55 s and back to 0.25 after 1.1 s, so one breath
    // takes 1.1 s. The results come from floating-point arithmetic, hence the small tolerance.
    EXPECT_NEAR(alone->dots()->dotOpacity(0, 0.55), 1.0, 1e-9);
    EXPECT_NEAR(alone->dots()->dotOpacity(0, 1.1), 0.25, 1e-9);
}

// Adds the way to a real suggestion: the offer under test comes from the model's own log of
// decisions and is not built by hand.
class RuleCardTest : public SessionCardTest {
protected:
    // Two identical gates, each allowed once: the log now suggests a rule.
    PolicySuggestion twoAllowances() {
        // The reply to one gate has arrived before the next is sent, so they count as two
        // decisions and not as one queue.
        for (int i = 0; i < 2; ++i) {
            auto reply = hold("s1", bash("s1", "npm test"));
            model->resolve(session("s1"), PermissionDecision::allowOnce);
            // The ASSERT macros need a function that returns void, so this helper, which returns
            // the suggestion, uses EXPECT.
            EXPECT_TRUE(waitUntil([&] { return ready(reply); }));
        }
        EXPECT_TRUE(waitUntil([&] { return model->ruleSuggestion().has_value(); }));
        return *model->ruleSuggestion();
    }
    // Reads the whole file. One that cannot be opened gives an empty string, so a search in it
    // finds nothing.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Opens the narrower wordings, picks one, allows it and checks the policy file as well as the
// model.
TEST_F(RuleCardTest, AllowItWritesThePickedWordingAndSetsTheOfferAside) {
    const PolicySuggestion suggestion = twoAllowances();
    // At least two wordings are needed, or picking one would not show that the choice matters.
    ASSERT_GE(suggestion.candidates.size(), 2u);
    const PolicyStore store(PolicyStore::defaultGlobalFilePath());
    auto* card = new RuleSuggestionCard(*model, suggestion, store);
    Host host(card);
    host.picture("rule-offer");
    EXPECT_EQ(card->findChild<InkLabel*>(QStringLiteral("heading"))->text(),
              QStringLiteral("You've allowed this two times"));
    EXPECT_FALSE(card->button(QStringLiteral("Just this project")));
    click(card->button(QStringLiteral("Narrower\u2026")), QPoint(5, 5));
    // The rows appear after "Narrower…" is clicked, one for each wording in the suggestion.
    ASSERT_EQ(card->candidateRows().size(), suggestion.candidates.size());
    host.picture("rule-offer-open");
    // Pick the exact wording: it is what "Allow it" writes.
    click(card->candidateRows().front(), QPoint(5, 5));
    EXPECT_EQ(card->offer().inForce(), suggestion.candidates.front());
    // With the wordings open, the button that showed them offers to fold them away again.
    EXPECT_TRUE(card->button(QStringLiteral("Fewer")));
    click(card->button(QStringLiteral("Allow it")), QPoint(5, 5));
    // Read straight after the click, so the rule has to be on disk before the click returns.
    const std::string written = read(store.globalFilePath());
    EXPECT_NE(written.find(suggestion.candidates.front().text), std::string::npos) << written;
    EXPECT_FALSE(card->problem());
    // Once the rule is written, the model must stop offering it, or the card would come back.
    EXPECT_FALSE(model->ruleSuggestion().has_value());
}

// A failed write must lose neither the person's pick nor the offer, so that they can try again or
// turn it down.
TEST_F(RuleCardTest, ARuleThatCannotBeWrittenKeepsTheOffer) {
    const PolicySuggestion suggestion = twoAllowances();
    // The policy folder lies below a regular file, so nothing can be written there.
    const auto blocker = home.root() / "blocker";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // store tries its path.
    std::ofstream(blocker) << "not a folder";
    // A folder cannot be made below a regular file whatever the user's rights are, so the write
    // fails on each machine in the same way.
    const PolicyStore store(blocker / "policy" / "policy.yaml");
    auto* card = new RuleSuggestionCard(*model, suggestion, store);
    Host host(card);
    click(card->button(QStringLiteral("Narrower\u2026")), QPoint(5, 5));
    click(card->candidateRows().front(), QPoint(5, 5));
    click(card->button(QStringLiteral("Allow it")), QPoint(5, 5));
    ASSERT_TRUE(card->problem());
    EXPECT_EQ(card->problem()->fields().tone, ProblemCard::Tone::stopped);
    host.picture("rule-offer-failed");
    // The pick stays, nothing was written, and the offer is still there.
    EXPECT_EQ(card->offer().inForce(), suggestion.candidates.front());
    // A path that runs through a regular file counts as not found, so this gives false and does
    // not throw.
    EXPECT_FALSE(std::filesystem::exists(blocker / "policy"));
    ASSERT_TRUE(model->ruleSuggestion().has_value());
    // The same id shows that it is the old offer that stayed, not a new one made after the
    // failure.
    EXPECT_EQ(model->ruleSuggestion()->id(), suggestion.id());
    // "Not this" sets it aside for good.
    click(card->button(QStringLiteral("Not this")), QPoint(5, 5));
    EXPECT_FALSE(model->ruleSuggestion().has_value());
}

// The quick prompt over a model whose terminal opening is held until the test answers it.
class QuickPromptTest : public SessionCardTest {
protected:
    // The base class has already made a model, which is dropped first so that one model at a time
    // works on the bridge. Its replacement differs in the terminal opener.
    void SetUp() override {
        SessionCardTest::SetUp();
        model.reset();
        AppModelEnvironment made;
        made.defaults = defaults.get();
        made.saveDelay = 0.2;
        made.livenessPause = 3600;
        made.captureProcesses = [] { return std::optional<ProcessSnapshot>(ProcessSnapshot{}); };
        // Keeps the completion and does not call it, so a test can act while the terminal is still
        // opening. There is room for one: a second send before answer() would replace the first.
        made.terminals.openTerminalRunningClaude = [this](const std::optional<std::string>& prompt,
                                                          AppModel::Completion done) {
            prompts.push_back(prompt.value_or(""));
            pending = std::move(done);
        };
        model = std::make_unique<AppModel>(bridge, std::move(made));
        model->start();
        // Connected here because the signal belongs to the new model; it counts the times the
        // model asks for the island to be left.
        QObject::connect(model.get(), &AppModel::navigatedAway, [this] { ++closes; });
    }
    // Ends the held opening: no trouble means that the terminal opened. A send must have come
    // before it.
    void answer(std::optional<TerminalTrouble> trouble) {
        ASSERT_TRUE(pending);
        // The completion is moved out and the member cleared before the call, so a new opening
        // started from inside it would not be wiped afterwards.
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(trouble));
        // The model takes the answer back to the main thread.
        ASSERT_TRUE(handlePostedEvents());
    }
    // The prompts handed to the opener, in order; a missing prompt is kept as an empty string.
    std::vector<std::string> prompts;
    // Empty while no opening waits for its answer.
    AppModel::Completion pending;
    int closes = 0;
};

// Follows the bar from empty through a blank send to two real ones, with the calls for the
// keyboard recorded in order.
TEST_F(QuickPromptTest, SendingOpensATerminalLetsGoOfTheKeyboardAndKeepsLaterTyping) {
    auto* bar = new QuickPromptBar(*model, false);
    // Holds the whole sequence of calls, so a doubled or missing call shows up as well as a wrong
    // last state.
    std::vector<bool> holds;
    bar->setHoldKeyboard([&](bool hold) { holds.push_back(hold); });
    Host host(bar);
    host.window.activateWindow();
    // Empty: the hint, no send button; one character (a space is one) swaps them.
    EXPECT_TRUE(bar->hint()->isVisibleTo(&host.window));
    EXPECT_FALSE(bar->sendButton()->isVisibleTo(&host.window));
    EXPECT_EQ(bar->hint()->text().toStdString(), "new terminal");
    EXPECT_EQ(bar->field()->placeholderText().toStdString(), "Ask Claude to\u2026");
    host.picture("quick-prompt-empty");

    // A click into the field holds the keyboard; nothing holds it before.
    EXPECT_TRUE(holds.empty());
    QTest::mouseClick(bar->field(), Qt::LeftButton, Qt::NoModifier, bar->field()->rect().center());
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    // The off-screen window may not be given real focus, so the focus event is sent by hand when
    // the click alone did not bring it.
    if (!bar->focused()) QCoreApplication::sendEvent(bar->field(), &in);
    ASSERT_TRUE(bar->focused());
    EXPECT_EQ(holds, std::vector<bool>{true});

    // Blank: the send button shows, sending asks nothing and keeps the spaces.
    bar->setText(QStringLiteral("   "));
    EXPECT_TRUE(bar->sendButton()->isVisibleTo(&host.window));
    EXPECT_FALSE(bar->hint()->isVisibleTo(&host.window));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // The field holds three spaces, which is enough for the send button but trims to nothing, so
    // no terminal is asked for.
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(bar->text(), QStringLiteral("   "));
    EXPECT_FALSE(bar->focused());
    // Return lets go of the keyboard even though nothing was sent.
    EXPECT_EQ(holds, (std::vector<bool>{true, false}));

    // A prompt with spaces and quotes goes out trimmed; typing on while it opens is kept.
    bar->setText(QStringLiteral("  say \"hi\" to 'them'  "));
    host.picture("quick-prompt-typed");
    click(bar->sendButton(), bar->sendButton()->rect().center());
    // Only the outer spaces go; the quotes inside reach the opener unchanged, without any
    // escaping.
    ASSERT_EQ(prompts, std::vector<std::string>{"say \"hi\" to 'them'"});
    // The opening has not been answered yet, so this stands for a person typing on in the
    // meantime.
    bar->setText(QStringLiteral("and then"));
    answer(std::nullopt);
    // The field no longer holds the text that was sent, so success must not empty it.
    EXPECT_EQ(bar->text(), QStringLiteral("and then"));
    EXPECT_EQ(closes, 1);

    // Unchanged text empties on success.
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // This send takes "and then" with it, and the field is left alone until the answer comes.
    ASSERT_EQ(prompts.size(), 2u);
    answer(std::nullopt);
    EXPECT_EQ(bar->text(), QString());
    EXPECT_EQ(closes, 2);
}

// Uses a window that really takes the focus, unlike Host, because Tab and the focus ring depend on
// an active window.
TEST_F(QuickPromptTest, TabReachesTheFieldWhichShowsTheRingAndHoldsTheKeyboard) {
    auto* bar = new QuickPromptBar(*model, false);
    std::vector<bool> holds;
    bar->setHoldKeyboard([&](bool hold) { holds.push_back(hold); });
    // A window that can hold the keyboard, as the island does once it holds it.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    Theme::pinColorScheme(&window, ColorScheme::dark);
    window.resize(380, bar->sizeHint().height());
    window.show();
    window.activateWindow();
    // The window system activates a window in its own time, and keys sent before that would not
    // move the focus.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    // The policy is a set of flags, so the Tab flag is masked out and other flags may be set
    // beside it.
    EXPECT_EQ(bar->field()->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(bar->field()->accessibleName().toStdString(), "Ask Claude to…");
    ASSERT_TRUE(test::waitUntil([&] { return !bar->field()->hasFocus(); }));
    EXPECT_TRUE(holds.empty()) << "the window's activation does not put the keyboard in the bar";
    // Taken while the bar has no focus, to be compared with the picture after Tab.
    const QImage before = window.grab().toImage();
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return bar->focused(); }));
    EXPECT_EQ(QApplication::focusWidget(), bar->field());
    EXPECT_EQ(holds, std::vector<bool>{true});
    EXPECT_TRUE(FocusRing::shows(bar->field()));
    const QImage ringed = window.grab().toImage();
    ringed.save(QString::fromStdString((screensFolder() / "session-quick-prompt-keyboard.png").string()));
    // Both pictures show the same window at the same size, so they differ by what the focus has
    // changed.
    EXPECT_NE(ringed, before) << "the ring shows where the keyboard is";
}

// A failed opening must keep the prompt and the island where they are. The second half checks the
// card that tells the person about it, and when the trouble is cleared.
TEST_F(QuickPromptTest, ATerminalThatDidNotRespondKeepsThePromptAndShowsTheTroubleUntilDismissed) {
    auto* bar = new QuickPromptBar(*model, false);
    Host host(bar);
    bar->setText(QStringLiteral("fix the build"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    answer(TerminalTrouble::didNotOpen("xterm"));
    EXPECT_EQ(bar->text(), QStringLiteral("fix the build"));
    // Nothing opened, so the island has no reason to close.
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(model->terminalTrouble());

    // Both kinds offer Dismiss here, which clears the trouble.
    const struct {
        TerminalTrouble trouble;
        const char* sentence;
    } cases[] = {
        {TerminalTrouble::didNotOpen("xterm"),
         "xterm didn't respond, so nothing opened. Check it's working, then try again."},
        {TerminalTrouble::notAllowed("xterm"),
         "Corvane isn't allowed to control xterm. Allow it to raise windows in your desktop's window settings, then "
         "try again."},
    };
    for (const auto& c : cases) {
        // The card gets the trouble as an argument, but Dismiss clears the model's copy, so the
        // model has to hold one in each turn.
        model->setTerminalTrouble(c.trouble);
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* card = new TerminalTroubleCard(*model, c.trouble);
        column->addWidget(card);
        Theme::pinColorScheme(&page, ColorScheme::dark);
        page.setAttribute(Qt::WA_DontShowOnScreen);
        // The page has a fixed height, so the height is asked of the inner card at the page's
        // width before anything is drawn.
        page.setFixedSize(380, std::max(20, card->card()->heightForWidth(380)));
        page.show();
        QCoreApplication::processEvents();
        // Both turns would save under the same name, so the picture is taken for one kind of
        // trouble.
        if (c.trouble.opensAutomationSettings()) {
            QImage image(page.size() * 2, QImage::Format_ARGB32);
            image.setDevicePixelRatio(2);
            image.fill(Qt::black);
            page.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            image.save(QString::fromStdString((screensFolder() / "session-terminal-trouble.png").string()));
        }
        EXPECT_EQ(card->card()->fields().sentence, c.sentence);
        EXPECT_EQ(card->card()->fields().button, std::optional<std::string>("Dismiss"));
        EXPECT_EQ(card->card()->fields().tone, ProblemCard::Tone::stopped);
        EXPECT_EQ(card->card()->fields().icon, "terminal");
        // The stored action is called directly on the next line, so the card must really have one.
        ASSERT_TRUE(card->card()->offersAction());
        card->card()->fields().action();
        EXPECT_FALSE(model->terminalTrouble());
    }

    // A blank send leaves a shown trouble; a real one clears it as it starts.
    model->setTerminalTrouble(TerminalTrouble::didNotOpen("xterm"));
    bar->setText(QStringLiteral(" "));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // A blank send asks for no terminal, so the earlier trouble still holds and stays on view.
    EXPECT_TRUE(model->terminalTrouble());
    bar->setText(QStringLiteral("again"));
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // Checked before answer(): the trouble goes when the new opening starts, not when it succeeds.
    EXPECT_FALSE(model->terminalTrouble());
    answer(std::nullopt);
    EXPECT_EQ(bar->text(), QString());
}

// In the agents list a session's next request reaches the card already on screen, which then
// ignores answers until its pause after the change is over.
TEST_F(SessionCardTest, TheListKeepsAQueuedSessionsCardSoItsNextRequestWaitsOutThePause) {
    using namespace std::chrono_literals;
    // Both requests belong to session "s1", so the second waits behind the first until that one is
    // answered.
    auto first = hold("s1", bash("s1", "make deploy"));
    auto queued = hold("s1", bash("s1", "make test"));
    AppModel* owner = model.get();
    // The first function builds a row for a session that has none yet. It gets a plain pointer to
    // the model, which belongs to the fixture and outlives the list.
    auto* list = new AgentSessionsList(model->state().ordered(),
                                       [owner](const AgentSession& session, QWidget* parent) -> QWidget* {
                                           return new SessionRowView(*owner, session, {}, parent);
                                       });
    // With an update function the list can pass a new record to a row it already has. Otherwise
    // the next request would need a new row, and a new card answers at once.
    list->setRowUpdate(&SessionRowView::follow);
    // The list is the context object, so the connection ends with it when the host's window
    // deletes it.
    QObject::connect(model.get(), &AppModel::stateChanged, list,
                     [list, owner] { list->setSessions(owner->state().ordered()); });
    Host host(list);
    // Looks the card up afresh on each call, since an update could replace the row or take the
    // gate away; null while there is none.
    const auto card = [&]() -> PermissionCardView* {
        auto* row = list->rows().empty() ? nullptr : qobject_cast<SessionRowView*>(list->rows().front());
        return row ? row->gateCard() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return card() && card()->request().command == "make deploy"; }));
    // Kept to compare with the card shown for the second request.
    PermissionCardView* shown = card();
    EXPECT_FALSE(shown->settling()) << "a card that appears answers at once";

    shown->answer(PermissionDecision::allowOnce);
    ASSERT_TRUE(waitUntil([&] { return ready(first); }));
    ASSERT_TRUE(waitUntil([&] { return card() && card()->request().command == "make test"; }));
    EXPECT_EQ(card(), shown) << "the same card follows the session to its next request";
    // The content changed under the person's eyes, so the card must hold back answers for a
    // moment, unlike when it first appeared.
    EXPECT_TRUE(card()->settling());
    // Given on purpose during the pause; the model must not receive it.
    card()->answer(PermissionDecision::deny);
    // Waits for the pause to end, with two seconds as the limit.
    ASSERT_TRUE(waitUntil([&] { return card() && !card()->settling(); }, 2s));
    EXPECT_FALSE(ready(queued)) << "the answer given during the pause was ignored";
    card()->answer(PermissionDecision::deny);
    ASSERT_TRUE(waitUntil([&] { return ready(queued); }));
    // The reply is ready, so get() returns at once. Its denial comes from the second answer, as
    // the first one had left the request waiting.
    EXPECT_EQ(queued.get()->action, HookDirective::Action::deny);
}

}  // namespace
}  // namespace corvane::test
