/*
 * Shows one agent session as a card that stays current as the session, the pointer and the detail
 * toggle change. A retired session is handed to a FinishedSessionsCard; any other gets a live
 * widget that stacks header, optional detail box and optional waiting region, in that order.
 * setSession decides how much is replaced: the header is thrown away and built anew, while an open
 * detail view and a pending permission card are kept and given the new session. hover_ and reveal_
 * animate on top of this, so freshly built parts take their starting values from them.
 */
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "CardMarkup/AgentText.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "SessionRules/SessionRowRules.hpp"
#include "SessionTexts/SessionCardText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }

InkLabel* label(const QString& text, const QFont& font, CardColour colour, QWidget* parent) {
    return new InkLabel(text, font, std::move(colour), parent);
}
// A button inside the old part may be the one whose click rebuilds: it goes once the click ends.
void retire(QWidget* old) {
    // Detaching removes the widget from its layout at once, so a replacement can go in at the same
    // index while the old one still waits for deletion. Callers then set their own pointer anew,
    // since nothing here clears it.
    if (!old) return;
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

// hint_ is null for a session without a jump target, and applyHover still passes it here.
void fade(QWidget* view, double opacity) { fadeView(view, opacity, true); }

// The footer's chevron: opens and closes the detail area.
class DetailToggle final : public QAbstractButton {
public:
    explicit DetailToggle(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(20, 16);
        setCursor(Qt::PointingHandCursor);
        // A click on the chevron leaves the keyboard focus where it was, and tabbing skips it.
        setFocusPolicy(Qt::NoFocus);
    }
    // Changes only the symbol and the texts. The state that counts is the row's expanded_, which
    // outlives this button because each header rebuild makes a new one.
    void showOpen(bool open) {
        open_ = open;
        const QString name = qs(open ? l10n::tr("Hide session detail") : l10n::tr("Show session detail"));
        setAccessibleName(name);
        setToolTip(name);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // 9 * 1.25 is 11.25, rounded to 11 whole pixels; in the 20 by 16 button the symbol's
        // square then starts at 4.5, 2.5.
        const double side = std::lround(9 * 1.25);
        drawSymbol(painter, open_ ? "chevron.up" : "chevron.down",
                   QRectF((width() - side) / 2, (height() - side) / 2, side, side), Theme::textTertiary(this));
    }

private:
    bool open_ = false;
};

// Holds the detail area inset under the header's text column, as tall as the part of it that
// has opened.
class RevealBox final : public QWidget {
public:
    // Taken off the box's width before the detail is measured or placed, so heightForWidth and
    // place have to use the same value.
    static constexpr int kInset = 40;

    // The detail view becomes a child of this box and is deleted with it. The fixed vertical
    // policy keeps the layout from stretching the box beyond the height it reports.
    RevealBox(SessionDetailView* detail, QWidget* parent) : QWidget(parent), detail_(detail) {
        detail_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Only the box changes height; the detail keeps its full height and is clipped by the box, so
    // its text doesn't reflow during the motion. With a detail 200 high, a progress of 0.25 gives
    // a box 50 high that shows the top quarter at a quarter of the opacity. Values outside 0 to 1,
    // as from an overshooting curve, are clamped.
    void setProgress(double progress) {
        progress_ = std::clamp(progress, 0.0, 1.0);
        updateGeometry();
        place();
        fade(detail_, progress_);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up so that a part of a pixel isn't cut off: 101 at half progress gives 51.
        return static_cast<int>(std::ceil(fullHeight(width - kInset) * progress_));
    }
    QSize sizeHint() const override { return {detail_->sizeHint().width() + kInset, heightForWidth(width())}; }
    // The small minimum width lets the row become narrower than the detail's preferred width.
    QSize minimumSizeHint() const override { return {kInset + 20, heightForWidth(width())}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* event) override {
        // The area grew or shrank (a repository row came or went): the box follows.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    // A width of zero or less, as before the first layout, is measured as 1. A detail without
    // height for width falls back to its size hint.
    int fullHeight(int width) const {
        const int inner = std::max(1, width);
        return detail_->hasHeightForWidth() ? detail_->heightForWidth(inner) : detail_->sizeHint().height();
    }
    void place() {
        const int inner = std::max(1, width() - kInset);
        detail_->setGeometry(kInset, 0, inner, fullHeight(inner));
    }
    SessionDetailView* detail_;
    // Until setProgress is called the box has no height, so a new one starts closed.
    double progress_ = 0;
};
}  // namespace

// Looks at the view itself first, then upwards, and stops at the nearest widget that has the
// property. A false set close by therefore wins over a true further out; with none set the answer
// is false.
bool inheritedFlag(const QWidget* view, const char* name) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant value = w->property(name);
        if (value.isValid()) return value.toBool();
    }
    return false;
}

