#pragma once

#include "CorvaneApp/Settings/Pages/Voice/VoicePageModels.hpp"

namespace corvane {

class CleanupService;
class DefaultsStore;
class DictationModel;
class LocalModelServer;

// The Voice page over the running dictation model, its tidy-up and the local model's layer. The
// address is kept under "localModel.address" (absent: none) and handed to the layer at once.
class DictationVoiceLink final : public VoicePageModels {
public:
    static constexpr std::string_view kAddressKey = "localModel.address";

    DictationVoiceLink(DictationModel& model, CleanupService& cleanup, LocalModelServer& local,
                       DefaultsStore& defaults);

    // The stored address, none when absent or empty.
    static std::optional<std::string> storedAddress(const DefaultsStore& defaults);

    VoicePageState state() const override;
    void setEnabled(bool on) override;
    void setHoldKey(HoldKey key) override;
    void setLocaleIdentifier(const std::string& identifier) override;
    void setSecondaryLocaleIdentifier(const std::string& identifier) override;
    void setInputDeviceUID(const std::string& uid) override;
    void setCleansTranscript(bool on) override;
    void setCleanupInstructions(const std::string& text) override;
    void setPausesMusic(bool on) override;
    void setModelAddress(std::optional<std::string> address) override;
    void lookForInputs() override;
    void applyHotkey() override;
    void requestMicrophoneAccess(std::function<void()> done) override;
    void follow(QObject* context, std::function<void()> changed) override;

private:
    DictationModel& model_;
    CleanupService& cleanup_;
    LocalModelServer& local_;
    DefaultsStore& defaults_;
};

}  // namespace corvane
