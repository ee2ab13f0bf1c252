/*
 * Decides where the workspace lies and which file names are used in it. current() gathers the
 * process's values and leaves the choice to resolve(). uniqueName() compares names through nfc()
 * and builds its candidates with fittedName(), which keeps them within the byte limit.
 */
#include "Shelf/WorkspaceLayout.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"

namespace corvane {
namespace {

// Gives "é" the same bytes whether it came as one code point or as "e" plus a combining accent. If
// ICU fails, the text comes back unchanged and names compare byte for byte.
std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    auto normalised = normalizer->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    normalised.toUTF8String(result);
    return result;
}

}  // namespace

WorkspaceLayout WorkspaceLayout::resolve(const std::map<std::string, std::string>& environment,
                                         const std::filesystem::path& homeDirectory) {
    auto found = environment.find(std::string(environmentOverride));
    if (found != environment.end() && !found->second.empty()) return {std::filesystem::path(found->second)};
    return {homeDirectory / "Corvane"};
}

WorkspaceLayout WorkspaceLayout::current() {
    // Only the one variable resolve() looks up is copied; an unset one leaves the map empty.
    std::map<std::string, std::string> environment;
    if (auto value = locations::environment(environmentOverride.data()))
        environment.emplace(std::string(environmentOverride), *value);
    return resolve(environment, locations::home());
}

std::string WorkspaceLayout::fittedName(std::string_view base, std::string_view addition, std::string_view extension) {
    // The extra 1 is the dot. Addition " 2" with extension "txt" takes 2 + 4 = 6 bytes, leaving
    // 249 for the base.
    const std::size_t fixed = addition.size() + (extension.empty() ? 0 : extension.size() + 1);
    std::string_view kept = base;
    if (fixed + kept.size() > kLongestName) {
        // The base is longer than `end` here, so base[end] is in range: it is the first byte
        // dropped, and a continuation byte there means the cut would split a character.
        std::size_t end = fixed < kLongestName ? kLongestName - fixed : 0;
        // Never inside a character: back up over UTF-8 continuation bytes.
        while (end > 0 && (static_cast<unsigned char>(base[end]) & 0xC0) == 0x80) --end;
        kept = base.substr(0, end);
    }
    std::string out = std::string(kept) + std::string(addition);
    if (!extension.empty()) out += "." + std::string(extension);
    return out;
}

std::string WorkspaceLayout::uniqueName(std::string_view name, const std::set<std::string>& existing) {
    std::set<std::string> taken;
    for (const auto& each : existing) taken.insert(nfc(each));
    std::string_view base = name;
    std::string_view extension;
    if (auto dot = name.rfind('.'); dot != std::string_view::npos && dot != 0) {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
    // A name that fits is kept byte for byte; the split parts serve only for shortening and
    // numbering.
    const std::string first = name.size() > kLongestName ? fittedName(base, {}, extension) : std::string(name);
    if (!taken.count(nfc(first))) return first;
    // "photo.png", when taken, becomes "photo 2.png". Each candidate is fitted afresh because a
    // longer number leaves less room for the base.
    for (unsigned long n = 2;; ++n) {
        auto candidate = fittedName(base, " " + std::to_string(n), extension);
        if (!taken.count(nfc(candidate))) return candidate;
    }
}

void WorkspaceLayout::ensureExists() const {
    createFolders(workspace(), kPrivateFolderMode);
    createFolders(tray(), kPrivateFolderMode);
}

std::string WorkspaceLayout::droppedImageName(const std::optional<std::string>& hint, std::string_view extension) {
    if (hint) {
        std::string_view base = *hint;
        // The hint "photo.heic" with extension "png" gives "photo.png".
        if (auto dot = base.rfind('.'); dot != std::string_view::npos && dot != 0) base = base.substr(0, dot);
        if (!base.empty() && base != "/" && base != ".") return std::string(base) + "." + std::string(extension);
    }
    return "Dropped image." + std::string(extension);
}

}  // namespace corvane