// Unlike inheritedFlag, a value that doesn't convert to a number is passed over and the search
// goes on with the parent.
std::optional<double> inheritedSeconds(const QWidget* view, const char* name) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant value = w->property(name);
        if (value.isValid()) {
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            if (ok) return seconds;
        }
    }
    return std::nullopt;
}

SessionRowView::SessionRowView(AppModel& model, AgentSession session, RepositoryLookup repositories, QWidget* parent)
    : QWidget(parent), model_(model), session_(std::move(session)), repositories_(std::move(repositories)) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
    ticker_.setInterval(60'000);
    // Once a minute only the meta label's text is replaced, so the rest of the header stays as it
    // is. In the finished form meta_ is null and there is nothing to update.
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (meta_) meta_->setText(metaText());
    });
    connect(&hover_, &QVariantAnimation::valueChanged, this, [this] { applyHover(hover_.value()); });
    connect(&reveal_, &QVariantAnimation::valueChanged, this, [this] { applyReveal(reveal_.value()); });
    // The last valueChanged arrives while the animation still counts as running, which applyReveal
    // takes as a reason to keep the box. This second call, after the stop, is the one that lets it
    // remove a closed box.
    connect(&reveal_, &QAbstractAnimation::finished, this, [this] { applyReveal(reveal_.value()); });
    rebuild();
}

MotionCurve SessionRowView::detailCurve(bool reduceMotion) { return cardChangeCurve(reduceMotion); }

// An equal session returns early, so repeated updates don't discard widgets. A switch between live
// and retired replaces the whole content; within the live form only the header and the waiting
// region are redone.
void SessionRowView::setSession(AgentSession session) {
    if (session == session_) return;
    const bool sameShape = SessionRowRules::isRetired(session) == SessionRowRules::isRetired(session_);
    session_ = std::move(session);
    if (!sameShape) {
        rebuild();
        return;
    }
    // The finished card is given its session when it is made, so a changed session needs a new
    // card.
    if (finished_) {
        rebuild();
        return;
    }
    rebuildHeader();
    // The detail view is updated in place, which keeps it open and leaves a running reveal
    // undisturbed.
    if (detail_) detail_->setSession(session_);
    rebuildWaiting();
}

// Returns false when the widget is null or of another class, which tells the caller that nothing
// was updated.
bool SessionRowView::follow(QWidget* row, const AgentSession& session) {
    auto* card = qobject_cast<SessionRowView*>(row);
    if (card) card->setSession(session);
    return card != nullptr;
}

bool SessionRowView::showsFinished() const { return finished_ != nullptr; }

QColor SessionRowView::statusColour() const { return toneColour(SessionRowRules::pill(session_).tone); }

bool SessionRowView::borderWantsAttention() const { return wantsAttention(session_.status); }

// Searches only below the current waiting_. A retired region is out of reach at once, because
// rebuildWaiting clears the pointer before deletion takes place.
PermissionCardView* SessionRowView::gateCard() const {
    return waiting_ ? waiting_->findChild<PermissionCardView*>() : nullptr;
}
TerminalAskCard* SessionRowView::terminalAskCard() const {
    return waiting_ ? waiting_->findChild<TerminalAskCard*>() : nullptr;
}
QuestionReceiptView* SessionRowView::receipt() const {
    return waiting_ ? waiting_->findChild<QuestionReceiptView*>() : nullptr;
}

