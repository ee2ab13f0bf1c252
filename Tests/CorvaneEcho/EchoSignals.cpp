/*
 * Makes repeatable signals for echo tests, measures them and plays a whole call through an
 * EchoRemover. Noise and echo paths come from a small seeded generator, while speech is spoken by
 * the flite program, converted by sox and kept per voice for the life of the process. A test can
 * convolve a far signal with an echo path to get its echo, pass microphone and reference to
 * streamCall(), and judge the output with energy() and correlation(). Everything is mono at 16000
 * samples a second.
 */
#include "EchoSignals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

namespace {

// A linear congruential generator whose state wraps at 32 bits, so the same seed gives the same
// samples on every run.
struct Random {
    std::uint32_t state;
    float uniform() {  // in [-1, 1)
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator. The 24 left fit a float
        // exactly: 0 gives -1, 2^23 gives 0, and the largest gives just under 1.
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
};

// Enough words for about a minute of one voice; pauses between sentences stay in.
const char* const farText =
    "The quarterly numbers came in this morning and they look better than we expected. "
    "Sales in the northern region grew by almost twelve percent, mostly because of the new contracts. "
    "We still have to talk about the delivery delays, which cost us two customers in October. "
    "Could you send me the updated forecast before Friday, so that I can prepare the board meeting? "
    "I would also like to hear what the support team thinks about the new ticket system.";
const char* const nearText =
    "Yes, I can send the forecast tomorrow, but the support team has not answered my questions yet. "
    "I think the delays were caused by the warehouse move, and they should be over by next month.";

// Takes no lock of its own; speech() calls it while holding one, which also keeps two threads from
// writing the same files.
std::vector<float> synthesize(const std::string& voice) {
    static TemporaryFolder folder;
    const auto wav = folder.path() / (voice + ".wav");
    const auto raw = folder.path() / (voice + ".raw");
    const char* text = voice == "rms" ? nearText : farText;
    auto spoken =
        ChildProcess::run("flite", {"-voice", voice, "-t", text, "-o", wav.string()}, {}, std::chrono::seconds(60));
    if (spoken.exitStatus != 0) throw std::runtime_error("flite failed: " + spoken.err);
    // Raw output has no header, so the file is nothing but 32-bit floats that can be read straight
    // into v.
    auto converted = ChildProcess::run(
        "sox", {wav.string(), "-t", "raw", "-r", "16000", "-c", "1", "-e", "floating-point", "-b", "32", raw.string()});
    if (converted.exitStatus != 0) throw std::runtime_error("sox failed: " + converted.err);
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
    // An empty result must not get through, because speech() takes an index modulo the length.
    if (samples.empty()) throw std::runtime_error("no speech from " + voice);
    return samples;
}

}  // namespace

std::vector<float> noise(std::size_t count, std::uint32_t seed, float rms) {
    Random random{seed};
    std::vector<float> x(count);
    // A uniform value in [-1, 1) has an RMS of 1/√3.
    const float scale = rms * std::sqrt(3.0f);
    // Peaks reach rms * √3, so an RMS of 0.1 stays within about 0.173.
    for (auto& v : x) v = random.uniform() * scale;
    return x;
}

std::vector<float> speech(const std::string& voice, std::size_t count) {
    static std::mutex lock;
    static std::map<std::string, std::vector<float>> made;
    // Held during synthesis too, so a second caller waits for the finished voice instead of making
    // it again.
    std::lock_guard hold(lock);
    auto& once = made[voice];
    // If synthesize() throws, the entry stays empty and the next call tries again.
    if (once.empty()) once = synthesize(voice);
    std::vector<float> result(count);
    // Speech shorter than count starts over from its beginning.
    for (std::size_t i = 0; i < count; ++i) result[i] = once[i % once.size()];
    return result;
}

std::vector<float> echoPath(int delay, std::uint32_t seed) {
    const int tail = 960;  // 60 ms
    std::vector<float> h(std::size_t(delay + tail), 0.0f);
    Random random{seed};
    // The direct sound is set before scaling, so sum is at least 1 and the division below is
    // sound.
    h[std::size_t(delay)] = 1.0f;
    // Sparse reflections keep the tests' own convolution cheap.
    for (int k = 1; k < tail; k += 12)
        h[std::size_t(delay + k)] = 0.5f * random.uniform() * std::exp(-5.0f * float(k) / tail);
    double sum = 0;
    for (float v : h) sum += double(v) * v;
    // Brings the energy of the whole path to 10^-1.6, about 0.025. White noise of RMS 0.1 thus
    // comes back at about 0.016, 16 dB lower.
    const float scale = float(std::sqrt(std::pow(10.0, -16.0 / 10.0) / sum));
    for (auto& v : h) v *= scale;
    return h;
}

std::vector<float> convolve(const std::vector<float>& x, const std::vector<float>& h) {
    std::vector<float> y(x.size(), 0.0f);
    // Only taps that are not zero are kept: at most 81 for a path from echoPath(), however long
    // its delay.
    std::vector<std::pair<std::size_t, float>> taps;
    for (std::size_t k = 0; k < h.size(); ++k)
        if (h[k] != 0.0f) taps.emplace_back(k, h[k]);
    // The result is as long as x, so the echo's tail past the end is cut off. Samples before the
    // start count as zero.
    for (std::size_t n = 0; n < x.size(); ++n) {
        float sum = 0;
        for (const auto& [k, g] : taps)
            if (k <= n) sum += g * x[n - k];
        y[n] = sum;
    }
    return y;
}

double energy(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    // A range reaching past the end is cut short, and one starting there gives 0.
    for (std::size_t i = from; i < to && i < x.size(); ++i) sum += double(x[i]) * x[i];
    return sum;
}

// Normalised to between -1 and 1, so loudness does not matter: b = -2a gives -1. Unlike in
// energy(), the range is not cut, so to must not exceed either length. Silence on either side
// gives 0 instead of a division by zero.
double correlation(const std::vector<float>& a, const std::vector<float>& b, std::size_t from, std::size_t to) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = from; i < to; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

std::vector<float> streamCall(echo::EchoRemover& remover, const std::vector<float>& mic,
                              const std::vector<float>& reference, const CallStream& how) {
    constexpr double base = 5000.0;
    constexpr std::size_t referenceChunk = 1600;
    Random jitter{7};
    std::vector<float> out;
    out.reserve(mic.size());
    std::size_t given = 0;
    std::size_t referenceGiven = 0;
    const std::size_t referenceEnd = std::min(reference.size(), how.referenceUntil);
    // Each round moves on by micChunk, which must therefore be above zero.
    while (given < mic.size()) {
        const std::size_t count = std::min(how.micChunk, mic.size() - given);
        std::vector<float> chunk(mic.begin() + std::ptrdiff_t(given), mic.begin() + std::ptrdiff_t(given + count));
        given += count;
        const double now = double(given) / 16000.0;
        // The reference runs 0.2 s late: the chunk ending at 0.1 s goes in once the microphone
        // reaches 0.3 s. Only whole chunks are given, so a remainder under 1600 samples before
        // referenceEnd is left out.
        while (referenceGiven + referenceChunk <= referenceEnd &&
               double(referenceGiven + referenceChunk) / 16000.0 + 0.2 <= now) {
            std::vector<float> part(reference.begin() + std::ptrdiff_t(referenceGiven),
                                    reference.begin() + std::ptrdiff_t(referenceGiven + referenceChunk));
            referenceGiven += referenceChunk;
            remover.addReference(part, base + double(referenceGiven) / 16000.0);
        }
        // Microphone stamps are between 0 and 1 ms late, never early, while reference stamps stay
        // exact. The fixed seed repeats the same jitter in every call.
        const double at = base + now + 0.0005 * (jitter.uniform() + 1.0f);
        auto cleaned = remover.addMicrophone(chunk, at);
        out.insert(out.end(), cleaned.begin(), cleaned.end());
        // Runs after the chunk's output has been stored, with the number of microphone samples
        // given so far.
        if (how.afterChunk) how.afterChunk(remover, given);
    }
    auto rest = remover.finish();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace corvane::test
