/*
 * Changes the desktop's animation setting through the gsettings tool and checks that the watcher
 * takes on the new value and signals each change once.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "IslandKit/Motion/ReduceMotion.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// GSettings picks its backend once per process, so this program holds only this test.
TEST(ReduceMotionTest, FollowsTheDesktopSettingAndSignalsChanges) {
    test::TemporaryHome home;
    // The environment has to be ready before the application and the watcher exist, since the
    // backend choice is not made again.
    home.setEnv("GSETTINGS_BACKEND", "keyfile");
    test::ensureApplication();
    ReduceMotion setting;
    ASSERT_TRUE(setting.isBacked()) << "the org.gnome.desktop.interface schema is not installed";
    EXPECT_FALSE(setting.reduceMotion());
    std::vector<bool> signalled;
    QObject::connect(&setting, &ReduceMotion::changed, [&](bool reduce) { signalled.push_back(reduce); });

    const auto set = [](const char* value) {
        return QProcess::execute(QStringLiteral("gsettings"),
                                 {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                  QStringLiteral("enable-animations"), QString::fromUtf8(value)});
    };
    ASSERT_EQ(set("false"), 0);
    // The setting is written by another process, so the news arrives later and has to be waited
    // for. The sense is inverted: animations off means reduce motion on.
    EXPECT_TRUE(test::waitUntil([&] { return setting.reduceMotion(); }));
    EXPECT_EQ(signalled, std::vector<bool>{true});
    ASSERT_EQ(set("true"), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !setting.reduceMotion(); }));
    EXPECT_EQ(signalled, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace corvane
