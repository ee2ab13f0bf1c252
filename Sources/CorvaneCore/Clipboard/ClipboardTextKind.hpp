#pragma once

#include <string_view>

namespace corvane {

// What a copied text reads as: a single address, a command line or piece of program text, or
// anything else.
enum class ClipboardTextKind { link, code, prose };

// The kind of `text` once trimmed of white space and line breaks; an empty text is prose.
ClipboardTextKind clipboardTextKindOf(std::string_view text);

std::string_view toString(ClipboardTextKind kind);

}  // namespace corvane
