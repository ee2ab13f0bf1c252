#include "Platform/Speech/Whisper/Worker/WhisperWorkerTranscriber.hpp"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Foundation/UniqueFd.hpp"
#include "Platform/Speech/Whisper/Worker/WhisperWire.hpp"

extern char** environ;

namespace corvane {

using WhisperWire::Frame;
using WhisperWire::Kind;

namespace {
constexpr const char* kGone = "The speech model stopped working.";
// How often a waiting request asks its giveUp. The model in the program asked it before each
// decoder step, tens of milliseconds apart; a guess that a final waits behind stops about as soon.
constexpr std::chrono::milliseconds kGiveUpAsked{10};
}  // namespace

struct WhisperWorkerTranscriber::Link {
    UniqueFd fd;
    pid_t pid = -1;
    std::atomic<std::uint64_t> nextId{1};
    std::mutex writing;
    std::mutex mutex;  // what follows
    std::condition_variable arrived;
    std::map<std::uint64_t, std::deque<Frame>> inbox;  // by request, while it waits
    bool ended = false;
    bool answered = false;  // the worker answered a request: it did not die of starting

    bool send(Kind kind, std::uint64_t id, std::string_view payload) {
        std::lock_guard lock(writing);
        return WhisperWire::writeFrame(fd.get(), kind, id, payload);
    }

    // Reads the worker's answers until it goes, handing each to the request it belongs to.
    void read() {
        WhisperWire::FrameReader reader(fd.get());
        try {
            while (auto frame = reader.next()) {
                std::lock_guard lock(mutex);
                answered = true;
                const auto waiting = inbox.find(frame->id);
                if (waiting != inbox.end()) waiting->second.push_back(std::move(*frame));
                arrived.notify_all();
            }
        } catch (const WhisperWire::Error&) {
        }
        std::lock_guard lock(mutex);
        ended = true;
        arrived.notify_all();
    }

    bool gone() {
        std::lock_guard lock(mutex);
        return ended;
    }

