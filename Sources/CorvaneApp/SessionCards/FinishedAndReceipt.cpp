/*
 * Builds the cards for finished sessions, for a question the island can no longer answer, and for
 * one that has to be answered in the terminal. The card and receipt constructors lay out their
 * children once, while a finished row rebuilds its children for each session it is given. The
 * plates are painted by the parent widgets, behind their children. Clicks leave through AppModel,
 * as a jump or a dismissal, or through a callback the caller passes in. Ages are computed when
 * their text is built; the finished row also renews its own on a timer.
 */
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "CardMarkup/AgentText.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Phrases/AgoPhrase.hpp"
#include "SessionRules/SessionRowRules.hpp"
#include "SessionTexts/SessionCardText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }

// The parent owns the label, so a kept pointer is good only while that parent, or the label
// itself, has not been deleted.
InkLabel* plainLabel(const QString& text, const QFont& font, CardColour colour, QWidget* parent) {
    return new InkLabel(text, font, std::move(colour), parent);
}

// A rounded fill with a hairline inside its edge.
void paintPlate(QWidget* view, const QColor& fill, const QColor& stroke, double radius) {
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(view->rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, fill);
    QPainterPath inner;
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(inner, QPen(stroke, 1));
}

}  // namespace

// --- FinishedSessionRow

FinishedSessionRow::FinishedSessionRow(AppModel& model, AgentSession session, RepositoryLookup repositories,
                                       QWidget* parent)
    : QWidget(parent), model_(model), session_(std::move(session)), repositories_(std::move(repositories)) {
    setFixedHeight(28);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // One tick a minute, but only between showEvent and hideEvent; the constructor does not start
    // the timer.
    ticker_.setInterval(60'000);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (age_) age_->setText(ageText());
    });
    // Every step of the hover animation asks for a repaint, and paintEvent reads the current value
    // from hover_.
    connect(&hover_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Assistive technology gets the same jump as a mouse click. The action reads session_ when it
    // runs, so it follows a later setSession.
    makeAccessibleElement(this, QAccessible::Button, [this] { model_.jump(session_); });
    rebuild();
}

void FinishedSessionRow::setSession(AgentSession session) {
    session_ = std::move(session);
    rebuild();
}

QString FinishedSessionRow::ageText() const { return qs(SessionRowRules::age(session_, Date::now())); }

// Throws away the children and lays the row out again from session_. It serves both the
// constructor and setSession, so anything that depends on the session belongs here and not in the
// constructor.
void FinishedSessionRow::rebuild() {
    // The old children and the old layout have to go before the new layout is made: a widget that
    // still has a layout does not accept another.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete layout();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(8);
    auto* glyph = new AgentGlyphView(session_.agent, this);
    // Quieter than on a live card: smaller and dimmed.
    glyph->setLook(0.8, 0.75);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    const std::string title = SessionCardText::title(session_);
    title_ = new MarkdownText(title, 11.5, Theme::scaledFont(11.5, QFont::Medium),
                              CardColour([](const QWidget* v) { return Theme::textSecondary(v); }), 1, this);
    title_->setObjectName(QStringLiteral("title"));
    // Presses on the title pass through to the row, whose own mouse handlers make the jump.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_, 1, Qt::AlignVCenter);
    // These two labels are optional. Resetting them keeps a rebuild for a session without a branch
    // from holding on to labels of the previous one.
    branch_ = nullptr;
    changed_ = nullptr;
    // The lookup runs only for a session with a working directory, and an empty lookup function is
    // allowed. Without a branch name nothing of the repository is shown, not even the count of
    // changes.
    if (session_.cwd && repositories_) {
        if (auto state = repositories_(*session_.cwd); state && state->branch && !state->branch->empty()) {
            branch_ = plainLabel(qs(*state->branch), Theme::scaledFont(10.5, QFont::Normal),
                                 CardColour([](const QWidget* v) { return Theme::codeText(v); }), this);
            branch_->setObjectName(QStringLiteral("branch"));
            // A long branch name is cut at its start, so its end, often the telling part, stays
            // readable within 140.
            branch_->setMaximumWidth(140);
            branch_->setElideMode(Qt::ElideLeft);
            row->addWidget(branch_, 0, Qt::AlignVCenter);
            // No count means no label, so changed_ can be null while branch_ is set.
            if (auto count = SessionRowRules::changedCount(state->changed, state->untracked)) {
                changed_ = plainLabel(qs(l10n::tr("%lld changed", {*count})), Theme::scaledFont(10, QFont::Normal),
                                      CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), this);
                changed_->setObjectName(QStringLiteral("changed"));
                row->addWidget(changed_, 0, Qt::AlignVCenter);
            }
        }
    }
    row->addSpacing(4);
    age_ = plainLabel(ageText(), Theme::scaledFont(10, QFont::Medium),
                      CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), this);
    age_->setObjectName(QStringLiteral("age"));
    row->addWidget(age_, 0, Qt::AlignVCenter);
    auto* check = new SymbolView("checkmark", 8.5, withAlpha(Theme::done(), 0.8), this);
    check->setFixedSize(10, 10);
    row->addWidget(check, 0, Qt::AlignVCenter);
    // Set on each rebuild so that the spoken name follows the session; a title "Fix login" is read
    // as "Fix login, finished" in English.
    setAccessibleName(title_->plainText() + qs(l10n::tr(", finished")));
}

