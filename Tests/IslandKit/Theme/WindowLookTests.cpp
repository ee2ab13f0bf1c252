// Menus and dialogs opened from a window with a look of its own take that look; others do not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <cmath>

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

// Alerts, file dialogs and menus without a look of their own follow the desktop's scheme both ways;
// a lending window's menus keep the window's look whatever the desktop says.
TEST(WindowLookTest, WhatHasNoLookOfItsOwnFollowsTheDesktopAndALendingWindowKeepsItsOwn) {
    test::ensureApplication();
    const QPalette standard = QApplication::style()->standardPalette();
    const QColor windowDark = darkLook().color(QPalette::Window);
    QWidget lending;
    lending.setPalette(darkLook());
    WindowLook::lendToPopups(&lending);
    auto* button = new QPushButton(QStringLiteral("Sounds"), &lending);

    const struct { bool dark; } schemes[] = {{true}, {false}, {true}};
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.dark ? "prefers dark" : "prefers light");
        WindowLook::followDesktop(scheme.dark);
        EXPECT_EQ(WindowLook::followsDarkDesktop(), scheme.dark);
        QMessageBox alert;
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        QMenu loose;
        auto* menu = new QMenu(button);
        for (QWidget* shown : {static_cast<QWidget*>(&alert), static_cast<QWidget*>(&files),
                               static_cast<QWidget*>(&loose), static_cast<QWidget*>(menu)}) {
            shown->ensurePolished();
        }
        for (QWidget* follower :
             {static_cast<QWidget*>(&alert), static_cast<QWidget*>(&files), static_cast<QWidget*>(&loose)}) {
            const QPalette palette = follower->palette();
            EXPECT_EQ(palette.color(QPalette::Window).lightnessF() < 0.5, scheme.dark);
            // Text stays readable on its ground in either scheme.
            EXPECT_GT(std::abs(palette.color(QPalette::WindowText).lightnessF() -
                               palette.color(QPalette::Window).lightnessF()),
                      0.5);
            EXPECT_GT(std::abs(palette.color(QPalette::Text).lightnessF() - palette.color(QPalette::Base).lightnessF()),
                      0.5);
        }
        EXPECT_EQ(menu->palette().color(QPalette::Window), windowDark);
        if (!scheme.dark) {
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), standard.color(QPalette::Window));
        }
        delete menu;
    }
    WindowLook::followDesktop(false);
}

TEST(WindowLookTest, TheDarkDesktopPaletteDimsWhatIsUnavailable) {
    const QPalette standard;
    const QPalette dark = WindowLook::desktopPalette(true, standard);
    EXPECT_EQ(WindowLook::desktopPalette(false, standard), standard);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        SCOPED_TRACE(int(role));
        EXPECT_LT(dark.color(QPalette::Disabled, role).lightnessF(), dark.color(QPalette::Active, role).lightnessF());
        EXPECT_GT(dark.color(QPalette::Disabled, role).lightnessF(),
                  dark.color(QPalette::Disabled, QPalette::Window).lightnessF());
    }
}

}  // namespace
}  // namespace corvane
