/*
 * Checks how an output device is described and offered: its transport is read from a four-byte
 * code or a stored name, the transport picks a symbol, and devices the program makes for itself
 * are known by their uid. The menu tests split a device list into a shown part and an overflow,
 * with the current device first. The mute tests cover when an output counts as silent, how its
 * level is spoken and which level an unmute brings back.
 */
#include <gtest/gtest.h>

#include "Audio/AudioOutputDevice.hpp"
#include "Audio/AudioOutputMenu.hpp"

namespace corvane {
namespace {

using T = AudioOutputDevice::Transport;

// Packs four characters with the first in the highest byte, so "bltn" becomes 0x626C746E. The
// array size of 5 counts the terminating zero, so a literal of another length doesn't compile;
// this is why "pci " carries a space. The casts to uint8_t keep a negative char from spreading its
// sign into the other bytes.
constexpr uint32_t code(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

TEST(AudioOutputDevice, TransportsFromCodesAndRawValues) {
    struct Case {
        uint32_t code;
        // Two rows are "bltn" with one byte changed to a value that can't be printed, 0x1F at the
        // end or 0x7F at the start. They have to fall back to unknown like any other unlisted
        // code.
        T expected;
    } cases[] = {
        {code("bltn"), T::builtIn}, {code("pci "), T::pci},         {0, T::unknown},
        {0x626C741F, T::unknown},   {0x7F6C746E, T::unknown},       {code("zzzz"), T::unknown},
        {code("airp"), T::airPlay}, {code("dprt"), T::displayPort}, {code("grup"), T::aggregate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(transportOfCode(c.code), c.expected);
    }
    EXPECT_EQ(parseTransport(""), T::unknown);
    // Codes and stored names are separate vocabularies: the code "pci " is known, but "pci" is not
    // a stored name.
    EXPECT_EQ(parseTransport("pci"), std::nullopt);
    // Whatever toString writes must be readable again, or a stored transport would be lost.
    for (T transport : kAllTransports) EXPECT_EQ(parseTransport(toString(transport)), transport);
}

TEST(AudioOutputDevice, SymbolsOfEveryTransport) {
    const std::pair<T, std::string> table[] = {
        {T::builtIn, "laptopcomputer"},
        {T::aggregate, "hifispeaker.2.fill"},
        {T::virtual_, "waveform"},
        {T::usb, "cable.connector"},
        {T::bluetooth, "wave.3.right"},
        {T::bluetoothLE, "wave.3.right"},
        {T::hdmi, "tv"},
        {T::displayPort, "display"},
        {T::airPlay, "airplayaudio"},
        {T::continuity, "iphone"},
        {T::unknown, "speaker.wave.2.fill"},
        {T::thunderbolt, "cable.connector"},
    };
    for (const auto& [transport, symbol] : table) {
        AudioOutputDevice device{"uid", "Name", transport};
        EXPECT_EQ(device.symbol(), symbol) << toString(transport);
    }
}

TEST(AudioOutputDevice, InternalUIDsAreCaseSensitivePrefixes) {
    EXPECT_TRUE(AudioOutputDevice::isInternalUID("CADefaultDeviceAggregate-1234"));
    EXPECT_TRUE(AudioOutputDevice::isInternalUID("com.corvane.volume.42"));
    EXPECT_FALSE(AudioOutputDevice::isInternalUID("alsa_output.pci-0000_00_1f.3.analog-stereo"));
    EXPECT_FALSE(AudioOutputDevice::isInternalUID("CADEFAULTDEVICEAGGREGATE-1"));
    EXPECT_FALSE(AudioOutputDevice::isInternalUID("COM.CORVANE.volume"));
}

// Uses each uid as the name too, so expected lists can be written as bare letters and compared
// whole.
std::vector<AudioOutputDevice> devices(std::initializer_list<const char*> uids) {
    std::vector<AudioOutputDevice> list;
    for (const char* uid : uids) list.push_back({uid, uid, T::unknown});
    return list;
}

TEST(AudioOutputMenu, Layouts) {
    const auto five = devices({"a", "b", "c", "d", "e"});
    // With no places even the current device goes to the overflow, and the list keeps its order.
    auto zero = AudioOutputMenu::layout(five, "d", 0);
    EXPECT_TRUE(zero.shown.empty());
    EXPECT_EQ(zero.overflow, five);

    // The current device d moves to the front, and a and b fill the other two places in list
    // order. Only c and e are left over, so d isn't listed twice.
    auto current = AudioOutputMenu::layout(five, "d", 3);
    EXPECT_EQ(current.shown, devices({"d", "a", "b"}));
    EXPECT_EQ(current.overflow, devices({"c", "e"}));
    EXPECT_EQ(current.hidden(), 2);

    // A current device that isn't in the list is ignored and takes no place.
    EXPECT_EQ(AudioOutputMenu::layout(five, "x", 3).shown, devices({"a", "b", "c"}));
    EXPECT_EQ(AudioOutputMenu::layout(five, std::nullopt, 9).shown, five);
    auto empty = AudioOutputMenu::layout({}, "a", 3);
    EXPECT_TRUE(empty.shown.empty());
    EXPECT_TRUE(empty.overflow.empty());
}

TEST(OutputMute, SilenceSpokenLevelAndRestore) {
    struct Spoken {
        // The level is rounded to whole percent, with 12.5 going up to 13. When muted, the number
        // is spoken only if it isn't zero: 0.4 rounds to 0 and is dropped, 0.6 rounds to 1 and is
        // kept.
        float volume;
        bool muted;
        std::string words;
    } spoken[] = {
        {0.125f, false, "13 percent"}, {0.004f, true, "muted"},      {0.006f, true, "muted, 1 percent"},
        {0.0f, false, "0 percent"},    {1.0f, false, "100 percent"},
    };
    for (const auto& s : spoken) EXPECT_EQ(OutputMute::spokenLevel(s.volume, s.muted), s.words) << s.volume;

    // An unknown volume isn't taken for silence, while a level just under one percent is.
    EXPECT_FALSE(OutputMute::isSilent(std::nullopt, false));
    EXPECT_TRUE(OutputMute::isSilent(0.009f, false));
    EXPECT_TRUE(OutputMute::isSilent(0.5f, true));
    EXPECT_FALSE(OutputMute::isSilent(0.5f, false));

    // A level is restored only when the current one is silent and the remembered one is audible. A
    // remembered 0.005 would bring back silence, and an unknown current level gives no reason to
    // change anything.
    EXPECT_EQ(OutputMute::levelToRestore(0.0f, 0.6f), 0.6f);
    EXPECT_EQ(OutputMute::levelToRestore(0.0f, 0.005f), std::nullopt);
    EXPECT_EQ(OutputMute::levelToRestore(0.4f, 0.6f), std::nullopt);
    EXPECT_EQ(OutputMute::levelToRestore(std::nullopt, 0.6f), std::nullopt);
}

}  // namespace
}  // namespace corvane
