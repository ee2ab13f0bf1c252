#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Dictation/DictationHoldNotice.hpp"
#include "Dictation/FocusTarget.hpp"

namespace corvane {

// What the listening strip draws of a hold: plain values, so the gallery can draw any moment of one.
struct ListeningStripValues {
    bool isListening = false;
    bool isFinishing = false;
    DictationRoute route = DictationRoute::type;
    std::optional<std::string> destinationName;
    std::string liveText;
    std::vector<double> inputLevels;  // meter values 0 … 1, newest last
    bool operator==(const ListeningStripValues&) const = default;
};

// A hold that heard nothing: the input that stayed silent and why.
struct SilentHoldValues {
    std::string device;
    SilentCapture cause = SilentCapture::tooShort;
    bool operator==(const SilentHoldValues&) const = default;
};

// Everything the island draws of dictation, read from the dictation model.
struct DictationOverlayValues {
    ListeningStripValues strip;
    bool isCleaning = false;
    std::optional<SilentHoldValues> silent;
    std::optional<DictationHoldNotice> notice;
    bool operator==(const DictationOverlayValues&) const = default;
};

}  // namespace corvane
