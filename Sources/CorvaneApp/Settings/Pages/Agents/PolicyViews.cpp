/*
 * Draws and edits permission rules: suggestions to accept or dismiss, a field for new rules, the
 * rule lists of one scope, and a details part with a tester, the request history and the rules
 * file. The two larger views create their frame and input fields once and keep inner columns that
 * their rebuild() empties and refills from the model. User actions call the model, and its change
 * signals bring the views back to rebuild(), so no view edits its own list. Because a rebuild
 * discards the buttons in those columns, handlers keep copies of their data, and many calls are
 * queued until the click has ended.
 */
#include "CorvaneApp/Settings/Pages/Agents/PolicyViews.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/SettingsAnchorHighlight.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

using rulesTexts::Tone;

// Maps a tone from the text rules to a theme colour. The colour is read at the time of the call,
// so a widget that stores it keeps that value until it is given another.
QColor toneColour(Tone tone, const QWidget*) {
    switch (tone) {
        case Tone::done:
            return Theme::done();
        case Tone::danger:
            return Theme::danger();
        case Tone::needs:
            return Theme::needs();
        case Tone::secondary:
            return Theme::textSecondary();
        case Tone::tertiary:
            return Theme::textTertiary();
    }
    // Reached only by a value outside the listed tones; it falls back to the secondary text
    // colour.
    return Theme::textSecondary();
}

namespace {

// Empties a layout including the layouts nested in it. The descent is needed because deleting a
// layout does not delete the widgets it arranged: the verdict line, for instance, is a nested row
// whose symbol and sentence belong to the surrounding view and would otherwise stay on screen.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of sight and out of the tree at once; deleted once the event that asked is over.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}

// Installs the column on the widget as its top layout. For a column that goes inside another
// layout use innerColumn(), since a widget takes just one top layout.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Has no owner at first. The caller must pass it to addLayout() or setLayout(), which takes
// ownership and gives its widgets their place.
QVBoxLayout* innerColumn(int spacing) {
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A selectable monospaced line for a rule or a command.
LookText* codeLine(const std::string& text, double size, const QColor& colour, QWidget* parent = nullptr) {
    auto* line = new LookText(qs(text), size, QFont::Normal, colour, parent);
    line->setMonospaced(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

// A rule in the list: the code line, cut with an ellipsis where the row is too narrow for it, with
// the whole rule in its tooltip and accessible name.
class RuleLine final : public LookText {
public:
    // The label's own text may become a shortened form, so the whole rule is kept apart in full_,
    // and measuring, eliding and the tooltip work from that copy.
    RuleLine(const std::string& rule, double size, const QColor& colour, QWidget* parent)
        : LookText(qs(rule), size, QFont::Normal, colour, parent), full_(qs(rule)) {
        setMonospaced(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setObjectName(QStringLiteral("ruleText"));
        setAccessibleName(full_);
        // The preferred width may shrink towards minimumSizeHint() in a narrow row, while the
        // height stays fixed at the hint.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    const QString& fullText() const { return full_; }
    // Measures the whole rule and not the text on show. Measuring the shortened text would make
    // the wish for width shrink with each cut, and the line would not grow back when the row gets
    // wider.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_) + contentsMargins().left() + contentsMargins().right(),
                LookText::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        // Room for the first eight characters and an ellipsis: "Bash(git push)" can be squeezed
        // down to the width of "Bash(git…".
        return {fontMetrics().horizontalAdvance(full_.left(8) + QChar(0x2026)), LookText::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        LookText::resizeEvent(event);
        const int room = contentsRect().width();
        // Elides from the full rule each time, so a wider row brings text back. The label is
        // touched only when the result differs, which avoids needless layout work during a resize.
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, room);
        if (shown != text()) setText(shown);
        // The tooltip is there just for a cut rule; when the whole rule fits it is emptied.
        setToolTip(shown == full_ ? QString() : full_);
    }

private:
    QString full_;
};

// A small borderless button that shows one symbol.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(std::string symbol, const QString& tip, QWidget* parent = nullptr)
        : QAbstractButton(parent), symbol_(std::move(symbol)) {
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = Theme::textSecondary();
        // Halves the opacity while the button is held down, as the only sign of a press in this
        // borderless button.
        if (isDown()) colour.setAlphaF(colour.alphaF() * 0.5);
        // At a text scale of 1 the symbol is 14 wide, which leaves 3 on each side of the 20-wide
        // button.
        double side = 11 * Theme::textScale() + 3;
        drawSymbol(painter, symbol_, QRectF((width() - side) / 2, (height() - side) / 2, side, side), colour);
    }

private:
    std::string symbol_;
};

// A summary with its backquoted part (the command words of "Any `git` command") set in the code
// face, as rich text, rather than showing the backquotes themselves.
QString withCodeWords(const std::string& summary) {
    // Splitting at the backquotes puts the quoted text at odd positions: "Any `git` command" gives
    // "Any ", "git" and " command", and part 1 is set as code. With a single backquote, as in "a
    // `b", part 1 is also the last, so it has no closing partner and gets its backquote back.
    const QStringList parts = qs(summary).split(QLatin1Char('`'));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Escaped before the tags are added, so a < or & in a command shows as a character and is
        // not read as markup.
        const QString escaped = parts[i].toHtmlEscaped();
        // An unmatched backquote stays as it was written.
        if (i % 2 == 1 && i + 1 < parts.size())
            html += QStringLiteral("<code>") + escaped + QStringLiteral("</code>");
        else
            html += (i % 2 == 1 ? QStringLiteral("`") : QString()) + escaped;
    }
    return html;
}

// One width in the sheet: the mark, the rule as it will be written and what it covers; the whole
// rectangle answers a click.
class CandidateButton final : public QAbstractButton {
public:
    CandidateButton(const RuleCandidate& candidate, QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(qs(candidate.text));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // Starts as an empty circle; the sheet's refreshMarks() fills the one that matches the
        // current choice.
        mark = new SymbolGlyph("circle", Theme::textSecondary(), 16, this);
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        texts->addWidget(codeLine(candidate.text, 12, Theme::textPrimary(), this));
        auto* summary = new LookText(withCodeWords(candidate.summary), 12, QFont::Normal, Theme::textSecondary(), this);
        summary->setTextFormat(Qt::RichText);
        summary->setObjectName(QStringLiteral("summary"));
        // The backquotes are markup for the code face, so they are dropped from the name a screen
        // reader reads.
        summary->setAccessibleName(qs(candidate.summary).remove(QLatin1Char('`')));
        summary->setWordWrap(true);
        texts->addWidget(summary);
        row->addLayout(texts, 1);
        // A button's children would draw in its button-text colour; these keep their own.
        for (auto* label : findChildren<QLabel*>()) {
            // Selectable text would take the mouse press for itself, and codeLine() turns
            // selection on. Switching it off for the labels lets the click reach the button.
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            label->setForegroundRole(QPalette::WindowText);
        }
    }
    // Public so that the sheet can keep the pointer next to the rule text and change the symbol.
    // The button owns the glyph as its child.
    SymbolGlyph* mark;

protected:
    // QAbstractButton requires a paint method, but the child glyph and labels draw the whole
    // content, so there is nothing left to paint.
    void paintEvent(QPaintEvent*) override {}
};

// The placeholder doubles as the accessible name. Where it is an example rather than a name, the
// caller sets another name afterwards.
QLineEdit* roundedField(const QString& placeholder, QWidget* parent = nullptr) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setClearButtonEnabled(false);
    return field;
}

}  // namespace

// The size is fixed here for good. setSymbol() later changes name and colour only, so switching a
// symbol does not move the layout around it.
SymbolGlyph::SymbolGlyph(std::string name, QColor colour, int size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), colour_(colour), size_(size) {
    setFixedSize(size, size);
}

void SymbolGlyph::setSymbol(std::string name, QColor colour) {
    name_ = std::move(name);
    colour_ = colour;
    update();
}

void SymbolGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSymbol(painter, name_, QRectF(rect()), colour_);
}

