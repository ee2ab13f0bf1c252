/*
 * Derives from an item's payload the strings the rest of the program works with: fingerprints that
 * tell a repeated copy, a preview and size label for display, and text to search. The fingerprint
 * prefixes keep the three payload kinds apart, even where the hashed bytes are equal. The
 * accessors answer nothing when the payload is of another kind.
 */
#include "Clipboard/ClipboardItem.hpp"

#include <filesystem>

#include "Clipboard/ClipboardText.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

std::string ClipboardItem::textFingerprint(std::string_view text) {
    std::string chosen = text::trimmed(text);
    // Without this every blank text would hash as the empty string, and copies of two spaces and
    // of a tab would count as one.
    if (chosen.empty()) chosen = std::string(text);
    return "t:" + clipboard::sha256Hex(clipboard::nfc(chosen));
}

std::string ClipboardItem::imageFingerprint(std::string_view pngBytes) { return "i:" + clipboard::sha256Hex(pngBytes); }

std::string ClipboardItem::fileFingerprint(std::string_view path) { return "f:" + clipboard::sha256Hex(path); }

std::string ClipboardItem::filesFingerprint(const std::vector<std::string>& paths) {
    // A lone path is hashed without the line end added below, so it matches what fileFingerprint()
    // gives. For several, order counts: a then b differs from b then a.
    if (paths.size() == 1) return fileFingerprint(paths.front());
    std::string lines;
    for (const auto& path : paths) lines += path + "\n";
    return "f:" + clipboard::sha256Hex(lines);
}

std::optional<std::string> ClipboardItem::text() const {
    if (const auto* t = std::get_if<Text>(&payload)) return t->text;
    return std::nullopt;
}

std::optional<std::string> ClipboardItem::imageFile() const {
    if (const auto* i = std::get_if<Image>(&payload)) return i->file;
    return std::nullopt;
}

std::optional<std::string> ClipboardItem::filePath() const {
    if (const auto* f = std::get_if<File>(&payload)) return f->path;
    return std::nullopt;
}

std::vector<std::string> ClipboardItem::filePaths() const {
    const auto* f = std::get_if<File>(&payload);
    if (!f) return {};
    std::vector<std::string> paths{f->path};
    paths.insert(paths.end(), f->morePaths.begin(), f->morePaths.end());
    return paths;
}

namespace {

std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string ClipboardItem::preview() const {
    if (const auto* t = std::get_if<Text>(&payload)) {
        // Cut before tidying, so the work stays bounded however long the text is. The blank test
        // below therefore judges this head alone.
        const std::string head = text::prefix(t->text, previewSource);
        std::string line = text::tidy(head);
        if (line.empty()) return l10n::tr("(whitespace)");
        // Compares the untidied head with the whole text, in bytes, so the ellipsis marks a real
        // cut and not white space lost in tidying.
        if (head.size() < t->text.size()) line += text::kEllipsis;
        return line;
    }
    if (const auto* i = std::get_if<Image>(&payload))
        return l10n::tr("Image — %lld×%lld", {static_cast<long long>(i->width), static_cast<long long>(i->height)});
    // Text and Image have returned above, so only File can be left.
    const auto& file = std::get<File>(payload);
    const std::string first = lastComponent(file.path);
    if (file.morePaths.empty()) return first;
    const auto more = static_cast<long long>(file.morePaths.size());
    return l10n::trPlural("%@ and %lld more", "%@ and %lld more", more, {first, more});
}

std::string ClipboardItem::sizeLabel() const {
    if (const auto* t = std::get_if<Text>(&payload))
        return l10n::trPlural("1 char", "%lld chars", static_cast<long long>(text::length(t->text)));
    if (const auto* i = std::get_if<Image>(&payload))
        return std::to_string(i->width) + "\u00D7" + std::to_string(i->height);
    const auto& file = std::get<File>(payload);
    // The first path is held apart from morePaths, hence the one added: two more paths make "3
    // files".
    if (!file.morePaths.empty())
        return l10n::trPlural("%lld file", "%lld files", static_cast<long long>(file.morePaths.size() + 1));
    const std::string name = lastComponent(file.path);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden name and a trailing one has nothing after it, so ".profile" and
    // "notes." both get the plain label, while "a.tar.GZ" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return l10n::tr("file");
    return text::lowercased(name.substr(dot + 1));
}

// Paths /a and /b copied from an application named Files give "file /a /b Files". The words
// "image" and "file" are not translated, so they find items by kind in any language.
std::string ClipboardItem::searchableText() const {
    std::string out;
    if (const auto* t = std::get_if<Text>(&payload))
        out = t->text;
    else if (isImage())
        out = "image";
    else
        for (const auto& path : filePaths()) out += (out.empty() ? "file " : " ") + path;
    if (sourceAppName) out += " " + *sourceAppName;
    return out;
}

ClipboardTextKind ClipboardItem::textKind() const {
    if (!std::holds_alternative<Text>(payload)) return ClipboardTextKind::prose;
    // Judges the preview, not the full text, so what lies past the cut has no influence.
    return clipboardTextKindOf(preview());
}

}  // namespace corvane
