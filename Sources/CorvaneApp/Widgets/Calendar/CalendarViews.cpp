/*
 * Draws the calendar section and keeps it in step with a CalendarWidgetModel. CalendarSectionView
 * reduces the model to one state on its changed signal and shows one body for it, with the week
 * strip above unless access is the matter. An agenda body splits the events into painted all-day
 * chips and rows for timed events. Clicks go back to the model as join, openInCalendar, select or
 * performRemedy, and a changed signal is what brings the section and the strip up to date. Much is
 * painted by hand, so the numbers that size a part and those that paint it have to agree.
 */
#include "CorvaneApp/Widgets/Calendar/CalendarViews.hpp"

#include <QAbstractButton>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Calendar/CalendarDayAgenda.hpp"
#include "CallDetection/MeetingLinks.hpp"
#include "CorvaneApp/Feel/ScrollEndTick.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// An event without a colour of its own takes the tertiary text colour. The three channels go
// straight to fromRgbF, which expects values from 0 to 1.
QColor eventColour(const std::optional<CalendarColor>& colour, const QWidget* view) {
    if (!colour) return Theme::textTertiary(view);
    return QColor::fromRgbF(float(colour->red), float(colour->green), float(colour->blue));
}

// Follows the text scale up to 1.25 and stops there: a scale of 1.5 still gives 1.25. The chip
// strip uses it, so its height of 22 grows to 27.5 at most and its title limit of 120 to 150.
double cappedScale() { return std::min(Theme::textScale(), 1.25); }

QFontMetricsF fontMeasure(const QFont& font) { return QFontMetricsF(font); }

// The card look shared by the agenda and the skeleton: radius 12, row fill, a 1-point inner line.
void paintCard(QPainter& painter, const QWidget* view) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(view->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::rowStroke(view), 1));
    painter.setBrush(Theme::rowFill(view));
    painter.drawRoundedRect(box, 12, 12);
}

// With a line, the shape is drawn half a unit inside the box, so that a pen 1 wide stays within it
// instead of being cut at the widget's edge. A box 20 high then gives a shape 19 high with a
// radius of 9.5. The painter's pen and brush are left changed, so callers set their own before
// drawing on.
void paintCapsule(QPainter& painter, const QRectF& box, const QColor& fill, std::optional<QColor> line = {}) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(line ? QPen(*line, 1) : Qt::NoPen);
    const QRectF shape = line ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box;
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
}

// A button drawn by its owner; the whole rectangle takes the click and shows the pointing hand.
class DrawnButton final : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, bool hovered)>;
    DrawnButton(QSize size, Painter painter, QWidget* parent) : QAbstractButton(parent), painter_(std::move(painter)) {
        setFixedSize(size);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves, which keeps the hovered
        // flag that paintEvent takes from underMouse() current.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Called without a test, so a DrawnButton has to be given a painter that is not empty.
        painter_(painter, QRectF(rect()), underMouse());
    }

private:
    Painter painter_;
};

// A clickable area with a tooltip that runs an action on a single click. A button drawn by what
// lies under it, so that Tab reaches it with the island's ring, Return and Space press it and a
// screen reader finds a button it can press.
class ClickArea : public QAbstractButton {
public:
    ClickArea(std::function<void()> action, QWidget* parent) : QAbstractButton(parent), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (action_) action_();
        });
    }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is needed even though the
    // parent row has already painted the text below.
    void paintEvent(QPaintEvent*) override {}

private:
    std::function<void()> action_;
};

// The height of an event row's colour bar and the least height of the row. AgendaSkeleton writes
// the same 26 out in its own sums, so a change here does not reach the placeholders.
constexpr double kRowHeight = 26;

// The loading skeleton: two placeholder rows pulsing between two opacities.
class AgendaSkeleton final : public QWidget {
public:
    AgendaSkeleton(bool reduceMotion, QWidget* parent) : QWidget(parent) {
        // Margin, row, gap, row, margin: 78 in all. paintEvent places its two rows by the same
        // numbers.
        setFixedHeight(int(10 + 26 + 6 + 26 + 10));
        setAccessibleName(q(l10n::tr("Loading")));
        // With reduced motion no animation is made and pulse_ stays null, which opacity() reads as
        // 0, so the skeleton stands still at 0.34.
        if (!reduceMotion) {
            pulse_ = new MotionAnimation(0, this);
            connect(pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });
            pulse_->animateTo(1, MotionEffect::pulse());
        }
    }
    // Runs from 0.34 at pulse value 0 to 0.18 at value 1; halfway it is 0.26.
    double opacity() const { return 0.34 + (0.18 - 0.34) * (pulse_ ? pulse_->value() : 0); }
    // The section sums its parts' hints; a fixed height alone leaves the hint empty.
    QSize sizeHint() const override { return {0, minimumHeight()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintCard(painter, this);
        painter.setOpacity(opacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::textTertiary(this));
        // The rows start at 10 and 42. The two text bars, 9 and 8 high with 4 between them, make a
        // block of 21, which is centred in the 26 of the row: in the first row the bars start at
        // 12.5 and 25.5.
        for (int row = 0; row < 2; ++row) {
            const double top = 10 + row * (26 + 6);
            painter.drawRoundedRect(QRectF(10, top, 3, 26), 1.5, 1.5);
            painter.drawRoundedRect(QRectF(10 + 3 + 8, top + (26 - 21) / 2.0, 116, 9), 3, 3);
            painter.drawRoundedRect(QRectF(10 + 3 + 8, top + (26 - 21) / 2.0 + 13, 68, 8), 3, 3);
        }
    }

private:
    MotionAnimation* pulse_ = nullptr;
};

