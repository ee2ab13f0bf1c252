#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>
#include <string_view>

#include "CardMarkup/InlineMarkdown.hpp"

namespace corvane::InlineMarkdown {

// A short agent text with its inline Markdown applied: the characters without the syntax, and the
// formats of its runs. Code runs take the monospaced font, medium, half a point smaller than the
// caller's size (scaled), in the code colour; link runs take the running colour without underline
// and keep their target as the anchor. Emphasis and strong only set italic and bold, so the
// caller's font and colour show through. Never rich text or HTML.
struct Rendered {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};

// Through a memo of the last 256 distinct (text, size, text scale) keys, oldest out first. Main
// thread only. A text that is not UTF-8 comes back as it is, without formats.
Rendered render(std::string_view raw, double size);

// Whether the island opens a link target: http and https only.
bool opensLink(std::string_view target);

}  // namespace corvane::InlineMarkdown