void FinishedSessionRow::paintEvent(QPaintEvent*) {
    // Clamped so that an animation value outside 0 to 1 cannot push the opacity out of range. Full
    // hover paints white at 0.05, half way 0.025.
    const double amount = std::clamp(hover_.value(), 0.0, 1.0);
    if (amount <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, static_cast<float>(0.05 * amount)));
}

void FinishedSessionRow::enterEvent(QEnterEvent*) {
    hovered_ = true;
    hover_.animateTo(1, MotionEffect::pointer());
}
void FinishedSessionRow::leaveEvent(QEvent*) {
    hovered_ = false;
    hover_.animateTo(0, MotionEffect::pointer());
}
void FinishedSessionRow::mousePressEvent(QMouseEvent* event) {
    // Pressing another button clears the flag, so only a press of the left button can turn into a
    // click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}
void FinishedSessionRow::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs both the left press and a release inside the row; dragging out before letting
    // go cancels it.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // The jump comes last, after the flag and the event are dealt with, so the row's own state is
    // settled before the model acts.
    if (click) model_.jump(session_);
}
void FinishedSessionRow::showEvent(QShowEvent*) {
    // The timer stands still while the row is hidden, so the age may be old by now; it is renewed
    // at once instead of up to a minute later.
    if (age_) age_->setText(ageText());
    ticker_.start();
}
void FinishedSessionRow::hideEvent(QHideEvent*) { ticker_.stop(); }

// --- FinishedSessionsCard

FinishedSessionsCard::FinishedSessionsCard(AppModel& model, std::vector<AgentSession> sessions,
                                           RepositoryLookup repositories, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    auto* header = plainLabel(qs(l10n::tr("Finished")), Theme::scaledFont(10.5, QFont::DemiBold),
                              CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), this);
    header->setObjectName(QStringLiteral("header"));
    header->setContentsMargins(6, 0, 6, 2);
    header->setFixedHeight(header->sizeHint().height() + 2);
    column->addWidget(header);
    // The vector was passed by value, so each session can be moved into its row. The lookup is
    // copied, since each row keeps one of its own.
    for (auto& session : sessions)
        column->addWidget(new FinishedSessionRow(model, std::move(session), repositories, this));
}

