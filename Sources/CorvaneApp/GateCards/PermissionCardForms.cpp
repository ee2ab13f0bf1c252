// The two forms of the gate card and their rows.
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "CardMarkup/AgentText.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"
#include "Foundation/AgentKind.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Phrases/ToolPhrase.hpp"
#include "Policy/Credentials.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// What the person reads of an agent's text: as written, with invisible controls made visible and
// cut to the length any view lays out.
QString agentText(const std::string& text) { return qs(shownAgentText(text)); }

// What the person reads of a request's command, diff or summary: the same, with values that look
// like credentials masked ("TOKEN=•••").
QString requestText(const std::string& text) { return qs(shownAgentText(Credentials::masked(text))); }

// Plain text is set explicitly because a QLabel otherwise guesses from the content whether it is
// rich text, and an agent's text could then be rendered as markup. The colour goes into the
// label's own palette.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Constructing the layout with its owner installs it there, and the owner deletes it. Call this
// once per widget, since Qt refuses a second layout on the same one.
QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QString ctrlHint(const std::string& key) { return qs(l10n::tr(" Ctrl+%@", {key})); }
// The number counts from 1: callers pass index + 1, so the option at index 0 shows Ctrl+1, the key
// that optionShortcut() gives it.
QString badgeText(int number) { return qs(l10n::tr("Ctrl+%lld", {static_cast<long long>(number)})); }

// Lets a rule summary stand inside a sentence: "Read files" becomes "read files", and capitals
// further on stay. The rest is taken from first.size() and not from 1, so it fits however many
// bytes the first character takes.
std::string lowercasedFirst(const std::string& text) {
    if (text.empty()) return text;
    const std::string first = text::prefix(text, 1);
    return text::lowercased(first) + text.substr(first.size());
}

// The sRGB colours the Part gives for labels on the green and the light fills.
const QColor kOnGreen = QColor::fromRgbF(0.02f, 0.15f, 0.06f);
const QColor kOnLight = QColor::fromRgbF(0.08f, 0.08f, 0.09f);
// Ink for the send button of a multi-select question once something is ticked, when its fill is
// Theme::running().
const QColor kOnRunning = QColor::fromRgbF(0.02f, 0.13f, 0.18f);

}  // namespace

// Shows the pause in which answer() and choose() return at once: the widget is drawn at 45%
// opacity. Nothing here takes the effect off again, because settle() rebuilds the card when the
// pause ends and the new widgets get none. The widget owns its effect, and setting another would
// replace it.
void PermissionCardView::dim(QWidget* widget) const {
    if (!settling_) return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.45);
    widget->setGraphicsEffect(effect);
}

// Both forms call this only when session_.queueCounter() has a value, so a card without a counter
// has no strip. The accessible name puts the bare counter into a sentence.
QWidget* PermissionCardView::queueStrip(const std::string& counter) {
    auto* strip = new QWidget(body_);
    auto* layout = row(strip, 5);
    const QColor colour = Theme::textSecondary(this);
    layout->addWidget(new SymbolView("square.stack", 9, colour, strip));
    QFont font = Theme::scaledMonospacedFont(10, QFont::DemiBold);
    layout->addWidget(plainLabel(qs(counter), font, colour, strip));
    layout->addStretch(1);
    strip->setAccessibleName(qs(l10n::tr("%@ — this card and the rest of the queue", {counter})));
    strip->setObjectName(QStringLiteral("queueStrip"));
    return strip;
}

