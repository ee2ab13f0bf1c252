/*
 * Shows one rule offer and carries the person's answer to it. What is on screen comes from the
 * offer's state, the store's file path and the failure flag: a pick, a toggle, a new suggestion or
 * a failed write changes that state and then calls rebuild(), which replaces the whole body. The
 * pills lead to accept() or decline(). Both end by having the model set the suggestion aside and
 * emitting settled(), except when no rule could be written: then the card stays and the offer
 * remains open.
 */
#include "CorvaneApp/SessionCards/RuleSuggestionCard.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "Foundation/Log.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Phrases/ToolPhrase.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }

// One wording in the list of candidates: a radio mark and its summary.
class CandidateRow final : public QAbstractButton {
public:
    // The row is named after the rule text itself, while what is read and shown is the summary, or
    // the rule text when the summary is empty.
    CandidateRow(const RuleCandidate& candidate, bool inForce, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QString::fromStdString(candidate.text));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(qs(candidate.summary.empty() ? candidate.text : candidate.summary));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(8);
        auto* mark = new SymbolView(inForce ? "largecircle.fill.circle" : "circle", 11,
                                    inForce ? Theme::done() : Theme::textTertiary(ColorScheme::dark), this);
        mark->setFixedSize(12, 12);
        // The mark and the text let the mouse through, so a click on either one lands on the row,
        // which is the button.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark);
        auto* text = new MarkdownText(
            candidate.summary.empty() ? candidate.text : candidate.summary, 11, Theme::scaledFont(11, QFont::Medium),
            [](const QWidget* v) { return Theme::textPrimary(v); }, 1, this);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves painting to its subclass. The row draws just a faint white backing,
    // alpha 13 of 255 (0.05 * 255 = 12.75, rounded); the mark and the text are child widgets and
    // paint themselves over it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        painter.fillPath(shape, QColor(255, 255, 255, qRound(0.05 * 255)));
    }
};

// Takes a widget out of use without destroying it yet. Detaching it from its parent removes it
// from the layout and from findChildren(), so lookups by title don't meet stale buttons;
// deleteLater() frees it once control is back in the event loop. Null, as on the first rebuild,
// does nothing.
void retire(QWidget* old) {
    if (!old) return;
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

// Wraps a theme function so that the colour is looked up when the widget asks for it, not when the
// label is built.
CardColour themed(QColor (*colour)(const QWidget*)) {
    return [colour](const QWidget* v) { return colour(v); };
}

// The offer's buttons: small pills with tighter corners, the quieter ones outlined.
PillLook offerLook(CardColour ink, QColor fill, bool outlined) {
    PillLook look = PillLook::small(std::move(ink), fill, 7);
    if (outlined) look.outline = QColor(255, 255, 255, qRound(0.14 * 255));
    return look;
}
}  // namespace

// The column has to exist before rebuild() runs, because the body is added to it there.
RuleSuggestionCard::RuleSuggestionCard(AppModel& model, PolicySuggestion suggestion, PolicyStore store, QWidget* parent)
    : QWidget(parent), model_(model), offer_(std::move(suggestion)), store_(std::move(store)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(8);
    rebuild();
}

void RuleSuggestionCard::setSuggestion(PolicySuggestion suggestion) {
    // A failure notice belongs to the suggestion it happened on, so it is cleared only when the id
    // changes. The ids are compared before the suggestion is moved into the offer, after which it
    // could no longer be read.
    if (suggestion.id() != offer_.suggestion().id()) failed_ = false;
    offer_.show(std::move(suggestion));
    rebuild();
}

QString RuleSuggestionCard::summaryText() const {
    const RuleCandidate wording = offer_.inForce();
    return qs(wording.summary.empty() ? wording.text : wording.summary);
}

// Resolves the project root if asked to, writes the wording in force, then closes the offer.
// Asking for the project when there is no root returns false with nothing written and no failure
// notice; a throwing store also returns false, but sets the notice and rebuilds.
bool RuleSuggestionCard::accept(bool projectOnly) {
    std::optional<std::string> root;
    if (projectOnly) {
        root = offer_.projectRoot(store_.globalFilePath());
        if (!root) return false;
    }
    const RuleCandidate wording = offer_.inForce();
    try {
        // False means the list already holds the rule: it stands all the same.
        store_.add(wording.text, offer_.suggestion().kind, root);
    } catch (const std::exception& error) {
        // The offer stays with its pick: setting it aside now would make the person believe a
        // rule exists.
        Log::policy().error("Could not write the rule " + wording.text + ": " + error.what());
        failed_ = true;
        rebuild();
        return false;
    }
    failed_ = false;
    // Accepting sets the suggestion aside through the same model call as declining. The signal
    // goes out last, and no member is touched after it.
    model_.declineSuggestion(offer_.suggestion());
    emit settled();
    return true;
}

void RuleSuggestionCard::decline() {
    model_.declineSuggestion(offer_.suggestion());
    emit settled();
}

