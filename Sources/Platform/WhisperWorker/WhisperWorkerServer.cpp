/*
 * Serves transcription and detection requests that arrive as frames on one descriptor. The calling
 * thread only reads frames: it hands each request to a worker thread through Serving::run() and
 * passes give-up answers to the job waiting for them. Workers write their results straight to the
 * descriptor, one frame at a time, tagged with the request's id. When reading ends, end() releases
 * the jobs still waiting for an answer.
 */
#include "Platform/WhisperWorker/WhisperWorkerServer.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/WhisperWorker/WhisperWire.hpp"

namespace corvane {
namespace {

using WhisperWire::Kind;

struct Serving {
    int fd = -1;
    std::mutex writing;
    std::mutex mutex;  // what follows
    std::condition_variable answered;
    // No entry means no question is open; an entry without a value means the answer is awaited.
    std::map<std::uint64_t, std::optional<bool>> answers;  // giveUp asked, by request
    bool ended = false;
    // Requests waiting for a thread, and the threads waiting for a request that none was given to
    // yet. A thread stays once it has served one, so that a call's two sides keep theirs.
    std::deque<std::function<void()>> work;
    int idle = 0;
    std::condition_variable wanted;

    void run(std::function<void()> job, const std::shared_ptr<Serving>& self) {
        std::lock_guard lock(mutex);
        work.push_back(std::move(job));
        // The thread is taken off the count here, under the lock, and not when it wakes: two jobs
        // queued in quick succession with one idle thread would otherwise both count on it, and
        // the second would wait for the first to end.
        if (idle > 0) {
            --idle;
            wanted.notify_one();
            return;
        }
        // The detached thread's own shared_ptr keeps this object alive after
        // serveWhisperRequests() has returned.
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
        // Keeps the frames of parallel jobs from mixing. It is a lock of its own so that a slow
        // write does not hold up answer() or run().
        std::lock_guard lock(writing);
        WhisperWire::writeFrame(fd, kind, id, payload);
    }
    bool askGiveUp(std::uint64_t id) {
        {
            std::lock_guard lock(mutex);
            if (ended) return true;
            // The entry has to exist before the question goes out, since answer() drops an answer
            // whose id it cannot find.
            answers[id].reset();
        }
        send(Kind::askGiveUp, id, {});
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return ended || answers[id].has_value(); });
        const bool answer = ended || *answers[id];
        answers.erase(id);
        return answer;
    }
    void answer(std::uint64_t id, bool giveUp) {
        {
            std::lock_guard lock(mutex);
            const auto found = answers.find(id);
            if (found == answers.end()) return;
            found->second = giveUp;
        }
        answered.notify_all();
    }
    void end() {
        {
            std::lock_guard lock(mutex);
            ended = true;
        }
        answered.notify_all();
    }
};

void transcribe(const std::shared_ptr<Serving>& serving, const WhisperTranscriber& model, std::uint64_t id,
                std::string payload) {
    try {
        auto asked = WhisperWire::decodeRequest(payload);
        // Frees the raw frame before the long model call.
        payload = {};
        if (asked.asksGiveUp) asked.request.giveUp = [serving, id] { return serving->askGiveUp(id); };
        const auto heard = model.transcribe(asked.samples, asked.request);
        serving->send(Kind::transcribed, id, WhisperWire::encodeTranscription(heard));
    } catch (const std::exception& error) {
        serving->send(Kind::failed, id, error.what());
    }
}

void detect(const std::shared_ptr<Serving>& serving, const WhisperTranscriber& model, std::uint64_t id,
            const std::string& payload) {
    try {
        const auto samples = WhisperWire::decodeSamples(payload);
        serving->send(Kind::detected, id, WhisperWire::encodeLanguages(model.detectLanguage(samples)));
    } catch (const std::exception& error) {
        serving->send(Kind::failed, id, error.what());
    }
}

}  // namespace

// Jobs on detached threads hold `model` by reference, so it has to outlive them. No job may run on
// this thread: transcribe() can block in askGiveUp() until this loop reads the answer.
void serveWhisperRequests(int fd, const WhisperTranscriber& model) {
    auto serving = std::make_shared<Serving>();
    serving->fd = fd;
    WhisperWire::FrameReader reader(fd);
    try {
        while (auto frame = reader.next()) {
            switch (frame->kind) {
                case Kind::transcribe:
                    serving->run(
                        [serving, &model, id = frame->id, payload = std::move(frame->payload)]() mutable {
                            transcribe(serving, model, id, std::move(payload));
                        },
                        serving);
                    break;
                case Kind::detect:
                    serving->run([serving, &model, id = frame->id,
                                  payload = std::move(frame->payload)] { detect(serving, model, id, payload); },
                                 serving);
                    break;
                case Kind::giveUpAnswer:
                    serving->answer(frame->id, !frame->payload.empty() && frame->payload[0] != 0);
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