// Click and Escape both answer with deferred, which neither approves nor denies. The button sits
// outside the widgets that the forms dim, so it dims itself.
QWidget* PermissionCardView::dismissButton() {
    auto* button = new SymbolButton("xmark", 9, Theme::textTertiary(this), 20, body_);
    button->setToolTip(qs(l10n::tr("Ignore — the agent asks in its terminal instead")));
    button->setAccessibleName(qs(l10n::tr("Ignore")));
    button->setAccessibleDescription(qs(l10n::tr("Hands the decision back to the agent's own prompt")));
    connect(button, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::deferred); });
    // Keys are bound only on the card that owns them. Several cards can share a window and these
    // shortcuts act across all of it; the same key bound twice would be ambiguous to Qt, and
    // neither action would run.
    if (ownsKeys_) bind(QKeySequence(Qt::Key_Escape), [this] { answer(PermissionDecision::deferred); });
    dim(button);
    return button;
}

// --- The tool-permission form.

QWidget* PermissionCardView::content() {
    // A command wins over a diff and a diff over the summary, so a request that carries several
    // shows only the first of these. The assessment made here decides the dot and the command's
    // colour; buildPermissionForm() makes its own for the risk line and the buttons.
    const auto risk = RiskAssessor::assess(request_);
    if (request_.command) {
        auto* holder = new QWidget(body_);
        auto* layout = row(holder, 6);
        if (risk) {
            auto* dot = new RoundedPanel(Theme::danger(), 3, std::nullopt, holder);
            dot->setFixedSize(6, 6);
            // The dot gets a column of its own, five pixels down and with the stretch under it, so
            // that it stays beside the first line of the command however many lines follow.
            auto* padded = new QVBoxLayout;
            padded->setContentsMargins(0, 5, 0, 0);
            padded->addWidget(dot);
            padded->addStretch(1);
            layout->addLayout(padded);
        }
        auto* command = new ClampedText(requestText(*request_.command), Theme::scaledMonospacedFont(12, QFont::Medium),
                                        risk ? Theme::danger() : Theme::codeText(this), 5, holder);
        // The command can be selected with the mouse; the widget holds the masked text, so a
        // selection gives that and not the request's own command.
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        command->setObjectName(QStringLiteral("command"));
        layout->addWidget(command, 1);
        return holder;
    }
    if (request_.diff) {
        auto* diff = new ClampedText(requestText(*request_.diff), Theme::scaledMonospacedFont(12, QFont::Medium),
                                     Theme::codeText(this), 6, body_);
        diff->setObjectName(QStringLiteral("diff"));
        return diff;
    }
    // The fallback for a request with neither command nor diff. The summary is not optional, so
    // content() returns a widget in every case and the header can add it unchecked.
    auto* summary = new ClampedText(requestText(request_.summary), Theme::scaledFont(12, QFont::Medium),
                                    Theme::textPrimary(this), 2, body_);
    summary->setObjectName(QStringLiteral("summary"));
    return summary;
}

QWidget* PermissionCardView::riskLine(const std::string& cardLine) {
    auto* line = new QWidget(body_);
    auto* layout = row(line, 5);
    // Aligned to the top so that the triangle stays beside the first line when the text wraps.
    layout->addWidget(new SymbolView("exclamationmark.triangle.fill", 9, Theme::danger(), line), 0, Qt::AlignTop);
    auto* text = new ClampedText(qs(cardLine), Theme::scaledFont(10.5, QFont::Medium), Theme::danger(), 0, line);
    layout->addWidget(text, 1);
    line->setAccessibleName(qs(cardLine));
    line->setObjectName(QStringLiteral("riskLine"));
    return line;
}

