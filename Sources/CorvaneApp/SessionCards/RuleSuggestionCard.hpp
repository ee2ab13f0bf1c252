#pragma once

#include <QWidget>
#include <optional>

#include "Policy/PolicyStore.hpp"
#include "SessionRules/RuleOffer.hpp"

class QAbstractButton;
class QVBoxLayout;

namespace corvane {

class AppModel;
class ProblemCard;

// Offers to turn a run of identical answers into a standing rule: written everywhere, for this
// project only, in a narrower or broader wording, or never offered again. A rule that could not
// be written keeps the offer and says so.
class RuleSuggestionCard final : public QWidget {
    Q_OBJECT
public:
    RuleSuggestionCard(AppModel& model, PolicySuggestion suggestion, PolicyStore store, QWidget* parent = nullptr);

    // The list hands the card the suggestion of the moment; the pick stays only for the same one.
    void setSuggestion(PolicySuggestion suggestion);
    const RuleOffer& offer() const { return offer_; }

    // Writes the wording in force, everywhere or for the suggestion's project only. True when
    // the rule stands in the file (then the offer is set aside).
    bool accept(bool projectOnly);
    void decline();

    QAbstractButton* button(const QString& title) const;
    std::vector<QAbstractButton*> candidateRows() const;
    ProblemCard* problem() const { return problem_; }
    QString summaryText() const;

signals:
    // The offer is done with: its rule was written, or the person declined it.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    AppModel& model_;
    RuleOffer offer_;
    PolicyStore store_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    ProblemCard* problem_ = nullptr;
    bool failed_ = false;
};

}  // namespace corvane
