#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class DefaultsStore;

// The speaker-voices model that tells the other side's voices apart: which six files make it up,
// where they lie, and the three questions asked about it (present with their sizes, wanted by the
// person, the right bytes). Where the files come from and what their digests are is configured at
// install; without digests no file is ever taken for the model.
class CallVoiceModel {
public:
    struct File {
        std::string path;  // relative to the model folder, '/' between folders
        int64_t size = 0;
        std::string sha256;  // 64 lowercase hexadecimal digits; empty while no digest is configured
        bool operator==(const File&) const = default;
    };

    static constexpr std::string_view kPreset = "c128-split-w8a8";
    static constexpr std::string_view kSwitchKey = "meetings.voices.enabled";

    CallVoiceModel() = delete;

    // Models/voices in the application's data folder, read afresh on every use.
    static std::filesystem::path folder();
    // The six files in the order every check walks them, with the published digests.
    static std::vector<File> files();
    // The six files with `digests` (table order) in place of the published ones.
    static std::vector<File> files(const std::optional<std::array<std::string, 6>>& digests);

    // Six digests of 64 hexadecimal digits separated by commas, semicolons or white space, in table
    // order; nothing for any other text. Upper-case digits are taken as lower case.
    static std::optional<std::array<std::string, 6>> parseDigests(std::string_view text);
    // The digests the installed information names, set once at launch; none until then.
    static void publishDigests(std::optional<std::array<std::string, 6>> digests);
    static std::optional<std::array<std::string, 6>> publishedDigests();

    // Every file there with its exact size; nothing is read.
    static bool isInstalled();
    static bool isInstalled(const std::filesystem::path& folder, const std::vector<File>& files);
    // The item's size when it is a file whose size can be read.
    static std::optional<int64_t> size(const std::filesystem::path& path);

    // `meetings.voices.enabled` when it holds a Boolean, otherwise on.
    static bool isSwitchedOn(const DefaultsStore& settings);

    // The folder of the trained speaker encoder the person chose (`meetings.voices.encoderFolder`
    // when it holds a path), else Models/voice-encoder in the application's data folder.
    static constexpr std::string_view kEncoderFolderKey = "meetings.voices.encoderFolder";
    static std::optional<std::filesystem::path> chosenEncoderFolder(const DefaultsStore& settings);
    static std::filesystem::path encoderFolder(const DefaultsStore& settings);
    // Why `folder` holds no speaker encoder the listener can load, in a sentence; none when it
    // does. Reads the weights (about 6 MB).
    static std::optional<std::string> encoderRefusal(const std::filesystem::path& folder);

    // Whether every file is there and its digest is the listed one (a missing digest never
    // matches). Reads up to 102 MB: never call it on the main thread. The answer of the first
    // completed check is kept for the process.
    static bool verified();
    // After a download installed files it has already checked.
    static void markVerified();

    // The SHA-256 of the whole file in lowercase hex; none when it cannot be read.
    static std::optional<std::string> sha256(const std::filesystem::path& path);
    // Every file matches its size and digest, walked in order, stopping at the first that does not.
    static bool matches(const std::filesystem::path& folder, const std::vector<File>& files);

    // The once-per-process answer of verified(), as its own object so that its rule can be checked.
    class VerifiedOnce {
    public:
        // The kept answer, or the answer of `check` which is then kept.
        template <class Check>
        bool answer(Check check) {
            if (auto kept = result()) return *kept;
            // Two first calls may both check; both keep the same answer.
            bool fresh = check();
            std::lock_guard lock(mutex_);
            if (!result_) result_ = fresh;
            return *result_;
        }
        std::optional<bool> result() const {
            std::lock_guard lock(mutex_);
            return result_;
        }
        void set(bool value) {
            std::lock_guard lock(mutex_);
            result_ = value;
        }

    private:
        mutable std::mutex mutex_;
        std::optional<bool> result_;
    };
    static VerifiedOnce& verifiedOnce();
};

}  // namespace corvane
