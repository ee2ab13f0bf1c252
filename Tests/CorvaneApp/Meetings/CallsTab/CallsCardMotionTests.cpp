// How the Calls card moves from one set of inputs to the next: what fades in and along which
// curve, what is kept as it is (the reading row and its gliding bar, the keyboard's control, the
// row under the pointer), and what a screen reader finds inside the reading row.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsTabViews.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// The folder doubles as the title and is what folders and rowOf go by, so names within one listing
// have to differ. Every call made here has the same start and lasts half an hour.
CallsCard::Row storedCall(const std::string& folder) {
    CallsCard::Row call;
    call.folder = folder;
    call.title = folder;
    call.startedAt = Date{1780491600};
    call.endedAt = Date{1780491600 + 1800};
    call.appId = "slack";
    return call;
}

// Rows keep the order of the names given, which lets a test reorder them or put a new one first.
// The week's count follows the number of rows, and now is two hours after the calls began.
CallsCardInputs listing(std::vector<std::string> folders) {
    CallsCardInputs inputs;
    inputs.loaded = true;
    inputs.now = Date{1780498800};
    for (const auto& folder : folders) inputs.rows.push_back(storedCall(folder));
    inputs.week = int64_t(inputs.rows.size());
    inputs.onAllCalls = [] {};
    inputs.onOpen = [](const CallsCard::Row&) {};
    return inputs;
}

// A larger number of seconds, out of the recording's 600, means further progress. The stage and
// file name stay the same, so two readings differ only in progress and in whether they are
// stopping.
RecordingReading readingAt(double seconds, bool stopping = false) {
    RecordingReading reading;
    reading.progress =
        RecordingImport::Progress::make(RecordingImport::Stage::listening, "Board meeting.m4a", 600, seconds, true, 6);
    reading.stopping = stopping;
    return reading;
}

// Arriving pieces are not all call rows, since the reading row can be among them; whatever isn't a
// call row is left out here.
std::vector<std::string> folders(const std::vector<QWidget*>& pieces) {
    std::vector<std::string> named;
    for (QWidget* piece : pieces)
        if (auto* row = qobject_cast<CallsTabRow*>(piece)) named.push_back(row->row().folder);
    return named;
}

// Returns null when no box has such a row. The pointer is good only until the card is rebuilt,
// because the rows may then be made anew; look the row up again after setInputs.
CallsTabRow* rowOf(const CallsCardContent& card, const std::string& folder) {
    for (CallsDayBox* box : card.dayBoxes())
        for (CallsTabRow* row : box->rows())
            if (row->row().folder == folder) return row;
    return nullptr;
}

TEST(CallsCardMotionRules, TheCurveFollowsReduceMotionAndOnlyTheThreeValuesAnimate) {
    // The argument says whether motion is reduced: if so the card uses a short timed ease,
    // otherwise a spring.
    EXPECT_EQ(CallsCardRules::motion(true), (MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}}));
    EXPECT_EQ(CallsCardRules::motion(false), (MotionCurve{Spring{0.3, 1.0}}));

    const CallsCardInputs base = listing({"a", "b"});
    CallsCardInputs renamed = base;
    renamed.rows[0].title = "Renamed";
    CallsCardInputs reordered = listing({"b", "a"});
    CallsCardInputs taking = base;
    taking.takingNotes = true;
    CallsCardInputs reading = base;
    reading.reading = readingAt(60);
    CallsCardInputs busierWeek = base;
    busierWeek.week = 9;
    // The table holds references, so the inputs it names must be variables that live as long as
    // the loop below.
    const struct {
        const char* name;
        const CallsCardInputs& next;
        bool animates;
    } cases[] = {{"a row's title", renamed, false},
                 {"the week's count", busierWeek, false},
                 {"the rows' order", reordered, true},
                 {"notes being taken", taking, true},
                 {"a reading", reading, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // animated picks out the part of the inputs whose change is to be animated, so a step
        // animates exactly when the two results differ. Titles and the week's count are no part of
        // it, while the order of the rows is.
        EXPECT_EQ(CallsCardRules::animated(base) != CallsCardRules::animated(c.next), c.animates);
    }
}

