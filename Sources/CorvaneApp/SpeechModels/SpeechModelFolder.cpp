/*
 * Runs two checks on a folder in turn, the one for any chosen folder and then the Whisper one, and
 * returns the first failure, or none when both pass.
 */
#include "CorvaneApp/SpeechModels/SpeechModelFolder.hpp"

#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"

namespace corvane {

namespace {

SpeechModelFailure refused(const std::string& why) { return {SpeechModelProblem::notAModelFolder, why}; }

}  // namespace

std::optional<SpeechModelFailure> checkModelFolder(const std::filesystem::path& folder) {
    if (auto failure = SpeechModelInstall::checkChosenFolder(folder)) return failure;
    if (auto problem = whisperFolderProblem(folder)) return refused(*problem);
    return std::nullopt;
}

}  // namespace corvane