// Read from the direct children instead of a separate list. They come in the order they were
// created, which is the order of the sessions; the card keeps owning them.
std::vector<FinishedSessionRow*> FinishedSessionsCard::rows() const {
    const auto found = findChildren<FinishedSessionRow*>(Qt::FindDirectChildrenOnly);
    return {found.begin(), found.end()};
}

void FinishedSessionsCard::paintEvent(QPaintEvent*) {
    paintPlate(this, withAlpha(Theme::rowFill(this), 0.6), Theme::rowStroke(this), 14);
}

// --- QuestionReceiptView

QuestionReceiptView::QuestionReceiptView(AppModel& model, AgentSession session, QuestionReceipt receipt,
                                         QWidget* parent)
    : QWidget(parent), model_(model), session_(std::move(session)), receipt_(std::move(receipt)) {
    // This one fact shapes the whole view. When the agent has exited there is a warning symbol,
    // the struck-out question and a fade; otherwise the head shows where and how long ago, and the
    // explanation quotes the question.
    const bool exited = receipt_.reason == QuestionReceipt::Reason::agentExited;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(7);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    const CardColour headColour = [exited](const QWidget* v) {
        return exited ? Theme::textSecondary(v) : Theme::textTertiary(v);
    };
    // The symbol gets a plain colour, taken here from the dark scheme, while the labels get a
    // function that works the colour out from their widget.
    auto* symbol =
        new SymbolView(exited ? "exclamationmark.triangle" : "arrow.trianglehead.counterclockwise", 9,
                       exited ? Theme::textSecondary(ColorScheme::dark) : Theme::textTertiary(ColorScheme::dark), this);
    symbol->setFixedSize(11, 11);
    head->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* titleLabel = plainLabel(title(), Theme::scaledFont(11, QFont::DemiBold), headColour, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    head->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch keeps the title at the left and pushes what follows to the right edge.
    head->addStretch(1);
    if (!exited) {
        auto* where = plainLabel(provenance(), Theme::scaledFont(10.5, QFont::Medium),
                                 CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), this);
        where->setObjectName(QStringLiteral("provenance"));
        // The provenance keeps its width; the title gives way.
        where->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        head->addWidget(where, 0, Qt::AlignVCenter);
    }
    PillLook dismissLook = PillLook::small([](const QWidget* v) { return Theme::textPrimary(v); },
                                           QColor(255, 255, 255, qRound(0.08 * 255)), 8);
    // An alpha of 36 out of 255 is about 0.14, against qRound(20.4) = 20 in the colour passed
    // above, so a press shows as a lighter button.
    dismissLook.pressedFill = QColor(255, 255, 255, 36);
    dismiss_ = new PillButton(qs(l10n::tr("Dismiss")), dismissLook, this);
    // The view does not hide or delete itself on a click; it only tells the model, with the
    // session it was built for.
    connect(dismiss_, &QAbstractButton::clicked, this, [this] { model_.dismissReceipt(session_); });
    head->addWidget(dismiss_, 0, Qt::AlignVCenter);
    column->addLayout(head);
    // The question gets its own line only here, because the explanation for an exited agent does
    // not quote it.
    if (exited) {
        auto* question = new MarkdownText(receipt_.question, 12, Theme::scaledFont(12, QFont::Medium),
                                          CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), 0, this);
        question->setStrikeOut([](const QWidget* v) { return withAlpha(Theme::textSecondary(v), 0.4); });
        question->setObjectName(QStringLiteral("question"));
        column->addWidget(question);
    }
    auto* words = new MarkdownText(explanation().toStdString(), exited ? 11 : 11.5,
                                   Theme::scaledFont(exited ? 11 : 11.5, QFont::Normal),
                                   CardColour([](const QWidget* v) { return Theme::textSecondary(v); }), 0, this);
    words->setObjectName(QStringLiteral("explanation"));
    column->addWidget(words);
    setAccessibleName(title());
    if (exited) {
        // The whole receipt is faded: nothing listens any more.
        auto* fade = new QGraphicsOpacityEffect(this);
        // opacity() reports this value from a literal of its own, so the two have to be changed
        // together.
        fade->setOpacity(0.85);
        setGraphicsEffect(fade);
    }
}

