/*
 * Drives an output model against fake audio devices, a hand-moved clock and a counting usage
 * recorder, so a switch of output or a level change can be checked without a sound server. A test
 * changes the fake's fields and then calls tellChanges or tellVolumes to make the model read them,
 * or calls the model and looks at what reached the fake. The fixture counts moments and route
 * callbacks separately, and those counts run on through a test, so later expectations include
 * earlier switches.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "Support/Fakes/FakeAudioDevices.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {
namespace {

using T = AudioOutputDevice::Transport;

// Keeps events in order of arrival and reports itself available and enabled, so a caller that asks
// first has no reason to hold an event back.
struct CountingUsage final : UsageCounts {
    std::vector<UsageEvent> events;
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return true; }
    void choose(bool, UsageOrigin) override {}
    void record(const UsageEvent& event) override { events.push_back(event); }
};

class AudioOutputModelTest : public ::testing::Test {
protected:
    AudioOutputModelTest() : clock(Date{1'800'000'000}) {
        audio.outputList = {{"speakers", "Speakers", T::builtIn},
                            {"phones", "Headphones", T::bluetooth},
                            {"hdmi", "Television", T::hdmi}};
        audio.current = "speakers";
        audio.level = 0.6f;
        moments.listen(Moment::outputSwitched, [this] { ++switched; });
        model.onRouteChange = [this] { ++routeChanges; };
    }

    test::FakeAudioDevices audio;
    test::HandClock clock;
    Moments moments;
    CountingUsage usage;
    // Declared after the four objects it is handed, so they are built before it and destroyed
    // after it.
    AudioOutputModel model{audio, clock, &moments, &usage};
    int switched = 0;
    int routeChanges = 0;
};

TEST_F(AudioOutputModelTest, TheFirstReadingIsNoChangeAndAnOutsideSwitchIs) {
    model.start();
    EXPECT_EQ(model.currentUID(), "speakers");
    EXPECT_EQ(model.currentDeviceName(), "Speakers");
    EXPECT_EQ(model.currentTransport(), T::builtIn);
    EXPECT_EQ(model.volume(), 0.6f);
    EXPECT_EQ(model.routeChangedAt(), std::nullopt);
    EXPECT_EQ(switched + routeChanges, 0);

    // Moves time away from the start, so a stamp taken at start could not pass for the time of the
    // switch.
    clock.advance(5);
    audio.current = "phones";
    audio.tellChanges();
    EXPECT_EQ(model.routeChangedAt(), clock.now());
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(routeChanges, 1);
    audio.tellChanges();
    EXPECT_EQ(routeChanges, 1) << "a repeated notice for the same output changes nothing";
    EXPECT_EQ(model.currentTransport(), T::bluetooth);
}

TEST_F(AudioOutputModelTest, SelectingSwitchesCountsAndRevertsWhenTheDeviceIsGone) {
    model.start();
    test::LogCapture log;
    model.select(audio.outputList[2]);
    EXPECT_EQ(audio.current, "hdmi");
    EXPECT_EQ(model.currentUID(), "hdmi");
    EXPECT_TRUE(log.contains("moment", "picked"));
    ASSERT_EQ(usage.events.size(), 1u);
    EXPECT_EQ(usage.events[0], UsageEvent::used(UsageEvent::Feature::outputSwitched));
    EXPECT_EQ(routeChanges, 1);

    model.select(audio.outputList[2]);
    EXPECT_EQ(routeChanges, 1) << "selecting the current device does nothing";

    const auto before = model.routeChangedAt();
    clock.advance(3);
    // This uid is not in the output list, so the switch cannot hold. The route callback goes from
    // 1 to 3, while the uid and the earlier change time come back even though 3 s have passed.
    model.select({"unplugged", "Gone", T::usb});
    EXPECT_EQ(model.currentUID(), "hdmi");
    EXPECT_EQ(model.routeChangedAt(), before);
    EXPECT_EQ(routeChanges, 3) << "once for the change, once for the revert";
    EXPECT_EQ(usage.events.size(), 1u);
}

TEST_F(AudioOutputModelTest, UnmutingNeverLeavesTheOutputSilent) {
    model.start();
    model.toggleMute();
    EXPECT_TRUE(model.isMuted());
    model.toggleMute();
    EXPECT_EQ(audio.level, 0.6f) << "nothing to restore at 0.6";

    model.toggleMute();
    // Zero set while muted is not kept: unmuting brings back 0.6. A zero from slideVolume is kept
    // instead.
    model.setVolume(0);
    EXPECT_EQ(model.volume(), 0.0f);
    model.toggleMute();
    EXPECT_FALSE(model.isMuted());
    EXPECT_EQ(audio.level, 0.6f);
    EXPECT_EQ(model.volume(), 0.6f);

    // The output is unmuted here, so a toggle that got through would show as muted.
    audio.mutable_ = false;
    audio.tellChanges();
    model.toggleMute();
    EXPECT_FALSE(audio.muted) << "an output that cannot mute is left alone";
}

TEST_F(AudioOutputModelTest, TheSliderShowsItsLevelAtOnceAndIsNotUndoneByUnmuting) {
    model.start();
    model.toggleMute();
    int told = 0;
    QObject::connect(&model, &AudioOutputModel::volumeChanged, [&] { ++told; });
    // With writes failing, the 0.004 can only come from the model's own record, not from a reading
    // of the device.
    audio.failWrites = true;
    model.slideVolume(0.004f);
    EXPECT_EQ(model.volume(), 0.004f) << "shown before the server answers";
    EXPECT_EQ(told, 1);
    audio.failWrites = false;
    model.slideVolume(0.0f);
    EXPECT_EQ(audio.level, 0.0f);
    model.toggleMute();
    EXPECT_FALSE(model.isMuted());
    EXPECT_EQ(audio.level, 0.0f) << "a level the person chose is kept";
}

TEST_F(AudioOutputModelTest, RowsAndTheVolumeFollowTheDefaultOutput) {
    // Leaves just the speakers, without a level, before the first reading.
    audio.outputList.resize(1);
    audio.level.reset();
    model.start();
    EXPECT_FALSE(model.hasRow()) << "one output without a volume has no row";
    audio.level = 0.3f;
    audio.tellVolumes();
    EXPECT_EQ(model.volume(), 0.3f);
    EXPECT_TRUE(model.hasRow());

    int volumeSignals = 0;
    QObject::connect(&model, &AudioOutputModel::volumeChanged, [&] { ++volumeSignals; });
    audio.tellVolumes();
    EXPECT_EQ(volumeSignals, 0) << "an equal reading is silent";
}

}  // namespace
}  // namespace corvane
