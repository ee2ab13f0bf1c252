/*
 * Drives a session card row inside a host window and checks the area that unfolds under its
 * header: layout, motion, usage figures, repository row, links, hover and accessibility. Each test
 * builds a session, hands it to a row on the fixture's shared model, then acts through clicks,
 * sent events or direct calls. Since the outcomes arrive through the event loop, the tests settle
 * the motion or the host before reading geometry, colours or child widgets. Jump counts add up
 * over a test, also across two rows, so an unchanged count after a click shows that the click did
 * not jump.
 */
#include <QAccessible>
#include <QEnterEvent>
#include <cmath>

#include "IslandKit/Motion/Motion.hpp"
#include "OpenedLinks.hpp"
#include "SessionCardTestSupport.hpp"
#include "StatusLine/UsageSnapshot.hpp"

namespace corvane::test {
namespace {

class SessionDetailTest : public SessionCardTest {
protected:
    // The usage file as the status line writes it, read by the model's next pass.
    void publishUsage(const UsageSnapshot& snapshot) {
        // The order matters: the file has to be on disk before the pass that reads it, and the
        // signal has to be connected before that pass, or a change announced during the pass would
        // be missed.
        snapshot.save(UsageSnapshot::defaultCacheURL());
        bool changed = false;
        QObject::connect(model.get(), &AppModel::usageChanged, [&] { changed = true; });
        model->runLivenessPass();
        // A fatal assertion inside a helper returns from the helper only. A timeout here is
        // recorded as a failure, but the calling test runs on.
        ASSERT_TRUE(waitUntil([&] { return changed; }));
    }
    // Runs the event loop until the row's detail stops moving.
    static void settleDetail(SessionRowView* row) {
        // Waits for "not running" rather than for a given value, so it serves both opening and
        // closing, and returns at once when no motion is under way.
        ASSERT_TRUE(waitUntil([&] { return row->detailMotion().state() != QAbstractAnimation::Running; }));
        // One more pass handles events still queued when the motion stopped, so callers see their
        // effects.
        QCoreApplication::processEvents();
    }
    // Takes the session by value: the caller's own copy keeps its missing jump target, and one
    // session can be used in both states.
    static AgentSession jumpable(AgentSession s) {
        s.jumpTarget = JumpTarget{};
        s.jumpTarget->terminalApp = "ghostty";
        return s;
    }
    // The first point of a text's first line that lies on a link to `target`.
    static std::optional<QPoint> pointOnLink(MarkdownText* text, const QString& target) {
        // Scans row by row from the top, so the first hit is on the topmost line holding the link.
        // The probe uses pixel centres, and the returned point lies two pixels further right so
        // that a click lands inside the link and not on its left edge. A target that is not found
        // gives nullopt, which callers must check before use.
        for (int y = 1; y < text->height(); y += 2)
            for (int x = 0; x < text->width(); ++x)
                if (text->linkAt(QPointF(x + 0.5, y + 0.5)) == target) return QPoint(x + 2, y);
        return std::nullopt;
    }
};

TEST_F(SessionDetailTest, TheChevronOpensTheDetailUnderTheHeaderAndItsBlankPartsNeverJump) {
    AgentSession s = jumpable(made(SessionStatus::running));
    s.turns = 0;
    // The lookup below captures this by reference, so it is declared before the row and stays in
    // scope for the whole test.
    GitStatus rebasing("main", 0, 0, 3, 1, 0, GitOperation::rebase, true);
    auto* row = new SessionRowView(*model, s, [&](const std::string& cwd) -> std::optional<GitStatus> {
        if (cwd == "/work/corvane") return rebasing;
        return std::nullopt;
    });
    Host host(row);
    host.window.setProperty("reduceMotion", true);
    // A closed row has no detail object at all, rather than a hidden one.
    EXPECT_FALSE(row->expanded());
    EXPECT_FALSE(row->detail());
    QAbstractButton* toggle = row->detailToggle();
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Show session detail"));
    EXPECT_EQ(toggle->size(), QSize(20, 16));
    // Baseline for two later checks: the open card must be taller than this plus the detail, and
    // the card closed again must return to exactly this height.
    const int closedHeight = row->height();

    // The chevron opens it and does not jump.
    clickAt(host.window, centreIn(&host.window, toggle));
    EXPECT_TRUE(row->expanded());
    settleDetail(row);
    host.settle();
    EXPECT_TRUE(jumpsSettle(0));
    SessionDetailView* detail = row->detail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(row->detailToggle()->accessibleName(), QStringLiteral("Hide session detail"));
    const QImage image = host.picture("detail-open");
    // Lined up under the title, between the header and the rest of the card.
    EXPECT_EQ(detail->mapTo(row, QPoint()).x(), 12 + 40);
    // The line above pins the offset at 52. This one compares it with the title's real position,
    // so moving either one alone fails the test.
    EXPECT_EQ(detail->mapTo(row, QPoint()).x(),
              row->findChild<QWidget*>(QStringLiteral("title"))->mapTo(row, QPoint()).x());
    EXPECT_GE(detail->mapTo(row, QPoint()).y(), row->header()->geometry().bottom());
    EXPECT_GT(row->height(), closedHeight + detail->height());

    // Tiles: no usage figure yet, and the replies of this session.
    const struct {
        DetailTile* tile;
        const char* label;
        const char* value;
        const char* note;
    } tiles[] = {
        {detail->fiveHourTile(), "Claude 5-hour limit", "\u2014", "no figure yet"},
        {detail->weeklyTile(), "Claude weekly limit", "\u2014", "no figure yet"},
        {detail->repliesTile(), "Replies", "0", "in this session"},
    };
    // The picture was taken with the detail open, so the pixel checks in this loop read that state
    // whatever the widgets do later.
    for (const auto& t : tiles) {
        EXPECT_EQ(t.tile->label().toStdString(), t.label);
        EXPECT_EQ(t.tile->value().toStdString(), t.value);
        EXPECT_EQ(t.tile->note(), QString::fromUtf8(t.note));
        // The three share the row's width.
        EXPECT_NEAR(t.tile->width(), detail->width() / 3.0, 8) << t.label;
        // The tile's box: white at 5 % over the card.
        const QPoint corner = t.tile->mapTo(&host.window, QPoint(3, t.tile->height() / 2));
        // White laid over the card raises each channel, so one channel is enough to tell the box
        // from the card. Both points sit near a left edge at half height, where the fill shows.
        EXPECT_GT(at(image, corner).red(), at(image, row->mapTo(&host.window, QPoint(4, row->height() / 2))).red())
            << t.label;
    }

    // The repository row names the rebase in orange, then the changes.
    ASSERT_TRUE(detail->repositoryRow());
    // The expected texts come from the same status object the lookup returned, so this checks that
    // the row shows them, not how they are worded.
    EXPECT_EQ(detail->headLabel()->text().toStdString(), rebasing.headLabel());
    EXPECT_EQ(detail->headLabel()->colour(), Theme::needs());
    EXPECT_EQ(detail->factsLabel()->text().toStdString(), rebasing.factsLine());

    // Blank parts of the area and a tile take the click; the jump control jumps.
    clickAt(host.window, detail->mapTo(&host.window, QPoint(detail->width() - 3, detail->height() - 3)));
    // Three spots are tried in all: the bottom right corner, the middle of a tile, and the strip
    // three pixels below the first tile.
    clickAt(host.window, centreIn(&host.window, detail->repliesTile()));
    clickAt(host.window, detail->mapTo(&host.window, QPoint(2, detail->fiveHourTile()->height() + 3)));
    EXPECT_TRUE(jumpsSettle(0));
    ASSERT_TRUE(detail->jumpButton());
    EXPECT_EQ(detail->jumpButton()->text(), QStringLiteral("Jump to terminal"));
    EXPECT_FALSE(detail->openNewButton());
    clickAt(host.window, centreIn(&host.window, detail->jumpButton()));
    EXPECT_TRUE(jumpsSettle(1));

    // Closed again: the area goes once its motion ends, and the card is as tall as before.
    clickAt(host.window, centreIn(&host.window, row->detailToggle()));
    // The expanded flag drops at once, while the detail object lives on until the closing motion
    // ends. That is why its absence is checked only after settling.
    EXPECT_FALSE(row->expanded());
    settleDetail(row);
    EXPECT_FALSE(row->detail());
    host.settle();
    EXPECT_EQ(row->height(), closedHeight);
    EXPECT_TRUE(jumpsSettle(1));
}

TEST_F(SessionDetailTest, TheDetailMovesWithASpringOrAShortEaseUnderReduceMotion) {
    EXPECT_EQ(SessionRowView::detailCurve(true), (MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}}));
    EXPECT_EQ(SessionRowView::detailCurve(false), (MotionCurve{Spring{0.3, 1.0}}));
    // Durations are whole milliseconds, rounded up so the motion is not cut short of its settling
    // time. Taking off 1e-6 first keeps floating-point noise from adding one: 300.0000000001 gives
    // 300, not 301.
    const struct {
        bool reduceMotion;
        int milliseconds;
    } cases[] = {
        {true, 200},
        {false, static_cast<int>(std::ceil(springSettlingDuration(Spring{0.3, 1.0}) * 1000 - 1e-6))},
    };
    for (const auto& c : cases) {
        auto* row = new SessionRowView(*model, jumpable(made(SessionStatus::running)));
        Host host(row);
        // Set before expanding, because the duration is checked right after the motion starts.
        host.window.setProperty("reduceMotion", c.reduceMotion);
        row->setExpanded(true);
        EXPECT_EQ(row->detailMotion().duration(), c.milliseconds) << c.reduceMotion;
        EXPECT_EQ(row->detailMotion().state(), QAbstractAnimation::Running);
        // Half-way the area is partly open: its box is shorter than the area itself.
        ASSERT_TRUE(waitUntil([&] { return row->detailMotion().value() > 0.2; }));
        // The detail sits in a parent box whose height follows the motion, while the detail keeps
        // its full height. The box therefore clips it as it opens.
        QWidget* box = row->detail()->parentWidget();
        // The wait only promises a value above 0.2. On a slow machine the motion may be almost
        // done by now, and the shorter-box check would then prove nothing, so it is skipped from
        // 0.9 on.
        if (row->detailMotion().value() < 0.9) {
            EXPECT_LT(box->heightForWidth(box->width()), row->detail()->height());
        }
        settleDetail(row);
        EXPECT_DOUBLE_EQ(row->detailMotion().value(), 1.0);
        EXPECT_EQ(box->heightForWidth(box->width()), row->detail()->height());
    }
}

