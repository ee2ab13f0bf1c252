/*
 * Drives the arrange view with drag, accessibility and mouse events and checks both what it shows
 * and what it stores. A test opens the view on one tab, sends it an event, then reads the column
 * or the order back from the settings store that the view's registry shares. The view rebuilds its
 * blocks after a write, so settle() comes before the next look at them, and blocks are found again
 * by object name.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDragEnterEvent>
#include <QRegularExpression>
#include <QTest>

#include "CorvaneApp/Widgets/Framework/ArrangeFixture.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeModeView.hpp"
#include "CorvaneApp/Widgets/WidgetRules/FakeWidget.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

using Ids = std::vector<std::string>;

// Keeps the order in which findChildren returns the blocks, so comparing with a list checks the
// order too. A block inside a hidden parent does not count as visible and is left out. mid(6) cuts
// off "block-", so "block-sound" gives "sound".
Ids blockIDs(const QWidget* within) {
    Ids ids;
    for (const QWidget* block : within->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^block-"))))
        if (block->isVisible()) ids.push_back(block->objectName().mid(6).toStdString());
    return ids;
}

class ArrangeModeViewTest : public test::ArrangeFixture {
protected:
    // The view hosted and laid out at the island's width, rebuilt after the last write.
    ArrangeModeView* open(IslandTab tab, ArrangeModeView::Actions actions = {}) {
        auto* view = new ArrangeModeView(registry(), tab, &controls, std::move(actions));
        host_ = std::make_unique<test::PictureHost>(view, 520);
        return view;
    }
    // Lets the rebuild that a write queued run, along with what that queues in turn, and then lays
    // the new blocks out at the width open() uses. Block pointers taken before this call should be
    // looked up again.
    void settle(ArrangeModeView* view) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        test::PictureHost::layOut(view, 520);
        QCoreApplication::processEvents();
    }
    // Gives nullptr when the view has no such block, which the tests use to show that a widget is
    // not listed. Unlike blockIDs() it also finds hidden blocks.
    QWidget* block(ArrangeModeView* view, const char* id) {
        return view->findChild<QWidget*>(QStringLiteral("block-") + QString::fromLatin1(id));
    }
    // As a member of the derived class it is destroyed before the fixture's store and models,
    // which the hosted view still points to. A second open() replaces the host, so a view from an
    // earlier call should not be used after it.
    std::unique_ptr<test::PictureHost> host_;
};

TEST_F(ArrangeModeViewTest, HomeListsWideBlocksFirstThenTheWellsAndTheRailEditor) {
    defaults.set(WidgetArrangement::kOrderKey, nlohmann::json{"sound", "media"});  // narrow before wide
    ArrangeModeView* view = open(IslandTab::home);
    auto* leading = view->findChild<QWidget*>(QStringLiteral("well-leading"));
    auto* trailing = view->findChild<QWidget*>(QStringLiteral("well-trailing"));
    ASSERT_TRUE(leading && trailing);
    // The stored order names only sound and media. Widgets it leaves out are still listed, here in
    // registry order.
    EXPECT_EQ(blockIDs(leading), (Ids{"systemControls", "keymap"}));
    EXPECT_EQ(blockIDs(trailing), Ids{"sound"});
    // media comes after sound in the stored order and still sits above both wells, because its
    // column is full. Both positions are mapped to the view, since the two widgets need not share
    // a parent.
    EXPECT_LT(block(view, "media")->mapTo(view, QPoint()).y(), leading->mapTo(view, QPoint()).y());
    EXPECT_EQ(block(view, "battery"), nullptr);     // the top bar's widget is never listed
    EXPECT_EQ(block(view, "firstSteps"), nullptr);  // off while no list runs
    EXPECT_EQ(leading->width(), trailing->width());
    EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("rail-editor")), nullptr);
    EXPECT_EQ(block(view, "keymap")->accessibleName(), QStringLiteral("Shortcut map, leading"));
    for (QWidget* each : view->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^block-"))))
        EXPECT_EQ(each->height(), 30);
    test::picture(view, "arrange-home");

    // Tabs other than home never offer the rail editor; a tab of wide blocks has no wells.
    ArrangeModeView* agents = open(IslandTab::agents);
    EXPECT_EQ(agents->findChild<QWidget*>(QStringLiteral("rail-editor")), nullptr);
    EXPECT_EQ(agents->findChild<QWidget*>(QStringLiteral("well-leading")), nullptr);
}

// Dropping the shortcut map on the media block: it becomes wide, lands right before it, and the
// whole registry's order is stored.
TEST_F(ArrangeModeViewTest, DropOnABlockStoresItsColumnAndTheWholeOrder) {
    ArrangeModeView* view = open(IslandTab::home);
    auto data = payload(kWidgetDragType, "keymap");
    ASSERT_TRUE(test::dropOnto(block(view, "media"), *data));
    EXPECT_EQ(WidgetArrangement::column(defaults, "keymap"), WidgetColumn::full);
    // Nothing was stored before, so the move starts from the registry's order, where keymap
    // follows systemControls. It is taken out there and put in ahead of media, while widgets of
    // other tabs keep their places.
    EXPECT_EQ(defaults.value(WidgetArrangement::kOrderKey),
              (nlohmann::json{"agents", "repository", "calendar", "calls", "firstSteps", "keymap", "media",
                              "systemControls", "sound", "battery", "system", "tray", "clipboard"}));
    // One drop writes two values, the column and the order, and the revision goes from 0 to 2.
    EXPECT_EQ(view->revision(), 2);
    EXPECT_FALSE(view->dropTarget());
    settle(view);
    // keymap is now full width, so systemControls is left alone in the leading well. The view
    // shows this only once settle() has run.
    EXPECT_EQ(blockIDs(view->findChild<QWidget*>(QStringLiteral("well-leading"))), Ids{"systemControls"});
    test::picture(view, "arrange-home-after-drop");

    // A block dropped on itself stores its column again and leaves the order.
    const auto order = defaults.value(WidgetArrangement::kOrderKey);
    auto sound = payload(kWidgetDragType, "sound");
    ASSERT_TRUE(test::dropOnto(block(view, "sound"), *sound));
    EXPECT_EQ(WidgetArrangement::column(defaults, "sound"), WidgetColumn::trailing);
    EXPECT_EQ(defaults.value(WidgetArrangement::kOrderKey), order);

    // A drop on a well outside its blocks stores the column only.
    settle(view);
    // media still has the full column from the registry here. The well names no block to go
    // before, so media changes its column and keeps its place in the order.
    auto media = payload(kWidgetDragType, "media");
    ASSERT_TRUE(test::dropOnto(view->findChild<QWidget*>(QStringLiteral("well-trailing")), *media));
    EXPECT_EQ(WidgetArrangement::column(defaults, "media"), WidgetColumn::trailing);
    EXPECT_EQ(defaults.value(WidgetArrangement::kOrderKey), order);
}

// Only blocks of this tab land: plain text from another program, a widget of another tab, an id
// nobody registered and a chip's raw value are refused and write nothing.
TEST_F(ArrangeModeViewTest, DropsOfAnythingButABlockOfThisTabAreRefused) {
    ArrangeModeView* view = open(IslandTab::home);
    // The first entry carries a valid id and fails on its format alone. battery does belong to the
    // home tab, but it sits in the top bar and has no block here, so a matching tab is not enough.
    const std::unique_ptr<QMimeData> refused[] = {
        text(QStringLiteral("keymap")),   payload(kWidgetDragType, "calendar"), payload(kWidgetDragType, "battery"),
        payload(kWidgetDragType, "junk"), payload(kControlDragType, "wifi"),
    };
    for (const auto& data : refused) {
        SCOPED_TRACE(data->formats().join(QStringLiteral(",")).toStdString());
        EXPECT_FALSE(test::dropOnto(block(view, "media"), *data));
        EXPECT_FALSE(test::dropOnto(view->findChild<QWidget*>(QStringLiteral("well-trailing")), *data));
        EXPECT_FALSE(view->dropTarget());
        EXPECT_FALSE(view->dropColumn());
    }
    // No file means that none of the ten drops, five payloads on two targets, reached the disk,
    // and that opening the view stored nothing either.
    EXPECT_FALSE(std::filesystem::exists(defaults.file()));
    EXPECT_EQ(view->revision(), 0);
}

TEST_F(ArrangeModeViewTest, HoverLightsTheBlockAndTheWellUnderTheDrag) {
    ArrangeModeView* view = open(IslandTab::home);
    QWidget* media = block(view, "media");
    auto data = payload(kWidgetDragType, "sound");
    // Only the enter event is sent, so the highlight can be examined while the drag is still under
    // way. The event keeps a bare pointer to the mime data, so data has to outlive it.
    QDragEnterEvent enter(media->rect().center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(media, &enter);
    EXPECT_EQ(view->dropTarget(), std::optional<std::string>("media"));
    QImage image = test::picture(view, "arrange-home-hover");
    const QPoint inside = media->mapTo(view, QPoint(media->width() - 10, 4));
    EXPECT_TRUE(test::near(test::at(image, inside.x(), inside.y()),
                           test::over(Theme::running(), 0.18, test::overBlack(Qt::white, 0.035)), 4));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(media, &leave);
    EXPECT_FALSE(view->dropTarget());
    image = test::picture(view, "arrange-home-rest");
    // With plain alpha blending the backdrop is about 9 of 255 per channel (255 × 0.035), and the
    // resting block on it about 24 (9 + 0.06 × 246). The hovered block has the running colour at
    // 0.18 in place of the white.
    EXPECT_TRUE(test::near(test::at(image, inside.x(), inside.y()),
                           test::over(Qt::white, 0.06, test::overBlack(Qt::white, 0.035)), 4));

    QWidget* well = view->findChild<QWidget*>(QStringLiteral("well-trailing"));
    // The point lies 2 pixels above the well's bottom edge. A drag over the well itself is
    // reported through dropColumn(), one over a block through dropTarget().
    QDragEnterEvent overWell(QPoint(well->width() / 2, well->height() - 2), Qt::MoveAction, data.get(), Qt::LeftButton,
                             Qt::NoModifier);
    QCoreApplication::sendEvent(well, &overWell);
    EXPECT_EQ(view->dropColumn(), WidgetColumn::trailing);
}

TEST_F(ArrangeModeViewTest, MoveToNextColumnIsTheBlocksSpokenAction) {
    ArrangeModeView* view = open(IslandTab::home);
    // keymap starts in the leading column, so three moves go once round: trailing, full and back
    // to leading.
    const WidgetColumn expected[] = {WidgetColumn::trailing, WidgetColumn::full, WidgetColumn::leading};
    for (WidgetColumn column : expected) {
        // Looked up anew in each round, because the move before it made the view rebuild its
        // blocks.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(block(view, "keymap"));
        ASSERT_NE(spoken, nullptr);
        ASSERT_NE(spoken->actionInterface(), nullptr);
        EXPECT_EQ(spoken->actionInterface()->actionNames(), QStringList{QStringLiteral("Move to next column")});
        spoken->actionInterface()->doAction(QStringLiteral("Move to next column"));
        EXPECT_EQ(WidgetArrangement::column(defaults, "keymap"), column);
        settle(view);
    }
    // The spoken action stores the column alone, unlike a drop on another block, which stores the
    // order as well.
    EXPECT_FALSE(defaults.contains(WidgetArrangement::kOrderKey));
}

// A widget that wants the person is pinned above; with every other widget off, the empty state
// offers the widget settings and no rail editor shows.
TEST_F(ArrangeModeViewTest, PinnedRowAndEmptyState) {
    auto waiting = std::make_shared<test::FakeWidget>();
    waiting->widgetID = "agents";
    waiting->widgetTab = IslandTab::agents;
    // Switched off and still asking for attention: the widget gets a pinned row but no block, so
    // blockIDs() is empty below.
    waiting->enabled = false;
    waiting->attention = true;
    auto off = std::make_shared<test::FakeWidget>();
    off->widgetID = "repository";
    off->widgetTab = IslandTab::agents;
    off->enabled = false;
    int chosen = 0, done = 0;
    // The two actions are told apart by position only: the first belongs to the done button, the
    // second to choose-widgets. Both capture the counters by reference, and the counters are
    // declared before the host so that they outlive it.
    auto* view = new ArrangeModeView(WidgetRegistry({waiting, off}, defaults), IslandTab::agents, &controls,
                                     {[&done] { ++done; }, [&chosen] { ++chosen; }});
    test::PictureHost host(view, 520);
    EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("pinned-agents")), nullptr);
    EXPECT_TRUE(blockIDs(view).empty());
    auto* choose = view->findChild<QAbstractButton*>(QStringLiteral("choose-widgets"));
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->height(), 24);
    QTest::mouseClick(choose, Qt::LeftButton);
    QTest::mouseClick(view->findChild<QAbstractButton*>(QStringLiteral("done")), Qt::LeftButton);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(view->findChild<QAbstractButton*>(QStringLiteral("done"))->height(), 22);
    test::picture(view, "arrange-pinned-empty");
}

}  // namespace
}  // namespace corvane
