/*
 * Publishes the configured voice model digests and, when the server is accepted too, builds the
 * download with its network, switch, log and verification hooks. Construction decides once; after
 * that the download asks the hooks.
 */
#include "CorvaneApp/Shell/VoicesParts.hpp"

#include <QNetworkInformation>

#include "CorvaneApp/Meetings/CallDiagnostics.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceDownload.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

VoicesParts::VoicesParts(DefaultsStore& defaults, const OwnerLogs& logs, QNetworkAccessManager& network,
                         std::optional<std::string> server, std::optional<std::string> digests) {
    auto published = digests ? CallVoiceModel::parseDigests(*digests) : std::nullopt;
    // Published even when parsing gave none, and before the early return, so digests without a
    // usable server still reach the checks.
    CallVoiceModel::publishDigests(published);
    auto source = server ? CallVoiceDownload::source(*server) : std::nullopt;
    if (!source || !published) return;

    CallVoiceDownload::Hooks hooks;
    // The metered question is asked through a closure, which loads the network backend on first
    // use. Without a backend the answer is no, the same as for an unmetered connection.
    hooks.fetch = CallVoiceDownload::network(network, [] {
        if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
        auto* information = QNetworkInformation::instance();
        return information && information->isMetered();
    });
    // The hooks keep bare pointers to the defaults and the logs, so both must outlive the
    // download.
    DefaultsStore* store = &defaults;
    hooks.isWanted = [store] {
        // Both switches are read from the store at each call, so a change takes effect without
        // rebuilding the download.
        return Defaults::boolValue(*store, "meetings.enabled", true) && CallVoiceModel::isSwitchedOn(*store);
    };
    const OwnerLogs* gate = &logs;
    hooks.log = [gate](const std::string& line) {
        CallDiagnostics::writer(*gate, CallDiagnostics::file()).write(line);
    };
    hooks.verified = [] { CallVoiceModel::markVerified(); };
    download_ = std::make_unique<CallVoiceDownload>(CallVoiceModel::folder(), CallVoiceModel::files(), *source,
                                                    CallVoiceDownload::kPieceSize, std::move(hooks));
}

// Defined here because the unique pointer needs the complete download class to delete it, and the
// header only declares that class.
VoicesParts::~VoicesParts() = default;

std::unique_ptr<VoicesParts> VoicesParts::fromInstall(DefaultsStore& defaults, const OwnerLogs& logs,
                                                      QNetworkAccessManager& network) {
    return std::make_unique<VoicesParts>(defaults, logs, network, InstallLayout::infoValue(kServerKey),
                                         InstallLayout::infoValue(kDigestsKey));
}

}  // namespace corvane