StatusBadge::StatusBadge(const HookInstallStatus& status, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QColor colour = toneColour(rulesTexts::statusTone(status), this);
    auto* dot = new QWidget(this);
    dot->setFixedSize(7, 7);
    // The colour is written with its alpha, so a translucent theme colour keeps its opacity in the
    // style sheet.
    dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(colour.name(QColor::HexArgb)));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    word_ = new LookText(qs(rulesTexts::statusWord(status)), 11.5, QFont::Normal, Theme::textSecondary(), this);
    row->addWidget(word_, 0, Qt::AlignVCenter);
    // The word also serves as the badge's name, so the status does not depend on seeing the colour
    // of the dot.
    setAccessibleName(word_->text());
}

QString StatusBadge::word() const { return word_->text(); }

GateRow::GateRow(const GateRecord& gate, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    glyph_ = new SymbolGlyph(std::string(rulesTexts::gateSymbol(gate.outcome)),
                             toneColour(rulesTexts::gateTone(gate.outcome), this), 16, this);
    row->addWidget(glyph_, 0, Qt::AlignVCenter);
    auto* texts = innerColumn(1);
    subject_ = new QLabel(this);
    QFont mono = Theme::scaledMonospacedFont(11.5);
    subject_->setFont(mono);
    QPalette palette = subject_->palette();
    palette.setColor(QPalette::WindowText, Theme::textPrimary());
    subject_->setPalette(palette);
    const QString subject = qs(rulesTexts::gateSubject(gate));
    // Cut in the middle to 420 pixels, measured with the same monospaced font the label uses,
    // which keeps both the start and the end of a long command or path readable. The full text
    // stays in the tooltip and the accessible name.
    subject_->setText(QFontMetrics(mono).elidedText(subject, Qt::ElideMiddle, 420));
    subject_->setToolTip(subject);
    subject_->setAccessibleName(subject);
    texts->addWidget(subject_);
    detail_ = new LookText(qs(rulesTexts::gateDetail(gate)), 10.5, QFont::Normal, Theme::textTertiary(), this);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
}

// Read from the accessible name because the label's visible text may be the shortened one.
QString GateRow::subjectText() const { return subject_->accessibleName(); }
QString GateRow::detailText() const { return detail_->text(); }
const std::string& GateRow::symbol() const { return glyph_->name(); }

