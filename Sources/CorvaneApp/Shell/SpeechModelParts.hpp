#pragma once

#include <memory>

class QNetworkAccessManager;

namespace corvane {

class DefaultsStore;
class LiveSpeechModelChoices;
class OwnerLogs;
class SpeechModelDownload;

// The Whisper models: their download, fetched only when the person asks, from the hub the
// environment names (HF_ENDPOINT, as the hub's own clients read it) when that is a secure address,
// and the live choices over it that the Voice page and the setup show. Main thread.
class SpeechModelParts {
public:
    // The network access, the owner's logs and the settings outlive this.
    SpeechModelParts(QNetworkAccessManager& network, const OwnerLogs& ownerLogs, DefaultsStore& defaults);
    ~SpeechModelParts();
    SpeechModelParts(const SpeechModelParts&) = delete;
    SpeechModelParts& operator=(const SpeechModelParts&) = delete;

    SpeechModelDownload& download() { return *download_; }
    LiveSpeechModelChoices& choices() { return *choices_; }

private:
    // The choices go before the download they follow.
    std::unique_ptr<SpeechModelDownload> download_;
    std::unique_ptr<LiveSpeechModelChoices> choices_;
};

}  // namespace corvane
