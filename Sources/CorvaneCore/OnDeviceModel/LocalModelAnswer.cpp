#include "OnDeviceModel/LocalModelAnswer.hpp"

#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"

namespace corvane {

LocalModelAnswer localModelAnswer(int status, std::string_view body) {
    using Kind = LocalModelFailure::Kind;
    using Failure = LocalModelFailure;
    if (status == 400) {
        // llama.cpp and Ollama both name the context when a prompt does not fit it. The body is
        // searched as it came: writing out what was read of it would recurse as deep as it nests.
        if (body.find("context") != std::string_view::npos || body.find("n_ctx") != std::string_view::npos)
            return Failure{Kind::contextExceeded, "the prompt does not fit the local model's context"};
    }
    if (status == 429) return Failure{Kind::rateLimited, "the local model is busy"};
    if (status == 503) return Failure{Kind::loading, "the local model is still loading"};
    if (status != 200) return Failure{Kind::refused, "the local model answered " + std::to_string(status)};
    // Read with the depth limit of all outside JSON: a value nested deeper is no answer.
    const auto parsed = parseJson(body);
    const nlohmann::json answer = parsed ? *parsed : nlohmann::json();
    const nlohmann::json* message = nullptr;
    std::string finish;
    if (answer.is_object() && answer.contains("choices") && answer["choices"].is_array() &&
        !answer["choices"].empty()) {
        const auto& first = answer["choices"][0];
        if (first.is_object() && first.contains("message") && first["message"].is_object()) message = &first["message"];
        if (first.is_object() && first.contains("finish_reason") && first["finish_reason"].is_string())
            finish = first["finish_reason"].get<std::string>();
    }
    if (finish == "content_filter") return Failure{Kind::contentFilter, "the local model's filter stopped the answer"};
    if (message && message->contains("refusal") && (*message)["refusal"].is_string() &&
        !(*message)["refusal"].get<std::string>().empty())
        return Failure{Kind::declined, "the local model declined"};
    if (!message || !message->contains("content") || !(*message)["content"].is_string())
        return Failure{Kind::refused, "the local model's answer holds no text"};
    return (*message)["content"].get<std::string>();
}

}  // namespace corvane
