#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvane {

// Whether the on-device language model can be used now, and if not, why. Read by dictation's
// tidy-up, the call-notes writer and the setup row that explains the model.
class ModelAvailability {
public:
    // The platform gave another reason, kept as text but never shown.
    struct Unknown {
        std::string reason;
        bool operator==(const Unknown&) const = default;
    };
    struct Ready {
        bool operator==(const Ready&) const = default;
    };
    // The model exists but is switched off.
    struct NeedsOnDeviceModel {
        bool operator==(const NeedsOnDeviceModel&) const = default;
    };
    // This computer cannot run the model at all.
    struct DeviceNotEligible {
        bool operator==(const DeviceNotEligible&) const = default;
    };
    // Still downloading.
    struct ModelNotReady {
        bool operator==(const ModelNotReady&) const = default;
    };

    static ModelAvailability unknown(std::string reason) { return ModelAvailability{Unknown{std::move(reason)}}; }
    static ModelAvailability ready() { return ModelAvailability{Ready{}}; }
    static ModelAvailability needsOnDeviceModel() { return ModelAvailability{NeedsOnDeviceModel{}}; }
    static ModelAvailability deviceNotEligible() { return ModelAvailability{DeviceNotEligible{}}; }
    static ModelAvailability modelNotReady() { return ModelAvailability{ModelNotReady{}}; }

    // What this system offers: no on-device model runs here, unless an outage drill pretends the
    // model is merely switched off.
    static ModelAvailability system(bool drillHidesModel);

    bool isReady() const { return std::holds_alternative<Ready>(value); }
    // Switched off or impossible, as opposed to not yet there or unexplained.
    bool hasNoModel() const;

    // The one sentence a feature shows when it cannot use the model; none when ready. `feature` is
    // the feature's name as it reads inside a sentence ("cleanup", "call notes").
    std::optional<std::string> message(std::string_view feature) const;

    // "unknown", "ready", "needsOnDeviceModel", "deviceNotEligible", "modelNotReady".
    std::string_view name() const;

    std::variant<Unknown, Ready, NeedsOnDeviceModel, DeviceNotEligible, ModelNotReady> value;

    bool operator==(const ModelAvailability&) const = default;
};

}  // namespace corvane
