#pragma once

#include <QWidget>
#include <functional>

#include "CorvaneApp/Views/CardElements.hpp"

namespace corvane {

// The one-off questions the open island asks once: a mascot and a short header, a row saying
// what is asked, a footnote and two buttons. A press hands the answer to `onAnswer` once; the
// card never hides itself. While its host fades it out it takes no clicks.
class QuestionCard : public QWidget {
    Q_OBJECT

public:
    using Answer = std::function<void(bool yes)>;

    void setLeaving(bool leaving);
    bool isLeaving() const { return leaving_; }

    PillButton* noButton() const { return no_; }
    PillButton* yesButton() const { return yes_; }
    CardMascot* mascot() const { return mascot_; }
    SymbolTile* icon() const { return icon_; }
    CardText* body() const { return body_; }
    // Every text of the card, top to bottom (the button titles aside).
    QList<CardText*> texts() const;

protected:
    struct Content {
        CardColour accent;
        const char* expression;  // the mascot's
        QString caption, title, symbol, question, body, note, no, yes;
    };
    QuestionCard(const Content& content, Answer onAnswer, QWidget* parent);

private:
    void answer(bool yes);
    PillButton* button(const QString& title, bool prominent, bool yes);

    Answer onAnswer_;
    bool leaving_ = false;
    CardMascot* mascot_ = nullptr;
    SymbolTile* icon_ = nullptr;
    CardText* body_ = nullptr;
    PillButton* no_ = nullptr;
    PillButton* yes_ = nullptr;
};

// Asked after Corvane quit unexpectedly while crash reports are off: true sends reports.
class CrashQuestionCard final : public QuestionCard {
    Q_OBJECT

public:
    explicit CrashQuestionCard(Answer onAnswer = {}, QWidget* parent = nullptr);
    static QColor accent();
};

// Asked once whether anonymous usage counts may be sent: true shares them.
class UsageQuestionCard final : public QuestionCard {
    Q_OBJECT

public:
    explicit UsageQuestionCard(Answer onAnswer = {}, QWidget* parent = nullptr);
    static QColor accent(const QWidget* view);
    // What usage counts are, as the settings page says it too.
    static QString subtitle();
};

}  // namespace corvane
