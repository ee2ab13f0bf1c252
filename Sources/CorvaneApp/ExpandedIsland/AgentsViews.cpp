/*
 * Shows the agents' sessions on the expanded island: a usage line, a card when usage reading has
 * stopped, and below them either the session list or cards for an empty state. The section pulls
 * its data from callbacks in its sources and refreshes when the agents model reports a change. It
 * hands new sessions to the existing list, which rebuilds its rows, reuses those that can follow
 * their session and animates the difference. Rebuilds asked for by a click are queued, because
 * they take down the widget whose click is still being handled.
 */
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "CardMarkup/AgentText.hpp"
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageLineView.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "Foundation/AgentKind.hpp"
#include "Foundation/Log.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ContentTransition.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "SessionTexts/SessionCardText.hpp"
#include "Text/Localization.hpp"
#include "Usage/UsageReadout.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
// Passes the length along, since a string_view need not end in a zero byte.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Widgets are hidden at once and deleted later: one of them may be the sender of the signal that
// led here, and without hiding it would still be seen until the event loop deletes it.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

// A symbol drawn at a fixed size, as a widget of a row.
class SymbolMark final : public QWidget {
public:
    SymbolMark(std::string symbol, double size, QColor colour, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), size_(size), colour_(colour) {
        // Rounded up so that a fractional symbol is not cut: a size of 9.5 takes 10 points, while
        // the drawing keeps the exact 9.5.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, symbol_, QRectF(0, 0, size_, size_), colour_);
    }

private:
    std::string symbol_;
    double size_;
    QColor colour_;
};

// The tinted plate of the unconnected card: the needs colour at 7 %, outlined at 28 %.
class NeedsPlate final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(plate, withOpacity(Theme::needs(), 0.07));
        QPainterPath outline;
        // Moved in by half a point on each side, so the stroke of width 1 lies wholly inside the
        // widget. The radius shrinks by the same half to stay parallel to the plate.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        painter.setPen(QPen(withOpacity(Theme::needs(), 0.28), 1));
        painter.drawPath(outline);
    }
};

// The start button of the empty card: a plus and "New Claude session" in white on a capsule.
class StartButton final : public QAbstractButton {
public:
    explicit StartButton(QWidget* parent) : QAbstractButton(parent) {
        setText(qs(l10n::tr("New Claude session")));
        setAccessibleName(text());
        setToolTip(qs(l10n::tr("Opens a new terminal with Claude Code running in it.")));
        setFocusPolicy(Qt::NoFocus);
        // Comes after setText(), since sizeHint() measures the text.
        setFixedSize(sizeHint());
        Clickable::attach(this);
    }
    QSize sizeHint() const override {
        const double text = QFontMetricsF(Theme::scaledFont(11.5, QFont::DemiBold)).horizontalAdvance(this->text());
        // Left margin 12, plus sign 9.5, gap 5, the text, right margin 12. A text 100 wide gives
        // 138.5, rounded up to 139. paintEvent() uses the same numbers, so both have to change
        // together.
        return {int(std::ceil(12 + 9.5 + 5 + text + 12)), 28};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, Theme::running());
        drawSymbol(painter, "plus", QRectF(12, (height() - 9.5) / 2, 9.5, 9.5), Qt::white);
        painter.setFont(Theme::scaledFont(11.5, QFont::DemiBold));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(12 + 9.5 + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// A row on its way: drawn `offset` points from its place and faded by `opacity`, while the layout
// keeps placing the widget itself.
class RowMoveEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void set(double offset, double opacity) {
        offset_ = offset;
        opacity_ = opacity;
        update();
    }

protected:
    // The bounds move with the drawing; otherwise the part of the row outside its own place would
    // be clipped.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect.translated(0, offset_); }
    void draw(QPainter* painter) override {
        QPoint origin;
        // The pixmap is taken without padding, and `origin` tells where its corner belongs, so
        // adding the offset there shifts the whole row.
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        painter->save();
        // Multiplied with what the painter already has, so an opacity set further out still
        // counts.
        painter->setOpacity(painter->opacity() * opacity_);
        painter->drawPixmap(QPointF(origin) + QPointF(0, offset_), source);
        painter->restore();
    }

private:
    double offset_ = 0;
    double opacity_ = 1;
};

// The finished card's place among the rows, told apart from every session's id.
const std::string kFinishedRowId = std::string("\x1f") + "finished";

// The finished sessions without a card of their own: their least rows in one column.
QWidget* finishedColumn(const std::vector<AgentSession>& sessions, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& session : sessions) layout->addWidget(plainSessionRow(session, column));
    return column;
}

