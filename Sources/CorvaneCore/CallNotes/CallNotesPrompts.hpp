#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CallNotes/MeetingLedger.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/NumberedTranscript.hpp"

namespace corvane {

// Every text that asks a model to write a call's notes: the fixed instructions and the prompts
// built from a transcript, the people of the call and the person's jots. Transcripts always sit
// between "TRANSCRIPT START" and "TRANSCRIPT END", and every instruction text says they are data.
struct CallNotesPrompts {
    struct OtherSide {
        std::string one;
        std::string several;
        bool operator==(const OtherSide&) const = default;
    };

    static constexpr size_t cloudJotLimit = 4000;
    static constexpr double jotReach = 60;
    static constexpr size_t partJotLimit = 800;

    static const std::string& factsInstructions();
    static const std::string& wrapUpInstructions();
    static const std::string& cloudTopicsInstructions();
    // How the other side is called, by the English name of the notes' language.
    static const std::map<std::string, OtherSide>& otherSide();
    static const std::vector<std::string>& otherPersonWords();

    // " Write them in Spanish." or "".
    static std::string inLanguage(const std::optional<std::string>& language);
    // The line saying what to call the other side, when the people leave it unnamed.
    static std::optional<std::string> them(const MeetingPeople& people, const std::optional<std::string>& language);
    static std::string jotLines(const std::vector<MeetingJot>& jots, size_t limit);
    // One list of jots per chunk: each jot goes to every chunk within reach, else to the nearest.
    static std::vector<std::vector<MeetingJot>> jots(const std::vector<MeetingJot>& jots,
                                                     const std::vector<TranscriptChunk>& chunks);
    static std::string length(const MeetingRecord& record, const std::string& kind);
    static std::string facts(const TranscriptChunk& chunk, int64_t part, int64_t total,
                             const std::optional<std::string>& language, const MeetingPeople& people,
                             const std::vector<MeetingJot>& jots);
    static std::string wrapUp(const MeetingLedger::FactList& facts, const std::optional<std::string>& language,
                              bool inPerson, const std::vector<std::string>& invited);
    static std::string cloud(const MeetingRecord& record, const std::optional<std::string>& language);
};

}  // namespace corvane
