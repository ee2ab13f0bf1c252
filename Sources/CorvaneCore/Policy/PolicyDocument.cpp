/*
 * Edits a policy file's text line by line. Each operation parses the given rule, splits the text,
 * finds the list's header and body, and compares items by canonical text, so different spellings
 * of one rule count as the same. insert and remove then change the lines and join them back into
 * text_; on any false return text_ is left alone. Nothing is cached between calls, so the text is
 * the only state.
 */
#include "Policy/PolicyDocument.hpp"

#include <optional>
#include <vector>

#include "Policy/PolicyText.hpp"

namespace corvane {

namespace {

// Gives one line more than there are line feeds, so the result is never empty: "a\n" gives "a" and
// "", and an empty text gives one empty line. insert relies on this when it looks at the last
// line.
std::vector<std::string> splitAtLineFeeds(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The exact inverse of splitAtLineFeeds: feeds go only between lines, so a final one comes back
// from the empty last line.
std::string joinedWithLineFeeds(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text.push_back('\n');
        text += lines[i];
    }
    return text;
}

bool beginsIndented(std::string_view line) { return !line.empty() && (line.front() == ' ' || line.front() == '\t'); }

// The first unindented line that, without its comment and trimmed, is exactly "allow:" or "deny:".
std::optional<size_t> headerIndex(const std::vector<std::string>& lines, PolicyRuleKind kind) {
    const std::string header = std::string(toString(kind)) + ":";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (beginsIndented(lines[i])) continue;
        if (policytext::trimmedSpacesAndTabs(policytext::strippedComment(lines[i])) == header) return i;
    }
    return std::nullopt;
}

// The lines after the header up to the first line that still has content without its comment and
// does not begin with a space; [first, end).
struct Range {
    size_t first = 0;
    size_t end = 0;
    bool empty() const { return first >= end; }
};

std::optional<Range> bodyRange(const std::vector<std::string>& lines, PolicyRuleKind kind) {
    auto header = headerIndex(lines, kind);
    if (!header) return std::nullopt;
    // Starts empty just below the header: a header at index 3 followed by two items ends as [4,
    // 6).
    Range range{*header + 1, *header + 1};
    while (range.end < lines.size()) {
        const std::string_view stripped = policytext::strippedComment(lines[range.end]);
        const bool hasContent = !policytext::trimmedSpacesAndTabs(stripped).empty();
        // Blank and comment-only lines have no content and so never end the body, even unindented
        // ones. Testing hasContent first also keeps front() off an empty view.
        if (hasContent && stripped.front() != ' ') break;
        ++range.end;
    }
    return range;
}

// The canonical text of the rule an item line holds, or nullopt for a line that is no item or
// whose rule does not parse.
std::optional<std::string> itemCanonicalText(std::string_view line) {
    const std::string_view stripped = policytext::strippedComment(line);
    if (stripped.empty() || stripped.front() != ' ') return std::nullopt;
    const std::string_view content = policytext::trimmedSpacesAndTabs(stripped);
    if (content.substr(0, 2) != "- ") return std::nullopt;
    // Unquoting comes after the comment and the outer blanks are gone, so that the quotes stand at
    // the ends of the text.
    auto rule = PolicyRule::tryParsing(policytext::unquoted(policytext::trimmedSpacesAndTabs(content.substr(2))));
    if (!rule) return std::nullopt;
    return rule->canonicalText();
}

std::optional<size_t> itemIndex(const std::vector<std::string>& lines, PolicyRuleKind kind,
                                const std::string& canonical) {
    auto range = bodyRange(lines, kind);
    if (!range || range->empty()) return std::nullopt;
    // An empty optional never equals a string, so blank lines, comments and items that don't parse
    // are passed over.
    for (size_t i = range->first; i < range->end; ++i)
        if (itemCanonicalText(lines[i]) == canonical) return i;
    return std::nullopt;
}

}  // namespace

bool PolicyDocument::contains(std::string_view ruleText, PolicyRuleKind kind) const {
    auto rule = PolicyRule::tryParsing(ruleText);
    if (!rule) return false;
    return itemIndex(splitAtLineFeeds(text_), kind, rule->canonicalText()).has_value();
}

bool PolicyDocument::insert(std::string_view ruleText, PolicyRuleKind kind) {
    auto rule = PolicyRule::tryParsing(ruleText);
    if (!rule) return false;
    std::vector<std::string> lines = splitAtLineFeeds(text_);
    const std::string canonical = rule->canonicalText();
    // Only the list of this kind is searched; the same rule in the other list does not stop the
    // insert.
    if (itemIndex(lines, kind, canonical)) return false;
    std::string item = "  - " + policytext::listItemText(canonical);
    if (auto header = headerIndex(lines, kind)) {
        // The new rule becomes the first item and the others move down. When the header is the
        // last line, the position equals end(), which insert accepts.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*header + 1), std::move(item));
    } else {
        // The empty line after a final line feed is dropped, then one is added as a separator, so
        // "x" and "x\n" both become "x", a blank line, the header and the item. The empty line
        // added last ends the text with a line feed.
        if (lines.back().empty()) lines.pop_back();
        lines.emplace_back();
        lines.push_back(std::string(toString(kind)) + ":");
        lines.push_back(std::move(item));
        lines.emplace_back();
    }
    text_ = joinedWithLineFeeds(lines);
    return true;
}

bool PolicyDocument::remove(std::string_view ruleText, PolicyRuleKind kind) {
    auto rule = PolicyRule::tryParsing(ruleText);
    if (!rule) return false;
    std::vector<std::string> lines = splitAtLineFeeds(text_);
    auto index = itemIndex(lines, kind, rule->canonicalText());
    if (!index) return false;
    // One line goes per call: a duplicate further down stays, and so does the header of a list
    // that is now empty.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
    text_ = joinedWithLineFeeds(lines);
    return true;
}

}  // namespace corvane