// Builds the card from top to bottom: queue strip, what is asked with the dismiss button, risk
// line, answer buttons, and a last line about "Always". rebuild() also comes here for a request
// with a question when the walk has no current one, which is why request_.question is tested near
// the end.
void PermissionCardView::buildPermissionForm(QVBoxLayout* rows) {
    rows->setSpacing(9);
    if (auto counter = session_.queueCounter()) rows->addWidget(queueStrip(*counter));

    auto* header = new QWidget(body_);
    auto* headerRow = row(header, 6);
    // The content takes the spare width, which keeps the dismiss button at the right edge; its top
    // alignment holds it there when the content grows taller.
    headerRow->addWidget(content(), 1);
    headerRow->addSpacing(4);
    headerRow->addWidget(dismissButton(), 0, Qt::AlignTop);
    rows->addWidget(header);

    // The risk check reads the request as the agent sent it.
    const auto risk = RiskAssessor::assess(request_);
    if (risk) rows->addWidget(riskLine(risk->cardLine()));

    const bool always = offersAlways(request_);
    const bool hints = hintsShown();
    const QFont font = Theme::scaledFont(12, QFont::DemiBold);
    auto* buttons = new QWidget(body_);
    buttons->setObjectName(QStringLiteral("answerRow"));
    auto* buttonRow = row(buttons, 6);

    // Risk moves the emphasis from Approve to Deny: Approve trades its solid fill for a 12% danger
    // tint with a border, and Deny gets the solid one. Without risk Approve is solid and Deny a
    // faint white, alpha 20 of 255, about 8%.
    GateButton::Look approveLook{.fg = risk ? Theme::danger() : kOnGreen,
                                 .bg = risk ? withAlpha(Theme::danger(), 0.12) : Theme::done(),
                                 .border = risk ? std::optional<QColor>(withAlpha(Theme::danger(), 0.5)) : std::nullopt,
                                 .font = font};
    auto* approve = new GateButton(qs(l10n::tr("Approve")), hints ? ctrlHint("Y") : QString(), approveLook, buttons);
    connect(approve, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::allowOnce); });
    buttonRow->addWidget(approve, 1);

    // On a risky request Deny is filled with the text colour; its title takes whichever ink stands
    // out on that fill, since a card drawn before it reaches the island still reads the light scheme.
    const QColor denyFill = risk ? Theme::textPrimary(this) : QColor(255, 255, 255, 20);
    // Lightness runs from 0 to 1: a fill at 0.9 takes the dark ink, one at 0.1 takes white.
    const QColor riskyDenyInk = denyFill.lightnessF() >= 0.5 ? kOnLight : QColor(Qt::white);
    GateButton::Look denyLook{
        .fg = risk ? riskyDenyInk : Theme::textPrimary(this), .bg = denyFill, .border = std::nullopt, .font = font};
    auto* deny = new GateButton(qs(l10n::tr("Deny")), hints ? ctrlHint("N") : QString(), denyLook, buttons);
    connect(deny, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::deny); });
    buttonRow->addWidget(deny, 1);

    // What "Always" would write: the recommended rule for the session's pending request.
    const std::optional<RuleCandidate> rule =
        session_.pendingPermission ? RuleGeneralizer::recommended(*session_.pendingPermission) : std::nullopt;
    // For an MCP tool the tooltip and the line under the buttons describe the permission by the
    // rule's summary; for other tools they quote the rule's text.
    const bool mcp = ToolPhrase::isMCP(request_.toolName);
    if (always) {
        GateButton::Look alwaysLook{
            .fg = Theme::textSecondary(this), .bg = Qt::transparent, .border = QColor(255, 255, 255, 36), .font = font};
        auto* alwaysButton = new GateButton(qs(l10n::tr("Always")), QString(), alwaysLook, buttons);
        // The rule may be empty here, since the offer was decided without it; empty strings then
        // take its place, so that no missing value is read.
        const std::string text = rule ? rule->text : std::string();
        const std::string summary = rule ? rule->summary : std::string();
        // The rule is derived from what the agent sent, so the sentence goes through agentText(),
        // which makes invisible controls visible and limits the length.
        setPlainToolTip(alwaysButton,
                        agentText(mcp ? l10n::tr("Allows %@ from now on", {lowercasedFirst(summary)})
                                      : l10n::tr("Writes the rule %@ — %@", {text, text::lowercased(summary)})));
        connect(alwaysButton, &QAbstractButton::clicked, this, [this] { answer(PermissionDecision::alwaysAllow); });
        buttonRow->addWidget(alwaysButton, 1);
    }
    // Approve and Deny get a key, "Always" does not, and so its button is made with an empty hint.
    if (ownsKeys_) {
        bind(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { answer(PermissionDecision::allowOnce); });
        bind(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { answer(PermissionDecision::deny); });
    }
    dim(buttons);
    rows->addWidget(buttons);

    // The rule has a value only when session_.pendingPermission has one, so testing it first makes
    // the dereference after it valid.
    if (rule && offersAlways(*session_.pendingPermission)) {
        // The sentence is passed with its %@ still in place and the rule as a separate argument,
        // unlike the tooltip above, where tr() fills it in.
        auto* line = mcp ? new AlwaysLine(qs(l10n::tr("Always allows %@")), agentText(lowercasedFirst(rule->summary)),
                                          true, body_)
                         : new AlwaysLine(qs(l10n::tr("Always writes %@")), agentText(rule->text), false, body_);
        setPlainToolTip(line, agentText(rule->summary));
        line->setObjectName(QStringLiteral("alwaysLine"));
        rows->addWidget(line);
    } else if (!request_.question && !risk && !RuleGeneralizer::recommended(request_)) {
        // Every rule for this request would keep a credential: say why "Always" is missing.
        const QString why = qs(RuleGeneralizer::credentialSentence());
        // Reached only for a request that is no question, carries no risk and has no recommended
        // rule; a risky request already has its risk line and gets no such note.
        auto* note = new ClampedText(why, Theme::scaledFont(10.5, QFont::Normal), Theme::textTertiary(this), 0, body_);
        note->setAccessibleName(why);
        note->setObjectName(QStringLiteral("noAlwaysLine"));
        rows->addWidget(note);
    }
}