TEST_F(SessionDetailTest, UsageTilesShowTheFiguresAndTurnWhenAWindowResets) {
    const Date now = Date::now();
    UsageSnapshot usage;
    // The reset lies 30 seconds ahead: still to come when the row is first drawn, and past once
    // the clock is moved on by 60. The weekly window has no reset time, so its figure must survive
    // that same move.
    usage.fiveHour = RateLimitWindow{41.5, now.addingSeconds(30)};
    usage.sevenDay = RateLimitWindow{99.5, std::nullopt};
    usage.capturedAt = now;
    publishUsage(usage);

    AgentSession s = jumpable(made(SessionStatus::running));
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    host.window.setProperty("reduceMotion", true);
    row->setExpanded(true);
    settleDetail(row);
    host.settle();
    SessionDetailView* detail = row->detail();
    ASSERT_TRUE(detail);
    host.picture("detail-usage");
    // Figures are rounded to the nearest whole percent with halves going up: 41.5 shows as 42% and
    // 99.5 as 100%.
    EXPECT_EQ(detail->fiveHourTile()->value(), QStringLiteral("42%"));
    EXPECT_EQ(detail->fiveHourTile()->note(), std::nullopt);
    EXPECT_EQ(detail->weeklyTile()->value(), QStringLiteral("100%"));
    EXPECT_EQ(detail->repliesTile()->value(), QStringLiteral("3"));
    auto valueOf = [](DetailTile* tile) { return tile->findChild<InkLabel*>(QStringLiteral("value")); };
    EXPECT_EQ(valueOf(detail->fiveHourTile())->colour(), Theme::textPrimary(detail));
    // The tile redraws each minute while shown: a minute on, the five-hour window has reset.
    EXPECT_TRUE(detail->ticking());
    // Replacing the clock is enough to refresh the tiles, so the test need not wait for a real
    // tick. The lambda copies the start time, which keeps it valid on its own.
    detail->setClock([now] { return now.addingSeconds(60); });
    EXPECT_EQ(detail->fiveHourTile()->value(), QStringLiteral("\u2014"));
    EXPECT_EQ(detail->fiveHourTile()->note(), QStringLiteral("limit has reset"));
    EXPECT_EQ(valueOf(detail->fiveHourTile())->colour(), Theme::textTertiary(detail));
    EXPECT_EQ(detail->weeklyTile()->value(), QStringLiteral("100%"));
    // The ticking stops with visibility, so a hidden card does no periodic work.
    host.window.hide();
    EXPECT_FALSE(detail->ticking());
}

