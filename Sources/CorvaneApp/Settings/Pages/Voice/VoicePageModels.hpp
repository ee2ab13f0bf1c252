#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneApp/Settings/Pages/Voice/VoicePageRules/VoicePageRules.hpp"

namespace corvane {

// What the Voice page reads and sets of dictation and of the local model: the dictation model and
// the model layer in the running program, a fixed value for canned pictures. Main thread only.
class VoicePageModels {
public:
    virtual ~VoicePageModels() = default;

    virtual VoicePageState state() const = 0;

    virtual void setEnabled(bool on) = 0;
    virtual void setHoldKey(HoldKey key) = 0;
    virtual void setLocaleIdentifier(const std::string& identifier) = 0;
    virtual void setSecondaryLocaleIdentifier(const std::string& identifier) = 0;
    virtual void setInputDeviceUID(const std::string& uid) = 0;
    virtual void setCleansTranscript(bool on) = 0;
    virtual void setCleanupInstructions(const std::string& text) = 0;
    virtual void setPausesMusic(bool on) = 0;
    // The local model's address; none removes it.
    virtual void setModelAddress(std::optional<std::string> address) = 0;

    // Reads the microphones again and resolves the choice against them.
    virtual void lookForInputs() = 0;
    // Watches the hold key afresh, so that a permission given since takes effect.
    virtual void applyHotkey() = 0;
    // Looks for a microphone again; `done` on the main thread.
    virtual void requestMicrophoneAccess(std::function<void()> done) = 0;

    // `changed` runs on the main thread after the state may have changed, while `context` lives.
    virtual void follow(QObject* context, std::function<void()> changed) = 0;
};

// A fixed state: every setter and request does nothing, so a canned page asks and starts nothing.
class CannedVoicePageModels final : public VoicePageModels {
public:
    explicit CannedVoicePageModels(VoicePageState state) : state_(std::move(state)) {}

    VoicePageState state() const override { return state_; }
    void setEnabled(bool) override {}
    void setHoldKey(HoldKey) override {}
    void setLocaleIdentifier(const std::string&) override {}
    void setSecondaryLocaleIdentifier(const std::string&) override {}
    void setInputDeviceUID(const std::string&) override {}
    void setCleansTranscript(bool) override {}
    void setCleanupInstructions(const std::string&) override {}
    void setPausesMusic(bool) override {}
    void setModelAddress(std::optional<std::string>) override {}
    void lookForInputs() override {}
    void applyHotkey() override {}
    void requestMicrophoneAccess(std::function<void()>) override {}
    void follow(QObject*, std::function<void()>) override {}

private:
    VoicePageState state_;
};

}  // namespace corvane
