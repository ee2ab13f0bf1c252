/*
 * Downloads a set of files in pieces, checks each file against its size and SHA-256, and puts the
 * finished set in place in one step. A start creates a Pass that travels through the callbacks:
 * nextFile, fetchFile, fetchPiece once per piece, checkFetched, back to nextFile, and installPass
 * after the last file. File work goes through BlockingWork, whose second function carries the pass
 * on. A failed step ends in fail, which arms a later try; files already checked stay in the
 * staging folder, so the next pass skips them.
 */
#include "CorvaneApp/Meetings/Voices/CallVoiceDownload.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "CorvaneApp/Services/BlockingWork.hpp"
#include "Foundation/UniqueFd.hpp"

namespace corvane {

namespace {

// The last whole percent that reached the state, shared with the threads that report bytes.
class Shown {
public:
    // The fraction is cut to a whole percent: 0.421 and 0.429 are both step 42, so the second
    // report is dropped. The exchange reads and replaces in one atomic act, so two threads
    // bringing the same new step can't both get true.
    bool isNewStep(double fraction) {
        int step = static_cast<int>(fraction * 100);
        int last = step_.exchange(step);
        return last != step;
    }

private:
    // Starts below any real step, so the first report passes even at 0%.
    std::atomic<int> step_{-1};
};

// A one-shot timer on the boot clock, which keeps counting while the computer sleeps.
class BootTimer final : public QObject {
public:
    BootTimer(double seconds, std::function<void()> fire) : fire_(std::move(fire)) {
        fd_ = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0) return;
        itimerspec expiry{};
        // The delay is at least a millisecond and is split for the kernel: 2.5 becomes 2 s and
        // 500,000,000 ns.
        double whole = std::floor(std::max(seconds, 0.001));
        expiry.it_value.tv_sec = static_cast<time_t>(whole);
        expiry.it_value.tv_nsec = static_cast<long>((std::max(seconds, 0.001) - whole) * 1e9);
        // timerfd takes an all-zero expiry as "disarm", so that value must not reach it.
        if (expiry.it_value.tv_sec == 0 && expiry.it_value.tv_nsec == 0) expiry.it_value.tv_nsec = 1;
        ::timerfd_settime(fd_, 0, &expiry, nullptr);
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            // Switched off before anything else, so the timer fires once. The function is moved to
            // a local, which frees what it captured as soon as it has run.
            notifier_->setEnabled(false);
            uint64_t expirations = 0;
            [[maybe_unused]] auto got = ::read(fd_, &expirations, sizeof expirations);
            auto fire = std::move(fire_);
            fire_ = {};
            if (fire) fire();
        });
    }
    ~BootTimer() override {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> fire_;
};

std::optional<CallVoiceDownload::Failure> prepareCollecting(const std::filesystem::path& target,
                                                            const std::filesystem::path& partial) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return CallVoiceDownload::Failure{CallVoiceDownload::Failure::Other{"filesystem_error"}};
    // The result of this removal isn't looked at: if an old file is still there, O_EXCL makes the
    // open below fail, so a pass can't append to what an earlier one left.
    std::filesystem::remove(partial, error);
    UniqueFd fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return CallVoiceDownload::Failure{CallVoiceDownload::Failure::CannotWrite{}};
    return std::nullopt;
}