TEST_F(SessionDetailTest, AClosedTerminalOffersANewOneAndAFolderOutsideRepositoriesShowsNoRow) {
    // Without a jump target the detail offers a new terminal in place of the jump control. The
    // folder below is one the lookup does not know, so it returns nullopt and no repository row
    // appears.
    AgentSession s = made(SessionStatus::idle);
    s.cwd = "/elsewhere";
    const GitStatus clean("main", 0, 0, 0, 0, 0, std::nullopt, true);
    auto* row = new SessionRowView(*model, s, [&](const std::string& cwd) -> std::optional<GitStatus> {
        if (cwd == "/work/corvane") return clean;
        return std::nullopt;
    });
    Host host(row);
    host.window.setProperty("reduceMotion", true);
    row->setExpanded(true);
    settleDetail(row);
    host.settle();
    SessionDetailView* detail = row->detail();
    ASSERT_TRUE(detail);
    host.picture("detail-closed-terminal");
    EXPECT_FALSE(detail->repositoryRow());
    EXPECT_FALSE(detail->jumpButton());
    ASSERT_TRUE(detail->closedLabel());
    EXPECT_EQ(detail->closedLabel()->text(), QStringLiteral("That terminal has closed"));
    ASSERT_TRUE(detail->openNewButton());
    EXPECT_EQ(detail->openNewButton()->text(), QStringLiteral("Open a new one"));
    clickAt(host.window, centreIn(&host.window, detail->openNewButton()));
    ASSERT_TRUE(waitUntil([&] { return opened->size() == 1; }));
    EXPECT_EQ(opened->front(), "");
    // Opening a new terminal is recorded apart from jumps and does not count as one.
    EXPECT_TRUE(jumpsSettle(0));

    // The session gets a terminal again and moves into a repository: the area follows, still
    // open, and grows by the repository row.
    s.cwd = "/work/corvane";
    // Taken from the box, not the detail, because the box is what takes up room in the card.
    const int before = row->detail()->parentWidget()->height();
    row->setSession(jumpable(s));
    host.settle();
    EXPECT_TRUE(row->expanded());
    // The detail and its box are fetched again after the update instead of through the earlier
    // pointers, so the checks hold whether or not the update rebuilt them.
    ASSERT_TRUE(row->detail());
    EXPECT_TRUE(row->detail()->jumpButton());
    ASSERT_TRUE(row->detail()->repositoryRow());
    EXPECT_EQ(row->detail()->headLabel()->text(), QStringLiteral("main"));
    // A clean repository gets the running colour, whereas the unfinished rebase in the first test
    // gets the needs colour.
    EXPECT_EQ(row->detail()->headLabel()->colour(), Theme::running());
    EXPECT_EQ(row->detail()->factsLabel()->text(), QStringLiteral("clean"));
    QWidget* box = row->detail()->parentWidget();
    EXPECT_GT(box->height(), before);
    EXPECT_EQ(box->height(), row->detail()->height());
    host.picture("detail-repository");
}