    // Sends one request and waits for its answer. A request with a giveUp has it asked on the
    // caller's thread while it waits, as the model asked it there when it ran in the program; the
    // first yes sends the worker the request's cancel, and the answer (given up or not) still ends
    // the request, so that the two sides stay in step. A giveUp that throws leaves the request:
    // the worker is told to stop it, and its answer, when it comes, finds nobody waiting.
    Frame ask(Kind kind, std::string_view payload, const std::function<bool()>& giveUp) {
        const auto id = nextId++;
        {
            std::lock_guard lock(mutex);
            if (ended) throw TranscriberLost(kGone);
            inbox[id];
        }
        const auto leave = [&] {
            std::lock_guard lock(mutex);
            inbox.erase(id);
        };
        if (!send(kind, id, payload)) {
            leave();
            throw TranscriberLost(kGone);
        }
        bool asking = static_cast<bool>(giveUp);
        std::unique_lock lock(mutex);
        auto& mine = inbox[id];
        const auto answered = [&] { return ended || !mine.empty(); };
        while (!answered()) {
            if (!asking) {
                arrived.wait(lock, answered);
                break;
            }
            lock.unlock();
            bool yes = false;
            try {
                yes = giveUp();
            } catch (...) {
                send(Kind::cancel, id, {});
                leave();
                throw;
            }
            if (yes) {
                asking = false;
                send(Kind::cancel, id, {});
            }
            lock.lock();
            if (asking) arrived.wait_for(lock, kGiveUpAsked, answered);
        }
        if (mine.empty()) {
            inbox.erase(id);
            throw TranscriberLost(kGone);
        }
        Frame frame = std::move(mine.front());
        inbox.erase(id);
        return frame;
    }
};

namespace {

// The worker's first frame: ready, or why it could not read the model. The worker sends nothing
// more before it is asked, so this reader can hold no bytes of a later frame when it goes.
void awaitReady(int fd) {
    WhisperWire::FrameReader reader(fd);
    std::optional<Frame> first;
    try {
        first = reader.next();
    } catch (const WhisperWire::Error&) {
    }
    if (first && first->kind == Kind::ready && first->id == 0) return;
    if (first && first->kind == Kind::loadFailed && !first->payload.empty()) throw std::runtime_error(first->payload);
    throw std::runtime_error("The speech model could not be read: its worker ended before reading it.");
}

}  // namespace

namespace {

// Starts `worker` over the model in `folder` and waits until it has read the model.
std::shared_ptr<WhisperWorkerTranscriber::Link> startWorker(const std::filesystem::path& worker,
                                                            const std::filesystem::path& folder) {
    auto link = std::make_shared<WhisperWorkerTranscriber::Link>();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error(std::string("The speech model's worker could not be started: ") +
                                 std::strerror(errno));
    link->fd.reset(ends[0]);
    UniqueFd theirs(ends[1]);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Its end of the socket is its standard input (dup2 leaves it open across exec), and it gets
    // no other descriptor of ours; its output and errors go where ours do.
    ::posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const std::string program = worker.string();
    const std::string model = folder.string();
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(model.c_str()), nullptr};
    const int spawned = ::posix_spawn(&link->pid, program.c_str(), &actions, nullptr, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    theirs.reset();
    if (spawned != 0) {
        link->pid = -1;
        throw std::runtime_error("The speech model's worker could not be started (" + program +
                                 "): " + std::strerror(spawned));
    }
    try {
        awaitReady(link->fd.get());
    } catch (...) {
        ::kill(link->pid, SIGKILL);
        while (::waitpid(link->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw;
    }
    return link;
}

}  // namespace

// The worker now serving, and the starting of the next when it dies.
struct WhisperWorkerTranscriber::Workers {
    std::filesystem::path worker;
    std::filesystem::path folder;
    std::mutex mutex;  // what follows
    std::shared_ptr<Link> link;
    std::thread reader;
    int quickEnds = 0;   // workers in a row that died before answering, or did not start
    std::string gaveUp;  // why no more are started, once none is

    void launch() {
        auto made = startWorker(worker, folder);
        link = made;
        reader = std::thread([made] { made->read(); });
    }

    // Kills the worker (it may be dead already) and reaps it.
    void retire() {
        if (!link || link->pid < 0) return;
        ::kill(link->pid, SIGKILL);
        if (reader.joinable()) reader.join();
        while (::waitpid(link->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        link->pid = -1;
    }

    // The link to ask over: the worker serving, or a new one when it died. A worker that dies
    // again at once would only fail every request slowly: after a few in a row none is started.
    std::shared_ptr<Link> current() {
        std::lock_guard lock(mutex);
        if (!gaveUp.empty()) throw std::runtime_error(gaveUp);
        if (!link->gone()) return link;
        {
            std::lock_guard answers(link->mutex);
            quickEnds = link->answered ? 0 : quickEnds + 1;
        }
        retire();
        std::string reason = kGone;
        for (;;) {
            if (quickEnds >= kQuickEndsAllowed) {
                gaveUp = "The speech model's worker kept stopping: " + reason;
                throw std::runtime_error(gaveUp);
            }
            try {
                launch();
                return link;
            } catch (const std::exception& error) {
                reason = error.what();
                ++quickEnds;
            }
        }
    }
};

WhisperWorkerTranscriber::WhisperWorkerTranscriber(const std::filesystem::path& worker,
                                                   const std::filesystem::path& folder)
    : workers_(std::make_unique<Workers>()) {
    workers_->worker = worker;
    workers_->folder = folder;
    workers_->launch();
}

WhisperWorkerTranscriber::~WhisperWorkerTranscriber() {
    // Nothing of the worker's needs keeping: with no user of the model left, no request is open.
    std::lock_guard lock(workers_->mutex);
    workers_->retire();
}

pid_t WhisperWorkerTranscriber::process() const {
    std::lock_guard lock(workers_->mutex);
    return workers_->link->pid;
}

Transcription WhisperWorkerTranscriber::transcribe(std::span<const float> samples,
                                                   const TranscriptionRequest& request) const {
    auto answer =
        workers_->current()->ask(Kind::transcribe, WhisperWire::encodeRequest(samples, request), request.giveUp);
    if (answer.kind == Kind::failed) throw std::runtime_error(answer.payload);
    if (answer.kind != Kind::transcribed) throw TranscriberLost(kGone);
    return WhisperWire::decodeTranscription(answer.payload);
}

std::vector<std::pair<std::string, double>> WhisperWorkerTranscriber::detectLanguage(
    std::span<const float> samples) const {
    auto answer = workers_->current()->ask(Kind::detect, WhisperWire::encodeSamples(samples), {});
    if (answer.kind == Kind::failed) throw std::runtime_error(answer.payload);
    if (answer.kind != Kind::detected) throw TranscriberLost(kGone);
    return WhisperWire::decodeLanguages(answer.payload);
}

}  // namespace corvane
