// Menus and dialogs opened from a window with a look of its own take that look; others do not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include "IslandKit/Theme/WindowLook.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

QPalette darkLook() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(20, 20, 24));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 240));
    palette.setColor(QPalette::Base, QColor(34, 34, 40));
    return palette;
}

TEST(WindowLookTest, PopupsOfALendingWindowTakeItsLookAndOthersKeepTheApplications) {
    test::ensureApplication();
    const QColor dark = darkLook().color(QPalette::Window);
    ASSERT_NE(QApplication::palette().color(QPalette::Window), dark);

    QWidget lending;
    lending.setPalette(darkLook());
    WindowLook::lendToPopups(&lending);
    auto* button = new QPushButton(QStringLiteral("Sounds"), &lending);
    QWidget plain;
    plain.setPalette(darkLook());
    auto* other = new QPushButton(QStringLiteral("Other"), &plain);

    // Deep inside the window, a sub-menu of its menu, a dialog, and a menu of a window that lends nothing.
    auto* menu = new QMenu(button);
    auto* sub = new QMenu(menu);
    auto* dialog = new QDialog(button);
    auto* foreign = new QMenu(other);
    for (QWidget* popup : {static_cast<QWidget*>(menu), static_cast<QWidget*>(sub), static_cast<QWidget*>(dialog),
                           static_cast<QWidget*>(foreign)})
        popup->ensurePolished();
    EXPECT_EQ(menu->palette().color(QPalette::Window), dark);
    EXPECT_EQ(menu->palette().color(QPalette::WindowText), darkLook().color(QPalette::WindowText));
    EXPECT_EQ(sub->palette().color(QPalette::Window), dark);
    EXPECT_EQ(dialog->palette().color(QPalette::Base), darkLook().color(QPalette::Base));
    EXPECT_NE(foreign->palette().color(QPalette::Window), dark);

    // A menu made apart and lent by hand, as a menu bar's menus are.
    QMenu apart;
    WindowLook::lend(&lending, &apart);
    EXPECT_EQ(apart.palette().color(QPalette::Window), dark);
}

}  // namespace
}  // namespace corvane