// The text depends on the present time as well as on the session, so it ages by itself; the ticker
// and showEvent fetch it again for that reason.
QString SessionRowView::metaText() const { return qs(SessionRowRules::meta(session_, Date::now())); }

// Replaces the live or the finished form with the one the session now calls for. expanded_ and
// hovered_ are left alone, so the new form takes up the state of the old.
void SessionRowView::rebuild() {
    retire(live_);
    live_ = nullptr;
    retire(finished_);
    finished_ = nullptr;
    // These widgets all sit below live_ and go with it. Their pointers have to be cleared here, or
    // the functions that test them for null would reach into a card about to be deleted.
    header_ = footer_ = waiting_ = nullptr;
    tile_ = nullptr;
    pill_ = nullptr;
    meta_ = nullptr;
    hint_ = nullptr;
    promptLine_ = message_ = nullptr;
    toggle_ = nullptr;
    revealBox_ = nullptr;
    detail_ = nullptr;
    if (SessionRowRules::isRetired(session_)) {
        // The finished form has no meta label of its own to keep current.
        ticker_.stop();
        finished_ = new FinishedSessionsCard(model_, {session_}, repositories_, this);
        outer_->addWidget(finished_);
        setCursor(Qt::ArrowCursor);
        update();
        return;
    }
    live_ = new QWidget(this);
    live_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    liveLayout_ = new QVBoxLayout(live_);
    liveLayout_->setContentsMargins(12, 12, 12, 12);
    liveLayout_->setSpacing(10);
    outer_->addWidget(live_);
    setCursor(Qt::PointingHandCursor);
    setToolTip(qs(l10n::tr("Click to jump to this session")));
    rebuildHeader();
    // A card that comes back from the finished line keeps its detail open, without a motion.
    if (expanded_) {
        detail_ = new SessionDetailView(model_, session_, repositories_);
        revealBox_ = new RevealBox(detail_, live_);
        // Index 1 is right below the header. rebuildWaiting appends its region afterwards, which
        // keeps the detail between the two.
        liveLayout_->insertWidget(1, revealBox_);
        reveal_.jumpTo(1);
    }
    rebuildWaiting();
    // A row built while hidden leaves the ticker off; showEvent starts it.
    if (isVisible()) ticker_.start();
}

