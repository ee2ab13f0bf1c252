#pragma once

#include <optional>
#include <string>

#include "OnDeviceModel/ModelAvailability.hpp"

namespace corvane {

// The setup row that explains the on-device model: a short state word beside the title, a detail
// sentence, the action it offers and whether the model is in use.
struct OnDeviceModelSetup {
    enum class Button { openSystemSettings };

    std::optional<std::string> tag;
    std::string detail;
    std::optional<Button> button;
    bool isOn = false;

    bool operator==(const OnDeviceModelSetup&) const = default;

    // What the model does for the person, the sentence most details start with.
    static const std::string& purpose();
    static OnDeviceModelSetup row(const ModelAvailability& availability);
    static std::string buttonTitle(Button button);
};

}  // namespace corvane
