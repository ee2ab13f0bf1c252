#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "Policy/RuleGeneralizer.hpp"
#include "SessionTexts/AgentsConnection.hpp"
#include "Sessions/AgentSession.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#endif

class QVBoxLayout;

namespace corvane {
class AgentsWidgetModel;
class ProblemCard;
class UsageLineView;
}  // namespace corvane

namespace corvane {

// Builds the view of one session row; the list owns what it returns.
using SessionRowBuilder = std::function<QWidget*(const AgentSession& session, QWidget* parent)>;

// Hands a row already on screen its session's new value; false when the row cannot follow it in
// place (then the list builds a new one).
using SessionRowUpdate = std::function<bool(QWidget* row, const AgentSession& session)>;

// Builds the one card that holds every finished session taken, in order; the list owns it.
using FinishedCardBuilder = std::function<QWidget*(const std::vector<AgentSession>& sessions, QWidget* parent)>;

// The least session row: the agent, the session's title and its status word in the status colour.
QWidget* plainSessionRow(const AgentSession& session, QWidget* parent);
QColor statusColour(SessionStatus status);

// The text link under the agents list: a label and a chevron in the secondary tone.
class ListLink final : public QAbstractButton {
    Q_OBJECT
public:
    ListLink(const QString& text, bool pointsUp, QWidget* parent = nullptr);
    bool pointsUp() const { return up_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool up_;
};

ListLink* makeShowAllAgentsLink(std::function<void()> action, QWidget* parent);

// What the list offers about rule suggestions: the suggestion to show, writing a chosen rule (none
// back on success, else the person's sentence) and declining. The card itself is built by
// `card`; without one no suggestion is drawn.
struct RuleSuggestionSources {
    using Accept = std::function<void(const RuleCandidate& candidate, bool forProject)>;
    std::function<std::optional<PolicySuggestion>()> suggestion;
    std::function<std::optional<std::string>(const PolicySuggestion&, const RuleCandidate&, bool forProject)> accept;
    std::function<void(const PolicySuggestion&)> decline;
    std::function<QWidget*(const PolicySuggestion&, Accept onAccept, std::function<void()> onDecline, QWidget* parent)>
        card;
};

// The agents when sessions exist: live rows and finished ones, each capped at three until the
// person asks for more.
class AgentSessionsList final : public QWidget {
    Q_OBJECT
public:
    AgentSessionsList(std::vector<AgentSession> sessions, SessionRowBuilder rows, QWidget* parent = nullptr);
    void setSessions(std::vector<AgentSession> sessions);
    // How the finished sessions are drawn together; without a builder their least rows stand in
    // one column.
    void setFinishedCard(FinishedCardBuilder builder);
    // How a live row follows its session: with it, a row keeps its identity (its open detail, its
    // gate card and that card's pause after a request change) for as long as its session stays
    // live in the list.
    void setRowUpdate(SessionRowUpdate update);
    void setSuggestions(RuleSuggestionSources suggestions);
    // Accepts the shown suggestion with a candidate; a rule that cannot be written leaves the
    // suggestion offered and shows why under the list.
    void acceptSuggestion(const RuleCandidate& candidate, bool forProject);
    ProblemCard* suggestionProblem() const { return suggestionProblem_; }
    bool showsAll() const { return showsAll_; }
    // The rows drawn: one per live session, then the one card of the finished sessions, in order.
    // With every session shown, only the live rows that reach into the scrolled view are built: the
    // rest are built as the scroll nears them.
    const std::vector<QWidget*>& rows() const { return rows_; }
    // Sessions shown whose rows are not built yet.
    std::size_t rowsToBuild() const { return unbuilt_.size(); }
    ListLink* showMore() const { return showMore_; }
    // While the rows move after a change of the sessions: how far, 0 to 1; none while still.
    std::optional<double> rowMotion() const;
    // Where a row is drawn at this moment, in the list's coordinates: its place, or on its way
    // there from where its session stood before.
    QRectF shownRow(std::size_t index) const;
    // Pictures of the rows whose sessions left, fading where they stood.
    std::vector<QWidget*> leavingRows() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(bool moves = false);
    // Builds the next rows while the enclosing scroll's end is within a page of the view.
    void buildNearRows();
    void startMoves(const std::map<std::string, QRect>& before, std::vector<std::pair<QRect, QPixmap>> leaving);
    void showMoves();