// Builds the header from session_, hovered_, expanded_ and the inherited brief flag, and needs
// live_ to exist. Every pointer into the old header is set anew on the way, to a new widget or to
// null, since the old one is already retired.
void SessionRowView::rebuildHeader() {
    const bool brief = inheritedFlag(this, "showsOnlyWaitingSessions");
    retire(header_);
    header_ = new QWidget(live_);
    header_->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);
    // One colour for the tile and the pill, so both show the same status tone.
    const QColor colour = statusColour();
    tile_ = new AgentTile(session_.agent, colour, header_);
    row->addWidget(tile_, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    row->addLayout(column, 1);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    const std::string titleText = SessionCardText::title(session_);
    auto* title = new MarkdownText(titleText, 13.5, Theme::scaledFont(13.5, QFont::DemiBold),
                                   CardColour([](const QWidget* v) { return Theme::textPrimary(v); }), 1, header_);
    title->setObjectName(QStringLiteral("title"));
    // The stretch of 1 gives the title the width that is left, while the pill keeps its own size.
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    titleRow->addSpacing(6);
    const SessionRowRules::Pill pill = SessionRowRules::pill(session_);
    pill_ = new SessionStatusPill(qs(pill.word), colour, header_);
    // Presses on the pill pass through to the widgets beneath, so they count as presses on the
    // jump area.
    pill_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(pill_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    promptLine_ = nullptr;
    message_ = nullptr;
    // In brief mode the column holds just the title row and the footer.
    if (!brief) {
        // The answer depends on the hover, which is why setHovered rebuilds the header instead of
        // only fading it.
        const bool promptLine = SessionRowRules::showsPromptLine(session_, hovered_, brief);
        if (promptLine) {
            // lastPrompt is read without a check of its own, so showsPromptLine may be true only
            // for a session that has one.
            promptLine_ =
                new MarkdownText(*session_.lastPrompt, 10.5, Theme::scaledFont(10.5, QFont::Normal),
                                 CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), 2, header_);
            promptLine_->setPrefix(qs(l10n::tr("You: ")),
                                   CardColour([](const QWidget* v) { return Theme::textTertiary(v); }));
            promptLine_->setText(*session_.lastPrompt);
            promptLine_->setObjectName(QStringLiteral("promptLine"));
            column->addWidget(promptLine_);
        }
        if (auto last = SessionRowRules::lastMessage(session_)) {
            message_ = new MarkdownText(last->body, 11.5, Theme::scaledFont(11.5, QFont::Normal),
                                        CardColour([](const QWidget* v) { return Theme::textSecondary(v); }),
                                        promptLine ? 5 : 2, header_);
            message_->setPrefix(qs(last->label + " "),
                                CardColour([](const QWidget* v) { return Theme::textTertiary(v); }));
            message_->setText(last->body);
            message_->setObjectName(QStringLiteral("lastMessage"));
            column->addWidget(message_);
        }
        if (auto activity = SessionCardText::activity(session_)) {
            // The activity takes the running colour only while the pill's status is running; in
            // other states it recedes to the tertiary text colour.
            const bool running = SessionCardText::pillStatus(session_) == SessionStatus::running;
            auto* line = new MarkdownText(*activity, 11.5, Theme::scaledFont(11.5, QFont::Medium),
                                          running ? fixedColour(Theme::running())
                                                  : CardColour([](const QWidget* v) { return Theme::textTertiary(v); }),
                                          1, header_);
            line->setObjectName(QStringLiteral("activity"));
            column->addWidget(line);
        }
    }

    // The footer: meta line, the hover hint where the card can jump.
    footer_ = new QWidget(header_);
    footer_->setObjectName(QStringLiteral("footer"));
    auto* foot = new QHBoxLayout(footer_);
    foot->setContentsMargins(0, 3, 0, 0);
    foot->setSpacing(6);
    meta_ = label(metaText(), Theme::scaledFont(10.5, QFont::Medium),
                  CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), footer_);
    meta_->setObjectName(QStringLiteral("meta"));
    meta_->setEqualDigits(true);
    foot->addWidget(meta_);
    foot->addStretch(1);
    hint_ = nullptr;
    // The hint is there whenever the card can jump, and fades in and out with the hover.
    if (session_.jumpTarget) {
        hint_ = new QWidget(footer_);
        hint_->setObjectName(QStringLiteral("jumpHint"));
        hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* hintRow = new QHBoxLayout(hint_);
        hintRow->setContentsMargins(0, 0, 0, 0);
        hintRow->setSpacing(3);
        auto* hintText = label(qs(SessionRowRules::jumpHint(session_)), Theme::scaledFont(10.5, QFont::DemiBold),
                               fixedColour(Theme::running()), hint_);
        hintText->setObjectName(QStringLiteral("jumpHintText"));
        hintRow->addWidget(hintText);
        auto* arrow = new SymbolView("arrow.up.forward", 8, Theme::running(), hint_);
        arrow->setFixedSize(9, 9);
        hintRow->addWidget(arrow);
        foot->addWidget(hint_);
        // The header is often rebuilt in the middle of a hover. Starting at the animation's
        // present value keeps the new hint from showing at full strength until the next step.
        fade(hint_, hover_.value());
    }
    auto* toggle = new DetailToggle(footer_);
    toggle->setObjectName(QStringLiteral("detailToggle"));
    // A new toggle starts as closed, so an open row has to tell it.
    toggle->showOpen(expanded_);
    // The button accepts the left press itself, so a click on the chevron doesn't reach the row
    // and cause a jump.
    connect(toggle, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    toggle_ = toggle;
    foot->addWidget(toggle_, 0, Qt::AlignVCenter);
    column->addWidget(footer_);

    // One button element for accessibility, read as all its texts together; pressing it jumps.
    QStringList spoken{title->plainText(), qs(pill.word)};
    if (promptLine_) spoken << promptLine_->plainText();
    if (message_) spoken << message_->plainText();
    // The activity line has no member, so it is found by the object name given above; renaming it
    // there would silently drop it from the spoken text.
    if (auto* activity = header_->findChild<MarkdownText*>(QStringLiteral("activity"))) spoken << activity->plainText();
    spoken << meta_->text();
    header_->setAccessibleName(spoken.join(QStringLiteral(", ")));
    header_->setAccessibleDescription(qs(l10n::tr("Jumps to this session's terminal")));
    makeAccessibleElement(header_, QAccessible::Button, [this] { jump(); });
    // Retiring the old header has freed the top place, and index 0 puts the new one above a detail
    // box or waiting region that stayed.
    liveLayout_->insertWidget(0, header_);
    update();
}

