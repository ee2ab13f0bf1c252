/*
 * Runs a Python script with the encoder's folder as its argument, waits up to ten minutes, and
 * turns a failing exit status into the text that makes the result false.
 */
#include "Support/VoiceEncoderFile.hpp"

#include "Support/ChildProcess.hpp"

namespace corvane::test {

VoiceEncoderFolder voiceEncoderFolder() {
    VoiceEncoderFolder found;
    found.folder = std::filesystem::path(CORVANE_PIPER_FOLDER) / "models" / "voice-encoder";
    const ChildRun run = ChildProcess::run(CORVANE_TOOLS_PYTHON, {CORVANE_FETCH_VOICE_ENCODER, found.folder.string()},
                                           {}, std::chrono::minutes(10));
    if (run.exitStatus != 0) found.why = run.timedOut ? "making the speaker encoder took over ten minutes" : run.err;
    return found;
}

}  // namespace corvane::test
