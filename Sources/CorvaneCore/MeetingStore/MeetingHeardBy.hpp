#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane {

// Which speech engine heard a call, with which model, and, when the model chosen could not be read
// (or stopped working) and another engine heard instead, which model that was and why: the
// `heardBy` object of meeting.json.
struct MeetingHeardBy {
    static constexpr const char* whisper = "Whisper";
    static constexpr const char* pocketSphinx = "PocketSphinx";

    struct FallBack {
        std::string engine;
        std::optional<std::string> model;
        std::string reason;
        bool operator==(const FallBack&) const = default;
    };

    std::string engine;                // "Whisper", "PocketSphinx"
    std::optional<std::string> model;  // the model's folder name
    std::optional<FallBack> fallBack;

    nlohmann::json toJson() const;
    // Throws JsonTypeError for a missing or mistyped `engine`, a mistyped model, or a fall-back
    // without its engine or reason.
    static MeetingHeardBy fromJson(const nlohmann::json& object);

    // "PocketSphinx", "Whisper (openai--whisper-tiny)"; and the fall-back's chosen one.
    std::string name() const;
    std::optional<std::string> chosenName() const;
    // The line under a file's date line, in English as files keep their texts: "Heard with
    // Whisper (tiny)." or "Heard with PocketSphinx: the chosen speech model, Whisper (tiny), could
    // not be read (reason)."
    std::string fileLine() const;
    // What the person is told of a fall-back, translated; none without one.
    std::optional<std::string> fallBackSentence() const;

    bool operator==(const MeetingHeardBy&) const = default;
};

}  // namespace corvane