// A row with wrapping text is as tall as its width makes it, which sizeHint() cannot know; the
// width is asked for first where the row supports it.
int rowHeight(QWidget* row, int width) {
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

}  // namespace

// Idle, and any value without a case, falls through to the quiet secondary colour. The dark scheme
// is named outright, since there is no widget here to ask for one.
QColor statusColour(SessionStatus status) {
    switch (status) {
        case SessionStatus::needsAttention:
        case SessionStatus::waitingQuestion:
            return Theme::needs();
        case SessionStatus::starting:
        case SessionStatus::running:
            return Theme::running();
        case SessionStatus::done:
            return Theme::done();
        case SessionStatus::error:
            return Theme::danger();
        case SessionStatus::idle:
            break;
    }
    return Theme::textSecondary(ColorScheme::dark);
}

// The simplest row: agent, title and status word, fixed when it is built. The list falls back to
// it when it has no row builder, and the finished column is made of it.
QWidget* plainSessionRow(const AgentSession& session, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);
    auto* agent = new TextLabel(qs(displayName(session.agent)), Theme::scaledFont(11, QFont::DemiBold),
                                TextTone::secondary, false, row);
    auto* title = new TextLabel(qs(shownAgentText(SessionCardText::title(session))),
                                Theme::scaledFont(12.5, QFont::DemiBold), TextTone::primary, false, row);
    auto* status =
        new TextLabel(qs(word(session.status)), Theme::scaledFont(11, QFont::DemiBold), TextTone::primary, false, row);
    status->setTint(statusColour(session.status));
    // The title's own width is ignored, so a long title takes the room left between agent and
    // status instead of widening the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(agent);
    layout->addWidget(title, 1);
    layout->addWidget(status);
    row->setAccessibleName(qs(shownAgentText(SessionCardText::title(session))));
    return row;
}

// --- Links

ListLink::ListLink(const QString& text, bool pointsUp, QWidget* parent) : QAbstractButton(parent), up_(pointsUp) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    Clickable::attach(this);
}

QSize ListLink::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(10.5, QFont::DemiBold));
    // Margin 6, text, gap 3, chevron 8, margin 6: a text 60 wide gives 83. paintEvent() centres
    // text, gap and chevron, 71 together, and so starts at (83 - 71) / 2 = 6.
    return {int(std::ceil(6 + metrics.horizontalAdvance(text()) + 3 + 8 + 6)), int(std::ceil(metrics.height() + 4))};
}

void ListLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::scaledFont(10.5, QFont::DemiBold);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const double left = (width() - (textWidth + 3 + 8)) / 2;
    painter.setFont(font);
    painter.setPen(Theme::textSecondary(this));
    // One point wider than measured, so rounding does not cut the last letter.
    painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    drawSymbol(painter, up_ ? "chevron.up" : "chevron.down", QRectF(left + textWidth + 3, (height() - 8) / 2.0, 8, 8),
               Theme::textSecondary(this));
}

ListLink* makeShowAllAgentsLink(std::function<void()> action, QWidget* parent) {
    auto* link = new ListLink(qs(l10n::tr("Show all agents")), false, parent);
    link->setAccessibleDescription(qs(l10n::tr("Shows every session, the branch and the prompt bar")));
    // The link itself is the context of the connection, so the action is released together with
    // the link. An empty action leaves the click without effect.
    QObject::connect(link, &QAbstractButton::clicked, link, [action = std::move(action)] {
        if (action) action();
    });
    return link;
}

// --- List