// A one-line note with the calendar glyph.
class EmptyNote final : public QWidget {
public:
    EmptyNote(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setAccessibleName(text_);
        // At least 14, so the glyph of 10 keeps some room with a small font; a taller line of text
        // raises it. The font is the one paintEvent uses.
        setFixedHeight(int(std::ceil(std::max(14.0, fontMeasure(Theme::scaledFont(11)).height()))));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double mid = height() / 2.0;
        drawSymbol(painter, "calendar", QRectF(4, mid - 5, 10, 10), Theme::textTertiary(this));
        painter.setFont(Theme::scaledFont(11));
        painter.setPen(Theme::textSecondary(this));
        painter.drawText(QRectF(4 + 10 + 6, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }

private:
    QString text_;
};

}  // namespace

// ---- Event row -------------------------------------------------------------------------------

EventRowView::EventRowView(CalendarWidgetModel& model, CalendarEvent event, std::optional<Date> day, QWidget* parent)
    : QWidget(parent), model_(model), event_(std::move(event)), day_(day) {
    // The callbacks below hold a guarded pointer and not this, so a call that comes after the row
    // is gone does nothing. CalendarSectionView and TimedAgendaView replace rows freely, which
    // makes that a normal case.
    QPointer<EventRowView> self(this);
    text_ = new ClickArea(
        [self] {
            if (self) self->model_.openInCalendar(self->event_);
        },
        this);
    // Where nothing here can open the event, the row says so instead of offering it.
    const bool opens = model_.canOpenInCalendar(event_);
    text_->setToolTip(q(opens ? l10n::tr("Open in Calendar") : CalendarWidgetModel::nowhereToOpen()));
    text_->setAccessibleDescription(q(opens ? l10n::tr("Opens in Calendar") : CalendarWidgetModel::nowhereToOpen()));
    // Decided once, while the row is built. A row without a joinable call keeps join_ null, and
    // the other methods test for that. A changed event gets a new row from
    // TimedAgendaView::rebuild instead of a change to this one.
    if (event_.meeting && CalendarWidgetModel::isJoinable(event_)) {
        const QString title = q(MeetingLinks::buttonTitle(*event_.meeting));
        const QFont font = Theme::scaledFont(11, QFont::Bold);
        // Measured with the same font that the painter below captures: 11 free on the left and
        // right of the title, 4 above and below it. A title 48 wide gives a button 70 wide.
        const QSize size(int(std::ceil(fontMeasure(font).horizontalAdvance(title) + 22)),
                         int(std::ceil(fontMeasure(font).height() + 8)));
        join_ = new DrawnButton(
            size,
            [self, title, font](QPainter& painter, const QRectF& box, bool) {
                if (!self) return;
                // Asked at paint time and not captured, so the button changes its look as the
                // start draws near, without being rebuilt.
                const bool soon = self->isSoon();
                paintCapsule(painter, box, soon ? Theme::needs() : QColor::fromRgbF(1, 1, 1, 0.10f));
                painter.setFont(font);
                painter.setPen(soon ? QColor::fromRgbF(0.1f, 0.08f, 0) : Theme::textPrimary(self));
                painter.drawText(box, Qt::AlignCenter, title);
            },
            this);
        join_->setText(title);
        join_->setAccessibleName(title);
        join_->setAccessibleDescription(q(MeetingLinks::joinDescription(*event_.meeting)));
        join_->setToolTip(q(MeetingLinks::joinDescription(*event_.meeting)));
        connect(join_, &QAbstractButton::clicked, this, [self] {
            if (self) self->model_.join(self->event_);
        });
    }
    // Whether the event is past or soon, and the wording of its time line, depend on the model's
    // clock and can change with no signal from the model. So the row looks again every 30 seconds.
    clock_.setInterval(30 * 1000);
    connect(&clock_, &QTimer::timeout, this, &EventRowView::tick);
    clock_.start();
    // Runs once right away because the accessible name is set nowhere else; without it a screen
    // reader would find no name until the first timeout.
    tick();
}

void EventRowView::tick() {
    text_->setAccessibleName(q(event_.title) + QStringLiteral(", ") + timeLine());
    update();
    if (join_) join_->update();
}

QString EventRowView::timeLine() const {
    return q(CalendarRules::timeLine(event_, day_, model_.now(), model_.dayCalendar()));
}

bool EventRowView::isPast() const {
    return CalendarDayAgenda::isPast({event_.start, event_.end, event_.isAllDay}, day_, model_.now(),
                                     model_.dayCalendar());
}

bool EventRowView::isSoon() const { return CalendarRules::isSoon(event_, model_.now()); }

// The tallest of three wins: the bar's 26, the two text lines with 1 between them, and the join
// button. Lines of 15 and 12 give 28, so a button 22 high changes nothing, while one 32 high sets
// the row to 32. The width of 300 is a nominal wish.
QSize EventRowView::sizeHint() const {
    const double text = fontMeasure(Theme::scaledFont(12, QFont::DemiBold)).height() + 1 +
                        fontMeasure(Theme::scaledFont(10, QFont::Medium)).height();
    return {300, int(std::ceil(std::max({kRowHeight, text, join_ ? double(join_->height()) : 0.0})))};
}

// Places the click area between the bar (3 wide, then a gap of 8) and the button (after a gap of
// 6). At width 300 with a button of 70, the text runs from 11 to 224. paintEvent reads this
// geometry back, so what is painted and what can be clicked stay the same area. A row too narrow
// for both gets a text width of 0, never a negative one.
void EventRowView::resizeEvent(QResizeEvent*) {
    const int joinWidth = join_ ? join_->width() : 0;
    const int textLeft = 3 + 8;
    const int textRight = join_ ? width() - joinWidth - 6 : width();
    text_->setGeometry(textLeft, 0, std::max(0, textRight - textLeft), height());
    if (join_) join_->move(width() - joinWidth, (height() - join_->height()) / 2);
}

void EventRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = isPast() ? 0.45 : 1.0;
    painter.setOpacity(opacity);
    if (join_) join_->setWindowOpacity(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(eventColour(event_.color, this));
    painter.drawRoundedRect(QRectF(0, (height() - kRowHeight) / 2, 3, kRowHeight), 1.5, 1.5);
    const QRectF text = text_->geometry();
    const QFont titleFont = Theme::scaledFont(12, QFont::DemiBold);
    const QFont timeFont = Theme::scaledFont(10, QFont::Medium);
    const double titleHeight = fontMeasure(titleFont).height();
    const double timeHeight = fontMeasure(timeFont).height();
    // Centres the two lines and the 1 between them as one block. With lines of 15 and 12 in a row
    // 32 high, the title starts at 2 and the time at 18.
    const double top = (height() - titleHeight - 1 - timeHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary(this));
    // Long titles are cut with an ellipsis at the width left by the button; the time line below is
    // drawn as it is.
    painter.drawText(QRectF(text.left(), top, text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMeasure(titleFont).elidedText(q(event_.title), Qt::ElideRight, text.width()));
    painter.setFont(timeFont);
    painter.setPen(isSoon() ? Theme::needs() : Theme::textSecondary(this));
    painter.drawText(QRectF(text.left(), top + titleHeight + 1, text.width(), timeHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, timeLine());
}

// ---- Timed agenda ----------------------------------------------------------------------------

TimedAgendaView::TimedAgendaView(CalendarWidgetModel& model, CalendarViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
}

// The comparisons come first because the members are overwritten right after. A new day folds the
// earlier events away again, while a new list for the same day leaves the fold as the user set it.
// The rows are rebuilt on each call, but the fold point is worked out anew just for a first,
// changed or moved list, so the same list handed in again does not move it as time passes.
void TimedAgendaView::setEvents(std::vector<CalendarEvent> events, std::optional<Date> day) {
    const bool first = !shown_;
    const bool newDay = day != day_;
    const bool newList = events != events_;
    shown_ = true;
    events_ = std::move(events);
    day_ = day;
    if (newDay && !first) showsEarlier_ = false;
    if (first || newDay || newList) recompute();
    rebuild();
}

// Copies the events in their order, because the index that comes back is used as the number of
// leading entries of events_ to fold. An index of 2 in a list of five folds the first two.
void TimedAgendaView::recompute() {
    std::vector<CalendarDayAgenda::Event> list;
    for (const auto& event : events_) list.push_back({event.start, event.end, event.isAllDay});
    earlier_ = static_cast<long long>(CalendarDayAgenda::focusIndex(list, day_, model_.now(), model_.dayCalendar()));
}

// Reads the layout and not the child widgets: rows that rebuild() has taken out may still exist
// until the event loop deletes them, and they are not counted here. The cast leaves out the fold
// button.
std::vector<EventRowView*> TimedAgendaView::rows() const {
    std::vector<EventRowView*> out;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* row = qobject_cast<EventRowView*>(column_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

void TimedAgendaView::rebuild() {
    // takeAt hands over the layout item but not the widget in it, so the two are disposed of
    // separately. The widget goes by deleteLater, since one of its own events may still be
    // running.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The button it pointed to has just been given up for deletion. It stays null when there is
    // nothing to fold.
    toggle_ = nullptr;
    if (earlier_ >= 1) {
        const bool shown = showsEarlier_;
        const long long count = earlier_;
        const QString text = q(CalendarRules::earlierText(count, shown));
        QPointer<TimedAgendaView> self(this);
        const QFont font = Theme::scaledFont(10, QFont::Medium);
        auto* toggle = new DrawnButton(
            QSize(10, int(std::ceil(fontMeasure(font).height()))),
            [self, shown, text, font](QPainter& painter, const QRectF& box, bool) {
                if (!self) return;
                const QColor ink = Theme::textTertiary(self);
                drawSymbol(painter, shown ? "chevron.down" : "chevron.up", QRectF(0, box.center().y() - 4, 8, 8), ink);
                painter.setFont(font);
                painter.setPen(ink);
                painter.drawText(box.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            },
            this);
        toggle->setMinimumWidth(0);
        toggle->setMaximumWidth(QWIDGETSIZE_MAX);
        toggle->setText(text);
        toggle->setAccessibleName(q(CalendarRules::earlierAccessibility(count, shown)));
        connect(toggle, &QAbstractButton::clicked, this, [self] {
            if (!self) return;
            self->showsEarlier_ = !self->showsEarlier_;
            // rebuild() replaces the very button whose click is being handled, so it is queued to
            // run after the handler has returned. The inner check covers a view that goes away in
            // between.
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->rebuild();
                },
                Qt::QueuedConnection);
        });
        column_->addWidget(toggle);
        toggle->show();
        toggle_ = toggle;
    }
    // With five events and a fold point of 2, the closed fold skips two and shows three rows; the
    // open one shows five. The button is there in both cases.
    const size_t skip = (earlier_ > 0 && !showsEarlier_) ? size_t(earlier_) : 0;
    for (size_t i = skip; i < events_.size(); ++i) {
        auto* row = new EventRowView(model_, events_[i], day_, this);
        column_->addWidget(row);
        row->show();
    }
    // Tells the layouts above that the height has changed, which is how a fold that opens reaches
    // CalendarSectionView::event.
    updateGeometry();
}

// ---- All-day strip ---------------------------------------------------------------------------

namespace {

// One widget paints the whole row of chips and finds the chip under the pointer by its rectangles.
// chips_ is filled once, from the constructor, with one entry per event in the same order, so an
// index is good for both lists. A change to events_ after that would break the match.
class ChipRow final : public QWidget {
public:
    ChipRow(CalendarWidgetModel& model, std::vector<CalendarEvent> events, QWidget* parent)
        : QWidget(parent), model_(model), events_(std::move(events)) {
        setMouseTracking(true);
        layoutChips();
    }

    // The two parts touch and share top and height, so their union is the whole capsule. join is
    // set just for events that can be joined.
    struct Chip {
        QRectF title;
        std::optional<QRectF> join;
    };
    const std::vector<Chip>& chips() const { return chips_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = Theme::scaledFont(10, QFont::DemiBold);
        for (size_t i = 0; i < chips_.size(); ++i) {
            const auto& chip = chips_[i];
            const QRectF whole = chip.join ? chip.title.united(*chip.join) : chip.title;
            paintCapsule(painter, whole, QColor::fromRgbF(1, 1, 1, 0.08f), QColor::fromRgbF(1, 1, 1, 0.12f));
            painter.setPen(Qt::NoPen);
            painter.setBrush(eventColour(events_[i].color, this));
            painter.drawEllipse(QRectF(chip.title.left() + 7, chip.title.center().y() - 2.5, 5, 5));
            painter.setFont(font);
            painter.setPen(Theme::textSecondary(this));
            // Takes off the same paddings that layoutChips adds: 16 before the title and 3 or 7
            // after it. If the two differed, titles that fit would be cut or would run past the
            // capsule.
            const QRectF text(chip.title.left() + 7 + 5 + 4, chip.title.top(),
                              chip.title.width() - 7 - 5 - 4 - (chip.join ? 3 : 7), chip.title.height());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMeasure(font).elidedText(q(events_[i].title), Qt::ElideRight, text.width()));
            if (chip.join) {
                // Undoes the paddings of the join part, 1 on the left and 7 on the right, which
                // leaves exactly the glyph's width of 8 times the text scale.
                const QRectF glyph = chip.join->adjusted(1, 0, -7, 0);
                drawSymbol(painter, "video.fill",
                           QRectF(glyph.left(), glyph.center().y() - 4 * Theme::textScale(), 8 * Theme::textScale(),
                                  8 * Theme::textScale()),
                           Theme::textPrimary(this));
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPointF at = event->position();
        for (size_t i = 0; i < chips_.size(); ++i) {
            // Join is tested first. The parts meet at a shared edge and QRectF::contains counts
            // edges as inside, so a click right on it joins the call.
            if (chips_[i].join && chips_[i].join->contains(at)) return model_.join(events_[i]);
            if (chips_[i].title.contains(at)) return model_.openInCalendar(events_[i]);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        bool over = false;
        for (const auto& chip : chips_)
            over =
                over || chip.title.contains(event->position()) || (chip.join && chip.join->contains(event->position()));
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    bool event(QEvent* event) override {
        // The chips are not widgets and cannot carry tooltips of their own, so the row picks the
        // text by position. Between two chips the old tip is hidden, and the event still counts as
        // handled.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            for (size_t i = 0; i < chips_.size(); ++i) {
                if (chips_[i].join && chips_[i].join->contains(help->pos()) && events_[i].meeting) {
                    QToolTip::showText(help->globalPos(), q(MeetingLinks::joinDescription(*events_[i].meeting)), this);
                    return true;
                }
                if (chips_[i].title.contains(help->pos())) {
                    const std::string tip = model_.canOpenInCalendar(events_[i]) ? l10n::tr("Open in Calendar")
                                                                                 : CalendarWidgetModel::nowhereToOpen();
                    QToolTip::showText(help->globalPos(), q(tip), this);
                    return true;
                }
            }
            QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    // Lays the chips out from left to right, starting at 1 and leaving 5 between them. At scale 1,
    // a joinable event with a title 50 wide gets a title part from 1 to 70 (16 + 50 + 3) and a
    // join part from 70 to 86, and the next chip would start at 91. If it is the last, the row is
    // 87 wide, with 1 free at each end.
    void layoutChips() {
        const QFont font = Theme::scaledFont(10, QFont::DemiBold);
        const double height = 22 * cappedScale();
        const double lineHeight = fontMeasure(font).height() + 6;
        // The row's height follows the capped scale and the chip's height follows the font; the
        // chip is centred in the row.
        const double top = (height - lineHeight) / 2;
        double x = 1;
        QStringList labels;
        for (const auto& event : events_) {
            const bool joinable = CalendarWidgetModel::isJoinable(event);
            // Long titles are held to 120 at scale 1. paintEvent then cuts the text with an
            // ellipsis to fit the part.
            const double textWidth = std::min(fontMeasure(font).horizontalAdvance(q(event.title)), 120 * cappedScale());
            Chip chip;
            chip.title = QRectF(x, top, 7 + 5 + 4 + std::ceil(textWidth) + (joinable ? 3 : 7), lineHeight);
            x = chip.title.right();
            if (joinable) {
                chip.join = QRectF(x, top, 1 + 8 * Theme::textScale() + 7, lineHeight);
                x = chip.join->right();
            }
            chips_.push_back(chip);
            labels << AllDayStripView::accessibilityLabel(event);
            x += 5;
        }
        setAccessibleName(labels.join(QStringLiteral("; ")));
        // Takes back the gap after the last chip and adds the free unit at the end. With no events
        // the sum is -3, and the lower limit of 1 keeps the size valid.
        setFixedSize(int(std::ceil(std::max(1.0, x - 5 + 1))), int(std::ceil(height)));
    }

    CalendarWidgetModel& model_;
    std::vector<CalendarEvent> events_;
    std::vector<Chip> chips_;
};

void plainScroller(QScrollArea* area) {
    // No Tab stop of its own: it has no keys, no name and no ring, so Tab would seem lost on it.
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not remove them: they still hold the range and the position, and the
    // week strip scrolls by setting the value of the horizontal one.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content sets its own size, in layoutChips and in WeekStripView::layoutCells. If it were
    // resized to the viewport there would be nothing to scroll.
    area->setWidgetResizable(false);
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(QStringLiteral("background: transparent;"));
}

}  // namespace

// The row has its final size as soon as it is constructed, so the strip can take its height from
// it here. setWidget passes the row's ownership to the scroll area. Without moments the strip
// works the same, just without the tick at the end of its travel.
AllDayStripView::AllDayStripView(CalendarWidgetModel& model, std::vector<CalendarEvent> events, Moments* moments,
                                 QWidget* parent)
    : QScrollArea(parent) {
    plainScroller(this);
    auto* row = new ChipRow(model, std::move(events), this);
    setWidget(row);
    setFixedHeight(row->height());
    if (moments) new ScrollEndTick(this, Qt::Horizontal, *moments);
}

// Static because ChipRow has no widget per chip: it joins these labels into one accessible name
// for the whole row. The call is mentioned for an event that has a meeting, whether or not it is
// joinable.
QString AllDayStripView::accessibilityLabel(const CalendarEvent& event) {
    if (event.meeting) return q(l10n::tr("%@, all day, %@", {event.title, MeetingLinks::callSummary(*event.meeting)}));
    return q(l10n::tr("%@, all day", {event.title}));
}

// ---- Week strip ------------------------------------------------------------------------------

namespace {
constexpr double kCellGap = 2;
constexpr double kCellMinimum = 30;
constexpr double kHeaderGap = 4;
}  // namespace

// The row of day cells inside the strip's scroll area.
class WeekStripCells final : public QWidget {
public:
    // The parent is the strip's scroll area, so the strip has to create scroller_ before it
    // creates the cells.
    explicit WeekStripCells(WeekStripView& strip) : QWidget(strip.scroller_), strip_(strip) {
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    // A value below zero means that no glide is running, and the picked day's circle is then drawn
    // in its own cell.
    double circleX = -1;  // the picked-day circle's centre while it glides

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double cell = strip_.cellWidth();
        const auto& model = strip_.model_;
        const QFont letterFont = Theme::scaledFont(10, QFont::Medium);
        const double letterHeight = fontMeasure(letterFont).height();
        const std::optional<Date> picked = model.selectedDay();
        // The first of two passes: weekday letters, circles and event dots. The numbers wait for
        // the second pass, so that the gliding circle passes under them and never covers one.
        for (size_t i = 0; i < strip_.days_.size(); ++i) {
            const Date day = strip_.days_[i];
            const double left = double(i) * (cell + kCellGap);
            const bool isToday = day == strip_.today_;
            const bool isSelected = picked && *picked == day;
            const bool hasEvents = model.daysWithEvents().count(day) > 0;
            painter.setFont(letterFont);
            painter.setPen(isToday ? Theme::running() : Theme::textTertiary(this));
            painter.drawText(QRectF(left, 0, cell, letterHeight), Qt::AlignCenter,
                             q(days::formatted(day, "EEEEE", model.dayCalendar())));
            const QRectF number(left + (cell - 18) / 2, letterHeight + 2, 18, 18);
            // Today has a circle of its own colour unless it is also the picked day, whose circle
            // takes its place.
            if (!isSelected && isToday) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Theme::running());
                painter.drawEllipse(number);
            }
            // During a glide the picked day gets no circle here, or two would show until the
            // moving one arrives.
            if (isSelected && circleX < 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Theme::textPrimary(this));
                painter.drawEllipse(number);
            }
            if (hasEvents) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Theme::textTertiary(this));
                painter.drawEllipse(QRectF(left + cell / 2 - 1.5, number.bottom() + 2, 3, 3));
            }
        }
        if (circleX >= 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::textPrimary(this));
            // 9 is half of the circle's 18, so circleX is its centre. The vertical place equals
            // that of the number boxes.
            painter.drawEllipse(QRectF(circleX - 9, letterHeight + 2, 18, 18));
        }
        const QFont numberFont = Theme::scaledFont(11, QFont::Medium);
        for (size_t i = 0; i < strip_.days_.size(); ++i) {
            const Date day = strip_.days_[i];
            const double left = double(i) * (cell + kCellGap);
            const bool isToday = day == strip_.today_;
            const bool isSelected = picked && *picked == day;
            QFont font = numberFont;
            font.setWeight(isToday || isSelected ? QFont::Bold : QFont::Medium);
            painter.setFont(font);
            // Today's and the picked day's numbers take the ink meant to lie on a filled circle;
            // the others lie on the bare background.
            painter.setPen(isToday || isSelected ? Theme::pill() : Theme::textSecondary(this));
            painter.drawText(QRectF(left + (cell - 18) / 2, letterHeight + 2, 18, 18), Qt::AlignCenter,
                             q(days::formatted(day, "d", model.dayCalendar())));
        }
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const double step = strip_.cellWidth() + kCellGap;
            // With cells 40 wide the step is 42, so x = 100 gives 2.38 and cell 2. The gap after a
            // cell counts as that cell here, unlike for a click. The limit at 0 comes before the
            // cast, since a negative number has no valid size_t.
            const auto index = size_t(std::max(0.0, help->pos().x() / step));
            if (index < strip_.days_.size())
                QToolTip::showText(help->globalPos(),
                                   q(days::completeDate(strip_.days_[index], strip_.model_.dayCalendar())), this);
            return true;
        }
        return QWidget::event(event);
    }

private:
    WeekStripView& strip_;
};

