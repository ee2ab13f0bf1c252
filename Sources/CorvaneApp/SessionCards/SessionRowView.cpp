#include <QAccessible>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "LunetkaKit/Theme/Theme.hpp"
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
    if (!old) return;
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}
}  // namespace

bool inheritedFlag(const QWidget* view, const char* name) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        const QVariant value = w->property(name);
        if (value.isValid()) return value.toBool();
    }
    return false;
}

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

SessionRowView::SessionRowView(AppModel& model, AgentSession session, BranchLookup branches, QWidget* parent)
    : QWidget(parent), model_(model), session_(std::move(session)), branches_(std::move(branches)) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_Hover);
    ticker_.setInterval(60'000);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (meta_) meta_->setText(metaText());
    });
    rebuild();
}

void SessionRowView::setSession(AgentSession session) {
    if (session == session_) return;
    const bool sameShape = SessionRowRules::isRetired(session) == SessionRowRules::isRetired(session_);
    session_ = std::move(session);
    if (!sameShape) {
        rebuild();
        return;
    }
    if (finished_) {
        rebuild();
        return;
    }
    rebuildHeader();
    rebuildWaiting();
}

bool SessionRowView::showsFinished() const { return finished_ != nullptr; }

QColor SessionRowView::statusColour() const { return toneColour(SessionRowRules::pill(session_).tone); }

bool SessionRowView::borderWantsAttention() const { return wantsAttention(session_.status); }

PermissionCardView* SessionRowView::gateCard() const {
    return waiting_ ? waiting_->findChild<PermissionCardView*>() : nullptr;
}
TerminalAskCard* SessionRowView::terminalAskCard() const {
    return waiting_ ? waiting_->findChild<TerminalAskCard*>() : nullptr;
}
QuestionReceiptView* SessionRowView::receipt() const {
    return waiting_ ? waiting_->findChild<QuestionReceiptView*>() : nullptr;
}

QString SessionRowView::metaText() const { return qs(SessionRowRules::meta(session_, Date::now())); }

void SessionRowView::rebuild() {
    retire(live_);
    live_ = nullptr;
    retire(finished_);
    finished_ = nullptr;
    header_ = footer_ = waiting_ = nullptr;
    tile_ = nullptr;
    pill_ = nullptr;
    meta_ = nullptr;
    hint_ = nullptr;
    promptLine_ = message_ = nullptr;
    if (SessionRowRules::isRetired(session_)) {
        ticker_.stop();
        finished_ = new FinishedSessionsCard(model_, {session_}, branches_, this);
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
    rebuildWaiting();
    if (isVisible()) ticker_.start();
}

void SessionRowView::rebuildHeader() {
    const bool brief = inheritedFlag(this, "showsOnlyWaitingSessions");
    retire(header_);
    header_ = new QWidget(live_);
    header_->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);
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
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(title, 1, Qt::AlignVCenter);
    titleRow->addSpacing(6);
    const SessionRowRules::Pill pill = SessionRowRules::pill(session_);
    pill_ = new SessionStatusPill(qs(pill.word), colour, header_);
    pill_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleRow->addWidget(pill_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    promptLine_ = nullptr;
    message_ = nullptr;
    if (!brief) {
        const bool promptLine = SessionRowRules::showsPromptLine(session_, hovered_, brief);
        if (promptLine) {
            promptLine_ =
                new MarkdownText(*session_.lastPrompt, 10.5, Theme::scaledFont(10.5, QFont::Normal),
                                 CardColour([](const QWidget* v) { return Theme::textTertiary(v); }), 2, header_);
            promptLine_->setPrefix(qs(l10n::tr("You: ")),
                                   CardColour([](const QWidget* v) { return Theme::textTertiary(v); }));
            promptLine_->setText(*session_.lastPrompt);
            promptLine_->setObjectName(QStringLiteral("promptLine"));
            promptLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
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
            message_->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(message_);
        }
        if (auto activity = SessionCardText::activity(session_)) {
            const bool running = SessionCardText::pillStatus(session_) == SessionStatus::running;
            auto* line = new MarkdownText(*activity, 11.5, Theme::scaledFont(11.5, QFont::Medium),
                                          running ? fixedColour(Theme::running())
                                                  : CardColour([](const QWidget* v) { return Theme::textTertiary(v); }),
                                          1, header_);
            line->setObjectName(QStringLiteral("activity"));
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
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
    foot->addWidget(meta_);
    foot->addStretch(1);
    hint_ = nullptr;
    if (hovered_ && session_.jumpTarget) {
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
    }
    column->addWidget(footer_);

    // One button element for accessibility: the header jumps.
    header_->setAccessibleName(qs(titleText));
    header_->setAccessibleDescription(qs(l10n::tr("Jumps to this session's terminal")));
    liveLayout_->insertWidget(0, header_);
    update();
}

void SessionRowView::rebuildWaiting() {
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
        inside = new PermissionCardView(model_, session_, *session_.pendingPermission);
    } else if (auto ask = SessionCardText::terminalAsk(session_)) {
        inside = new TerminalAskCard(qs(ask->heading), qs(ask->subject), [this] { jump(); });
    } else if (session_.questionReceipt) {
        inside = new QuestionReceiptView(model_, session_, *session_.questionReceipt);
    }
    if (!inside) return;
    waiting_ = new PressSink(inside, live_);
    waiting_->setObjectName(QStringLiteral("waiting"));
    waiting_->setCursor(Qt::ArrowCursor);
    liveLayout_->addWidget(waiting_);
}

void SessionRowView::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    if (live_) rebuildHeader();
    update();
}

void SessionRowView::jump() { model_.jump(session_); }

bool SessionRowView::overJumpArea(QPoint point) const {
    if (!header_) return false;
    // The header holds the footer; the waiting region lies outside it and takes its own presses.
    return header_->geometry().translated(live_->pos()).adjusted(-12, -12, 12, 12).contains(point);
}

void SessionRowView::mousePressEvent(QMouseEvent* event) {
    pressedOnJumpArea_ = event->button() == Qt::LeftButton && overJumpArea(event->position().toPoint());
    event->accept();
}

void SessionRowView::mouseReleaseEvent(QMouseEvent* event) {
    const bool jumps =
        pressedOnJumpArea_ && event->button() == Qt::LeftButton && overJumpArea(event->position().toPoint());
    pressedOnJumpArea_ = false;
    event->accept();
    if (jumps) jump();
}

void SessionRowView::enterEvent(QEnterEvent*) { setHovered(true); }
void SessionRowView::leaveEvent(QEvent*) { setHovered(false); }

void SessionRowView::showEvent(QShowEvent*) {
    if (live_) {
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
    if (!live_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(frame, 14, 14);
    painter.fillPath(shape, hovered_ ? QColor(255, 255, 255, qRound(0.055 * 255)) : Theme::rowFill(this));
    QPainterPath inner;
    inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
    const QColor border = borderWantsAttention() ? withAlpha(statusColour(), 0.45) : Theme::rowStroke(this);
    painter.strokePath(inner, QPen(border, 1));
}

}  // namespace corvane
