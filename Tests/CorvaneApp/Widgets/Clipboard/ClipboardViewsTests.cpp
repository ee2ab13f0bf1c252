/*
 * Checks the clipboard section and its rows as real widgets over a preview model, with a fake
 * clipboard and a hand clock in place of the desktop's. A test fills a Preview state, builds the
 * model from it, puts a row or a section over that model into a window, then compares widget
 * state, texts and sampled pixels with what that state should give. The model holds the filter,
 * query and choice. Where a test changes one of these directly it calls rebuild() before it reads
 * the section again; the keyboard test and the scrolling test instead rely on the widgets' own
 * events.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardRowView.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardSectionView.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Fakes/FakeDesktopClipboard.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// Ages count back in seconds from 1'800'000'000, so a larger age is an older copy: age 50 gives
// 1'799'999'950. The text is copied into the payload and not moved, because the fingerprint is
// taken from it on the next line. Passing std::nullopt as the app gives an entry with no known
// source.
ClipboardItem textItem(std::string id, std::string text, double age, bool pinned = false,
                       std::optional<std::string> app = std::string("XTerm")) {
    ClipboardItem item;
    item.id = std::move(id);
    item.payload = ClipboardItem::Text{text};
    item.fingerprint = ClipboardItem::textFingerprint(text);
    item.copiedAt = Date{1'800'000'000 - age};
    item.pinned = pinned;
    item.sourceAppName = std::move(app);
    return item;
}

// Nothing is written to disk: the entry merely names a file. The fingerprint comes from the id and
// not from picture bytes, so two pictures count as different as long as their ids differ.
ClipboardItem pictureItem(std::string id, std::string file, double age) {
    ClipboardItem item;
    item.id = std::move(id);
    item.payload = ClipboardItem::Image{std::move(file), 640, 480};
    item.fingerprint = "i:" + item.id;
    item.copiedAt = Date{1'800'000'000 - age};
    item.sourceAppName = "Image Viewer";
    return item;
}

// Like a picture entry, it takes its fingerprint from the id, and the path need not exist on the
// machine running the tests.
ClipboardItem fileItem(std::string id, std::string path, double age) {
    ClipboardItem item;
    item.id = std::move(id);
    item.payload = ClipboardItem::File{path, {}};
    item.fingerprint = "f:" + item.id;
    item.copiedAt = Date{1'800'000'000 - age};
    item.sourceAppName = "Files";
    return item;
}

// Several tests count on this exact mix: three texts (P1, R1, R5), one link (P2), two pictures
// (R2, R3) and one file (R4), seven in all with P1 and P2 pinned. The pinned pair is the oldest by
// age, 50 and 60 seconds, and still comes first. Adding an entry here changes the expected counts,
// row indices and search results below.
ClipboardHistory sampleHistory() {
    return ClipboardHistory({textItem("P1", "Shipping checklist for Friday", 50, true),
                             textItem("P2", "https://corvane.example/docs", 60, true, std::nullopt),
                             textItem("R1", "git rebase -i HEAD~3", 1), pictureItem("R2", "gone.png", 2),
                             pictureItem("R3", "loading.png", 3), fileItem("R4", "/home/ana/Reports/q3.pdf", 4),
                             textItem("R5", "Thanks, see you tomorrow at the standup.", 5)});
}

// The order of the fields matters: the defaults file lies in the temporary home, so home is built
// before defaults and destroyed after it. Models are locals of the test bodies and so are gone
// before the fixture's objects.
class ClipboardViewsTest : public ::testing::Test {
protected:
    // The expected sentences and counts are compared word for word in English, so the language is
    // set before any widget is made.
    void SetUp() override { l10n::setUp("en"); }

    std::unique_ptr<ClipboardWidgetModel> preview(ClipboardWidgetModel::Preview state) {
        return ClipboardWidgetModel::previewing(state, defaults, clipboard, clock);
    }

    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    test::FakeDesktopClipboard clipboard;
    test::HandClock clock;
};

TEST_F(ClipboardViewsTest, RowsInTheirLooks) {
    ClipboardWidgetModel::Preview state;
    state.history = sampleHistory();
    state.missingPictures = {"gone.png"};
    auto model = preview(state);
    struct Case {
        const char* name;
        std::string id;
        bool selected;
        bool flashing;
        std::optional<ClipboardShortcut> shortcut;
        bool pin;
        bool remove;
    };
    // The two button columns follow one rule: the pin shows on a pinned or a selected row, the
    // delete on the selected row alone. So P1 has a pin without a delete, R1 has both, and R5,
    // which merely flashes, has neither.
    const std::vector<Case> cases{
        {"pinned", "P1", false, false, ClipboardShortcut::pinned(1), true, false},
        {"link-no-app", "P2", false, false, ClipboardShortcut::pinned(2), true, false},
        {"code-selected", "R1", true, false, ClipboardShortcut::recent(1), true, true},
        {"missing-picture", "R2", false, false, ClipboardShortcut::recent(2), false, false},
        {"picture", "R3", false, false, std::nullopt, false, false},
        {"file", "R4", false, false, std::nullopt, false, false},
        {"prose-flashing", "R5", false, true, ClipboardShortcut::recent(5), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is dereferenced unchecked, so each id in the table must exist in
        // sampleHistory().
        auto* row = new ClipboardRowView(*model, *model->history().item(c.id), c.selected, c.flashing, c.shortcut);
        test::PictureHost host(row, 360);
        EXPECT_EQ(row->height(), ClipboardRowView::rowHeight);
        EXPECT_EQ(row->pinButton() != nullptr, c.pin);
        EXPECT_EQ(row->deleteButton() != nullptr, c.remove);
        // Only gone.png is listed in missingPictures. R3 names a file that isn't there either, but
        // it isn't listed, so it must not read as missing.
        EXPECT_EQ(row->isMissingPicture(), c.id == "R2");
        const QImage image = test::picture(row, std::string("clipboard-row-") + c.name);
        // The ground: running at 45 % while flashing, 16 % when selected, else the row fill.
        const QColor ground = test::at(image, 40, 3);
        // No case is both flashing and selected, so the order of these branches decides nothing
        // yet. The last one has no exact colour to compare with: it asks only for a dark ground,
        // below 30 on Qt's lightness scale of 0 to 255.
        if (c.flashing)
            EXPECT_TRUE(test::near(ground, test::overBlack(Theme::running(), 0.45), 12)) << ground.name().toStdString();
        else if (c.selected)
            EXPECT_TRUE(test::near(ground, test::overBlack(Theme::running(), 0.16), 12)) << ground.name().toStdString();
        else
            EXPECT_LT(ground.lightness(), 30);
    }
}

// A history at its limit makes rows for what the list shows and somewhat beyond, the rest as the
// list scrolls to them; the scroll bar reads as it would with every row made, and a tab that goes
// away lets its rows go until it shows again.
TEST_F(ClipboardViewsTest, ALongHistoryMakesRowsAsTheListScrollsAndLetsThemGoWhileAway) {
    // Ages run from 1 for T0 to 1000 for T999, so the newest entry is T0 and belongs at the top,
    // and T999 at the very end.
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back(textItem("T" + std::to_string(i), "Copied line " + std::to_string(i), i + 1));
    ClipboardWidgetModel::Preview state;
    state.history = ClipboardHistory(items);
    auto model = preview(state);
    auto* section = new ClipboardSectionView(*model);
    test::PictureHost host(section, 420);
    host.window.show();
    // The distance from one row's top to the next: the row itself and the gap of 4 below it.
    const int pitch = ClipboardRowView::rowHeight + 4;
    const std::size_t first = section->rows().size();
    // The first batch must at least fill the list's largest height, or blank space would show
    // below the rows, yet stay under 100 of the 1000 to prove that the rest are put off.
    EXPECT_GE(int(first) * pitch, ClipboardSectionView::listMaxHeight);
    EXPECT_LT(first, 100u);
    ASSERT_FALSE(section->rows().empty());
    EXPECT_EQ(section->rows().front()->item().id, "T0");

    auto* area = section->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    // A scroll bar's maximum is the content's height less the visible part. A thousand rows have
    // 999 gaps between them, hence one gap of 4 is taken off. Were the bar sized by the rows made
    // so far, it would fall far short of this.
    EXPECT_GE(bar->maximum(), 1000 * pitch - 4 - 8 - ClipboardSectionView::listMaxHeight);
    // The rows are counted right after setValue with no event loop in between, so they have to be
    // made while the bar's change is being handled.
    bar->setValue(bar->maximum() / 2);
    const std::size_t halfway = section->rows().size();
    EXPECT_GT(halfway, first);
    EXPECT_LT(halfway, 1000u);
    bar->setValue(bar->maximum());
    // All 1000 are there at the end, so rows made earlier are kept while the list scrolls; they go
    // only when the tab is hidden.
    ASSERT_EQ(section->rows().size(), 1000u);
    EXPECT_EQ(section->rows().back()->item().id, "T999");
    // Each row in its place: the last at the list's end.
    EXPECT_NEAR(section->rows().back()->geometry().bottom(), area->widget()->height() - 4, 2);

    // Back at the top, the tab goes away and comes back there.
    bar->setValue(0);
    // Letting go of the rows may take a turn of the event loop, hence the wait. Coming back may
    // not: the rows are asserted straight after show(), so that the list doesn't appear empty
    // first.
    host.window.hide();
    EXPECT_TRUE(test::waitUntil([&] { return section->rows().empty(); }, std::chrono::seconds(2)));
    host.window.show();
    ASSERT_FALSE(section->rows().empty());
    EXPECT_LT(section->rows().size(), 100u);
    EXPECT_EQ(section->rows().front()->item().id, "T0");
    // The count comes from the history and not from the rows made, which number fewer than 100 at
    // this point.
    EXPECT_EQ(section->countText().toStdString(), "1000 items");
}

TEST_F(ClipboardViewsTest, TheListWithItsDividerFooterAndCount) {
    ClipboardWidgetModel::Preview state;
    state.history = sampleHistory();
    state.missingPictures = {"gone.png"};
    auto model = preview(state);
    auto* section = new ClipboardSectionView(*model);
    test::PictureHost host(section, 420);
    EXPECT_EQ(section->headerForm(), ClipboardSectionView::HeaderForm::textChips);
    // Seven rows fit in the first batch, so every entry has its row without scrolling and the
    // indices below are safe to use.
    ASSERT_EQ(section->rows().size(), 7u);
    ASSERT_TRUE(section->divider());
    // Rows 0 and 1 are the pinned entries and row 2 is the first unpinned one, so the divider's
    // top must lie between the tops of rows 1 and 2.
    EXPECT_GT(section->divider()->geometry().top(), section->rows()[1]->geometry().top());
    EXPECT_LT(section->divider()->geometry().top(), section->rows()[2]->geometry().top());
    EXPECT_EQ(section->countText().toStdString(), "7 items · 2 pinned");
    ASSERT_TRUE(section->footer());
    // A missing picture marks its own row but raises no notice by itself; that takes
    // pictureGoneNotice, as in NoticesAndTheAutoPasteCard.
    EXPECT_TRUE(section->notices().empty());
    test::picture(section, "clipboard-section-list");

    // Searching hides the pinned entries and with them the divider; the count reads "n of m".
    model->setQuery("see you");
    // Rebuilding by hand brings the section up to the model at once, so the checks that follow
    // need no waiting. Only R5 contains "see you".
    section->rebuild();
    EXPECT_EQ(section->rows().size(), 1u);
    EXPECT_FALSE(section->divider());
    EXPECT_EQ(section->countText().toStdString(), "1 of 7");

    // The two-step Clear: armed, then unpinned entries go.
    model->setQuery("");
    section->rebuild();
    // The first click only arms the button. The button is fetched anew after each rebuild instead
    // of being kept in a variable, since a rebuild may replace it.
    section->clearButton()->click();
    section->rebuild();
    EXPECT_TRUE(section->confirmingClear());
    EXPECT_EQ(section->clearButton()->text().toStdString(), "Sure?");
    test::picture(section, "clipboard-section-clear-armed");
    section->clearButton()->click();
    section->rebuild();
    // Five of the seven entries are unpinned and go, leaving P1 and P2. With nothing below the
    // pinned entries the divider has nothing to separate and goes too.
    EXPECT_EQ(model->history().items.size(), 2u);
    EXPECT_FALSE(section->divider());
}

// A filter narrows the count to what it shows: the whole history never leaks into "n items".
TEST_F(ClipboardViewsTest, TheCountIsOfWhatTheFilterShows) {
    struct Case {
        ClipboardFilter filter;
        std::string query;
        std::string count;
    };
    // With a query the text reads "matches of entries under the filter": "see you" under text
    // finds R5 among P1, R1 and R5, so "1 of 3", while under links it finds nothing beside P2, so
    // "0 of 1". Without a query the pinned part counts only pinned entries that the filter lets
    // through, and is left out when there are none.
    const Case cases[] = {
        {ClipboardFilter::all, "", "7 items · 2 pinned"},
        {ClipboardFilter::images, "", "2 items"},
        {ClipboardFilter::files, "", "1 item"},
        {ClipboardFilter::links, "", "1 item · 1 pinned"},
        {ClipboardFilter::text, "", "3 items · 1 pinned"},
        {ClipboardFilter::text, "see you", "1 of 3"},
        {ClipboardFilter::links, "see you", "0 of 1"},
        {ClipboardFilter::all, "see you", "1 of 7"},
    };
    ClipboardWidgetModel::Preview state;
    state.history = sampleHistory();
    auto model = preview(state);
    auto* section = new ClipboardSectionView(*model);
    test::PictureHost host(section, 420);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.filter)) + " \"" + c.query + "\"");
        // One section serves all the cases in turn, so both the filter and the query are set each
        // time; otherwise the query of the case before would carry over.
        model->setFilter(c.filter);
        model->setQuery(c.query);
        section->rebuild();
        EXPECT_EQ(section->countText().toStdString(), c.count);
    }
}

// Down and Up choose rows while the search field keeps the keyboard: each chosen row is told to a
// screen reader once, as the focus and the selection, and read by its name. (The offscreen
// platform has no accessibility bridge to hear the events themselves; the section says when it
// sent them.)
TEST_F(ClipboardViewsTest, TheChosenRowIsToldToAScreenReaderByName) {
    ClipboardWidgetModel::Preview state;
    state.history = sampleHistory();
    auto model = preview(state);
    auto* section = new ClipboardSectionView(*model);
    test::PictureHost host(section, 420);
    std::vector<QString> told;
    QObject::connect(section, &ClipboardSectionView::chosenRowTold, section, [&](QWidget* row) {
        // This asks through Qt's accessibility layer, as a screen reader would. A row without an
        // interface is recorded as an empty name, which then fails the comparison instead of
        // passing unseen.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
        told.push_back(node ? node->text(QAccessible::Name) : QString());
    });
    // Searches the current rows on every call, since a rebuild may have replaced them. It returns
    // an empty string when nothing is chosen or the chosen entry has no row.
    const auto chosenRowName = [&] {
        for (const ClipboardRowView* row : section->rows())
            if (model->selection() && row->item().id == *model->selection()) return row->accessibleName();
        return QString();
    };
    // The key goes to the model, which moves the choice; the section tells of the row when it is
    // rebuilt, so `told` is compared only after that.
    EXPECT_TRUE(model->handleKey(Qt::Key_Down, Qt::NoModifier));
    section->rebuild();
    ASSERT_TRUE(model->selection());
    const QString first = chosenRowName();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(told, std::vector<QString>{first});
    // A rebuild that keeps the choice says nothing again; the next row is told.
    section->rebuild();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(model->handleKey(Qt::Key_Down, Qt::NoModifier));
    section->rebuild();
    const QString second = chosenRowName();
    EXPECT_NE(second, first);
    EXPECT_EQ(told, (std::vector<QString>{first, second}));
    EXPECT_TRUE(model->handleKey(Qt::Key_Up, Qt::NoModifier));
    section->rebuild();
    // Returning to the first row tells it again: what counts is that the choice changed, not
    // whether the row was ever told before.
    EXPECT_EQ(told, (std::vector<QString>{first, second, first}));
}

// Tab goes from the search field and the filters into the list: with nothing chosen it chooses the
// first row and stops on its pin, then on its delete, each with the ring and named with the entry.
// Space and Return press them, and the keyboard stays on the row's buttons as the list is made
// anew. The chosen row reads as selected.
TEST_F(ClipboardViewsTest, TabReachesTheChosenRowsPinAndDelete) {
    ClipboardWidgetModel::Preview state;
    state.history = ClipboardHistory({textItem("A", "alpha", 1), textItem("B", "beta", 2), textItem("C", "gamma", 3)});
    auto model = preview(state);
    QWidget window;
    FocusRings::watch(&window);
    auto* section = new ClipboardSectionView(*model, &window);
    FocusRings::readsInOrder(section);
    // The section has no layout to size it here, so it gets its own height for a width of 420, and
    // the window then takes that height.
    section->resize(420, section->heightForWidth(420));
    window.resize(420, section->height());
    window.show();
    window.activateWindow();
    // A window becomes active some time after show(), and until then there may be no focus widget
    // to send keys to. The wait also proves that the search field takes the keyboard first.
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow() && section->searchField()->hasFocus(); }));
    ASSERT_EQ(section->rows().size(), 3u);
    EXPECT_FALSE(model->selection());

    // Rows are looked up by id because the list is made anew after a pin or a delete; a pointer
    // kept from before could belong to a row that is gone. It gives nullptr once the entry has no
    // row.
    const auto rowOf = [&](const std::string& id) -> ClipboardRowView* {
        for (ClipboardRowView* row : section->rows())
            if (row->item().id == id) return row;
        return nullptr;
    };
    const auto nameOf = [](QWidget* widget) {
        QAccessibleInterface* node = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
        return node ? node->text(QAccessible::Name).toStdString() : std::string();
    };
    const auto isRowButton = [&](QWidget* widget) {
        return widget && qobject_cast<ClipboardRowView*>(widget->parent()) != nullptr;
    };
    // The search field, then the five filters, then the first row's pin.
    std::vector<std::string> passed;
    // Six Tabs are expected, one from the search field and one from each of the five filters. The
    // limit of 10 ends the loop if focus never reaches a row, and the assertion on the pin button
    // then fails.
    for (int i = 0; i < 10 && !isRowButton(QApplication::focusWidget()); ++i) {
        passed.push_back(nameOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_FALSE(passed.empty());
    EXPECT_EQ(passed.front(), "Search clipboard");
    for (std::size_t i = 1; i < passed.size(); ++i) EXPECT_NE(passed[i].find("filter"), std::string::npos) << passed[i];
    // Nothing was chosen before the tabbing began, so it was the keyboard's entry into the list
    // that chose A.
    EXPECT_EQ(model->selection(), std::optional<std::string>("A"));
    ClipboardRowView* first = rowOf("A");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), first->pinButton());
    EXPECT_TRUE(FocusRing::shows(first->pinButton()));
    EXPECT_EQ(nameOf(first->pinButton()), "Pin");
    // The button's name says what it does and its description says to which entry, so that the
    // pins of different rows can be told apart by ear.
    EXPECT_EQ(first->pinButton()->accessibleDescription().toStdString(), "alpha");
    test::picture(first, "clipboard-row-pin-focused");

    // Only the chosen row reads as selected.
    for (ClipboardRowView* row : section->rows()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::ListItem);
        EXPECT_TRUE(node->state().selectable);
        // Every row is selectable, but the selected flag must follow the model's choice, so it is
        // checked on B and C as well as on A.
        EXPECT_EQ(bool(node->state().selected), row->item().id == "A") << row->item().id;
    }

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first->deleteButton());
    EXPECT_TRUE(FocusRing::shows(first->deleteButton()));
    EXPECT_EQ(nameOf(first->deleteButton()), "Delete");
    test::picture(first, "clipboard-row-delete-focused");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), first->pinButton());

    // Space pins the entry; the new row's pin keeps the keyboard and now reads Unpin.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The row is replaced only as events are processed, so the test waits for a new row object
    // that is pinned and has the focus on its pin. From here on `first` is only compared as a
    // pointer, never read, since the old row may already be deleted.
    ASSERT_TRUE(test::waitUntil([&] {
        ClipboardRowView* row = rowOf("A");
        return row && row != first && row->item().pinned && QApplication::focusWidget() == row->pinButton();
    }));
    EXPECT_EQ(nameOf(QApplication::focusWidget()), "Unpin");
    EXPECT_TRUE(FocusRing::shows(QApplication::focusWidget()));

    // Return on delete removes the entry; the row that takes its place is chosen with its delete.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The delete button is taken from the row as it is now, not from `first`.
    ASSERT_EQ(QApplication::focusWidget(), rowOf("A")->deleteButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Both conditions have to hold together: A's row is gone, and the keyboard sits on B's delete,
    // so that pressing Return again would act on the next entry without tabbing back into the
    // list.
    ASSERT_TRUE(test::waitUntil([&] {
        ClipboardRowView* row = rowOf("B");
        return !rowOf("A") && row && QApplication::focusWidget() == row->deleteButton();
    }));
    EXPECT_EQ(model->selection(), std::optional<std::string>("B"));
    EXPECT_EQ(section->rows().size(), 2u);
}

TEST_F(ClipboardViewsTest, TheHeightCountsTheListBeforeTheSectionIsShown) {
    ClipboardWidgetModel::Preview state;
    state.history = sampleHistory();
    state.lastSkip = ClipboardSkipReason{ClipboardSkipReason::TooLarge{300000}};
    auto model = preview(state);
    QWidget parent;
    auto* section = new ClipboardSectionView(*model, &parent);
    // Measured while neither the section nor its parent has been shown. A host asks for the height
    // before showing, and a list left out of it here would be squeezed once visible.
    const int before = section->heightForWidth(620);
    EXPECT_GT(before, ClipboardSectionView::listMaxHeight) << before;
    test::PictureHost host(section, 620);
    EXPECT_GT(section->height(), ClipboardSectionView::listMaxHeight);
    EXPECT_GE(section->minimumHeight(), section->heightForWidth(section->width()))
        << "hosts that lay out by the minimum size still give the list its room";
}

TEST_F(ClipboardViewsTest, EmptyAndSearchMissStates) {
    struct Case {
        const char* name;
        ClipboardFilter filter;
        std::string query;
        bool withHistory;
        std::string message;
        bool searchEverything;
    };
    // Spaces around a query are dropped: " foo " is quoted as "foo", and a query of spaces alone
    // counts as none, so it gives the filter's own empty message. Searching everything is offered
    // only where a real query missed under a narrower filter; in miss-all the filter is already
    // all, so there is nothing wider to offer.
    const std::vector<Case> cases{
        {"empty-all", ClipboardFilter::all, "", false, "Copy something and it lands here.", false},
        {"empty-images", ClipboardFilter::images, "", true, "No images copied yet.", false},
        {"miss-links", ClipboardFilter::links, " foo ", true, "Nothing in Links matches \u201cfoo\u201d", true},
        {"miss-all", ClipboardFilter::all, " foo ", true, "Nothing matches \u201cfoo\u201d", false},
        {"spaces-only", ClipboardFilter::images, "   ", true, "No images copied yet.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardWidgetModel::Preview state;
        // The single entry is a text, so the images and links filters come up empty although the
        // history is not.
        if (c.withHistory) state.history = ClipboardHistory({textItem("A", "hello", 1)});
        state.filter = c.filter;
        state.query = c.query;
        auto model = preview(state);
        auto* section = new ClipboardSectionView(*model);
        test::PictureHost host(section, 420);
        ASSERT_TRUE(section->emptyState());
        EXPECT_FALSE(section->footer());
        EXPECT_EQ(section->emptyMessage().toStdString(), c.message);
        EXPECT_EQ(section->searchEverythingButton() != nullptr, c.searchEverything);
        test::picture(section, std::string("clipboard-section-") + c.name);
        if (c.searchEverything) {
            // The filter is read from the model directly after the click, so no rebuild is needed
            // here.
            section->searchEverythingButton()->click();
            EXPECT_EQ(model->filter(), ClipboardFilter::all);
        }
    }
}

TEST_F(ClipboardViewsTest, NoticesAndTheAutoPasteCard) {
    ClipboardWidgetModel::Preview state;
    state.history = sampleHistory();
    state.missingPictures = {"gone.png"};
    state.pictureGoneNotice = true;
    state.lastSkip = ClipboardSkipReason{ClipboardSkipReason::TooLarge{300000}};
    // The card needs both of these: auto-paste switched on, and the permission it depends on not
    // given.
    state.pastesAutomatically = true;
    state.pasteTrusted = false;
    auto model = preview(state);
    auto* section = new ClipboardSectionView(*model);
    test::PictureHost host(section, 420);
    // This is an ASSERT because the notices are indexed next. Their order is part of what is
    // tested: the lost picture, then the skipped copy, then auto-paste. The size is shown in units
    // of 1000 bytes, so 300000 reads as 300 KB.
    ASSERT_EQ(section->notices().size(), 3u);
    EXPECT_EQ(section->notices()[0]->fields().sentence,
              "That picture is no longer saved, so the clipboard wasn't changed.");
    EXPECT_EQ(section->notices()[1]->fields().sentence,
              "The last thing you copied was too large to keep (300 KB). It's still on the clipboard, just not in "
              "the history.");
    EXPECT_EQ(section->notices()[2]->fields().sentence, "Auto-paste needs the synthetic input permission (XTest).");
    EXPECT_EQ(section->activationHint().toStdString(),
              "Puts this item on the clipboard. Auto-paste is on but needs the synthetic input permission (XTest)");
    test::picture(section, "clipboard-section-notices");
    // Dismissing the skip notice takes away that one alone, so three become two.
    model->setSkipNoticeDismissed(true);
    section->rebuild();
    EXPECT_EQ(section->notices().size(), 2u);
}

TEST_F(ClipboardViewsTest, TheHeaderTakesTheFirstArrangementThatFits) {
    struct Case {
        const char* name;
        int width;
        ClipboardSectionView::HeaderForm form;
    };
    // One width for each arrangement, from roomiest to tightest. The exact switching points are
    // left open: text chips give way somewhere between 460 and 330, and icon chips between 330 and
    // 220. TheListWithItsDividerFooterAndCount also expects text chips at 420, which narrows the
    // first range.
    const std::vector<Case> cases{
        {"wide", 460, ClipboardSectionView::HeaderForm::textChips},
        {"middle", 330, ClipboardSectionView::HeaderForm::iconChips},
        {"narrow", 220, ClipboardSectionView::HeaderForm::stacked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardWidgetModel::Preview state;
        state.history = ClipboardHistory({textItem("A", "hello", 1)});
        state.filter = ClipboardFilter::links;
        auto model = preview(state);
        auto* section = new ClipboardSectionView(*model);
        test::PictureHost host(section, c.width);
        EXPECT_EQ(section->headerForm(), c.form);
        test::picture(section, std::string("clipboard-header-") + c.name);
    }
}

}  // namespace
}  // namespace corvane