// An exited agent is named from the session; otherwise the receipt supplies the title, which goes
// through shownAgentText before it is shown.
QString QuestionReceiptView::title() const {
    if (receipt_.reason == QuestionReceipt::Reason::agentExited)
        return qs(l10n::tr("%@ exited before you answered", {std::string(displayName(session_.agent))}));
    return qs(shownAgentText(receipt_.title()));
}

namespace {
// The session's own terminal wins over the jump target. With neither there is no name, and the
// callers fall back to wording without one.
std::optional<std::string> terminalNameOf(const AgentSession& session) {
    if (session.terminal) return TerminalName::pretty(session.terminal->app);
    if (session.jumpTarget) return TerminalName::pretty(session.jumpTarget->terminalApp);
    return std::nullopt;
}
}  // namespace

// The exit is tested first, since the terminal no longer matters then. In the other texts the
// first %@ is the question and the second the terminal, so a translation has to keep both places.
QString QuestionReceiptView::explanation() const {
    if (receipt_.reason == QuestionReceipt::Reason::agentExited)
        return qs(l10n::tr("Nothing is listening for this answer. The session drops off the tab when you dismiss."));
    if (auto name = terminalNameOf(session_))
        return qs(l10n::tr("\u201C%@\u201D is waiting for your answer in %@. The island can't answer it any more.",
                           {shownAgentText(receipt_.question), *name}));
    return qs(
        l10n::tr("\u201C%@\u201D is waiting for your answer in its terminal. The island can't answer it any more.",
                 {shownAgentText(receipt_.question)}));
}

// Puts a middle dot between terminal and age, or gives the age alone when no terminal is known.
// The age is that of the moment of the call; the constructor puts it into a label once.
QString QuestionReceiptView::provenance() const {
    const std::string age = AgoPhrase::since(receipt_.at, Date::now());
    if (auto name = terminalNameOf(session_)) return qs(*name + " \u00B7 " + age);
    return qs(age);
}

// Answers from the reason alone; 1.0 stands for the case in which the constructor sets no effect.
double QuestionReceiptView::opacity() const {
    return receipt_.reason == QuestionReceipt::Reason::agentExited ? 0.85 : 1.0;
}

void QuestionReceiptView::paintEvent(QPaintEvent*) {
    const bool exited = receipt_.reason == QuestionReceipt::Reason::agentExited;
    // The factors become whole alphas: the fill 7.65 rounds to 8, and the line is 18 for an exited
    // agent (17.85) or 15 otherwise (15.3).
    paintPlate(this, QColor(255, 255, 255, qRound(0.03 * 255)),
               QColor(255, 255, 255, qRound((exited ? 0.07 : 0.06) * 255)), 12);
}

// --- TerminalAskCard