// Titles are compared as displayed, so a caller has to pass the translated text, including its
// ellipsis. Null means no pill currently carries that title, for instance "Just this project" when
// there is no project root.
QAbstractButton* RuleSuggestionCard::button(const QString& title) const {
    // The candidate rows are buttons too; only the pills answer the offer.
    for (auto* b : findChildren<PillButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

// CandidateRow has no Q_OBJECT, so findChildren() can't tell it from other buttons by its
// meta-object. The dynamic_cast does the sorting.
std::vector<QAbstractButton*> RuleSuggestionCard::candidateRows() const {
    std::vector<QAbstractButton*> rows;
    for (auto* row : findChildren<QAbstractButton*>())
        if (dynamic_cast<CandidateRow*>(row)) rows.push_back(row);
    return rows;
}

void RuleSuggestionCard::rebuild() {
    // A button of the old body may be the one whose click rebuilds: it goes once the click ends.
    retire(body_);
    // The old notice lived inside the retired body and goes with it, so the pointer is cleared
    // here and set again only if a failure is still to be shown.
    problem_ = nullptr;
    body_ = new QWidget(this);
    auto* offer = new QVBoxLayout(body_);
    offer->setContentsMargins(0, 0, 0, 0);
    offer->setSpacing(8);
    const PolicySuggestion& suggestion = offer_.suggestion();

    auto* head = new QHBoxLayout;
    head->setSpacing(5);
    auto* badge = new SymbolView("text.badge.checkmark", 9, Theme::done(), body_);
    badge->setFixedSize(11, 11);
    head->addWidget(badge);
    auto* heading =
        new InkLabel(qs(offer_.heading()), Theme::scaledFont(11, QFont::DemiBold), fixedColour(Theme::done()), body_);
    heading->setObjectName(QStringLiteral("heading"));
    head->addWidget(heading, 1);
    head->addSpacing(4);
    auto* clock = new InkLabel(qs(RuleOffer::clock(suggestion.lastSeen)),
                               Theme::scaledMonospacedFont(10, QFont::DemiBold), themed(&Theme::textTertiary), body_);
    clock->setObjectName(QStringLiteral("clock"));
    clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    head->addWidget(clock);
    offer->addLayout(head);

    const RuleCandidate wording = offer_.inForce();
    auto* summary = new MarkdownText(summaryText().toStdString(), 12, Theme::scaledFont(12, QFont::Medium),
                                     themed(&Theme::textPrimary), 0, body_);
    summary->setObjectName(QStringLiteral("summary"));
    // The tooltip spells out the exact rule text behind the readable summary; for MCP tools it is
    // left out.
    if (!ToolPhrase::isMCP(suggestion.toolName))
        setPlainToolTip(summary, qs(l10n::tr("Writes the rule %@", {wording.text})));
    offer->addWidget(summary);

    if (offer_.showsCandidates()) {
        for (const auto& candidate : suggestion.candidates) {
            // The filled radio mark goes to the row whose text equals the wording in force.
            auto* row = new CandidateRow(candidate, candidate.text == wording.text, body_);
            // The candidate is captured by copy: the loop variable refers into the suggestion,
            // which can be replaced while the row still exists.
            connect(row, &QAbstractButton::clicked, this, [this, candidate] {
                offer_.pick(candidate);
                rebuild();
            });
            offer->addWidget(row);
        }
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    const bool allow = suggestion.kind == PolicyRuleKind::allow;
    auto* write =
        new PillButton(qs(allow ? l10n::tr("Allow it") : l10n::tr("Deny it")),
                       offerLook(fixedColour(QColor::fromRgbF(0.02f, 0.15f, 0.06f)), Theme::done(), false), body_);
    connect(write, &QAbstractButton::clicked, this, [this] { accept(false); });
    buttons->addWidget(write);
    if (offer_.offersNarrower()) {
        // One button both opens and closes the list, and its title follows the state: "Narrower…"
        // while closed, "Fewer" while open.
        auto* narrower = new PillButton(qs(offer_.showsCandidates() ? l10n::tr("Fewer") : l10n::tr("Narrower…")),
                                        offerLook(themed(&Theme::textSecondary), Qt::transparent, true), body_);
        connect(narrower, &QAbstractButton::clicked, this, [this] {
            offer_.toggleCandidates();
            rebuild();
        });
        buttons->addWidget(narrower);
    }
    // This is the same lookup accept(true) makes, so the pill appears only when there is a root to
    // write the rule for.
    if (offer_.projectRoot(store_.globalFilePath())) {
        auto* project = new PillButton(qs(l10n::tr("Just this project")),
                                       offerLook(themed(&Theme::textSecondary), Qt::transparent, true), body_);
        connect(project, &QAbstractButton::clicked, this, [this] { accept(true); });
        buttons->addWidget(project);
    }
    // The stretch keeps "Not this" at the far right, apart from the answers that write a rule.
    buttons->addStretch(1);
    auto* notThis = new PillButton(qs(l10n::tr("Not this")),
                                   offerLook(themed(&Theme::textTertiary), Qt::transparent, false), body_);
    connect(notThis, &QAbstractButton::clicked, this, [this] { decline(); });
    buttons->addWidget(notThis);
    offer->addLayout(buttons);

    if (failed_) {
        ProblemCard::Fields fields;
        fields.icon = "exclamationmark.triangle";
        fields.sentence = l10n::tr("The rule couldn't be written, so nothing changed.");
        fields.tone = ProblemCard::Tone::stopped;
        problem_ = new ProblemCard(fields, body_);
        // Its minimum hint is measured for the narrowest wrap; its height follows its width here.
        problem_->setMinimumSize(1, 1);
        offer->addWidget(problem_);
    }
    column_->addWidget(body_);
    updateGeometry();
    update();
}

// The outline is inset by half its one-pixel width, with the radius cut from 12 to 11.5 to match,
// so the stroke falls wholly inside the widget and isn't clipped at the edges.
void RuleSuggestionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 12, 12);
    painter.fillPath(shape, withAlpha(Theme::done(), 0.07));
    QPainterPath inner;
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    painter.strokePath(inner, QPen(withAlpha(Theme::done(), 0.28), 1));
}

}  // namespace corvane

#include "moc_RuleSuggestionCard.cpp"
