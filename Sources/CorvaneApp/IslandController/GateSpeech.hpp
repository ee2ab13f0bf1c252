#pragma once

#include <memory>
#include <string>

namespace corvane {

// Where a spoken announcement goes. The sentence may quote a waiting command line, so a sink
// speaks it and never writes it anywhere.
class SpeechSink {
public:
    virtual ~SpeechSink() = default;
    virtual void speak(const std::string& text) = 0;

    // Speech-dispatcher at the important priority; the connection opens at the first sentence
    // and is kept.
    static std::unique_ptr<SpeechSink> speechDispatcher();
};

}  // namespace corvane
