/*
 * Drives the rename form, the who's who sheet and the transcript's rename popover with real key
 * presses and clicks, then checks what reached the callbacks, the library or the store.
 * voicesCall() builds a record, StoredCalls puts it in a store, and a CallNotesLibrary reads it
 * from there. The library loads in the background, so tests call reload() and wait for loaded()
 * before they touch calls(). library.naming() and library.renaming() tell which call or line is
 * being named, and tests read them to see whether a sheet or popover has finished.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameChips.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNameField.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesNamingButton.hpp"
#include "CorvaneApp/Meetings/Naming/CallNotesWhosWho.hpp"
#include "CorvaneApp/Meetings/Naming/CallTranscriptName.hpp"
#include "CorvaneApp/Meetings/Naming/CallVoiceRename.hpp"
#include "CorvaneApp/Meetings/Naming/NamingState.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Meetings/StoredCalls.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

const Date callStart{1772616600};  // 2026-03-04T09:30:00Z

// Puts the voice names in place of "Person <n>" in a page.
class PageNames final : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord& record) const override {
        std::string text(page);
        for (const auto& name : record.names) {
            const auto label = MeetingRecord::personLabel(name.voice);
            // The search goes on behind the inserted name, so a name that contains the label is
            // not replaced again. With voice 1 called "Person 12", restarting from the same place
            // would find "Person 1" forever.
            for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at + name.name.size()))
                text.replace(at, label.size(), name.name);
        }
        return text;
    }
    // The remaining rules are inert: no word is replaced and 0 is reported, and an answer is the
    // page itself.
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 0; }
    std::string answer(std::string_view page, std::string_view, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        return std::string(page);
    }
};

// Builds a call of 15 minutes in which each voice speaks twice, in turn. Two voices give segments
// of voices 1, 2, 1, 2 starting at 5, 35, 65 and 95 seconds, and 0 voices give a call without
// segments. `inPerson` changes only the app id, and the tests that need a "That's me" chip set it.
MeetingRecord voicesCall(int voices, std::vector<MeetingVoiceName> names = {}, bool inPerson = false) {
    MeetingRecord record;
    record.appId = inPerson ? std::string(OngoingCall::inPersonAppId) : "org.example.call";
    record.appName = "Example Call";
    record.startedAt = callStart;
    record.endedAt = Date{callStart.secondsSince1970 + 900};
    const char* lines[] = {"Hello everyone, I'm Ana and I will walk you through the plan today",
                           "Thanks, so the budget went up a little this quarter as we expected",
                           "We should ship the first part next week and the rest in April or so",
                           "Can we look at the numbers again before we decide on anything",
                           "I think the team can take this on if we move the launch by a week",
                           "Let us write the notes down and send them to everyone after the call"};
    double at = 5;
    for (int round = 0; round < 2; ++round)
        for (int voice = 1; voice <= voices; ++voice) {
            // Voices count from 1 and the lines from 0. There are six lines, so voice 7 says the
            // same as voice 1.
            record.segments.emplace_back(MeetingSpeaker::them, at, at + 4, lines[(voice - 1) % 6], voice);
            at += 30;
        }
    record.names = std::move(names);
    return record;
}

// Fills in the rules alone; the other services keep their default values.
CallNotesLibrary::Services servicesOf(std::shared_ptr<const MeetingNotesRules> rules) {
    CallNotesLibrary::Services services;
    services.rules = std::move(rules);
    return services;
}

// Adds the name rules to the shared helper and hides it under the same name, so the tests below
// get both from one object.
struct StoredCalls : test::StoredCalls {
    std::shared_ptr<PageNames> rules = std::make_shared<PageNames>();
};

TEST(CallVoiceRenameView, TitleFieldOffersAndKeys) {
    // The two stored names differ only in case and a trailing space. They must fold into a single
    // offer, "Same as Ana", for voice 3.
    const MeetingRecord record = voicesCall(3, {{1, "Ana", false}, {2, "ana ", false}});
    int cancels = 0;
    std::vector<std::vector<MeetingVoiceName>> saves;
    auto* form = new CallVoiceRename(
        record, 3, 236.0, [&cancels] { ++cancels; },
        [&saves](const std::vector<MeetingVoiceName>& names) { saves.push_back(names); });
    // Declared after `cancels` and `saves`, which the form's callbacks refer to. As parent it
    // deletes the form, and it goes out of scope before them. Its width of 500 also shows that the
    // form keeps to its own 236.
    QWidget wide;
    wide.resize(500, 300);
    form->setParent(&wide);
    Theme::pinColorScheme(&wide, ColorScheme::dark);
    wide.show();
    // Keyboard focus needs an active window, so the focus check and the key presses below depend
    // on this.
    wide.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wide));
    form->adjustSize();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->width(), 236);
    EXPECT_EQ(form->title()->text(), QStringLiteral("Who is Person 3?"));
    ASSERT_EQ(form->chips()->chips().size(), 1u);
    EXPECT_EQ(form->chips()->chips()[0]->text(), QStringLiteral("Same as Ana"));
    // The field takes the focus once the form shows.
    ASSERT_TRUE(test::waitUntil([&] { return form->focused()->value() == std::optional<int64_t>(3); }));
    test::picture(form, "rename-form");

    QTest::keyClicks(form->field()->textBox(), QStringLiteral("Cy"));
    QTest::keyClick(form->field()->textBox(), Qt::Key_Return);
    ASSERT_EQ(saves.size(), 1u);
    // Saving hands over the names of all voices, not just the edited one, and trims them: the
    // stored "ana " arrives as "ana".
    EXPECT_EQ(saves[0], (std::vector<MeetingVoiceName>{{1, "Ana", false}, {2, "ana", false}, {3, "Cy", false}}));
    // Escape reports a cancel and must not save a second time, even with "Cy" still in the field.
    QTest::keyClick(form->field()->textBox(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(saves.size(), 1u);
}

TEST(CallVoiceRenameView, StartsFromTheStoredNameAndStretchesWithoutAWidth) {
    const MeetingRecord record = voicesCall(1, {{1, "Bo Lind", false}});
    // Without a fixed width the form expands with its surroundings. The callbacks may be left
    // empty as long as nothing is saved or cancelled.
    CallVoiceRename form(record, 1, std::nullopt, {}, {});
    EXPECT_EQ(form.title()->text(), QStringLiteral("Who is Bo Lind?"));
    EXPECT_EQ(form.draft()->draft(), (CallNotesNameDraft{"Bo Lind", false}));
    EXPECT_EQ(form.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // In an in-person call a voice can be marked as the user without having a name. The title then
    // says "You", and the chip starts switched on.
    const MeetingRecord room = voicesCall(1, {{1, "", true}}, true);
    CallVoiceRename you(room, 1, std::nullopt, {}, {});
    EXPECT_EQ(you.title()->text(), QStringLiteral("Who is You?"));
    EXPECT_TRUE(you.draft()->draft().isYou);
    ASSERT_TRUE(you.chips()->youChip());
    EXPECT_TRUE(you.chips()->youChip()->on());
}

struct Sheet {
    QWidget page;
    CallNotesWhosWho* sheet = nullptr;
    // Opens the sheet over a page of its own. The page is the sheet's parent and deletes it, while
    // the library is only pointed to and must outlive this object.
    Sheet(CallNotesLibrary* library, const CallNotesLibrary::Call& call, QSize size = {760, 620}) {
        page.resize(size);
        Theme::pinColorScheme(&page, ColorScheme::dark);
        sheet = new CallNotesWhosWho(library, call, false, &page);
        page.show();
        // The sheet's keys reach it in the active window only, as on the desktop.
        page.activateWindow();
        // A constructor cannot use the ASSERT macros, because they return from the function. A
        // page that never becomes active is reported here, and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        QCoreApplication::processEvents();
    }
};

TEST(CallNotesWhosWhoView, FocusSinglePersonSaveAndCancel) {
    StoredCalls stored;
    const fs::path folder = stored.add(voicesCall(2, {{1, "Ana", false}}, true));
    CallNotesLibrary library(stored.store, servicesOf(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    ASSERT_EQ(library.calls().size(), 1u);
    // Marks the call as being named, as it would be when the sheet is open. Without it, naming()
    // would be empty from the start and could not show that saving closes the sheet.
    library.setNaming(library.calls()[0].name());

    Sheet shown(&library, library.calls()[0]);
    CallNotesWhosWho* sheet = shown.sheet;
    // Voice 1 is named, voice 2 is not: voice 2's field has the focus.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->focused()->value() == std::optional<int64_t>(2); }));
    EXPECT_TRUE(sheet->hasHint());
    // Qt has no modal trait: the card is a modal dialog to a screen reader.
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(sheet->card());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->role(), QAccessible::Dialog);
    EXPECT_TRUE(card->state().modal);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Who's who"));
    EXPECT_EQ(sheet->card()->y(), 52);
    EXPECT_EQ(sheet->card()->width(), 600);
    // Centred in the page: (760 - 600) / 2 = 80.
    EXPECT_EQ(sheet->card()->x(), 80);
    test::picture(&shown.page, "whos-who-two");

    // Marking voice 2 as the person takes the mark from voice 1, whose draft is then blank.
    sheet->setBinding(1, {"", true});
    QTest::mouseClick(sheet->chips(2)->youChip(), Qt::LeftButton);
    EXPECT_EQ(sheet->binding(1), CallNotesNameDraft{});
    EXPECT_EQ(sheet->binding(2), (CallNotesNameDraft{"", true}));

    // A click on the backdrop changes nothing.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(library.naming(), std::optional<std::string>(library.calls()[0].name()));

    sheet->setBinding(1, {"Bo", false});
    // Return in one field saves the whole sheet, voice 2's mark included.
    QTest::keyClick(sheet->field(1)->textBox(), Qt::Key_Return);
    EXPECT_EQ(library.naming(), std::nullopt);
    // Read back from the store, so this proves the names were written and not merely kept in the
    // library. Voice 2 keeps an entry with an empty name because it carries the mark.
    const auto saved = stored.store.loadRecord(folder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->names, (std::vector<MeetingVoiceName>{{1, "Bo", false}, {2, "", true}}));
    ASSERT_EQ(library.calls().size(), 1u);
    // The library's own copy must follow without another reload().
    EXPECT_EQ(library.calls()[0].record.names, saved->names);
}

TEST(CallNotesWhosWhoView, SavedOnlyWhenTheNamesChanged) {
    StoredCalls stored;
    stored.add(voicesCall(1, {{1, "Ana", false}}));
    CallNotesLibrary library(stored.store, servicesOf(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    int hooked = 0;
    // Counts how often names are handed on for saving; the three blocks below share the counter.
    // Each block opens a new sheet, and the old one is gone by then, so no draft carries over.
    library.setSaveNames([&hooked](const fs::path&, const std::vector<MeetingVoiceName>&) { ++hooked; });
    {
        library.setNaming(library.calls()[0].name());
        Sheet shown(&library, library.calls()[0]);
        EXPECT_FALSE(shown.sheet->hasHint());
        // Every voice named: no field takes the focus.
        QCoreApplication::processEvents();
        // There is no event to wait for when nothing should happen. Two rounds of event handling
        // give a wrongly posted focus change the time to show up.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.sheet->focused()->value(), std::nullopt);
        test::picture(&shown.page, "whos-who-one");
        // Saving untouched names still closes the sheet but does not reach the hook.
        shown.sheet->save();
        EXPECT_EQ(hooked, 0);
        EXPECT_EQ(library.naming(), std::nullopt);
    }
    {
        library.setNaming(library.calls()[0].name());
        Sheet shown(&library, library.calls()[0]);
        shown.sheet->setBinding(1, {"Ana Berg", false});
        // Escape drops the changed draft: the sheet closes and the hook stays at 0.
        QTest::keyClick(shown.sheet->field(1)->textBox(), Qt::Key_Escape);
        EXPECT_EQ(library.naming(), std::nullopt);
        EXPECT_EQ(hooked, 0);
    }
    {
        library.setNaming(library.calls()[0].name());
        Sheet shown(&library, library.calls()[0]);
        // Cancel left the stored names as they were.
        EXPECT_EQ(shown.sheet->binding(1), (CallNotesNameDraft{"Ana", false}));
        shown.sheet->setBinding(1, {"Ana Berg", false});
        QTest::mouseClick(shown.sheet->saveButton(), Qt::LeftButton);
        EXPECT_EQ(hooked, 1);
    }
}

TEST(CallNotesWhosWhoView, ManyVoicesScrollAndNoVoicesStillSave) {
    StoredCalls stored;
    stored.add(voicesCall(8));
    CallNotesLibrary library(stored.store, servicesOf(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    Sheet shown(&library, library.calls()[0], {760, 620});
    QCoreApplication::processEvents();
    // The page is 620 high, and the card must leave 20 points free below it. Eight voices do not
    // fit into that, so the rows have to scroll instead of the card growing.
    EXPECT_LE(shown.sheet->card()->geometry().bottom(), 620 - 20);
    EXPECT_TRUE(shown.sheet->rows()->verticalScrollBar()->maximum() > 0);
    test::picture(&shown.page, "whos-who-many");
    EXPECT_EQ(CallNotesWhosWho::motion(true).totalDuration(), std::optional<double>(0.25));

    // Tab stays inside the sheet.
    QWidget outside(&shown.page);
    outside.setFocusPolicy(Qt::StrongFocus);
    shown.sheet->raise();
    shown.sheet->field(1)->textBox()->setFocus();
    for (int i = 0; i < 40; ++i) {
        // The key goes to whichever widget has the focus at that moment, and the check follows
        // every press, so a single step outside is caught even if a later one returned.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(shown.sheet->isAncestorOf(QApplication::focusWidget()));
    }

    StoredCalls empty;
    // A call without voices has nothing to name, so the sheet opens with no drafts and has to cope
    // with being saved.
    MeetingRecord silent = voicesCall(0);
    empty.add(silent);
    CallNotesLibrary quiet(empty.store, servicesOf(empty.rules));
    quiet.reload();
    ASSERT_TRUE(test::waitUntil([&] { return quiet.loaded(); }));
    Sheet none(&quiet, quiet.calls()[0]);
    EXPECT_EQ(none.sheet->drafts().size(), 0u);
    int hooked = 0;
    quiet.setSaveNames([&hooked](const fs::path&, const std::vector<MeetingVoiceName>&) { ++hooked; });
    none.sheet->save();
    EXPECT_EQ(hooked, 0);  // an empty list over no names changes nothing
}

// Tab from `from` until the focus reaches `target`, at most `presses` times; whether it did.
bool tabsTo(QWidget* from, QWidget* target, int presses = 12) {
    // The target is compared before each press, so when `from` is itself the target the answer is
    // true without a key press.
    from->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < presses && QApplication::focusWidget() != target; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

TEST(CallNotesNameChipsKeys, EveryChipOfTheSheetAndTheRenameBoxTakesTabAndSpace) {
    StoredCalls stored;
    // In-person, because only then do these tests find a "That's me" chip, and with voice 2
    // unnamed so that its field takes the focus first.
    stored.add(voicesCall(2, {{1, "Ana", false}}, true));
    CallNotesLibrary library(stored.store, servicesOf(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    library.setNaming(library.calls()[0].name());
    Sheet shown(&library, library.calls()[0]);
    CallNotesWhosWho* sheet = shown.sheet;
    ASSERT_TRUE(test::waitUntil([&] { return sheet->focused()->value() == std::optional<int64_t>(2); }));
    CallNotesNameChip* you = sheet->chips(2)->youChip();
    ASSERT_TRUE(you);
    // A screen reader hears the chip as a control it can focus.
    QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(you);
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->state().focusable);
    ASSERT_TRUE(tabsTo(sheet->field(2)->textBox(), you));
    EXPECT_TRUE(chip->state().focused);
    // Space has to act on the draft just as a click does.
    QTest::keyClick(you, Qt::Key_Space);
    EXPECT_TRUE(sheet->binding(2).isYou);
    test::picture(&shown.page, "whos-who-chip-focus");
    // Every chip of the sheet is a Tab stop before Cancel.
    for (int64_t voice : {1, 2})
        for (CallNotesNameChip* each : sheet->chips(voice)->chips()) {
            SCOPED_TRACE(each->text().toStdString());
            // Each search starts again from voice 1's field, so the chips of voice 2 must also lie
            // within 12 presses of it.
            EXPECT_TRUE(tabsTo(sheet->field(1)->textBox(), each));
        }

    const MeetingRecord record = voicesCall(3, {{1, "Ana", false}});
    auto* form = new CallVoiceRename(
        record, 3, 236.0, [] {}, [](const std::vector<MeetingVoiceName>&) {});
    QWidget wide;
    wide.resize(500, 300);
    form->setParent(&wide);
    wide.show();
    wide.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wide));
    // Just the offer of Ana's name: voice 2 has no name to offer, and a call that is not in person
    // has no "That's me" chip.
    ASSERT_EQ(form->chips()->chips().size(), 1u);
    CallNotesNameChip* same = form->chips()->chips()[0];
    ASSERT_TRUE(tabsTo(form->field()->textBox(), same));
    QTest::keyClick(same, Qt::Key_Space);
    EXPECT_TRUE(same->on());
    EXPECT_EQ(form->draft()->draft().name, "Ana");
}

TEST(CallTranscriptNameView, ThePopoverMovesBetweenLines) {
    StoredCalls stored;
    stored.add(voicesCall(2));
    CallNotesLibrary library(stored.store, servicesOf(stored.rules));
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    const CallNotesLibrary::Call call = library.calls()[0];
    QWidget page;
    page.resize(600, 400);
    Theme::pinColorScheme(&page, ColorScheme::dark);
    // The numbers after the call are the voice and the entry in the transcript. The two voices
    // alternate, so entries 0 and 2 belong to voice 1 and entry 1 to voice 2.
    auto* first = new CallTranscriptName(&library, call, 1, 0, "Person 1", CallPeople::Seat::other(0), &page);
    auto* second = new CallTranscriptName(&library, call, 1, 2, "Person 1", CallPeople::Seat::other(0), &page);
    auto* other = new CallTranscriptName(&library, call, 2, 1, "Bo", CallPeople::Seat::other(6), &page);
    first->move(20, 20);
    second->move(20, 120);
    other->move(20, 220);
    // No layout places these widgets, so they need a size before they can be clicked or have a
    // popover put beside them.
    for (auto* name : {first, second, other}) name->resize(name->sizeHint());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(first->text(), QStringLiteral("Person 1"));
    EXPECT_EQ(other->toolTip(), QStringLiteral("Say who this is"));

    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(library.renaming());
    // Voice 1 speaks on two lines, so the popover has to go by entry. Going by voice would open it
    // on the first line as well.
    EXPECT_EQ(library.renaming()->entry, 2);
    EXPECT_TRUE(second->popover());
    EXPECT_FALSE(first->popover());
    ASSERT_TRUE(test::waitUntil([&] { return second->popover() && second->popover()->isVisible(); }));
    // The popover's position is in screen coordinates, so the name's right edge is mapped to the
    // screen before the two are compared.
    EXPECT_GT(second->popover()->x(), second->mapToGlobal(QPoint(second->width(), 0)).x());
    EXPECT_EQ(second->popover()->width(), 236);

    // Another line takes the renaming: the first popover closes and leaves the new one alone.
    library.setRenaming(CallNotesLibrary::Renaming{call.name(), 1});
    ASSERT_TRUE(test::waitUntil([&] { return !second->popover(); }));
    EXPECT_TRUE(other->popover());
    // The second line's popover closes after the renaming has moved on to entry 1. It may clear
    // only a renaming that is still its own, or the new popover would lose its state.
    EXPECT_EQ(library.renaming()->entry, 1);

    // Closing it from outside clears the renaming it still names.
    other->popover()->close();
    ASSERT_TRUE(test::waitUntil([&] { return !library.renaming(); }));

    // Saving unchanged names writes nothing and closes.
    int hooked = 0;
    library.setSaveNames([&hooked](const fs::path&, const std::vector<MeetingVoiceName>&) { ++hooked; });
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return first->popover() != nullptr; }));
    auto* form = first->popover()->findChild<CallVoiceRename*>();
    ASSERT_TRUE(form);
    // The draft was not touched, so the names equal the stored ones: nothing is written, yet the
    // popover closes and the renaming is cleared.
    form->saveDraft();
    EXPECT_EQ(hooked, 0);
    ASSERT_TRUE(test::waitUntil([&] { return !first->popover(); }));
    EXPECT_EQ(library.renaming(), std::nullopt);
}

}  // namespace
}  // namespace corvane