// Lets the person choose one of the suggested rule texts. The sheet does not touch the model: the
// caller reads choice() and the dialog result once it has closed. The given choice is marked at
// the start.
RuleWidthSheet::RuleWidthSheet(const PolicySuggestion& suggestion, const std::string& destinationPath,
                               std::string choice, QWidget* parent)
    : QDialog(parent), choice_(std::move(choice)) {
    setWindowTitle(qs(l10n::tr("How wide should the rule go?")));
    setModal(true);
    setFixedWidth(380);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::ground());
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = column(this, 12);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(
        new LookText(qs(l10n::tr("How wide should the rule go?")), 13, QFont::DemiBold, Theme::textPrimary(), this));
    auto* headline =
        new LookText(qs(rulesTexts::sheetHeadline(suggestion)), 12, QFont::Normal, Theme::textSecondary(), this);
    headline->setWordWrap(true);
    layout->addWidget(headline);
    auto* choices = innerColumn(8);
    for (const auto& candidate : suggestion.candidates) {
        auto* button = new CandidateButton(candidate, this);
        // The text is copied for the handler and the mark list, so neither relies on the
        // suggestion after the constructor returns.
        const std::string text = candidate.text;
        connect(button, &QAbstractButton::clicked, this, [this, text] { choose(text); });
        marks_.emplace_back(text, button->mark);
        choices->addWidget(button);
    }
    layout->addLayout(choices);
    auto* goes =
        new LookText(qs(l10n::tr("Goes in %@", {destinationPath})), 12, QFont::Normal, Theme::textTertiary(), this);
    goes->setWordWrap(true);
    layout->addWidget(goes);
    auto* buttons = new QHBoxLayout();
    auto* cancel = new LookButton(qs(l10n::tr("Cancel")), {}, this);
    auto* add = new LookButton(qs(l10n::tr("Add it")), LookButtonStyle{true, false, false}, this);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(add, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(add);
    layout->addLayout(buttons);
    refreshMarks();
}

void RuleWidthSheet::choose(const std::string& text) {
    choice_ = text;
    refreshMarks();
}

// Compares each stored text with the choice, so picking one width clears the others in the same
// pass. A choice that matches no candidate leaves every circle empty.
void RuleWidthSheet::refreshMarks() {
    for (auto& [text, mark] : marks_) {
        bool chosen = text == choice_;
        mark->setSymbol(chosen ? "largecircle.fill.circle" : "circle",
                        chosen ? palette().color(QPalette::Highlight) : Theme::textSecondary());
    }
}

void RuleWidthSheet::keyPressEvent(QKeyEvent* event) {
    // Return and Enter accept whatever width is marked and are not passed on, so QDialog does not
    // also look for a default button to press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape rejects
}

// Shows one suggestion with its rule and two actions. The row keeps its own copy of the
// suggestion, because the model's list can change while the row is still on screen.
SuggestionRow::SuggestionRow(SettingsModel& model, PolicySuggestion suggestion, QWidget* parent)
    : LookRowBox(parent), model_(model), suggestion_(std::move(suggestion)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    bool deny = suggestion_.kind == PolicyRuleKind::deny;
    auto* glyph = new SymbolGlyph(deny ? "nosign" : "checkmark.circle", deny ? Theme::danger() : Theme::done(),
                                  int(15 * Theme::textScale()), this);
    glyph->setContentsMargins(0, 1, 0, 0);
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = innerColumn(4);
    auto* headline =
        new LookText(qs(rulesTexts::suggestionHeadline(suggestion_)), 13, QFont::Medium, Theme::textPrimary(), this);
    headline->setWordWrap(true);
    texts->addWidget(headline);
    // The row starts on the recommended width.
    choice_ = suggestion_.recommended().text;
    ruleLine_ = codeLine(choice_, 11.5, Theme::textSecondary(), this);
    // With fewer than two candidates there is no width to choose, so the rule stands alone without
    // the button that opens the sheet.
    if (suggestion_.candidates.size() < 2) {
        ruleLine_->setText(qs(suggestion_.ruleText));
        texts->addWidget(ruleLine_);
    } else {
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        line->addWidget(ruleLine_);
        width_ = new LookButton(qs(l10n::tr("How wide?")), {}, this);
        connect(width_, &QAbstractButton::clicked, this, &SuggestionRow::chooseWidth);
        line->addWidget(width_);
        // Takes up the spare width so the button stays right next to the rule instead of drifting
        // to the far edge.
        line->addStretch(1);
        texts->addLayout(line);
    }
    // The warning line appears only for a suggestion that carries a risk reason; otherwise no
    // empty line is added.
    if (suggestion_.riskReason) {
        auto* flagged = new QHBoxLayout();
        flagged->setSpacing(4);
        flagged->addWidget(new SymbolGlyph("exclamationmark.triangle.fill", Theme::needs(), 13, this));
        flagged->addWidget(new LookText(qs(rulesTexts::flaggedLine(*suggestion_.riskReason)), 11.5, QFont::Normal,
                                        Theme::needs(), this));
        flagged->addStretch(1);
        texts->addLayout(flagged);
    }
    row->addLayout(texts, 1);
    row->addSpacing(8);
    auto* actions = innerColumn(6);
    accept_ = new LookButton(qs(rulesTexts::acceptTitle(suggestion_.kind)), LookButtonStyle{true, false, false}, this);
    dismiss_ = new LookButton(qs(l10n::tr("Dismiss")), {}, this);
    connect(accept_, &QAbstractButton::clicked, this, &SuggestionRow::accept);
    connect(dismiss_, &QAbstractButton::clicked, this, [this] {
        // Passes a copy, since the model's change can rebuild the rows during this very call. The
        // direct call works because clear() defers deletion until the click is over.
        PolicySuggestion dismissed = suggestion_;
        model_.dismiss(dismissed);
    });
    actions->addWidget(accept_, 0, Qt::AlignRight);
    actions->addWidget(dismiss_, 0, Qt::AlignRight);
    actions->addStretch(1);
    row->addLayout(actions);
}

// Keeps the stored choice and the visible line together. accept() sends choice_, so changing the
// label alone would show one rule and add another.
void SuggestionRow::setChoice(const std::string& choice) {
    choice_ = choice;
    ruleLine_->setText(qs(choice));
}