// In place means that the standing row can take the new values without a rebuild. The rest of the
// inputs must be equal: progress together with one more row is already too much, and so is a
// reading that has gained its folder or has ended. Inputs that haven't changed at all count as in
// place.
TEST(CallsCardMotionRules, OnlyAReadingsProgressOrStoppingIsShownInPlace) {
    CallsCardInputs reading = listing({"a"});
    reading.reading = readingAt(60);
    CallsCardInputs further = reading;
    further.reading = readingAt(120);
    CallsCardInputs stopping = reading;
    stopping.reading = readingAt(60, true);
    CallsCardInputs foundFolder = reading;
    foundFolder.reading->folder = std::filesystem::path("/m/Meetings/a");
    CallsCardInputs withRow = further;
    withRow.rows.push_back(storedCall("b"));
    CallsCardInputs ended = reading;
    ended.reading.reset();
    const struct {
        const char* name;
        const CallsCardInputs& next;
        bool inPlace;
    } cases[] = {{"further on", further, true},  {"stopping", stopping, true},
                 {"the same", reading, true},    {"its folder found", foundFolder, false},
                 {"a row more", withRow, false}, {"ended", ended, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallsCardRules::onlyReadingMoved(reading, c.next), c.inPlace);
    }
}

TEST(CallsCardMotionTests, ANewRowFadesInAlongTheCurveAndTheRowsThatStayDoNot) {
    l10n::setUp("en");
    // Both settings are run because they differ in the curve but not in which rows fade: less
    // motion still fades the new row.
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "less motion" : "full motion");
        auto* card = new CallsCardContent(listing({"a", "b"}), [reduce] { return reduce; });
        test::PictureHost host(card, 600);
        EXPECT_TRUE(card->arriving().empty()) << "the first picture shows at once";

        card->setInputs(listing({"c", "a", "b"}));
        // Rows a and b were pushed down, yet only c counts as arriving, since rows are told apart
        // by call and not by position.
        EXPECT_EQ(folders(card->arriving()), std::vector<std::string>{"c"});
        ASSERT_TRUE(card->arrivalCurve().has_value());
        EXPECT_EQ(*card->arrivalCurve(), CallsCardRules::motion(reduce));
        // The fade runs on the event loop, so the test has to wait for it; the effect on the row
        // is looked at only once nothing is arriving any more.
        ASSERT_TRUE(test::waitUntil([&] { return card->arriving().empty(); }));
        EXPECT_EQ(rowOf(*card, "c")->graphicsEffect(), nullptr) << "settled rows are drawn directly";

        // A change of what the rows say moves nothing.
        CallsCardInputs renamed = listing({"c", "a", "b"});
        renamed.rows[1].title = "Renamed";
        card->setInputs(renamed);
        EXPECT_TRUE(card->arriving().empty());
    }
}

TEST(CallsCardMotionTests, TheReadingRowFadesInAndThenStaysWithItsBarGliding) {
    l10n::setUp("en");
    auto* card = new CallsCardContent(listing({"a"}), [] { return false; });
    test::PictureHost host(card, 600);
    CallsCardInputs reading = listing({"a"});
    reading.reading = readingAt(60);
    card->setInputs(reading);
    // Kept to compare with the row after the next change: the same address then means that the row
    // was not replaced.
    CallsReadingRow* row = card->readingRow();
    ASSERT_NE(row, nullptr);
    const std::vector<QWidget*> arriving = card->arriving();
    EXPECT_NE(std::find(arriving.begin(), arriving.end(), row), arriving.end());

    // Progress reports keep the very row (and so the keyboard on its stop button); its bar glides
    // towards the new share.
    CallsCardInputs further = listing({"a"});
    further.reading = readingAt(300);
    card->setInputs(further);
    EXPECT_EQ(card->readingRow(), row);
    // fraction is the share the bar is heading for and changes at once, while shownFraction is
    // what it draws and follows behind. No waiting comes between setInputs and these checks, so
    // the drawn share is still short of the target.
    EXPECT_DOUBLE_EQ(row->bar()->fraction(), further.reading->progress.fraction());
    EXPECT_LT(row->bar()->shownFraction(), row->bar()->fraction());
    // Only asks that the bar has moved past the old share, so the test need not wait for the end
    // of the glide.
    ASSERT_TRUE(test::waitUntil([&] { return row->bar()->shownFraction() > reading.reading->progress.fraction(); }));
}

