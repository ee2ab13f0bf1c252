#include "Platform/Speech/Whisper/Worker/WhisperWorkerServer.hpp"

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Speech/Whisper/Worker/WhisperWire.hpp"

namespace corvane {
namespace {

using WhisperWire::Kind;

struct Serving {
    int fd = -1;
    std::mutex writing;
    std::mutex mutex;  // what follows
    // Whether each open transcription is cancelled. The reader sets a flag as the program's cancel
    // arrives and the model's giveUp only loads it: a decoder step costs no trip over the socket.
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> cancelled;
    // Requests waiting for a thread, and the threads waiting for a request that none was given to
    // yet. A thread stays once it has served one, so that a call's two sides keep theirs.
    std::deque<std::function<void()>> work;
    int idle = 0;
    std::condition_variable wanted;

    void run(std::function<void()> job, const std::shared_ptr<Serving>& self) {
        std::lock_guard lock(mutex);
        work.push_back(std::move(job));
        if (idle > 0) {
            --idle;
            wanted.notify_one();
            return;
        }
        std::thread([self] { self->serve(); }).detach();
    }
    void serve() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wanted.wait(lock, [&] { return !work.empty(); });
                job = std::move(work.front());
                work.pop_front();
            }
            job();
            std::lock_guard lock(mutex);
            ++idle;
        }
    }

    void send(Kind kind, std::uint64_t id, std::string_view payload) {
        std::lock_guard lock(writing);
        WhisperWire::writeFrame(fd, kind, id, payload);
    }
    // Taken by the reader as the request is read, before any thread runs it, so that a cancel read
    // next cannot miss it.
    std::shared_ptr<std::atomic<bool>> open(std::uint64_t id) {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard lock(mutex);
        cancelled[id] = flag;
        return flag;
    }
    void close(std::uint64_t id) {
        std::lock_guard lock(mutex);
        cancelled.erase(id);
    }
    // A cancel of a request already answered crossed its answer on the way: nothing is left to do.
    void cancel(std::uint64_t id) {
        std::lock_guard lock(mutex);
        if (const auto found = cancelled.find(id); found != cancelled.end()) found->second->store(true);
    }
    // With the program gone, nobody waits for any answer: every open request gives up (the reader
    // opens none after this).
    void end() {
        std::lock_guard lock(mutex);
        for (auto& [id, flag] : cancelled) flag->store(true);
    }
};

// The model's activations are blocks of a quarter to a few megabytes, of sizes that change with
// each utterance. The worker keeps them in the C library's heap, where the next request finds its
// pages already there; mapped and unmapped for each block instead, page faults and munmap took a
// sixth of the worker's time. The heap keeps what fragments leave over, though: past a budget of
// free memory it hands that back, which costs only the next request's faults on it. With base, a
// long reading's free heap rose past 96 MB about every other request and stayed under 192 MB: at
// the smaller budget faulting it in again took a fortieth of the worker's time.
void releaseSpareHeap() {
    constexpr std::size_t kSpareBudget = 192u << 20;
    if (::mallinfo2().fordblks > kSpareBudget) ::malloc_trim(0);
}

void transcribe(const std::shared_ptr<Serving>& serving, const WhisperTranscriber& model, std::uint64_t id,
                std::string payload, const std::shared_ptr<std::atomic<bool>>& cancelled) {
    try {
        auto asked = WhisperWire::decodeRequest(payload);
        payload = {};
        if (asked.asksGiveUp) asked.request.giveUp = [cancelled] { return cancelled->load(); };
        const auto heard = model.transcribe(asked.samples, asked.request);
        serving->close(id);
        serving->send(Kind::transcribed, id, WhisperWire::encodeTranscription(heard));
        releaseSpareHeap();
    } catch (const std::exception& error) {
        serving->close(id);
        serving->send(Kind::failed, id, error.what());
    }
}

void detect(const std::shared_ptr<Serving>& serving, const WhisperTranscriber& model, std::uint64_t id,
            const std::string& payload) {
    try {
        const auto samples = WhisperWire::decodeSamples(payload);
        serving->send(Kind::detected, id, WhisperWire::encodeLanguages(model.detectLanguage(samples)));
        releaseSpareHeap();
    } catch (const std::exception& error) {
        serving->send(Kind::failed, id, error.what());
    }
}

}  // namespace

void serveWhisperRequests(int fd, const WhisperTranscriber& model) {
    auto serving = std::make_shared<Serving>();
    serving->fd = fd;
    WhisperWire::FrameReader reader(fd);
    try {
        while (auto frame = reader.next()) {
            switch (frame->kind) {
                case Kind::transcribe:
                    serving->run(
                        [serving, &model, id = frame->id, payload = std::move(frame->payload),
                         cancelled = serving->open(frame->id)]() mutable {
                            transcribe(serving, model, id, std::move(payload), cancelled);
                        },
                        serving);
                    break;
                case Kind::detect:
                    serving->run([serving, &model, id = frame->id,
                                  payload = std::move(frame->payload)] { detect(serving, model, id, payload); },
                                 serving);
                    break;
                case Kind::cancel:
                    serving->cancel(frame->id);
                    break;
                default:
                    // Only the worker sends the other kinds: a program that sends one is not ours.
                    serving->end();
                    return;
            }
        }
    } catch (const WhisperWire::Error&) {
    }
    serving->end();
}

}  // namespace corvane
