#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>

#include "SessionTexts/TerminalTrouble.hpp"

class QAbstractButton;

namespace corvane {

class AppModel;
class InkLabel;
class ProblemCard;

// The one-line prompt at the foot of the agents tab: what is typed there opens a new terminal
// running Claude Code with it. The field takes the keyboard only when the person clicks into it;
// sending lets go of it at once, so the window that had it gets it back.
class QuickPromptBar final : public QWidget {
    Q_OBJECT
public:
    QuickPromptBar(AppModel& model, bool drawsAsLabel, QWidget* parent = nullptr);

    // Told true when the field gains the keyboard from a click, false when sending drops it.
    void setHoldKeyboard(std::function<void(bool hold)> hold) { holdKeyboard_ = std::move(hold); }

    QString text() const;
    void setText(const QString& text);
    bool focused() const { return focused_; }
    QLineEdit* field() const { return field_; }
    QAbstractButton* sendButton() const { return send_; }
    InkLabel* hint() const { return hint_; }

    static QString placeholder();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();
    void refreshTrailing();

    AppModel& model_;
    bool drawsAsLabel_;
    bool focused_ = false;
    QLineEdit* field_ = nullptr;
    QAbstractButton* send_ = nullptr;
    InkLabel* hint_ = nullptr;
    std::function<void(bool)> holdKeyboard_;
};

// The notice a terminal that could not be opened or driven leaves at the top of the agents list.
// Linux has no automation settings to send the person to, so both kinds offer "Dismiss".
class TerminalTroubleCard final : public QWidget {
    Q_OBJECT
public:
    TerminalTroubleCard(AppModel& model, TerminalTrouble trouble, QWidget* parent = nullptr);
    ProblemCard* card() const { return card_; }

private:
    ProblemCard* card_ = nullptr;
};

}  // namespace corvane