WeekStripView::WeekStripView(CalendarWidgetModel& model, CalendarViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    // today_ and days_ come first because the cells and the layout read them. After them the order
    // is the scroll area, the cells within it, and then the event filters on both.
    today_ = days::startOfDay(model_.now(), model_.dayCalendar());
    days_ = CalendarRules::stripDays(today_, model_.dayCalendar());
    scroller_ = new QScrollArea(this);
    plainScroller(scroller_);
    cells_ = new WeekStripCells(*this);
    scroller_->setWidget(cells_);
    // The cells handle painting and tooltips themselves; presses, moves and releases are caught by
    // eventFilter, where the strip tells a click from a drag.
    cells_->installEventFilter(this);
    scroller_->viewport()->installEventFilter(this);
    if (services_.moments) new ScrollEndTick(scroller_, Qt::Horizontal, *services_.moments);
    glide_ = new MotionAnimation(0, this);
    connect(glide_, &QVariantAnimation::valueChanged, this, [this] {
        static_cast<WeekStripCells*>(cells_)->circleX = glide_->value();
        cells_->update();
    });
    // Ends the glide: the circle goes back to being drawn in the picked day's own cell.
    connect(glide_, &QVariantAnimation::finished, this, [this] {
        static_cast<WeekStripCells*>(cells_)->circleX = -1;
        cells_->update();
    });
    connect(&model_, &CalendarWidgetModel::changed, this, &WeekStripView::modelChanged);
    // The whole strip moves on to a new day within five minutes after midnight.
    clock_.setInterval(300 * 1000);
    connect(&clock_, &QTimer::timeout, this, [this] {
        // anchor_ is left alone, so layoutCells brings the strip back to the day it was resting
        // on, as long as the new range still holds that day.
        today_ = days::startOfDay(model_.now(), model_.dayCalendar());
        days_ = CalendarRules::stripDays(today_, model_.dayCalendar());
        layoutCells();
        update();
    });
    clock_.start();
    // Scrolling comes to rest on a whole cell once the wheel has been still for a moment.
    settle_.setSingleShot(true);
    settle_.setInterval(160);
    connect(&settle_, &QTimer::timeout, this, &WeekStripView::snap);
    connect(scroller_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!dragging_) settle_.start();
    });
    // Takes over the present pick, so that the first changed signal is not mistaken for a new one
    // and starts no glide. The anchor makes the first layout scroll to today.
    shownPick_ = model_.selectedDay();
    anchor_ = today_;
    const QFont letterFont = Theme::scaledFont(10, QFont::Medium);
    setAccessibleName(q(l10n::tr("Days")));
    setMinimumHeight(sizeHint().height());
    (void)letterFont;
}

