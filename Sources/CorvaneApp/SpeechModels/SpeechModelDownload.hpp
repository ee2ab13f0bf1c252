#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SpeechModels/SpeechModelInstall.hpp"

namespace corvane {

// Brings one Whisper model from the hub into `<state folder>/speech-models/<owner>--<name>/`, on
// the person's word: the hub's list of files first, then each file into a private staging folder
// beside the target, its size and digest checked as it arrives, then the folder put in place whole
// with its manifest last. Whatever stops it (a cut connection, a wrong size or digest, a full
// disk, a cancel) leaves no part of a model behind and, but for a cancel, one sentence for the
// page. One download at a time. Main thread.
class SpeechModelDownload final : public QObject {
    Q_OBJECT

public:
    static constexpr int kSilenceMilliseconds = 60'000;
    static constexpr const char* kDefaultHub = "https://huggingface.co";

    struct State {
        enum class Phase { idle, listing, fetching, installing, failed };
        Phase phase = Phase::idle;
        std::string repository;  // the model being fetched or that failed
        int64_t done = 0;        // bytes so far, of `total` once the list is in
        int64_t total = 0;
        std::string sentence;  // why it failed

        bool operator==(const State&) const = default;
        bool isBusy() const {
            return phase == Phase::listing || phase == Phase::fetching || phase == Phase::installing;
        }
        double fraction() const { return total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0; }
    };

    // `access` is the program's network access and outlives the download.
    SpeechModelDownload(QNetworkAccessManager& access, std::filesystem::path stateFolder, QUrl hub,
                        std::function<void(const std::string&)> log = {}, QObject* parent = nullptr);
    ~SpeechModelDownload() override;

    // The hub: `endpoint` (HF_ENDPOINT) when it is an https origin, https://huggingface.co when it
    // is unset or empty; none for any other address, so nothing is fetched in the clear.
    static std::optional<QUrl> hub(const std::optional<std::string>& endpoint);
    // A request that ended with `error` and no answer: a connection never made (no such host,
    // refused, no route) is told apart from one that broke off.
    static SpeechModelProblem problemOf(QNetworkReply::NetworkError error);
    // The address a person would recognise in a sentence: the host, with its port when not the
    // scheme's own.
    static std::string serverName(const QUrl& address);

    const State& state() const { return state_; }
    const QUrl& hubAddress() const { return hub_; }
    const std::filesystem::path& stateFolder() const { return stateFolder_; }

    // Starts fetching `repository` unless a download runs; false when it cannot start.
    bool start(const std::string& repository);
    // Stops the download under way and removes what it fetched; not once it is being put in place.
    void cancel();
    // Removes an installed model (not while it is being fetched); `done` with the failure, if any.
    void remove(const std::string& repository, std::function<void(std::optional<SpeechModelFailure>)> done = {});

signals:
    void stateChanged();
    // A model was put in place whole.
    void installed(QString repository);

private:
    struct Pass;
    void setState(State state);
    void listed(const std::shared_ptr<Pass>& pass);
    void fetchNext(const std::shared_ptr<Pass>& pass);
    void received(const std::shared_ptr<Pass>& pass);
    void fileEnded(const std::shared_ptr<Pass>& pass);
    void finishPass(const std::shared_ptr<Pass>& pass);
    // `server` names the address a connection was never made to.
    void fail(const std::shared_ptr<Pass>& pass, SpeechModelFailure failure, std::string server = {});
    void failNetwork(const std::shared_ptr<Pass>& pass, QNetworkReply* reply, bool answered, std::string detail);
    void endPass(const std::shared_ptr<Pass>& pass, std::optional<std::string> sentence);
    QNetworkReply* get(const QUrl& address);

    QNetworkAccessManager& access_;
    std::filesystem::path stateFolder_;
    QUrl hub_;
    std::function<void(const std::string&)> log_;
    State state_;
    std::shared_ptr<Pass> pass_;
};

}  // namespace corvane
