/*
 * Sets up the speech model download and the choices that follow it, in that order because the
 * choices keep to the download made just before.
 */
#include "CorvaneApp/Shell/SpeechModelParts.hpp"

#include <QUrl>

#include "CorvaneApp/Meetings/CallDiagnostics.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelDownload.hpp"
#include "Foundation/Locations.hpp"

namespace corvane {

SpeechModelParts::SpeechModelParts(QNetworkAccessManager& network, const OwnerLogs& ownerLogs,
                                   DefaultsStore& defaults) {
    auto hub = SpeechModelDownload::hub(locations::environment("HF_ENDPOINT"));
    const OwnerLogs* logs = &ownerLogs;
    // Without a usable hub the download is given an empty URL. The log callback keeps a pointer to
    // the logs, hence their longer life.
    download_ = std::make_unique<SpeechModelDownload>(
        network, locations::stateFolder(), hub.value_or(QUrl()),
        [logs](const std::string& line) { CallDiagnostics::writer(*logs, CallDiagnostics::file()).write(line); });
    choices_ = std::make_unique<LiveSpeechModelChoices>(*download_, defaults);
}

SpeechModelParts::~SpeechModelParts() = default;

}  // namespace corvane
