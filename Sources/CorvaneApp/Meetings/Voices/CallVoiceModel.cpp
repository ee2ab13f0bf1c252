#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"

#include <cctype>
#include <fstream>
#include <memory>
#include <system_error>

#include "CallWatch/VoiceModelDigests.hpp"
#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/VoiceEncoderModel.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Sha256.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

struct Row {
    const char* path;
    int64_t size;
};

constexpr std::array<Row, 6> kRows{{
    {"Nemotron3Diarizer_c128_split_w8a8.mlmodelc/weights/weight.bin", 99249792},
    {"Nemotron3Diarizer_c128_split_w8a8.mlmodelc/model.mil", 759134},
    {"Nemotron3Diarizer_c128_split_w8a8.mlmodelc/coremldata.bin", 605},
    {"Nemotron3Diarizer_c128_split_w8a8.mlmodelc/analytics/coremldata.bin", 243},
    {"learnable_sil_emb.bin", 2048},
    {"pre_encode_proj_t.bin", 2097152},
}};

std::mutex& publishedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::array<std::string, 6>>& published() {
    static std::optional<std::array<std::string, 6>> digests;
    return digests;
}

}  // namespace

std::filesystem::path CallVoiceModel::folder() { return locations::applicationSupport() / "Models" / "voices"; }

std::vector<CallVoiceModel::File> CallVoiceModel::files() { return files(publishedDigests()); }

std::vector<CallVoiceModel::File> CallVoiceModel::files(const std::optional<std::array<std::string, 6>>& digests) {
    std::vector<File> list;
    list.reserve(kRows.size());
    for (size_t i = 0; i < kRows.size(); ++i)
        list.push_back(File{kRows[i].path, kRows[i].size, digests ? (*digests)[i] : std::string()});
    return list;
}

std::optional<std::array<std::string, 6>> CallVoiceModel::parseDigests(std::string_view text) {
    return VoiceModelDigests::parse(text);
}

void CallVoiceModel::publishDigests(std::optional<std::array<std::string, 6>> digests) {
    std::lock_guard lock(publishedMutex());
    published() = std::move(digests);
}

std::optional<std::array<std::string, 6>> CallVoiceModel::publishedDigests() {
    std::lock_guard lock(publishedMutex());
    return published();
}

std::optional<int64_t> CallVoiceModel::size(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    auto bytes = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return static_cast<int64_t>(bytes);
}

bool CallVoiceModel::isInstalled() { return isInstalled(folder(), files()); }

bool CallVoiceModel::isInstalled(const std::filesystem::path& folder, const std::vector<File>& files) {
    for (const auto& file : files)
        if (size(folder / file.path) != file.size) return false;
    return true;
}

bool CallVoiceModel::isSwitchedOn(const DefaultsStore& settings) {
    auto value = settings.value(kSwitchKey);
    if (value && value->is_boolean()) return value->get<bool>();
    return true;
}

std::optional<std::filesystem::path> CallVoiceModel::chosenEncoderFolder(const DefaultsStore& settings) {
    auto value = settings.value(kEncoderFolderKey);
    if (!value || !value->is_string() || value->get<std::string>().empty()) return std::nullopt;
    return std::filesystem::path(value->get<std::string>());
}

std::filesystem::path CallVoiceModel::encoderFolder(const DefaultsStore& settings) {
    if (auto chosen = chosenEncoderFolder(settings)) return *chosen;
    return locations::applicationSupport() / "Models" / "voice-encoder";
}

std::optional<std::string> CallVoiceModel::encoderRefusal(const std::filesystem::path& folder) {
    try {
        VoiceEncoderModel::load(folder);
        return std::nullopt;
    } catch (const DiarizerError& error) {
        return error.message();
    }
}

std::optional<std::string> CallVoiceModel::sha256(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 digest;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize got = in.gcount();
        if (got > 0) digest.update(buffer.data(), static_cast<size_t>(got));
    }
    if (in.bad()) return std::nullopt;
    return digest.finishHex();
}

bool CallVoiceModel::matches(const std::filesystem::path& folder, const std::vector<File>& files) {
    for (const auto& file : files) {
        if (file.sha256.size() != 64) return false;
        if (size(folder / file.path) != file.size) return false;
        if (sha256(folder / file.path) != file.sha256) return false;
    }
    return true;
}

CallVoiceModel::VerifiedOnce& CallVoiceModel::verifiedOnce() {
    static VerifiedOnce once;
    return once;
}

bool CallVoiceModel::verified() {
    return verifiedOnce().answer([] { return matches(folder(), files()); });
}

void CallVoiceModel::markVerified() { verifiedOnce().set(true); }

}  // namespace corvane
