// A control the keyboard goes to inside a scroll area is brought into view, also when Tab comes
// from outside the area; a click moves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "IslandKit/Theme/FocusInView.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A window of a sidebar button and a short scroll area over a tall column with a button at its
// top and one at its bottom.
struct ScrolledWindow {
    ScrolledWindow() {
        auto* layout = new QHBoxLayout(&window);
        sidebar = new QPushButton(QStringLiteral("Sidebar"), &window);
        layout->addWidget(sidebar);
        area = new QScrollArea(&window);
        area->setFixedHeight(200);
        auto* column = new QWidget;
        auto* rows = new QVBoxLayout(column);
        top = new QPushButton(QStringLiteral("Top"), column);
        rows->addWidget(top);
        rows->addSpacing(1200);
        bottom = new QPushButton(QStringLiteral("Bottom"), column);
        rows->addWidget(bottom);
        area->setWidget(column);
        layout->addWidget(area);
        for (QWidget* button : {sidebar, top, bottom}) button->setFocusPolicy(Qt::StrongFocus);
        QWidget::setTabOrder(sidebar, top);
        QWidget::setTabOrder(top, bottom);
        window.resize(400, 220);
    }

    // Whether the button lies wholly inside the area's viewport now.
    bool inView(const QWidget* button) const {
        const QRect box(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        return area->viewport()->rect().contains(box);
    }

    QWidget window;
    QPushButton* sidebar = nullptr;
    QScrollArea* area = nullptr;
    QPushButton* top = nullptr;
    QPushButton* bottom = nullptr;
};

TEST(FocusInViewTest, TabFromOutsideBringsTheControlIntoViewAndAClickScrollsNothing) {
    test::ensureApplication();
    ScrolledWindow shown;
    FocusInView::keep(shown.area);
    shown.window.show();
    shown.window.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return shown.window.isActiveWindow(); }, 5s));

    const struct {
        const char* name;
        int scrollTo;  // the scroll bar's place before the focus moves: 0 the top, -1 the bottom
        QPushButton* ScrolledWindow::*target;
        Qt::FocusReason reason;
        bool scrolls;
    } cases[] = {
        {"Tab from the sidebar to the top while at the bottom", -1, &ScrolledWindow::top, Qt::TabFocusReason, true},
        {"Backtab round to the bottom while at the top", 0, &ScrolledWindow::bottom, Qt::BacktabFocusReason, true},
        {"a click on the top while at the bottom", -1, &ScrolledWindow::top, Qt::MouseFocusReason, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.sidebar->setFocus(Qt::MouseFocusReason);
        QScrollBar* bar = shown.area->verticalScrollBar();
        bar->setValue(c.scrollTo < 0 ? bar->maximum() : 0);
        QPushButton* target = shown.*(c.target);
        ASSERT_FALSE(shown.inView(target));
        target->setFocus(c.reason);
        ASSERT_TRUE(test::waitUntil([&] { return target->hasFocus(); }, 5s));
        EXPECT_EQ(shown.inView(target), c.scrolls);
    }

    // A real Tab from the sidebar, the way the window's focus chain moves.
    shown.sidebar->setFocus(Qt::MouseFocusReason);
    shown.area->verticalScrollBar()->setValue(shown.area->verticalScrollBar()->maximum());
    QTest::keyClick(shown.sidebar, Qt::Key_Tab);
    ASSERT_TRUE(test::waitUntil([&] { return shown.top->hasFocus(); }, 5s));
    EXPECT_TRUE(shown.inView(shown.top));
}

}  // namespace
}  // namespace corvane
