#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// An application that makes sound: its id (the desktop-entry id of its processes' application),
// the processes that play for it, sorted, and the name shown to the person.
struct AudibleApp {
    std::string appId;
    std::vector<pid_t> pids;
    std::string name;

    AudibleApp() = default;
    AudibleApp(std::string appId, std::vector<pid_t> pids, std::string name);
    bool operator==(const AudibleApp&) const = default;
};

// What supervision decides for a running per-application hold.
enum class TapAction { keep, rebuild, abandon };

// The pure rules of the per-application mixer.
struct AppMix {
    static constexpr float unity = 1.0f;
    static constexpr float maxGain = 1.0f;
    // The source count from which the mixer would switch to the console by itself: none.
    static constexpr std::optional<int64_t> formThreshold = std::nullopt;

    struct MixSlot {
        AudibleApp app;
        bool isIdle = false;
        bool operator==(const MixSlot&) const = default;
    };

    enum class Form { rows, console };

    struct Rows {
        std::vector<AudibleApp> shown;
        int64_t hidden = 0;
    };
    struct Slots {
        std::vector<MixSlot> shown;
        int64_t hidden = 0;
    };

    // The playing application first, then by name (case-insensitive), then by id; cut at `limit`
    // (0 or below: no limit).
    static Rows rows(std::vector<AudibleApp> apps, const std::optional<std::string>& playing, int64_t limit);
    // The live applications and the recently quiet ones not live again, ordered and cut as rows.
    static Slots mixSlots(const std::vector<AudibleApp>& live, const std::vector<AudibleApp>& idle,
                          const std::optional<std::string>& playing, int64_t limit);

    static float clamp(float gain);
    static float multiplier(float gain, bool isMuted);
    static bool needsTap(float gain, bool isMuted);
    static TapAction supervise(bool outputChanged, bool processesChanged, bool callbacksAdvancing,
                               bool hasSomewhereToWrite);
    static Form form(int64_t sourceCount, std::optional<int64_t> threshold);

    // Sound-server clients, desktop services and the program itself, which never get a row.
    static bool isSystemProcess(std::string_view appId);

    // The running ids that own a helper with id `helper`: the helper itself when it runs, then its
    // dotted parents, longest first.
    static std::vector<std::string> owningAppIds(std::string_view helper, const std::vector<std::string>& among);
    static std::optional<std::string> owningAppId(std::string_view helper, const std::vector<std::string>& among);

    // The owner among the process's own application, its ancestors (nearest first) and the
    // applications named by its id: a regular one first, in that order, else the first of any.
    template <class Candidate>
    static std::optional<Candidate> pickOwner(const std::optional<Candidate>& own,
                                              const std::vector<Candidate>& ancestors,
                                              const std::vector<Candidate>& named,
                                              const std::function<bool(const Candidate&)>& isRegular) {
        if (own && isRegular(*own)) return own;
        for (const auto& candidate : ancestors)
            if (isRegular(candidate)) return candidate;
        for (const auto& candidate : named)
            if (isRegular(candidate)) return candidate;
        if (own) return own;
        if (!ancestors.empty()) return ancestors.front();
        if (!named.empty()) return named.front();
        return std::nullopt;
    }
};

std::string_view toString(AppMix::Form form);
std::optional<AppMix::Form> parseMixForm(std::string_view text);

// The words shared between one hold's control side and the thread that reads its sound: the
// multiplier as the bits of a float, and what the last read looked like. Every access is a single
// relaxed atomic load, store or add.
class RenderState {
public:
    // One buffer of 32-bit float samples.
    struct Buffer {
        float* data = nullptr;
        uint32_t bytes = 0;
    };

    explicit RenderState(float multiplier);

    float multiplier() const;
    void setMultiplier(float multiplier);

    // One cycle: scales each input buffer into its output buffer, clipped to -1…1, zeroes what the
    // input does not fill, and notes the counts, sizes and peaks.
    void render(const std::vector<Buffer>& input, const std::vector<Buffer>& output);
    // One read of a held stream's sound as it plays (`count` samples, after the hold): its peak,
    // the stream's own peak before the hold, and one destination buffer while the stream has an
    // output to play into.
    void noteRead(const float* samples, size_t count, bool hasOutput);

    // "in=%.4f out=%.4f src=%d×%dB dst=%d×%dB calls=%llu".
    std::string shape() const;

    std::atomic<uint32_t> multiplierBits{0};
    std::atomic<uint64_t> callbacks{0};
    std::atomic<uint32_t> peakBits{0};
    std::atomic<uint32_t> inputPeakBits{0};
    std::atomic<uint32_t> sourceBuffers{0};
    std::atomic<uint32_t> destinationBuffers{0};
    std::atomic<uint32_t> sourceBytes{0};
    std::atomic<uint32_t> destinationBytes{0};

    float peak() const;
    float inputPeak() const;
};

}  // namespace corvane
