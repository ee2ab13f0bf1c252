#include "CorvaneApp/SpeechModels/SpeechModelFolder.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>

#include "Foundation/UniqueFd.hpp"
#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/SafetensorsHeader.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"
#include "Platform/Speech/Whisper/Files/WhisperConfig.hpp"
#include "Platform/Speech/Whisper/Files/WhisperTokenizer.hpp"

namespace corvane {

namespace {

SpeechModelFailure refused(const std::string& why) { return {SpeechModelProblem::notAModelFolder, why}; }

// The weights' header checked against the whole file, mapped for the read only.
std::optional<std::string> weightsProblem(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat facts {};
    if (!fd || ::fstat(fd.get(), &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size <= 0)
        return "model.safetensors does not read";
    const auto size = static_cast<size_t>(facts.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) return "model.safetensors cannot be mapped";
    std::optional<std::string> problem;
    try {
        auto tensors = readSafetensorsHeader(std::span<const std::byte>(static_cast<const std::byte*>(data), size));
        if (tensors.empty()) problem = "model.safetensors holds no tensors";
    } catch (const WhisperFileError& error) {
        problem = error.what();
    }
    ::munmap(data, size);
    return problem;
}

}  // namespace

std::optional<SpeechModelFailure> checkModelFolder(const std::filesystem::path& folder) {
    if (auto failure = SpeechModelInstall::checkChosenFolder(folder)) return failure;
    try {
        // Capped and refused unless regular before any read: a huge or endless file in their place
        // would otherwise be read whole into the program itself.
        const std::string config = readModelTextFile(folder / "config.json");
        const std::string generation = readModelTextFile(folder / "generation_config.json");
        const WhisperConfig network = parseWhisperConfig(config);
        parseWhisperGenerationConfig(generation, network);
        WhisperTokenizer::load(folder);
    } catch (const WhisperFileError& error) {
        return refused(error.what());
    }
    if (auto problem = weightsProblem(folder / "model.safetensors")) return refused(*problem);
    return std::nullopt;
}

}  // namespace corvane
