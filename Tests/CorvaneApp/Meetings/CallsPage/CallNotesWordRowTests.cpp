#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesWordRow.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Meetings/StoredCalls.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The word's row leaves the list; with a use, the forms read the word in the transcript and page.
class WordRules final : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    // Replaces the first match of each form in each segment and counts the replacements. The word
    // goes in exactly as received, with no trimming here, so stray spaces from the caller would
    // show up in the stored transcript.
    int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const override {
        int changed = 0;
        for (auto& segment : record.segments)
            for (const auto& form : forms)
                if (auto at = segment.text.find(form); at != std::string::npos) {
                    segment.text.replace(at, form.size(), word);
                    ++changed;
                }
        return changed;
    }
    // Rebuilds the page line by line, keeping a line only if it has neither the bold word nor
    // "heard as". That drops the row of any word, not just the answered one, which suits a page
    // that lists a single word. The flag and the optional spelling are ignored.
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        std::istringstream in{std::string(page)};
        std::string out, line;
        while (std::getline(in, line))
            if (line.find("**" + std::string(word) + "**") == std::string::npos &&
                (line.find("heard as") == std::string::npos))
                out += line + "\n";
        return out;
    }
};

// Gives the file's raw text, whitespace included, so two reads can be compared byte for byte. A
// file that can't be opened reads as an empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A store with one call whose only segment holds the misheard form "Kuber Netes", and whose page
// lists that same form under "Kubernetes". The two must agree: the row passes the form to the
// rules, and they look for it literally in the segment.
struct StoredWord : test::StoredCalls {
    std::shared_ptr<WordRules> rules = std::make_shared<WordRules>();
    fs::path call =
        add(test::exampleCall({MeetingSegment(MeetingSpeaker::them, 5, 9, "we run it on Kuber Netes now", 1)}),
            "# Notes\n\n## Check these words\n\n- **Kubernetes** — heard as “Kuber Netes”\n");
};

// Sets the rules alone and leaves the other services at their defaults.
CallNotesLibrary::Services wordServices(std::shared_ptr<const MeetingNotesRules> rules) {
    CallNotesLibrary::Services services;
    services.rules = std::move(rules);
    return services;
}

// Puts one word row in an active window. The window owns the row as its Qt parent, and the row is
// given a bare library pointer, so declare the library before Shown to have it destroyed after.
struct Shown {
    QWidget window;
    CallNotesWordRow* row;
    Shown(CallNotesLibrary* library, const CallNotesLibrary::Call& call) {
        Theme::pinColorScheme(&window, ColorScheme::dark);
        // The 5.0 is the same number the stored segment carries, which is how the jump test can
        // expect entry 0. The time label is passed separately, as ready text.
        row = new CallNotesWordRow(library, call, "Kubernetes", {"Kuber Netes"}, 5.0, std::string("9:30 AM"), &window);
        window.resize(520, 120);
        // The window has no layout, so the row is placed by hand. Its height is asked for at the
        // same 520 width it gets, so wrapped text would still fit.
        row->setGeometry(0, 0, 520, row->heightForWidth(520));
        window.show();
        // hasFocus is true only inside an active window, so the focus checks in the tests depend
        // on this wait. It is an EXPECT because the ASSERT macros return from the function, which
        // a constructor does not allow.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST(CallNotesWordRowView, UseWritesTheWordEverywhere) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    // Stops here on an empty library, since indexing calls()[0] would then be out of range.
    ASSERT_EQ(library.calls().size(), 1u);
    Shown shown(&library, library.calls()[0]);
    EXPECT_EQ(shown.row->words()->text(), QStringLiteral("Kubernetes  heard as “Kuber Netes”"));
    ASSERT_TRUE(shown.row->buttons());
    test::picture(shown.row, "notes-word-row");
    // The answers have a fixed order that the tests index by: 0 uses the offered word, 1 opens the
    // field to type another, 2 leaves the word as heard.
    EXPECT_EQ(shown.row->buttons()->answers()[0]->text(), QStringLiteral("Use “Kubernetes”"));
    QTest::mouseClick(shown.row->buttons()->answers()[0], Qt::LeftButton);
    // The closing asterisks tie the search to the bold entry in the list. Both files are read
    // straight after the click with no wait, so the answer has to be written before the click
    // returns.
    EXPECT_EQ(readAll(stored.call / "Notes.md").find("Kubernetes**"), std::string::npos);
    EXPECT_NE(readAll(stored.call / "meeting.json").find("we run it on Kubernetes now"), std::string::npos);
}

TEST(CallNotesWordRowView, TypeItSettlesATrimmedSpellingAndEscapeCloses) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    Shown shown(&library, library.calls()[0]);
    CallNotesWordButtons* buttons = shown.row->buttons();
    QTest::mouseClick(buttons->answers()[1], Qt::LeftButton);
    // typing() holds a spelling while the field is open and nothing once it is closed. It starts
    // out as the offered word, so a small correction needs little typing.
    ASSERT_EQ(buttons->typing(), std::optional<std::string>("Kubernetes"));
    ASSERT_TRUE(test::waitUntil([&] { return buttons->field()->hasFocus(); }));
    EXPECT_EQ(buttons->field()->text(), QStringLiteral("Kubernetes"));

