/*
 * Builds the sound a test call is made of and scores how much of it was recognised. make() has
 * speak() run flite and sox for one sentence at a time, then lays the sentences out in two sample
 * buffers, one per side of the call, which advance together so that one side is silent while the
 * other speaks. Positions in those buffers become the turn borders, saved as JSON beside the sound
 * and read back on a later run. wordsOf() and shareInOrder() then compare expected and heard text
 * as word lists.
 */
#include "CallSpeech.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Support/ChildProcess.hpp"
#include "Support/PlanningScript.hpp"
#include "Support/WavFile.hpp"

namespace corvane::test {

namespace fs = std::filesystem;

namespace {

// The "16000" given to sox in speak() has to stay equal to this, or the borders in seconds no
// longer fit the samples.
constexpr int kRate = 16000;

// The far side: the planning call's two people taking turns, rms first.
const auto& kFarTurns = corvane::test::planning::kTurns;
// The person, in the gaps between the turns; the fourth is spoken while muted.
const std::vector<std::string> kNearTurns = {
    "Morning, I am here.",  "That is great news.",   "Sounds good to me.", "This part is private.",
    "Friday works for me.", "I can help with that.", "Thank you all.",
};
const std::string kDictation = "Please send me the meeting notes tomorrow morning";
const std::string kRadio =
    "And now the weather forecast for the coast: strong winds from the north with heavy rain in the afternoon.";

struct Sound {
    std::vector<int16_t> samples;
    double seconds() const { return double(samples.size()) / kRate; }
};

bool readWav(const fs::path& path, Sound& sound) {
    // sox writes a plain 44-byte header for 16-bit PCM; the reader finds the data chunk to be safe.
    const auto wav = test::readWavFile(path);
    if (!wav || !wav->hasData) return false;
    sound.samples = wav->integers();
    return true;
}

void writeWav(const fs::path& path, const Sound& sound) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto data = uint32_t(sound.samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 44 of header count as 36: one second of
    // sound, 32000 bytes, gives 32036.
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data);
    out.write(reinterpret_cast<const char*>(sound.samples.data()), data);
}

// One sentence in one voice, 16 kHz mono 16-bit.
bool speak(const fs::path& folder, const std::string& name, const std::string& voice, const std::string& text,
           Sound& sound, std::string& why) {
    const fs::path raw = folder / (name + ".raw.wav");
    const fs::path wav = folder / (name + ".wav");
    const auto flite = ChildProcess::run("flite", {"-voice", voice, "-t", text, "-o", raw.string()});
    if (flite.exitStatus != 0) {
        why = "flite (" + voice + ") failed: " + flite.err;
        return false;
    }
    // Brings every voice to one rate, one channel and a peak of -3 dB, so that sentences of
    // different voices can be joined sample to sample.
    const auto sox =
        ChildProcess::run("sox", {raw.string(), "-r", "16000", "-c", "1", "-b", "16", wav.string(), "norm", "-3"});
    if (sox.exitStatus != 0) {
        why = "sox failed: " + sox.err;
        return false;
    }
    // Only flite's raw output goes; the converted part stays, since the call test plays
    // parts/near0.wav and its like by name.
    fs::remove(raw);
    if (!readWav(wav, sound)) {
        why = "sox wrote no samples into " + wav.string();
        return false;
    }
    return true;
}

void append(Sound& to, const Sound& from) {
    to.samples.insert(to.samples.end(), from.samples.begin(), from.samples.end());
}
// Cuts to whole samples (1.5 s is 24000). The seconds must not be negative, as they are converted
// to an unsigned size.
void silence(Sound& to, double seconds) { to.samples.insert(to.samples.end(), std::size_t(seconds * kRate), 0); }

nlohmann::json turnsJson(const std::vector<CallSpeech::Turn>& turns) {
    auto list = nlohmann::json::array();
    for (const auto& t : turns)
        list.push_back({{"start", t.start}, {"end", t.end}, {"voice", t.voice}, {"text", t.text}});
    return list;
}

// A missing key or a value of the wrong type throws, which make() catches and answers by speaking
// everything anew.
std::vector<CallSpeech::Turn> turnsFrom(const nlohmann::json& list) {
    std::vector<CallSpeech::Turn> turns;
    for (const auto& t : list) turns.push_back({t.at("start"), t.at("end"), t.at("voice"), t.at("text")});
    return turns;
}

}  // namespace

