#include "Audio/AudioOutputDevice.hpp"

#include <array>
#include <utility>

namespace corvane {

namespace {

using T = AudioOutputDevice::Transport;

struct TransportRow {
    T transport;
    std::string_view raw;
    std::string_view symbol;
};

constexpr std::array<TransportRow, 17> kTransports{{
    {T::builtIn, "bltn", "laptopcomputer"},
    {T::aggregate, "grup", "hifispeaker.2.fill"},
    {T::virtual_, "virt", "waveform"},
    {T::pci, "pci ", "cable.connector"},
    {T::usb, "usb ", "cable.connector"},
    {T::fireWire, "1394", "cable.connector"},
    {T::bluetooth, "blue", "wave.3.right"},
    {T::bluetoothLE, "blea", "wave.3.right"},
    {T::hdmi, "hdmi", "tv"},
    {T::displayPort, "dprt", "display"},
    {T::airPlay, "airp", "airplayaudio"},
    {T::avb, "eavb", "cable.connector"},
    {T::thunderbolt, "thun", "cable.connector"},
    {T::continuityWired, "ccwd", "iphone"},
    {T::continuityWireless, "ccwl", "iphone"},
    {T::continuity, "ccap", "iphone"},
    {T::unknown, "", "speaker.wave.2.fill"},
}};

const TransportRow& rowOf(T transport) {
    for (const auto& row : kTransports)
        if (row.transport == transport) return row;
    return kTransports.back();
}

// The prefixes of devices no chooser offers: the server's own default aggregates and every private
// device the program makes.
constexpr std::array<std::string_view, 2> kInternalPrefixes{"CADefaultDeviceAggregate", "com.corvane."};

}  // namespace

std::string AudioOutputDevice::symbol() const { return std::string(symbolOf(transport)); }

bool AudioOutputDevice::isInternalUID(std::string_view uid) {
    for (std::string_view prefix : kInternalPrefixes)
        if (uid.starts_with(prefix)) return true;
    return false;
}

std::string_view toString(AudioOutputDevice::Transport transport) { return rowOf(transport).raw; }

std::optional<AudioOutputDevice::Transport> parseTransport(std::string_view raw) {
    for (const auto& row : kTransports)
        if (row.raw == raw) return row.transport;
    return std::nullopt;
}

AudioOutputDevice::Transport transportOfCode(uint32_t fourCharCode) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<unsigned char>((fourCharCode >> shift) & 0xFF);
        if (byte < 0x20 || byte > 0x7E) return T::unknown;
        text.push_back(static_cast<char>(byte));
    }
    return parseTransport(text).value_or(T::unknown);
}

std::string_view symbolOf(AudioOutputDevice::Transport transport) { return rowOf(transport).symbol; }

}  // namespace corvane
