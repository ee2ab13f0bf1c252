/*
 * Builds the question cards from one shared layout and passes the pressed button's answer to a
 * callback. Each subclass fills a Content with its words, symbol, expression and accent, and the
 * QuestionCard constructor turns that into child widgets. Both buttons lead to answer(), which
 * calls onAnswer_ unless the host has marked the card as leaving through setLeaving().
 */
#include "CorvaneApp/Views/QuestionCards.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString localized(const char* english) { return qs(l10n::tr(english)); }

}  // namespace

// The texts are read once, here, so a card that is already built keeps its wording. `onAnswer` may
// be empty; a press then does nothing.
QuestionCard::QuestionCard(const Content& content, Answer onAnswer, QWidget* parent)
    : QWidget(parent), onAnswer_(std::move(onAnswer)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 0, 10, 0);
    stack->setSpacing(10);

    // Header: the mascot beside a caption and a title.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 2, 0, 0);
    header->setSpacing(14);
    mascot_ =
        new CardMascot(content.expression, MascotMotion::breathing, content.accent, QSizeF(40, 40 / 1.155), 4, this);
    header->addWidget(mascot_, 0, Qt::AlignVCenter);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(3);
    headings->addWidget(new CardText(content.caption, {10, QFont::DemiBold, true, true}, content.accent, this));
    headings->addWidget(new CardText(
        content.title, {14, QFont::DemiBold}, [](const QWidget* view) { return Theme::textPrimary(view); }, this));
    header->addLayout(headings, 1);
    stack->addLayout(header);

    // The question on its plate: the symbol tile, then what is asked and why.
    auto* plate = new RowPlate(9, this);
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(7, 6, 7, 6);
    row->setSpacing(10);
    icon_ = new SymbolTile(toStd(content.symbol), 11, 24, 7, content.accent, 0.16, plate);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new CardText(
        content.question, {12, QFont::DemiBold}, [](const QWidget* view) { return Theme::textPrimary(view); }, plate));
    body_ = new CardText(
        content.body, {11.5, QFont::Normal}, [](const QWidget* view) { return Theme::textSecondary(view); }, plate);
    words->addWidget(body_);
    row->addLayout(words, 1);
    stack->addWidget(plate);

    auto* note = new CardText(
        content.note, {11, QFont::Normal}, [](const QWidget* view) { return Theme::textTertiary(view); }, this);
    note->setContentsMargins(7, 0, 0, 0);
    stack->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    no_ = button(content.no, false, false);
    yes_ = button(content.yes, true, true);
    buttons->addWidget(no_);
    buttons->addWidget(yes_);
    stack->addLayout(buttons);
}

// `prominent` affects only the look; `yes` is captured by value and is the answer a click reports.
PillButton* QuestionCard::button(const QString& title, bool prominent, bool yes) {
    auto* made = new PillButton(title, PillLook::card(prominent), this);
    connect(made, &QAbstractButton::clicked, this, [this, yes] { answer(yes); });
    return made;
}

// The flag is checked besides the mouse attribute because click() or the keyboard can still fire
// `clicked` while mouse events are blocked.
void QuestionCard::answer(bool yes) {
    if (leaving_) return;
    if (onAnswer_) onAnswer_(yes);
}

// The attribute covers the child widgets too, so both buttons stop reacting to the mouse; passing
// false restores them.
void QuestionCard::setLeaving(bool leaving) {
    leaving_ = leaving;
    setAttribute(Qt::WA_TransparentForMouseEvents, leaving);
}

// findChildren walks the object tree in creation order, so the top-to-bottom order rests on the
// constructor making caption, title, question, body and note in that sequence. A text created out
// of turn would change it.
QList<CardText*> QuestionCard::texts() const { return findChildren<CardText*>(); }

// The braces fill Content by position and eight of its members are QStrings, so a swapped pair
// still compiles but shows in the wrong place. The symbol is a name for drawing and stays
// untranslated.
CrashQuestionCard::CrashQuestionCard(Answer onAnswer, QWidget* parent)
    : QuestionCard({[](const QWidget*) { return accent(); }, "confused", localized("sorry about that"),
                    localized("Corvane quit unexpectedly"), QStringLiteral("ladybug"), localized("Send crash reports?"),
                    localized("When Corvane crashes, a report helps us fix it. Nothing personal is included."),
                    localized("Reports start from the next crash. You can change this in Settings."),
                    localized("Not now"), localized("Send reports")},
                   std::move(onAnswer), parent) {}

QColor CrashQuestionCard::accent() { return Theme::needs(); }

// subtitle() is called while the base's argument is still being built; it can be, because it is
// static and needs no object.
UsageQuestionCard::UsageQuestionCard(Answer onAnswer, QWidget* parent)
    : QuestionCard(
          {[](const QWidget* view) { return accent(view); }, "curious", localized("a quick question"),
           localized("Help make Corvane better"), QStringLiteral("chart.bar"), localized("Share usage counts?"),
           subtitle(), localized("Nothing is counted unless you say yes. You can change this in Settings."),
           localized("Not now"), localized("Share counts")},
          std::move(onAnswer), parent) {}

QColor UsageQuestionCard::accent(const QWidget* view) { return Theme::mascotBody(view); }

QString UsageQuestionCard::subtitle() {
    return localized(
        "Which features get used and where setup stops, so we know what to fix. Never what you type, say, copy or "
        "see.");
}

}  // namespace corvane

#include "moc_QuestionCards.cpp"