void SuggestionRow::chooseWidth() {
    // The sheet lives on the stack, so its result and choice have to be read before this method
    // returns. It opens on the width the row shows now.
    RuleWidthSheet sheet(suggestion_, model_.scopedPolicy().path, choice_, window());
    // When onSheet is set it stands in for exec(), so it must accept or reject the sheet before it
    // returns; a sheet left unfinished counts as rejected below.
    if (onSheet) {
        onSheet(sheet);
    } else {
        sheet.exec();
    }
    // The last width picked stays, whether the sheet added it or not.
    setChoice(sheet.choice());
    // Add it sends the chosen rule to the model straight away. After Cancel the row merely shows
    // the picked width, and nothing is added until its own accept button is pressed.
    if (sheet.result() == QDialog::Accepted) accept();
}

void SuggestionRow::accept() {
    // The model's refresh may take this row away: keep what the call needs first.
    const std::string rule = choice_;
    const PolicyRuleKind kind = suggestion_.kind;
    model_.addPolicyRule(rule, kind);
}

// Creates the parts that last, above all the box with the draft field, between three columns that
// rebuild() refills. Because the field is not among the refilled parts, a half-typed rule and the
// cursor survive a change of the model.
PolicyRows::PolicyRows(SettingsModel& model, FileActions files, QWidget* parent)
    : QWidget(parent), model_(model), files_(std::move(files)) {
    setProblemCardLook(this, ProblemCardLook::settings);
    auto* layout = column(this, 6);
    suggestions_ = innerColumn(6);
    layout->addLayout(suggestions_);
    layout->addWidget(new LookGroupLabel(qs(l10n::tr("Rules")), this));
    scope_ = innerColumn(0);
    layout->addLayout(scope_);

    auto* box = new LookRowBox(this);
    auto* boxColumn = innerColumn(6);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    box->setLayout(boxColumn);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    kindMenu_ = new LookMenu(qs(rulesTexts::kindLabel(draftKind_)), box);
    kindMenu_->setAccessibleName(qs(l10n::tr("Rule kind")));
    for (PolicyRuleKind kind : kAllPolicyRuleKinds) {
        QAction* action = kindMenu_->addChoice(qs(rulesTexts::kindLabel(kind)), kind == draftKind_);
        connect(action, &QAction::triggered, this, [this, kind] { setDraftKind(kind); });
    }
    line->addWidget(kindMenu_);
    draft_ = roundedField(qs(l10n::tr("Read, or Bash(git push)")), box);
    // The example it shows is no name: a screen reader says what the field is, then how to write it.
    draft_->setAccessibleName(qs(l10n::tr("New rule")));
    // Also fires when the code clears the field, so add() needs no separate call to reset the help
    // text and the button.
    connect(draft_, &QLineEdit::textChanged, this, &PolicyRows::refreshDraft);
    // Return adds even while the button is disabled by file problems: the model then says why
    // nothing was written.
    connect(draft_, &QLineEdit::returnPressed, this, &PolicyRows::add);
    line->addWidget(draft_, 1);
    add_ = new LookButton(qs(l10n::tr("Add")), LookButtonStyle{true, false, false}, box);
    connect(add_, &QAbstractButton::clicked, this, &PolicyRows::add);
    line->addWidget(add_);
    boxColumn->addLayout(line);
    help_ = new LookText(QString(), 11, QFont::Normal, Theme::textTertiary(), box);
    help_->setWordWrap(true);
    boxColumn->addWidget(help_);
    layout->addWidget(box);

    lists_ = innerColumn(6);
    layout->addLayout(lists_);

    connect(&model_, &SettingsModel::policyChanged, this, &PolicyRows::rebuild);
    connect(&model_, &SettingsModel::suggestionsChanged, this, &PolicyRows::rebuild);
    // The request history matters here too, as the rows show how often a rule has matched and
    // where it came from.
    connect(&model_, &SettingsModel::gatesChanged, this, &PolicyRows::rebuild);
    connect(&model_, &SettingsModel::policyScopeChanged, this, &PolicyRows::rebuild);
    // Fills the three columns for the first time and sets the help text and the Add button through
    // refreshDraft().
    rebuild();
}

// Brings the stored kind, the menu's label and its check marks into line. The marks are found by
// comparing label texts, so the kinds need distinct labels. Without a menu the loop runs over an
// empty list.
void PolicyRows::setDraftKind(PolicyRuleKind kind) {
    draftKind_ = kind;
    kindMenu_->setValue(qs(rulesTexts::kindLabel(kind)));
    for (QAction* action : kindMenu_->menu() ? kindMenu_->menu()->actions() : QList<QAction*>())
        action->setChecked(action->text() == kindMenu_->value());
}

// Judges the draft as it stands and updates help, colour and button. It runs on each text change
// and at the end of rebuild(), because the button also depends on the state of the rules file.
void PolicyRows::refreshDraft() {
    const std::string draft = draft_->text().toStdString();
    bool invalid = rulesTexts::draftIsInvalid(draft) || rulesTexts::draftHoldsCredential(draft);
    help_->setText(qs(rulesTexts::draftHelp(draft)));
    // The help sentence is given to the field as its description, so a screen reader in the field
    // gets the reason a draft is refused.
    draft_->setAccessibleDescription(help_->text());
    QPalette palette = help_->palette();
    palette.setColor(QPalette::WindowText, invalid ? Theme::needs() : Theme::textTertiary());
    help_->setPalette(palette);
    // Three conditions must hold: the draft parses as a rule, it holds no credential, and the
    // rules file of this scope has no problems.
    add_->setEnabled(PolicyRule::tryParsing(draft).has_value() && !rulesTexts::draftHoldsCredential(draft) &&
                     model_.scopedPolicy().problems.empty());
}

