/*
 * Downloads one model as a chain of asynchronous steps that share a Pass. start() asks for the
 * file list, listed() parses it and prepares staging, and fetchNext(), received() and fileEnded()
 * loop over the files until finishPass() has the folder put in place. Failures go through fail()
 * and cancels through cancel(), and both meet in endPass(), which clears staging before it lets go
 * of the pass. The member pass_ marks the current download, so a late callback compares its own
 * pass with it before acting. Disk work on whole folders goes through BlockingWork, while file
 * bytes are written directly as they arrive.
 */
#include "CorvaneApp/SpeechModels/SpeechModelDownload.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <cerrno>
#include <cstring>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Foundation/UniqueFd.hpp"
#include "SpeechModels/SpeechModelCatalog.hpp"

namespace corvane {

namespace {

// The tree of a model is a few kilobytes; anything much larger is not one.
constexpr qint64 kLargestTree = 4 * 1024 * 1024;

// Lower-case hex alone counts, so an upper-case digest is not recognised and received() then skips
// the comparison.
bool isSha256(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// None means that no HTTP answer came at all. Callers use this to tell a server that refused from
// one that was not reached.
std::optional<int> statusOf(QNetworkReply* reply) {
    QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return std::nullopt;
    return code.toInt();
}

}  // namespace

// Sorts out the errors in which no connection came about. Everything else, an aborted transfer
// included, falls to the default and counts as a connection that was lost.
SpeechModelProblem SpeechModelDownload::problemOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            return SpeechModelProblem::unreachable;
        default:
            return SpeechModelProblem::connectionLost;
    }
}

std::string SpeechModelDownload::serverName(const QUrl& address) {
    std::string host = address.host().toStdString();
    // QUrl gives -1 when the address spells out no port. With port 8443 the host "hub" becomes
    // "hub:8443".
    if (address.port() != -1) host += ":" + std::to_string(address.port());
    return host;
}

// What one download carries from step to step. Callbacks hold it by shared_ptr, so it outlives
// pass_ being reset and a late callback can still read it safely enough to see that it is no
// longer current.
struct SpeechModelDownload::Pass {
    std::string repository;
    std::filesystem::path target;
    std::filesystem::path staging;
    // In the order of the parsed list; `index` points at the one being fetched and equals the size
    // once all are done.
    std::vector<HubFile> files;
    size_t index = 0;
    // With files of 100 and 300 bytes, 50 bytes into the second one this is 100 and the progress
    // shown is 150 of 400.
    int64_t doneBefore = 0;  // the bytes of the files already fetched
    // The request under way, null between requests. A callback that finds it null has nothing left
    // to do.
    QPointer<QNetworkReply> reply;
    QByteArray tree;
    UniqueFd fd;
    std::unique_ptr<SpeechModelInstall::FileCheck> check;
    // Set before abort() is called, because the abort ends in the same finished handler as a
    // network error and this is what tells the two apart.
    std::optional<SpeechModelFailure> failure;  // set when this side stopped the transfer
    bool cancelled = false;
    // Set by the first endPass(), so that a second ending of the same pass does nothing.
    bool ended = false;
};

// The hub is stored unchecked; start() refuses an invalid one and reports it through the state.
SpeechModelDownload::SpeechModelDownload(QNetworkAccessManager& access, std::filesystem::path stateFolder, QUrl hub,
                                         std::function<void(const std::string&)> log, QObject* parent)
    : QObject(parent),
      access_(access),
      stateFolder_(std::move(stateFolder)),
      hub_(std::move(hub)),
      log_(std::move(log)) {
    // An empty logger becomes one that does nothing, so the calls to log_ need no check.
    if (!log_) log_ = [](const std::string&) {};
}