// Worked out from the viewport on each call and never stored. Painting, scrolling and hit testing
// all step by this width plus the gap, so they stay in agreement when the strip is resized.
double WeekStripView::cellWidth() const {
    return DayStripFit::cellWidth(scroller_->viewport()->width(), kCellMinimum, kCellGap);
}

QSize WeekStripView::sizeHint() const {
    const double header = fontMeasure(Theme::scaledFont(12, QFont::DemiBold)).height();
    // The parts of a cell from top to bottom: letter, gap of 2, circle of 18, gap of 2, dot of 3.
    // The cells' paintEvent uses the same numbers.
    const double cells = fontMeasure(Theme::scaledFont(10, QFont::Medium)).height() + 2 + 18 + 2 + 3;
    return {300, int(std::ceil(header + kHeaderGap + cells))};
}

// Gives an empty rectangle for a day that is not in the strip. The position is mapped through the
// scrolled cells, so it moves with them and can lie outside the visible part. With cells 40 wide,
// the fourth day starts at 126 before any scrolling.
QRect WeekStripView::cellRect(Date day) const {
    auto found = std::find(days_.begin(), days_.end(), day);
    if (found == days_.end()) return {};
    const double step = cellWidth() + kCellGap;
    const QPoint origin = cells_->mapTo(this, QPoint(int(std::round(double(found - days_.begin()) * step)), 0));
    return QRect(origin, QSize(int(std::round(cellWidth())), cells_->height()));
}

