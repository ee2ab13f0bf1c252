#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>

namespace corvane {

// How the model is asked to sample: greedy (the likeliest token) or among the `topK` likeliest at
// a temperature with a fixed seed; the answer's length is capped in tokens.
struct GenerationOptions {
    std::optional<double> temperature;
    int topK = 1;
    std::optional<int> seed;
    int maxTokens = 1000;
    bool operator==(const GenerationOptions&) const = default;
};

// What a model call can fail with; the writers word each case the same way.
struct ModelError {
    enum class Case {
        exceededContextWindowSize,
        assetsUnavailable,
        guardrailViolation,
        unsupportedLanguageOrLocale,
        decodingFailure,
        rateLimited,
        refusal,
        otherGeneration,
        // Not a generation error: the run was stopped, or something outside the model went wrong.
        notGeneration,
    };
    Case error = Case::otherGeneration;
    std::string detail;
    // The server is not answering at all (gone after every wait, or silent from the start): asking
    // it again within this run only waits longer.
    bool notAnswering = false;
    // The answer came but ran past the most that is read of one.
    bool tooLarge = false;
    bool operator==(const ModelError&) const = default;
};

// One call to the model with nothing carried over from another: instructions, prompt, options and,
// for a guided call, the record's schema, which the answer must fill.
struct NotesModelRequest {
    std::string instructions;
    std::string prompt;
    GenerationOptions options;
    std::optional<std::string> schemaName;
    std::optional<nlohmann::ordered_json> schema;
    bool operator==(const NotesModelRequest&) const = default;
};

using NotesModelReply = std::variant<std::string, ModelError>;

// The model the notes writer talks to. `respond` blocks the calling thread (the writer's own, never
// the main thread) until the answer or a failure is there.
class NotesModel {
public:
    virtual ~NotesModel() = default;
    virtual NotesModelReply respond(const NotesModelRequest& request) = 0;
};

}  // namespace corvane
