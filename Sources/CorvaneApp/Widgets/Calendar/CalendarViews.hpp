#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "Calendar/CalendarEvent.hpp"

class QVBoxLayout;

namespace corvane {

class CalendarWidgetModel;
class Moments;
class MotionAnimation;
class ProblemCard;

// What the calendar's views need besides the model: the desktop's wish for less motion, the
// moments the scroll ends announce, and what "Choose Calendars" does.
struct CalendarViewServices {
    std::function<bool()> reduceMotion;
    Moments* moments = nullptr;
    std::function<void()> chooseCalendars;
};

// One timed event: a bar in its calendar's colour, the title over the time line, and a join
// button when it has a meeting link. Ended events are dimmed; from 10 minutes before the start to
// 5 after it the time line and the button take the attention colour. Redraws every 30 seconds.
class EventRowView final : public QWidget {
    Q_OBJECT
public:
    EventRowView(CalendarWidgetModel& model, CalendarEvent event, std::optional<Date> day, QWidget* parent = nullptr);

    const CalendarEvent& event() const { return event_; }
    QString timeLine() const;
    bool isPast() const;
    bool isSoon() const;
    QAbstractButton* joinButton() const { return join_; }
    QWidget* textBlock() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();

    CalendarWidgetModel& model_;
    CalendarEvent event_;
    std::optional<Date> day_;
    QWidget* text_ = nullptr;
    QAbstractButton* join_ = nullptr;
    QTimer clock_;
};

// The timed events as a column of rows; on the default list and today, the ones before the
// current or next event fold behind a toggle that counts them.
class TimedAgendaView final : public QWidget {
    Q_OBJECT
public:
    TimedAgendaView(CalendarWidgetModel& model, CalendarViewServices services, QWidget* parent = nullptr);

    // A new list or day; a new day starts folded again. Named apart from QWidget::show, which it
    // would otherwise hide: it changes what the rows say, not whether the view is seen.
    void setEvents(std::vector<CalendarEvent> events, std::optional<Date> day);
    long long earlier() const { return earlier_; }
    bool showsEarlier() const { return showsEarlier_; }
    QAbstractButton* toggle() const { return toggle_; }
    std::vector<EventRowView*> rows() const;

private:
    void recompute();
    void rebuild();

    CalendarWidgetModel& model_;
    CalendarViewServices services_;
    std::vector<CalendarEvent> events_;
    std::optional<Date> day_;
    bool shown_ = false;
    long long earlier_ = 0;
    bool showsEarlier_ = false;
    QVBoxLayout* column_ = nullptr;
    QAbstractButton* toggle_ = nullptr;
};

// The all-day events as one sideways-scrolling row of chips.
class AllDayStripView final : public QScrollArea {
    Q_OBJECT
public:
    AllDayStripView(CalendarWidgetModel& model, std::vector<CalendarEvent> events, Moments* moments,
                    QWidget* parent = nullptr);
    static QString accessibilityLabel(const CalendarEvent& event);
};

// The days from a week before today to 44 after it, in cells that fill the width exactly, with
// the month and the scope of the list above. A click picks a day (the picked day again clears it),
// a drag moves by whole days, and scrolling comes to rest on a whole cell.
class WeekStripView final : public QWidget {
    Q_OBJECT
public:
    WeekStripView(CalendarWidgetModel& model, CalendarViewServices services, QWidget* parent = nullptr);

    const std::vector<Date>& days() const { return days_; }
    Date today() const { return today_; }
    std::optional<Date> anchorDay() const { return anchor_; }
    void setAnchorDay(Date day);
    double cellWidth() const;
    // The cell of a day in the strip's own coordinates; empty when the day is not listed.
    QRect cellRect(Date day) const;
    QScrollArea* scroller() const { return scroller_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WeekStripCells;
    void layoutCells();
    void modelChanged();
    void snap();
    void dragTo(double translation);

    CalendarWidgetModel& model_;
    CalendarViewServices services_;
    std::vector<Date> days_;
    Date today_;
    std::optional<Date> anchor_;
    std::optional<Date> dragOrigin_;
    std::optional<QPoint> pressAt_;
    bool dragging_ = false;
    std::optional<Date> shownPick_;
    QScrollArea* scroller_ = nullptr;
    QWidget* cells_ = nullptr;
    MotionAnimation* glide_ = nullptr;
    QTimer clock_;
    QTimer settle_;
};

// The calendar card of the island: the access row, the nothing-ticked card, the loading skeleton,
// the agenda or the empty note, the last four under the week strip.
class CalendarSectionView final : public QWidget {
    Q_OBJECT
public:
    enum class State { access, nothingTicked, loading, agenda, empty };

    CalendarSectionView(CalendarWidgetModel& model, CalendarViewServices services, QWidget* parent = nullptr);

    State state() const { return state_; }
    WeekStripView* strip() const { return strip_; }
    TimedAgendaView* agenda() const { return agenda_; }
    ProblemCard* problem() const { return problem_; }
    QAbstractButton* invitationButton() const { return invitationButton_; }
    QString emptyNote() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void update();
    void holdHeight();
    State stateNow() const;

    CalendarWidgetModel& model_;
    CalendarViewServices services_;
    State state_ = State::empty;
    bool built_ = false;
    QVBoxLayout* column_ = nullptr;
    WeekStripView* strip_ = nullptr;
    QWidget* body_ = nullptr;
    TimedAgendaView* agenda_ = nullptr;
    ProblemCard* problem_ = nullptr;
    QAbstractButton* invitationButton_ = nullptr;
};

}  // namespace corvane