// A reading that ends leaves its row's picture where the row stood, fading out along the card's
// curve over what took its place; then nothing is left of it.
TEST(CallsCardMotionTests, TheReadingRowThatGoesFadesOutWhereItStood) {
    l10n::setUp("en");
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "less motion" : "full motion");
        CallsCardInputs reading = listing({"a"});
        reading.reading = readingAt(60);
        auto* card = new CallsCardContent(reading, [reduce] { return reduce; });
        test::PictureHost host(card, 600);
        ASSERT_NE(card->readingRow(), nullptr);
        EXPECT_EQ(card->leaving(), nullptr);
        // Taken before the change, because the row is gone afterwards. It is mapped into the
        // card's coordinates so that it can be compared with the geometry of the picture, which is
        // placed in the card.
        const QRect stood(card->readingRow()->mapTo(card, QPoint(0, 0)), card->readingRow()->size());

        // The call read is stored: its row comes into the list as the reading row goes.
        card->setInputs(listing({"b", "a"}));
        // The row itself goes at once; only its picture is left to fade, and the card hands that
        // out separately as leaving.
        EXPECT_EQ(card->readingRow(), nullptr);
        QWidget* leaving = card->leaving();
        ASSERT_NE(leaving, nullptr);
        EXPECT_EQ(leaving->geometry(), stood);
        EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the rows beneath";
        ASSERT_TRUE(card->departureCurve().has_value());
        EXPECT_EQ(*card->departureCurve(), CallsCardRules::motion(reduce));
        EXPECT_EQ(folders(card->arriving()), std::vector<std::string>{"b"}) << "the new row fades in meanwhile";
        // An opacity below 1 shows that the fade is under way, so the picture taken next catches
        // it in the middle.
        ASSERT_TRUE(test::waitUntil([&] { return card->leavingOpacity() < 1; }));
        if (!reduce) test::PictureHost::layOut(card, 600), test::picture(card, "calls-reading-leaving");
        ASSERT_TRUE(test::waitUntil([&] { return card->leaving() == nullptr; }));
        // A widget handed to deleteLater stays a child until its delete event is handled. Sending
        // those events now keeps such widgets out of the counts below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(card->findChildren<CallsReadingRow*>().empty());
        EXPECT_EQ(card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), size_t(1))
            << "the card's content alone, no picture left over it";
    }
}

// Follows one picture through three changes. The reading ends and leaves it, a refreshed list must
// not cut it short, and a reading that starts again removes it at once, as two would otherwise
// stand in the same place.
TEST(CallsCardMotionTests, ANewReadingReplacesTheFadingPictureAndAnUnshownCardLeavesNone) {
    l10n::setUp("en");
    CallsCardInputs reading = listing({"a"});
    reading.reading = readingAt(60);
    auto* card = new CallsCardContent(reading, [] { return false; });
    test::PictureHost host(card, 600);
    // The same list without a reading: only the reading row goes, and no new row arrives with it.
    card->setInputs(listing({"a"}));
    ASSERT_NE(card->leaving(), nullptr);
    // A rebuild while it fades (the list refreshed) keeps it fading.
    card->setInputs(listing({"c", "a"}));
    ASSERT_NE(card->leaving(), nullptr);
    card->setInputs(reading);
    EXPECT_EQ(card->leaving(), nullptr) << "the new reading row stands where the picture was";
    EXPECT_NE(card->readingRow(), nullptr);

    // Never on screen, a card has no picture to leave.
    CallsCardContent hidden(reading, [] { return false; });
    hidden.setInputs(listing({"a"}));
    EXPECT_EQ(hidden.leaving(), nullptr);
}

TEST(CallsCardMotionTests, WithLessMotionTheBarJumpsToItsShare) {
    l10n::setUp("en");
    CallsCardInputs reading = listing({"a"});
    reading.reading = readingAt(60);
    auto* card = new CallsCardContent(reading, [] { return true; });
    test::PictureHost host(card, 600);
    CallsCardInputs further = reading;
    further.reading = readingAt(300);
    card->setInputs(further);
    // Looked at straight after setInputs, without waiting: with reduced motion the drawn share has
    // to be at the target already, where the gliding bar would still lag.
    EXPECT_DOUBLE_EQ(card->readingRow()->bar()->shownFraction(), further.reading->progress.fraction());
}