namespace {
// The wide orange button that brings the asking agent's terminal to the front: a symbol and its
// title in dark brown, centred on the whole width, the whole rounded rectangle taking clicks.
class TerminalJumpButton final : public QAbstractButton {
public:
    explicit TerminalJumpButton(QWidget* parent) : QAbstractButton(parent) {
        // The text is set first because the accessible name on the next line is read back from it.
        setText(qs(l10n::tr("Jump to terminal")));
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Clickable::attach(this);
    }
    static QColor ink() { return QColor::fromRgbF(0.14f, 0.09f, 0.01f); }
    // Measuring and painting both take the font from here; if they differed, the title would no
    // longer sit in the centre or fit the size hint.
    static QFont titleFont() { return Theme::scaledFont(12, QFont::DemiBold); }
    static constexpr double symbolPoints = 9.5;
    static constexpr double gap = 5;
    static constexpr double verticalPadding = 7;
    // 9.5 times 1.25 is 11.875, which rounds to a square of 12.
    double symbolSide() const { return std::round(symbolPoints * 1.25); }
    double labelHeight() const { return std::max(QFontMetricsF(titleFont()).height(), symbolSide()); }
    // The width is symbol, gap and title plus 20, so 10 is left at each side; a title 100 wide
    // gives 12 + 5 + 100 + 20 = 137. The height is the taller of font and symbol plus 7 above and
    // below.
    QSize sizeHint() const override {
        const double width = symbolSide() + gap + QFontMetricsF(titleFont()).horizontalAdvance(text());
        return {static_cast<int>(std::ceil(width)) + 20,
                static_cast<int>(std::ceil(labelHeight() + 2 * verticalPadding))};
    }
    // The same as the hint, so that a layout does not squeeze the button below the width of its
    // title.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        // While the button is held down its colour is darkened, to the brightness divided by 1.12.
        painter.fillPath(shape, isDown() ? Theme::needs().darker(112) : Theme::needs());
        const QFontMetricsF metrics(titleFont());
        const double side = symbolSide();
        const double total = side + gap + metrics.horizontalAdvance(text());
        // Symbol, gap and title are centred as one block: in a button 300 wide with a title of 100
        // the block is 117 and starts at 91.5.
        const double x = (width() - total) / 2;
        drawSymbol(painter, "arrow.up.forward.app", QRectF(x, (height() - side) / 2, side, side), ink());
        painter.setFont(titleFont());
        painter.setPen(ink());
        // drawText takes the baseline, not the top, of the text, so the ascent is added to the top
        // of the centred line.
        painter.drawText(QPointF(x + side + gap, (height() - metrics.height()) / 2 + metrics.ascent()), text());
    }
};
}  // namespace

TerminalAskCard::TerminalAskCard(const QString& heading, const QString& subject, std::function<void()> onJump,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(7);

    auto* head = new QHBoxLayout;
    head->setSpacing(5);
    auto* symbol = new SymbolView("terminal", 9, Theme::needs(), this);
    symbol->setObjectName(QStringLiteral("symbol"));
    head->addWidget(symbol, 0, Qt::AlignVCenter);
    heading_ = plainLabel(heading, Theme::scaledFont(11, QFont::DemiBold), fixedColour(Theme::needs()), this);
    heading_->setObjectName(QStringLiteral("heading"));
    head->addWidget(heading_, 0, Qt::AlignVCenter);
    head->addStretch(1);
    column->addLayout(head);

    // The asked text as the agent wrote it, in code type; four lines at most.
    subject_ = new MarkdownText(subject.toStdString(), 12, Theme::scaledMonospacedFont(12, QFont::Medium),
                                CardColour([](const QWidget* v) { return Theme::codeText(v); }), 4, this);
    subject_->setObjectName(QStringLiteral("subject"));
    column->addWidget(subject_);

    there_ = new CardText(qs(SessionCardText::answerThere()), CardTextStyle{11, QFont::Normal},
                          CardColour([](const QWidget* v) { return Theme::textSecondary(v); }), this);
    there_->setObjectName(QStringLiteral("answerThere"));
    column->addWidget(there_);

    button_ = new TerminalJumpButton(this);
    button_->setObjectName(QStringLiteral("jump"));
    // The callback is copied into the connection, so it stays available as long as the button
    // does. An empty one is allowed and makes the click do nothing.
    connect(button_, &QAbstractButton::clicked, this, [onJump] {
        if (onJump) onJump();
    });
    column->addWidget(button_);
}

void TerminalAskCard::paintEvent(QPaintEvent*) {
    // Fill and line share one colour at different strengths, 0.08 and 0.30, so the edge stands out
    // from the tint.
    paintPlate(this, withAlpha(Theme::needs(), 0.08), withAlpha(Theme::needs(), 0.30), 12);
}

}  // namespace corvane