// Does nothing in the finished form or when the state is already as asked. Otherwise expanded_
// changes at once and the motion follows.
void SessionRowView::setExpanded(bool expanded) {
    if (!live_ || expanded_ == expanded) return;
    expanded_ = expanded;
    if (auto* toggle = static_cast<DetailToggle*>(toggle_)) toggle->showOpen(expanded_);
    // When the row is reopened before a closing motion has ended, the old box is still there and
    // is used again; the motion then turns round.
    if (expanded_ && !revealBox_) {
        detail_ = new SessionDetailView(model_, session_, repositories_);
        revealBox_ = new RevealBox(detail_, live_);
        // Set before the box enters the layout, so that its first measured height matches the
        // animation.
        static_cast<RevealBox*>(revealBox_)->setProgress(reveal_.value());
        liveLayout_->insertWidget(1, revealBox_);
    }
    reveal_.animateTo(expanded_ ? 1 : 0, detailCurve(reducesMotion(this)));
}

// Called for each step and once more at the end. The box may already be gone by then, and the call
// has no effect.
void SessionRowView::applyReveal(double amount) {
    if (!revealBox_) return;
    static_cast<RevealBox*>(revealBox_)->setProgress(amount);
    // Closed and at rest: the area goes.
    if (!expanded_ && reveal_.state() != QAbstractAnimation::Running && amount <= 0.001) {
        retire(revealBox_);
        revealBox_ = nullptr;
        detail_ = nullptr;
    }
}

// The hint fades and the background, which paintEvent mixes by the same value, is drawn again.
void SessionRowView::applyHover(double) {
    fade(hint_, hover_.value());
    update();
}

// Shows at most one thing, in a fixed order: a pending permission, then a terminal ask, then a
// question receipt. A session with both a permission and a receipt shows the permission.
void SessionRowView::rebuildWaiting() {
    // Returning here, before the region is retired, keeps the card and whatever state it holds
    // across session updates.
    if (session_.pendingPermission)
        if (auto* existing = gateCard()) {
            // The same card follows the session to its next request.
            existing->setRequest(session_, *session_.pendingPermission);
            return;
        }
    retire(waiting_);
    waiting_ = nullptr;
    QWidget* inside = nullptr;
    if (session_.pendingPermission) {
        // Made inside the row, so that it draws in the window's scheme from the start.
        inside = new PermissionCardView(model_, session_, *session_.pendingPermission, live_);
    } else if (auto ask = SessionCardText::terminalAsk(session_)) {
        inside =
            new TerminalAskCard(qs(shownAgentText(ask->heading)), qs(shownAgentText(ask->subject)), [this] { jump(); });
    } else if (session_.questionReceipt) {
        inside = new QuestionReceiptView(model_, session_, *session_.questionReceipt);
    }
    // With nothing to show, waiting_ stays null and the layout keeps no empty region.
    if (!inside) return;
    waiting_ = new PressSink(inside, live_);
    waiting_->setObjectName(QStringLiteral("waiting"));
    // Undoes the pointing hand inherited from the row, because a press in this region doesn't
    // jump.
    waiting_->setCursor(Qt::ArrowCursor);
    liveLayout_->addWidget(waiting_);
}

