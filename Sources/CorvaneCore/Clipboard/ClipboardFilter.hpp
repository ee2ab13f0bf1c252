#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Clipboard/ClipboardItem.hpp"

namespace corvane {

// The kinds the clipboard list can be narrowed to, with what the list shows for each.
enum class ClipboardFilter { all, text, links, images, files };

inline constexpr std::array<ClipboardFilter, 5> kAllClipboardFilters{ClipboardFilter::all, ClipboardFilter::text,
                                                                     ClipboardFilter::links, ClipboardFilter::images,
                                                                     ClipboardFilter::files};

// "all", "text", "links", "images", "files"; the filter's id and stored form.
std::string_view toString(ClipboardFilter filter);
std::optional<ClipboardFilter> parseClipboardFilter(std::string_view text);

struct ClipboardFilters {
    static std::string label(ClipboardFilter filter);
    // The name of its symbol in the island's symbol table.
    static std::string_view symbol(ClipboardFilter filter);
    static std::string emptyMessage(ClipboardFilter filter);
    // The sentence of a search that found nothing: the query trimmed of horizontal space and put in
    // typographic quotation marks.
    static std::string searchMissMessage(ClipboardFilter filter, std::string_view query);
    static std::string searchEverythingButton();
    static bool matches(ClipboardFilter filter, const ClipboardItem& item);

    ClipboardFilters() = delete;
};

}  // namespace corvane
