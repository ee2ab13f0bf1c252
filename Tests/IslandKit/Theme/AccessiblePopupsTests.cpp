// An open menu is found from the application's root, as a screen reader walking the tree finds
// it, and is gone from there once it closes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>

#include "IslandKit/Theme/AccessiblePopups.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

TEST(AccessiblePopups, AnOpenMenuIsAChildOfTheApplicationUntilItCloses) {
    test::ensureApplication();
    AccessiblePopups::install();
    // Qt delivers accessibility updates only while this is on, and no screen reader is there to
    // switch it on during a test.
    QAccessible::setActive(true);
    QWidget window;
    window.resize(200, 100);
    window.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Show / Hide Panel"));
    menu.addAction(QStringLiteral("Quit Corvane"));

    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(root, nullptr);
    const auto findMenu = [&]() -> QAccessibleInterface* {
        for (int i = 0; i < root->childCount(); ++i)
            if (QAccessibleInterface* child = root->child(i); child && child->object() == &menu) {
                // child and indexOfChild must agree, or a reader stepping to a neighbour would
                // land in the wrong place. EXPECT is used because ASSERT can't appear in a lambda
                // that returns a value.
                EXPECT_EQ(root->indexOfChild(child), i);
                return child;
            }
        return nullptr;
    };
    EXPECT_EQ(findMenu(), nullptr);
    // The baseline is taken with the menu closed, so the checks hold however many other top-level
    // windows the root lists.
    const int closed = root->childCount();

    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(test::waitUntil([&] { return menu.isVisible(); }));
    QAccessibleInterface* open = findMenu();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(root->childCount(), closed + 1);
    EXPECT_EQ(open->role(), QAccessible::PopupMenu);
    ASSERT_EQ(open->childCount(), 2);
    EXPECT_EQ(open->child(1)->text(QAccessible::Name), QStringLiteral("Quit Corvane"));

    menu.hide();
    // Searches from the root again instead of reusing the pointer obtained while the menu was
    // open.
    EXPECT_EQ(findMenu(), nullptr);
    EXPECT_EQ(root->childCount(), closed);
    // The setting is process-wide, so it is switched off again for later tests.
    QAccessible::setActive(false);
}

}  // namespace
}  // namespace corvane
