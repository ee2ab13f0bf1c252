#pragma once

#include <string>
#include <string_view>

// The program's own Markdown (notes pages, transcript copies) as a small HTML page, so a copy keeps
// its formatting in rich-text editors; and plain text escaped for inclusion in that Markdown.
namespace corvane::MarkdownCopy {

// A complete HTML document around `html(markdown)`.
std::string htmlPage(std::string_view markdown);

// The HTML body fragment: headings, rules, bullet items with optional boxes, paragraphs, and
// inline bold, italics and code.
std::string html(std::string_view markdown);

// Plain text to Markdown that shows the same characters.
std::string escaped(std::string_view text);

}  // namespace corvane::MarkdownCopy
