#pragma once

#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace corvane {

class CallVoiceDownload;
class DefaultsStore;
class OwnerLogs;

// The speaker-voices model at launch: the digests the installed information names are published
// for every check, and the download is made only when both a secure server and the six digests are
// configured, so that an unconfigured copy neither wants nor asks for anything.
class VoicesParts {
public:
    static constexpr const char* kServerKey = "CVVoicesServer";
    static constexpr const char* kDigestsKey = "CVVoicesDigests";

    VoicesParts(DefaultsStore& defaults, const OwnerLogs& logs, QNetworkAccessManager& network,
                std::optional<std::string> server, std::optional<std::string> digests);
    ~VoicesParts();
    VoicesParts(const VoicesParts&) = delete;
    VoicesParts& operator=(const VoicesParts&) = delete;

    // From the installed information file.
    static std::unique_ptr<VoicesParts> fromInstall(DefaultsStore& defaults, const OwnerLogs& logs,
                                                    QNetworkAccessManager& network);

    // None when no server or digests are configured.
    CallVoiceDownload* download() const { return download_.get(); }

private:
    std::unique_ptr<CallVoiceDownload> download_;
};

}  // namespace corvane
