/*
 * Checks the rules for mixing the sound of several apps: which apps are listed and in what order,
 * what gain an app gets, when it needs a tap, and whether a running tap is kept, rebuilt or
 * abandoned. It also covers how a helper process is traced to the app that owns it. The functions
 * are called with plain values and no audio device, so each expectation depends on its arguments
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Audio/AppMix.hpp"

namespace corvane {
namespace {

AudibleApp app(const std::string& id, const std::string& name) { return AudibleApp(id, {}, name); }

// Reduces a list to its ids, so a comparison checks order and membership without the names and
// processes.
std::vector<std::string> ids(const std::vector<AudibleApp>& apps) {
    std::vector<std::string> out;
    for (const auto& a : apps) out.push_back(a.appId);
    return out;
}

TEST(AppMix, AudibleAppSortsItsProcesses) {
    EXPECT_EQ(AudibleApp("x", {640, 612, 700}, "X").pids, (std::vector<pid_t>{612, 640, 700}));
}

TEST(AppMix, RowsPutThePlayingAppFirstThenNamesWithoutCase) {
    std::vector<AudibleApp> six{app("f", "Fiddle"),    app("b", "banjo"), app("a", "Accordion"),
                                app("e", "Euphonium"), app("d", "Drum"),  app("z", "Zither")};
    // Zither sorts last by name but is playing, so it takes the first of the four places. The
    // other three go to Accordion, banjo and Drum, and six minus four leaves two hidden. Comparing
    // with case would have put banjo last.
    auto rows = AppMix::rows(six, "z", 4);
    EXPECT_EQ(ids(rows.shown), (std::vector<std::string>{"z", "a", "b", "d"}));
    EXPECT_EQ(rows.hidden, 2);

    // A limit of 0 means no limit here: all four are shown and none is hidden. "music" and "Music"
    // are equal without case, so the id decides and org.a comes before org.b whatever the input
    // order.
    auto sameName = AppMix::rows({app("org.b", "music"), app("org.a", "Music"), app("zoom", "Zoom"), app("arc", "arc")},
                                 std::nullopt, 0);
    EXPECT_EQ(ids(sameName.shown), (std::vector<std::string>{"arc", "org.a", "org.b", "zoom"}));
    EXPECT_EQ(sameName.hidden, 0);
    EXPECT_EQ(AppMix::rows(six, std::nullopt, 6).hidden, 0);
}

TEST(AppMix, SlotsListAnAppOnceAndMarkTheIdle) {
    // App b is in both lists but gets one slot, and the first list wins, so it isn't idle. That
    // leaves five different apps for four slots and one hidden.
    auto slots = AppMix::mixSlots({app("a", "A"), app("b", "B")},
                                  {app("b", "B"), app("c", "C"), app("d", "D"), app("e", "E")}, std::nullopt, 4);
    ASSERT_EQ(slots.shown.size(), 4u);
    EXPECT_EQ(slots.shown[1].app.appId, "b");
    EXPECT_FALSE(slots.shown[1].isIdle);
    EXPECT_TRUE(slots.shown[2].isIdle);
    EXPECT_EQ(slots.hidden, 1);
}

TEST(AppMix, GainRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Mute wins over the volume. Otherwise the volume is limited to 0 to 1, so the mix can lower
    // an app but not boost it.
    EXPECT_EQ(AppMix::multiplier(0.5f, true), 0.0f);
    EXPECT_EQ(AppMix::multiplier(1.7f, false), 1.0f);
    // NaN counts as full volume, which is also why it needs no tap further down.
    EXPECT_EQ(AppMix::multiplier(nan, false), 1.0f);
    EXPECT_EQ(AppMix::clamp(-0.3f), 0.0f);
    EXPECT_EQ(AppMix::clamp(std::numeric_limits<float>::infinity()), 1.0f);
    // A volume within a hair of 1 is treated as unchanged and needs no tap: 0.9995 passes as full,
    // 0.998 doesn't. Mute needs one even at full volume.
    EXPECT_FALSE(AppMix::needsTap(0.9995f, false));
    EXPECT_TRUE(AppMix::needsTap(0.998f, false));
    EXPECT_TRUE(AppMix::needsTap(0.0f, false));
    EXPECT_TRUE(AppMix::needsTap(1.0f, true));
    EXPECT_FALSE(AppMix::needsTap(nan, false));
}

TEST(AppMix, SuperviseVerdicts) {
    struct Case {
        // A true output or processes gives rebuild, even in the first row where advancing is
        // false. With both false, keep needs advancing and somewhere together; losing either one
        // gives abandon.
        bool output, processes, advancing, somewhere;
        TapAction verdict;
    } cases[] = {
        {true, false, false, true, TapAction::rebuild},  {false, true, true, true, TapAction::rebuild},
        {false, false, true, true, TapAction::keep},     {false, false, true, false, TapAction::abandon},
        {false, false, false, true, TapAction::abandon},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppMix::supervise(c.output, c.processes, c.advancing, c.somewhere), c.verdict);
    EXPECT_EQ(AppMix::form(10, std::nullopt), AppMix::Form::rows);
    // Equal numbers still give the console, so the second value is an inclusive limit.
    EXPECT_EQ(AppMix::form(3, 3), AppMix::Form::console);
    EXPECT_EQ(parseMixForm("console"), AppMix::Form::console);
    EXPECT_EQ(parseMixForm("Console"), std::nullopt);
}

TEST(AppMix, SystemProcesses) {
    for (const char* id : {"com.apple.Siri.helper", "systemsoundserverd", "speech-dispatcher", "sd_espeak-ng",
                           "pipewire", "wireplumber", "gnome-shell", "com.corvane.app"})
        EXPECT_TRUE(AppMix::isSystemProcess(id)) << id;
    // Near misses: sharing the com.apple prefix isn't enough to be a system process, and the match
    // respects case, so "Gnome-shell" is an ordinary app.
    for (const char* id : {"com.apple.Music", "firefox", "debian-xterm", "mpv", "Gnome-shell"})
        EXPECT_FALSE(AppMix::isSystemProcess(id)) << id;
}

TEST(AppMix, OwnersOfAHelper) {
    // "org.play" is a prefix of the helper's id as text, but not up to a dot, so it must not count
    // as an owner. The owners come back from the longest id to the shortest, not in the order of
    // this list.
    const std::vector<std::string> running{"org.player", "org.player.helper", "org.play", "org.player.helper.gpu"};
    EXPECT_EQ(AppMix::owningAppIds("org.player.helper.gpu", running),
              (std::vector<std::string>{"org.player.helper.gpu", "org.player.helper", "org.player"}));
    // The helper itself isn't in this list, so the nearest parent that is running gets the answer.
    EXPECT_EQ(AppMix::owningAppId("org.player.helper.gpu", {"org.player", "org.player.helper", "org.play"}),
              "org.player.helper");
    EXPECT_EQ(AppMix::owningAppId("net.other", running), std::nullopt);
}

TEST(AppMix, PickOwnerPrefersRegularInOrder) {
    struct Candidate {
        std::string id;
        bool regular;
    };
    const std::function<bool(const Candidate&)> regular = [](const Candidate& c) { return c.regular; };
    auto pick = [&](std::optional<Candidate> own, std::vector<Candidate> ancestors, std::vector<Candidate> named) {
        auto owner = AppMix::pickOwner(own, ancestors, named, regular);
        return owner ? owner->id : std::string("none");
    };
    // The order is own, ancestors, named, and the first regular candidate in that order wins.
    EXPECT_EQ(pick(Candidate{"own", true}, {{"parent", true}}, {}), "own");
    EXPECT_EQ(pick(Candidate{"own", false}, {{"agent", false}, {"parent", true}}, {{"named", true}}), "parent");
    EXPECT_EQ(pick(std::nullopt, {{"agent", false}}, {{"named", true}}), "named");
    // With no regular candidate at all, the same order decides among the rest, so a non-regular
    // own app is still better than none.
    EXPECT_EQ(pick(Candidate{"own", false}, {{"agent", false}}, {{"named", false}}), "own");
    EXPECT_EQ(pick(std::nullopt, {{"agent", false}}, {{"named", false}}), "agent");
    EXPECT_EQ(pick(std::nullopt, {}, {}), "none");
}

}  // namespace
}  // namespace corvane
