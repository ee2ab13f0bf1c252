/*
 * Shows the calendar views to a test as a person would see and use them: laid out at a set width,
 * painted to pictures, clicked, dragged and tabbed through. A preview model is filled through
 * setPreviewState or an event is handed straight to a row, so no calendar is read and the clock
 * stands at Wednesday 14:00 in Madrid. The views read that model, and what they do comes back in
 * two places the fixture keeps: the runs list of started programs and the count of requests to
 * choose calendars.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarViews.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeCalendarStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The zone decides where a day begins and the locale how times read: en_US is why 14:04 is
// expected below as 2:04 with PM.
const DayCalendar kMadrid{"Europe/Madrid", "en_US"};
const Date kTwoPM{1772629200};  // Wednesday 2026-03-04 14:00 in Madrid

// Places an event by its distance from kTwoPM: hours to the start, which may be negative or a
// fraction, then minutes of length. event("Standup", -4.5, 15) runs from 9:30 to 9:45, and 4.0 /
// 60 hours is four minutes from now.
CalendarEvent event(std::string title, double fromHours, double minutes, bool allDay = false) {
    CalendarEvent out;
    // The id is copied from the title before the title is moved away; the other way round the id
    // would be taken from a moved-from string.
    out.id = title;
    out.title = std::move(title);
    out.start = kTwoPM.addingSeconds(fromHours * 3600);
    out.end = out.start.addingSeconds(minutes * 60);
    out.isAllDay = allDay;
    out.calendarID = "work";
    out.color = CalendarColor{0.35, 0.55, 0.95};
    return out;
}

class CalendarViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        l10n::setUp("en");
        CalendarWidgetModel::Actions actions;
        actions.now = [this] { return now; };
        actions.calendar = kMadrid;
        // Nothing is started. The program and its last argument are joined into one string, which
        // is enough for a link handed to xdg-open but drops earlier arguments.
        actions.run = [this](const std::string& program, const std::vector<std::string>& arguments) {
            runs.push_back(program + " " + (arguments.empty() ? "" : arguments.back()));
            return true;
        };
        actions.hasProgram = [](const std::string&) { return true; };
        model = std::make_unique<CalendarWidgetModel>(store, defaults, std::move(actions));
        // In preview the model writes neither its switch nor its selection to the defaults, so the
        // selections set by the tests below leave no key behind.
        model->isPreview = true;
    }

    CalendarViewServices services() {
        CalendarViewServices out;
        // Motion is reduced so that a view is at its end position at once: the strip test reads
        // the anchor day right after the mouse is released, without waiting.
        out.reduceMotion = [] { return true; };
        out.chooseCalendars = [this] { ++choose; };
        return out;
    }

    test::TemporaryFolder folder;
    // Built from the folder's path, so it has to stay below the folder in this class; members are
    // made in the order they are declared.
    DefaultsStore defaults{folder.path() / "defaults.json"};
    test::FakeCalendarStore store;
    Date now = kTwoPM;
    std::vector<std::string> runs;
    int choose = 0;
    // Declared last and so destroyed first: the model holds references to the store and the
    // defaults, and its actions reach the clock and the runs through this fixture.
    std::unique_ptr<CalendarWidgetModel> model;
};

// One model goes through the states in turn, and each pass builds a new section view on it. The
// selection and the preview state are set again for each case, so nothing of the case before shows
// through.
TEST_F(CalendarViewsTest, EachStateShowsItsFace) {
    const Date today = days::startOfDay(kTwoPM, kMadrid);
    struct Case {
        const char* name;
        // The raw number of the store's access status: 0 is not yet determined and 3 is full
        // access.
        long status;
        std::optional<CalendarAccessOutcome> outcome;
        // Without a value no choice was made and the calendars all count; an empty set means that
        // each one was unticked. The "nothing ticked" case depends on that difference.
        std::optional<std::set<std::string>> chosen;
        bool loading;
        std::vector<CalendarEvent> upcoming;
        CalendarSectionView::State state;
    };
    // At 14:00 the holiday has run since midnight, Standup ended at 9:45 and Design review ends at
    // this very moment, which already counts as over. The 1:1 starts at 14:04 and Planning at
    // 17:00.
    const std::vector<CalendarEvent> agenda{event("Holiday", -14, 24 * 60, true), event("Standup", -4.5, 15),
                                            event("Design review", -1, 60), event("1:1 with Ana", 4.0 / 60, 30),
                                            event("Planning", 3, 60)};
    // The "nothing ticked" case also has loading set, which fixes the precedence: the section says
    // that no calendar is ticked rather than showing a wait for meetings that cannot come.
    const Case cases[] = {
        {"invitation", 0, std::nullopt, std::nullopt, false, {}, CalendarSectionView::State::access},
        {"suppressed",
         0,
         CalendarAccessOutcome::promptSuppressed,
         std::nullopt,
         false,
         {},
         CalendarSectionView::State::access},
        {"nothing ticked",
         3,
         std::nullopt,
         std::set<std::string>{},
         true,
         {},
         CalendarSectionView::State::nothingTicked},
        {"loading", 3, std::nullopt, std::nullopt, true, {}, CalendarSectionView::State::loading},
        {"agenda", 3, std::nullopt, std::nullopt, false, agenda, CalendarSectionView::State::agenda},
        {"empty", 3, std::nullopt, std::nullopt, false, {}, CalendarSectionView::State::empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->setSelection(CalendarSelection{c.chosen});
        // The state has to be in the model before the view is built, as the checks read the view
        // straight after it is laid out. While loading, today is also passed as the picked day.
        model->setPreviewState(c.upcoming, c.loading ? std::optional(today) : std::nullopt, {},
                               {today, *days::adding(2, today, kMadrid)}, c.loading, c.status, c.outcome);
        auto* view = new CalendarSectionView(*model, services());
        test::PictureHost host(view, 340);
        CalendarSectionView& section = *view;
        EXPECT_EQ(section.state(), c.state);
        // The week strip is missing in the access state and present in each other one, so both
        // directions are checked in one comparison.
        EXPECT_EQ(section.strip() == nullptr, c.state == CalendarSectionView::State::access);
        const QImage image = test::picture(&section, std::string("calendar-") + c.name);
        EXPECT_FALSE(image.isNull());
        if (c.state == CalendarSectionView::State::nothingTicked) {
            ASSERT_NE(section.problem(), nullptr);
            EXPECT_EQ(section.problem()->fields().sentence, "No calendars are ticked, so no meetings can show here.");
            // Calls the card's action directly instead of clicking a button. One case of the table
            // gets here and the counter starts at zero for the test, hence the expected 1.
            section.problem()->fields().action();
            EXPECT_EQ(choose, 1);
        }
        if (std::string(c.name) == "invitation") {
            ASSERT_NE(section.invitationButton(), nullptr);
            EXPECT_EQ(section.invitationButton()->text(), QStringLiteral("Grant Calendar Access"));
        }
        if (std::string(c.name) == "suppressed") {
            ASSERT_NE(section.problem(), nullptr);
            // When the prompt was suppressed the card explains the problem but has no button to
            // press, unlike the invitation, which shares the same section state.
            EXPECT_FALSE(section.problem()->offersAction());
        }
        if (c.state == CalendarSectionView::State::empty) {
            EXPECT_EQ(section.emptyNote(), QStringLiteral("No meetings in the next 24 hours."));
        }
        if (c.state == CalendarSectionView::State::agenda) {
            ASSERT_NE(section.agenda(), nullptr);
            // Two events ended before the one under way: folded behind the toggle.
            EXPECT_EQ(section.agenda()->earlier(), 2);
            ASSERT_NE(section.agenda()->toggle(), nullptr);
            EXPECT_EQ(section.agenda()->toggle()->text(), QStringLiteral("2 earlier"));
            // The list as it is while folded: the 1:1 and Planning. The all-day holiday is neither
            // a row here nor one of the two earlier events.
            auto rows = section.agenda()->rows();
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0]->event().title, "1:1 with Ana");
            // The space before PM is U+202F, a narrow no-break space, so a plain space in the
            // expected text would not match.
            EXPECT_EQ(rows[0]->timeLine(), QStringLiteral("in 4m · 2:04\u202fPM"));
            EXPECT_TRUE(rows[0]->isSoon());
            section.agenda()->toggle()->click();
            // The rows are asked for again, since the list taken above is from before the click.
            // Two shown plus two folded make four, with the earlier ones on top.
            ASSERT_TRUE(test::waitUntil([&] { return section.agenda()->rows().size() == 4; }));
            EXPECT_TRUE(section.agenda()->rows()[0]->isPast());
            EXPECT_EQ(section.agenda()->toggle()->text(), QStringLiteral("Hide earlier"));
            // The unfolded agenda is taller, so the section is laid out again before its picture
            // is taken.
            test::PictureHost::layOut(&section, 340);
            test::picture(&section, "calendar-agenda-unfolded");
        }
    }
}

// The four rows differ in where they stand against 14:00: starting at 14:04, starting at 16:00,
// ended at 13:30, and running since 13:54. Each one is painted, and the pixels are checked where a
// colour carries the meaning.
TEST_F(CalendarViewsTest, RowsLookByTheClock) {
    struct Case {
        const char* name;
        CalendarEvent event;
    };
    CalendarEvent withMeet = event("Sync", 4.0 / 60, 30);
    withMeet.meeting = MeetingLink{MeetingLink::Provider::googleMeet, "https://meet.google.com/abc"};
    CalendarEvent later = event("Later", 2, 30);
    later.meeting = withMeet.meeting;
    // The event keeps its meeting link but loses its calendar colour, so this one row covers both
    // a Join button on a later meeting and the bar's fallback colour.
    later.color.reset();
    const Case cases[] = {{"soon", withMeet},
                          {"later", later},
                          {"past", event("Done", -1, 30)},
                          {"running", event("Under way", -0.1, 60)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* view = new EventRowView(*model, c.event, std::nullopt);
        test::PictureHost host(view, 300);
        EventRowView& row = *view;
        const QImage image = test::picture(&row, std::string("calendar-row-") + c.name);
        // The button depends on the meeting link and not on the time: the later row has one as
        // well, the past and running rows have none.
        EXPECT_EQ(row.joinButton() != nullptr, c.event.meeting.has_value());
        if (std::string(c.name) == "soon") {
            EXPECT_EQ(row.joinButton()->text(), QStringLiteral("Join Meet"));
            // The button's capsule takes the attention colour.
            const QPoint inside = row.joinButton()->geometry().topLeft() + QPoint(3, row.joinButton()->height() / 2);
            EXPECT_TRUE(test::near(test::at(image, inside.x(), inside.y()), Theme::needs(), 12));
            row.joinButton()->click();
            EXPECT_EQ(runs.back(), "xdg-open https://meet.google.com/abc");
        }
        if (std::string(c.name) == "past") {
            EXPECT_TRUE(row.isPast());
        }
        if (std::string(c.name) == "later") {
            // No colour: the bar is the tertiary ink.
            EXPECT_TRUE(test::near(test::at(image, 1.5, row.height() / 2.0), Theme::textTertiary(&row), 24));
        }
    }
}

// Tab reaches a row (named by its title and time) and then its Join button; Return on the row
// opens the event as a click does.
TEST_F(CalendarViewsTest, TabReachesEachRowAndItsJoinButton) {
    CalendarEvent withMeet = event("Sync", 4.0 / 60, 30);
    withMeet.meeting = MeetingLink{MeetingLink::Provider::googleMeet, "https://meet.google.com/abc"};
    QWidget window;
    FocusRings::watch(&window);
    // This row gets a real window as its parent instead of a PictureHost, because keyboard focus
    // needs a window that can become active.
    auto* view = new EventRowView(*model, withMeet, std::nullopt, &window);
    FocusRings::readsInOrder(view);
    test::PictureHost::layOut(view, 300);
    window.resize(view->size());
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // focus checks below would fail without this wait.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    std::vector<QWidget*> stops;
    // Reading order also lists hidden widgets; those are left out because Tab does not stop on
    // them.
    for (QWidget* stop : FocusRings::readingOrder(view))
        if (stop->isVisibleTo(view)) stops.push_back(stop);
    EXPECT_EQ(stops, (std::vector<QWidget*>{view->textBlock(), view->joinButton()}));
    EXPECT_EQ(view->textBlock()->accessibleName(), QStringLiteral("Sync, ") + view->timeLine());
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view->textBlock());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    // Focus is put on the button and then moved back by key, so the row is reached by the
    // keyboard, which is what makes its focus ring show.
    view->joinButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->joinButton(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), view->textBlock());
    EXPECT_TRUE(FocusRing::shows(view->textBlock()));
    test::picture(view, "calendar-row-focused");
    QTest::keyClick(view->textBlock(), Qt::Key_Return);
    ASSERT_EQ(runs.size(), 1u) << "Return opens the event in the calendar";
    QTest::keyClick(view->textBlock(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->joinButton());
    QTest::keyClick(view->joinButton(), Qt::Key_Return);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs.back(), "xdg-open https://meet.google.com/abc");
}

// The strip is 250 wide and seven cells of 34 take up 238 of that, so about a week is in view. The
// test goes from picking a day, to clearing it, to dragging, and looks at the model's selected day
// after each input.
TEST_F(CalendarViewsTest, WeekStripPicksAndDragsByWholeDays) {
    const Date today = days::startOfDay(kTwoPM, kMadrid);
    model->setPreviewState({}, std::nullopt, {}, {today}, false, 3, std::nullopt);
    auto* view = new WeekStripView(*model, services());
    test::PictureHost host(view, 250);
    WeekStripView& strip = *view;
    // The cell width and the cell rectangles depend on the viewport, which gets its width from a
    // layout that may come later.
    ASSERT_TRUE(test::waitUntil([&] { return strip.scroller()->viewport()->width() == 250; }));
    EXPECT_EQ(strip.days().size(), 52u);
    EXPECT_DOUBLE_EQ(strip.cellWidth(), 34);
    EXPECT_EQ(strip.anchorDay(), today);
    test::picture(&strip, "calendar-strip-today");
    // A click on tomorrow picks it; on it again clears the pick.
    const Date tomorrow = days::startOfDay(*days::adding(1, today, kMadrid), kMadrid);
    QWidget* cells = strip.scroller()->widget();
    // Mapped into the scrolled content, because that widget receives the mouse events. In these
    // coordinates the point belongs to tomorrow's cell wherever the strip is scrolled to, so it
    // serves both clicks.
    const QPoint tomorrowCentre = cells->mapFrom(&strip, strip.cellRect(tomorrow).center());
    QTest::mouseClick(cells, Qt::LeftButton, {}, tomorrowCentre);
    EXPECT_EQ(model->selectedDay(), tomorrow);
    test::picture(&strip, "calendar-strip-picked");
    QTest::mouseClick(cells, Qt::LeftButton, {}, tomorrowCentre);
    EXPECT_EQ(model->selectedDay(), std::nullopt);
    // A drag of 50 points left moves one day on; 54 points, two; a 5-point move stays a tap.
    struct Drag {
        int dx;
        int days;
    };
    // Dragging left goes forward in time and is counted as positive days. The last row goes right
    // by 300 points, more than eight cells of 34 (272), yet the anchor goes back just seven days:
    // the movement has a limit.
    for (const Drag drag : {Drag{-50, 1}, Drag{-54, 2}, Drag{40, -1}, Drag{300, -7}}) {
        SCOPED_TRACE(drag.dx);
        // Each drag starts from today again. The press point is worked out after this, since the
        // place of a cell in the strip depends on how far it is scrolled.
        strip.setAnchorDay(today);
        const QPoint from = cells->mapFrom(&strip, strip.cellRect(today).center());
        QTest::mousePress(cells, Qt::LeftButton, {}, from);
        // One move: the content scrolls under a pointer that stays where the person holds it.
        QTest::mouseMove(cells, from + QPoint(drag.dx, 0));
        QTest::mouseRelease(cells, Qt::LeftButton, {}, from + QPoint(drag.dx, 0));
        // A missing anchor is read as today, a distance of 0, which fails every row because none
        // of them expects 0.
        EXPECT_EQ(days::distance(today, strip.anchorDay().value_or(today), kMadrid), drag.days);
        // The press lands on today's cell, so a drag mistaken for a click would have picked today.
        EXPECT_EQ(model->selectedDay(), std::nullopt);
    }
}

// The strips scroll under the pointer only: Tab passes them by rather than stopping on an area
// that has no name, no keys and shows no ring.
TEST_F(CalendarViewsTest, TheStripsTakeNoTabStopOfTheirOwn) {
    const Date today = days::startOfDay(kTwoPM, kMadrid);
    model->setPreviewState({}, std::nullopt, {}, {today}, false, 3, std::nullopt);
    auto* week = new WeekStripView(*model, services());
    test::PictureHost weekHost(week, 250);
    auto* allDay = new AllDayStripView(*model, {event("Holiday", -14, 24 * 60, true)}, nullptr);
    test::PictureHost allDayHost(allDay, 250);
    for (QWidget* root : {static_cast<QWidget*>(week), static_cast<QWidget*>(allDay)}) {
        // findChildren goes down through the whole tree but leaves out the root itself, so the
        // root is added by hand.
        QList<QWidget*> all = root->findChildren<QWidget*>();
        all.push_back(root);
        for (QWidget* widget : all) {
            // Tests the Tab bit rather than one policy, since StrongFocus and WheelFocus contain
            // it too. Scroll areas take StrongFocus by default in Qt, so a new one in a strip
            // fails here until its policy is changed.
            if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
            EXPECT_TRUE(qobject_cast<QAbstractButton*>(widget)) << widget->metaObject()->className();
        }
    }
}

}  // namespace
}  // namespace corvane
