#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "Sessions/AgentSession.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Sessions/QuestionPrompt.hpp"
#endif

class QShortcut;
class QVBoxLayout;

namespace corvane {

class AppModel;
class DraftField;
class GateButton;
class GateKeyboard;

// The island's answer surface for the pending request of one agent session: the tool-permission
// form (Approve, Deny, Always, Ignore) or, when the request carries questions, the question form
// (one question at a time; single choice, own words or multiple choice; Back). Every answer goes to
// the agent model, which acts only while the session's pending request is still the one shown.
//
// The card is kept per session by the view that embeds it: given the session's next request it
// stays, resets its walk, ticks and draft, and pauses input for a moment so that a key meant for
// the request before does not answer the new one. It keeps only that small view state.
//
// Of all cards only the one whose request is the model's focused gate binds keys: shortcuts on its
// window, made while it owns them and dropped when it stops; they act while the free-text field has
// focus too, and a key held down never answers twice. Key hints show only while the island also
// holds the keyboard.
class PermissionCardView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleMilliseconds = 600;
    static constexpr int kReleaseCheckMilliseconds = 1000;

    enum class Form { permission, question };

    PermissionCardView(AppModel& model, AgentSession session, PermissionRequest request, QWidget* parent = nullptr);
    ~PermissionCardView() override;

    // The session as the embedding view saw it, and its pending request.
    void setRequest(AgentSession session, PermissionRequest request);
    const AgentSession& session() const { return session_; }
    const PermissionRequest& request() const { return request_; }

    // The island's keyboard: whether its panel holds the keyboard now, and how the card asks for
    // it (on a press in a card that owns the keys, and when the free-text field takes focus).
    void setKeyboardHeld(bool held);
    bool keyboardHeld() const { return keyboardHeld_; }
    void setTakeKeyboard(std::function<void()> take) { takeKeyboard_ = std::move(take); }

    // What times the settle pause: the event loop unless a clock is given here (a test's, moved by
    // hand); given before the first pause, it must outlive the card.
    void setClock(IslandClock& clock) { clock_ = &clock; }

    // --- View state, as the forms read it.
    Form form() const;
    // The walk, or a fresh one when the walk kept belongs to other questions.
    QuestionWalk liveWalk() const;
    // The ticked labels of the current step.
    std::set<std::string> picked() const;
    bool ownsKeys() const { return ownsKeys_; }
    bool settling() const { return settling_; }
    const std::string& draft() const { return draft_; }
    bool draftFocused() const { return draftFocused_; }

    // --- Operations.
    // Settles the gate with a decision; nothing during the settle pause.
    void answer(PermissionDecision decision);
    // Starts the settle pause; a later one replaces an earlier one.
    void settle();
    // Answers the current question; on the last one sends the reply.
    void choose(const std::string& text);
    // Ticks or unticks an option of the current question (also while settling).
    void toggle(const std::string& label);
    // Answers the current question with the ticked options in their order.
    void sendPicked();
    // Answers with the typed text, trimmed; nothing when blank.
    void sendDraft();
    void setDraft(const std::string& draft);
    // One question back; the answers stay (also while settling).
    void goBack();

    // Ctrl+1 … Ctrl+9 for the options at index 0 … 8; none beyond.
    static std::optional<QKeySequence> optionShortcut(int index);
    std::optional<QKeySequence> optionKey(int index) const;
    // "Tick at least one", "Send %lld" on the last question, "Next (%lld)" before it.
    static QString sendLabel(size_t ticked, bool isLast);
    QString sendLabel() const;

    // The shortcuts bound now (none unless the card owns the keys).
    std::vector<QKeySequence> boundKeys() const;

signals:
    // The card rebuilt its content; its height may differ.
    void contentChanged();
    // The settle pause is over and the card, drawn as it takes answers, takes them.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // PermissionCardView.cpp: state, keys, the frame.
    void refreshOwnership();
    bool computeOwnsKeys() const;
    void rebuild();
    void bind(const QKeySequence& key, std::function<void()> action);
    void restoreDraft(const QuestionWalk& walk);
    void takeKeyboard();
    // Takes the island's keyboard of the nearest ancestor when no other was given (GateKeyboard.cpp).
    void adoptIslandKeyboard();
    bool hintsShown() const { return keyboardHeld_ && ownsKeys_; }

    // PermissionCardForms.cpp: the two forms and their parts.
    void buildPermissionForm(QVBoxLayout* rows);
    void buildQuestionForm(QVBoxLayout* rows, const QuestionPrompt& question);
    QWidget* queueStrip(const std::string& counter);
    QWidget* dismissButton();
    QWidget* content();
    QWidget* riskLine(const std::string& cardLine);
    QWidget* earlierAnswersRow(const std::string& summary);
    QWidget* singleSelectOptions(const QuestionPrompt& question);
    QWidget* multiSelectOptions(const QuestionPrompt& question);
    QWidget* freeTextRow(const QString& placeholder, int optionCount);
    void dim(QWidget* widget) const;
    void refreshSendKeycap();

    AppModel& model_;
    AgentSession session_;
    PermissionRequest request_;

    // View state.
    QuestionWalk walk_;
    std::map<int64_t, std::set<std::string>> picks_;
    std::string draft_;
    bool draftFocused_ = false;
    bool settling_ = false;
    std::unique_ptr<IslandClock> ownClock_;
    IslandClock* clock_ = nullptr;
    // The pause's end; a later pause replaces it.
    std::unique_ptr<IslandClock::Task> settleEnds_;

    bool ownsKeys_ = false;
    bool keyboardHeld_ = false;
    // A button of the card is held down: the content it belongs to stays until the release has
    // made the click, and a redraw asked for meanwhile follows it.
    bool pressing_ = false;
    bool redrawAfterRelease_ = false;
    void redrawWhenReleased();
    std::function<void()> takeKeyboard_;
    QPointer<GateKeyboard> islandKeyboard_;

    QWidget* body_ = nullptr;
    std::vector<QShortcut*> shortcuts_;
    QPointer<DraftField> field_;
    QPointer<GateButton> sendKeycap_;
    int64_t builtStep_ = -1;
    // The colour scheme the content was drawn in, as an int of ColorScheme.
    int builtScheme_ = -1;
};

}  // namespace corvane