AgentSessionsList::AgentSessionsList(std::vector<AgentSession> sessions, SessionRowBuilder rows, QWidget* parent)
    : QWidget(parent), sessions_(std::move(sessions)), builder_(std::move(rows)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    motion_ = new MotionAnimation(1, this);
    connect(motion_, &QVariantAnimation::valueChanged, this, &AgentSessionsList::showMoves);
    // `moving_` is cleared first, because showMoves() then takes its other path: it removes the
    // effects and the leaving pictures instead of placing them.
    connect(motion_, &QAbstractAnimation::finished, this, [this] {
        moving_ = false;
        showMoves();
    });
    rebuild();
}

// The sessions change in the island's order: rows of sessions that stay move from where they
// stood to their new places, new ones fade in, those that left fade out where they were.
void AgentSessionsList::setSessions(std::vector<AgentSession> sessions) {
    sessions_ = std::move(sessions);
    // Only a list on screen animates; a hidden one goes straight to the new state.
    rebuild(isVisible());
}

// Nothing while the rows rest, otherwise how far the running move has come.
std::optional<double> AgentSessionsList::rowMotion() const {
    if (!moving_) return std::nullopt;
    return motion_->value();
}

QRectF AgentSessionsList::shownRow(std::size_t index) const {
    if (index >= rows_.size()) return {};
    QRectF place = QRectF(rows_[index]->geometry());
    // The layout has the row at its new place already, so what is left of the offset is added. A
    // row with offset 40 is shown 30 below its place at progress 0.25.
    if (moving_ && index < starts_.size()) place.translate(0, starts_[index].offset * (1 - motion_->value()));
    return place;
}

std::vector<QWidget*> AgentSessionsList::leavingRows() const {
    std::vector<QWidget*> found;
    // An entry turns null when its widget is deleted elsewhere, so it is tested before use.
    for (const auto& row : leaving_)
        if (row) found.push_back(row.data());
    return found;
}

// Rows already belong to their new places; here they are only drawn at their old ones and then let
// go. Needs `rows_` and `rowIds_` to describe the new list, `before` the places from the old one,
// and `leaving` pictures of rows that are gone.
void AgentSessionsList::startMoves(const std::map<std::string, QRect>& before,
                                   std::vector<std::pair<QRect, QPixmap>> leaving) {
    // The new places, as the stack will lay the rows out from the top.
    const int width = this->width();
    starts_.assign(rows_.size(), {});
    int y = 0;
    bool changed = !leaving.empty();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto old = before.find(rowIds_[i]);
        if (old == before.end()) {
            starts_[i].arrives = true;
            changed = true;
        } else {
            // Old top minus new top: a row that stood at 120 and now belongs at 40 starts with
            // offset 80 and moves up to 0.
            starts_[i].offset = old->second.top() - y;
            changed = changed || starts_[i].offset != 0;
        }
        // The new tops are added up here because the layout has not placed the rows yet. This has
        // to match its spacing and its zero margins.
        y += rowHeight(rows_[i], width) + layout_->spacing();
    }
    // No row moved, came or left, so no effect or animation is set up.
    if (!changed) return;
    for (auto& [at, picture] : leaving) {
        // The picture is a child of the list but not of its layout, so it takes no room and the
        // rows below can close the gap.
        auto* row = new LeavingPicture(std::move(picture), this);
        row->setGeometry(at);
        row->show();
        row->raise();
        leaving_.push_back(row);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (starts_[i].arrives || starts_[i].offset != 0) rows_[i]->setGraphicsEffect(new RowMoveEffect(rows_[i]));
    // Set before showMoves(), which would otherwise strip the effects just put on.
    moving_ = true;
    motion_->jumpTo(0);
    motion_->animateTo(1, islandLayoutCurve(IslandWidgetProps::reducesMotion(this)));
    // Puts the first step in place now, so the rows are not painted once at their new places
    // before the animation begins.
    showMoves();
}

