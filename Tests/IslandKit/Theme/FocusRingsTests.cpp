// Inside a watched window every button takes Tab, shows the kit's ring only when the keyboard
// brought the focus, and takes Return before the window's default.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "IslandKit/Theme/FocusRing.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(FocusRingsTest, ButtonsMadeLaterTakeTabAndReturnAndShowTheRingOnlyFromTheKeyboard) {
    test::ensureApplication();
    QWidget window;
    FocusRings::watch(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* holder = new QWidget(&window);
    layout->addWidget(holder);
    // Made after the watch began, one level down, as a view's rows are.
    auto* first = new QPushButton(QStringLiteral("First"), holder);
    auto* second = new QPushButton(QStringLiteral("Second"), holder);
    first->setFocusPolicy(Qt::NoFocus);
    second->setFocusPolicy(Qt::NoFocus);
    second->move(0, 40);
    auto* bare = new QWidget(holder);
    int defaults = 0, seconds = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Return), &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++defaults; });
    QObject::connect(second, &QAbstractButton::clicked, [&] { ++seconds; });
    window.resize(200, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }, 5s));
    EXPECT_EQ(first->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(second->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(bare->focusPolicy(), Qt::NoFocus);

    // Focus set by the program shows no ring, and Return stays the window's default.
    second->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_FALSE(FocusRing::shows(second));
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(seconds, 0);

    // A Tab: the ring shows and Return presses the focused button instead.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(FocusRing::shows(second));
    const QImage ringed = second->grab().toImage();
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(defaults, 1);
    // The ring goes with the focus.
    first->setFocus(Qt::TabFocusReason);
    EXPECT_NE(second->grab().toImage(), ringed);
}

// A group whose buttons read in another order than they were made, as a card whose Pause is made
// again after its Stop.
class MadeOutOfOrder final : public QWidget {
public:
    explicit MadeOutOfOrder(QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        last = new QPushButton(QStringLiteral("Stop"), this);
        first = new QPushButton(QStringLiteral("Pause"), this);
        row->addWidget(first);
        row->addWidget(last);
    }
    QPushButton* first;
    QPushButton* last;

protected:
    bool focusNextPrevChild(bool next) override {
        return FocusRings::step(this, {first, last}, next) || QWidget::focusNextPrevChild(next);
    }
};

TEST(FocusRingsTest, TabGoesByAGroupsOwnOrderThenOutOfItAndNeverToAScrollBar) {
    test::ensureApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* group = new MadeOutOfOrder(&window);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    auto* scroll = new QScrollArea(&window);
    auto* tall = new QWidget;
    tall->setMinimumHeight(600);
    scroll->setWidget(tall);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QWidget* each : std::initializer_list<QWidget*>{before, group, after, scroll}) layout->addWidget(each);
    FocusRings::watch(&window);
    window.resize(200, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }, 5s));
    EXPECT_EQ(scroll->verticalScrollBar()->focusPolicy(), Qt::NoFocus);

    struct Step {
        QWidget* from;
        Qt::Key key;
        QWidget* to;
    };
    const std::vector<Step> steps{
        {group->first, Qt::Key_Tab, group->last},
        {group->last, Qt::Key_Tab, after},
        {group->last, Qt::Key_Backtab, group->first},
        {group->first, Qt::Key_Backtab, before},
    };
    for (const auto& step : steps) {
        step.from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(step.from, step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.to)
            << step.from->objectName().toStdString() << " " << qPrintable(static_cast<QPushButton*>(step.from)->text());
    }
    // Around the window from After: the scroll bar is passed over.
    after->setFocus(Qt::TabFocusReason);
    QTest::keyClick(after, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), scroll->verticalScrollBar());
}

}  // namespace
}  // namespace corvane