// Cleans up in place rather than through BlockingWork, since no object would be left to take the
// answer.
SpeechModelDownload::~SpeechModelDownload() {
    if (!pass_) return;
    auto pass = pass_;
    pass->cancelled = true;
    if (pass->reply) {
        // Disconnecting comes first: abort() emits finished, which would otherwise run a handler
        // on an object being destroyed.
        pass->reply->disconnect(this);
        pass->reply->abort();
        pass->reply->deleteLater();
    }
    pass->fd.reset();
    std::error_code ignored;
    std::filesystem::remove_all(pass->staging, ignored);
}

std::optional<QUrl> SpeechModelDownload::hub(const std::optional<std::string>& endpoint) {
    // An endpoint made of slashes alone does not get the default: it is stripped to nothing and
    // refused below as invalid. Trailing slashes go because the request paths are appended with
    // their own leading slash, so a hub path "/hf/" becomes "/hf" and then "/hf/api/models/...".
    std::string address = endpoint && !endpoint->empty() ? *endpoint : kDefaultHub;
    while (!address.empty() && address.back() == '/') address.pop_back();
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

// Signals real changes alone; setting an equal state is silent. remove() therefore emits the
// signal itself.
void SpeechModelDownload::setState(State state) {
    if (state == state_) return;
    state_ = std::move(state);
    emit stateChanged();
}

QNetworkReply* SpeechModelDownload::get(const QUrl& address) {
    QNetworkRequest request(address);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The network access is shared with the rest of the program, so this request bypasses its
    // cache and cookies: the answer is fresh, and large model files are not stored a second time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // Aborts a transfer that has been silent for 60 seconds. It is no limit on the total time, so
    // a slow download that keeps moving goes on.
    request.setTransferTimeout(kSilenceMilliseconds);
    return access_.get(request);
}

// A false answer can leave the state as it was (busy, or no folder for this repository) or set it
// to failed (unusable hub). True means just that the list was requested; the outcome comes by
// signal.
bool SpeechModelDownload::start(const std::string& repository) {
    // pass_ stays set while endPass() is still removing files, so a new download has to wait for
    // that too.
    if (pass_ || state_.isBusy()) return false;
    auto target = SpeechModelCatalog::installedFolder(stateFolder_, repository);
    if (!target) return false;
    auto pass = std::make_shared<Pass>();
    pass->repository = repository;
    pass->target = *target;
    pass->staging = SpeechModelInstall::stagingFolder(*target);
    if (!hub_.isValid() || hub_.host().isEmpty()) {
        // The environment names a hub that is not a secure address: nothing is fetched in the clear.
        log_("speech models: the hub's address is not an https address");
        setState(
            {State::Phase::failed, repository, 0, 0, SpeechModelInstall::sentence(SpeechModelProblem::insecureServer)});
        return false;
    }
    pass_ = pass;
    setState({State::Phase::listing, repository, 0, 0, {}});
    log_(fmt::format("speech models: downloading {}", repository));
    QUrl address = hub_;
    address.setPath(hub_.path() + QStringLiteral("/api/models/") + QString::fromStdString(repository) +
                    QStringLiteral("/tree/main"));
    pass->reply = get(address);
    connect(pass->reply, &QNetworkReply::readyRead, this, [this, pass] {
        if (!pass->reply) return;
        pass->tree += pass->reply->readAll();
        if (pass->tree.size() > kLargestTree) {
            // The failure must be in place before abort(), which calls listed() through the
            // finished signal.
            pass->failure = SpeechModelFailure{SpeechModelProblem::listUnreadable, "the list is too long"};
            pass->reply->abort();
        }
    });
    connect(pass->reply, &QNetworkReply::finished, this, [this, pass] { listed(pass); });
    return true;
}

void SpeechModelDownload::listed(const std::shared_ptr<Pass>& pass) {
    QNetworkReply* reply = pass->reply;
    // Ignores the end of a request whose pass was already ended or replaced.
    if (!reply || pass != pass_) return;
    // Taken off the pass first, so that endPass() does not abort a reply that has finished.
    // deleteLater() is needed because this runs inside the reply's own signal; the reply stays
    // readable until control returns to the event loop.
    pass->reply = nullptr;
    reply->deleteLater();
    if (pass->cancelled) return;
    if (pass->failure) return fail(pass, *pass->failure);
    pass->tree += reply->readAll();
    auto status = statusOf(reply);
    // The status goes before the error: Qt also reports an answer such as 404 as a network error,
    // and checked the other way round a refusal by the server would read as a lost connection.
    if (status && *status != 200)
        return fail(pass, {SpeechModelInstall::statusProblem(*status), fmt::format("the list: status {}", *status)});
    // No status counts as a failure even when Qt reports no error.
    if (reply->error() != QNetworkReply::NoError || !status)
        return failNetwork(pass, reply, status.has_value(),
                           fmt::format("the list: network error {}", static_cast<int>(reply->error())));
    try {
        pass->files = SpeechModelInstall::parseTree(std::string_view(pass->tree.constData(), pass->tree.size()));
    } catch (const SpeechModelError& error) {
        return fail(pass, error.failure());
    }
    pass->tree.clear();
    // The sum of the listed sizes is the denominator of the progress shown from here on.
    int64_t total = 0;
    for (const auto& file : pass->files) total += file.size;
    setState({State::Phase::fetching, pass->repository, 0, total, {}});
    // The work gets its own copy of the target and does not touch the pass. The continuation
    // checks the pass again, since a cancel may have come in between.
    BlockingWork::run(
        this,
        [target = pass->target]() -> std::optional<SpeechModelFailure> {
            try {
                // Staging folders a download the program did not live to finish left are no
                // model; only one download runs, so none of them is in use.
                SpeechModelInstall::removeLeftovers(target.parent_path());
                SpeechModelInstall::beginStaging(target);
            } catch (const SpeechModelError& error) {
                return error.failure();
            }
            return std::nullopt;
        },
        [this, pass](std::optional<SpeechModelFailure> failure) {
            if (pass != pass_ || pass->cancelled) return;
            if (failure) return fail(pass, *failure);
            fetchNext(pass);
        });
}

void SpeechModelDownload::fetchNext(const std::shared_ptr<Pass>& pass) {
    // The end of the loop; an empty list would come straight here as well.
    if (pass->index >= pass->files.size()) return finishPass(pass);
    const HubFile& file = pass->files[pass->index];
    auto path = pass->staging / file.path;
    // O_EXCL makes a name that already exists an error, so a path listed twice fails instead of
    // overwriting the first file. O_NOFOLLOW refuses a symbolic link as the last part of the path,
    // and 0600 keeps the file to this user.
    pass->fd.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!pass->fd)
        return fail(pass, {SpeechModelInstall::writeProblem(errno), file.path + ": " + std::strerror(errno)});
    pass->check = std::make_unique<SpeechModelInstall::FileCheck>(file);
    QUrl address = hub_;
    address.setPath(hub_.path() + QStringLiteral("/") + QString::fromStdString(pass->repository) +
                    QStringLiteral("/resolve/main/") + QString::fromStdString(file.path));
    pass->reply = get(address);
    connect(pass->reply, &QNetworkReply::readyRead, this, [this, pass] { received(pass); });
    connect(pass->reply, &QNetworkReply::finished, this, [this, pass] { fileEnded(pass); });
}