// hovered_ is set first because rebuildHeader reads it. The animation starts after the rebuild, so
// the new hint begins at the old value, such as 0 on entry, and fades from there.
void SessionRowView::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    if (live_) rebuildHeader();
    hover_.animateTo(hovered_ ? 1 : 0, MotionEffect::pointer());
    update();
}

void SessionRowView::jump() { model_.jump(session_); }

bool SessionRowView::overJumpArea(QPoint point) const {
    // The header's geometry is relative to live_, hence the shift into the row's coordinates. The
    // 12 on each side matches the live layout's margins, so the card's padding counts too: a
    // header at 12, 12 of 300 by 60 gives an area from 0, 0 of 324 by 84. A point at 5, 5 is
    // inside, one at 5, 90 is not.
    if (!header_) return false;
    // The header holds the footer; the waiting region lies outside it and takes its own presses.
    return header_->geometry().translated(live_->pos()).adjusted(-12, -12, 12, 12).contains(point);
}

void SessionRowView::mousePressEvent(QMouseEvent* event) {
    // Only remembered here; the jump waits for the release. Accepting the event keeps it from
    // going on to the parent.
    pressedOnJumpArea_ = event->button() == Qt::LeftButton && overJumpArea(event->position().toPoint());
    event->accept();
}

void SessionRowView::mouseReleaseEvent(QMouseEvent* event) {
    // Press and release both have to fall in the jump area, so dragging off the card before
    // letting go cancels the jump.
    const bool jumps =
        pressedOnJumpArea_ && event->button() == Qt::LeftButton && overJumpArea(event->position().toPoint());
    // Cleared on every release, before the jump, so one press can't lead to two.
    pressedOnJumpArea_ = false;
    event->accept();
    if (jumps) jump();
}

void SessionRowView::enterEvent(QEnterEvent*) { setHovered(true); }
void SessionRowView::leaveEvent(QEvent*) { setHovered(false); }

void SessionRowView::showEvent(QShowEvent*) {
    if (live_) {
        // The ticker stood still while the row was hidden, so the text may be old; without this it
        // would stay so for up to another minute.
        meta_->setText(metaText());
        ticker_.start();
    }
}

void SessionRowView::hideEvent(QHideEvent*) { ticker_.stop(); }

bool SessionRowView::event(QEvent* event) {
    // A new parent may set the brief flag the header reads.
    if (event->type() == QEvent::ParentChange && live_) rebuildHeader();
    return QWidget::event(event);
}

void SessionRowView::paintEvent(QPaintEvent*) {
    // The finished card covers the row, which adds no frame of its own around it.
    if (!live_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 14, 14);
    // At rest the fill is the plain row colour; at full hover it is mixed entirely to a white of
    // 5.5 percent opacity, with steps in between as hover_ runs.
    painter.fillPath(shape, Theme::mix(Theme::rowFill(this), QColor::fromRgbF(1, 1, 1, 0.055f), hover_.value()));
    QPainterPath inner;
    // A pen 1 wide reaches half a pixel to either side of its path. Moving the path in by 0.5
    // keeps the whole line inside the widget, and the radius shrinks from 14 to 13.5 to stay
    // parallel to the fill's edge.
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
    const QColor border = borderWantsAttention() ? withAlpha(statusColour(), 0.45) : Theme::rowStroke(this);
    painter.strokePath(inner, QPen(border, 1));
}

}  // namespace corvane