// Applies the current progress to the rows and leaving pictures, or clears both away once
// `moving_` is off. At progress 0.25 a row with offset 80 is drawn 60 from its place, an arriving
// row has opacity 0.25 and a leaving one 0.75.
void AgentSessionsList::showMoves() {
    // Held within 0…1, since it serves as an opacity as well.
    const double t = std::clamp(motion_->value(), 0.0, 1.0);
    for (std::size_t i = 0; i < rows_.size() && i < starts_.size(); ++i) {
        auto* effect = dynamic_cast<RowMoveEffect*>(rows_[i]->graphicsEffect());
        // Rows that neither move nor arrive have no such effect and are passed over.
        if (!effect) continue;
        if (!moving_) {
            rows_[i]->setGraphicsEffect(nullptr);
            continue;
        }
        effect->set(starts_[i].offset * (1 - t), starts_[i].arrives ? t : 1);
    }
    for (auto& row : leaving_) {
        if (!row) continue;
        if (moving_)
            static_cast<LeavingPicture*>(row.data())->setOpacity(1 - t);
        else
            row->deleteLater();
    }
    if (!moving_) leaving_.clear();
}

void AgentSessionsList::setFinishedCard(FinishedCardBuilder builder) {
    finishedBuilder_ = std::move(builder);
    // The finished card is made during a rebuild, so a new builder shows only after one.
    rebuild();
}

// Does not rebuild: the rows on screen stay, and the update function is first used by the next
// rebuild.
void AgentSessionsList::setRowUpdate(SessionRowUpdate update) { rowUpdate_ = std::move(update); }

void AgentSessionsList::setSuggestions(RuleSuggestionSources suggestions) {
    suggestions_ = std::move(suggestions);
    rebuild();
}

void AgentSessionsList::acceptSuggestion(const RuleCandidate& candidate, bool forProject) {
    // Asked for anew instead of taken from the card, so an accept that comes after the suggestion
    // has gone does nothing.
    const auto suggestion = suggestions_.suggestion ? suggestions_.suggestion() : std::nullopt;
    if (!suggestion || !suggestions_.accept) return;
    // Holds the error sentence for the next rebuild to show; a success clears an earlier one.
    suggestionError_ = suggestions_.accept(*suggestion, candidate, forProject);
    // Queued, because this is called from the suggestion card, which the rebuild takes down.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void AgentSessionsList::showEvent(QShowEvent*) {
    // Waiting-only is inherited from where the list stands, known once it is on screen.
    rebuild();
}

