/*
 * Works out output names in two steps: it builds candidates from the choice and the inputs' names,
 * then makes each one unique against the folder and the names given before it in the same call. A
 * candidate is a base taken from an input, words added for the choice, and an extension that the
 * choice or the input decides. When the whole is too long, `fitted` shortens the base alone.
 */
#include "CorvaneApp/DropWork/DropNames.hpp"

#include <cctype>
#include <map>

#include "Shelf/WorkspaceLayout.hpp"
#include "Text/Localization.hpp"

namespace corvane::DropNames {

namespace {

// The position of the dot before the last extension; none for a name whose only dot leads it.
std::optional<size_t> extensionDot(const std::string& name) {
    // "archive.tar.gz" gives 11, so its extension is "gz" and its base "archive.tar".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return dot;
}

std::string extensionOf(const std::string& name) {
    // A name that ends in its dot has an empty extension, just like a name without one.
    const auto dot = extensionDot(name);
    return dot ? name.substr(*dot + 1) : std::string();
}

// The base an output is named after: never with a leading dot, which would hide the output from
// the shelf ("...", ".bashrc").
std::string baseOf(const std::string& name) {
    const auto dot = extensionDot(name);
    std::string base = dot ? name.substr(0, *dot) : name;
    // For a base of dots alone the search gives `npos` and everything is erased: "..." first loses
    // its last dot as an empty extension, then the other two here, and ends as the translated
    // "File". ".bashrc" becomes "bashrc".
    base.erase(0, base.find_first_not_of('.'));
    return base.empty() ? l10n::tr("File") : base;
}

// `make(base)`, with `base` shortened on a UTF-8 boundary first when the name would pass the
// longest a file system allows; the words around the base and the extension are kept whole.
template <typename Make>
std::string fitted(const std::string& base, Make make) {
    // `make` may run twice, first with the full base to measure the name. It must add the same
    // text around any base, or the excess worked out here would not fit the second call.
    std::string name = make(base);
    if (name.size() <= WorkspaceLayout::kLongestName) return name;
    const std::size_t excess = name.size() - WorkspaceLayout::kLongestName;
    // The added words and extension alone fill the limit, so no shortening of the base could help,
    // and the name is returned as it is.
    if (excess >= base.size()) return name;
    // Counted in bytes: with 5 too many and a base of 20, the cut is at 15. If byte 15 is inside a
    // character, the loop steps back to that character's first byte, so the name may end up
    // slightly shorter than allowed.
    std::size_t end = base.size() - excess;
    while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) --end;
    return make(base.substr(0, end));
}

std::string lower(std::string text) {
    // `tolower` is undefined for negative values, which bytes of UTF-8 can be as plain `char`;
    // hence the cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

std::string named(const DropChoice& choice, const std::string& base) {
    if (choice.name == "soundOnly") return l10n::tr("%@ (sound)", {base});
    if (choice.name == "smaller") return l10n::tr("%@ (smaller)", {base});
    if (choice.name == "cutOut") return l10n::tr("%@ (no background)", {base});
    if (choice.name == "noLocation") return l10n::tr("%@ (no location)", {base});
    if (choice.name == "noSound") return l10n::tr("%@ (no sound)", {base});
    // Other choices add no words, so a copy can come out with its input's own name; `uniqueName`
    // settles that later.
    return base;
}

std::string withExtension(const std::string& base, const std::string& extension) {
    return extension.empty() ? base : base + "." + extension;
}

// The extension of a copy made for one input.
std::string extensionFor(const DropChoice& choice, const std::string& input,
                         const std::optional<std::set<std::string>>& keeps, const std::string& fallback) {
    // The prefix is asked for too, because a "pages." choice also carries a picture format.
    if (const auto f = choice.pictureFormat(); f && startsWith(choice.name, "picture."))
        return std::string(pictureFileExtension(*f));
    if (const auto a = choice.audioFormat()) return std::string(toString(*a));
    static const std::map<std::string, std::string, std::less<>> fixed{
        {"documentPDF", "pdf"}, {"textFile", "txt"}, {"mp4", "mp4"},   {"gif", "gif"},
        {"soundOnly", "m4a"},   {"rtf", "rtf"},      {"cutOut", "png"}};
    if (const auto found = fixed.find(choice.name); found != fixed.end()) return found->second;
    // Reached when the choice does not fix the extension, as with "smaller". "Clip.MOV" keeps
    // "MOV" in its own spelling if `keeps` is absent or holds "mov"; otherwise the copy takes
    // `fallback`.
    const std::string own = extensionOf(input);
    if (keeps && !keeps->count(lower(own))) return fallback;
    return own;
}

}  // namespace

std::vector<std::string> names(const std::vector<std::string>& inputs, const DropChoice& choice,
                               const std::set<std::string>& existing, const std::optional<std::set<std::string>>& keeps,
                               const std::string& fallback) {
    std::vector<std::string> candidates;
    const std::string& c = choice.name;
    // No candidates, so the result is empty: the words of "copyText" and "writeItOut" are handed
    // back as text, not written to the shelf.
    if (c == "copyText" || c == "writeItOut" || c == "notesFromIt") {
    } else if (c == "onePDF") {
        if (!inputs.empty())
            candidates.push_back(fitted(baseOf(inputs.front()), [](const std::string& b) { return b + ".pdf"; }));
    } else if (c == "zip") {
        if (!inputs.empty()) {
            // "a.txt" alone gives "a.zip"; with other inputs beside it, "a and more.zip" in the
            // person's language.
            const bool one = inputs.size() == 1;
            candidates.push_back(fitted(baseOf(inputs.front()), [one](const std::string& b) {
                return (one ? b : l10n::tr("%@ and more", {b})) + ".zip";
            }));
        }
    } else if (startsWith(c, "pages.") || c == "splitPages") {
        for (const std::string& input : inputs)
            candidates.push_back(fitted(baseOf(input), [](const std::string& b) { return l10n::tr("%@ pages", {b}); }));
    } else if (c == "nameInOrder") {
        const std::string first = inputs.empty() ? std::string() : baseOf(inputs.front());
        for (size_t i = 0; i < inputs.size(); ++i)
            candidates.push_back(fitted(first, [&](const std::string& b) {
                // Numbers start at 1 and each item keeps its own extension: "Trip.jpg" and "x.PNG"
                // become "Trip 1.jpg" and "Trip 2.PNG". Adding the number inside `make` keeps
                // `fitted` from cutting it off.
                return withExtension(b + " " + std::to_string(i + 1), extensionOf(inputs[i]));
            }));
    } else {
        for (const std::string& input : inputs)
            candidates.push_back(fitted(
                baseOf(input), [&, extension = extensionFor(choice, input, keeps, fallback)](const std::string& b) {
                    return withExtension(named(choice, b), extension);
                }));
    }
    // Grows with each name given out. "a.docx" and "a.odt" both ask for "a.pdf", and the second is
    // compared with a set that already holds the first. The order stays that of the inputs, which
    // the work relies on to pair names with inputs.
    std::set<std::string> taken = existing;
    std::vector<std::string> out;
    for (const std::string& candidate : candidates) {
        out.push_back(WorkspaceLayout::uniqueName(candidate, taken));
        taken.insert(out.back());
    }
    return out;
}

}  // namespace corvane::DropNames
