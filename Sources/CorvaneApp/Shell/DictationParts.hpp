#pragma once

#include <functional>
#include <memory>

#include "CorvaneApp/Dictation/DictationModel.hpp"

namespace corvane {

class AudioDevices;
class CleanupService;
class CorvaneCopy;
class FocusProbe;
class KeyDisplay;
class TypeService;
class DefaultsStore;
class DictationDiagnostics;
class DictationPermissions;
class GlobalInputWatch;
class LocalModelServer;
class MediaWidgetModel;
struct IslandDictation;
class Notifications;
class OwnerLogs;
class PasteService;
class SpeechEngineOnDemand;
class SpeechEngine;
class VoicePageModels;
class XTestConnection;

// Dictation as the application runs it: its log, the desktop's input watch, the speech engine on
// this computer's models, the tidy-up and the model over them; and what the permission facts and
// the Permissions page read of it.
class DictationParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        const OwnerLogs* ownerLogs = nullptr;
        Notifications* notifications = nullptr;
        bool drillHidesModel = false;
        // Where words go when they are not typed, and the settings pages a notice's button opens.
        CorvaneCopy* copy = nullptr;
        std::function<void()> openPermissions;
        std::function<void()> openInput;
        std::function<void()> openLanguage;
        // The desktop's microphones; none: no inputs offered.
        AudioDevices* devices = nullptr;
        // The music player a hold pauses; none pauses nothing.
        MediaWidgetModel* media = nullptr;
        // The program's one XTest connection, for pasting and typing; none opens one of its own.
        std::shared_ptr<XTestConnection> syntheticKeys;
        // The program's one local model client, for the tidy-up and the Voice page; required.
        LocalModelServer* localModel = nullptr;
    };

    explicit DictationParts(Hooks hooks);
    ~DictationParts();

    DictationModel& model() { return *model_; }
    DictationPermissions& permissions() { return *permissions_; }
    DictationDiagnostics& diagnostics() { return *diagnostics_; }
    static constexpr const char* localModelAddressKey = "localModel.address";
    // What the Voice page reads and sets: the model, the tidy-up and the local model's address.
    VoicePageModels& voicePage() { return *voicePage_; }
    SpeechEngine& speech();
    // What the island reads of the model and asks of it.
    IslandDictation& island() { return *island_; }

private:
    std::unique_ptr<DictationDiagnostics> diagnostics_;
    std::unique_ptr<GlobalInputWatch> watch_;
    std::unique_ptr<SpeechEngineOnDemand> speech_;
    LocalModelServer* local_ = nullptr;
    std::unique_ptr<CleanupService> cleanup_;
    std::unique_ptr<PasteService> paste_;
    std::unique_ptr<KeyDisplay> keys_;
    std::unique_ptr<TypeService> typist_;
    std::unique_ptr<FocusProbe> focus_;
    std::unique_ptr<DictationModel> model_;
    std::unique_ptr<DictationPermissions> permissions_;
    std::unique_ptr<VoicePageModels> voicePage_;
    std::unique_ptr<DictationModel::Music> music_;
    std::unique_ptr<IslandDictation> island_;
};

}  // namespace corvane
