/*
 * Holds what the clipboard list needs for each filter: its stored name, label, symbol, messages
 * and the test that picks its items. The functions keep no state and mostly switch over the
 * filter, so a new filter needs a case in each switch and an entry in kAllClipboardFilters.
 * Wording goes through l10n::tr at each call, while stored names and symbols are fixed strings.
 */
#include "Clipboard/ClipboardFilter.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Text/Localization.hpp"

namespace corvane {

std::string_view toString(ClipboardFilter filter) {
    switch (filter) {
        case ClipboardFilter::all:
            return "all";
        case ClipboardFilter::text:
            return "text";
        case ClipboardFilter::links:
            return "links";
        case ClipboardFilter::images:
            return "images";
        case ClipboardFilter::files:
            return "files";
    }
    // Reached only by a value outside the enumerators.
    return "all";
}

// Searches by way of toString, so the two directions cannot drift apart. The match is exact:
// "links" is read, "Links" gives nullopt, and so does a filter left out of kAllClipboardFilters.
std::optional<ClipboardFilter> parseClipboardFilter(std::string_view text) {
    for (ClipboardFilter filter : kAllClipboardFilters)
        if (toString(filter) == text) return filter;
    return std::nullopt;
}

std::string ClipboardFilters::label(ClipboardFilter filter) {
    switch (filter) {
        case ClipboardFilter::all:
            return l10n::tr("All");
        case ClipboardFilter::text:
            return l10n::tr("Text");
        case ClipboardFilter::links:
            return l10n::tr("Links");
        case ClipboardFilter::images:
            return l10n::tr("Images");
        case ClipboardFilter::files:
            return l10n::tr("Files");
    }
    return {};
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view ClipboardFilters::symbol(ClipboardFilter filter) {
    switch (filter) {
        case ClipboardFilter::all:
            return "square.grid.2x2";
        case ClipboardFilter::text:
            return "text.alignleft";
        case ClipboardFilter::links:
            return "link";
        case ClipboardFilter::images:
            return "photo";
        case ClipboardFilter::files:
            return "doc";
    }
    return {};
}

std::string ClipboardFilters::emptyMessage(ClipboardFilter filter) {
    switch (filter) {
        case ClipboardFilter::all:
            return l10n::tr("Copy something and it lands here.");
        case ClipboardFilter::text:
            return l10n::tr("No text copied yet.");
        case ClipboardFilter::links:
            return l10n::tr("No links copied yet.");
        case ClipboardFilter::images:
            return l10n::tr("No images copied yet.");
        case ClipboardFilter::files:
            return l10n::tr("No files copied yet.");
    }
    return {};
}

namespace {

// Horizontal white space: the space separators and tab; line breaks stay.
bool isHorizontalSpace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// Works on whole code points because some spaces take several bytes. For a space, a no-break space
// (two bytes), "ab" and a tab, start goes 0, 1, 3 and end goes 6, 5, so the two bytes from 3
// remain. Text of spaces alone moves start to the end and gives an empty string.
std::string trimmedOfHorizontalSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c = 0;
        // Advances `next` past one code point; `start` follows only once that is known to be a
        // space. Ill-formed bytes give a negative c, which ends the trimming.
        U8_NEXT(bytes, next, length, c);
        if (!isHorizontalSpace(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, 0, previous, c);
        if (!isHorizontalSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

}  // namespace

std::string ClipboardFilters::searchMissMessage(ClipboardFilter filter, std::string_view query) {
    const std::string quoted = "\u201C" + trimmedOfHorizontalSpace(query) + "\u201D";
    // The whole list has its own sentence, since its label would not read as a place to search in.
    // In the other sentence the label must come before the query, to fill the placeholders in
    // order.
    if (filter == ClipboardFilter::all) return l10n::tr("Nothing matches %@", {quoted});
    return l10n::tr("Nothing in %@ matches %@", {label(filter), quoted});
}

std::string ClipboardFilters::searchEverythingButton() { return l10n::tr("Search everything"); }

bool ClipboardFilters::matches(ClipboardFilter filter, const ClipboardItem& item) {
    switch (filter) {
        case ClipboardFilter::all:
            return true;
        case ClipboardFilter::images:
            return item.isImage();
        case ClipboardFilter::files:
            return item.isFile();
        case ClipboardFilter::text:
            // Text and links divide the text items between them: an item with text matches exactly
            // one of the two, and an item without text matches neither.
            return item.text().has_value() && item.textKind() != ClipboardTextKind::link;
        case ClipboardFilter::links:
            return item.text().has_value() && item.textKind() == ClipboardTextKind::link;
    }
    return false;
}

}  // namespace corvane
