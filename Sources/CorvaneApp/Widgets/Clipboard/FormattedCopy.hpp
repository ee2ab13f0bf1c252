#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Markdown made ready for rich-text editors: the whole HTML page, and the same content as RTF
// (none when it could not be made).
struct FormattedCopy {
    std::string html;
    std::optional<std::string> rtf;

    bool operator==(const FormattedCopy&) const = default;

    // Never fails: at worst `rtf` is none. The RTF gets a line break after each list, which the
    // HTML does not need.
    static FormattedCopy fromMarkdown(std::string_view markdown);
};

}  // namespace corvane