TEST_F(SessionDetailTest, HoverFadesTheFillAndTheHintInAndOut) {
    auto* row = new SessionRowView(*model, jumpable(made(SessionStatus::running)));
    Host host(row);
    const QPoint blank = row->mapTo(&host.window, QPoint(row->width() - 4, row->height() / 2));
    const QColor rest = at(host.picture("hover-rest"), blank);
    ASSERT_TRUE(row->jumpHint());
    // Asked relative to the row, so the answer reflects the hint's own state and not whether the
    // window is on screen.
    EXPECT_FALSE(row->jumpHint()->isVisibleTo(row));

    row->setHovered(true);
    EXPECT_EQ(row->hoverMotion().duration(), 150);
    EXPECT_EQ(row->hoverMotion().target(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return row->hoverMotion().state() != QAbstractAnimation::Running; }));
    EXPECT_TRUE(row->jumpHint()->isVisibleTo(row));
    // The expected grey is about 14 per channel (0.055 × 255), matched within 3. Because a dark
    // resting colour could come close to that, the hovered pixel must also differ from the resting
    // one.
    const QColor hovered = at(host.picture("hover"), blank);
    // White at 5.5 % over black, where the row fill was.
    EXPECT_TRUE(near(hovered, over(Qt::white, 0.055, Qt::black), 3)) << hovered.name().toStdString();
    EXPECT_NE(hovered, rest);

    row->setHovered(false);
    ASSERT_TRUE(waitUntil([&] { return row->hoverMotion().state() != QAbstractAnimation::Running; }));
    EXPECT_FALSE(row->jumpHint()->isVisibleTo(row));
    // The comparison is exact here: a fade that stopped slightly short would leave a visible tint.
    EXPECT_EQ(at(host.picture("hover-rest"), blank), rest);

    // The finished line fades its own fill as the pointer comes and goes.
    auto* done = new SessionRowView(*model, made(SessionStatus::done, "s2"));
    Host other(done);
    FinishedSessionRow* line = done->findChild<FinishedSessionRow*>();
    ASSERT_TRUE(line);
    // The event is sent straight to the line, so the result does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(line, &enter);
    EXPECT_EQ(line->hoverMotion().duration(), 150);
    ASSERT_TRUE(waitUntil([&] { return line->hoverMotion().value() >= 1.0; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(line, &leave);
    ASSERT_TRUE(waitUntil([&] { return line->hoverMotion().value() <= 0.0; }));
}

TEST_F(SessionDetailTest, WebLinksInAgentTextOpenAndNothingElseDoes) {
    // The ftp and mailto schemes are listed along with the web ones so that a wrongly opened link
    // would show up in the record instead of passing unnoticed.
    OpenedLinks links(
        {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("ftp"), QStringLiteral("mailto")});
    AgentSession s = jumpable(made(SessionStatus::idle));
    s.lastResponse = "Read [docs](https://example.com/docs), [ftp](ftp://example.com/x) and [mail](mailto:a@b.c).";
    auto* row = new SessionRowView(*model, s);
    Host host(row, 420);
    auto* message = row->findChild<MarkdownText*>(QStringLiteral("lastMessage"));
    ASSERT_TRUE(message);
    const struct {
        const char* target;
        bool opens;
    } cases[] = {
        {"https://example.com/docs", true},
        {"ftp://example.com/x", false},
        {"mailto:a@b.c", false},
    };
    for (const auto& c : cases) {
        const auto point = pointOnLink(message, QString::fromUtf8(c.target));
        ASSERT_TRUE(point) << c.target;
        // Cleared for each case, so a link opened earlier cannot satisfy or spoil the next
        // comparison.
        links.opened.clear();
        clickAt(host.window, message->mapTo(&host.window, *point));
        EXPECT_EQ(links.opened, c.opens ? QStringList{QString::fromUtf8(c.target)} : QStringList{}) << c.target;
        // A click on a link never jumps.
        EXPECT_TRUE(jumpsSettle(0)) << c.target;
    }
    // Pressed on the link but let go elsewhere: nothing opens.
    const QPoint on = message->mapTo(&host.window, *pointOnLink(message, QStringLiteral("https://example.com/docs")));
    links.opened.clear();
    // Confirms that the message itself lies under the point, since the press and release below go
    // directly to this widget.
    QWidget* target = host.window.childAt(on);
    ASSERT_EQ(target, message);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, message->mapFrom(&host.window, on));
    // The release goes to the same widget but at its far right edge, off the link, so press and
    // release disagree about the target.
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(message->width() - 1, 1));
    EXPECT_TRUE(links.opened.isEmpty());
    // The words around the links still jump.
    clickAt(host.window, message->mapTo(&host.window, QPoint(2, 4)));
    // This is the first jump of the test: the three link clicks and the abandoned press added
    // none.
    EXPECT_TRUE(jumpsSettle(1));
}

