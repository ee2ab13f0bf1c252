/*
 * Puts a settings column in a shown window and checks its two faces, the current page and the
 * search results, and what follows when a setting is revealed. A test acts on the model, the
 * column or a hit; the column then opens the page, scrolls to the row, sets the model's
 * highlighted anchor and later clears it. The highlight comes only after turns of the event loop,
 * so tests wait for it with waitUntil, while checks placed straight after a call cover what
 * happens within that call. The fixture records the highlight changes in order, which lets a test
 * tell a skipped or repeated flash from a single one. Small page builders stand in for real pages,
 * with filler rows so that a target has to be scrolled to.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStackedWidget>
#include <memory>

#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookPage.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/SettingsAnchorFlash.hpp"
#include "CorvaneApp/Settings/SettingsAnchorHighlight.hpp"
#include "CorvaneApp/Settings/SettingsColumn.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::waitUntil;

// A page that notes where the window's reveals landed on it.
class LandingPage final : public LookPage {
public:
    using LookPage::LookPage;
    // Appends rather than overwrites, so that a reveal landing twice would show up as two entries.
    void landedOn(SettingsAnchor anchor) override { landings.push_back(anchor); }
    std::vector<SettingsAnchor> landings;
};

// A General page with many rows, so that a revealed setting far down has to be scrolled to, and a
// island's page with one row.
LookPage* generalWithRows(SettingsModel& model, QWidget* parent) {
    // Returned as a LookPage but built as a LandingPage, because
    // ThePageHearsWhereEachRevealLandedOnceItHasLanded casts column->page() back to it. The anchor
    // list names diagnostics, the one setting whose row goes in through addMore below.
    auto* page = new LandingPage({QStringLiteral("General"), QStringLiteral("Rows"), {}}, true, false,
                                 {SettingsAnchor::diagnostics}, parent);
    // Twelve rows above the target push it down the 360 pixel high window; without them the page
    // would have no reason to scroll and the check for a scroll value above 0 would fail.
    for (int i = 0; i < 12; ++i) page->addRow(new LookRow(QStringLiteral("Filler %1").arg(i), std::nullopt));
    // The wrapper carries the anchor itself, so no registerAnchor call follows as in
    // pageWithPlainRows; anchorRow() hands back the wrapper, not the toggle inside it.
    page->addRow(new SettingsAnchorHighlight(
        SettingsAnchor::displays, new LookToggleRow(QStringLiteral("Show on the main display"), std::nullopt, true),
        &model));
    page->addRow(new SettingsAnchorHighlight(SettingsAnchor::sounds,
                                             new LookRow(QStringLiteral("Sounds"), std::nullopt), &model));
    // Rows below the targets matter too: a scroll bar stops at its end, so a target near the
    // bottom could not be brought to the middle of the viewport.
    for (int i = 0; i < 12; ++i) page->addRow(new LookRow(QStringLiteral("More filler %1").arg(i), std::nullopt));
    page->addMore(new SettingsAnchorHighlight(SettingsAnchor::diagnostics,
                                              new LookRow(QStringLiteral("Health"), std::nullopt), &model));
    return page;
}

// The same rows under a header with a "Learn more" link, the page's first control.
LookPage* generalWithALinkFirst(SettingsModel& model, QWidget* parent) {
    // The third header field is what gives this page its link; generalWithRows leaves it empty.
    // With the link in front, a column that merely focused the first control of the page would
    // miss the toggle and fail the focus check.
    auto* page = new LookPage({QStringLiteral("General"), QStringLiteral("Rows"), {FeaturePage::thisComputer}}, false,
                              false, {}, parent);
    for (int i = 0; i < 12; ++i) page->addRow(new LookRow(QStringLiteral("Filler %1").arg(i), std::nullopt));
    page->addRow(new SettingsAnchorHighlight(
        SettingsAnchor::displays, new LookToggleRow(QStringLiteral("Show on the main display"), std::nullopt, true),
        &model));
    for (int i = 0; i < 12; ++i) page->addRow(new LookRow(QStringLiteral("More filler %1").arg(i), std::nullopt));
    return page;
}

// A page that registers its own plain rows, as the island, Clipboard and Permissions pages do.
LookPage* pageWithPlainRows(SettingsAnchor anchor, QWidget* parent) {
    auto* page = new LookPage({QStringLiteral("Plain"), QStringLiteral("Rows"), {}}, false, false, {}, parent);
    for (int i = 0; i < 12; ++i) page->addRow(new LookRow(QStringLiteral("Filler %1").arg(i), std::nullopt));
    auto* row = new LookToggleRow(QStringLiteral("The setting"), std::nullopt, true);
    page->addRow(row);
    // The row is added bare and then tied to the anchor by hand. With no SettingsAnchorHighlight
    // around it, its flash has to come from a SettingsAnchorFlash child, which is what flashOf
    // looks for.
    page->registerAnchor(anchor, row);
    for (int i = 0; i < 12; ++i) page->addRow(new LookRow(QStringLiteral("More filler %1").arg(i), std::nullopt));
    return page;
}

// A Clipboard page whose history row shows a note of its own, with a word no title or search word
// of any setting holds.
LookPage* clipboardWithANote(SettingsModel& model, QWidget* parent) {
    auto* page = new LookPage({QStringLiteral("Clipboard"), QStringLiteral("Rows"), {}}, false, false, {}, parent);
    page->addRow(new SettingsAnchorHighlight(
        SettingsAnchor::clipboardHistory,
        new LookToggleRow(QStringLiteral("Clipboard history"), QStringLiteral("Kept in the zephyrine folder"), true),
        &model));
    return page;
}

// Gives each test its own model, page views and column. The column starts on General; a builder
// registered later does not change a page already up, so a test that replaces one reloads the page
// or reaches it by a change of page.
class SettingsColumnTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        // Registered before the column is made, since tests read General's rows from
        // column->page() with no reload in between.
        pages.registerView(SettingsPageView::general, generalWithRows);
        window = std::make_unique<QWidget>();
        window->resize(600, 360);
        // The window is the column's parent and deletes it. The column writes to the fixture's
        // landed, and the lambda reads available anew at each call, so a later change to that
        // member is seen.
        column = new SettingsColumn(
            model, pages, landed, [this] { return available; }, window.get());
        // The window has no layout, so nothing else would give the column its size.
        column->resize(600, 360);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return column->isVisible(); }));
        // The connection has no context object and lasts as long as the model. One complete flash
        // adds two entries, the anchor and then nullopt.
        QObject::connect(&model, &SettingsModel::highlightedChanged,
                         [this] { flashes.push_back(model.highlighted()); });
    }

    // The window goes while the record of flashes still stands: closing it ends a running flash.
    void TearDown() override { window.reset(); }

    // Null when there is no page, when the page has no row for the anchor, or when the row was
    // registered bare instead of wrapped. Callers assert on the result before using it.
    SettingsAnchorHighlight* highlightOf(SettingsAnchor anchor) const {
        return column->page() ? qobject_cast<SettingsAnchorHighlight*>(column->page()->anchorRow(anchor)) : nullptr;
    }

    SettingsModel model;
    SettingsPageViews pages;
    // Holds the serial of the latest request the column took up. It is set when the landing
    // begins, not when the flash ends: ChoosingAHitOpensItsPageScrollsAndFlashesItThenClears finds
    // it filled while isLandingPending() is still true.
    std::optional<std::string> landed;
    SettingsAvailability available;
    std::unique_ptr<QWidget> window;
    // Not owned here: it dangles once TearDown has reset the window.
    SettingsColumn* column = nullptr;
    std::vector<std::optional<SettingsAnchor>> flashes;
};

// Three spaces and a tab count as no query, so the page stays. "?!" holds no letter either but is
// more than blanks, so the results open even though nothing matches.
TEST_F(SettingsColumnTest, ShowsTheResultsOnlyForMoreThanBlanks) {
    column->setQuery(QStringLiteral("  \t "));
    EXPECT_FALSE(column->showsResults());
    // Looks at the stack's current widget as well, because showsResults() alone would not prove
    // which of the two is on screen.
    EXPECT_EQ(column->findChild<QStackedWidget*>()->currentWidget(), column->page());

    column->setQuery(QStringLiteral(" clip "));
    ASSERT_TRUE(column->showsResults());
    ASSERT_TRUE(column->results());
    EXPECT_EQ(column->findChild<QStackedWidget*>()->currentWidget(), column->results());
    std::vector<std::string> titles;
    for (LookRow* row : column->results()->rows()) titles.push_back(row->title().toStdString());
    // Compares the whole list, so both the order and the set of matches are fixed, and the spaces
    // around "clip" do not hinder the match. The last two titles lack "clip", so they are found by
    // something other than their title, and they follow the two that have it.
    EXPECT_EQ(titles, (std::vector<std::string>{"Clipboard history", "Clipboard shortcut", "What it never remembers",
                                                "Paste automatically"}));

    column->setQuery(QStringLiteral(" qqq "));
    EXPECT_TRUE(column->results()->hits().empty());
    // Matching ignores the outer spaces, but the line quotes the query as typed, spaces included.
    EXPECT_EQ(column->results()->emptyLine(), QStringLiteral("Nothing called “ qqq ”"));

    column->setQuery(QStringLiteral("?!"));
    EXPECT_TRUE(column->showsResults());
    EXPECT_EQ(column->results()->emptyLine(), QStringLiteral("Nothing called “?!”"));

    column->setQuery(QString());
    EXPECT_EQ(column->findChild<QStackedWidget*>()->currentWidget(), column->page());
}

TEST_F(SettingsColumnTest, AVeryLongQueryIsCutSoThatNothingCalledStaysInside) {
    // One unbroken run of a wide letter offers no place to wrap, the hardest case for fitting the
    // line.
    const QString query(300, QLatin1Char('W'));
    column->setQuery(query);
    ASSERT_TRUE(column->results()->hits().empty());
    const QString line = column->results()->emptyLine();
    // Of the 300 letters the first 32 stay, then a single ellipsis character (U+2026), then the
    // closing quote.
    EXPECT_EQ(line, QStringLiteral("Nothing called “") + query.left(32) + QChar(0x2026) + QStringLiteral("”"));
    auto* shown = column->results()->findChild<QWidget*>(QStringLiteral("emptyResults"));
    ASSERT_TRUE(shown);
    // The geometry means nothing until the label has been shown and laid out, so the measurements
    // below wait for that.
    ASSERT_TRUE(waitUntil([&] { return shown->isVisible() && shown->width() > 0; }));
    // The whole line lies inside the results, from its left to its right edge.
    const QRect inside = QRect(shown->mapTo(column, QPoint(0, 0)), shown->size());
    EXPECT_GE(inside.left(), 0);
    EXPECT_LE(inside.right(), column->width());
    // A label can lie inside the column and still cut its text. A size hint no wider than the
    // label shows that the text fits as well.
    EXPECT_LE(shown->sizeHint().width(), shown->width());
}

TEST_F(SettingsColumnTest, ChoosingAHitOpensItsPageScrollsAndFlashesItThenClears) {
    // Starting away from General makes the choice change the page as well as scroll it; on General
    // the pane check below would pass without any change.
    model.setPane(SettingsPane::permissions);
    int chosen = 0;
    QObject::connect(column, &SettingsColumn::chose, [&] { ++chosen; });
    // The row's title, "Show on the main display", does not contain this word, so the hit has to
    // come from the setting's other search words.
    column->setQuery(QStringLiteral("pantalla"));
    ASSERT_FALSE(column->results()->hits().empty());
    ASSERT_EQ(column->results()->hits().front(), SettingsAnchor::displays);
    column->results()->choose(SettingsAnchor::displays);

    // From here to the highlighted() check the event loop does not run. Closing the results,
    // changing the page, raising the request and noting its serial therefore all happen inside
    // choose(), while the flash is still to come.
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(column->showsResults());
    EXPECT_EQ(model.pane(), SettingsPane::general);
    ASSERT_TRUE(model.revealRequest());
    EXPECT_EQ(landed, model.revealRequest()->serial);
    EXPECT_TRUE(column->isLandingPending());
    EXPECT_EQ(model.highlighted(), std::nullopt);

    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::displays; }));
    SettingsAnchorHighlight* row = highlightOf(SettingsAnchor::displays);
    ASSERT_TRUE(row);
    // The target jumps to its full value when the flash starts, while fillOpacity() climbs towards
    // it. That is why the first is compared at once and the second is waited for.
    EXPECT_DOUBLE_EQ(row->targetOpacity(), SettingsAnchorHighlight::kFillOpacity);
    ASSERT_TRUE(waitUntil([&] { return row->fillOpacity() > 0.2; }));
    // The row stands in the middle of the page now.
    ASSERT_TRUE(waitUntil([&] { return !column->page()->isScrolling(); }));
    EXPECT_GT(column->page()->verticalScrollBar()->value(), 0);
    QPoint middle = row->mapTo(column->page()->viewport(), QPoint(0, row->height() / 2));
    // Two pixels of slack cover the rounding when both heights are halved.
    EXPECT_NEAR(middle.y(), column->page()->viewport()->height() / 2, 2);
    auto save = [&](const char* name) {
        // The image has two pixels for each logical one, and pixelColor() counts image pixels. A
        // point in column coordinates is therefore doubled before it is read: (10, 40) is looked
        // up at (20, 80).
        QPixmap pixmap(column->size() * 2);
        pixmap.setDevicePixelRatio(2);
        column->render(&pixmap);
        pixmap.save(QString::fromStdString((test::screensFolder() / name).string()));
        return pixmap.toImage();
    };
    // The accent shows just outside the row's left edge while it flashes, and not afterwards.
    QPoint outside = row->mapTo(column, QPoint(-3, row->height() / 2)) * 2;
    QColor flashing = save("settings-flash-on.png").pixelColor(outside);

    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == std::nullopt; }));
    // The model's highlight clears before the fill has faded out. A picture taken at that moment
    // could still hold some accent, so the test waits for the fill as well.
    ASSERT_TRUE(waitUntil([&] { return row->fillOpacity() < 0.001; }));
    QColor after = save("settings-flash-off.png").pixelColor(outside);
    EXPECT_NE(flashing, after);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(after.rgb() & 0xffffff, Theme::ground().rgb() & 0xffffff);
    EXPECT_EQ(flashes, (std::vector<std::optional<SettingsAnchor>>{SettingsAnchor::displays, std::nullopt}));
}

TEST_F(SettingsColumnTest, HitsAreButtonsTheKeyboardReachesAndChooses) {
    int chosen = 0;
    QObject::connect(column, &SettingsColumn::chose, [&] { ++chosen; });
    column->setQuery(QStringLiteral("clip"));
    // Two hits are needed because Down has to have a next row to step to.
    ASSERT_GE(column->results()->rows().size(), 2u);
    // Qt gives keyboard focus only to a widget in the active window, so hasFocus() below would
    // stay false without this.
    window->activateWindow();
    ASSERT_TRUE(column->focusFirstResult());
    LookRow* first = column->results()->rows()[0];
    LookRow* second = column->results()->rows()[1];
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));

    // Asks through Qt's accessibility layer, the way a screen reader would: a hit has to present
    // itself as a button named by its setting's title.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(first);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->role(), QAccessible::Button);
    EXPECT_EQ(told->text(QAccessible::Name), QStringLiteral("Clipboard history"));

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent delivers the key before it returns, which is why the focus can be checked on the
    // next line without waiting.
    QApplication::sendEvent(first, &down);
    EXPECT_TRUE(second->hasFocus()) << "Down steps to the next hit";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(second, &enter);
    EXPECT_EQ(chosen, 1);
    EXPECT_FALSE(column->showsResults());
    ASSERT_TRUE(model.revealRequest());
    // Clipboard shortcut is the second title found for "clip", so this shows that Return chose the
    // focused row and not the first hit.
    EXPECT_EQ(model.revealRequest()->anchor, SettingsAnchor::clipboardShortcut);

    column->setQuery(QStringLiteral("qqq"));
    EXPECT_FALSE(column->focusFirstResult()) << "no hit, nothing to reach";
}

// Return on a hit leaves the keyboard on the row found, not on the first control of its page.
TEST_F(SettingsColumnTest, ReturnOnAHitFocusesTheRowFound) {
    // The fixture's column already shows General from the other builder. Leaving for Permissions
    // means the hit has to open General again, this time with the link ahead of the rows.
    pages.registerView(SettingsPageView::general, generalWithALinkFirst);
    model.setPane(SettingsPane::permissions);
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    column->setQuery(QStringLiteral("pantalla"));
    ASSERT_TRUE(column->focusFirstResult());
    ASSERT_EQ(column->results()->hits().front(), SettingsAnchor::displays);
    LookRow* hit = column->results()->rows().front();
    ASSERT_TRUE(waitUntil([&] { return hit->hasFocus(); }));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(hit, &enter);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::displays; }));
    SettingsAnchorHighlight* row = highlightOf(SettingsAnchor::displays);
    ASSERT_TRUE(row);
    // Focus may rest on the wrapper or on a control inside it, such as the toggle, so both count.
    // The focus widget can also be null in between, hence the check before it is used.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == row || row->isAncestorOf(focused));
    })) << "focus is on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // Reached by keyboard, the focus shows where it is.
    EXPECT_TRUE(LookFocus::showsRing(QApplication::focusWidget()));
}

// What a row reads finds its setting, on the page shown and on a page not shown, and Return on
// that hit leaves the keyboard on the row.
TEST_F(SettingsColumnTest, ARowsOwnTextFindsItsSetting) {
    // Adds a Sounds row to the page with the link. The searched word stands in the row's second
    // text and not in its title, so a search over titles alone would miss it.
    pages.registerView(SettingsPageView::general, [](SettingsModel& model, QWidget* parent) {
        auto* page = generalWithALinkFirst(model, parent);
        page->addRow(new SettingsAnchorHighlight(
            SettingsAnchor::sounds,
            new LookRow(QStringLiteral("Sounds"), QStringLiteral("Chirp when an agent finishes")), &model));
        return page;
    });
    pages.registerView(SettingsPageView::clipboard, clipboardWithANote);
    // General was built before these builders were registered; without the reload the page shown
    // would hold no row that reads "Chirp".
    column->reloadPage();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    struct Case {
        QString query;
        std::vector<SettingsAnchor> hits;
    };
    // "ZEPHYR" finds "zephyrine", so case is ignored and part of a word is enough. With two words
    // both must be in the same row: "chirp zephyrine" has each word on some page but together on
    // none, and gives no hit.
    const std::vector<Case> cases{
        {QStringLiteral("chirp"), {SettingsAnchor::sounds}},             // the page shown
        {QStringLiteral("ZEPHYR"), {SettingsAnchor::clipboardHistory}},  // a page not shown
        {QStringLiteral("chirp agent"), {SettingsAnchor::sounds}},       // words of one row
        {QStringLiteral("chirp zephyrine"), {}},                         // no row has both
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        column->setQuery(c.query);
        EXPECT_EQ(column->results()->hits(), c.hits);
    }
    // A setting named by its title goes before one that only a row's text names.
    column->setQuery(QStringLiteral("clipboard"));
    ASSERT_FALSE(column->results()->hits().empty());
    EXPECT_EQ(column->results()->hits().front(), SettingsAnchor::clipboardHistory);

    // Clearing the query closes the results first, so the next one opens them afresh, as it would
    // for someone starting a search from the page.
    column->setQuery(QString());
    column->setQuery(QStringLiteral("chirp"));
    ASSERT_TRUE(column->focusFirstResult());
    LookRow* hit = column->results()->rows().front();
    ASSERT_TRUE(waitUntil([&] { return hit->hasFocus(); }));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(hit, &enter);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::sounds; }));
    SettingsAnchorHighlight* row = highlightOf(SettingsAnchor::sounds);
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitUntil([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == row || row->isAncestorOf(focused));
    }));
}

TEST_F(SettingsColumnTest, ANewerRequestCancelsALandingBeforeItsScroll) {
    model.reveal(SettingsAnchor::displays);
    // Follows with no turn of the event loop in between, so the landing on displays is still
    // pending when this request replaces it.
    model.reveal(SettingsAnchor::sounds);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::sounds; }));
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == std::nullopt; }));
    // displays was never flashed.
    EXPECT_EQ(flashes, (std::vector<std::optional<SettingsAnchor>>{SettingsAnchor::sounds, std::nullopt}));
}

TEST_F(SettingsColumnTest, ASecondRevealDuringAFlashClearsItAtOnceAndFlashesAgain) {
    model.reveal(SettingsAnchor::sounds);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::sounds; }));
    model.reveal(SettingsAnchor::sounds);
    // Cleared within the call, before the new landing. The model signals only real changes of the
    // highlight, so going from sounds straight to sounds would tell observers nothing and no
    // second flash would be seen.
    EXPECT_EQ(model.highlighted(), std::nullopt);
    EXPECT_TRUE(column->isLandingPending());
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::sounds; }));
    ASSERT_TRUE(waitUntil([&] { return !column->isFlashing(); }));
    // Two full flashes, each a set and a clear. Without the early clear the middle nullopt would
    // be absent.
    EXPECT_EQ(flashes, (std::vector<std::optional<SettingsAnchor>>{SettingsAnchor::sounds, std::nullopt,
                                                                   SettingsAnchor::sounds, std::nullopt}));
}

TEST_F(SettingsColumnTest, ARequestIsLandedOncePerWindowAndAMissingRowStillFlashes) {
    // A request raised while the column is hidden is landed when it shows; showing again does not
    // land it twice.
    window->hide();
    // The fixture registers no Permissions view, so there is no row for this anchor. The highlight
    // still has to be set and cleared on the model.
    model.reveal(SettingsAnchor::permissionAutomation);
    EXPECT_FALSE(landed);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return landed == model.revealRequest()->serial; }));
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::permissionAutomation; }));
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == std::nullopt; }));
    window->hide();
    window->show();
    ASSERT_TRUE(waitUntil([&] { return column->isVisible(); }));
    // The request still stands in the model, but its serial equals the one in landed, so showing
    // the window again starts nothing.
    EXPECT_FALSE(column->isLandingPending());
    // One set and one clear: the request flashed once over both showings.
    EXPECT_EQ(flashes.size(), 2u);
}

TEST_F(SettingsColumnTest, ThePageHearsWhereEachRevealLandedOnceItHasLanded) {
    // LandingPage has no Q_OBJECT macro, so qobject_cast cannot be used to find it. The pointer
    // stays good through the reveal because sounds is on the page already shown.
    auto* page = dynamic_cast<LandingPage*>(column->page());
    ASSERT_NE(page, nullptr);
    model.reveal(SettingsAnchor::sounds);
    EXPECT_TRUE(page->landings.empty()) << "not before the landing";
    ASSERT_TRUE(waitUntil([&] { return !page->landings.empty(); }));
    EXPECT_EQ(page->landings, std::vector<SettingsAnchor>{SettingsAnchor::sounds});
}

TEST_F(SettingsColumnTest, ARevealOfASettingInMoreOptionsOpensThem) {
    ASSERT_TRUE(column->page()->moreButton());
    EXPECT_FALSE(column->page()->moreOptionsOpen());
    model.reveal(SettingsAnchor::sounds);
    // Sounds is among the ordinary rows, so its reveal must leave the extra options closed.
    EXPECT_FALSE(column->page()->moreOptionsOpen());
    model.reveal(SettingsAnchor::diagnostics);
    // Checked without waiting: the options open inside reveal(), ahead of the scroll and flash, so
    // the row is laid out by the time the column has to find its place.
    EXPECT_TRUE(column->page()->moreOptionsOpen());
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::diagnostics; }));
    // Closed by the person, opened again by the next reveal.
    column->page()->setMoreOptionsOpen(false);
    // The same anchor as before has to work again. Each reveal makes a request with a new serial,
    // so it is not mistaken for one already landed.
    model.reveal(SettingsAnchor::diagnostics);
    EXPECT_TRUE(column->page()->moreOptionsOpen());
}

TEST_F(SettingsColumnTest, FoldedPagesShowTheirHoldersView) {
    // The title expected is that of the page a pane folds into: privacy gives "General" and policy
    // gives "Agents". Widgets and shelf stand next to each other and share a holder, so the second
    // choice must keep the title although the page stays the same.
    for (auto [pane, title] :
         std::vector<std::pair<SettingsPane, std::string>>{{SettingsPane::policy, "Agents"},
                                                           {SettingsPane::widgets, "The island"},
                                                           {SettingsPane::shelf, "The island"},
                                                           {SettingsPane::privacy, "General"},
                                                           {SettingsPane::voice, "Voice"},
                                                           {SettingsPane::permissions, "Permissions"},
                                                           {SettingsPane::clipboard, "Clipboard"}}) {
        SCOPED_TRACE(title);
        model.setPane(pane);
        EXPECT_EQ(column->page()->header()->title().toStdString(), title);
    }
    // A page not built yet shows only its header.
    model.setPane(SettingsPane::agents);
    // With no view registered for agents there is no button for more options, yet the header still
    // carries its own link.
    EXPECT_FALSE(column->page()->moreButton());
    EXPECT_EQ(column->page()->header()->learnMore()->pages(), std::vector<FeaturePage>{FeaturePage::codingAgents});
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The two fields must belong together: reveal() opens the page the anchor lives on, so with a view
// of some other page the builder would not run and no row would be found.
struct PlainPageCase {
    SettingsPageView view;
    SettingsAnchor anchor;
};

// SettingsColumnTest is not itself parameterized, so the parameter comes in through
// WithParamInterface while set-up and members are inherited.
class SettingsColumnPlainRowsTest : public SettingsColumnTest, public ::testing::WithParamInterface<PlainPageCase> {};

// Looks at direct children only, so a flash that belongs to a row nested deeper is not taken for
// this row's own. A null row gives null.
SettingsAnchorFlash* flashOf(QWidget* row) {
    return row ? row->findChild<SettingsAnchorFlash*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TEST_P(SettingsColumnPlainRowsTest, ARevealedRowThatThePageRegisteredItselfFlashes) {
    const PlainPageCase wanted = GetParam();
    // The builder is kept in pages, which outlives the test body, so the anchor is captured by
    // value and not through the local variable.
    pages.registerView(wanted.view, [anchor = wanted.anchor](SettingsModel&, QWidget* parent) {
        return pageWithPlainRows(anchor, parent);
    });
    model.reveal(wanted.anchor);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == wanted.anchor; }));
    QWidget* row = column->page()->anchorRow(wanted.anchor);
    ASSERT_TRUE(row);
    SettingsAnchorFlash* flash = flashOf(row);
    ASSERT_TRUE(flash);
    ASSERT_TRUE(waitUntil([&] { return flash->fillOpacity() > 0.2; }));
    ASSERT_TRUE(flash->fill());
    EXPECT_TRUE(flash->fill()->isVisible());
    // The fill shares the row's coordinate system and reaches 6 pixels past it on each side: a row
    // at (10, 100) of 300 by 40 gets a fill at (4, 94) of 312 by 52.
    EXPECT_EQ(flash->fill()->geometry(), row->geometry().adjusted(-6, -6, 6, 6));
    // A page that rebuilds its rows hands the anchor to the new row, which flashes in its place.
    auto* rebuilt = new LookRow(QStringLiteral("Rebuilt"), std::nullopt);
    column->page()->addRow(rebuilt);
    // Happens in mid-flash, before the event loop runs again. The checks that follow show the
    // handover is immediate: the new row aims for full opacity and the old one for 0.
    column->page()->registerAnchor(wanted.anchor, rebuilt);
    ASSERT_TRUE(flashOf(rebuilt));
    EXPECT_DOUBLE_EQ(flashOf(rebuilt)->targetOpacity(), SettingsAnchorHighlight::kFillOpacity);
    EXPECT_EQ(flash->targetOpacity(), 0);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == std::nullopt; }));
    ASSERT_TRUE(waitUntil([&] { return flashOf(rebuilt)->fillOpacity() < 0.001; }));
}

// The fixture gives none of these three views a builder, so each page comes from
// pageWithPlainRows. General is left out because its rows there are wrapped.
INSTANTIATE_TEST_SUITE_P(Pages, SettingsColumnPlainRowsTest,
                         ::testing::Values(PlainPageCase{SettingsPageView::notch, SettingsAnchor::surface},
                                           PlainPageCase{SettingsPageView::clipboard, SettingsAnchor::clipboardHistory},
                                           PlainPageCase{SettingsPageView::permissions,
                                                         SettingsAnchor::permissionMicrophone}));

// A wrapper paints its own flash. Neither it nor the row inside may get a SettingsAnchorFlash
// child too, or the accent would be painted twice over the same place.
TEST_F(SettingsColumnTest, AWrappedRowKeepsItsOwnFlashAlone) {
    model.reveal(SettingsAnchor::sounds);
    ASSERT_TRUE(waitUntil([&] { return model.highlighted() == SettingsAnchor::sounds; }));
    SettingsAnchorHighlight* row = highlightOf(SettingsAnchor::sounds);
    ASSERT_TRUE(row);
    EXPECT_EQ(flashOf(row), nullptr);
    EXPECT_EQ(flashOf(row->row()), nullptr);
}

}  // namespace
}  // namespace corvane
