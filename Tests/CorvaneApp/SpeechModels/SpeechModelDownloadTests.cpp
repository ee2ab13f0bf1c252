#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <filesystem>
#include <map>

#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelDownload.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelFolder.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Sha256.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"
#include "SpeechModels/SpeechModelInstall.hpp"
#include "Support/HubModel.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

namespace corvane {
namespace {

namespace install = SpeechModelInstall;
using Phase = SpeechModelDownload::State::Phase;

// A plain HTTP server on the loopback address that plays the hub: each path answers as scripted,
// in pieces, and may break off after some bytes or stall until released.
class LoopbackHub {
public:
    struct Answer {
        int status = 200;
        std::string body;
        std::optional<size_t> cutAfter;    // the connection closes after these body bytes
        std::optional<size_t> stallAfter;  // the rest waits for release()
        std::string etag;
    };
    std::map<std::string, Answer> answers;
    std::vector<std::string> asked;

    LoopbackHub() {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())); }
    bool isStalled() const { return !stalled_.empty(); }
    void release() {
        for (auto& [socket, rest] : stalled_)
            if (socket) {
                socket->write(rest);
                socket->disconnectFromHost();
            }
        stalled_.clear();
    }

private:
    void answer(QTcpSocket* socket) {
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        std::string path = first.size() > 1 ? first[1].toStdString() : "/";
        pending_.erase(socket);
        asked.push_back(path);
        Answer reply = answers.count(path) ? answers[path] : Answer{404, "Entry not found", {}, {}, {}};
        QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(reply.status) +
                          " X\r\nContent-Length: " + QByteArray::number(static_cast<qint64>(reply.body.size())) +
                          "\r\nConnection: close\r\n";
        if (!reply.etag.empty()) head += "ETag: \"" + QByteArray::fromStdString(reply.etag) + "\"\r\n";
        socket->write(head + "\r\n");
        size_t end = std::min(reply.body.size(), reply.cutAfter.value_or(reply.body.size()));
        size_t shown = std::min(end, reply.stallAfter.value_or(end));
        const size_t step = 65536;
        for (size_t at = 0; at < shown; at += step)
            socket->write(reply.body.data() + at, static_cast<qint64>(std::min(step, shown - at)));
        socket->flush();
        if (shown < end) {
            stalled_.emplace_back(QPointer<QTcpSocket>(socket),
                                  QByteArray(reply.body.data() + shown, static_cast<qsizetype>(end - shown)));
            return;
        }
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> stalled_;
};

std::string sha256Of(std::string_view bytes) {
    Sha256 digest;
    digest.update(bytes);
    return digest.finishHex();
}

// A model's files: a header of tensors and a weight file large enough to come in many pieces.
std::map<std::string, std::string> modelFiles() {
    std::string header = R"({"w":{"dtype":"U8","shape":[600000],"data_offsets":[0,600000]}})";
    std::string tensors(8, '\0');
    for (int i = 0; i < 8; ++i) tensors[static_cast<size_t>(i)] = static_cast<char>((header.size() >> (8 * i)) & 0xff);
    tensors += header;
    for (size_t i = 0; i < 600000; ++i) tensors.push_back(static_cast<char>(i * 7 % 251));
    return {
        {"config.json",
         R"({"model_type":"whisper","d_model":8,"vocab_size":16,"encoder_layers":1,"decoder_layers":1,"num_mel_bins":80})"},
        {"generation_config.json", R"({"lang_to_id":{"<|en|>":1}})"},
        {"model.safetensors", tensors},
        {"tokenizer.json", R"({"model":{}})"}};
}

class SpeechModelDownloadTest : public test::IsolatedTest {
protected:
    static constexpr const char* kRepository = "test/whisper-mini";

    void SetUp() override {
        test::ensureApplication();
        hub = std::make_unique<LoopbackHub>();
        access = std::make_unique<QNetworkAccessManager>();
        state = home.root() / "state";
        files = modelFiles();
        serveModel();
    }

