#include "CallDetection/NeverACall.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace corvane {

namespace {

constexpr std::array<std::string_view, 46> kEntries = {
    // Linux desktop-entry ids and program names.
    "corvane",
    "com.obsproject.Studio",
    "obs",
    "audacity",
    "cockos-reaper",
    "bitwig-studio",
    "talon",
    // Audio routers hold the microphone and play for as long as they run: a permanent false call.
    "com.github.wwmm.easyeffects",
    "com.github.wwmm.pulseeffects",
    // The same kinds of application under the identifiers other systems give them.
    "com.corvane",
    "com.tessivar.app",
    "com.apple.corespeechd",
    "com.apple.CoreSpeech",
    "com.apple.assistantd",
    "com.apple.Siri",
    "com.apple.SpeechRecognitionCore",
    "com.apple.speech",
    "com.superduper.superwhisper",
    "com.goodsnooze.MacWhisper",
    "com.electron.wispr-flow",
    "com.prakashjoshipax.VoiceInk",
    "com.talonvoice.Talon",
    "com.openai.chat",
    "com.anthropic.claudefordesktop",
    "ai.perplexity.mac",
    "com.apple.QuickTimePlayerX",
    "com.apple.screencaptureui",
    "pl.maketheweb.cleanshotx",
    "com.loom.desktop",
    "com.obsproject.obs-studio",
    "com.timpler.screenstudio",
    "com.wulkano.kap",
    "net.telestream.screenflow10",
    "com.techsmith",
    "com.apple.garageband10",
    "com.apple.logic10",
    "com.apple.mainstage3",
    "com.ableton.live",
    "com.cockos.reaper",
    "org.audacityteam.audacity",
    "com.image-line.flstudio",
    "com.avid.ProTools",
    "com.bitwig.BitwigStudio",
    "com.steinberg",
    "com.rogueamoeba",
    "com.apple.VoiceMemos",
};

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// Built once; a function-local static is initialised exactly once even under concurrent calls.
const std::vector<std::string>& loweredEntries() {
    static const std::vector<std::string> entries = [] {
        std::vector<std::string> out;
        out.reserve(kEntries.size());
        for (const auto entry : kEntries) out.push_back(lowered(entry));
        return out;
    }();
    return entries;
}

}  // namespace

bool NeverACall::matches(std::string_view appId) {
    const std::string id = lowered(appId);
    for (const auto& entry : loweredEntries()) {
        if (id == entry) return true;
        if (id.size() > entry.size() && id.compare(0, entry.size(), entry) == 0 && id[entry.size()] == '.') return true;
    }
    return false;
}

}  // namespace corvane