// --- The question form.

QWidget* PermissionCardView::earlierAnswersRow(const std::string& summaryText) {
    // The summary takes the spare width and the Back button keeps its own size, so long answers
    // shorten the text and not the button.
    auto* holder = new QWidget(body_);
    auto* layout = row(holder, 10);
    auto* summary = new QWidget(holder);
    auto* summaryRow = row(summary, 5);
    summaryRow->addWidget(new SymbolView("checkmark", 8, withAlpha(Theme::running(), 0.8), summary));
    QFont font = Theme::scaledFont(10.5, QFont::Normal);
    auto* text = plainLabel(QString(), font, Theme::textTertiary(this), summary);
    const QString full = agentText(summaryText);
    // The label is elided at 260 pixels; the tooltip and the accessible name keep the longer text,
    // limited only by what shownAgentText() cuts.
    text->setText(QFontMetrics(font).elidedText(full, Qt::ElideRight, 260));
    text->setMinimumWidth(20);
    // With the Ignored policy the layout may make the label narrower than its text, down to the 20
    // pixels set above. Otherwise a long summary would ask for its full width and push against the
    // Back button.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summaryRow->addWidget(text, 1);
    summary->setAccessibleName(qs(l10n::tr("Answered: %@", {shownAgentText(summaryText)})));
    setPlainToolTip(summary, full);
    layout->addWidget(summary, 1);

    GateButton::Look look{.fg = Theme::textSecondary(this),
                          .bg = QColor(255, 255, 255, 18),
                          .border = std::nullopt,
                          .radius = 6,
                          .verticalPadding = 3,
                          .horizontalPadding = 8,
                          .font = Theme::scaledFont(10.5, QFont::DemiBold),
                          .symbol = "chevron.left",
                          .symbolPoints = 8};
    auto* back = new GateButton(qs(l10n::tr("Back")), QString(), look, holder);
    back->setAccessibleName(qs(l10n::tr("Back")));
    back->setToolTip(qs(l10n::tr("Back to the previous question. Your other answers are kept.")));
    back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    back->setMinimumHeight(20);
    connect(back, &QAbstractButton::clicked, this, [this] { goBack(); });
    // This row is built only when the walk has earlier answers, so on a question without any the
    // key is not bound at all.
    if (ownsKeys_) bind(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { goBack(); });
    layout->addWidget(back);
    holder->setObjectName(QStringLiteral("earlierAnswers"));
    return holder;
}

