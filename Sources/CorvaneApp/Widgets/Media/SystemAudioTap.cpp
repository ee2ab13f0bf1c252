#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"

#include <fftw3.h>
#include <fmt/format.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <thread>

#include "Foundation/FftwPlannerLock.hpp"
#include "Foundation/Locations.hpp"

namespace corvane {

WaveDiagnostics::WaveDiagnostics(const OwnerLogs& gate, std::filesystem::path file)
    : log_(gate, std::move(file), DiagnosticLog::SizeRule::restartPast(65536)) {}

std::filesystem::path WaveDiagnostics::standardFile() { return locations::applicationSupport() / "wave.log"; }

namespace {

template <typename Number>
std::string shortestWithPoint(Number value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEna") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string waveLogNumber(double value) { return shortestWithPoint(value); }
std::string waveLogNumber(float value) { return shortestWithPoint(value); }

// The transform's buffers and plan, made once on the main thread; only the listening thread uses
// them while a listening runs.
struct SystemAudioTap::Transform {
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;
    std::array<float, frameLength> window{};
    std::array<float, binCount> magnitudes{};

    Transform() {
        input = fftwf_alloc_real(frameLength);
        output = fftwf_alloc_complex(binCount + 1);
        if (input && output) {
            std::lock_guard planning(fftwPlannerLock());
            plan = fftwf_plan_dft_r2c_1d(frameLength, input, output, FFTW_ESTIMATE);
        }
        // The periodic Hann window.
        for (int n = 0; n < frameLength; ++n)
            window[std::size_t(n)] =
                float(0.5 * (1 - std::cos(2 * std::numbers::pi * n / static_cast<double>(frameLength))));
    }
    ~Transform() {
        if (plan) {
            std::lock_guard planning(fftwPlannerLock());
            fftwf_destroy_plan(plan);
        }
        if (input) fftwf_free(input);
        if (output) fftwf_free(output);
    }
};

// Hands the sound server's deliveries to the tap while it is there. A listening opened on a worker
// may outlive its tap until its result is dropped on the main thread; letGo() ends the handing on
// and waits only for a delivery already inside, so the listening thread never waits on the tap.
struct SystemAudioTap::Relay final : AudioDevices::SampleReceiver {
    explicit Relay(SystemAudioTap* tap) : tap_(tap) {}
    void prepare(double rate) override {
        Inside inside(*this);
        if (SystemAudioTap* tap = tap_.load(std::memory_order_acquire)) tap->setSampleRate(rate);
    }
    double piece() const override { return deliverySeconds; }
    double readWait() const override { return 0.1; }
    void receive(const float* samples, std::size_t floats, unsigned channels) override {
        Inside inside(*this);
        if (SystemAudioTap* tap = tap_.load(std::memory_order_acquire)) tap->consume(samples, floats, channels);
    }
    void letGo() {
        tap_.store(nullptr, std::memory_order_release);
        while (inside_.load(std::memory_order_acquire) > 0) std::this_thread::yield();
    }

private:
    struct Inside {
        explicit Inside(Relay& relay) : relay_(relay) { relay_.inside_.fetch_add(1, std::memory_order_acq_rel); }
        ~Inside() { relay_.inside_.fetch_sub(1, std::memory_order_acq_rel); }
        Relay& relay_;
    };
    std::atomic<SystemAudioTap*> tap_;
    std::atomic<int> inside_{0};
};

std::array<std::pair<int, int>, SystemAudioTap::bandCount> SystemAudioTap::bandBins(double rate) {
    const double binWidth = rate / frameLength;
    std::array<std::pair<int, int>, bandCount> bins{};
    for (std::size_t band = 0; band < bins.size(); ++band) {
        const int low = std::max(1, static_cast<int>(bandEdges[band].first / binWidth));
        const int high = std::min(binCount - 1, static_cast<int>(bandEdges[band].second / binWidth));
        bins[band] = {low, high};
    }
    return bins;
}

SystemAudioTap::SystemAudioTap(AudioDevices* devices, WaveLog log)
    : devices_(devices), log_(std::move(log)), transform_(std::make_unique<Transform>()) {}

SystemAudioTap::~SystemAudioTap() { stop(); }

bool SystemAudioTap::start(const std::vector<WaveTapTarget>& players) {
    stop();
    const auto write = [this](std::string_view text) {
        if (log_) log_(text);
    };
    // Each player's process is found among the playing streams: its first stream is its sound.
    std::vector<uint32_t> found;
    const std::vector<AudioStream> streams = devices_ ? devices_->streams() : std::vector<AudioStream>{};
    for (const WaveTapTarget& player : players) {
        if (!player.pid) continue;
        for (const AudioStream& stream : streams)
            if (stream.pid == player.pid) {
                found.push_back(stream.index);
                break;
            }
    }
    std::vector<std::string> quoted;
    for (const WaveTapTarget& player : players) quoted.push_back(fmt::format("\"{}\"", player.name));
    write(fmt::format("start [{}] → {} audio process(es) [{}]", fmt::join(quoted, ", "), found.size(),
                      fmt::join(found, ", ")));
    if (found.empty()) {
        write("  no audio process resolved — is the player running?");
        return false;
    }
    relay_ = std::make_shared<Relay>(this);
    const uint64_t run = run_;
    std::function<std::function<void()>()> work = [devices = devices_, index = found.front(), relay = relay_,
                                                   tap = std::weak_ptr<SystemAudioTap*>(self_),
                                                   run]() -> std::function<void()> {
        // The relay is declared first so that it outlives the listening that delivers to it.
        struct Opening {
            std::shared_ptr<Relay> relay;
            AudioDevices::Hearing hearing;
        };
        auto opening = std::make_shared<Opening>(Opening{relay, devices->hearPolled(index, *relay)});
        // A stale opening's listening ends here, on the main thread, with the relay let go.
        return [opening, tap, run] {
            const auto self = tap.lock();
            if (self && (*self)->run_ == run) (*self)->opened(std::move(opening->hearing));
        };
    };
    if (offload_) {
        offload_(std::move(work));
        return true;
    }
    work()();
    return listening_ != nullptr;
}

void SystemAudioTap::opened(AudioDevices::Hearing hearing) {
    if (!hearing.handle) {
        if (log_) log_(fmt::format("  {} FAILED status={}", hearing.failedStep, hearing.error));
        stop();
        return;
    }
    // A new tap serves one listening, so its counters start with it; the rate was told before the
    // first samples came.
    listening_ = std::move(hearing.handle);
    setSampleRate(hearing.rate);
    if (hearing.polled)
        takeTurns(hearing.polled);
    else if (toldNotifier_)
        toldNotifier_->setEnabled(true);
    if (log_)
        log_(fmt::format("  tap running: aggregate={} rate={}", hearing.outputIndex, waveLogNumber(sampleRate())));
}

// What came is taken every delivery's length on the main thread, and its newest bands told at once:
// nothing wakes between, neither a thread of ours nor this one. What is told may stop and drop the
// tap, so nothing of the tap is touched after it.
void SystemAudioTap::takeTurns(AudioDevices::PolledMonitor* polled) {
    if (toldNotifier_) toldNotifier_->setEnabled(false);
    takes_ = std::make_unique<QTimer>();
    takes_->setTimerType(Qt::CoarseTimer);
    QObject::connect(takes_.get(), &QTimer::timeout, takes_.get(), [this, polled] {
        const uint64_t analysed = analysisCount_.load(std::memory_order_relaxed);
        if (!polled->take()) {
            // The stream went (it moved to another output, or the server left): nothing more
            // comes, as with a listening thread whose stream ended.
            takes_->stop();
            return;
        }
        if (analysisCount_.load(std::memory_order_relaxed) == analysed || !told_) return;
        const std::function<void()> told = told_;
        told();
    });
    takes_->start(takeGap());
}

std::chrono::milliseconds SystemAudioTap::takeGap() const {
    return steady_ ? steadyTakeGap : std::chrono::milliseconds(std::lround(deliverySeconds * 1000));
}

void SystemAudioTap::setSteady(bool steady) {
    if (steady == steady_) return;
    steady_ = steady;
    if (takes_ && takes_->isActive()) takes_->start(takeGap());
}

void SystemAudioTap::stop() {
    ++run_;
    // Dropping the listening waits for a delivery in progress; none follows.
    listening_.reset();
    // An opening still under way delivers to nothing from here on.
    if (relay_) relay_->letGo();
    relay_.reset();
    // A polled listening is taken from on this thread only, so its taker goes with it.
    takes_.reset();
    steady_ = false;
    accumulator_.reset();
    // What was told and not read yet is dropped: nothing is told after the stop.
    if (toldFd_) {
        uint64_t count = 0;
        (void)!::read(toldFd_.get(), &count, sizeof count);
    }
    std::lock_guard guard(lock_);
    latest_.fill(0);
}

std::array<double, SystemAudioTap::bandCount> SystemAudioTap::latest() const {
    std::lock_guard guard(lock_);
    return latest_;
}

bool SystemAudioTap::tellAnalyses(std::function<void()> told) {
    toldNotifier_.reset();
    toldFd_.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!toldFd_) return false;
    told_ = std::move(told);
    toldNotifier_ = std::make_unique<QSocketNotifier>(toldFd_.get(), QSocketNotifier::Read);
    QObject::connect(toldNotifier_.get(), &QSocketNotifier::activated, toldNotifier_.get(), [this] {
        // One read takes every delivery told since the last. What is told may stop and drop the
        // tap, so it runs from a copy and nothing of the tap is touched after it.
        uint64_t count = 0;
        if (::read(toldFd_.get(), &count, sizeof count) != sizeof count || !told_) return;
        const std::function<void()> told = told_;
        told();
    });
    return true;
}

void SystemAudioTap::consume(const float* samples, std::size_t floats, unsigned channels) {
    if (!samples || floats == 0) return;
    const uint64_t analysed = analysisCount_.load(std::memory_order_relaxed);
    const uint64_t before = callbackCount_.fetch_add(1, std::memory_order_relaxed);
    if (before == 0 || before == 199) {
        float peak = 0;
        for (std::size_t i = 0; i < floats; ++i) peak = std::max(peak, std::abs(samples[i]));
        lastFrameFloats_.store(floats, std::memory_order_relaxed);
        lastChannels_.store(channels, std::memory_order_relaxed);
        lastPeakBits_.store(std::bit_cast<uint32_t>(peak), std::memory_order_relaxed);
    }
    const std::size_t stride = std::max(1U, channels);
    const auto frames = static_cast<std::ptrdiff_t>(floats / stride);
    // Only the newest bands are kept, so of the frames a delivery completes only the last is
    // transformed: a tenth of a second at 48 kHz completes four or five.
    const std::ptrdiff_t completed = (accumulator_.filled() + frames) / accumulator_.frameCount();
    std::ptrdiff_t cut = 0;
    accumulator_.append(
        frames, [samples, stride](std::ptrdiff_t i) { return samples[std::size_t(i) * stride]; },
        [this, completed, &cut](std::span<const float> frame) {
            if (++cut == completed) analyse(frame);
        });
    // A delivery holds several frames; only its newest counts, so it is told once. Taken by hand,
    // the taker tells.
    if (!toldFd_ || takes_ || analysisCount_.load(std::memory_order_relaxed) == analysed) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTold_ < tellingGap) return;
    lastTold_ = now;
    const uint64_t one = 1;
    (void)!::write(toldFd_.get(), &one, sizeof one);
}

void SystemAudioTap::analyse(std::span<const float> frame) {
    Transform& t = *transform_;
    if (!t.plan) return;
    for (std::size_t n = 0; n < std::size_t(frameLength); ++n) t.input[n] = frame[n] * t.window[n];
    fftwf_execute(t.plan);
    for (std::size_t k = 0; k < std::size_t(binCount); ++k)
        t.magnitudes[k] = std::sqrt(t.output[k][0] * t.output[k][0] + t.output[k][1] * t.output[k][1]);
    std::array<double, bandCount> bands{};
    const auto bins = bandBins(sampleRate());
    for (std::size_t band = 0; band < bands.size(); ++band) {
        const auto [low, high] = bins[band];
        if (high < low) continue;
        float sum = 0;
        for (int k = low; k <= high; ++k) sum += t.magnitudes[std::size_t(k)];
        bands[band] = sum / static_cast<float>(high - low + 1);
    }
    {
        std::lock_guard guard(lock_);
        latest_ = bands;
    }
    analysisCount_.fetch_add(1, std::memory_order_relaxed);
}

void SystemAudioTap::drainDiagnostics() {
    const auto write = [this](std::string_view text) {
        if (log_) log_(text);
    };
    const uint64_t callbacks = callbackCount_.load(std::memory_order_relaxed);
    const uint64_t analyses = analysisCount_.load(std::memory_order_relaxed);
    for (uint64_t milestone : {uint64_t(1), uint64_t(200)}) {
        if (callbacks < milestone || loggedCallbacks_ >= milestone) continue;
        const float peak = std::bit_cast<float>(lastPeakBits_.load(std::memory_order_relaxed));
        write(fmt::format("  callback #{}: {} floats, {}ch, peak={}", milestone,
                          lastFrameFloats_.load(std::memory_order_relaxed),
                          lastChannels_.load(std::memory_order_relaxed), waveLogNumber(peak)));
        loggedCallbacks_ = milestone;
    }
    std::string prefix;
    if (analyses > 0 && loggedAnalyses_ == 0)
        prefix = "  analysis #1 bands=";
    else if (analyses / 4000 > loggedAnalyses_ / 4000)
        prefix = fmt::format("  analysis #{} bands=", analyses);
    else
        return;
    const auto bands = latest();
    write(
        fmt::format("{}{:.5f} {:.5f} {:.5f} {:.5f} {:.5f}", prefix, bands[0], bands[1], bands[2], bands[3], bands[4]));
    loggedAnalyses_ = analyses;
}

}  // namespace corvane