// Makes all rows anew from `sessions_`. The order matters: old places and pictures are recorded,
// the running move is ended, reusable rows are taken out, the layout is cleared and filled again,
// and only then do the new moves start.
void AgentSessionsList::rebuild(bool moves) {
    // Where each session's row stood, and what the rows of sessions about to leave looked like.
    std::map<std::string, QRect> before;
    std::vector<std::pair<QRect, QPixmap>> leavingNow;
    if (moves) {
        std::map<std::string, bool> staying;
        for (const auto& session : sessions_) staying[session.id] = true;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            // A row still on its way counts from where it is drawn now.
            const QRect at = shownRow(i).toRect();
            before[rowIds_[i]] = at;
            // The picture has to be taken here, while the row still exists and shows its old
            // content.
            if (!staying.count(rowIds_[i])) leavingNow.emplace_back(at, widgetPicture(rows_[i]));
        }
    }
    // Ends a move that is still running. This comes after the places were read, which depend on
    // it, and before `rows_` is emptied, since showMoves() needs those rows to take their effects
    // off.
    motion_->stop();
    moving_ = false;
    showMoves();
    // Live rows that can follow their sessions stay; the layout lets go of them before it clears.
    std::map<std::string, QWidget*> kept;
    if (rowUpdate_)
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rowIds_[i] != kFinishedRowId) {
                kept[rowIds_[i]] = rows_[i];
                // Taking a widget out of the layout does not delete it, so clearLayout() below no
                // longer reaches this row.
                layout_->removeWidget(rows_[i]);
            }
    clearLayout(layout_);
    rows_.clear();
    rowIds_.clear();
    // The link was deleted with the layout's other widgets, so the pointer must not outlive it.
    showMore_ = nullptr;
    // Splits the sessions into live rows, those for the finished card, and a hidden rest that the
    // link at the bottom speaks of.
    const auto plan = AgentsListPlan::make(sessions_, IslandWidgetProps::showsOnlyWaitingSessions(this), showsAll_);
    const auto addRow = [this](QWidget* row, const std::string& id) {
        layout_->addWidget(row);
        // At once rather than on the layout's queued show, so the new places are known now.
        row->show();
        rows_.push_back(row);
        rowIds_.push_back(id);
    };
    // With thousands of sessions shown, building every row would hold the main thread for
    // seconds: inside a scroll, the first live rows are built now and the rest as the scroll nears
    // them.
    QScrollArea* scroll = nullptr;
    // Looks upward for the nearest scroll area around the list. Without one there is no scrolling
    // to wait for, and every live row is built at once.
    for (QWidget* up = parentWidget(); up && !scroll; up = up->parentWidget()) scroll = qobject_cast<QScrollArea*>(up);
    constexpr std::size_t kRowsAtOnce = 24;
    unbuilt_.clear();
    for (const auto& session : plan.live) {
        // With 100 live sessions inside a scroll, 24 rows are built here and 76 sessions wait in
        // `unbuilt_`, in their order.
        if (scroll && rows_.size() >= kRowsAtOnce) {
            unbuilt_.push_back(session);
            continue;
        }
        const auto found = kept.find(session.id);
        // The update function answers whether the old row can show the session. If not, the row
        // stays in `kept` for removal and a new one is built. `kept` has entries only when an
        // update function is set, so the call is never made on an empty one.
        if (found != kept.end() && rowUpdate_(found->second, session)) {
            addRow(found->second, session.id);
            kept.erase(found);
            continue;
        }
        addRow((builder_ ? builder_ : plainSessionRow)(session, this), session.id);
    }
    // What is left belongs to sessions that are gone, not built yet or not updatable. These rows
    // are out of the layout, so they have to be removed by hand.
    for (auto& [id, row] : kept) {
        row->hide();
        row->deleteLater();
    }
    // Every finished session goes into one card, which moves as one row.
    if (!plan.finished.empty())
        addRow(finishedBuilder_ ? finishedBuilder_(plan.finished, this) : finishedColumn(plan.finished, this),
               kFinishedRowId);
    // Connected only once for each scroll bar, however often the list is rebuilt. The range counts
    // as well as the value, since a resize can bring the end near without any scrolling.
    if (scroll && !unbuilt_.empty() && watchedScroll_ != scroll->verticalScrollBar()) {
        watchedScroll_ = scroll->verticalScrollBar();
        connect(watchedScroll_, &QScrollBar::valueChanged, this, &AgentSessionsList::buildNearRows);
        connect(watchedScroll_, &QScrollBar::rangeChanged, this, &AgentSessionsList::buildNearRows);
    }
    if (const auto more = AgentsListPlan::showMore(plan.hidden, showsAll_)) {
        showMore_ = new ListLink(qs(more->first), more->second, this);
        connect(showMore_, &QAbstractButton::clicked, this, [this] {
            showsAll_ = !showsAll_;
            // Queued, because the rebuild deletes the link whose click is running.
            QMetaObject::invokeMethod(
                this, [this] { rebuild(isVisible()); }, Qt::QueuedConnection);
        });
        layout_->addWidget(showMore_, 0, Qt::AlignHCenter);
    }
    suggestionProblem_ = nullptr;
    if (!IslandWidgetProps::showsOnlyWaitingSessions(this)) {
        const auto suggestion = suggestions_.suggestion ? suggestions_.suggestion() : std::nullopt;
        if (suggestion && suggestions_.card) {
            // Keeps its own copy of the suggestion, so the one shown on the card is declined even
            // when the source has moved on. Declining also drops an error left from an earlier
            // accept.
            auto decline = [this, suggestion = *suggestion] {
                if (suggestions_.decline) suggestions_.decline(suggestion);
                suggestionError_.reset();
                QMetaObject::invokeMethod(
                    this, [this] { rebuild(); }, Qt::QueuedConnection);
            };
            if (QWidget* card = suggestions_.card(
                    *suggestion, [this](const RuleCandidate& c, bool project) { acceptSuggestion(c, project); },
                    decline, this))
                layout_->addWidget(card);
        }
        // Stands apart from the card, so the error still shows when there is no suggestion any
        // more.
        if (suggestionError_) {
            suggestionProblem_ = new ProblemCard(
                {.icon = "exclamationmark.circle", .sentence = *suggestionError_, .tone = ProblemCard::Tone::stopped},
                this);
            layout_->addWidget(suggestionProblem_);
        }
    }
    // Everything shows at once, so the list's new height is known now.
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* widget = layout_->itemAt(i)->widget()) widget->show();
    // Comes last, since startMoves() reads the new rows and their heights.
    if (moves) startMoves(before, std::move(leavingNow));
    updateGeometry();
}

