#include "Meetings/CloudNotes.hpp"

#include <string_view>

#include "Text/Text.hpp"

namespace corvane {

std::optional<std::string> CloudNotes::maker(const std::optional<std::string>& model) {
    if (!model) return "Google's Gemini";
    std::string name = *model;
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto begins = [&](std::string_view lead) { return std::string_view(name).starts_with(lead); };
    if (begins("openai/") || begins("gpt")) return "OpenAI's GPT";
    if (begins("google/") || begins("gemini")) return "Google's Gemini";
    return std::nullopt;
}

}  // namespace corvane
