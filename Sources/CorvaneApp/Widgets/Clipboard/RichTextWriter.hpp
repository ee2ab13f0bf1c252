#pragma once

#include <optional>
#include <string>

class QTextDocument;

namespace corvane {

// A document as RTF: paragraphs, headings, bold, italic, code, links and lists; every character
// outside ASCII as \uN. None for a document with no text at all.
std::optional<std::string> richTextOf(const QTextDocument& document);

}  // namespace corvane