// Runs for each readyRead and once more from fileEnded() for the remaining bytes. Problems are
// stored in pass->failure and the reply is aborted; fileEnded() then reports them.
void SpeechModelDownload::received(const std::shared_ptr<Pass>& pass) {
    QNetworkReply* reply = pass->reply;
    if (!reply || pass->failure) return;
    auto status = statusOf(reply);
    if (status && *status != 200) {
        // An error page is not the file: the ending names the status.
        reply->readAll();
        return;
    }
    const HubFile& file = pass->files[pass->index];
    // Compared before the first byte is taken, so a wrong file is stopped before it is downloaded.
    // A tag of any other form proves nothing and is passed over.
    if (pass->check->received() == 0 && file.sha256) {
        // The hub names a large file's SHA-256 as its entity tag; a different one is another file.
        std::string tag = reply->rawHeader("ETag").toStdString();
        // Drops the weak marker and then the quotes: W/"abc" becomes abc.
        if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
        if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
        if (isSha256(tag) && tag != *file.sha256) {
            pass->failure = SpeechModelFailure{SpeechModelProblem::wrongDigest, file.path + ": another entity tag"};
            reply->abort();
            // Leave at once after an abort: finished may already have run fileEnded() and
            // endPass(), which close the file and drop the check.
            return;
        }
    }
    QByteArray bytes = reply->readAll();
    // Counted and checked before writing, so bytes beyond the listed size do not reach the disk.
    pass->check->update(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (pass->check->isTooLong()) {
        pass->failure = SpeechModelFailure{SpeechModelProblem::wrongSize, file.path + ": more bytes than listed"};
        reply->abort();
        return;
    }
    qsizetype at = 0;
    // write() may take fewer bytes than offered, so `at` moves on by what was taken. A call
    // interrupted by a signal is repeated, and a write of nothing is treated as a full disk, which
    // also keeps the loop from spinning.
    while (at < bytes.size()) {
        ssize_t put = ::write(pass->fd.get(), bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int error = put < 0 ? errno : ENOSPC;
            pass->failure =
                SpeechModelFailure{SpeechModelInstall::writeProblem(error), file.path + ": " + std::strerror(error)};
            reply->abort();
            return;
        }
        at += put;
    }
    State next = state_;
    next.done = pass->doneBefore + pass->check->received();
    // Whole tenths of a percent are enough for the bar; fewer changes keep the page calm.
    if (next.total > 0 && next.done * 1000 / next.total != state_.done * 1000 / next.total) setState(next);
}

void SpeechModelDownload::fileEnded(const std::shared_ptr<Pass>& pass) {
    QNetworkReply* reply = pass->reply;
    if (!reply || pass != pass_) return;
    // Bytes may still be waiting when the reply finishes. They are taken while pass->reply is
    // still set, because received() returns early without it.
    if (!pass->failure) received(pass);
    pass->reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (pass->cancelled) return;
    const HubFile& file = pass->files[pass->index];
    // Goes before the status and error checks, since a transfer stopped on this side also carries
    // an abort error that would hide the real reason.
    if (pass->failure) return fail(pass, *pass->failure);
    auto status = statusOf(reply);
    if (status && *status != 200)
        return fail(pass,
                    {SpeechModelInstall::statusProblem(*status), fmt::format("{}: status {}", file.path, *status)});
    if (reply->error() != QNetworkReply::NoError || !status)
        return failNetwork(pass, reply, status.has_value(),
                           fmt::format("{}: network error {}", file.path, static_cast<int>(reply->error())));
    if (auto failure = pass->check->finish()) {
        // A connection cut between two writes ends as an answer that is only short.
        return fail(pass, *failure);
    }
    // The file must be on disk and closed without error before it counts as done, because
    // finishPass() relies on each file being complete.
    if (::fsync(pass->fd.get()) != 0 || pass->fd.close() != 0)
        return fail(pass, {SpeechModelInstall::writeProblem(errno), file.path + ": " + std::strerror(errno)});
    pass->doneBefore += file.size;
    ++pass->index;
    State next = state_;
    next.done = pass->doneBefore;
    setState(next);
    fetchNext(pass);
}

void SpeechModelDownload::finishPass(const std::shared_ptr<Pass>& pass) {
    State next = state_;
    next.phase = State::Phase::installing;
    // The phase changes before the work is queued, as it is what makes cancel() refuse from now
    // on.
    setState(next);
    BlockingWork::run(
        this,
        [staging = pass->staging, target = pass->target, repository = pass->repository,
         files = pass->files]() -> std::optional<SpeechModelFailure> {
            try {
                SpeechModelInstall::putInPlace(staging, target, repository, files);
            } catch (const SpeechModelError& error) {
                return error.failure();
            }
            return std::nullopt;
        },
        [this, pass](std::optional<SpeechModelFailure> failure) {
            if (pass != pass_) return;
            if (failure) return fail(pass, *failure);
            log_(fmt::format("speech models: {} downloaded and checked", pass->repository));
            // Released before the signals, so that a listener may start the next download from
            // within them.
            pass_.reset();
            setState({});
            emit installed(QString::fromStdString(pass->repository));
        });
}

// The detail goes to the log, and the state gets the sentence made for the person.
void SpeechModelDownload::fail(const std::shared_ptr<Pass>& pass, SpeechModelFailure failure, std::string server) {
    log_(fmt::format("speech models: download of {} failed ({})", pass->repository, failure.detail));
    endPass(pass, SpeechModelInstall::sentence(failure.problem, server));
}

void SpeechModelDownload::failNetwork(const std::shared_ptr<Pass>& pass, QNetworkReply* reply, bool answered,
                                      std::string detail) {
    // Once the server answered, whatever breaks is a lost connection; before, the error says
    // whether it was ever reached.
    SpeechModelProblem problem = answered ? SpeechModelProblem::connectionLost : problemOf(reply->error());
    fail(pass, {problem, std::move(detail)},
         problem == SpeechModelProblem::unreachable ? serverName(reply->url()) : std::string());
}

// Without a sentence the pass ends as a cancel and the state returns to idle; with one it ends as
// failed.
void SpeechModelDownload::endPass(const std::shared_ptr<Pass>& pass, std::optional<std::string> sentence) {
    if (pass->ended) return;
    pass->ended = true;
    if (pass->reply) {
        pass->reply->disconnect(this);
        pass->reply->abort();
        pass->reply->deleteLater();
        pass->reply = nullptr;
    }
    // The file is closed before its folder is removed.
    pass->fd.reset();
    pass->check.reset();
    State next = sentence ? State{State::Phase::failed, pass->repository, 0, 0, *sentence} : State{};
    // The state changes once nothing of the pass is left on disk.
    BlockingWork::run(
        this,
        [staging = pass->staging] {
            std::error_code ignored;
            std::filesystem::remove_all(staging, ignored);
            return true;
        },
        [this, pass, next](bool) {
            // Until this point the old phase is still shown and start() refuses. Releasing the
            // pass before the state changes lets a listener start again straight away.
            if (pass_ == pass) pass_.reset();
            setState(next);
        });
}

void SpeechModelDownload::cancel() {
    // Once every file is checked the folder is being put in place: that step is short and whole,
    // and stopping it half-way is what must never happen.
    if (!pass_ || state_.phase == State::Phase::installing) return;
    auto pass = pass_;
    pass->cancelled = true;
    log_(fmt::format("speech models: download of {} cancelled", pass->repository));
    endPass(pass, std::nullopt);
}

void SpeechModelDownload::remove(const std::string& repository,
                                 std::function<void(std::optional<SpeechModelFailure>)> done) {
    auto target = SpeechModelCatalog::installedFolder(stateFolder_, repository);
    // Refused while this model is being downloaded. `done` is then called before remove() returns;
    // otherwise it is called later, once the work has ended.
    if (!target || (pass_ && pass_->repository == repository)) {
        if (done) done(SpeechModelFailure{SpeechModelProblem::cannotWrite, "not removable now"});
        return;
    }
    BlockingWork::run(
        this,
        [target = *target]() -> std::optional<SpeechModelFailure> {
            try {
                SpeechModelInstall::remove(target);
            } catch (const SpeechModelError& error) {
                return error.failure();
            }
            return std::nullopt;
        },
        [this, repository, done](std::optional<SpeechModelFailure> failure) {
            log_(fmt::format("speech models: {} {}", repository, failure ? "could not be removed" : "removed"));
            if (done) done(failure);
            // The state itself is unchanged, but what is installed may not be, so listeners are
            // told directly, and after a failure as well.
            emit stateChanged();
        });
}

}  // namespace corvane

#include "moc_SpeechModelDownload.cpp"