void WeekStripView::setAnchorDay(Date day) {
    // Kept even when the day is not found below, in which case the scroll position stays as it
    // was. A later layoutCells tries the same day again.
    anchor_ = day;
    auto found = std::find(days_.begin(), days_.end(), day);
    if (found == days_.end()) return;
    // The range follows the content at once, also before the strip is first shown.
    scroller_->horizontalScrollBar()->setRange(0, std::max(0, cells_->width() - scroller_->viewport()->width()));
    // With a step of 42, the eighth day asks for 294. The scroll bar holds the value within its
    // range, so days near the end bring the strip to its last position and not to the left edge.
    scroller_->horizontalScrollBar()->setValue(
        int(std::round(double(found - days_.begin()) * (cellWidth() + kCellGap))));
}

// The order matters: cellWidth() reads the viewport, so the scroll area gets its geometry first,
// then the cells get their width, and last the anchor is scrolled to with the new step. Fourteen
// cells of 40, for example, make 14 * 40 + 13 * 2 = 586.
void WeekStripView::layoutCells() {
    const double header = fontMeasure(Theme::scaledFont(12, QFont::DemiBold)).height();
    scroller_->setGeometry(0, int(std::ceil(header + kHeaderGap)), width(),
                           height() - int(std::ceil(header + kHeaderGap)));
    const double cell = cellWidth();
    const double total = double(days_.size()) * cell + double(days_.size() - 1) * kCellGap;
    cells_->setFixedSize(int(std::ceil(total)), scroller_->height());
    if (anchor_) setAnchorDay(*anchor_);
}

