#include "OnDeviceModel/ModelAvailability.hpp"

#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The first character upper-cased when it is an ASCII letter; the rest unchanged.
std::string capitalized(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

}  // namespace

ModelAvailability ModelAvailability::system(bool drillHidesModel) {
    return drillHidesModel ? needsOnDeviceModel() : deviceNotEligible();
}

bool ModelAvailability::hasNoModel() const {
    return std::holds_alternative<NeedsOnDeviceModel>(value) || std::holds_alternative<DeviceNotEligible>(value);
}

std::optional<std::string> ModelAvailability::message(std::string_view feature) const {
    using l10n::tr;
    std::string plain(feature);
    if (std::holds_alternative<Ready>(value)) return std::nullopt;
    if (std::holds_alternative<NeedsOnDeviceModel>(value)) {
        // Here the model is a server the person runs; what is missing is its address, which
        // Settings asks for by that name.
        return tr("Type your local model's address in Settings, under Voice › Local model, to enable %@.", {plain});
    }
    if (std::holds_alternative<DeviceNotEligible>(value)) {
        return tr("This computer can't run the on-device model, so %@ is unavailable.", {plain});
    }
    if (std::holds_alternative<ModelNotReady>(value)) {
        return tr("The on-device model is still downloading. %@ will start working once it finishes.",
                  {capitalized(feature)});
    }
    return tr("%@ isn't available on this computer right now.", {capitalized(feature)});
}

std::string_view ModelAvailability::name() const {
    if (std::holds_alternative<Ready>(value)) return "ready";
    if (std::holds_alternative<NeedsOnDeviceModel>(value)) return "needsOnDeviceModel";
    if (std::holds_alternative<DeviceNotEligible>(value)) return "deviceNotEligible";
    if (std::holds_alternative<ModelNotReady>(value)) return "modelNotReady";
    return "unknown";
}

}  // namespace corvane
