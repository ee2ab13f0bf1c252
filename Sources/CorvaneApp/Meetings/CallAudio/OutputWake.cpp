/*
 * Looks up the current output's transport and plays silence only when it is one of the two
 * Bluetooth kinds. Each outcome, including a failure, becomes one log line delivered through a
 * future. Only the playing runs on another thread; the other answers are ready on return.
 */
#include "CorvaneApp/Meetings/CallAudio/OutputWake.hpp"

namespace corvane {
namespace {

// The transport's case name, as the log line gives it.
std::string caseName(AudioOutputDevice::Transport transport) {
    using T = AudioOutputDevice::Transport;
    switch (transport) {
        case T::builtIn:
            return "builtIn";
        case T::aggregate:
            return "aggregate";
        case T::virtual_:
            return "virtual";
        case T::pci:
            return "pci";
        case T::usb:
            return "usb";
        case T::fireWire:
            return "fireWire";
        case T::bluetooth:
            return "bluetooth";
        case T::bluetoothLE:
            return "bluetoothLE";
        case T::hdmi:
            return "hdmi";
        case T::displayPort:
            return "displayPort";
        case T::airPlay:
            return "airPlay";
        case T::avb:
            return "avb";
        case T::thunderbolt:
            return "thunderbolt";
        case T::continuityWired:
            return "continuityWired";
        case T::continuityWireless:
            return "continuityWireless";
        case T::continuity:
            return "continuity";
        case T::unknown:
            return "unknown";
    }
    // Reached only by a value outside the named cases.
    return "unknown";
}

}  // namespace

std::future<std::string> OutputWake::wakeIfBluetooth(AudioOutputs& devices) {
    using T = AudioOutputDevice::Transport;
    // Wraps a known line in a fulfilled future, so callers treat it like a played one and get()
    // doesn't block.
    const auto ready = [](std::string line) {
        std::promise<std::string> promise;
        promise.set_value(std::move(line));
        return promise.get_future();
    };
    const auto uid = devices.currentOutputUID();
    if (!uid) return ready("wake: no output device");
    std::optional<T> transport;
    for (const auto& output : devices.outputs())
        if (output.uid == *uid) transport = output.transport;
    // An identifier that matches no listed output is reported like having no output at all.
    if (!transport) return ready("wake: no output device");
    if (*transport != T::bluetooth && *transport != T::bluetoothLE)
        return ready("wake: not needed (" + caseName(*transport) + ")");
    // The task holds devices by reference, so devices must outlive it. A future from std::async
    // waits in its destructor, so dropping the result blocks until the playing ends.
    return std::async(std::launch::async, [&devices] {
        const auto played = devices.playSilence(kSeconds);
        if (played.failedStep.empty()) return std::string("wake: Bluetooth output woken");
        // Ends with the bracket that the two lines below open: step "open" with error 5 gives
        // "(open 5)".
        const std::string detail = played.failedStep + " " + std::to_string(played.error) + ")";
        if (played.failedToStart()) return "wake: FAILED to make the player (" + detail;
        return "wake: FAILED to play (" + detail;
    });
}

}  // namespace corvane