void WeekStripView::resizeEvent(QResizeEvent*) { layoutCells(); }

// Moves to the nearest cell edge and makes that day the anchor, so a later resize keeps it in
// place. With a step of 42, a value of 100 is 2.38 cells, which rounds to 2 and ends at 84.
void WeekStripView::snap() {
    const double step = cellWidth() + kCellGap;
    const int value = scroller_->horizontalScrollBar()->value();
    const auto index = size_t(std::clamp(std::lround(value / step), 0L, long(days_.size()) - 1));
    anchor_ = days_[index];
    const int target = int(std::round(double(index) * step));
    if (target != value) scroller_->horizontalScrollBar()->setValue(target);
}

// The translation is the whole way since the press, so it is counted from a day fixed on the first
// call of the drag; counting from the moving anchor would add the same distance again and again.
// Dragging to the left is negative and leads to later days: -100 with a step of 42 gives 2.38, so
// two days on.
void WeekStripView::dragTo(double translation) {
    if (days_.empty()) return;
    if (!dragOrigin_) dragOrigin_ = anchor_.value_or(days_.front());
    const double step = -translation / (cellWidth() + kCellGap);
    const int count = int(std::round(step));  // halves away from zero
    auto target = days::adding(count, *dragOrigin_, model_.dayCalendar());
    if (!target) return;
    // Brought to the start of the day to be comparable with days_. A target before the range finds
    // the first day, and one past its end falls back to the last.
    const Date targetDay = days::startOfDay(*target, model_.dayCalendar());
    auto found = std::find_if(days_.begin(), days_.end(), [&](Date day) { return day >= targetDay; });
    setAnchorDay(found == days_.end() ? days_.back() : *found);
}

bool WeekStripView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != cells_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            // Kept in global coordinates because the cells themselves move under the pointer
            // during a drag, which would falsify a distance measured within them.
            pressAt_ = mouse->globalPosition().toPoint();
            dragging_ = false;
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Mouse tracking also sends moves with no button held. They have no press to belong to
            // and are passed on.
            if (!pressAt_) break;
            const double dx = mouse->globalPosition().x() - pressAt_->x();
            const double dy = mouse->globalPosition().y() - pressAt_->y();
            // A small shake is still a click: 3 across and 4 down make 5, while 5 and 4 make 6.4
            // and start a drag. Both directions count for the start, but just the horizontal one
            // moves the strip. Once begun, a drag lasts until the release, even if the pointer
            // comes back.
            if (!dragging_ && std::hypot(dx, dy) >= 6) dragging_ = true;
            if (dragging_) dragTo(dx);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressAt_ || mouse->button() != Qt::LeftButton) break;
            pressAt_.reset();
            // A drag ends without picking the day under the pointer. Clearing the origin lets the
            // next drag count from the anchor it finds then.
            if (dragging_) {
                dragging_ = false;
                dragOrigin_.reset();
                return true;
            }
            const double step = cellWidth() + kCellGap;
            const double x = mouse->position().x();
            const auto index = size_t(std::max(0.0, std::floor(x / step)));
            // A click in the gap picks nothing: with cells of 40, x = 81 lies 39 into the second
            // cell and picks it, while x = 83 lies 41 in and does not. A click past the last day
            // is dropped as well.
            if (index < days_.size() && x - double(index) * step <= cellWidth()) {
                const Date day = days_[index];
                // A click on the day already picked takes the pick back.
                model_.select(model_.selectedDay() == day ? std::nullopt : std::optional<Date>(day));
            }
            return true;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void WeekStripView::modelChanged() {
    const auto pick = model_.selectedDay();
    if (pick != shownPick_) {
        const bool reduce = services_.reduceMotion && services_.reduceMotion();
        const double step = cellWidth() + kCellGap;
        // The centre of a day's circle in the cells' own coordinates, or nothing for no day or a
        // day outside the strip. With cells of 40, the third day gives 84 + 20 = 104.
        auto centre = [&](std::optional<Date> day) -> std::optional<double> {
            if (!day) return std::nullopt;
            auto found = std::find(days_.begin(), days_.end(), *day);
            if (found == days_.end()) return std::nullopt;
            return double(found - days_.begin()) * step + cellWidth() / 2;
        };
        const auto from = centre(shownPick_);
        const auto to = centre(pick);
        // A glide needs a cell at both ends. When a day is picked with none before it, or the pick
        // is taken back, no glide is started.
        if (from && to) {
            const MotionCurve curve =
                reduce ? MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}} : MotionCurve{Spring{0.3, 1.0}};
            glide_->jumpTo(*from);
            // Set by hand as well, so that the next paint already shows the circle at its starting
            // place and not in the new cell.
            static_cast<WeekStripCells*>(cells_)->circleX = *from;
            glide_->animateTo(*to, curve);
        }
        // Noted whether or not a glide was started, so the next change is compared with the latest
        // pick.
        shownPick_ = pick;
    }
    // Repainted also when the pick is the same, since the event dots may have changed; the strip
    // itself follows for the month and scope labels in its header.
    cells_->update();
    update();
}