// One click or key answers the question: choose() records the label and either moves to the next
// question or sends the reply when the walk is complete. The option at index 2, for example, shows
// Ctrl+3, and that key calls choose() with its label. The label goes in as the agent wrote it, not
// as agentText() shows it.
QWidget* PermissionCardView::singleSelectOptions(const QuestionPrompt& question) {
    auto* holder = new QWidget(body_);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    const auto chosen = liveWalk().currentAnswer();
    const bool hints = hintsShown();
    for (size_t i = 0; i < question.options.size(); ++i) {
        const QuestionOption& option = question.options[i];
        const int index = static_cast<int>(i);
        // The answer recorded for this step marks its option again after Back. A typed answer
        // equals no label, so it marks nothing; restoreDraft() puts it back in the field instead.
        const bool marked = chosen && *chosen == option.label;
        // The badge asks optionShortcut(), the binding asks optionKey(), which also needs the card
        // to own the keys. Both end at index 8, so a tenth option has neither and is chosen by
        // click.
        const QString badge = hints && optionShortcut(index) ? badgeText(index + 1) : QString();
        auto* button = new OptionButton(OptionButton::Kind::single, agentText(option.label),
                                        option.detail ? agentText(*option.detail) : QString(), marked, badge, holder);
        // Copied because the question is a local value of rebuild(), while the lambdas below run
        // long after it has returned.
        const std::string label = option.label;
        connect(button, &QAbstractButton::clicked, this, [this, label] { choose(label); });
        if (auto key = optionKey(index)) bind(*key, [this, label] { choose(label); });
        stack->addWidget(button);
    }
    // The free-text row takes the number after the last option: with 3 options it is Ctrl+4, with
    // 8 it is Ctrl+9, the last shortcut there is. From 9 options on, the row is left out.
    if (question.options.size() <= 8) {
        const int count = static_cast<int>(question.options.size());
        stack->addWidget(freeTextRow(qs(count > 0 ? l10n::tr("None of these? Answer in your own words…")
                                                  : l10n::tr("Answer in your own words…")),
                                     count));
        // The focus key of the free-text field.
        if (auto key = optionKey(count))
            bind(*key, [this] {
                // Taking the keyboard can redraw the card through setKeyboardHeld(), which
                // replaces the field. So field_ is read only afterwards, when it points to the one
                // now on screen.
                takeKeyboard();
                if (field_) field_->setFocus(Qt::ShortcutFocusReason);
            });
    }
    return holder;
}

QWidget* PermissionCardView::freeTextRow(const QString& placeholder, int optionCount) {
    auto* panel = new RoundedPanel(QColor(255, 255, 255, 13), 9, std::nullopt, body_);
    auto* layout = row(panel, 6);
    layout->setContentsMargins(8, 6, 8, 6);
    if (hintsShown() && optionShortcut(optionCount)) layout->addWidget(new KeyBadge(badgeText(optionCount + 1), panel));
    auto* field = new DraftField(placeholder, panel);
    // draft_ outlives the widgets: each redraw fills the new field from it, so typed text is not
    // lost. textEdited fires for typing and not for setText(), so filling the field does not come
    // back as an edit.
    field->setText(qs(draft_));
    field->setAccessibleName(placeholder);
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { setDraft(toStd(text)); });
    // sendDraft() trims the draft first and sends nothing when no text is left.
    connect(field, &QLineEdit::returnPressed, this, [this] { sendDraft(); });
    connect(field, &DraftField::focusGained, this, [this] {
        draftFocused_ = true;
        takeKeyboard();
    });
    layout->addWidget(field, 1);
    // Kept so that rebuild() can see whether the old field had the focus and give it to the new
    // one on the same step.
    field_ = field;

    auto* keycap = new GateButton(qs(l10n::tr("Ctrl+↩")), QString(), {}, panel);
    keycap->setAccessibleName(qs(l10n::tr("Send answer")));
    keycap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(keycap, &QAbstractButton::clicked, this, [this] { sendDraft(); });
    sendKeycap_ = keycap;
    // The button is made with a default look; this call gives it colours, size and enabled state
    // for the current draft, and needs sendKeycap_ to be set first.
    refreshSendKeycap();
    layout->addWidget(keycap);
    // Works wherever the focus is in the window, not just in the field. The multi-select form
    // binds the same key to sendPicked(); the two do not meet, since a card builds one of the
    // forms at a time.
    if (ownsKeys_)
        bind(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
            if (!draft_.empty()) sendDraft();
        });
    panel->setObjectName(QStringLiteral("freeText"));
    return panel;
}