    // Spaces only: the field's Use is disabled at half opacity and Return does nothing.
    buttons->field()->selectAll();
    // The field's text is selected first, so these spaces replace it instead of following it.
    QTest::keyClicks(buttons->field(), QStringLiteral("   "));
    EXPECT_FALSE(buttons->fieldUse()->isEnabled());
    ASSERT_TRUE(buttons->fieldUse()->graphicsEffect());
    QTest::keyClick(buttons->field(), Qt::Key_Return);
    // Asks whether typing() has a value, not whether its text is blank: the field must still be
    // open.
    EXPECT_TRUE(buttons->typing());
    test::picture(shown.row, "notes-word-row-typing");

    QTest::keyClick(buttons->field(), Qt::Key_Escape);
    EXPECT_FALSE(buttons->typing());
    // Taken after Escape and before the second attempt, so the last check shows that the typed
    // spelling is what changed the record.
    const std::string before = readAll(stored.call / "meeting.json");

    QTest::mouseClick(buttons->answers()[1], Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return buttons->field()->hasFocus(); }));
    buttons->field()->selectAll();
    // The spaces around the word are the point: the rules insert what they are given, so an
    // untrimmed spelling would leave "on   K8s  now" and the search for "we run it on K8s now"
    // would fail.
    QTest::keyClicks(buttons->field(), QStringLiteral("  K8s "));
    QTest::keyClick(buttons->field(), Qt::Key_Return);
    EXPECT_FALSE(buttons->typing());
    EXPECT_NE(readAll(stored.call / "meeting.json").find("we run it on K8s now"), std::string::npos);
    EXPECT_NE(before, readAll(stored.call / "meeting.json"));
}

TEST(CallNotesWordRowView, LeaveItChangesNothingButTheList) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    Shown shown(&library, library.calls()[0]);
    const std::string record = readAll(stored.call / "meeting.json");
    QTest::mouseClick(shown.row->buttons()->answers()[2], Qt::LeftButton);
    // Compares the whole text, so even a rewrite of the record with the same meaning but other
    // formatting would fail. Only the page may lose its entry.
    EXPECT_EQ(readAll(stored.call / "meeting.json"), record);
    EXPECT_EQ(readAll(stored.call / "Notes.md").find("Kubernetes**"), std::string::npos);

    // Without a call: the words and the chip only.
    CallNotesWordRow bare(nullptr, std::nullopt, "Kubernetes", {"A", "B", "C"}, std::nullopt, std::nullopt);
    // Both time arguments are empty as well, so there is no chip to show. The three forms appear
    // quoted, joined by commas, in the order given.
    EXPECT_FALSE(bare.buttons());
    EXPECT_FALSE(bare.chip());
    EXPECT_EQ(bare.words()->text(), QStringLiteral("Kubernetes  heard as “A”, “B”, “C”"));
}

