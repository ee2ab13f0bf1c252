/*
 * Turns lines of text into audio files by running a piper script in a child Python process.
 * speakWithPiper() checks the voice's name, fetches the model and its JSON file, hands over the
 * lines as the child's input and reads the file paths from its output. Each failing step returns
 * at once with its reason in why.
 */
#include "Support/PiperSpeech.hpp"

#include <sstream>

#include "Support/ChildProcess.hpp"
#include "Support/HubModel.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

namespace {

// "en_US-john-medium" lies in the hub's repository at "en/en_US/john/medium/".
std::string voiceFolder(const std::string& voice) {
    // In "en_US-john-medium" the dashes are at 5 and 10, which cuts out en_US, john and medium.
    const std::size_t first = voice.find('-');
    const std::size_t second = first == std::string::npos ? first : voice.find('-', first + 1);
    // A missing underscore is refused too: find() then gives npos, which is greater than any
    // position.
    if (second == std::string::npos || voice.find('_') > first) return {};
    const std::string locale = voice.substr(0, first);
    return locale.substr(0, locale.find('_')) + "/" + locale + "/" + voice.substr(first + 1, second - first - 1) + "/" +
           voice.substr(second + 1) + "/";
}

}  // namespace

PiperSpeech speakWithPiper(const std::string& voice, const std::vector<std::string>& lines) {
    PiperSpeech speech;
    const std::string inRepository = voiceFolder(voice);
    if (inRepository.empty()) {
        speech.why = "\"" + voice + "\" is not a piper voice's name";
        return speech;
    }
    const std::string model = inRepository + voice + ".onnx";
    const std::filesystem::path folder = CORVANE_PIPER_FOLDER;
    const HubModel voiceFiles =
        fetchHubModel("rhasspy/piper-voices", {model, model + ".json"}, folder / "models" / "rhasspy/piper-voices");
    if (!voiceFiles) {
        speech.why = voiceFiles.why;
        return speech;
    }
    std::string input;
    for (const std::string& line : lines) {
        // The input holds one text per line, so a break inside a text would turn it into two and
        // upset the count below.
        if (line.find('\n') != std::string::npos) {
            speech.why = "a line to speak holds a line break";
            return speech;
        }
        input += line + "\n";
    }
    ChildOptions options;
    options.input = input;
    const ChildRun run = ChildProcess::run(
        CORVANE_TOOLS_PYTHON,
        {CORVANE_SPEAK_PIPER, voiceFiles.file(model).string(), (folder / "piper-speech" / voice).string()}, options,
        std::chrono::minutes(10));
    if (run.exitStatus != 0) {
        speech.why = run.timedOut ? "piper took over ten minutes" : "piper could not speak: " + run.err;
        return speech;
    }
    std::istringstream out(run.out);
    for (std::string path; std::getline(out, path);)
        if (!path.empty()) speech.files.emplace_back(path);
    // Files belong to lines by position, so a list of the wrong length is dropped whole: a gap
    // could not be told from its place.
    if (speech.files.size() != lines.size()) {
        speech.why =
            "piper spoke " + std::to_string(speech.files.size()) + " of " + std::to_string(lines.size()) + " lines";
        speech.files.clear();
    }
    return speech;
}

}  // namespace corvane::test