    void serveModel(const std::string& repository = kRepository) {
        nlohmann::json tree = nlohmann::json::array();
        tree.push_back({{"type", "file"}, {"path", "README.md"}, {"size", 3}, {"oid", std::string(40, '0')}});
        for (const auto& [name, content] : files) {
            nlohmann::json entry = {{"type", "file"}, {"path", name}, {"size", content.size()}};
            if (name == "model.safetensors") {
                entry["oid"] = std::string(40, 'f');
                entry["lfs"] = {{"oid", sha256Of(content)}, {"size", content.size()}, {"pointerSize", 134}};
            } else {
                entry["oid"] = install::FileCheck::gitBlobId(content);
            }
            tree.push_back(entry);
            hub->answers["/" + repository + "/resolve/main/" + name] = {
                200, content, {}, {}, name == "model.safetensors" ? sha256Of(content) : ""};
        }
        hub->answers["/api/models/" + repository + "/tree/main"] = {200, writeJson(tree), {}, {}, {}};
    }
    LoopbackHub::Answer& answerOf(const std::string& name) {
        return hub->answers[std::string("/") + kRepository + "/resolve/main/" + name];
    }

    std::unique_ptr<SpeechModelDownload> makeDownload() {
        return std::make_unique<SpeechModelDownload>(*access, state, hub->url(),
                                                     [this](const std::string& line) { log.push_back(line); });
    }

    // Runs a download to its end; the states it went through.
    std::vector<SpeechModelDownload::State> run(SpeechModelDownload& download,
                                                const std::string& repository = kRepository) {
        std::vector<SpeechModelDownload::State> seen;
        QObject::connect(&download, &SpeechModelDownload::stateChanged, [&] { seen.push_back(download.state()); });
        EXPECT_TRUE(download.start(repository));
        EXPECT_TRUE(test::waitUntil([&] { return !download.state().isBusy(); }, std::chrono::seconds(30)));
        QObject::disconnect(&download, &SpeechModelDownload::stateChanged, nullptr, nullptr);
        return seen;
    }

    std::filesystem::path target() const { return *SpeechModelCatalog::installedFolder(state, kRepository); }

    // Nothing of a model is left: neither the folder nor its staging.
    bool nothingLeft() const {
        std::error_code error;
        auto folder = SpeechModelCatalog::modelsFolder(state);
        if (!std::filesystem::exists(folder, error)) return true;
        return std::filesystem::directory_iterator(folder, error) == std::filesystem::directory_iterator();
    }

    std::unique_ptr<LoopbackHub> hub;
    std::unique_ptr<QNetworkAccessManager> access;
    std::filesystem::path state;
    std::map<std::string, std::string> files;
    std::vector<std::string> log;
};

TEST_F(SpeechModelDownloadTest, BringsTheModelWholeWithProgressAndItsManifest) {
    // What a download the program did not live to finish left behind.
    const auto leftover = SpeechModelCatalog::modelsFolder(state) / ".openai--whisper-small.download";
    test::writeFile(leftover / "model.safetensors", "half");
    auto download = makeDownload();
    QString installed;
    QObject::connect(download.get(), &SpeechModelDownload::installed,
                     [&](QString repository) { installed = repository; });
    auto seen = run(*download);
    EXPECT_EQ(download->state(), SpeechModelDownload::State{});
    EXPECT_EQ(installed.toStdString(), kRepository);
    ASSERT_TRUE(install::isWhole(target()));
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::readFile(target() / name), content);
        EXPECT_EQ(test::modeOf(target() / name), 0600U);
    }
    EXPECT_FALSE(std::filesystem::exists(target() / "README.md"));
    EXPECT_EQ(test::modeOf(target()), 0700U);
    EXPECT_EQ(install::checkChosenFolder(target()), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    // Progress rose through the weights, and the list came first.
    ASSERT_GE(seen.size(), 4U);
    EXPECT_EQ(seen.front().phase, Phase::listing);
    int64_t total = 0;
    for (const auto& [name, content] : files) total += static_cast<int64_t>(content.size());
    std::vector<int64_t> fetched;
    for (const auto& s : seen)
        if (s.phase == Phase::fetching) {
            EXPECT_EQ(s.total, total);
            fetched.push_back(s.done);
        }
    EXPECT_GE(fetched.size(), 3U);
    EXPECT_TRUE(std::is_sorted(fetched.begin(), fetched.end()));
    EXPECT_EQ(fetched.back(), total);
    EXPECT_TRUE(std::any_of(fetched.begin(), fetched.end(), [&](int64_t d) { return d > 0 && d < total; }));
}