// Walked by keyboard and read by a screen reader: each answer says which word it answers, the
// answer under the keyboard shows a ring, and closing the field gives the keyboard back to
// "Type it" rather than to whatever follows the row.
TEST(CallNotesWordRowView, TheKeyboardStaysInTheRowAndEveryStopNamesItsWord) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    Shown shown(&library, library.calls()[0]);
    CallNotesWordButtons* buttons = shown.row->buttons();
    auto* type = buttons->answers()[1];
    EXPECT_EQ(type->accessibleName(), QStringLiteral("Type the right word for “Kubernetes”"));
    EXPECT_EQ(buttons->answers()[2]->accessibleName(), QStringLiteral("Leave “Kubernetes” as it was heard"));
    ASSERT_TRUE(shown.row->jump());
    // Qt keeps and owns this interface, so the test must not delete it.
    QAccessibleInterface* jump = QAccessible::queryAccessibleInterface(shown.row->jump());
    ASSERT_TRUE(jump);
    // The name joins the word to the time, because "9:30 AM" alone would not tell a listener which
    // row the stop belongs to.
    EXPECT_EQ(jump->text(QAccessible::Name), QStringLiteral("Kubernetes, Said at 9:30 AM"));
    // The chip stands at the row's trailing end: its ring keeps inside the row, whole.
    const QRect ring = shown.row->jump()->ringRect().toAlignedRect().translated(shown.row->jump()->pos());
    // The ring was moved by the jump's position to bring it into the row's coordinates. Its
    // fractional edges were rounded outward, so a ring that sticks out by part of a pixel fails
    // too.
    EXPECT_TRUE(shown.row->rect().contains(ring)) << ring.x() << "," << ring.width();

    auto* use = buttons->answers()[0];
    // Grabbed before the button takes focus, to have a ringless picture to compare with.
    const QImage resting = use->grab().toImage();
    use->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(use->hasFocus());
    const QImage ringed = use->grab().toImage();
    // One pixel in from the left edge at half height: close enough to the border to hit the ring
    // and clear of the label.
    const QPoint edge(1, resting.height() / 2);
    EXPECT_NE(resting.pixelColor(edge), ringed.pixelColor(edge)) << "no ring on the focused answer";

    // One way to close the field, with a name that goes into the failure messages to tell which
    // one broke.
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    // Each action asks buttons for its widget when it runs, not when the list is built, because
    // the field is only opened inside the loop.
    const std::vector<Case> closes{
        {"Escape in the field", [&] { QTest::keyClick(buttons->field(), Qt::Key_Escape); }},
        {"a click on Cancel", [&] { QTest::mouseClick(buttons->fieldCancel(), Qt::LeftButton); }},
    };
    for (const auto& close : closes) {
        // Every round starts from the button itself and opens the field by keyboard, so focus has
        // a definite place to return to.
        type->setFocus(Qt::TabFocusReason);
        QTest::keyClick(type, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return buttons->field()->hasFocus(); })) << close.name;
        close.close();
        EXPECT_FALSE(buttons->typing()) << close.name;
        // Checked without waiting: focus must be back by the time the closing key or click has
        // been handled.
        EXPECT_TRUE(type->hasFocus()) << close.name;
    }
}

TEST(CallNotesOfferButtonView, TonesAndSize) {
    // The tolerance leaves room for alpha rounded to 8 bits: 0.03 becomes 8/255, about 0.0314, and
    // 0.08 becomes 20/255, about 0.0784. Both are within 0.002.
    EXPECT_NEAR(CallNotesOfferButton::fill(CallNotesOfferButton::Tone::outline, false).alphaF(), 0.03, 0.002);
    EXPECT_NEAR(CallNotesOfferButton::fill(CallNotesOfferButton::Tone::outline, true).alphaF(), 0.08, 0.002);
    EXPECT_EQ(CallNotesOfferButton::fill(CallNotesOfferButton::Tone::light, true).alphaF(), 1.0f);
    EXPECT_FALSE(CallNotesOfferButton::border(CallNotesOfferButton::Tone::light));
    CallNotesOfferButton shortOne("Use", CallNotesOfferButton::Tone::light, {});
    CallNotesOfferButton longOne("Use this much longer spelling", CallNotesOfferButton::Tone::light, {});
    // The long label has 29 characters against 3, so a factor of three still holds with fixed
    // padding in both widths. A width that ignored the text would fail.
    EXPECT_GT(longOne.sizeHint().width(), shortOne.sizeHint().width() * 3);
    for (auto tone : {CallNotesOfferButton::Tone::light, CallNotesOfferButton::Tone::outline}) {
        auto* button = new CallNotesOfferButton("Leave it", tone, {});
        // The host gets the button's own preferred width, so the picture shows it unstretched.
        test::PictureHost host(button, button->sizeHint().width());
        test::picture(button, tone == CallNotesOfferButton::Tone::light ? "notes-offer-light" : "notes-offer-outline");
    }
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(CallNotesJumpView, AClickShowsTheLineSaidThen) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    Shown shown(&library, library.calls()[0]);
    CallNotesJump* jump = shown.row->jump();
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->label(), shown.row->chip());
    EXPECT_EQ(jump->toolTip(), QStringLiteral("Show where this was said"));
    // The chip keeps its place at the trailing edge; the jump reaches 8 points beyond it.
    EXPECT_EQ(jump->geometry().right() - CallNotesJump::reach, shown.row->width() - 1);

    // The point lies 4 past the margin, so with a reach of 8 it is x = 12, on the label. The last
    // click of this test, at x = 2, stays inside the margin.
    QTest::mouseClick(jump, Qt::LeftButton, {}, QPoint(CallNotesJump::reach + 4, jump->height() / 2));
    EXPECT_EQ(library.tab(), CallNotesLibrary::Tab::transcript);
    ASSERT_TRUE(library.spotlight());
    // The stored call has a single segment, so the line said at that time can only be the first.
    EXPECT_EQ(library.spotlight()->entry, 0);
    EXPECT_EQ(library.spotlight()->call, library.calls()[0].name());
    EXPECT_TRUE(library.spotlight()->lit);  // its fading is the library's own, on the program's clock

    // A screen reader's "Show in transcript" does what a click does.
    library.setTab(CallNotesLibrary::Tab::notes);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(jump);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->actionInterface());
    EXPECT_TRUE(reader->actionInterface()->actionNames().contains(QStringLiteral("Show in transcript")));
    reader->actionInterface()->doAction(QStringLiteral("Show in transcript"));
    // The tab was put back to notes beforehand, so only the reader's action can have brought up
    // the transcript.
    EXPECT_EQ(library.tab(), CallNotesLibrary::Tab::transcript);
    EXPECT_TRUE(library.spotlight());

    // The margin beside the label takes no clicks.
    library.setTab(CallNotesLibrary::Tab::notes);
    // The click does reach the widget, as the margin is part of its geometry. The tab staying on
    // notes shows that the jump itself turns it down.
    QTest::mouseClick(jump, Qt::LeftButton, {}, QPoint(2, jump->height() / 2));
    EXPECT_EQ(library.tab(), CallNotesLibrary::Tab::notes);
}

}  // namespace
}  // namespace corvane

