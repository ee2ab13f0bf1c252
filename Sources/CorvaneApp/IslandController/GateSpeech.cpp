#include "CorvaneApp/IslandController/GateSpeech.hpp"

#include <libspeechd.h>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

class SpeechDispatcherSink final : public SpeechSink {
public:
    ~SpeechDispatcherSink() override {
        if (connection_) spd_close(connection_);
    }

    void speak(const std::string& text) override {
        if (!connection_ && !failed_) {
            connection_ = spd_open("Corvane", "island", nullptr, SPD_MODE_SINGLE);
            // Said once: the sentence itself is never logged.
            if (!connection_) {
                failed_ = true;
                Log::app().notice("speech-dispatcher is not reachable; waiting requests are not spoken");
            }
        }
        if (connection_) spd_say(connection_, SPD_IMPORTANT, text.c_str());
    }

private:
    SPDConnection* connection_ = nullptr;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<SpeechSink> SpeechSink::speechDispatcher() { return std::make_unique<SpeechDispatcherSink>(); }

}  // namespace corvane