TEST_F(SpeechModelDownloadTest, AnythingWrongLeavesNoModelAndSaysWhyInOneSentence) {
    const std::string weights = "model.safetensors";
    struct Case {
        const char* name;
        std::function<void()> script;
        SpeechModelProblem problem;
    } cases[] = {
        {"a connection cut mid-file", [&] { answerOf(weights).cutAfter = 300000; }, SpeechModelProblem::connectionLost},
        {"a changed byte",
         [&] {
             answerOf(weights).body[500000] ^= 1;
             answerOf(weights).etag.clear();
         },
         SpeechModelProblem::wrongDigest},
        {"a small file changed", [&] { answerOf("config.json").body[2] = 'M'; }, SpeechModelProblem::wrongDigest},
        {"another entity tag", [&] { answerOf(weights).etag = std::string(64, 'a'); }, SpeechModelProblem::wrongDigest},
        {"a shorter file", [&] { answerOf(weights).body.resize(1000); }, SpeechModelProblem::wrongSize},
        {"a longer file", [&] { answerOf(weights).body += "more"; }, SpeechModelProblem::wrongSize},
        {"a file not there", [&] { answerOf("tokenizer.json").status = 404; }, SpeechModelProblem::notOffered},
        {"a server error", [&] { answerOf(weights).status = 503; }, SpeechModelProblem::serverError},
        {"no such model", [&] { hub->answers.erase(std::string("/api/models/") + kRepository + "/tree/main"); },
         SpeechModelProblem::notOffered},
        {"a list that is no model's",
         [&] { hub->answers[std::string("/api/models/") + kRepository + "/tree/main"].body = "[]"; },
         SpeechModelProblem::listUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveModel();
        c.script();
        auto download = makeDownload();
        run(*download);
        EXPECT_EQ(download->state().phase, Phase::failed);
        EXPECT_EQ(download->state().repository, kRepository);
        EXPECT_EQ(download->state().sentence, install::sentence(c.problem));
        EXPECT_TRUE(nothingLeft());
        EXPECT_FALSE(install::isWhole(target()));
    }
}

TEST(SpeechModelDownloadErrors, AConnectionNeverMadeIsToldApartFromOneThatBrokeOff) {
    struct Case {
        QNetworkReply::NetworkError error;
        SpeechModelProblem problem;
    } cases[] = {
        {QNetworkReply::ConnectionRefusedError, SpeechModelProblem::unreachable},
        {QNetworkReply::HostNotFoundError, SpeechModelProblem::unreachable},
        {QNetworkReply::ProxyConnectionRefusedError, SpeechModelProblem::unreachable},
        {QNetworkReply::ProxyNotFoundError, SpeechModelProblem::unreachable},
        {QNetworkReply::TemporaryNetworkFailureError, SpeechModelProblem::unreachable},
        {QNetworkReply::NetworkSessionFailedError, SpeechModelProblem::unreachable},
        {QNetworkReply::RemoteHostClosedError, SpeechModelProblem::connectionLost},
        {QNetworkReply::TimeoutError, SpeechModelProblem::connectionLost},
        {QNetworkReply::OperationCanceledError, SpeechModelProblem::connectionLost},
        {QNetworkReply::UnknownNetworkError, SpeechModelProblem::connectionLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        EXPECT_EQ(SpeechModelDownload::problemOf(c.error), c.problem);
    }
    struct Named {
        const char* address;
        const char* name;
    } names[] = {
        {"https://huggingface.co", "huggingface.co"},
        {"https://huggingface.co/api/models/x/tree/main", "huggingface.co"},
        {"http://127.0.0.1:8123", "127.0.0.1:8123"},
        {"https://me:secret@hub.example.org:8443/a", "hub.example.org:8443"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.address);
        EXPECT_EQ(SpeechModelDownload::serverName(QUrl(QString::fromUtf8(n.address))), n.name);
    }
}

TEST_F(SpeechModelDownloadTest, AHubNobodyListensAtIsNamedAsNotReached) {
    // A port that was free a moment ago: nothing listens there now.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    SpeechModelDownload download(*access, state, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    run(download);
    EXPECT_EQ(download.state().phase, Phase::failed);
    EXPECT_EQ(download.state().sentence,
              install::sentence(SpeechModelProblem::unreachable, "127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(nothingLeft());
}

TEST_F(SpeechModelDownloadTest, AHubThatHangsUpBeforeAnsweringLostTheConnection) {
    // The connection is made, then closed before a byte of an answer.
    QTcpServer rude;
    ASSERT_TRUE(rude.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&rude, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = rude.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->disconnectFromHost(); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    SpeechModelDownload download(*access, state, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(rude.serverPort())));
    run(download);
    EXPECT_EQ(download.state().phase, Phase::failed);
    EXPECT_EQ(download.state().sentence, install::sentence(SpeechModelProblem::connectionLost));
}

TEST_F(SpeechModelDownloadTest, ADiskThatTakesNoMoreSaysSo) {
    // The process may write no file beyond 100 kB while this runs: the weights then stop fitting.
    struct FileSizeLimit {
        rlimit before{};
        void (*signal)(int) = SIG_DFL;
        FileSizeLimit() {
            ::getrlimit(RLIMIT_FSIZE, &before);
            signal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            small.rlim_cur = 100000;
            EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        ~FileSizeLimit() {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signal);
        }
    };
    auto download = makeDownload();
    {
        FileSizeLimit limit;
        run(*download);
    }
    EXPECT_EQ(download->state().phase, Phase::failed);
    EXPECT_EQ(download->state().sentence, install::sentence(SpeechModelProblem::diskFull));
    EXPECT_TRUE(nothingLeft());
}

TEST_F(SpeechModelDownloadTest, CancelStopsTheTransferAndLeavesNothing) {
    answerOf("model.safetensors").stallAfter = 200000;
    auto download = makeDownload();
    ASSERT_TRUE(download->start(kRepository));
    ASSERT_TRUE(test::waitUntil([&] { return hub->isStalled() && download->state().done > 0; }));
    EXPECT_EQ(download->state().phase, Phase::fetching);
    EXPECT_TRUE(std::filesystem::exists(install::stagingFolder(target())));
    download->cancel();
    ASSERT_TRUE(test::waitUntil([&] { return !download->state().isBusy(); }));
    EXPECT_EQ(download->state(), SpeechModelDownload::State{});
    EXPECT_TRUE(nothingLeft());
    hub->release();
    // A new start after a cancel runs to the end.
    serveModel();
    run(*download);
    EXPECT_TRUE(install::isWhole(target()));
}

TEST_F(SpeechModelDownloadTest, ACancelWhileTheFolderIsPutInPlaceLeavesItWhole) {
    auto download = makeDownload();
    QObject::connect(download.get(), &SpeechModelDownload::stateChanged, [&] {
        if (download->state().phase == Phase::installing) download->cancel();
    });
    run(*download);
    EXPECT_EQ(download->state(), SpeechModelDownload::State{});
    EXPECT_TRUE(install::isWhole(target()));
}

TEST_F(SpeechModelDownloadTest, RemoveTakesAnInstalledModelAway) {
    auto download = makeDownload();
    run(*download);
    ASSERT_TRUE(install::isWhole(target()));
    std::optional<std::optional<SpeechModelFailure>> removed;
    download->remove(kRepository, [&](std::optional<SpeechModelFailure> failure) { removed = failure; });
    ASSERT_TRUE(test::waitUntil([&] { return removed.has_value(); }));
    EXPECT_EQ(*removed, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(SpeechModelDownloadTest, OnlyAnHttpsHubIsUsed) {
    struct Case {
        std::optional<std::string> endpoint;
        std::optional<std::string> hub;
    } cases[] = {
        {std::nullopt, "https://huggingface.co"},
        {"", "https://huggingface.co"},
        {"https://hub.example.org/", "https://hub.example.org"},
        {"https://hub.example.org/mirror", "https://hub.example.org/mirror"},
        {"http://hub.example.org", std::nullopt},
        {"http://127.0.0.1:8080", std::nullopt},
        {"ftp://hub.example.org", std::nullopt},
        {"https://", std::nullopt},
        {"https://user:secret@hub.example.org", std::nullopt},
        {"https://hub.example.org/?x=1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint.value_or("(unset)"));
        auto hubUrl = SpeechModelDownload::hub(c.endpoint);
        EXPECT_EQ(hubUrl ? std::optional(hubUrl->toString().toStdString()) : std::nullopt, c.hub);
    }
}

TEST_F(SpeechModelDownloadTest, WithoutASecureHubNothingIsFetchedAndThePageSaysWhy) {
    // What the program is given when HF_ENDPOINT names an address that is not https.
    SpeechModelDownload download(*access, state, QUrl());
    EXPECT_FALSE(download.start(kRepository));
    EXPECT_EQ(download.state().phase, Phase::failed);
    EXPECT_EQ(download.state().sentence, install::sentence(SpeechModelProblem::insecureServer));
    EXPECT_TRUE(hub->asked.empty());
    EXPECT_TRUE(nothingLeft());
}

TEST_F(SpeechModelDownloadTest, ANameThatIsNoRepositoryStartsNothing) {
    auto download = makeDownload();
    for (const char* name : {"../whisper", "openai/../../x", "whisper", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(download->start(name));
    }
    EXPECT_TRUE(hub->asked.empty());
}

TEST_F(SpeechModelDownloadTest, TheChoicesFollowTheDiskAndStoreWhatThePersonPicks) {
    auto download = makeDownload();
    auto store = DefaultsStore::inMemory();
    LiveSpeechModelChoices choices(*download, *store);
    auto view = [&] { return choices.view(); };
    EXPECT_TRUE(view().installed.empty());
    EXPECT_EQ(view().inUse, "");

    // A model fetched while nothing is chosen becomes the choice.
    run(*download);
    ASSERT_TRUE(
        test::waitUntil([&] { return view().installedModel(kRepository) != nullptr; }, std::chrono::seconds(30)));
    EXPECT_EQ(store->string(SpeechModelCatalog::kModelKey), kRepository);
    EXPECT_EQ(view().inUse, kRepository);
    EXPECT_EQ(view().installedModel(kRepository)->languages, 1);

    // A folder without a model is refused with its sentence and stores nothing.
    const auto empty = home.root() / "empty";
    std::filesystem::create_directories(empty);
    choices.useFolder(empty);
    ASSERT_TRUE(test::waitUntil([&] { return view().folderSentence.has_value(); }));
    EXPECT_EQ(*view().folderSentence, install::sentence(SpeechModelProblem::notAModelFolder));
    EXPECT_FALSE(store->string(SpeechModelCatalog::kFolderKey));

    // A folder shaped like a model's whose files the model's readers refuse (its weights are not
    // floating point, its tokenizer has no vocabulary) is refused too.
    choices.stopUsingFolder();
    ASSERT_FALSE(view().folderSentence);
    choices.useFolder(target());
    ASSERT_TRUE(test::waitUntil([&] { return view().folderSentence.has_value(); }));
    EXPECT_FALSE(store->string(SpeechModelCatalog::kFolderKey));

    // A folder with a real model wins over the installed model.
    auto real = test::fetchHubModel("openai/whisper-tiny", SpeechModelCatalog::fileNames());
    ASSERT_TRUE(real) << real.why;
    choices.useFolder(real.folder);
    ASSERT_TRUE(test::waitUntil([&] { return view().inUse == real.folder.string(); }, std::chrono::seconds(30)));
    EXPECT_EQ(store->string(SpeechModelCatalog::kFolderKey), real.folder.string());
    EXPECT_FALSE(view().folderSentence);

    // Choosing an installed model by name lets go of the folder.
    choices.use(kRepository);
    EXPECT_FALSE(store->string(SpeechModelCatalog::kFolderKey));
    ASSERT_TRUE(test::waitUntil([&] { return view().inUse == kRepository; }));

    // Removing the chosen model removes the choice too.
    // (A reading of the disk made while the folder goes may show it gone before the removal ends.)
    choices.remove(kRepository);
    ASSERT_TRUE(
        test::waitUntil([&] { return view().installed.empty() && !store->string(SpeechModelCatalog::kModelKey); }));
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_EQ(view().inUse, "");
}

TEST_F(SpeechModelDownloadTest, ASecondModelFetchedIsOfferedWhileTheFirstStaysInUse) {
    const std::string base = "openai/whisper-base";
    const std::string tiny = "openai/whisper-tiny";
    serveModel(base);
    serveModel(tiny);
    auto download = makeDownload();
    auto store = DefaultsStore::inMemory();
    LiveSpeechModelChoices choices(*download, *store);
    auto view = [&] { return choices.view(); };

    // The first one fetched hears at once: there is nothing to ask about.
    run(*download, base);
    ASSERT_TRUE(test::waitUntil([&] { return view().inUse == base; }, std::chrono::seconds(30)));
    EXPECT_EQ(store->string(SpeechModelCatalog::kModelKey), base);
    EXPECT_FALSE(view().offered);

    // The second one is offered; the first still hears until the person says otherwise.
    run(*download, tiny);
    ASSERT_TRUE(test::waitUntil([&] { return view().installedModel(tiny) != nullptr; }, std::chrono::seconds(30)));
    EXPECT_EQ(view().inUse, base);
    EXPECT_EQ(view().offered, tiny);
    choices.keepInUse();
    EXPECT_FALSE(view().offered);
    EXPECT_EQ(view().inUse, base);

    // Asked again after fetching it anew, the person takes it.
    choices.remove(tiny);
    ASSERT_TRUE(test::waitUntil([&] { return view().installedModel(tiny) == nullptr; }));
    run(*download, tiny);
    ASSERT_TRUE(test::waitUntil([&] { return view().offered == tiny; }, std::chrono::seconds(30)));
    choices.use(tiny);
    ASSERT_TRUE(test::waitUntil([&] { return view().inUse == tiny; }));
    EXPECT_FALSE(view().offered);
    EXPECT_EQ(store->string(SpeechModelCatalog::kModelKey), tiny);
}

// The real hub (through this machine's cache): the smallest offered model, fetched as the program
// fetches it, leaves a folder that counts as installed.
// The Voice page checks a chosen folder as the choice does: a header whose tensors are not the ones
// the configuration needs is refused though every file is there and reads.
TEST(SpeechModelFolderTests, AFolderIsCheckedAgainstItsConfigurationsTensors) {
    test::TemporaryFolder temporary;
    const auto folder = temporary.path() / "model";
    test::writeSmallWhisperFolder(folder);
    EXPECT_EQ(checkModelFolder(folder), std::nullopt);
    nlohmann::json config = test::smallWhisperConfig();
    config["decoder_layers"] = 2;
    test::writeText(folder / "config.json", config.dump());
    const auto failure = checkModelFolder(folder);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->problem, SpeechModelProblem::notAModelFolder);
    EXPECT_EQ(failure->detail, "model.safetensors has no \"model.decoder.layers.1.encoder_attn.k_proj.weight\"");
}

TEST_F(SpeechModelDownloadTest, TheTinyModelComesWholeFromTheHub) {
    home.setEnv("HF_ENDPOINT", std::nullopt);
    auto address = SpeechModelDownload::hub(std::nullopt);
    ASSERT_TRUE(address);
    SpeechModelDownload download(*access, state, *address, [this](const std::string& line) { log.push_back(line); });
    ASSERT_TRUE(download.start("openai/whisper-tiny"));
    ASSERT_TRUE(test::waitUntil([&] { return !download.state().isBusy(); }, std::chrono::minutes(10)));
    ASSERT_NE(download.state().phase, Phase::failed) << download.state().sentence;
    auto folder = *SpeechModelCatalog::installedFolder(state, "openai/whisper-tiny");
    ASSERT_TRUE(install::isWhole(folder));
    auto manifest = install::parseManifest(test::readFile(folder / install::kManifestName));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->repository, "openai/whisper-tiny");
    for (const auto& name : SpeechModelCatalog::fileNames()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(manifest->files.count(name));
        EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(folder / name)), manifest->files.at(name));
    }
    EXPECT_EQ(install::checkChosenFolder(folder), std::nullopt);
    EXPECT_EQ(install::languageCount(folder), 99);
    auto offer = SpeechModelCatalog::offer("openai/whisper-tiny");
    ASSERT_TRUE(offer);
    int64_t listed = 0;
    for (const auto& [name, size] : manifest->files) listed += size;
    EXPECT_EQ(listed, offer->downloadBytes);
}

}  // namespace
}  // namespace corvane
