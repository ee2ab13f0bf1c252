// Inside a watched window every button takes Tab, shows the kit's ring only when the keyboard
// brought the focus, and takes Return before the window's default.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <string>
#include <vector>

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

// A view whose controls were made in another order than they show: the bar's buttons made again
// after the content, a card's header buttons made again after its field, a field beside the
// chips of its row made after them. Inside a root that reads in order, Tab and Shift+Tab go as
// the person reads: rows top to bottom, left to right in a row, a box before what it holds.
TEST(FocusRingsTest, InsideARootThatReadsInOrderTabGoesAsTheViewReads) {
    test::ensureApplication();
    QWidget window;
    auto* root = new QWidget(&window);
    root->setGeometry(0, 0, 400, 300);
    FocusRings::readsInOrder(root);
    const auto box = [](QWidget* parent, QRect at) {
        auto* made = new QWidget(parent);
        made->setGeometry(at);
        return made;
    };
    const auto button = [](QWidget* parent, const char* name, QRect at) {
        auto* made = new QPushButton(QString::fromUtf8(name), parent);
        made->setGeometry(at);
        return made;
    };
    // Made first, shown last: the content below the card.
    QWidget* content = box(root, {0, 160, 400, 140});
    button(content, "Files", {300, 10, 60, 24});
    button(content, "All", {220, 12, 60, 20});
    auto* search = new QLineEdit(content);
    search->setAccessibleName(QStringLiteral("Search"));
    search->setGeometry(10, 8, 200, 28);
    // A row of two columns: the left one is read to its end before the right one.
    QWidget* left = box(content, {0, 50, 200, 90});
    QWidget* right = box(content, {200, 50, 200, 90});
    button(right, "Volume", {10, 10, 100, 24});
    button(left, "Wi-Fi", {10, 10, 60, 24});
    button(left, "Sleep", {10, 50, 60, 24});
    // The card: its field first, its header made again later.
    QWidget* card = box(root, {0, 40, 400, 110});
    auto* field = new QLineEdit(card);
    field->setAccessibleName(QStringLiteral("Jot"));
    field->setGeometry(10, 50, 340, 28);
    button(card, "Mark", {355, 52, 24, 24});
    QWidget* header = box(card, {250, 8, 140, 30});
    button(header, "Stop", {100, 0, 28, 28});
    button(header, "Window", {0, 0, 28, 28});
    button(header, "Pause", {34, 0, 28, 28});
    // The bar, made last of all, leading and trailing sides.
    QWidget* bar = box(root, {0, 0, 400, 30});
    button(bar, "Settings", {370, 2, 26, 26});
    button(bar, "Home", {10, 0, 36, 30});
    button(bar, "Agents", {50, 0, 36, 30});
    button(bar, "Arrange", {340, 2, 26, 26});
    // Outside the root, after it in the window: left as made.
    auto* outside = new QPushButton(QStringLiteral("Outside"), &window);
    outside->setGeometry(0, 310, 100, 24);
    FocusRings::watch(&window);
    window.resize(400, 340);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return window.isActiveWindow(); }, 5s));

    const std::vector<std::string> reading{"Home", "Agents", "Arrange", "Settings", "Window", "Pause", "Stop",  "Jot",
                                           "Mark", "Search", "All",     "Files",    "Wi-Fi",  "Sleep", "Volume"};
    const auto name = [](const QWidget* widget) -> std::string {
        if (const auto* pressable = qobject_cast<const QPushButton*>(widget)) return pressable->text().toStdString();
        return widget ? widget->accessibleName().toStdString() : "nothing";
    };
    std::vector<std::string> listed;
    for (const QWidget* stop : FocusRings::readingOrder(root)) listed.push_back(name(stop));
    EXPECT_EQ(listed, reading);

    const auto walk = [&](Qt::Key key, size_t count) {
        std::vector<std::string> went;
        for (size_t i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            went.push_back(name(QApplication::focusWidget()));
        }
        return went;
    };
    const auto bySearch = [&](const std::string& wanted) {
        for (QWidget* each : root->findChildren<QWidget*>())
            if (name(each) == wanted) return each;
        return static_cast<QWidget*>(nullptr);
    };
    bySearch("Home")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> forward(reading.begin() + 1, reading.end());
    forward.push_back("Outside");
    EXPECT_EQ(walk(Qt::Key_Tab, forward.size()), forward);
    // Back from the last stop inside, to the first.
    bySearch("Volume")->setFocus(Qt::TabFocusReason);
    const std::vector<std::string> backward(reading.rbegin() + 1, reading.rend());
    EXPECT_EQ(walk(Qt::Key_Backtab, backward.size()), backward);

    // The header is made again, as a pause does: Tab from the bar still reaches it first.
    for (QWidget* old : header->findChildren<QPushButton*>()) delete old;
    button(header, "Resume", {34, 0, 28, 28})->show();
    button(header, "Window", {0, 0, 28, 28})->show();
    bySearch("Settings")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(Qt::Key_Tab, 3), (std::vector<std::string>{"Window", "Resume", "Jot"}));
}

}  // namespace
}  // namespace corvane
