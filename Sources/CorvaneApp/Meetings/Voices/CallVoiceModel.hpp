#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class DefaultsStore;

// What tells the other side's voices apart on a call: the diarizer's preset, whether the person
// wants it, and the folder of the trained speaker encoder the listener tries before our own voice
// embedder.
class CallVoiceModel {
public:
    static constexpr std::string_view kPreset = "c128-split-w8a8";
    static constexpr std::string_view kSwitchKey = "meetings.voices.enabled";

    CallVoiceModel() = delete;

    // `meetings.voices.enabled` when it holds a Boolean, otherwise on.
    static bool isSwitchedOn(const DefaultsStore& settings);

    // The folder of the trained speaker encoder the person chose (`meetings.voices.encoderFolder`
    // when it holds a path), else Models/voice-encoder in the application's data folder.
    static constexpr std::string_view kEncoderFolderKey = "meetings.voices.encoderFolder";
    static std::optional<std::filesystem::path> chosenEncoderFolder(const DefaultsStore& settings);
    static std::filesystem::path encoderFolder(const DefaultsStore& settings);
    // Why `folder` holds no speaker encoder the listener can load, in a sentence; none when it
    // does. Reads the weights (about 6 MB).
    static std::optional<std::string> encoderRefusal(const std::filesystem::path& folder);
};

}  // namespace corvane