// Builds the next waiting rows when the scroll comes within one page of its end. With a maximum of
// 1000 and a page of 300, nothing happens before the value reaches 700.
void AgentSessionsList::buildNearRows() {
    if (unbuilt_.empty() || !watchedScroll_) return;
    if (watchedScroll_->value() < watchedScroll_->maximum() - watchedScroll_->pageStep()) return;
    constexpr std::size_t kRowsPerStep = 12;
    const std::size_t count = std::min(kRowsPerStep, unbuilt_.size());
    // Live rows end where the finished sessions' card begins.
    std::size_t at = rows_.size();
    // With 24 live rows and the finished card there are 25 entries, so new rows go in at 24,
    // before the card.
    if (!rowIds_.empty() && rowIds_.back() == kFinishedRowId) --at;
    for (std::size_t i = 0; i < count; ++i, ++at) {
        const AgentSession& session = unbuilt_[i];
        QWidget* row = (builder_ ? builder_ : plainSessionRow)(session, this);
        // `at` serves the layout and both vectors alike: a rebuild puts the rows into the layout
        // first, so their indices agree. All three have to be changed together.
        layout_->insertWidget(static_cast<int>(at), row);
        row->show();
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), row);
        rowIds_.insert(rowIds_.begin() + static_cast<std::ptrdiff_t>(at), session.id);
    }
    unbuilt_.erase(unbuilt_.begin(), unbuilt_.begin() + static_cast<std::ptrdiff_t>(count));
    // The taller list can change the scroll's range, which calls this again while the end is still
    // near.
    updateGeometry();
}

// --- Empty card

AgentsEmptyCard::AgentsEmptyCard(const std::string& line, std::function<void()> onStart, QWidget* parent)
    : QWidget(parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* mascot = new MascotView(MascotExpression::happy, MascotMotion::breathing, content);
    mascot->setTint(Theme::done());
    mascot->setFixedSize(30, 30);
    row->addWidget(mascot, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TextLabel(qs(l10n::tr("No agents running")), Theme::scaledFont(13, QFont::DemiBold),
                                   TextTone::primary, false, content));
    texts->addWidget(new TextLabel(qs(line), Theme::scaledFont(11.5), TextTone::secondary, true, content));
    // The stretch gives the texts all spare width and so pushes the button to the right edge.
    row->addLayout(texts, 1);
    row->addSpacing(8);
    start_ = new StartButton(content);
    connect(start_, &QAbstractButton::clicked, this, [onStart = std::move(onStart)] {
        if (onStart) onStart();
    });
    row->addWidget(start_, 0, Qt::AlignVCenter);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new HomeCardBackground(content, this));
}

// --- Unconnected card

