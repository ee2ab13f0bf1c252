#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// What the finished line shows of a working directory's repository: its branch and its changes.
struct BranchState {
    std::string branch;
    long long changed = 0;
    long long untracked = 0;
};
// Finds the repository state of a working directory; none for no repository or a detached head.
using BranchLookup = std::function<std::optional<BranchState>(const std::string& cwd)>;

// Read from the card's ancestors, as the expanded island sets them: the dynamic properties
// "showsOnlyWaitingSessions" (Bool) and "waitElapsedOverride" (double seconds).
bool inheritedFlag(const QWidget* view, const char* name);
std::optional<double> inheritedSeconds(const QWidget* view, const char* name);

// One line of a finished session: mark, title, branch, age and a check. A click jumps to the
// session's terminal.
class FinishedSessionRow final : public QWidget {
    Q_OBJECT
public:
    FinishedSessionRow(AppModel& model, AgentSession session, BranchLookup branches, QWidget* parent = nullptr);
    const AgentSession& session() const { return session_; }
    void setSession(AgentSession session);
    // The age text now ("7m ago").
    QString ageText() const;
    bool hovered() const { return hovered_; }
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
    BranchLookup branches_;
    MarkdownText* title_ = nullptr;
    InkLabel* branch_ = nullptr;
    InkLabel* changed_ = nullptr;
    InkLabel* age_ = nullptr;
    QTimer ticker_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The quiet card of sessions that finished and leave nothing to do, headed "Finished".
class FinishedSessionsCard final : public QWidget {
    Q_OBJECT
public:
    FinishedSessionsCard(AppModel& model, std::vector<AgentSession> sessions, BranchLookup branches = {},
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

// One live agent session: tile, title and pill, last message, activity, a meta footer, and below
// it what the session waits for (its gate card, the terminal-ask card, or a receipt). A click on
// the header or footer jumps to the session's terminal; a click inside the waiting region never
// does. A retired session shows as a finished card of its own instead.
class SessionRowView final : public QWidget {
    Q_OBJECT
public:
    SessionRowView(AppModel& model, AgentSession session, BranchLookup branches = {}, QWidget* parent = nullptr);

    // The list keys rows by session id and hands each row its new record; hover and the open
    // detail stay.
    void setSession(AgentSession session);
    const AgentSession& session() const { return session_; }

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

    AppModel& model_;
    AgentSession session_;
    BranchLookup branches_;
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
    QTimer ticker_;
};

}  // namespace corvane