// Restyles the button in place because setDraft() calls it on every edit, and a full rebuild would
// replace the field under the person's typing. In a form without a free-text row sendKeycap_ is
// null and nothing happens.
void PermissionCardView::refreshSendKeycap() {
    if (!sendKeycap_) return;
    const bool typed = !draft_.empty();
    sendKeycap_->setLook({.fg = typed ? Theme::running() : Theme::textTertiary(this),
                          .bg = typed ? withAlpha(Theme::running(), 0.16) : QColor(Qt::transparent),
                          .border = std::nullopt,
                          .radius = 5,
                          .verticalPadding = 3,
                          .horizontalPadding = 5,
                          .font = Theme::scaledFont(10, QFont::Bold)});
    sendKeycap_->setEnabled(typed);
    sendKeycap_->setFixedSize(sendKeycap_->sizeHint());
}

// A click or key only ticks: toggle() changes the set of this step and rebuilds the card, which is
// how the marks, the send label and the colours follow. The answer goes out with sendPicked(),
// which joins the labels in the order of the options: ticking C and then A sends "A, C".
QWidget* PermissionCardView::multiSelectOptions(const QuestionPrompt& question) {
    auto* holder = new QWidget(body_);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // Ticks are stored per step, so they are still there when Back returns to this question;
    // setRequest() clears them when another request arrives.
    const std::set<std::string> ticks = picked();
    const bool hints = hintsShown();
    for (size_t i = 0; i < question.options.size(); ++i) {
        const QuestionOption& option = question.options[i];
        const int index = static_cast<int>(i);
        const QString badge = hints && optionShortcut(index) ? badgeText(index + 1) : QString();
        auto* button = new OptionButton(OptionButton::Kind::multiple, agentText(option.label),
                                        option.detail ? agentText(*option.detail) : QString(),
                                        ticks.count(option.label) > 0, badge, holder);
        const std::string label = option.label;
        connect(button, &QAbstractButton::clicked, this, [this, label] { toggle(label); });
        if (auto key = optionKey(index)) bind(*key, [this, label] { toggle(label); });
        stack->addWidget(button);
    }

    stack->addSpacing(2);
    auto* buttons = new QWidget(holder);
    auto* buttonRow = row(buttons, 6);
    const bool any = !ticks.empty();
    const QFont font = Theme::scaledFont(12, QFont::DemiBold);
    auto* send = new GateButton(sendLabel(), hints && any ? qs(l10n::tr(" Ctrl+↩")) : QString(),
                                {.fg = any ? kOnRunning : Theme::textSecondary(this),
                                 .bg = any ? Theme::running() : QColor(255, 255, 255, 15),
                                 .border = std::nullopt,
                                 .font = font},
                                buttons);
    send->setEnabled(any);
    connect(send, &QAbstractButton::clicked, this, [this] { sendPicked(); });
    // Bound even with nothing ticked, when the button is disabled; sendPicked() then finds no
    // label to join and sends nothing.
    if (ownsKeys_) bind(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { sendPicked(); });
    buttonRow->addWidget(send, 1);
    auto* none = new GateButton(
        qs(l10n::tr("None of them")), QString(),
        {.fg = Theme::textSecondary(this), .bg = Qt::transparent, .border = QColor(255, 255, 255, 36), .font = font},
        buttons);
    // The translated title is itself the answer. It goes straight to choose(), so options ticked
    // before are not part of it.
    connect(none, &QAbstractButton::clicked, this, [this] { choose(l10n::tr("None of them")); });
    buttonRow->addWidget(none, 1);
    stack->addWidget(buttons);

    // Names the Escape key that dismissButton() binds in the header of this form, so the hint
    // appears under the same condition as the other key hints.
    if (hints) {
        auto* escape = plainLabel(qs(l10n::tr("esc ignores")), Theme::scaledFont(10, QFont::Normal),
                                  Theme::textTertiary(this), holder);
        escape->setAlignment(Qt::AlignRight);
        stack->addWidget(escape);
    }
    return holder;
}