void WeekStripView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont monthFont = Theme::scaledFont(12, QFont::DemiBold);
    const QFont scopeFont = Theme::scaledFont(11, QFont::Medium);
    const double header = fontMeasure(monthFont).height();
    const QString month = q(CalendarRules::monthLabel(model_.selectedDay(), today_, model_.dayCalendar()));
    const QString scope = q(CalendarRules::scopeLabel(model_.selectedDay(), model_.now(), model_.dayCalendar()));
    painter.setFont(monthFont);
    painter.setPen(Theme::textPrimary(this));
    // Both labels use the month font's ascent as their baseline, so the smaller scope text stands
    // on the same line as the month.
    const double baseline = fontMeasure(monthFont).ascent();
    painter.drawText(QPointF(4, baseline), month);
    painter.setFont(scopeFont);
    painter.setPen(Theme::textTertiary(this));
    const double scopeWidth = fontMeasure(scopeFont).horizontalAdvance(scope);
    painter.drawText(QPointF(width() - 4 - scopeWidth, baseline), scope);
    (void)header;
}

// ---- Section ---------------------------------------------------------------------------------

namespace {

// The invitation: the glyph, the sentence, and the button that asks for access.
class Invitation final : public QWidget {
public:
    Invitation(const CalendarAccessCard& card, std::function<void()> action, QWidget* parent)
        : QWidget(parent), sentence_(q(card.sentence)) {
        setAccessibleName(sentence_);
        // A remedy without a title leaves button_ null. The height and the placing below allow for
        // that, and button() then returns null.
        if (auto title = CalendarAccessCard::button(card.remedy)) {
            const QString text = q(*title);
            const QFont font = Theme::scaledFont(10, QFont::DemiBold);
            // 9 free on the left, the glyph's 10, a gap of 4, the text, and 9 on the right: a text
            // 80 wide makes a button 112 wide. The painter below places its parts by the same
            // numbers.
            const QSize size(int(std::ceil(9 + 10 + 4 + fontMeasure(font).horizontalAdvance(text) + 9)),
                             int(std::ceil(fontMeasure(font).height() + 8)));
            QPointer<Invitation> self(this);
            button_ = new DrawnButton(
                size,
                [self, text, font](QPainter& painter, const QRectF& box, bool) {
                    if (!self) return;
                    paintCapsule(painter, box, QColor::fromRgbF(1, 1, 1, 0.08f), QColor::fromRgbF(1, 1, 1, 0.14f));
                    drawSymbol(painter, "calendar.badge.checkmark", QRectF(9, box.center().y() - 5, 10, 10),
                               Theme::textPrimary(self));
                    painter.setFont(font);
                    painter.setPen(Theme::textPrimary(self));
                    painter.drawText(box.adjusted(9 + 10 + 4, 0, -9, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
                },
                this);
            button_->setText(text);
            button_->setAccessibleName(text);
            connect(button_, &QAbstractButton::clicked, this, [action] {
                if (action) action();
            });
        }
    }
    QAbstractButton* button() const { return button_; }

    bool hasHeightForWidth() const override { return true; }
    // The wrapped sentence, then 6 and the button if there is one: a sentence 26 high over a
    // button of 21 needs 53. resizeEvent places the button by the same sentenceHeight, so the two
    // cannot drift apart.
    int heightForWidth(int width) const override {
        const double text = sentenceHeight(width);
        return int(std::ceil(text + (button_ ? 6 + button_->height() : 0)));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (button_) button_->move(2 + 15, int(std::ceil(sentenceHeight(width()) + 6)));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, "calendar", QRectF(2, 1 + 1, 10, 10), Theme::textTertiary(this));
        painter.setFont(Theme::scaledFont(10));
        painter.setPen(Theme::textTertiary(this));
        painter.drawText(QRectF(2 + 10 + 6, 0, width() - 4 - 16, sentenceHeight(width())), Qt::TextWordWrap, sentence_);
    }

private:
    // Wraps at the width that paintEvent draws with, 20 less than the widget. It never goes below
    // 10, so a widget not yet sized still gets an answer, and the box of 10000 leaves the height
    // free.
    double sentenceHeight(int width) const {
        return fontMeasure(Theme::scaledFont(10))
            .boundingRect(QRectF(0, 0, std::max(10, width - 4 - 16), 10000), Qt::TextWordWrap, sentence_)
            .height();
    }

    QString sentence_;
    QAbstractButton* button_ = nullptr;
};

// The agenda card: the all-day strip over the timed agenda, on the card look.
class AgendaCard final : public QWidget {
public:
    explicit AgendaCard(QWidget* parent) : QWidget(parent) {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(10, 10, 10, 10);
        column_->setSpacing(8);
    }
    // CalendarSectionView fills the card through this, and later counts its items to learn whether
    // the card holds both the all-day strip and the timed agenda.
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintCard(painter, this);
    }

private:
    QVBoxLayout* column_;
};

}  // namespace

CalendarSectionView::CalendarSectionView(CalendarWidgetModel& model, CalendarViewServices services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // update here is this class's own method, which hides QWidget::update: it settles the state
    // and rebuilds the body, and is more than a repaint. The call below builds the first body
    // without waiting for a signal.
    connect(&model_, &CalendarWidgetModel::changed, this, &CalendarSectionView::update);
    update();
}

// The first match wins, so the order is part of the meaning. Access comes before everything else,
// and loading is tested before the list, so a picked day whose events are still on their way shows
// the skeleton and not the note for an empty day.
CalendarSectionView::State CalendarSectionView::stateNow() const {
    if (model_.accessCard()) return State::access;
    if (model_.selection().readsNothing()) return State::nothingTicked;
    if (model_.isLoadingDay()) return State::loading;
    const auto& agenda = model_.selectedDay() ? model_.selectedDayEvents() : model_.upcoming();
    return agenda.empty() ? State::empty : State::agenda;
}

QString CalendarSectionView::emptyNote() const {
    return q(CalendarRules::emptyNote(model_.selectedDay(), model_.now(), model_.dayCalendar()));
}