void PolicyRows::add() {
    auto rule = PolicyRule::tryParsing(draft_->text().toStdString());
    // A rule the file will not take stays in the field, under the sentence that says why.
    if (!rule || rulesTexts::draftHoldsCredential(draft_->text().toStdString())) return;
    // The rule is already parsed into its own object, so the field can be emptied first. The model
    // call after it may run rebuild() and refreshDraft() at once, and these then see the empty
    // field.
    draft_->clear();
    // Hands over the parsed rule's canonical form and not the characters as typed.
    model_.addPolicyRule(rule->canonicalText(), draftKind_);
}

// Refills the three changing columns from the model. Order matters for addList(): deny comes
// first, and that call puts the file button on its card.
void PolicyRows::rebuild() {
    clear(suggestions_);
    // The heading belongs to the suggestions, so with none of them the column stays empty and the
    // page starts with the rules.
    if (!model_.suggestions().empty()) {
        suggestions_->addWidget(new LookGroupLabel(qs(l10n::tr("Suggestions")), this));
        for (const auto& suggestion : model_.suggestions())
            suggestions_->addWidget(new SuggestionRow(model_, suggestion, this));
    }
    clear(scope_);
    scope_->addWidget(new SettingsAnchorHighlight(SettingsAnchor::rules, scopeRow(), &model_, this));
    clear(lists_);
    addList(PolicyRuleKind::deny);
    addList(PolicyRuleKind::allow);
    // Project files are listed only in the Everywhere view. With a project chosen, the lists above
    // already show that project's own rules.
    if (!model_.policyScope().projectRoot()) addProjectGroup();
    // The scope or the file's problems may have changed, so the Add button is judged again even
    // though the draft itself did not change.
    refreshDraft();
}

// Makes the row that names the scope of the rules. It is built anew on each rebuild, so its label
// and check mark come from the model's current scope.
QWidget* PolicyRows::scopeRow() {
    auto candidates = model_.policyScopeCandidates();
    const bool project = model_.policyScope().projectRoot().has_value();
    // Without candidate projects there is nothing to switch to, so the scope is plain text instead
    // of a menu.
    if (candidates.empty())
        return new LookRow(qs(l10n::tr("Rules for")), qs(rulesTexts::scopeSubtitle(false, project)),
                           new LookValue(qs(model_.policyScope().label())));
    auto* menu = new LookMenu(qs(model_.policyScope().label()));
    menu->setAccessibleName(qs(l10n::tr("Rules for")));
    // Everywhere is put in front of the candidates, so there is a way back from a project: two
    // candidate projects give three entries.
    std::vector<PolicyScope> choices{PolicyScope::everywhere()};
    choices.insert(choices.end(), candidates.begin(), candidates.end());
    for (const auto& scope : choices) {
        QAction* action = menu->addChoice(qs(scope.label()), scope == model_.policyScope());
        connect(action, &QAction::triggered, this, [this, scope] {
            // Choosing rebuilds these rows; let the menu close first.
            QMetaObject::invokeMethod(
                this, [this, scope] { model_.setPolicyScope(scope); }, Qt::QueuedConnection);
        });
    }
    std::string subtitle = rulesTexts::scopeSubtitle(true, project);
    return new LookRow(qs(l10n::tr("Rules for")),
                       subtitle.empty() ? std::nullopt : std::optional<QString>(qs(subtitle)), menu);
}

// Adds the heading of one kind of rule and then either its rules or one card or note that says why
// there are none.
void PolicyRows::addList(PolicyRuleKind kind) {
    const auto& info = model_.scopedPolicy();
    const bool project = model_.policyScope().projectRoot().has_value();
    lists_->addWidget(new LookGroupLabel(qs(rulesTexts::listTitle(kind)), this));
    const auto& rules = kind == PolicyRuleKind::allow ? info.allow : info.deny;
    // The state is worked out for the whole file, with "empty" meaning that both lists are. The
    // deny and allow sections therefore get the same state, and the cases below avoid saying
    // everything twice.
    switch (rulesListStateOf(info.exists, !info.problems.empty(), info.allow.empty() && info.deny.empty())) {
        case RulesListState::unreadable: {
            ProblemCard::Fields fields;
            fields.icon = "exclamationmark.circle";
            fields.sentence = rulesTexts::unreadableCard();
            fields.tone = ProblemCard::Tone::stopped;
            // An unreadable file puts a card in both sections, but only the deny card gets the
            // button, so the same action is not offered twice.
            if (kind == PolicyRuleKind::deny) {
                fields.button = l10n::tr("Open in editor");
                // Path and actions are copied into the card's function, which runs at a later
                // click when this reference may no longer be current.
                std::filesystem::path path = info.path;
                FileActions files = files_;
                fields.action = [files, path] {
                    if (files.open) files.open(path);
                };
            }
            lists_->addWidget(new ProblemCard(fields, this));
            return;
        }
        case RulesListState::missing:
            lists_->addWidget(new LookNote(qs(rulesTexts::missingRulesCopy(project)), this));
            return;
        case RulesListState::empty:
            lists_->addWidget(new LookNote(qs(rulesTexts::emptyRulesCopy(kind, project)), this));
            return;
        case RulesListState::listing:
            break;
    }
    // The file has rules, just none of this kind: with two allow rules and no deny rules, the deny
    // section ends here with its note and the allow section goes on to list two rows.
    if (rules.empty()) {
        lists_->addWidget(new LookNote(qs(rulesTexts::emptyRulesCopy(kind, project)), this));
        return;
    }
    for (const auto& rule : rules) lists_->addWidget(ruleRow(rule, kind, false));
}

