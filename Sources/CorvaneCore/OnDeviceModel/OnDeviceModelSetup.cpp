#include "OnDeviceModel/OnDeviceModelSetup.hpp"

#include "Text/Localization.hpp"

namespace corvane {

const std::string& OnDeviceModelSetup::purpose() {
    // Looked up once: the language is chosen before any row is built.
    static const std::string text = l10n::tr("Writes your call notes and to-dos on this computer.");
    return text;
}

OnDeviceModelSetup OnDeviceModelSetup::row(const ModelAvailability& availability) {
    using l10n::tr;
    const std::string& why = purpose();
    const auto& value = availability.value;
    if (std::holds_alternative<ModelAvailability::Ready>(value)) {
        return {std::nullopt, tr("On. %@", {why}), std::nullopt, true};
    }
    if (std::holds_alternative<ModelAvailability::NeedsOnDeviceModel>(value)) {
        // The local model is a server whose address the person types on the Voice page: nothing is
        // switched on, and no language or region of the desktop keeps it away.
        return {tr("no address set"), tr("%@ Set the local model's address in Settings, on the Voice page.", {why}),
                Button::openSystemSettings, false};
    }
    if (std::holds_alternative<ModelAvailability::DeviceNotEligible>(value)) {
        return {tr("not on this computer"), tr("This computer can't run it."), std::nullopt, false};
    }
    if (std::holds_alternative<ModelAvailability::ModelNotReady>(value)) {
        return {tr("downloading"),
                tr("%@ The desktop is still downloading it, and call notes work once it finishes.", {why}),
                std::nullopt, false};
    }
    return {std::nullopt, tr("%@ It's in Settings, under the on-device model.", {why}), Button::openSystemSettings,
            false};
}

std::string OnDeviceModelSetup::buttonTitle(Button button) {
    switch (button) {
        case Button::openSystemSettings:
            return l10n::tr("Open Settings");
    }
    return {};
}

}  // namespace corvane