#include <QLabel>

#include "CorvaneApp/Meetings/CallsPage/CallNotesNoModel.hpp"

namespace corvane {
namespace {

TEST(CallNotesNoModelView, SwitchedOffAndCannotByCase) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    for (double scale : {1.0, 1.4}) {
        // The text scale is shared by the whole program, so it is set before the widgets are built
        // and put back to 1 after the loop for the tests that follow.
        Theme::setTextScale(scale);
        // Counts from zero for each scale. The callback holds a reference to it, so it is declared
        // ahead of the widget that may call it.
        int settings = 0;
        auto* off = new CallNotesNoModel(&library, library.calls()[0], CallNotesOffers::Empty::turnOnLocalModel,
                                         [&settings] { ++settings; });
        test::PictureHost hostOff(off, 620);
        EXPECT_EQ(off->title()->text(), QStringLiteral("Set the local model's address to get notes and to-dos"));
        EXPECT_TRUE(off->assistantTile());
        ASSERT_EQ(off->offers().size(), 2u);
        EXPECT_EQ(off->offers()[0]->text(), QStringLiteral("Set the Address"));
        EXPECT_EQ(off->offers()[0]->accessibleName(), QStringLiteral("Set the local model's address"));
        EXPECT_EQ(off->offers()[0]->tone(), CallNotesOfferButton::Tone::light);
        EXPECT_LT(off->offers()[0]->x(), off->offers()[1]->x());
        // The host is 620 wide, so this shows that the text keeps its own limit instead of filling
        // the width.
        EXPECT_LE(off->detail()->width(), 440);
        // The suffix gives each scale its own picture, "notes-no-model-off" and
        // "notes-no-model-off-1.4", so the second pass does not replace the first.
        test::picture(off, std::string("notes-no-model-off") + (scale > 1 ? "-1.4" : ""));
        QTest::mouseClick(off->offers()[0], Qt::LeftButton);
        EXPECT_EQ(settings, 1);
        QTest::mouseClick(off->offers()[1], Qt::LeftButton);
        EXPECT_EQ(library.tab(), CallNotesLibrary::Tab::transcript);
        // Back to notes, or the next pass would find the transcript tab already open and its check
        // would prove nothing.
        library.setTab(CallNotesLibrary::Tab::notes);

        // This case has no settings offer, so the callback can be empty. Reading the transcript is
        // the one thing left to do.
        auto* cannot = new CallNotesNoModel(&library, library.calls()[0], CallNotesOffers::Empty::cantWriteNotes, {});
        test::PictureHost hostCannot(cannot, 620);
        EXPECT_EQ(cannot->title()->text(), QStringLiteral("This computer can't write notes itself"));
        EXPECT_FALSE(cannot->assistantTile());
        ASSERT_EQ(cannot->offers().size(), 1u);
        EXPECT_EQ(cannot->offers()[0]->text(), QStringLiteral("Read the transcript"));
        test::picture(cannot, std::string("notes-no-model-cannot") + (scale > 1 ? "-1.4" : ""));
    }
    Theme::setTextScale(1);
}

}  // namespace
}  // namespace corvane

