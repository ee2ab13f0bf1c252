/*
 * Hearing a stream opens a monitor that writes into a lane's buffer. Starting takes over those
 * lanes and runs a worker that regularly empties them, sums the samples, converts the sum and
 * pushes it to the analyzer's stream. Streams announced later pass through takeUp() and adopt()
 * into the same list of lanes. That list is shared with the worker under lanesMutex_, while the
 * run number and the coverage stay with the main thread. Stopping ends the whole chain, and each
 * start begins with a stop.
 */
#include "CorvaneApp/Meetings/CallAudio/CallAudioTap.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/CaptureBuffer.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"

namespace corvane {

namespace {
// The rate the speech engines hear at; a drain whose format asks another converts as before.
constexpr double kHeardRate = 16000;
}  // namespace

// The monitor is given a reference to its lane, so a lane stays at one address behind a shared
// pointer. The drain's copy of that pointer keeps the lane alive through a pass.
struct CallAudioTap::Lane final : AudioDevices::SampleReceiver {
    Lane(uint32_t index, size_t capacity) : index(index), buffer(capacity) {}
    ~Lane() override { handle.reset(); }  // no read follows, before the buffer goes
    void receive(const float* samples, std::size_t floats, unsigned channels) override {
        buffer.write(samples, floats, channels);
    }
    // The drain takes the sound every 0.4 s: shorter reads would only wake the server's thread
    // more often.
    double piece() const override { return 0.2; }
    // Nobody awaits it before the drain: the listening thread may gather it as long.
    double readWait() const override { return 0.2; }
    // What the speech engines read: the server resamples the call's sound once, where a converter
    // of ours took more than a tenth of a core through a call.
    double wantedRate() const override { return kHeardRate; }
    uint32_t index;
    CaptureBuffer buffer;
    std::unique_ptr<AudioDevices::Monitor> handle;
    double rate = 0;
    std::vector<float> batch;  // the drain's only
    Carry carry;               // the drain's only
};

CallAudioTap::CallAudioTap(AudioDevices& devices, std::shared_ptr<Clock> clock, Log log,
                           std::optional<std::string> ownAppId)
    : devices_(devices), clock_(std::move(clock)), log_(std::move(log)), ownAppId_(std::move(ownAppId)) {}

CallAudioTap::~CallAudioTap() { stop(); }

std::string CallAudioTap::refusal(const Heard& heard) {
    const char* step = heard.failedStep == "stream" ? "start" : "stream";
    return "The sound server refused to listen to the call (" + std::string(step) + " " + std::to_string(heard.error) +
           ").";
}

namespace {

// Returns a lane even after a refusal; callers tell the two apart by the lane's handle, which is
// null when the server gave none.
CallAudioTap::Heard hearOne(AudioListening& devices, uint32_t index) {
    CallAudioTap::Heard heard;
    heard.index = index;
    // Room for 8 s at the highest rate a server plays; the rate is known only once heard.
    auto lane = std::make_shared<CallAudioTap::Lane>(index, static_cast<size_t>(192000 * CallAudioTap::kHeldSeconds));
    auto hearing = devices.hear(index, *lane);
    heard.failedStep = hearing.failedStep;
    heard.error = hearing.error;
    heard.rate = hearing.rate;
    if (hearing.handle) {
        lane->rate = hearing.rate;
        lane->handle = std::move(hearing.handle);
    }
    heard.lane = std::move(lane);
    return heard;
}

}  // namespace

std::vector<CallAudioTap::Heard> CallAudioTap::hear(AudioListening& devices,
                                                    const std::vector<CallAudioProcess>& processes) {
    std::vector<Heard> heard;
    heard.reserve(processes.size());
    for (const auto& process : processes) heard.push_back(hearOne(devices, process.objectID));
    return heard;
}

AnalyzerStream CallAudioTap::start(const std::string& appId, const std::vector<CallAudioProcess>& processes,
                                   const AnalyzerFormat& format, std::vector<Heard> heard) {
    // Clears the lanes and the rate of an earlier run, which is therefore over even when this
    // start throws.
    stop();
    appId_ = appId;
    if (processes.empty()) throw Failure("The call app isn't playing any sound yet.");
    const CallTapScope scope = CallTapScope::choose(appId, processes, ownAppId_);
    std::string how;
    coverage_ = {};
    // Refused streams are entered too, so a later announcement does not make takeUp() try them
    // again in this run.
    for (const auto& process : processes) coverage_.processes.insert(process.objectID);
    if (const auto* ids = std::get_if<CallTapScope::AppIds>(&scope.value)) {
        coverage_.appIds = {ids->ids.begin(), ids->ids.end()};
        std::string joined;
        for (const auto& id : ids->ids) joined += (joined.empty() ? "" : ", ") + id;
        how = "by app id [" + joined + "], restore on";
    } else {
        how = "by process list (" + std::get<CallTapScope::Processes>(scope.value).why + ")";
    }
    std::optional<Heard> firstRefusal;
    for (auto& each : heard) {
        if (!each.lane || !each.lane->handle) {
            log_("call tap: " + each.failedStep + " refused stream " + std::to_string(each.index) + " (error " +
                 std::to_string(each.error) + ")");
            if (!firstRefusal) firstRefusal = each;
            continue;
        }
        // The first accepted stream sets the rate for the run. Others must match it because sum()
        // adds sample to sample: a second at 48000 Hz would be three times as long as one at 16000
        // Hz. A lane left out here stays in `heard` and stops listening when this function
        // returns.
        if (rate_ == 0) rate_ = each.rate;
        if (each.rate != rate_) {
            log_("call tap: stream " + std::to_string(each.index) + " plays at another rate, left out");
            continue;
        }
        std::lock_guard lock(lanesMutex_);
        lanes_.push_back(std::move(each.lane));
    }
    // No lane here means that the answers were all refusals, since the first accepted stream
    // always matches the rate it has just set.
    if (streamCount() == 0) {
        rate_ = 0;
        throw Failure(refusal(*firstRefusal));
    }
    AnalyzerStream stream;
    // The drain pushes through its own copy, stop() finishes through stream_, and the caller reads
    // from the returned one.
    stream_ = stream;
    drain_ = std::make_unique<AudioWorker>(clock_, "call-tap",
                                           [this, format, stream](AudioWorker& self) { drain(self, format, stream); });
    // A tap by process list has no app ids and keeps to the streams it was given.
    if (!coverage_.appIds.empty())
        listener_ = devices_.observeStreams([this] {
            for (const auto& candidate : devices_.streams())
                if (candidate.appId && coverage_.appIds.contains(*candidate.appId)) takeUp(candidate.index);
        });
    log_("call tap up " + how + ": " + appId + " " + std::to_string(processes.size()) + " process(es) at " +
         std::to_string(static_cast<long long>(std::llround(rate_))) + " Hz");
    return stream;
}

void CallAudioTap::takeUp(uint32_t index) {
    {
        std::lock_guard lock(lanesMutex_);
        for (const auto& lane : lanes_)
            if (lane->index == index) return;
    }
    if (coverage_.processes.contains(index)) return;  // heard once and gone, or refused
    // Entered before the hearing begins, so another announcement during the wait for the server
    // does not open a second monitor on the same stream.
    coverage_.processes.insert(index);
    AudioListening* devices = &devices_;
    // The answer may arrive after the tap was destroyed or stopped. The weak pointer covers the
    // first case, the run number the second: work begun in run 3 is dropped once a stop has made
    // it 4, and its listening ends with it. The devices have no such check and must outlive
    // offloaded work.
    const std::weak_ptr<CallAudioTap*> tap = self_;
    const uint64_t run = run_;
    std::function<std::function<void()>()> work = [devices, index, tap, run]() -> std::function<void()> {
        auto heard = std::make_shared<Heard>(hearOne(*devices, index));
        return [heard, tap, run] {
            const auto self = tap.lock();
            if (self && (*self)->run_ == run) (*self)->adopt(*heard);
        };
    };
    if (offload_) return offload_(std::move(work));
    work()();
}

void CallAudioTap::adopt(const Heard& heard) {
    // The rate must match for the same reason as in start(). A stream turned down here is not
    // tried again in this run, as its index is already in the coverage.
    if (!heard.lane || !heard.lane->handle || heard.rate != rate_) {
        log_("call tap: new stream " + std::to_string(heard.index) + " not heard (" + heard.failedStep + ")");
        return;
    }
    log_("call tap: took up stream " + std::to_string(heard.index));
    std::lock_guard lock(lanesMutex_);
    lanes_.push_back(heard.lane);
}

void CallAudioTap::stop() {
    // The order matters: late answers are made void and announcements cut off first, so no lane is
    // added during the teardown.
    ++run_;
    if (listener_) devices_.removeListener(listener_);
    listener_ = 0;
    // Joins the worker, whose last pass still needs the lanes and the open stream; both go only
    // afterwards. lanesMutex_ must not be held here, because that pass locks it.
    drain_.reset();
    {
        std::lock_guard lock(lanesMutex_);
        lanes_.clear();
    }
    if (stream_) stream_->finish();
    stream_.reset();
    coverage_ = {};
    rate_ = 0;
}

float CallAudioTap::peak() const {
    std::lock_guard lock(lanesMutex_);
    float loudest = 0;
    for (const auto& lane : lanes_) loudest = std::max(loudest, lane->buffer.peak());
    return loudest;
}

size_t CallAudioTap::streamCount() const {
    std::lock_guard lock(lanesMutex_);
    return lanes_.size();
}

// With 6400 and 6000 samples held by two lanes that delivered, and 100 by one that did not, the
// result has 6000: the first lane carries 400 over, and the third adds its 100 at the start and
// silence after.
std::vector<float> CallAudioTap::sum(std::vector<Carry>& lanes, size_t longestCarry) {
    std::optional<size_t> length;
    size_t longest = 0;
    for (const auto& lane : lanes) {
        longest = std::max(longest, lane.held.size());
        if (lane.delivered) length = std::min(length.value_or(lane.held.size()), lane.held.size());
    }
    // When no lane delivered, the longest carry sets the length, so held samples come out instead
    // of waiting for sound that may not follow.
    const size_t n = length.value_or(longest);
    std::vector<float> out(n, 0.0F);
    for (auto& lane : lanes) {
        const size_t taken = std::min(n, lane.held.size());
        for (size_t i = 0; i < taken; ++i) out[i] += lane.held[i];
        lane.held.erase(lane.held.begin(), lane.held.begin() + static_cast<std::ptrdiff_t>(taken));
        // The oldest samples go first: with a limit of 16000, a lane left with 17000 loses its
        // first 1000.
        if (lane.held.size() > longestCarry)
            lane.held.erase(lane.held.begin(), lane.held.end() - static_cast<std::ptrdiff_t>(longestCarry));
        lane.delivered = false;
    }
    return out;
}

void CallAudioTap::drain(AudioWorker& self, AnalyzerFormat format, AnalyzerStream stream) {
    std::optional<RateConverter> converter;
    std::vector<Carry> carries;
    bool going = true;
    while (going) {
        going = self.wait(kDrainEvery);  // a stop still leads to one last pass
        std::vector<std::shared_ptr<Lane>> lanes;
        {
            std::lock_guard lock(lanesMutex_);
            // Copying the pointers keeps the lock short, so summing and converting do not hold up
            // adopt() or peak() on other threads.
            lanes = lanes_;
        }
        if (lanes.empty()) continue;
        carries.clear();
        for (const auto& lane : lanes) {
            lane->buffer.take(lane->batch);
            lane->carry.delivered = !lane->batch.empty();
            lane->carry.held.insert(lane->carry.held.end(), lane->batch.begin(), lane->batch.end());
            // The carry is lent to sum() and put back by position below, so `carries` and `lanes`
            // must keep the same order.
            carries.push_back(std::move(lane->carry));
        }
        // Any lane's rate will do, as start() and adopt() admit only equal ones.
        const double rate = lanes.front()->rate;
        std::vector<float> batch = sum(carries, static_cast<size_t>(rate * kLongestCarry));
        for (size_t i = 0; i < lanes.size(); ++i) lanes[i]->carry = std::move(carries[i]);
        if (auto input = RateConverter::convert(batch, rate, converter, format)) stream.push(std::move(*input));
    }
}

}  // namespace corvane
