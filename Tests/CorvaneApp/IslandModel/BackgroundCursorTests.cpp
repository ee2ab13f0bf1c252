#include <gtest/gtest.h>

#include <QGuiApplication>

#include "CorvaneApp/IslandModel/BackgroundCursor.hpp"
#include "Support/Services/Application.hpp"

namespace corvane {
namespace {

// The X11 side is checked on a private display (IslandModelX11Tests).
TEST(BackgroundCursorTest, UnavailableWithoutAnXConnection) {
    if (!qGuiApp) {
        EXPECT_FALSE(BackgroundCursor::enable()) << "no application yet";
    }
    test::ensureApplication();
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "offscreen");
    EXPECT_FALSE(BackgroundCursor::enable());
}

}  // namespace
}  // namespace corvane
