#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/VoiceEncoderModel.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

bool CallVoiceModel::isSwitchedOn(const DefaultsStore& settings) {
    auto value = settings.value(kSwitchKey);
    if (value && value->is_boolean()) return value->get<bool>();
    return true;
}

std::optional<std::filesystem::path> CallVoiceModel::chosenEncoderFolder(const DefaultsStore& settings) {
    auto value = settings.value(kEncoderFolderKey);
    if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
    return std::filesystem::path(value->get<std::string>());
}

std::filesystem::path CallVoiceModel::encoderFolder(const DefaultsStore& settings) {
    if (auto chosen = chosenEncoderFolder(settings)) return *chosen;
    return locations::applicationSupport() / "Models" / "voice-encoder";
}

std::optional<std::string> CallVoiceModel::encoderRefusal(const std::filesystem::path& folder) {
    try {
        VoiceEncoderModel::load(folder);
        return std::nullopt;
    } catch (const VoiceEncoderRefusal& refusal) {
        return l10n::tr("The voice encoder file %@ could not be read: %@", {refusal.file().string(), refusal.reason()});
    } catch (const DiarizerError& error) {
        return error.message();
    }
}

}  // namespace corvane
