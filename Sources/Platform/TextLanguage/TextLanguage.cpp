/*
 * Lets a recogniser be passed around as a plain function and reduces language tags to their first
 * part.
 */
#include "TextLanguage.hpp"

#include <cctype>

namespace corvane {

std::function<std::vector<TextLanguage::Hypothesis>(std::string_view, const std::vector<std::string>&)>
TextLanguage::reader() const {
    // Captures only the pointer, so the recogniser has to outlive the returned function.
    return [this](std::string_view text, const std::vector<std::string>& among) { return hypotheses(text, among); };
}

std::string languageSubtag(std::string_view tag) {
    std::string out;
    for (char c : tag) {
        if (c == '-' || c == '_') break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace corvane