std::optional<CallSpeech> CallSpeech::make(const fs::path& folder, std::string& why) {
    CallSpeech speech;
    speech.far = folder / "far.wav";
    speech.near = folder / "near.wav";
    speech.dictation = folder / "dictation.wav";
    speech.radio = folder / "radio.wav";
    speech.dictationText = kDictation;
    speech.radioText = kRadio;
    const fs::path borders = folder / "turns.json";
    if (fs::exists(borders)) {
        try {
            const auto saved = nlohmann::json::parse(std::ifstream(borders));
            speech.farTurns = turnsFrom(saved.at("far"));
            speech.nearTurns = turnsFrom(saved.at("near"));
            speech.length = saved.at("length");
            // Reuse rests on the number of far turns and the presence of the four sound files; the
            // wording of the sentences is not compared.
            if (speech.farTurns.size() == kFarTurns.size() && fs::exists(speech.far) && fs::exists(speech.near) &&
                fs::exists(speech.dictation) && fs::exists(speech.radio))
                return speech;
        } catch (const std::exception&) {
        }
        // The try block may have filled these before it gave up, and the loop below appends to
        // them.
        speech.farTurns.clear();
        speech.nearTurns.clear();
    }
    fs::create_directories(folder);
    const fs::path parts = folder / "parts";
    fs::create_directories(parts);
    // The far side talks, leaves 1.5 s, the person answers, 1.5 s again, the far side goes on.
    constexpr double gap = 1.5;
    Sound far, near;
    silence(far, 1.0);
    silence(near, 1.0);
    for (std::size_t i = 0; i < kFarTurns.size(); ++i) {
        Sound turn;
        if (!speak(parts, "far" + std::to_string(i), kFarTurns[i].first, kFarTurns[i].second, turn, why))
            return std::nullopt;
        speech.farTurns.push_back(
            {far.seconds(), far.seconds() + turn.seconds(), kFarTurns[i].first, kFarTurns[i].second});
        append(far, turn);
        silence(near, turn.seconds());
        // The last far turn gets no answer, so kNearTurns needs an entry for each far turn but the
        // last.
        if (i + 1 == kFarTurns.size()) break;
        Sound answer;
        if (!speak(parts, "near" + std::to_string(i), "slt", kNearTurns[i], answer, why)) return std::nullopt;
        silence(near, gap);
        speech.nearTurns.push_back({near.seconds(), near.seconds() + answer.seconds(), "slt", kNearTurns[i]});
        append(near, answer);
        silence(near, gap);
        // Matches what near just gained: gap, answer, gap. With a first turn of 3 s and an answer
        // of 2 s, the turn runs from 1.0 to 4.0, the answer from 5.5 to 7.5, and the next turn
        // starts at 9.0.
        silence(far, 2 * gap + answer.seconds());
    }
    silence(far, 1.0);
    // The difference rather than a plain second, as it also makes up for samples lost when
    // silence() cut to whole ones.
    silence(near, far.seconds() - near.seconds());
    writeWav(speech.far, far);
    writeWav(speech.near, near);
    speech.length = far.seconds();
    // Filled only because speak() asks for it: the files themselves, dictation.wav and radio.wav,
    // are written by sox straight into the folder.
    Sound once;
    if (!speak(folder, "dictation", "slt", kDictation, once, why)) return std::nullopt;
    if (!speak(folder, "radio", "kal16", kRadio, once, why)) return std::nullopt;
    // Written after all the sound, so a first run that fails midway leaves no borders and the next
    // one starts over.
    std::ofstream(borders) << nlohmann::json{
        {"far", turnsJson(speech.farTurns)},
        {"near", turnsJson(speech.nearTurns)},
        {"length", speech.length}}.dump(2);
    return speech;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // std::isalnum and std::tolower are undefined for negative values, which bytes of UTF-8
        // text can be as plain char.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '\'') {
            word += char(std::tolower(u));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Words heard in addition cost nothing, while missing or misplaced ones do: "sounds good to me"
// heard as "sounds to be me" keeps three of four words, 0.75.
double shareInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& heard) {
    if (expected.empty()) return 1.0;
    // Two rows of the table are enough, as each expected word needs only the row before it.
    // Element 0 stands for nothing heard and stays 0 in both.
    std::vector<std::size_t> row(heard.size() + 1, 0), next(heard.size() + 1, 0);
    for (const auto& word : expected) {
        for (std::size_t j = 0; j < heard.size(); ++j)
            next[j + 1] = word == heard[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
        // The finished row becomes the previous one; the old values left in next are overwritten
        // from the left before they are read.
        std::swap(row, next);
    }
    return double(row.back()) / double(expected.size());
}

}  // namespace corvane::test