TEST_F(SessionDetailTest, TheHeaderIsOneButtonThatJumpsAndTheFinishedLineIsAnother) {
    AgentSession s = jumpable(made(SessionStatus::running));
    s.lastResponse = "All **green**.";
    auto* row = new SessionRowView(*model, s);
    Host host(row);
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(row->header());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->role(), QAccessible::Button);
    EXPECT_TRUE(header->text(QAccessible::Name).startsWith(QStringLiteral("Fix the flaky build, Working, ")));
    // The spoken name carries the reply with its Markdown marks removed: "All **green**." is read
    // as "All green."
    EXPECT_TRUE(header->text(QAccessible::Name).contains(QStringLiteral("All green.")));
    EXPECT_EQ(header->text(QAccessible::Description), QStringLiteral("Jumps to this session's terminal"));
    // Its texts are read together; the chevron stays a button of its own inside it.
    ASSERT_EQ(header->childCount(), 1);
    EXPECT_EQ(header->child(0)->object(), row->detailToggle());
    EXPECT_EQ(header->indexOfChild(header->child(0)), 0);
    QAccessibleActionInterface* actions = header->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(jumpsSettle(1));
    // Focusing through the same interface must not act like a press, so the count stays at one.
    actions->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(jumpsSettle(1));

    auto* done = new SessionRowView(*model, made(SessionStatus::done, "s2"));
    Host other(done);
    FinishedSessionRow* line = done->findChild<FinishedSessionRow*>();
    ASSERT_TRUE(line);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(line);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Fix the flaky build, finished"));
    // The finished line has no inner button, so its whole content is carried by its name.
    EXPECT_EQ(element->childCount(), 0);
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The second row shares the model with the first, so the count goes on from one to two. The id
    // given to this session shows that the last jump came from this row.
    EXPECT_TRUE(jumpsSettle(2));
    EXPECT_EQ(jumps->back(), "s2");
}

}  // namespace
}  // namespace corvane::test
