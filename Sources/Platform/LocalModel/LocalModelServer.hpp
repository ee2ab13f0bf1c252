#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

// The local model over a server's OpenAI-compatible API: GET /v1/models tells whether a model is
// loaded, POST /v1/chat/completions answers. Only a loopback address is used, so what the person
// said never leaves the computer this way; redirects are not followed.
class LocalModelServer final : public LocalModel {
    Q_OBJECT

public:
    static constexpr int probeSeconds = 2;
    static constexpr int reprobeSeconds = 30;
    // The most of an answer that is read, in bytes; a longer one fails as too long.
    static constexpr qint64 answerLimit = 4 * 1024 * 1024;
    // The most of an answer Qt's network thread holds before this thread has read it.
    static constexpr qint64 readBuffer = 256 * 1024;

    // `address` is the server's base ("http://127.0.0.1:8080"); none means the model is off.
    // Its requests go through `network`, the program's one network access, which outlives it.
    LocalModelServer(QNetworkAccessManager& network, std::optional<std::string> address, QObject* parent = nullptr);

    // Whether an address names this computer: 127.0.0.0/8, ::1 or "localhost", over http or https.
    static bool isLoopback(const QUrl& address);

    void setAddress(std::optional<std::string> address);
    // Asks the server again; the answer arrives through availabilityChanged.
    void probe();

    ModelAvailability availability() const override { return availability_; }
    // The model the server listed first when it last answered; empty before.
    const std::string& modelName() const { return model_; }
    void respond(const std::string& instructions, const std::string& prompt, const Options& options,
                 Done done) override;
    void stopAll() override;
    void refresh() override { probe(); }

    // The server's answer read into the text or the failure it means.
    static Answer answerOf(int status, const std::string& body);

private:
    void setAvailability(ModelAvailability availability);
    QUrl endpoint(const char* path) const;

    std::optional<QUrl> address_;
    bool usable_ = false;
    ModelAvailability availability_ = ModelAvailability::needsOnDeviceModel();
    std::string model_;
    QNetworkAccessManager& network_;
    QTimer reprobe_;
    int probeSerial_ = 0;
    std::vector<QPointer<QNetworkReply>> open_;
};

}  // namespace corvane
