#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"
#include "Git/GitStatus.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "Sessions/AgentSession.hpp"

class InkLabel;
class QVBoxLayout;
class QHBoxLayout;
class QAbstractButton;

namespace corvane {

class AppModel;
class AgentTile;
class SessionStatusPill;
class MarkdownText;
class InkLabel;
class CardText;
class PermissionCardView;
class PressSink;

// The git state of the repository a working directory lies in; none outside every known one. The
// cards only read it: the repository widget, which stands above them, hands one out.
using RepositoryLookup = std::function<std::optional<GitStatus>(const std::string& cwd)>;

// Read from the card's ancestors, as the expanded island sets them: the dynamic properties
// "showsOnlyWaitingSessions" (Bool) and "waitElapsedOverride" (double seconds).
bool inheritedFlag(const QWidget* view, const char* name);
std::optional<double> inheritedSeconds(const QWidget* view, const char* name);

// One line of a finished session: mark, title, branch, age and a check. A click jumps to the
// session's terminal.
class FinishedSessionRow final : public QWidget {
    Q_OBJECT
public:
    FinishedSessionRow(AppModel& model, AgentSession session, RepositoryLookup repositories, QWidget* parent = nullptr);
    const AgentSession& session() const { return session_; }
    void setSession(AgentSession session);
    // The age text now ("7m ago").
    QString ageText() const;
    bool hovered() const { return hovered_; }
    // How far the hover fill has faded in, 0 … 1.
    MotionAnimation& hoverMotion() { return hover_; }
    QSize sizeHint() const override { return {280, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    AppModel& model_;
    AgentSession session_;
    RepositoryLookup repositories_;
    MarkdownText* title_ = nullptr;
    InkLabel* branch_ = nullptr;
    InkLabel* changed_ = nullptr;
    InkLabel* age_ = nullptr;
    QTimer ticker_;
    bool hovered_ = false;
    bool pressed_ = false;
    MotionAnimation hover_;
};

// The quiet card of sessions that finished and leave nothing to do, headed "Finished".
class FinishedSessionsCard final : public QWidget {
    Q_OBJECT
public:
    FinishedSessionsCard(AppModel& model, std::vector<AgentSession> sessions, RepositoryLookup repositories = {},
                         QWidget* parent = nullptr);
    std::vector<FinishedSessionRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The receipt of a question the island can no longer answer: the agent exited, or the question
// waits in its terminal. "Dismiss" clears it from the session.
class QuestionReceiptView final : public QWidget {
    Q_OBJECT
public:
    QuestionReceiptView(AppModel& model, AgentSession session, QuestionReceipt receipt, QWidget* parent = nullptr);
    QString title() const;
    QString explanation() const;
    QString provenance() const;
    // 0.85 when the agent exited, else 1.
    double opacity() const;
    QAbstractButton* dismissButton() const { return dismiss_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppModel& model_;
    AgentSession session_;
    QuestionReceipt receipt_;
    QAbstractButton* dismiss_ = nullptr;
};

// The card that says the agent asks in its own terminal, with a way there.
class TerminalAskCard final : public QWidget {
    Q_OBJECT
public:
    TerminalAskCard(const QString& heading, const QString& subject, std::function<void()> onJump,
                    QWidget* parent = nullptr);

    InkLabel* heading() const { return heading_; }
    MarkdownText* subject() const { return subject_; }
    CardText* answerThere() const { return there_; }
    QAbstractButton* jumpButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InkLabel* heading_ = nullptr;
    MarkdownText* subject_ = nullptr;
    CardText* there_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

// One figure of the session detail: a label, the value and a note, on a faint rounded box that
// shares the row's width with its neighbours. Read as one element.
class DetailTile final : public QWidget {
    Q_OBJECT
public:
    explicit DetailTile(QWidget* parent = nullptr);
    void set(const QString& label, const QString& value, const std::optional<QString>& note);
    QString label() const;
    QString value() const;
    std::optional<QString> note() const { return note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardText* label_ = nullptr;
    InkLabel* value_ = nullptr;
    InkLabel* noteText_ = nullptr;
    std::optional<QString> note_;
};

// What opens under a live card's header: the account's two usage windows and the session's
// replies as tiles, the git state of its repository, and the way to its terminal (or, when that
// terminal has gone, to a new one). Presses anywhere inside stay here.
class SessionDetailView final : public QWidget {
    Q_OBJECT
public:
    SessionDetailView(AppModel& model, AgentSession session, RepositoryLookup repositories, QWidget* parent = nullptr);
    void setSession(AgentSession session);
    // Where the tiles read the time; tests hand in their own.
    void setClock(std::function<Date()> now);
    // Reads the usage figures again at the clock's time: the minute timer does this while shown.
    void tick();
    bool ticking() const { return ticker_.isActive(); }

    DetailTile* fiveHourTile() const { return fiveHour_; }
    DetailTile* weeklyTile() const { return weekly_; }
    DetailTile* repliesTile() const { return replies_; }
    // The repository row and its two texts, when the session's folder lies in a known repository.
    QWidget* repositoryRow() const { return repository_; }
    InkLabel* headLabel() const { return head_; }
    InkLabel* factsLabel() const { return facts_; }
    // "Jump to terminal" with a jump target, else "Open a new one" beside "That terminal has closed".
    QAbstractButton* jumpButton() const { return jump_; }
    QAbstractButton* openNewButton() const { return openNew_; }
    InkLabel* closedLabel() const { return closed_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();

    AppModel& model_;
    AgentSession session_;
    RepositoryLookup repositories_;
    std::function<Date()> now_;
    QTimer ticker_;
    QVBoxLayout* column_ = nullptr;
    DetailTile* fiveHour_ = nullptr;
    DetailTile* weekly_ = nullptr;
    DetailTile* replies_ = nullptr;
    QWidget* repository_ = nullptr;
    InkLabel* head_ = nullptr;
    InkLabel* facts_ = nullptr;
    QWidget* jumpRow_ = nullptr;
    QAbstractButton* jump_ = nullptr;
    QAbstractButton* openNew_ = nullptr;
    InkLabel* closed_ = nullptr;
};

// One live agent session: tile, title and pill, last message, activity, a meta footer, and below
// it what the session waits for (its gate card, the terminal-ask card, or a receipt). A click on
// the header or footer jumps to the session's terminal; a click inside the waiting region never
// does. A retired session shows as a finished card of its own instead.
class SessionRowView final : public QWidget {
    Q_OBJECT
public:
    SessionRowView(AppModel& model, AgentSession session, RepositoryLookup repositories = {},
                   QWidget* parent = nullptr);

    // The list keys rows by session id and hands each row its new record; hover and the open
    // detail stay.
    void setSession(AgentSession session);
    const AgentSession& session() const { return session_; }
    // Hands `row` its new record when it is a session row: what the list calls to keep a row.
    static bool follow(QWidget* row, const AgentSession& session);

    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);

    // Which variant shows: the live card or the one-line finished card.
    bool showsFinished() const;
    // The status colour of the tile and pill; whether the border takes it.
    QColor statusColour() const;
    bool borderWantsAttention() const;

    // What the waiting region holds now.
    PermissionCardView* gateCard() const;
    TerminalAskCard* terminalAskCard() const;
    QuestionReceiptView* receipt() const;

    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    QString metaText() const;
    // The hover hint ("Open in …"), present while it shows or fades.
    QWidget* jumpHint() const { return hint_; }

    // The detail area under the header: opened and closed by the footer's chevron, with a spring
    // (or a short ease with reduce motion). Closed, it stays until its motion ends.
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QAbstractButton* detailToggle() const { return toggle_; }
    SessionDetailView* detail() const { return detail_; }
    // How far the detail is open, and how far the hover has faded in, 0 … 1.
    MotionAnimation& detailMotion() { return reveal_; }
    MotionAnimation& hoverMotion() { return hover_; }
    // The motion of the detail's opening and closing.
    static MotionCurve detailCurve(bool reduceMotion);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void rebuildHeader();
    void rebuildWaiting();
    void jump();
    bool overJumpArea(QPoint point) const;
    void applyHover(double amount);
    void applyReveal(double amount);

    AppModel& model_;
    AgentSession session_;
    RepositoryLookup repositories_;
    bool hovered_ = false;
    bool pressedOnJumpArea_ = false;
    QVBoxLayout* outer_ = nullptr;
    QWidget* live_ = nullptr;
    FinishedSessionsCard* finished_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* waiting_ = nullptr;
    QVBoxLayout* liveLayout_ = nullptr;
    AgentTile* tile_ = nullptr;
    SessionStatusPill* pill_ = nullptr;
    InkLabel* meta_ = nullptr;
    QWidget* hint_ = nullptr;
    MarkdownText* promptLine_ = nullptr;
    MarkdownText* message_ = nullptr;
    QAbstractButton* toggle_ = nullptr;
    bool expanded_ = false;
    QWidget* revealBox_ = nullptr;
    SessionDetailView* detail_ = nullptr;
    MotionAnimation reveal_;
    MotionAnimation hover_;
    QTimer ticker_;
};

}  // namespace corvane