void CalendarSectionView::update() {
    const State next = stateNow();
    const auto& agenda = model_.selectedDay() ? model_.selectedDayEvents() : model_.upcoming();
    // state_ has a meaning only once built_ is set. With the agenda state kept and agenda_
    // present, body_ is known to be an AgendaCard, which the cast below relies on.
    if (built_ && next == state_ && next == State::agenda && agenda_) {
        // The same card follows a new list: the fold keeps its state within a day.
        std::vector<CalendarEvent> timed, allDay;
        for (const auto& event : agenda) (event.isAllDay ? allDay : timed).push_back(event);
        auto* card = static_cast<AgendaCard*>(body_);
        // True just when the new list has no all-day events and the card holds the timed agenda
        // alone. A card with both parts counts 2 and fails, and so does a new list with an all-day
        // event; both go on to a full rebuild, since the chips are laid out once and cannot take
        // new events.
        const bool sameShape =
            (card->column()->count() == 2) == (!allDay.empty() && !timed.empty()) && !timed.empty() && allDay.empty();
        if (sameShape) {
            agenda_->setEvents(std::move(timed), model_.selectedDay());
            holdHeight();
            return;
        }
    }
    built_ = true;
    state_ = next;
    // The old body leaves the layout at once but is deleted later, because this method may be
    // running on a signal set off by a button inside that body.
    if (body_) {
        column_->removeWidget(body_);
        body_->deleteLater();
        body_ = nullptr;
    }
    // These point into the old body and have to be cleared with it; the branches below set again
    // the ones that apply.
    agenda_ = nullptr;
    problem_ = nullptr;
    invitationButton_ = nullptr;
    QPointer<CalendarWidgetModel> model(&model_);
    if (next == State::access) {
        // Without access there are no days to choose from, so the strip goes too. The next other
        // state makes a new one, which starts at today again.
        if (strip_) {
            column_->removeWidget(strip_);
            strip_->deleteLater();
            strip_ = nullptr;
        }
        const auto card = *model_.accessCard();
        // Holds a guarded pointer and a copy of the remedy, so the button does not depend on the
        // card read here or on the model still being there.
        auto remedy = [model, remedy = card.remedy] {
            if (model) model->performRemedy(remedy);
        };
        if (card.isProblem) {
            ProblemCard::Fields fields;
            fields.icon = "calendar";
            fields.sentence = card.sentence;
            fields.tone = ProblemCard::Tone::needs;
            fields.button = CalendarAccessCard::button(card.remedy);
            // With nothing to remedy, the card gets no action.
            if (card.remedy != CalendarAccessCard::Remedy::nothing) fields.action = remedy;
            problem_ = new ProblemCard(fields, this);
            body_ = problem_;
        } else {
            auto* invitation = new Invitation(card, remedy, this);
            invitationButton_ = invitation->button();
            body_ = invitation;
        }
        column_->addWidget(body_);
        body_->show();
        holdHeight();
        return;
    }
    // Apart from the access state, the strip outlives the bodies, so its scroll position stays and
    // a glide can run on while the day below changes. Position 0 keeps it on top.
    if (!strip_) {
        strip_ = new WeekStripView(model_, services_, this);
        column_->insertWidget(0, strip_);
        strip_->show();
    }
    switch (next) {
        case State::nothingTicked: {
            ProblemCard::Fields fields;
            fields.icon = "calendar";
            fields.sentence = CalendarWidgetModel::nothingTicked();
            fields.tone = ProblemCard::Tone::needs;
            fields.button = CalendarWidgetModel::chooseCalendars();
            // Stands in an action that does nothing when the host gave none, so the card's button
            // has one in either case.
            fields.action = services_.chooseCalendars ? services_.chooseCalendars : [] {};
            problem_ = new ProblemCard(fields, this);
            body_ = problem_;
            break;
        }
        case State::loading:
            body_ = new AgendaSkeleton(services_.reduceMotion && services_.reduceMotion(), this);
            break;
        case State::agenda: {
            auto* card = new AgendaCard(this);
            std::vector<CalendarEvent> timed, allDay;
            // Splits the list without changing the order within either part. An empty part gets no
            // widget, so the card has one or two items.
            for (const auto& event : agenda) (event.isAllDay ? allDay : timed).push_back(event);
            if (!allDay.empty())
                card->column()->addWidget(new AllDayStripView(model_, allDay, services_.moments, card));
            if (!timed.empty()) {
                agenda_ = new TimedAgendaView(model_, services_, card);
                agenda_->setEvents(std::move(timed), model_.selectedDay());
                card->column()->addWidget(agenda_);
            }
            body_ = card;
            break;
        }
        // Reached for the empty state, as access has returned above. The note sits in a plain
        // widget with a layout because EmptyNote has a fixed height but no size hint; the layout
        // turns that height into a hint that heightForWidth can read.
        default: {
            auto* note = new QWidget(this);
            auto* row = new QVBoxLayout(note);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new EmptyNote(emptyNote(), note));
            body_ = note;
            break;
        }
    }
    column_->addWidget(body_);
    body_->show();
    holdHeight();
}

bool CalendarSectionView::event(QEvent* event) {
    // A part grew or shrank (a fold opened, rows arrived): the height follows.
    if (event->type() == QEvent::LayoutRequest) holdHeight();
    return QWidget::event(event);
}

// Hosts that lay the section out by its minimum size still give it the height its parts need.
void CalendarSectionView::holdHeight() {
    // Before the section has been given a size its width is 0, at which text could not be wrapped
    // sensibly, so the hint's width is used until then.
    const int wanted = heightForWidth(width() > 0 ? width() : sizeHint().width());
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
    updateGeometry();
}

void CalendarSectionView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A narrower section may wrap the invitation's sentence into more lines, so the least height
    // is worked out again at each new width.
    holdHeight();
}

int CalendarSectionView::heightForWidth(int width) const {
    // Summed here, part by part at this width, so that the answer never waits for a layout pass.
    int height = 0;
    int parts = 0;
    for (QWidget* part : {static_cast<QWidget*>(strip_), body_}) {
        if (!part) continue;
        // Parts whose text wraps are asked for their height at this width, the others for their
        // hint.
        height += part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
        ++parts;
    }
    // Spacing counts just between parts that exist: a strip of 55 over a body of 98 gives 161 with
    // the spacing of 8, and the body alone gives 98. With no part at all, the limit at 0 keeps the
    // sum from going negative.
    return height + std::max(0, parts - 1) * column_->spacing();
}

}  // namespace corvane

#include "moc_CalendarViews.cpp"