AgentsUnwiredCard::AgentsUnwiredCard(AgentsWidgetModel& agents, QWidget* parent) : QWidget(parent) {
    // Read once: the explanation and the button's label both follow from these names, and the card
    // does not update itself. A later state needs a new card.
    const auto names = agents.unwiredAgentNames();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);

    auto* plate = new NeedsPlate(this);
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(new SymbolMark("point.3.connected.trianglepath.dotted", 16, Theme::needs(), plate), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TextLabel(qs(l10n::tr("No coding agent is connected yet")),
                                   Theme::scaledFont(12.5, QFont::DemiBold), TextTone::primary, false, plate));
    texts->addWidget(
        new TextLabel(qs(unwiredExplanation(names)), Theme::scaledFont(11.5), TextTone::secondary, true, plate));
    row->addLayout(texts, 1);
    row->addSpacing(4);
    PlainButton::Look look;
    look.font = Theme::scaledFont(12, QFont::DemiBold);
    look.tint = QColor::fromRgbF(0.14f, 0.09f, 0.01f);
    look.fill = Theme::needs();
    look.radius = 7;
    look.horizontalPadding = 12;
    look.height = 27;
    connect_ = new PlainButton(qs(unwiredConnectLabel(names)), look, plate);
    connect_->setAccessibleName(connect_->text());
    // The model is the context, so the connection ends with it as well as with the button.
    connect(connect_, &QAbstractButton::clicked, &agents, [&agents] { agents.installHooks(); });
    row->addWidget(connect_, 0, Qt::AlignVCenter);
    column->addWidget(plate);

    // A failed installation stays on show with a button that runs the same installation again.
    if (const auto error = agents.installError()) {
        column->addWidget(new ProblemCard({.icon = "exclamationmark.circle",
                                           .sentence = *error,
                                           .tone = ProblemCard::Tone::stopped,
                                           .button = l10n::tr("Try again"),
                                           .action = [&agents] { agents.installHooks(); }},
                                          this));
    }

    auto* note = new QHBoxLayout;
    note->setContentsMargins(2, 0, 2, 0);
    note->setSpacing(6);
    note->addWidget(new SymbolMark("info.circle", 9, Theme::textTertiary(ColorScheme::dark), this), 0, Qt::AlignTop);
    note->addWidget(
        new TextLabel(qs(l10n::tr("Don't use coding agents? Switch them off in Settings and this tab goes away.")),
                      Theme::scaledFont(10.5), TextTone::tertiary, true, this),
        1);
    column->addLayout(note);
}

// --- Empty state

AgentsEmptyState::AgentsEmptyState(const AgentsConnection& connection, AgentsWidgetModel& agents,
                                   std::function<void()> onStart, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const auto& link : connection.blocked) {
        // Copied for the action, which can run long after `connection` has gone: the section
        // passes in a temporary.
        const std::string path = link.settingsPath;
        column->addWidget(new ProblemCard({.icon = "exclamationmark.triangle",
                                           .sentence = AgentsConnection::blockedSentence(link),
                                           .tone = ProblemCard::Tone::needs,
                                           .button = l10n::tr("Show the file"),
                                           .action = [path] { FileReveal::reveal(path); }},
                                          this));
    }
    // When neither case holds, the cards for blocked settings files above are all there is to see.
    if (connection.isNothingConnected())
        column->addWidget(new AgentsUnwiredCard(agents, this));
    else if (!connection.connected.empty())
        column->addWidget(new AgentsEmptyCard(connection.emptyLine(), std::move(onStart), this));
}

// --- Section

AgentSessionsSectionView::AgentSessionsSectionView(AgentsSectionSources sources, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // The line sits in a row of its own, so hiding the row takes its margins and the layout's
    // spacing away with it.
    usageRow_ = new QWidget(this);
    auto* usageRow = new QHBoxLayout(usageRow_);
    usageRow->setContentsMargins(12, 0, 12, 0);
    usageLine_ = new UsageLineView(usageRow_);
    usageRow->addWidget(usageLine_);
    usageRow->addStretch(1);
    layout_->addWidget(usageRow_);
    if (sources_.usage)
        connect(usageLine_, &UsageLineView::openTerminalRequested, this, [this] {
            if (sources_.startClaudeSession) sources_.startClaudeSession();
        });
    if (sources_.agents) {
        // The model tells each field apart; one redraw follows a burst of them.
        connect(sources_.agents, &AgentsWidgetModel::changed, this, [this] {
            // However many changes arrive before the event loop runs again, one queued refresh
            // answers them all.
            if (refreshQueued_) return;
            refreshQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the refresh, so a change raised during it queues another one
                    // and is not lost.
                    refreshQueued_ = false;
                    refresh();
                },
                Qt::QueuedConnection);
        });
    }
    refresh();
}

UsageLineView* AgentSessionsSectionView::usageLine() const {
    // Asks whether the row would show within this section, which gives the right answer even while
    // the section itself is off screen. A hidden row gives null.
    return usageRow_->isVisibleTo(this) ? usageLine_ : nullptr;
}

void AgentSessionsSectionView::showEvent(QShowEvent*) {
    // The connection can change while the section is out of sight, so it is asked again each time
    // the section appears.
    if (sources_.agents) sources_.agents->refreshConnection();
    // Waiting-only is inherited from where the section stands, known once it is on screen.
    refreshUsage();
}