// Builds the row of one rule. A read-only row has the symbol and the text; an editable one adds
// the match and origin labels and the remove button.
QWidget* PolicyRows::ruleRow(const PolicyRule& rule, PolicyRuleKind kind, bool readOnly) {
    auto* box = new LookRowBox(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    bool deny = kind == PolicyRuleKind::deny;
    row->addWidget(new SymbolGlyph(deny ? "nosign" : "checkmark.circle", deny ? Theme::danger() : Theme::done(),
                                   int(14 * Theme::textScale()), box),
                   0, Qt::AlignVCenter);
    // A rule that lets a whole tool through is drawn in the attention colour where it is shown
    // only to be read.
    QColor textColour = readOnly && rulesTexts::isBroad(rule) ? Theme::needs() : Theme::textPrimary();
    auto* text = new RuleLine(rule.text, 12, textColour, box);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addSpacing(8);
    // Project rules shown under Everywhere stop here, so they get neither history labels nor a way
    // to remove them from this view.
    if (readOnly) return box;
    RuleProvenance provenance = model_.provenanceOf(rule);
    auto* labels = innerColumn(1);
    // A rule that has not matched yet is set in the attention colour, which makes unused rules
    // stand out in a long list.
    labels->addWidget(new LookText(qs(rulesTexts::matchLabel(provenance)), 10.5, QFont::Normal,
                                   provenance.hasNeverMatched() ? Theme::needs() : Theme::textSecondary(), box),
                      0, Qt::AlignRight);
    labels->addWidget(new LookText(qs(rulesTexts::originLabel(provenance, SettingsModel::isTemplateRule(rule, kind))),
                                   10.5, QFont::Normal, Theme::textTertiary(), box),
                      0, Qt::AlignRight);
    row->addLayout(labels);
    auto* trash = new SymbolButton("trash", qs(l10n::tr("Remove this rule")), box);
    // Replaces the general name from the tooltip with one that includes the rule, so the buttons
    // of different rows can be told apart by ear.
    trash->setAccessibleName(qs(l10n::tr("Remove %@", {rule.text})));
    const PolicyRule removed = rule;
    // Queued because the removal can lead to a rebuild that takes away the row holding this
    // button. The rule is captured by value, as the list it came from will have changed by then.
    connect(trash, &QAbstractButton::clicked, this, [this, removed, kind] {
        QMetaObject::invokeMethod(
            this, [this, removed, kind] { model_.removePolicyRule(removed, kind); }, Qt::QueuedConnection);
    });
    row->addWidget(trash, 0, Qt::AlignVCenter);
    return box;
}

// Lists what project files let through, one block per project with its rules read-only beneath.
// Projects that only deny are left out, and without any allowing project the heading and the
// closing note are skipped as well.
void PolicyRows::addProjectGroup() {
    // The pointers serve this one pass over the projects. The click handler below copies the root
    // instead, since it runs later.
    std::vector<const SettingsModel::ProjectRules*> allowing;
    for (const auto& project : model_.projectRules())
        if (!project.info.allow.empty()) allowing.push_back(&project);
    if (allowing.empty()) return;
    lists_->addWidget(new LookGroupLabel(qs(l10n::tr("Added by project files")), this));
    for (const auto* project : allowing) {
        auto* show = new LookButton(qs(l10n::tr("Show")), {}, this);
        show->setAccessibleName(qs(l10n::tr("Show %@", {PolicyScope::project(project->root).label()})));
        const std::string root = project->root;
        connect(show, &QAbstractButton::clicked, this, [this, root] {
            QMetaObject::invokeMethod(
                this,
                [this, root] {
                    // The scope is looked up again from the root at the click. If the lookup
                    // yields nothing, the current scope stays as it is.
                    if (auto scope = PolicyScope::project(root, model_.policyStore().globalFilePath()))
                        model_.setPolicyScope(*scope);
                },
                Qt::QueuedConnection);
        });
        lists_->addWidget(new LookRow(qs(PolicyScope::project(project->root).label()), qs(project->info.path), show));
        for (const auto& rule : project->info.allow) lists_->addWidget(ruleRow(rule, PolicyRuleKind::allow, true));
    }
    lists_->addWidget(
        new LookNote(qs(l10n::tr("A project's own rules apply to agents started in that folder, on top of "
                                 "yours. A repository you clone can bring its own.")),
                     this));
}

// Builds the explanation of rule order, which stays visible, and the advanced part with tester,
// history and file. The input fields are created once, so a typed request survives a rebuild and
// is judged again under the new rules.
PolicyDetails::PolicyDetails(SettingsModel& model, DefaultsStore& defaults, FileActions files, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults), files_(std::move(files)) {
    setProblemCardLook(this, ProblemCardLook::settings);
    auto* layout = column(this, 6);
    layout->addWidget(new LookGroupLabel(qs(l10n::tr("Rules")), this));
    layout->addWidget(new LookNote(
        qs(l10n::tr("A rule is suggested after the second time you answer the same way. Commands Corvane always asks "
                    "about, like rm -rf or sudo, are never suggested: they would still ask, so the rule would be a "
                    "promise Corvane can't keep.")),
        this));
    auto* precedence = new LookRowBox(this);
    auto* lines = innerColumn(8);
    lines->setContentsMargins(0, 0, 0, 0);
    precedence->setLayout(lines);
    lines->addWidget(
        new LookText(qs(l10n::tr("Which rule wins")), 13, QFont::Medium, Theme::textPrimary(), precedence));
    const std::pair<std::string, std::string> steps[] = {
        {l10n::tr("Never runs"), l10n::tr("auto-denied, and the agent is told which rule.")},
        {l10n::tr("Risky commands"), l10n::tr("rm -rf, sudo, force push and the like always ask, whatever the other "
                                              "list says. Built in, not editable.")},
        {l10n::tr("Runs without asking"), l10n::tr("auto-approved silently.")},
        {l10n::tr("Otherwise"), l10n::tr("the island asks you.")}};
    int number = 1;
    for (const auto& [title, explanation] : steps) {
        auto* line = new QHBoxLayout();
        line->setSpacing(9);
        auto* digit = new LookText(QString::number(number++), 11.5, QFont::DemiBold, Theme::textTertiary(), precedence);
        // A fixed width for the digits lines up the texts of the four steps, whatever the width of
        // each numeral.
        digit->setFixedWidth(14);
        digit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        line->addWidget(digit, 0, Qt::AlignTop);
        auto* texts = innerColumn(1);
        texts->addWidget(new LookText(qs(title), 12, QFont::Medium, Theme::textPrimary(), precedence));
        auto* said = new LookText(qs(explanation), 11.5, QFont::Normal, Theme::textSecondary(), precedence);
        said->setWordWrap(true);
        texts->addWidget(said);
        line->addLayout(texts, 1);
        lines->addLayout(line);
    }
    layout->addWidget(precedence);
    layout->addWidget(new LookNote(
        qs(l10n::tr("Each project can have its own rules, kept in the project's folder. They add to the Everywhere "
                    "rules, and a project's Never runs always beats an Everywhere Runs without asking. The Always "
                    "button in the island writes to the project's rules when the agent was started in a folder.")),
        this));

    // One container for tester, history and file, so that rebuild() can show or hide them together
    // with a single call.
    advanced_ = new QWidget(this);
    auto* more = column(advanced_, 6);
    more->addWidget(new LookGroupLabel(qs(l10n::tr("Try a request")), advanced_));
    auto* tester = new LookRowBox(advanced_);
    auto* testerColumn = innerColumn(8);
    testerColumn->setContentsMargins(0, 0, 0, 0);
    tester->setLayout(testerColumn);
    auto* fields = new QHBoxLayout();
    fields->setSpacing(8);
    probeTool_ = roundedField(qs(l10n::tr("Tool")), tester);
    // Filled in before the change signals are connected and before verdict_ exists, so setting
    // this first value triggers no test.
    probeTool_->setText(QStringLiteral("Bash"));
    probeTool_->setFixedWidth(110);
    probeSubject_ = roundedField(qs(l10n::tr("Command or file path")), tester);
    fields->addWidget(probeTool_);
    fields->addWidget(probeSubject_, 1);
    testerColumn->addLayout(fields);
    verdict_ = innerColumn(2);
    testerColumn->addLayout(verdict_);
    more->addWidget(tester);
    // Either field can change the answer, so both lead to the same test, which runs again on each
    // edit.
    connect(probeTool_, &QLineEdit::textChanged, this, &PolicyDetails::refreshVerdict);
    connect(probeSubject_, &QLineEdit::textChanged, this, &PolicyDetails::refreshVerdict);
    more->addWidget(new LookNote(
        qs(l10n::tr("Uses the same check the island uses for a real request, so this is the answer you would actually "
                    "get.")),
        advanced_));
    history_ = innerColumn(6);
    more->addLayout(history_);
    more->addWidget(new LookNote(qs(l10n::tr("Match counts and “added by” come from the request history, which doesn't "
                                             "record which project a request came from — so they are totals across "
                                             "every project.")),
                                 advanced_));
    more->addWidget(new LookGroupLabel(qs(l10n::tr("Rules file")), advanced_));
    file_ = innerColumn(6);
    more->addLayout(file_);
    layout->addWidget(advanced_);

    connect(&model_, &SettingsModel::policyChanged, this, &PolicyDetails::rebuild);
    connect(&model_, &SettingsModel::gatesChanged, this, &PolicyDetails::rebuild);
    connect(&model_, &SettingsModel::policyNoteChanged, this, &PolicyDetails::rebuild);
    connect(&model_, &SettingsModel::policyScopeChanged, this, &PolicyDetails::rebuild);
    rebuild();
}

// Asks the model for a verdict on the typed request and shows it, with the rules file behind it if
// there is one. The old answer is removed first, so an emptied field does not leave a stale
// verdict.
void PolicyDetails::refreshVerdict() {
    clear(verdict_);
    const std::string subject = probeSubject_->text().toStdString();
    // A subject made of spaces and tabs alone counts as nothing to test. Otherwise the text goes
    // on unchanged: " ls" is tested with its leading space.
    if (subject.find_first_not_of(" \t") == std::string::npos) return;
    auto test = model_.testPolicyWithSource(probeTool_->text().toStdString(), subject);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    QColor colour = toneColour(rulesTexts::verdictTone(test.verdict), this);
    line->addWidget(
        new SymbolGlyph(rulesTexts::verdictSymbol(test.verdict), colour, int(14 * Theme::textScale()), this));
    auto* sentence = new LookText(qs(rulesTexts::verdictSentence(test.verdict)), 11.5, QFont::Normal, colour, this);
    sentence->setObjectName(QStringLiteral("verdict"));
    sentence->setAccessibleName(sentence->text());
    line->addWidget(sentence, 1);
    verdict_->addLayout(line);
    if (test.sourceFile) {
        auto* source = new LookText(qs(rulesTexts::sourceLine(*test.sourceFile)), 10.5, QFont::Normal,
                                    Theme::textTertiary(), this);
        source->setObjectName(QStringLiteral("verdictSource"));
        // Indents the source line to start under the sentence: symbol width plus the gap of 6, so
        // 14 + 6 = 20 at a text scale of 1. It has to follow the symbol size and spacing used
        // above.
        source->setContentsMargins(int(14 * Theme::textScale()) + 6, 0, 0, 0);
        source->setWordWrap(true);
        verdict_->addWidget(source);
    }
}

// Brings the whole advanced part up to date with the model. It also does so while that part is
// hidden, so the content is current when the switch shows it.
void PolicyDetails::rebuild() {
    advanced_->setVisible(AdvancedSwitch::isOn(defaults_));
    // A change of rules or scope can alter the answer to the same request, so the tester runs
    // again without waiting for an edit.
    refreshVerdict();
    clear(history_);
    const auto& gates = model_.recentGates();
    // The title receives the full number of requests, while the list below stops at twelve: with
    // 40 requests the title is given 40 and 12 rows follow.
    history_->addWidget(new LookGroupLabel(qs(rulesTexts::recentTitle(gates.size())), advanced_));
    if (gates.empty()) {
        history_->addWidget(
            new LookNote(qs(l10n::tr("Nothing yet. Every request your agents make — and everything your "
                                     "rules settle without asking — shows up here.")),
                         advanced_));
    } else {
        auto* box = new LookRowBox(advanced_);
        auto* rows = innerColumn(8);
        rows->setContentsMargins(0, 0, 0, 0);
        box->setLayout(rows);
        // Takes the first twelve in the model's order; with fewer the size check ends the loop
        // earlier.
        for (size_t i = 0; i < gates.size() && i < 12; ++i) rows->addWidget(new GateRow(gates[i], box));
        history_->addWidget(box);
        auto* clearButton = new LookButton(qs(l10n::tr("Clear history")), {}, advanced_);
        // Queued, since clearing the history can trigger a rebuild that removes this button and
        // its row.
        connect(clearButton, &QAbstractButton::clicked, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { model_.clearGateHistory(); }, Qt::QueuedConnection);
        });
        history_->addWidget(new LookRow(qs(l10n::tr("Kept on this computer only, the latest 500")), std::nullopt,
                                        clearButton, advanced_));
    }
    clear(file_);
    const auto& info = model_.scopedPolicy();
    const bool project = model_.policyScope().projectRoot().has_value();
    // One card per problem, placed above the file box; a file without problems adds none.
    for (const auto& problem : info.problems) {
        ProblemCard::Fields fields;
        fields.icon = "exclamationmark.triangle";
        fields.sentence = rulesTexts::problemSentence(problem, project);
        fields.tone = ProblemCard::Tone::needs;
        file_->addWidget(new ProblemCard(fields, advanced_));
    }
    auto* buttons = new QWidget();
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // Copied for the click handlers, which run after this reference to the model's data has gone
    // out of scope.
    const std::filesystem::path path = info.path;
    // An existing file can be opened or shown. A missing one offers to create starter rules
    // instead, as there is nothing to open yet. Reload is added in both cases.
    if (info.exists) {
        auto* open = new LookButton(qs(l10n::tr("Open in editor")), {}, buttons);
        auto* show = new LookButton(qs(l10n::tr("Show in the file manager")), {}, buttons);
        connect(open, &QAbstractButton::clicked, this, [this, path] {
            if (files_.open) files_.open(path);
        });
        connect(show, &QAbstractButton::clicked, this, [this, path] {
            if (files_.reveal) files_.reveal(path);
        });
        line->addWidget(open);
        line->addWidget(show);
    } else {
        auto* create =
            new LookButton(qs(l10n::tr("Create starter rules")), LookButtonStyle{true, false, false}, buttons);
        connect(create, &QAbstractButton::clicked, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { model_.createStarterPolicy(); }, Qt::QueuedConnection);
        });
        line->addWidget(create);
    }
    auto* reload = new LookButton(qs(l10n::tr("Reload")), {}, buttons);
    connect(reload, &QAbstractButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { model_.refresh(); }, Qt::QueuedConnection);
    });
    line->addWidget(reload);
    // The path reads in full above its buttons: beside three buttons it would wrap to a sliver.
    auto* fileBox = new LookRowBox(advanced_);
    auto* fileColumn = innerColumn(6);
    fileBox->setLayout(fileColumn);
    auto* fileTitle = new LookText(qs(l10n::tr("File")), 12, QFont::Normal, Theme::textPrimary(), fileBox);
    auto* filePath = new LookText(qs(info.path), 11, QFont::Normal, Theme::textSecondary(), fileBox);
    filePath->setWordWrap(true);
    filePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileColumn->addWidget(fileTitle);
    fileColumn->addWidget(filePath);
    // Put in front of the buttons already added, the stretch takes the free width and pushes them
    // to the right edge.
    line->insertStretch(0, 1);
    buttons->setParent(fileBox);
    fileColumn->addWidget(buttons);
    file_->addWidget(fileBox);
    // A note from the model, when there is one, comes last, below the file box; policyNoteChanged
    // leads back here, so it appears and disappears with the model's state.
    if (auto note = model_.policyNote()) file_->addWidget(new LookNote(qs(*note), advanced_));
}

}  // namespace corvane

#include "moc_PolicyViews.cpp"