    std::vector<AgentSession> sessions_;
    SessionRowBuilder builder_;
    FinishedCardBuilder finishedBuilder_;
    SessionRowUpdate rowUpdate_;
    bool showsAll_ = false;
    QVBoxLayout* layout_;
    std::vector<QWidget*> rows_;
    std::vector<std::string> rowIds_;
    std::vector<AgentSession> unbuilt_;
    QPointer<QScrollBar> watchedScroll_;
    // Each row's start, how far above (negative) or below its place it starts, and whether it is new.
    struct RowStart {
        double offset = 0;
        bool arrives = false;
    };
    std::vector<RowStart> starts_;
    std::vector<QPointer<QWidget>> leaving_;
    class MotionAnimation* motion_ = nullptr;
    bool moving_ = false;
    ListLink* showMore_ = nullptr;
    RuleSuggestionSources suggestions_;
    std::optional<std::string> suggestionError_;
    ProblemCard* suggestionProblem_ = nullptr;
};

// No agent session while an agent is connected: the happy mascot, the empty line and a button that
// starts Claude Code.
class AgentsEmptyCard final : public QWidget {
    Q_OBJECT
public:
    AgentsEmptyCard(const std::string& line, std::function<void()> onStart, QWidget* parent = nullptr);
    QAbstractButton* startButton() const { return start_; }

private:
    QAbstractButton* start_;
};

// No agent connected yet: what connecting gives, one button that connects, the last failure and
// a note that the tab can be switched off.
class AgentsUnwiredCard final : public QWidget {
    Q_OBJECT
public:
    explicit AgentsUnwiredCard(AgentsWidgetModel& agents, QWidget* parent = nullptr);
    QAbstractButton* connectButton() const { return connect_; }

private:
    QAbstractButton* connect_;
};

// The agents area without sessions: the blocked agents' problems, then the unconnected or the empty
// card.
class AgentsEmptyState final : public QWidget {
    Q_OBJECT
public:
    AgentsEmptyState(const AgentsConnection& connection, AgentsWidgetModel& agents, std::function<void()> onStart,
                     QWidget* parent = nullptr);
};

// Where the agents section reads its sessions, Claude's usage and the agents widget, and starts a
// new session.
struct AgentsSectionSources {
    std::function<std::vector<AgentSession>()> sessions;  // in the island's order
    // Whether any session wants the person, answered without copying the sessions; when absent
    // it is read from `sessions`.
    std::function<bool()> somethingWaits;
    std::function<void()> startClaudeSession;
    AgentsWidgetModel* agents = nullptr;
    std::function<std::optional<UsageSnapshot>()> usage;
    SessionRowBuilder rows = plainSessionRow;
    FinishedCardBuilder finishedCard;
    SessionRowUpdate updateRow;
    RuleSuggestionSources suggestions;
};

// The agents tab's section: the usage line while usage is wanted and nobody waits, a card when
// another tool took the usage link, then the session list, or the empty state when there is no
// session. The host calls refresh() whenever the sessions change and refreshUsage() whenever the
// usage reading or the waiting requests change; the agents widget's changes it follows itself.
class AgentSessionsSectionView final : public QWidget {
    Q_OBJECT
public:
    explicit AgentSessionsSectionView(AgentsSectionSources sources, QWidget* parent = nullptr);
    void refresh();
    void refreshUsage();
    AgentSessionsList* list() const { return list_; }
    // The usage line while it shows, the stopped-link card while it shows.
    UsageLineView* usageLine() const;
    ProblemCard* usageStopped() const { return stopped_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showUsage(bool somethingWaits);

    AgentsSectionSources sources_;
    QVBoxLayout* layout_;
    QWidget* usageRow_;
    UsageLineView* usageLine_;
    ProblemCard* stopped_ = nullptr;
    QWidget* body_ = nullptr;
    AgentSessionsList* list_ = nullptr;
    bool refreshQueued_ = false;
};

}  // namespace corvane