namespace {

bool somethingWaitsIn(const std::vector<AgentSession>& sessions) {
    return std::any_of(sessions.begin(), sessions.end(),
                       [](const AgentSession& session) { return wantsAttention(session.status); });
}

}  // namespace

void AgentSessionsSectionView::refreshUsage() {
    // Called on every change of the sessions: the waiting question is answered without a copy.
    if (sources_.somethingWaits) {
        showUsage(sources_.somethingWaits());
        return;
    }
    // Without the direct question the sessions are fetched and searched; without any source
    // nothing waits.
    showUsage(somethingWaitsIn(sources_.sessions ? sources_.sessions() : std::vector<AgentSession>{}));
}

// Decides on the usage line and on the card for stopped usage, each by itself: the card does not
// depend on whether the line is wanted.
void AgentSessionsSectionView::showUsage(bool somethingWaits) {
    AgentsWidgetModel* agents = sources_.agents;
    const bool wanted = agents && agents->wantsUsage && agents->wantsUsage();
    const bool onlyWaiting = IslandWidgetProps::showsOnlyWaitingSessions(this);
    const bool showsLine = !onlyWaiting && UsageReadout::showsLine(wanted, somethingWaits);
    // An empty value clears a reading shown before, which in turn hides the row below.
    usageLine_->setUsage(showsLine && sources_.usage ? sources_.usage() : std::nullopt);
    // A reading too old to trust draws nothing, and then takes no room either.
    usageRow_->setVisible(!usageLine_->pieces().empty());

    const bool stopped = agents && agents->usageStopped();
    // Created once when usage stops and kept until it runs again, so repeated refreshes neither
    // stack cards nor replace one that is being clicked.
    if (stopped && !stopped_) {
        stopped_ = new ProblemCard({.icon = "gauge.with.dots.needle.33percent",
                                    .sentence = UsageReadout::stoppedSentence(),
                                    .tone = ProblemCard::Tone::needs,
                                    .button = UsageReadout::restoreButton(),
                                    .action =
                                        [agents = QPointer<AgentsWidgetModel>(agents)] {
                                            // The pointer turns null when the model is deleted,
                                            // and a click after that does nothing.
                                            if (!agents) return;
                                            if (agents->usage) agents->usage->sync(true);
                                            agents->refreshConnection();
                                        }},
                                   this);
        // Index 1 is right after the usage row, which holds index 0 even while hidden, and before
        // the body.
        layout_->insertWidget(1, stopped_);
    } else if (!stopped && stopped_) {
        layout_->removeWidget(stopped_);
        stopped_->hide();
        stopped_->deleteLater();
        stopped_ = nullptr;
    }
    updateGeometry();
}

// Brings the usage line up to date first and then the body. An existing list is handed the new
// sessions, because only the same list knows where its rows stood and can move them. An empty
// state is built anew each time, so it follows the connection.
void AgentSessionsSectionView::refresh() {
    auto sessions = sources_.sessions ? sources_.sessions() : std::vector<AgentSession>{};
    showUsage(somethingWaitsIn(sessions));
    if (!sessions.empty() && list_) {
        list_->setSessions(std::move(sessions));
        return;
    }
    if (body_) {
        layout_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = nullptr;
    // The list is also the body that was just removed, so both pointers are cleared together.
    list_ = nullptr;
    if (!sessions.empty()) {
        list_ = new AgentSessionsList(std::move(sessions), sources_.rows, this);
        if (sources_.finishedCard) list_->setFinishedCard(sources_.finishedCard);
        if (sources_.updateRow) list_->setRowUpdate(sources_.updateRow);
        // Given last and rebuilding the list, so that rebuild already has the finished card and
        // the row update to work with.
        list_->setSuggestions(sources_.suggestions);
        body_ = list_;
    } else if (sources_.agents) {
        body_ =
            new AgentsEmptyState(sources_.agents->connection(), *sources_.agents, sources_.startClaudeSession, this);
    } else {
        // With neither sessions nor a model there is nothing to say, and the section keeps no
        // body.
        return;
    }
    // Appended at the end, below the usage row and, when there is one, the card for stopped usage.
    layout_->addWidget(body_);
}

}  // namespace corvane

#include "moc_AgentsViews.cpp"