// Shows one step of the walk; an answer or Back changes walk_ and the card is rebuilt for the step
// it is then on. The question passed in is the current one of liveWalk(), which starts a new walk
// when walk_ was made from other questions than the request now holds.
void PermissionCardView::buildQuestionForm(QVBoxLayout* rows, const QuestionPrompt& question) {
    rows->setSpacing(8);
    const QuestionWalk walk = liveWalk();
    if (auto counter = session_.queueCounter()) rows->addWidget(queueStrip(*counter));

    auto* header = new QWidget(body_);
    auto* headerRow = row(header, 5);
    headerRow->addWidget(new SymbolView("bubble.left.fill", 9, Theme::running(), header));
    // A question without a header of its own is titled with the name of the agent that asks.
    const std::string title =
        question.header ? *question.header : l10n::tr("%@ asks", {std::string(displayName(session_.agent))});
    auto* titleLabel = plainLabel(agentText(title), Theme::scaledFont(11, QFont::DemiBold), Theme::running(), header);
    titleLabel->setObjectName(QStringLiteral("title"));
    headerRow->addWidget(titleLabel);
    if (question.multiSelect) {
        QFont font = Theme::scaledMonospacedFont(10, QFont::DemiBold);
        headerRow->addWidget(
            plainLabel(qs(text::uppercased(l10n::tr("Pick any"))), font, Theme::textTertiary(this), header));
    }
    headerRow->addStretch(1);
    if (auto position = walk.position()) {
        QFont font = Theme::scaledMonospacedFont(10, QFont::DemiBold);
        auto* label = plainLabel(qs(*position), font, Theme::textTertiary(this), header);
        label->setAccessibleName(qs(l10n::tr("Question %@", {*position})));
        label->setObjectName(QStringLiteral("position"));
        headerRow->addWidget(label);
    }
    headerRow->addWidget(dismissButton());
    rows->addWidget(header);

    if (auto earlier = walk.earlierAnswers()) rows->addWidget(earlierAnswersRow(*earlier));
    auto* text = new ClampedText(agentText(question.question), Theme::scaledFont(12, QFont::Medium),
                                 Theme::textPrimary(this), 0, body_);
    text->setObjectName(QStringLiteral("question"));
    rows->addWidget(text);
    // The multi-select form has no free-text field, so field_ and sendKeycap_ stay null as
    // rebuild() left them.
    QWidget* options = question.multiSelect ? multiSelectOptions(question) : singleSelectOptions(question);
    options->setObjectName(QStringLiteral("options"));
    // The effect on the holder covers the options together with the free-text or send row inside
    // it. The question above stays at full strength, so it can be read during the pause.
    dim(options);
    rows->addWidget(options);
}

}  // namespace corvane