// Appends the piece to `partial` and deletes the piece in every case; the bytes written, none when
// the piece could not be read or written.
std::optional<int64_t> append(const std::filesystem::path& piece, const std::filesystem::path& partial) {
    std::optional<int64_t> result;
    {
        UniqueFd in(::open(piece.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        UniqueFd out(::open(partial.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (in && out) {
            std::vector<char> buffer(1 << 20);
            int64_t written = 0;
            bool failed = false;
            for (;;) {
                ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) {
                    failed = true;
                    break;
                }
                if (got == 0) break;
                ssize_t at = 0;
                // A write may take fewer bytes than it was given, so the loop goes on from what
                // was taken. The count grows only once the whole buffer is out.
                while (at < got) {
                    ssize_t put = ::write(out.get(), buffer.data() + at, static_cast<size_t>(got - at));
                    if (put < 0 && errno == EINTR) continue;
                    if (put <= 0) {
                        failed = true;
                        break;
                    }
                    at += put;
                }
                if (failed) break;
                written += got;
            }
            // After a failure the partial file may hold some of the piece. The caller ends the
            // pass on an empty result, and prepareCollecting starts the file over in the next one.
            if (!failed) result = written;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(piece, ignored);
    return result;
}

}  // namespace

// One run from its start to the install or a failure, kept alive by the callbacks that share it.
// `total` and `done` count bytes over the whole set, and `done` grows only when a file has
// matched; `written` counts the bytes appended for the file at `index`.
struct CallVoiceDownload::Pass {
    bool allowsMetered = false;
    int64_t total = 0;
    int64_t done = 0;
    size_t index = 0;
    double started = 0;
    std::filesystem::path staging;
    std::filesystem::path target;
    std::filesystem::path partial;
    std::vector<QUrl> pieces;
    int64_t written = 0;
    std::shared_ptr<Shown> shown;
};

std::optional<double> CallVoiceDownload::State::fraction() const {
    if (auto* downloading = std::get_if<Downloading>(&value)) return downloading->fraction;
    return std::nullopt;
}

CallVoiceDownload::CallVoiceDownload(std::filesystem::path folder, std::vector<File> files, QUrl source,
                                     int64_t pieceSize, Hooks hooks, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      files_(std::move(files)),
      source_(std::move(source)),
      pieceSize_(std::max<int64_t>(pieceSize, 1)),
      hooks_(std::move(hooks)) {
    // Without this hook the answer is no, so nothing is downloaded. `fetch` gets no default here
    // and has to be given.
    if (!hooks_.isWanted) hooks_.isWanted = [] { return false; };
    if (!hooks_.log) hooks_.log = [](const std::string&) {};
    if (!hooks_.verified) hooks_.verified = [] {};
    if (!hooks_.seconds)
        hooks_.seconds = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    if (!hooks_.wait) hooks_.wait = sleepProofWait();
    // Set directly and not through setState, so the constructor sends no signal.
    if (complete()) state_ = State{Ready{}};
}

std::optional<QUrl> CallVoiceDownload::source(const std::string& server) {
    QUrl url(QString::fromStdString(server), QUrl::StrictMode);
    // Needs https and a host; whatever path, query and fragment came with the server are replaced
    // below.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) return std::nullopt;
    url.setPath(QString::fromLatin1(kPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

CallVoiceDownload::Wait CallVoiceDownload::sleepProofWait() {
    return [](double seconds, std::function<void()> fire) -> std::shared_ptr<void> {
        auto* timer = new BootTimer(seconds, std::move(fire));
        // Let go of from within its own firing, so it is deleted once that has returned.
        return std::shared_ptr<void>(timer, [](void* object) { static_cast<BootTimer*>(object)->deleteLater(); });
    };
}

int64_t CallVoiceDownload::megabytes() const {
    int64_t total = 0;
    for (const auto& file : files_) total += file.size;
    return total / 1000000;
}

bool CallVoiceDownload::complete() const { return CallVoiceModel::isInstalled(folder_, files_); }

// Equal states stop here, so listeners hear only of changes.
void CallVoiceDownload::setState(State state) {
    if (state == state_) return;
    state_ = std::move(state);
    emit stateChanged();
}

void CallVoiceDownload::startSoon() {
    if (running_ || waiting_) return;
    if (!complete()) wait(kSoon);
}

// Holds one wait at a time: the earlier handle is let go before the new one is armed.
void CallVoiceDownload::wait(double seconds) {
    waiting_.reset();
    waiting_ = hooks_.wait(seconds, [this] {
        // Kept until this start has run: the handle is what is firing.
        auto firing = std::move(waiting_);
        waiting_.reset();
        startIfWanted(false);
    });
}

// `asked` skips the busy check and lets the pass use a metered network, but doesn't get past
// isWanted. A start that wasn't asked for arms another wait while busy. Where the download isn't
// wanted no wait is armed, so a later call has to start it.
void CallVoiceDownload::startIfWanted(bool asked) {
    if (complete()) {
        setState(State{Ready{}});
        return;
    }
    if (running_) return;
    if (!hooks_.isWanted()) return;
    if (!asked && isBusy_ && isBusy_()) {
        wait(kSoon);
        return;
    }
    // An asked start can come while a wait is still armed; that wait has nothing left to do.
    waiting_.reset();
    setState(State{Downloading{0}});
    running_ = true;
    auto pass = std::make_shared<Pass>();
    pass->allowsMetered = asked;
    for (const auto& file : files_) pass->total += file.size;
    pass->staging = staging(folder_);
    pass->started = hooks_.seconds();
    hooks_.log(fmt::format("voices: downloading the model, {} MB", pass->total / 1000000));
    nextFile(pass);
}

std::filesystem::path CallVoiceDownload::staging(const std::filesystem::path& folder) {
    std::filesystem::path plain = folder;
    // A path ending in a slash has no filename: "voices/" becomes "voices" first, and the result
    // is its sibling "voices-download". Being siblings lets install swap the two by renaming.
    if (!plain.has_filename()) plain = plain.parent_path();
    return plain.parent_path() / (plain.filename().string() + "-download");
}

void CallVoiceDownload::nextFile(const std::shared_ptr<Pass>& pass) {
    if (pass->index >= files_.size()) {
        installPass(pass);
        return;
    }
    // Copied, so the work holds its own File and doesn't reach into this object.
    const File file = files_[pass->index];
    pass->target = pass->staging / file.path;
    BlockingWork::run(
        this, [target = pass->target, file] { return matches(target, file); },
        [this, pass, file](bool kept) {
            if (!kept) {
                fetchFile(pass);
                return;
            }
            // Kept from an earlier pass: checked, so not fetched again.
            pass->done += file.size;
            setState(State{Downloading{static_cast<double>(pass->done) / static_cast<double>(pass->total)}});
            ++pass->index;
            nextFile(pass);
        });
}

void CallVoiceDownload::fetchFile(const std::shared_ptr<Pass>& pass) {
    pass->partial = pass->target;
    // Pieces collect under this name, and the target's own name appears only once all of them are
    // in. A file cut short is fetched again from its first piece.
    pass->partial += ".partial";
    pass->pieces = pieces(files_[pass->index], source_, pieceSize_);
    pass->written = 0;
    pass->shown = std::make_shared<Shown>();
    BlockingWork::run(
        this, [target = pass->target, partial = pass->partial] { return prepareCollecting(target, partial); },
        [this, pass](std::optional<Failure> failure) {
            if (failure) {
                fail(*failure);
                return;
            }
            fetchPiece(pass, 0);
        });
}

// Pieces go strictly one after another, as each is appended to the end of the same partial file.
// Past the last piece the file gets its real name and is checked.
void CallVoiceDownload::fetchPiece(const std::shared_ptr<Pass>& pass, size_t piece) {
    if (piece >= pass->pieces.size()) {
        BlockingWork::run(
            this,
            [target = pass->target, partial = pass->partial]() -> std::optional<Failure> {
                std::error_code error;
                // An error here is overwritten by the rename's, which alone decides whether this
                // step worked.
                std::filesystem::remove(target, error);
                std::filesystem::rename(partial, target, error);
                if (error) return Failure{Failure::Other{"filesystem_error"}};
                return std::nullopt;
            },
            [this, pass](std::optional<Failure> failure) {
                if (failure) {
                    fail(*failure);
                    return;
                }
                checkFetched(pass);
            });
        return;
    }
    const double total = static_cast<double>(pass->total);
    // Bytes are reported from the start of the piece, so what came before is added. With 30 MB of
    // checked files, 10 MB of this file and 5 MB of the piece, a 100 MB set shows 45%.
    const int64_t base = pass->done + pass->written;
    auto shown = pass->shown;
    QPointer<CallVoiceDownload> self(this);
    auto onBytes = [self, shown, base, total](int64_t bytes) {
        double fraction = static_cast<double>(base + bytes) / total;
        if (!shown->isNewStep(fraction)) return;
        // Reports may come on another thread, so the state is changed by a call queued to the
        // application's thread, which first looks whether this object still exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, fraction] {
                if (self) self->showProgress(std::min(fraction, 1.0));
            },
            Qt::QueuedConnection);
    };
    hooks_.fetch(pass->pieces[piece], pass->allowsMetered, onBytes, [this, self, pass, piece](Fetched fetched) {
        // With this object gone nobody will append the piece, so its file is deleted here;
        // otherwise append deletes it.
        if (!self) {
            if (auto* file = std::get_if<std::filesystem::path>(&fetched)) {
                std::error_code ignored;
                std::filesystem::remove(*file, ignored);
            }
            return;
        }
        if (auto* failure = std::get_if<Failure>(&fetched)) {
            fail(*failure);
            return;
        }
        BlockingWork::run(
            this,
            [file = std::get<std::filesystem::path>(fetched), partial = pass->partial] {
                return append(file, partial);
            },
            [this, pass, piece](std::optional<int64_t> appended) {
                if (!appended) {
                    fail(Failure{Failure::CannotWrite{}});
                    return;
                }
                pass->written += *appended;
                fetchPiece(pass, piece + 1);
            });
    });
}

// `done` moves on only after the match. A file that doesn't match is deleted and ends the whole
// pass, and the next pass fetches it anew.
void CallVoiceDownload::checkFetched(const std::shared_ptr<Pass>& pass) {
    const File file = files_[pass->index];
    BlockingWork::run(
        this,
        [target = pass->target, file] {
            bool good = matches(target, file);
            if (!good) {
                std::error_code ignored;
                std::filesystem::remove(target, ignored);
            }
            return good;
        },
        [this, pass, file](bool good) {
            if (!good) {
                fail(Failure{Failure::NotTheModel{file.path}});
                return;
            }
            pass->done += file.size;
            setState(State{Downloading{static_cast<double>(pass->done) / static_cast<double>(pass->total)}});
            ++pass->index;
            nextFile(pass);
        });
}

void CallVoiceDownload::installPass(const std::shared_ptr<Pass>& pass) {
    BlockingWork::run(
        this,
        [staged = pass->staging, destination = folder_]() -> std::optional<Failure> {
            try {
                // A collecting file left by a pass cut short is no part of the model.
                std::error_code ignored;
                // Collected first and removed afterwards, so the folder doesn't change while it is
                // being walked.
                std::vector<std::filesystem::path> leftovers;
                for (auto it = std::filesystem::recursive_directory_iterator(staged, ignored);
                     it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
                    if (it->path().extension() == ".partial") leftovers.push_back(it->path());
                for (const auto& leftover : leftovers) std::filesystem::remove(leftover, ignored);
                install(staged, destination);
            } catch (const std::filesystem::filesystem_error&) {
                return Failure{Failure::Other{"filesystem_error"}};
            }
            return std::nullopt;
        },
        [this, pass](std::optional<Failure> failure) {
            if (failure) {
                fail(*failure);
                return;
            }
            // Called before the state turns Ready, so whoever hears of Ready comes after this hook
            // has run.
            hooks_.verified();
            setState(State{Ready{}});
            hooks_.log(
                fmt::format("voices: model downloaded and checked in {:.0f} s", hooks_.seconds() - pass->started));
            running_ = false;
        });
}

// The staging folder is left as it is for the next try, which comes from wait and so isn't an
// asked one: it stays off metered networks even if the failed pass was allowed them. `running_` is
// cleared last, so a listener that reacts to Failed by starting again is turned away.
void CallVoiceDownload::fail(const Failure& failure) {
    setState(State{Failed{}});
    hooks_.log("voices: download failed (" + describe(failure) + "), trying again in an hour");
    wait(kAfterFailure);
    running_ = false;
}

void CallVoiceDownload::showProgress(double fraction) {
    // A queued report can arrive after the pass has ended and would otherwise turn Ready or Failed
    // back into Downloading.
    if (!state_.isDownloading()) return;
    setState(State{Downloading{fraction}});
}

std::vector<QUrl> CallVoiceDownload::pieces(const File& file, const QUrl& source, int64_t pieceSize) {
    // Joined without a separator, so the source has to end where the file's path begins.
    const QString address = source.toString() + QString::fromStdString(file.path);
    if (pieceSize <= 0 || file.size <= pieceSize) return {QUrl(address)};
    // Rounded up: 250 bytes in pieces of 100 make (250 + 99) / 100 = 3, named .part1 to .part3. A
    // file of exactly 100 is fetched whole, without a suffix.
    int64_t count = (file.size + pieceSize - 1) / pieceSize;
    std::vector<QUrl> list;
    list.reserve(static_cast<size_t>(count));
    for (int64_t i = 1; i <= count; ++i) list.emplace_back(address + QStringLiteral(".part") + QString::number(i));
    return list;
}

bool CallVoiceDownload::matches(const std::filesystem::path& path, const File& file) {
    // A file listed without a full hex SHA-256 never matches. The size is compared next, which
    // spares hashing a file that can't be right.
    if (file.sha256.size() != 64) return false;
    if (CallVoiceModel::size(path) != file.size) return false;
    return CallVoiceModel::sha256(path) == file.sha256;
}

// Puts the staged folder at the destination, throwing filesystem_error when it can't; installPass
// turns that into a Failure.
void CallVoiceDownload::install(const std::filesystem::path& staged, const std::filesystem::path& destination) {
    std::filesystem::path plain = destination;
    if (!plain.has_filename()) plain = plain.parent_path();
    std::filesystem::create_directories(plain.parent_path());
    std::error_code error;
    // Looks at the link itself, so a symbolic link counts as existing even when what it points to
    // is gone. The exchange needs something at both paths, hence the plain rename further down.
    bool exists = std::filesystem::exists(std::filesystem::symlink_status(plain, error));
    if (exists) {
        // Both trees stay whole until the one exchange; the older one then sits at the staged path.
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, plain.c_str(), RENAME_EXCHANGE) != 0)
            throw std::filesystem::filesystem_error("install", staged, plain,
                                                    std::error_code(errno, std::generic_category()));
        // The new model is already in place, so an error while clearing the old one is ignored.
        std::filesystem::remove_all(staged, error);
        return;
    }
    std::filesystem::rename(staged, plain);
}

// Words for the log line in fail. A mismatch names just the last part of the path: "a/b.bin" gives
// "b.bin did not match".
std::string CallVoiceDownload::describe(const Failure& failure) {
    return std::visit(
        [](const auto& reason) -> std::string {
            using T = std::decay_t<decltype(reason)>;
            if constexpr (std::is_same_v<T, Failure::Status>) return "the server said " + std::to_string(reason.code);
            if constexpr (std::is_same_v<T, Failure::NotTheModel>)
                return std::filesystem::path(reason.path).filename().string() + " did not match";
            if constexpr (std::is_same_v<T, Failure::CannotWrite>) return "couldn't write it";
            if constexpr (std::is_same_v<T, Failure::Empty>) return "nothing came";
            if constexpr (std::is_same_v<T, Failure::Metered>) return "waiting for a network that isn't metered";
            if constexpr (std::is_same_v<T, Failure::Network>) return "network " + std::to_string(reason.code);
            if constexpr (std::is_same_v<T, Failure::Other>) return reason.name;
        },
        failure.reason);
}

}  // namespace corvane

#include "moc_CallVoiceDownload.cpp"
