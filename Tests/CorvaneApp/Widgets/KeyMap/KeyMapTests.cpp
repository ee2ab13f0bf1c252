/*
 * Exercises the shortcut map's tips from their stored keys up to the drawn card. KeyMapTips keeps
 * a settled flag and the set of closed ids in a DefaultsStore, KeyMapRow::rows turns the offered
 * shortcuts into rows, and KeyMapWidget hands out a section whose view holds a KeyMapCard while a
 * tip is open. The tests write and read the store beside the object under test, so they pin the
 * stored JSON as well as the behaviour. Views go into a PictureHost before they are measured,
 * clicked or drawn.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapSectionView.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapWidget.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// The variable exists for its initialiser: the environment has to be registered before
// RUN_ALL_TESTS. GoogleTest takes ownership of it, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

class KeyMapTest : public ::testing::Test {
protected:
    // Must stay declared before `defaults`, whose initialiser asks it for the path; members are
    // also destroyed in reverse, so the store goes before its folder.
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
};

TEST_F(KeyMapTest, SettleRunsOnceAndClosesEverythingForThoseSetUpBefore) {
    struct Case {
        const char* name;
        std::optional<nlohmann::json> settled;
        bool setUpAlready;
        nlohmann::json closed;  // null: never written
    };
    // Only a JSON true counts as settled. A stored 1 with setup done still closes the three tips
    // and is overwritten by true, while a stored true leaves the closed key unwritten.
    const Case cases[] = {
        {"set up before", std::nullopt, true, nlohmann::json{"clipboard", "dictate", "tray"}},
        {"new person", std::nullopt, false, nullptr},
        {"settled already", nlohmann::json(true), true, nullptr},
        {"a settled flag that is no Boolean", nlohmann::json(1), true, nlohmann::json{"clipboard", "dictate", "tray"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder own;
        // A store for each case, since the flag written by one case would otherwise settle the
        // next.
        DefaultsStore store(own.path() / "defaults.json");
        if (c.settled) store.set(KeyMapTips::kSettledKey, *c.settled);
        KeyMapTips tips(store);
        tips.settle(c.setUpAlready);
        EXPECT_EQ(store.value(KeyMapTips::kSettledKey), nlohmann::json(true));
        // An absent key becomes JSON null here, which is how the table spells "never written".
        EXPECT_EQ(store.value(KeyMapTips::kClosedKey).value_or(nullptr), c.closed);
        // Settling never runs again, even after setup finishes later.
        tips.settle(true);
        EXPECT_EQ(store.value(KeyMapTips::kClosedKey).value_or(nullptr), c.closed);
    }
}

TEST_F(KeyMapTest, CloseWritesTheSortedSetOnce) {
    KeyMapTips tips(defaults);
    QSignalSpy changes(&tips, &KeyMapTips::changed);
    tips.close("tray");
    tips.close("dictate");
    // Closed as tray, then dictate, yet stored in sorted order.
    EXPECT_EQ(defaults.value(KeyMapTips::kClosedKey), (nlohmann::json{"dictate", "tray"}));
    // Removing the key behind the object's back makes a needless write visible: tray is still
    // closed in memory, so closing it again neither writes the key nor emits `changed`, and the
    // count stays at 2.
    defaults.remove(KeyMapTips::kClosedKey);
    tips.close("tray");
    EXPECT_FALSE(defaults.contains(KeyMapTips::kClosedKey));
    EXPECT_EQ(changes.count(), 2);
    // One element that is no string voids the whole list; the valid "tray" beside it is not kept.
    defaults.set(KeyMapTips::kClosedKey, nlohmann::json{"tray", 3});
    EXPECT_TRUE(KeyMapTips(defaults).closed().empty());
}

TEST_F(KeyMapTest, RowsFollowTheOfferedKeys) {
    auto ids = [](const std::vector<KeyMapRow>& rows) {
        std::vector<std::string> result;
        for (const auto& row : rows) result.push_back(row.id);
        return result;
    };
    const auto all = KeyMapRow::rows(QStringLiteral("fn"), QStringLiteral("⌃⇧V"));
    EXPECT_EQ(ids(all), (std::vector<std::string>{"dictate", "clipboard", "tray"}));
    EXPECT_EQ(all[0].trailing, QStringLiteral("fn"));
    EXPECT_EQ(all[2].trailingKind, KeyMapRow::TrailingKind::hint);
    EXPECT_EQ(all[2].trailing, QStringLiteral("Try it"));
    // A shortcut that is not offered drops its row instead of leaving an empty keycap; the tray
    // row needs no shortcut and stays.
    EXPECT_EQ(ids(KeyMapRow::rows(std::nullopt, QStringLiteral("⌃⇧V"))),
              (std::vector<std::string>{"clipboard", "tray"}));
    EXPECT_EQ(ids(KeyMapRow::rows(std::nullopt, std::nullopt)), std::vector<std::string>{"tray"});
}

// A fresh home: the tray tip with "TRY IT"; its close button writes the key and the section empties.
TEST_F(KeyMapTest, ClosingTheLastTipEmptiesTheSection) {
    KeyMapTips tips(defaults);
    KeyMapWidget widget(tips, {}, defaults);
    EXPECT_TRUE(widget.isFallback());
    EXPECT_EQ(widget.column(), WidgetColumn::leading);
    auto section = widget.panelSection();
    ASSERT_TRUE(section);
    auto* view = qobject_cast<KeyMapSectionView*>(section(nullptr));
    ASSERT_NE(view, nullptr);
    test::PictureHost host(view, 300);
    ASSERT_NE(view->card(), nullptr);
    ASSERT_EQ(view->card()->rowWidgets().size(), 1);
    EXPECT_GE(view->card()->height(), KeyMapCard::kRowMinimumHeight);
    test::picture(view, "keymap-fresh-home");

    auto* close = view->findChild<QAbstractButton*>(QStringLiteral("close-tray"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Don't show this again"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(defaults.value(KeyMapTips::kClosedKey), nlohmann::json{"tray"});
    // The section closes along its motion rather than at once.
    EXPECT_TRUE(test::waitUntil([&] { return view->card() == nullptr; }));
    // The card goes before the space does: once it is null the section is still partway through
    // closing, so its height reaches 0 only later.
    EXPECT_GT(view->heightForWidth(300), 0);
    EXPECT_TRUE(test::waitUntil([&] { return view->heightForWidth(300) == 0; }));
    EXPECT_EQ(KeyMapSectionView::closeMotion(true), MotionCurve(Timed{TimingCurve::easeInOut(), 0.25}));
    EXPECT_EQ(KeyMapSectionView::closeMotion(false), MotionCurve(Spring{0.32, 1.0}));

    // The switch is a JSON Boolean read on every query.
    defaults.set(KeyMapWidget::kSwitchKey, false);
    EXPECT_FALSE(widget.isEnabled());
    EXPECT_FALSE(widget.panelSection());
    // The number 0 is no Boolean, so it does not switch the widget off.
    defaults.set(KeyMapWidget::kSwitchKey, 0);
    EXPECT_TRUE(widget.isEnabled());
}

// Three tips with keycaps and the call to action, drawn at scale 2.
TEST_F(KeyMapTest, CardDrawsDividersCapsAndCloseButtons) {
    auto* card =
        new KeyMapCard(KeyMapRow::rows(QStringLiteral("fn"), QStringLiteral("⌃⇧V")), [](const std::string&) {});
    test::PictureHost host(card, 320);
    const QImage image = test::picture(card, "keymap-card");
    const auto rows = card->rowWidgets();
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(rows[i]->height(), KeyMapCard::kRowMinimumHeight);
        if (i > 0) {
            // QRect::bottom() is top + height - 1, so + 2 leaves one free pixel row. A row at top
            // 0 with height 40 has bottom 39, the next starts at 41, and the divider lies in row
            // 40.
            EXPECT_EQ(rows[i]->geometry().top(), rows[i - 1]->geometry().bottom() + 2);
            // The divider: white at 6 % over the card's fill.
            const QColor divider = test::at(image, card->width() / 2.0, rows[i]->geometry().top() - 0.5);
            // The divider is sampled in the middle of that gap and the fill 2 pixels below the
            // row's top. Comparing the two keeps the check free of the fill's exact colour.
            EXPECT_GT(divider.red(), test::at(image, card->width() / 2.0, rows[i]->geometry().top() + 2).red());
        }
    }
    EXPECT_EQ(card->findChildren<QAbstractButton*>().size(), 3);
    EXPECT_EQ(rows[1]->accessibleName(), QStringLiteral("Everything you copy, ⌃⇧V"));
}

}  // namespace
}  // namespace corvane
