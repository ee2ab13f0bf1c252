/*
 * Tests the page that lists stored calls, shows one call's notes and transcript, and lets its
 * numbered voices be given names. Most tests follow one path: a record built by twoVoices is
 * written to disk, opened() loads a library from that folder, and a CallNotesView is shown over
 * the library and driven by clicks, keys or library setters. The view and the test share the
 * library, so a test can act on either side and check the other. The call must be stored before
 * the library is opened, and the library must outlive the view that refers to it. Where a saved
 * name matters, a second library is opened on the same folder, so that the answer comes from disk
 * and not from memory. Two tests need no stored call and build a single widget by hand.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsPage/CallNotesDetail.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesReadingParts.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesSidebar.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallTranscript.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallTranscriptChips.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesWhosWho.hpp"
#include "CorvaneApp/Meetings/Naming/CallTranscriptName.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class NamesAsGiven : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 0; }
    std::string answer(std::string_view page, std::string_view, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        return std::string(page);
    }
};

// A call of two numbered voices and the person, `turns` turns long, taking turns voice by voice.
MeetingRecord twoVoices(Date start, int turns, bool ended) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = start;
    // The end stands 10 seconds past the last turn's slot: with 6 turns the last one runs from 30
    // to 35 seconds and the call ends at 46. Without an end the record counts as a call still
    // being taken, which the tests of name buttons and of the reading row depend on.
    if (ended) record.endedAt = start.addingSeconds(turns * 6.0 + 10);
    record.event = MeetingEvent{"Voices review", start, {}};
    for (int i = 0; i < turns; ++i) {
        const double at = i * 6.0;
        // Turns go round in threes: 0 is voice 1, 1 is voice 2, 2 is the person, 3 is voice 1
        // again. No two neighbouring turns share a speaker, and a person's turn carries no voice
        // number.
        if (i % 3 == 2) {
            record.segments.emplace_back(MeetingSpeaker::me, at, at + 5, "My line " + std::to_string(i));
        } else {
            record.segments.emplace_back(MeetingSpeaker::them, at, at + 5, "Their line " + std::to_string(i),
                                         int64_t(i % 3 + 1));
        }
    }
    return record;
}

// Gives each test its own home and an empty Meetings folder in it, with helpers to store a call
// and to load the page's library. GoogleTest makes a new fixture object for each test, so calls
// stored by one test are not listed in the next.
class CallsPageNamingTest : public ::testing::Test {
protected:
    // Widgets can't be made before there is an application object, so it is ensured once, before
    // the first test of the suite.
    static void SetUpTestSuite() { test::ensurePictureApplication(); }
    void SetUp() override {
        // The text scale is shared by the whole process. A test that stops early at a failed
        // ASSERT would leave its own scale behind, so it is set back before each test and not only
        // at the end of the one that changes it.
        Theme::setTextScale(1.0);
        root = home.root() / "Meetings";
        fs::create_directories(root);
    }

    // Writes the record into a new folder under root. A library reads the folder when it reloads,
    // so this has to come before opened().
    void store(const MeetingRecord& record) {
        const MeetingStore meetings(root);
        meetings.saveTranscript(record, meetings.makeFolder(record, "UTC"), "UTC");
    }

    // Loads a new library from root and returns it once its calls are read. A second call gives an
    // independent library, which the tests use to see what really reached the disk. The wait is
    // checked with EXPECT because an ASSERT can't be used in a function that returns a value;
    // after a failed wait the library still comes back, so callers check for calls before indexing
    // them.
    std::unique_ptr<CallNotesLibrary> opened() {
        CallNotesLibrary::Services services;
        services.rules = std::make_shared<NamesAsGiven>();
        auto library = std::make_unique<CallNotesLibrary>(MeetingStore(root), services);
        library->reload();
        EXPECT_TRUE(test::waitUntil([&] { return library->loaded(); }));
        return library;
    }

    // The name buttons are children of the transcript's viewport, not of the transcript itself.
    // Hidden ones are left out, so the result is what a person could click.
    static std::vector<CallTranscriptName*> shownChips(CallTranscript* transcript) {
        std::vector<CallTranscriptName*> shown;
        for (auto* chip : transcript->viewport()->findChildren<CallTranscriptName*>())
            if (chip->isVisible()) shown.push_back(chip);
        return shown;
    }

    // Declared before root, whose path lies inside it; members are destroyed in reverse order, so
    // the home goes last.
    test::TemporaryHome home;
    fs::path root;
};

TEST_F(CallsPageNamingTest, NamePeopleOpensTheWhosWhoSheetOverThePageAndItsCancelClosesIt) {
    store(twoVoices(Date::now().addingSeconds(-3600), 6, true));
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    // The buttons of the header depend on the call shown, so the one for naming is looked up by
    // its kind and not by its place in the row.
    const auto& tools = view.detail()->header()->tools();
    auto name = std::find_if(tools.begin(), tools.end(), [](const CallNotesTool* tool) {
        return tool->tool().kind == CallsPageRules::ToolKind::namePeople;
    });
    ASSERT_NE(name, tools.end());
    (*name)->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.findChild<CallNotesWhosWho*>() != nullptr; }));
    auto* sheet = view.findChild<CallNotesWhosWho*>();
    EXPECT_TRUE(sheet->isVisible());
    // The sheet's geometry is in its parent's coordinates, so being equal to the view's own rect
    // means that it covers the page from corner to corner.
    EXPECT_EQ(sheet->geometry(), view.rect());
    EXPECT_EQ(sheet->call().name(), library->calls()[0].name());
    // Both numbered voices have a field.
    EXPECT_TRUE(sheet->field(1));
    EXPECT_TRUE(sheet->field(2));
    ASSERT_TRUE(sheet->cancelButton());
    // Its own Cancel clears the naming from inside its click: the sheet goes after it returns.
    QPointer<CallNotesWhosWho> held(sheet);
    sheet->cancelButton()->click();
    EXPECT_FALSE(library->naming());
    // The guarded pointer turns null when the sheet is destroyed. It must still be set here: the
    // button whose click is being handled belongs to the sheet, and deleting the sheet inside that
    // click would pull the button away under its own handler.
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->isVisible());
    // A deferred delete waits for control to return to the event loop, and a plain round of
    // processEvents need not carry it out, so it is delivered by hand before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(held);

    // A naming of a folder no stored call has lays nothing over the page.
    library->setNaming(std::string("2020-01-01 no such call"));
    // Lets queued work run first, so that a sheet made a moment later would be caught too.
    QApplication::processEvents();
    EXPECT_EQ(view.findChild<CallNotesWhosWho*>(), nullptr);
}

TEST_F(CallsPageNamingTest, ReturnPressesTheFocusedButtonOfThePageAndOfTheSheet) {
    store(twoVoices(Date::now().addingSeconds(-3600), 6, true));
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    view.activateWindow();
    // Only the active window has a focused widget, so keys and focus checks mean nothing before
    // the window is active.
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    const auto& tools = view.detail()->header()->tools();
    auto name = std::find_if(tools.begin(), tools.end(), [](const CallNotesTool* tool) {
        return tool->tool().kind == CallsPageRules::ToolKind::namePeople;
    });
    ASSERT_NE(name, tools.end());
    (*name)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(*name, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return view.findChild<CallNotesWhosWho*>() != nullptr; }));
    auto* sheet = view.findChild<CallNotesWhosWho*>();
    ASSERT_TRUE(sheet->field(1) && sheet->field(1)->textBox());
    // Something must be typed before cancelling, or the check below that voice 1 has no name would
    // hold even if Cancel saved the sheet.
    QTest::keyClicks(sheet->field(1)->textBox(), QStringLiteral("Ana"));
    // Return on a focused Cancel cancels: the name typed is not kept.
    sheet->cancelButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(sheet->cancelButton()->hasFocus());
    QTest::keyClick(sheet->cancelButton(), Qt::Key_Return);
    EXPECT_FALSE(library->naming());
    // A new library reads the folder again. The first one could hold a name in memory that was
    // never written, or the other way round.
    const auto reread = opened();
    ASSERT_FALSE(reread->calls().empty());
    EXPECT_EQ(reread->calls()[0].record.givenLabel(1), std::nullopt);

    // Enter in a name field still saves the sheet.
    (*name)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(*name, Qt::Key_Enter);
    // The cancelled sheet is hidden at once but destroyed later, so the view may still have it as
    // a child. The search is repeated on each try and takes only a visible sheet.
    ASSERT_TRUE(test::waitUntil([&] {
        sheet = view.findChild<CallNotesWhosWho*>();
        return sheet && sheet->isVisible();
    }));
    ASSERT_TRUE(sheet->field(1) && sheet->field(1)->textBox());
    sheet->field(1)->textBox()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(sheet->field(1)->textBox(), QStringLiteral("Ana"));
    QTest::keyClick(sheet->field(1)->textBox(), Qt::Key_Return);
    EXPECT_FALSE(library->naming());
    const auto saved = opened();
    ASSERT_FALSE(saved->calls().empty());
    EXPECT_EQ(saved->calls()[0].record.givenLabel(1), std::optional<std::string>("Ana"));
}

// Walks the sheet with Tab alone and records what a screen reader would say at each stop, then
// checks that the two buttons can be seen to have the focus.
TEST_F(CallsPageNamingTest, TabGoesThroughTheSheetsFieldsEachTellingItsVoiceAndItsButtons) {
    store(twoVoices(Date::now().addingSeconds(-3600), 6, true));
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    library->setNaming(library->calls()[0].name());
    auto* sheet = view.findChild<CallNotesWhosWho*>();
    ASSERT_TRUE(sheet && sheet->field(1) && sheet->field(2));
    sheet->field(1)->textBox()->setFocus(Qt::TabFocusReason);
    std::vector<QString> stops;
    // Four stops and one more: the fifth must be the first field again, which shows that Tab goes
    // round inside the sheet and does not leave for the page beneath.
    for (int step = 0; step < 5; ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, sheet->rows()) << "the rows' scroll area took the focus";
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(focused);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->text(QAccessible::Name).isEmpty()) << focused->metaObject()->className();
        // Name and description are joined by a space, so a button without a description leaves
        // that space at its end, as in "Cancel ".
        stops.push_back(read->text(QAccessible::Name) + QStringLiteral(" ") + read->text(QAccessible::Description));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(stops, (std::vector<QString>{QStringLiteral("Name Person 1"), QStringLiteral("Name Person 2"),
                                           QStringLiteral("Cancel "), QStringLiteral("Save names "),
                                           QStringLiteral("Name Person 1")}));
    // Both buttons show where the keyboard is: a ring along the inner edge, in the highlight's
    // colour on Cancel and white on the blue Save.
    for (QWidget* button : {static_cast<QWidget*>(sheet->cancelButton()), static_cast<QWidget*>(sheet->saveButton())}) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        // The focus goes back to a field first, so the plain picture is taken without a ring. On
        // the second round this also takes the focus away from Cancel.
        sheet->field(1)->textBox()->setFocus(Qt::TabFocusReason);
        const QImage plain = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus());
        const QImage ringed = button->grab().toImage();
        // One pixel in from the left edge and halfway down: inside the ring, clear of the rounded
        // corners and of the label.
        const QPoint edge(1, plain.height() / 2);
        const QColor before = plain.pixelColor(edge);
        const QColor after = ringed.pixelColor(edge);
        const QColor wanted = button == sheet->saveButton()
                                  ? QColor(Qt::white)
                                  : button->palette().color(QPalette::Active, QPalette::Highlight);
        // The sum of the differences in red, green and blue, from 0 for the same colour to 765
        // between black and white.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The focused edge must come more than 60 nearer to the ring's colour than the plain edge
        // was. If the plain edge is 300 away, the focused one must be under 240. An exact match is
        // not asked for, since smoothing may blend the ring with what lies under it. A plain edge
        // within 60 of the ring's colour could never pass.
        EXPECT_LT(distance(after, wanted), distance(before, wanted) - 60)
            << before.name().toStdString() << " → " << after.name().toStdString();
    }
}

TEST_F(CallsPageNamingTest, NamesSavedInTheSheetReachTheTranscript) {
    store(twoVoices(Date::now().addingSeconds(-3600), 6, true));
    auto library = opened();
    // The tab is chosen before the view is made, so the view has to take its first tab from the
    // library and not only follow later changes.
    library->setTab(CallNotesLibrary::Tab::transcript);
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    library->setNaming(library->calls()[0].name());
    // There is no wait here: the sheet has to be made while setNaming runs, before it returns.
    auto* sheet = view.findChild<CallNotesWhosWho*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->field(1) && sheet->field(1)->textBox());
    QTest::keyClicks(sheet->field(1)->textBox(), QStringLiteral("Ana"));
    // The binding follows the typing and already holds the name before Save is pressed.
    EXPECT_EQ(sheet->binding(1).name, "Ana");
    sheet->saveButton()->click();
    EXPECT_FALSE(library->naming());
    // The transcript takes the new name over some time after the save, so its rows are fetched
    // again on each try. Row 0 is the first turn of voice 1, the voice just named.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto rows = view.detail()->transcript()->rows().rows();
        return !rows.empty() && rows[0].name == "Ana";
    }));
    // The name stands on disk too.
    const auto reread = opened();
    ASSERT_FALSE(reread->calls().empty());
    EXPECT_EQ(reread->calls()[0].record.givenLabel(1), std::optional<std::string>("Ana"));
}

// Runs the same six turns twice, once as an ended call and once as one still being taken. The rows
// of an ended call carry the voice that can be named; in a call being taken no row does, so no
// button can appear.
TEST_F(CallsPageNamingTest, OnlyTheHeadedTurnsOfNumberedVoicesInAnEndedCallHaveNameButtons) {
    struct Case {
        const char* what;
        bool ended;
        bool chips;
    };
    for (const Case& c : {Case{"ended", true, true}, Case{"still being taken", false, false}}) {
        SCOPED_TRACE(c.what);
        const auto record = twoVoices(Date::now().addingSeconds(-3600), 6, c.ended);
        // Stored here without the fixture's store(), because the folder is needed at the end of
        // the round to remove the call.
        const MeetingStore meetings(root);
        const auto folder = meetings.makeFolder(record, "UTC");
        meetings.saveTranscript(record, folder, "UTC");
        auto library = opened();
        library->setTab(CallNotesLibrary::Tab::transcript);
        CallNotesView view(*library);
        view.resize(940, 620);
        view.show();
        auto* transcript = view.detail()->transcript();
        const auto& rows = transcript->rows().rows();
        size_t voiced = 0;
        for (const auto& row : rows) {
            // A set voice marks a row whose speaker can be named. The person's own rows read "You"
            // and must not have one.
            if (row.voice) {
                ++voiced;
                EXPECT_EQ(row.kind, TranscriptRow::Kind::turn);
                EXPECT_NE(row.name, "You");
            }
        }
        if (!c.chips) {
            EXPECT_EQ(voiced, 0u);
            // Gives buttons the chance to appear before their absence is checked; without it the
            // check could pass simply by being early.
            QApplication::processEvents();
            EXPECT_TRUE(shownChips(transcript).empty());
        } else {
            // Turns 0, 1, 3, 4 are of voices 1, 2, 1, 2; 2 and 5 are the person's.
            EXPECT_EQ(voiced, 4u);
            ASSERT_TRUE(test::waitUntil([&] { return shownChips(transcript).size() == 4u; }));
            // Buttons are looked up by the entry number of the turn, not by the row. Both are 0
            // here, but a note between turns would set them apart.
            auto* first = transcript->chips().chip(0);
            ASSERT_TRUE(first);
            // Over the drawn name of its row.
            const QRect row = transcript->visualRect(transcript->rows().index(0));
            // Only the top left corners are compared, as the button may be wider or taller than
            // the drawn name.
            EXPECT_EQ(first->geometry().topLeft(), CallTranscript::nameRect(row).topLeft());
            EXPECT_EQ(first->text(), QStringLiteral("Person 1"));
            first->click();
            ASSERT_TRUE(library->renaming());
            EXPECT_EQ(library->renaming()->entry, 0);
            EXPECT_TRUE(test::waitUntil([&] { return first->popover() && first->popover()->isVisible(); }));
            // Closing the popover must also end the renaming in the library, or the library would
            // still hold a renaming with nothing on screen for it.
            first->popover()->close();
            EXPECT_FALSE(library->renaming());
        }
        // The next round expects its own call to be the only one in the folder.
        fs::remove_all(folder);
    }
}

TEST_F(CallsPageNamingTest, ALongCallMakesNameButtonsOnlyForTheRowsInView) {
    // 2000 turns of 6 seconds are 12000 seconds, about 3 hours 20 minutes, so a call begun 4 hours
    // ago has ended by now. Turns of the numbered voices make up 1334 of them, far more than the
    // 40 buttons allowed below.
    store(twoVoices(Date::now().addingSeconds(-4 * 3600), 2000, true));
    auto library = opened();
    library->setTab(CallNotesLibrary::Tab::transcript);
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    auto* transcript = view.detail()->transcript();
    ASSERT_TRUE(test::waitUntil([&] { return transcript->chips().count() > 0; }));
    EXPECT_LT(transcript->chips().count(), 40u);
    EXPECT_TRUE(transcript->chips().chip(0));
    // Far down the call, the first rows' buttons are gone and those in view are there.
    const auto& rows = transcript->rows().rows();
    // Walks back from the last row to the nearest one whose voice can be named, since only such a
    // row has a button to look for. The last turn, 1999, is voice 2's (1999 % 3 is 1), so only
    // rows after it without a voice are passed over.
    size_t headed = rows.size() - 1;
    while (headed > 0 && !rows[headed].voice) --headed;
    const QModelIndex end = transcript->rows().index(int(headed));
    // The rows are laid out in batches: the end stands in view once they all are.
    ASSERT_TRUE(test::waitUntil([&] {
        // Scrolled again on each try: while batches are still being laid out the end moves further
        // down, and a single scroll would stop short of it.
        transcript->scrollTo(end, QAbstractItemView::PositionAtBottom);
        return transcript->viewport()->rect().contains(transcript->visualRect(end));
    }));
    // Buttons of rows that left the view are dropped, so their number stays bounded however far
    // the call is scrolled. A pointer to a button must not be kept across a scroll.
    ASSERT_TRUE(test::waitUntil([&] { return transcript->chips().chip(0) == nullptr; }));
    EXPECT_LT(transcript->chips().count(), 40u);
    EXPECT_TRUE(transcript->chips().chip(*rows[headed].entry));
}

TEST_F(CallsPageNamingTest, TheMouseChoosesTranscriptTextAcrossRowsAndCopiesIt) {
    auto record = twoVoices(Date::now().addingSeconds(-3600), 6, true);
    // At 3 seconds the note falls between turn 0, which starts at 0, and turn 1, which starts at
    // 6, so it becomes row 1 and the second spoken turn becomes row 2.
    record.jots = {MeetingJot{3, "a note between"}};
    store(record);
    auto library = opened();
    library->setTab(CallNotesLibrary::Tab::transcript);
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    auto* transcript = view.detail()->transcript();
    ASSERT_TRUE(test::waitUntil([&] { return transcript->chips().chip(0) != nullptr; }));
    const auto& rows = transcript->rows().rows();
    ASSERT_GE(rows.size(), 3u);
    ASSERT_EQ(rows[0].text, "Their line 0");
    ASSERT_EQ(rows[1].kind, TranscriptRow::Kind::jot);
    ASSERT_EQ(rows[2].text, "Their line 1");
    // A scroll area gets its mouse events through its viewport, and visualRect is in the
    // viewport's coordinates, so the presses are sent there.
    QWidget* port = transcript->viewport();
    const QRect first = transcript->visualRect(transcript->rows().index(0));
    const QRect name = CallTranscript::nameRect(first);
    // The first line of the spoken text stands under the name.
    const int textY = name.bottom() + 10;
    const QRect third = transcript->visualRect(transcript->rows().index(2));
    // The drag goes from the left edge of the first row's text to a point near the right edge at
    // the bottom of the third row. That point lies past the end of the short line, so the whole
    // line is chosen.
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(name.left(), textY));
    QTest::mouseMove(port, QPoint(port->width() - 4, third.bottom() - 12));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(port->width() - 4, third.bottom() - 12));
    // The note between is not spoken text: it is left out of the choice.
    EXPECT_EQ(transcript->chosenText(), QStringLiteral("Their line 0\nTheir line 1"));
    EXPECT_EQ(transcript->chosenIn(0), (std::pair<int, int>{0, 12}));
    EXPECT_FALSE(transcript->chosenIn(1));
    {
        // Twice the view's size at a device pixel ratio of 2: the layout stays the same and the
        // saved picture has twice the detail.
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        view.render(&image);
        test::IslandPicture shot;
        shot.image = image;
        test::savePicture(shot, "calls-page-transcript-chosen");
    }
    // The window's own Copy on the same keys stands back while text is chosen here.
    bool windowCopied = false;
    // A shortcut of the window would normally take Ctrl+C before the transcript sees it as a key
    // press. The flag staying false shows that the transcript claims the key while it has chosen
    // text.
    QAction windowCopy(&view);
    windowCopy.setShortcut(QKeySequence::Copy);
    windowCopy.setShortcutContext(Qt::WindowShortcut);
    view.addAction(&windowCopy);
    QObject::connect(&windowCopy, &QAction::triggered, [&] { windowCopied = true; });
    // Emptied first, so text left from before can't be mistaken for what the transcript copies.
    QApplication::clipboard()->clear();
    QTest::keyClick(transcript, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Their line 0\nTheir line 1"));
    EXPECT_FALSE(windowCopied);

    // A double click chooses the word under it.
    const int inLine =
        name.left() + int(QFontMetricsF(Theme::scaledFont(14)).horizontalAdvance(QStringLiteral("Their li")));
    // The point lies as far in as "Their li" is wide, which is inside the word "line". The width
    // is measured in the scaled font, so it follows the text scale.
    QTest::mouseDClick(port, Qt::LeftButton, {}, QPoint(inLine, textY));
    EXPECT_EQ(transcript->chosenText(), QStringLiteral("line"));
    // Escape lets the choice go; a click on nothing chooses nothing.
    QTest::keyClick(transcript, Qt::Key_Escape);
    EXPECT_TRUE(transcript->chosenText().isEmpty());
    // The click lands on real text, but press and release are at the same point, so the choice
    // spans nothing.
    QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(name.left(), textY));
    EXPECT_TRUE(transcript->chosenText().isEmpty());
}

// Builds the card of a recording being read on its own, without a library or a view, and checks it
// as it reads, as it stops and in large text.
TEST_F(CallsPageNamingTest, TheReadingCardShowsItsStepsAsOneElementEachAndTheLastSixLinesHeard) {
    RecordingReading reading;
    const std::string longName = "a-very-long-recording-name-from-the-phone-of-someone-far-away-2026-12-01.m4a";
    reading.progress = RecordingImport::Progress::make(RecordingImport::Stage::listening, longName, 600, 120, true, 6);
    reading.startedAt = Date::now().addingSeconds(-3600);
    // Seven lines, one more than the card shows, so "Heard 1" has to drop out and the other six
    // must keep their order.
    for (int i = 0; i < 7; ++i)
        reading.lines.emplace_back(MeetingSpeaker::them, i * 10.0, i * 10.0 + 5, "Heard " + std::to_string(i + 1));
    struct Case {
        const char* what;
        bool stopping;
        double scale;
    };
    for (const Case& c : {Case{"reading", false, 1.0}, Case{"stopping", true, 1.0}, Case{"large text", false, 1.4}}) {
        SCOPED_TRACE(c.what);
        Theme::setTextScale(c.scale);
        // Each round works on its own copy, so that the stopping flag of one case does not carry
        // over.
        auto shown = reading;
        shown.stopping = c.stopping;
        CallNotesReading card(shown, [] {});
        // heightForWidth gives -1 for a widget whose height does not depend on its width; the card
        // then gets a fixed 640.
        card.resize(520, card.heightForWidth(520) > 0 ? card.heightForWidth(520) : 640);
        card.show();
        QApplication::processEvents();
        const auto rows = card.findChildren<ReadingStepRow*>();
        const auto steps = shown.progress.steps();
        ASSERT_EQ(rows.size(), qsizetype(steps.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(rows[i]);
            ASSERT_TRUE(read);
            // No children means that a screen reader meets each step as one element, its state
            // read as the description, and does not stop at the icon and the text apart.
            EXPECT_EQ(read->childCount(), 0);
            EXPECT_EQ(read->text(QAccessible::Description), rows[i]->stateWord());
        }
        // The first step is done (the file opened), the second under way.
        EXPECT_EQ(rows[0]->stateWord(), QStringLiteral("Done"));
        EXPECT_EQ(rows[1]->stateWord(), QStringLiteral("Now"));
        // The long file name keeps its start and its end.
        const QString first = rows[0]->shownText();
        EXPECT_TRUE(first.contains(QChar(0x2026))) << first.toStdString();
        EXPECT_TRUE(first.endsWith(QStringLiteral(".m4a\u201d"))) << first.toStdString();
        // Lines two to seven, oldest first.
        QStringList heard;
        // The card's own heading, "Heard so far", begins with the same word as the lines and has
        // to be kept out of the list.
        for (QLabel* label : card.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Heard ")) && label->text() != QStringLiteral("Heard so far"))
                heard << label->text();
        EXPECT_EQ(heard,
                  (QStringList{QStringLiteral("Heard 2"), QStringLiteral("Heard 3"), QStringLiteral("Heard 4"),
                               QStringLiteral("Heard 5"), QStringLiteral("Heard 6"), QStringLiteral("Heard 7")}));
        bool saysStopping = false;
        for (QLabel* label : card.findChildren<QLabel*>())
            saysStopping |= label->text() == QStringLiteral("Stopping\u2026");
        EXPECT_EQ(saysStopping, c.stopping);
        QImage image(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(QColor(0x0b, 0x0d, 0x12));
        // Drawn with its children but without the window background, which would otherwise cover
        // the dark fill.
        card.render(&image, {}, {}, QWidget::DrawChildren);
        test::IslandPicture shot;
        shot.image = image;
        // The names tell the three cases apart: "calls-page-reading-10",
        // "calls-page-reading-stopping10" and "calls-page-reading-14".
        test::savePicture(shot, std::string("calls-page-reading-") + (c.stopping ? "stopping" : "") +
                                    std::to_string(int(c.scale * 10)));
    }
    Theme::setTextScale(1.0);
}

TEST_F(CallsPageNamingTest, TheRowOfTheRecordingBeingReadSaysHowFarItHasCome) {
    const auto record = twoVoices(Date::now().addingSeconds(-600), 3, false);
    const MeetingStore meetings(root);
    const auto folder = meetings.makeFolder(record, "UTC");
    meetings.saveTranscript(record, folder, "UTC");
    auto library = opened();
    // The library gets a callback that refers to this variable, not a copy. Changing it changes
    // what the library will read next, but the page learns of it only through
    // noteReadingChanged().
    std::optional<RecordingReading> reading = RecordingReading{};
    reading->progress =
        RecordingImport::Progress::make(RecordingImport::Stage::listening, "talk.wav", 100, 50, true, 6);
    // The folder is what ties the reading to one stored call, and so to the row that shows the
    // progress.
    reading->folder = folder;
    library->setRecordings(CallNotesLibrary::Recordings{[&] { return reading; }, [](const fs::path&) { return true; },
                                                        [] {}, [](const fs::path&) {}, [] {}});
    library->noteReadingChanged();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.sidebar()->list());
    ASSERT_TRUE(list);
    // The day's heading is child 0 and the call is child 1.
    ASSERT_EQ(list->childCount(), 2);
    // The expected percent is worked out from the same progress, rounded to a whole number, so the
    // test does not depend on how the stages are weighted.
    const long long percent = std::lround(reading->progress.fraction() * 100);
    EXPECT_TRUE(list->child(1)
                    ->text(QAccessible::Name)
                    .endsWith(QStringLiteral(", Reading the recording, %1 percent").arg(percent)))
        << list->child(1)->text(QAccessible::Name).toStdString();
    reading.reset();
    // With the reading gone, the row has to drop the words again once the library is told.
    library->noteReadingChanged();
    EXPECT_FALSE(list->child(1)->text(QAccessible::Name).contains(QStringLiteral("Reading")));
}

TEST_F(CallsPageNamingTest, AToolsHoverFillFadesInAndOut) {
    CallsPageRules::Tool tool{CallsPageRules::ToolKind::copy, "Copy", "doc.on.doc", CallsPageRules::ToolTone::quiet,
                              std::nullopt};
    CallNotesTool button(tool, false, false);
    button.resize(button.sizeHint());
    button.show();
    const QColor rest = button.fill(false), hovered = button.fill(true);
    // If the two colours were the same, the waits below would pass with no fade at all.
    ASSERT_NE(rest, hovered);
    EXPECT_EQ(button.shownFill(), rest);
    // Enter and leave are sent straight to the button, so the test does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
    // Not at once: the fill passes between its two colours on its way.
    EXPECT_NE(button.shownFill(), hovered);
    EXPECT_TRUE(test::waitUntil([&] { return button.shownFill() == hovered; }));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_TRUE(test::waitUntil([&] { return button.shownFill() == rest; }));
}

TEST_F(CallsPageNamingTest, ACallRowsHoverFadesInAndTheRowLeftFadesOut) {
    // Both calls of today, also just after midnight: between the local midnight and now.
    const Date now = Date::now();
    const Date midnight =
        Date::fromMilliseconds(static_cast<double>(QDate::currentDate().startOfDay().toMSecsSinceEpoch()));
    // Two thirds and one third of the way from midnight to now: at 15:00 the calls start at 10:00
    // and 05:00. A fixed "an hour ago" would fall on the day before when the test runs at half
    // past midnight, and would add a second heading.
    store(twoVoices(midnight.addingSeconds(now.secondsSince(midnight) * 2 / 3), 3, true));
    auto other = twoVoices(midnight.addingSeconds(now.secondsSince(midnight) / 3), 3, true);
    other.event = MeetingEvent{"Second call", other.startedAt, {}};
    store(other);
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    auto* list = view.sidebar()->list();
    ASSERT_EQ(list->rows().rows().size(), 3u);  // the day's heading and two calls
    // Worked out anew at each use, since visualRect gives where the row stands at that moment.
    const auto centre = [&](int row) { return list->visualRect(list->rows().index(row)).center(); };
    QTest::mouseMove(list->viewport(), centre(0));
    QApplication::processEvents();
    EXPECT_EQ(list->hoverAmount(0), 0.0);  // a heading takes no hover
    QTest::mouseMove(list->viewport(), centre(1));
    EXPECT_TRUE(test::waitUntil([&] { return list->hoverAmount(1) == 1.0; }));
    QTest::mouseMove(list->viewport(), centre(2));
    // The two fades run side by side: row 1 goes down while row 2 comes up, so each row needs an
    // amount of its own.
    EXPECT_GT(list->hoverAmount(1), 0.0);  // still on its way out
    EXPECT_TRUE(test::waitUntil([&] { return list->hoverAmount(1) == 0.0 && list->hoverAmount(2) == 1.0; }));
}

TEST_F(CallsPageNamingTest, TheArrowKeysGoFromCallToCallOverTheDayHeadings) {
    store(twoVoices(Date::now().addingSeconds(-3600), 3, true));
    // The two calls start 29 hours apart, longer than any day, so they can't share a heading
    // whatever the time of the run.
    auto older = twoVoices(Date::now().addingSeconds(-30 * 3600), 3, true);
    older.event = MeetingEvent{"Older sync", older.startedAt, {}};
    store(older);
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    auto* list = view.sidebar()->list();
    const auto& rows = list->rows().rows();
    ASSERT_EQ(rows.size(), 4u);  // Today, a call, Yesterday, a call
    ASSERT_TRUE(rows[2].heading);
    list->setFocus();
    list->setCurrentIndex(list->rows().index(1));
    // Copied out of the rows before any key is pressed, so the comparisons hold even if the list
    // builds its rows again.
    const auto first = rows[1].folder, second = rows[3].folder;
    // Row 2 is the second day's heading, so one press goes from row 1 to row 3, and the library's
    // selection moves with the current row.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(library->selection(), std::optional<std::string>(second));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(library->selection(), std::optional<std::string>(first));
    // Up from the first call stays on it; Home takes the first call, not its heading.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().row(), 1);
    // End goes first, so that Home has a way to go; on row 1 already, Home would prove nothing.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex().row(), 1);
}

TEST_F(CallsPageNamingTest, ACallsNameIsReadAndShownAsItIsWrittenWithoutEscapes) {
    auto record = twoVoices(Date::now().addingSeconds(-3600), 6, true);
    // Holds what HTML would escape or take for markup, "&" and "<b>", beside a dash and an
    // accented letter from outside ASCII.
    const QString name = QStringLiteral("Weekly sync \u2013 Ana & Tom\u00e1s <b>");
    record.event = MeetingEvent{name.toStdString(), record.startedAt, {}};
    store(record);
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.detail()->header()->title() == name; }));
    QLabel* title = view.detail()->header()->titleLabel();
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(title);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(QAccessible::Name), name);
    // Qt reads a widget's tooltip as its description when none is set, so a tooltip written as
    // HTML could bring its escapes into what a screen reader says.
    for (QAccessible::Text kind : {QAccessible::Description, QAccessible::Help}) {
        SCOPED_TRACE(int(kind));
        EXPECT_FALSE(heading->text(kind).contains(QStringLiteral("&amp;"))) << heading->text(kind).toStdString();
        EXPECT_FALSE(heading->text(kind).contains(QStringLiteral("&lt;"))) << heading->text(kind).toStdString();
    }
    EXPECT_EQ(heading->text(QAccessible::Description), name);
    // The tooltips show the name's own characters, never an escape or its markup.
    EXPECT_TRUE(Qt::mightBeRichText(title->toolTip()));
    EXPECT_EQ(QTextDocumentFragment::fromHtml(title->toolTip()).toPlainText(), name);
    auto* list = view.sidebar()->list();
    bool found = false;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QString tip = list->model()->index(row, 0).data(Qt::ToolTipRole).toString();
        // Rows without a tooltip are passed over, so the flag is needed: without it the loop would
        // pass even if no row had one.
        if (tip.isEmpty()) continue;
        found = true;
        EXPECT_TRUE(Qt::mightBeRichText(tip));
        EXPECT_EQ(QTextDocumentFragment::fromHtml(tip).toPlainText(), name);
    }
    EXPECT_TRUE(found);
}

// Whether `shown` is `full`, or its start followed by an ellipsis.
bool wholeOrEllipsed(const QString& shown, const QString& full) {
    if (shown == full) return true;
    // The ellipsis is one character, so dropping the last one leaves the start to compare: "Ana
    // Lin…" fits "Ana Lindqvist". An ellipsis alone passes too, as the empty text starts any text,
    // which is why the people's length is checked separately by the caller.
    return shown.endsWith(QChar(0x2026)) && full.startsWith(shown.chopped(1));
}

TEST_F(CallsPageNamingTest, TheHeadersLineOfDayAndPeopleEndsInAnEllipsisAndKeepsThePeopleReadable) {
    auto record = twoVoices(Date::now().addingSeconds(-3600), 6, true);
    record.names = {{1, "Ana Lindqvist", false}, {2, "Tom\u00e1s Herrera", false}};
    record.recording = MeetingRecording{"weekly-sync.m4a", 3600};
    store(record);
    auto library = opened();
    // From a narrow window, where the line has to be shortened, to one where all of it fits. Each
    // width gets a new view over the same library.
    for (int width : {640, 800, 940, 1400}) {
        SCOPED_TRACE(width);
        CallNotesView view(*library);
        view.resize(width, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        CallNotesMetaLine* meta = view.detail()->header()->metaLine();
        ASSERT_TRUE(test::waitUntil([&] { return !meta->text().isEmpty() && meta->width() > 0; }));
        // A width no line reaches gives the full, unshortened parts, against which the parts shown
        // at the real width are compared.
        const CallNotesMetaLine::Fit all = meta->fit(1e6);
        ASSERT_TRUE(all.people.has_value());
        const CallNotesMetaLine::Fit shown = meta->fit(meta->width());
        // Parts may be missing at a narrow width but never added, and those left must match the
        // full ones place by place, so what goes has to go from the end.
        ASSERT_LE(shown.items.size(), all.items.size());
        for (size_t i = 0; i < shown.items.size(); ++i)
            EXPECT_TRUE(wholeOrEllipsed(shown.items[i], all.items[i])) << shown.items[i].toStdString();
        ASSERT_TRUE(shown.people.has_value());
        EXPECT_TRUE(wholeOrEllipsed(*shown.people, *all.people)) << shown.people->toStdString();
        // The people are read, not just hinted at with an ellipsis.
        EXPECT_GE(shown.people->size(), std::min<qsizetype>(all.people->size(), 12)) << shown.people->toStdString();
        // At the widest nothing is shortened, and a tooltip would only repeat the line. At the
        // other widths the full text must be in the tooltip whenever the line was cut.
        if (width == 1400) {
            EXPECT_EQ(meta->shownText(), meta->text());
            EXPECT_TRUE(meta->toolTip().isEmpty());
        } else if (meta->shownText() != meta->text()) {
            EXPECT_EQ(QTextDocumentFragment::fromHtml(meta->toolTip()).toPlainText(), meta->text());
        }
        QWidget* header = view.detail()->header();
        QPixmap pixmap(header->size() * 2);
        pixmap.setDevicePixelRatio(2);
        header->render(&pixmap);
        // Saved under the width, as in "call-header-640.png", so the rounds do not overwrite each
        // other. A picture that can't be written fails the test.
        EXPECT_TRUE(pixmap.save(QString::fromStdString(
            (test::screensFolder() / ("call-header-" + std::to_string(width) + ".png")).string())));
    }
}

TEST_F(CallsPageNamingTest, TheDayHeadingsAreReadAsHeadingsAndTheCallsAsItems) {
    store(twoVoices(Date::now().addingSeconds(-3600), 6, true));
    auto older = twoVoices(Date::now().addingSeconds(-30 * 3600), 6, true);
    older.event = MeetingEvent{"Older sync", older.startedAt, {}};
    store(older);
    auto library = opened();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    auto* list = view.sidebar()->list();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::List);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Calls"));
    const auto& rows = list->rows().rows();
    // Headings count as children too, so a child's index is the same as its row's index, which the
    // loop below relies on.
    ASSERT_EQ(read->childCount(), int(rows.size()));
    int headings = 0;
    for (int i = 0; i < read->childCount(); ++i) {
        QAccessibleInterface* row = read->child(i);
        ASSERT_TRUE(row);
        SCOPED_TRACE(rows[size_t(i)].text);
        // The way down from the list to a row and the way back up have to agree, or a screen
        // reader would lose its place while moving between rows.
        EXPECT_EQ(read->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), read);
        EXPECT_EQ(row->role(), rows[size_t(i)].heading ? QAccessible::Heading : QAccessible::ListItem);
        // Only the start is compared, because the spoken name may go on after the row's text, as
        // it does for a recording being read.
        EXPECT_TRUE(row->text(QAccessible::Name).startsWith(QString::fromStdString(rows[size_t(i)].text)));
        EXPECT_EQ(row->state().focusable, !rows[size_t(i)].heading);
        // Both rect() and childAt() use screen coordinates, so the centre can be passed on as it
        // is. The same element has to come back, not a second one for the same row.
        EXPECT_EQ(read->childAt(row->rect().center().x(), row->rect().center().y()), row);
        headings += rows[size_t(i)].heading;
    }
    EXPECT_EQ(headings, 2);
    // New rows make new elements: the old ones are no longer valid.
    QAccessibleInterface* before = read->child(0);
    // The id is kept because the element itself is destroyed when the rows change, and the old
    // pointer must not be used after that. Looking up an id that is gone gives null.
    const auto id = QAccessible::uniqueId(before);
    library->setSearch("Older");
    // The search leaves one day heading and one call, hence two rows. It finishes after setSearch
    // returns, so the rows are waited for.
    ASSERT_TRUE(test::waitUntil([&] { return int(list->rows().rows().size()) == 2; }));
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    EXPECT_EQ(read->childCount(), 2);
    EXPECT_EQ(read->child(0)->role(), QAccessible::Heading);

    // The Notes and Transcript buttons are page tabs; the chosen one is selected, and pressing
    // the other chooses it.
    auto* tabs = view.detail()->header()->tabs();
    QAccessibleInterface* tabList = QAccessible::queryAccessibleInterface(tabs);
    ASSERT_TRUE(tabList);
    EXPECT_EQ(tabList->role(), QAccessible::PageTabList);
    QAccessibleInterface* notes = QAccessible::queryAccessibleInterface(tabs->button(CallNotesLibrary::Tab::notes));
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(tabs->button(CallNotesLibrary::Tab::transcript));
    ASSERT_TRUE(notes && said);
    EXPECT_EQ(notes->role(), QAccessible::PageTab);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Transcript"));
    EXPECT_TRUE(notes->state().selected);
    EXPECT_FALSE(said->state().selected);
    ASSERT_TRUE(said->actionInterface());
    // Presses the tab the way a screen reader does, through the action interface and without mouse
    // or focus. The library's tab changes within the call, while the button's selected state may
    // follow later and is waited for.
    said->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(library->tab(), CallNotesLibrary::Tab::transcript);
    EXPECT_TRUE(test::waitUntil([&] { return said->state().selected; }));
}

}  // namespace
}  // namespace corvane