TEST(CallsCardMotionTests, TheKeyboardsControlAndThePointersRowOutliveARebuild) {
    l10n::setUp("en");
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new CallsCardContent(listing({"a", "b"}), {}, &window);
    column->addWidget(card);
    // Held at the top, as the island holds it: a row more pushes the others down.
    column->addStretch(1);
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    // Keyboard focus is only given out in the active window, so the focus checks below mean
    // nothing before this holds.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }));
    CallsTabRow* focused = rowOf(*card, "b");
    ASSERT_NE(focused, nullptr);
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    // The pointer rests on the first row.
    CallsTabRow* first = rowOf(*card, "a");
    // This moves the real pointer of the session. The check after it stops the test where the
    // platform doesn't allow that, since the hover checks would then fail for a reason of their
    // own.
    QCursor::setPos(first->mapToGlobal(first->rect().center()));
    ASSERT_TRUE(first->rect().contains(first->mapFromGlobal(QCursor::pos()))) << "this platform moves no pointer";
    // Tells the box directly that the pointer is on a, so the starting hover doesn't depend on
    // when an enter event arrives.
    card->dayBoxes().front()->pointer("a", true);

    // A new call comes first: the row now under the pointer is the new one, not the one that moved on.
    card->setInputs(listing({"c", "a", "b"}));
    CallsTabRow* again = rowOf(*card, "b");
    ASSERT_NE(again, nullptr);
    // Only the addresses are compared. The old row may be gone by now, so focused must not be used
    // for anything else.
    EXPECT_NE(again, focused) << "the rows were made anew";
    EXPECT_TRUE(again->hasFocus());
    // After a rebuild the hover comes from where the pointer is, not from the call that had it
    // before: c now stands at the top, where a was.
    EXPECT_TRUE(rowOf(*card, "c")->hovered());
    EXPECT_FALSE(rowOf(*card, "a")->hovered());

    // The same rows again, the pointer still there: the hover stays on its row.
    CallsCardInputs busier = listing({"c", "a", "b"});
    // The week's count changes so that the inputs differ while the rows and their places stay the
    // same.
    busier.week = 7;
    card->setInputs(busier);
    EXPECT_TRUE(rowOf(*card, "c")->hovered());

    // A pointer gone from the card leaves no row hovered after the next change.
    QCursor::setPos(window.mapToGlobal(QPoint(-50, -50)));
    card->setInputs(listing({"d", "c", "a", "b"}));
    // The hover may be let go only after events have run, so each box is asked again until none
    // has a hovered row.
    ASSERT_TRUE(test::waitUntil([&] {
        for (CallsDayBox* box : card->dayBoxes())
            if (box->hovered()) return false;
        return true;
    }));
}

TEST(CallsReadingRowTests, AScreenReaderFindsEachTextOnItsOwnInsideAContainer) {
    l10n::setUp("en");
    const RecordingReading reading = readingAt(240);
    auto* made = new CallsReadingRow(reading, [] {});
    test::PictureHost host(made, 420);
    CallsReadingRow& row = *made;
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->role(), QAccessible::Grouping);

    // Collects what a screen reader would say, in order. On the way it checks that each text is
    // plain static text with an area of its own inside the row, so that a reader can point at it.
    // It is a lambda because the texts are read again after the row changes.
    auto names = [&row] {
        QStringList spoken;
        for (QWidget* text : row.spokenTexts()) {
            QAccessibleInterface* label = QAccessible::queryAccessibleInterface(text);
            EXPECT_EQ(label->role(), QAccessible::StaticText);
            EXPECT_FALSE(text->geometry().isEmpty());
            EXPECT_TRUE(row.rect().contains(text->geometry()));
            spoken << label->text(QAccessible::Name);
        }
        return spoken;
    };
    // The title comes first and the status lines follow. Four in all means three status lines, and
    // the one at index 2, the second of them, ends with the percentage.
    QStringList expected{row.title()};
    expected << row.status();
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(expected.size(), 4);
    EXPECT_TRUE(expected[2].endsWith(QStringLiteral("%")));
    // The stop button and the bar are elements of their own.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row.stopButton())->role(), QAccessible::Button);
    EXPECT_EQ(row.bar()->parentWidget(), &row);

    // Stopping cuts the status to a single line on the same row, so the texts no longer used must
    // also disappear from what is spoken.
    row.setReading(readingAt(240, true));
    EXPECT_EQ(names(), (QStringList{row.title(), QStringLiteral("Stopping\u2026")}));
}

}  // namespace
}  // namespace corvane