#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesWhosWho.hpp"

namespace corvane {
namespace {

// Answers take only their own word's line out of the page.
class OneWordRules final : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    // Reports no changes and leaves the record alone: the test that uses these rules looks only at
    // the page.
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 0; }
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        std::istringstream in{std::string(page)};
        std::string out, line;
        // A "heard as" line of another word is kept. The page in the keyboard test lists two
        // words, and the second must survive the first one's answer.
        while (std::getline(in, line))
            if (line.find("**" + std::string(word) + "**") == std::string::npos) out += line + "\n";
        return out;
    }
};

// An answer made from the keyboard reloads the page under it: the page stays scrolled where it
// was, and the keyboard goes on to the next word's answers instead of the window's first control.
TEST(CallNotesViewKeyboard, AnAnsweredWordLeavesTheFocusOnTheNextWordAndTheScrollInPlace) {
    StoredWord stored;
    // Opening the file for writing empties it, so this page replaces the one StoredWord wrote. It
    // has to be finished before the library loads.
    std::ofstream page(stored.call / "Notes.md");
    page << "# Notes\n\n## Summary\n\n";
    // Forty paragraphs push the words well below a 500 high view, and the points after them leave
    // room to scroll past.
    for (int line = 0; line < 40; ++line) page << "A long summary line number " << line << ".\n\n";
    page << "## Check these words\n\n- **Kubernetes** — heard as “Kuber Netes”\n- **Figma** — heard as “fig ma”\n\n";
    page << "## Key points\n\n";
    for (int line = 0; line < 20; ++line) page << "- Point number " << line << "\n";
    // Flushes the text to disk, so the library does not read a page cut short.
    page.close();
    CallNotesLibrary library(stored.store, wordServices(std::make_shared<OneWordRules>()));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    CallNotesView view(library);
    view.resize(900, 500);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // Finds the visible "leave it" button whose accessible name mentions the word, or null if
    // there is none. It searches afresh on each call, because answering rebuilds the rows and an
    // old pointer may no longer be valid.
    auto leaveFor = [&](const QString& word) -> QWidget* {
        for (auto* row : view.findChildren<CallNotesWordButtons*>())
            if (row->isVisible() && row->answers()[2]->accessibleName().contains(word)) return row->answers()[2];
        return nullptr;
    };
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_TRUE(test::waitUntil([&] { return leaveFor(QStringLiteral("Kubernetes")) != nullptr; }));
    QWidget* leave = leaveFor(QStringLiteral("Kubernetes"));
    leave->setFocus(Qt::TabFocusReason);
    scroll = qobject_cast<QScrollArea*>(leave->parentWidget());
    // Climbs from the button to the nearest scroll area around it, so the position measured
    // belongs to the page that holds the words.
    for (QWidget* up = leave; up && !scroll; up = up->parentWidget()) scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(leave);
    const int scrolled = scroll->verticalScrollBar()->value();
    // At zero the later comparison would pass even if the reload had thrown the page back to the
    // top.
    ASSERT_GT(scrolled, 0);

    QTest::keyClick(leave, Qt::Key_Return);
    // The old button may be gone from here on, so the test searches by word again and does not
    // touch leave.
    ASSERT_TRUE(test::waitUntil([&] { return leaveFor(QStringLiteral("Kubernetes")) == nullptr; }));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    // Focus lands on the first answer of the next row, not on the same "leave it" answer that was
    // just pressed.
    EXPECT_EQ(focused->accessibleName(), QStringLiteral("Use “Figma”"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
}

TEST(CallNotesViewNaming, TheSheetCoversThePageWhileTheLibraryNamesACall) {
    StoredWord stored;
    CallNotesLibrary library(stored.store, wordServices(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    CallNotesView view(library);
    view.resize(900, 640);
    view.show();
    // Setting the name is enough to bring up the sheet: it is looked for at once, with no wait.
    library.setNaming(library.calls()[0].name());
    auto* sheet = view.findChild<CallNotesWhosWho*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->geometry(), view.rect());
    // Cancel from inside the sheet takes it away once the click is over.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(library.naming(), std::nullopt);
    // Hidden already but still alive, because the click came from a button inside the sheet, and
    // deleting the sheet there would destroy the button during its own click.
    EXPECT_FALSE(sheet->isVisible());
    // Deferred deletions normally wait for the event loop, which this test does not run, so they
    // are delivered by hand. After this the sheet pointer is dangling, and the check searches the
    // view again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChild<CallNotesWhosWho*>(), nullptr);
}

}  // namespace
}  // namespace corvane
