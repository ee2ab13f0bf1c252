/*
 * Sorts a drag by the type identifiers it offers, and follows one mouse press to tell whether it
 * carries files or a picture. dragTypeIdentifiers translates desktop MIME and X11 names into the
 * identifiers that classify matches on. FileInHand works by callbacks: pressed stores a baseline,
 * dragged compares the change count with it and classifies the types, read settles a press whose
 * types came back empty, and released or tick ends the hold. pressed has to come first, because
 * without a baseline dragged never looks at the types.
 */
#include "Island/DropKinds.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "Text/Localization.hpp"

namespace corvane {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool isImage(std::string_view type) {
    static constexpr std::array<std::string_view, 9> images{
        "public.image",       "public.png",           "public.jpeg",     "public.tiff", "public.heic",
        "com.compuserve.gif", "org.webmproject.webp", "com.google.webp", "public.webp"};
    if (std::find(images.begin(), images.end(), type) != images.end()) return true;
    // Catches identifiers outside the list that end in ".webp". The size check comes first because
    // the subtraction is unsigned and would wrap for a type shorter than five characters.
    return type.size() >= 5 && type.substr(type.size() - 5) == ".webp";
}

bool isText(std::string_view type) {
    static constexpr std::array<std::string_view, 6> texts{
        "public.utf8-plain-text", "public.plain-text", "public.text", "public.html", "public.rtf",
        "NSStringPboardType"};
    return std::find(texts.begin(), texts.end(), type) != texts.end();
}

// The picture identifiers of the desktop's image types; other image types count as a picture.
std::string imageIdentifier(std::string_view mime) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> table{{
        {"image/png", "public.png"},
        {"image/jpeg", "public.jpeg"},
        {"image/jpg", "public.jpeg"},
        {"image/tiff", "public.tiff"},
        {"image/heic", "public.heic"},
        {"image/gif", "com.compuserve.gif"},
        {"image/webp", "org.webmproject.webp"},
        {"image/avif", "public.avif"},
        {"image/bmp", "com.microsoft.bmp"},
    }};
    for (const auto& [type, identifier] : table)
        if (type == mime) return std::string(identifier);
    // An unlisted type such as image/svg+xml lands here, and isImage accepts the generic
    // identifier, so the drag still classifies as a picture.
    return "public.image";
}

// The X11 selection's text targets and the MIME text types with any parameters.
bool isPlainText(std::string_view mime) {
    if (mime == "UTF8_STRING" || mime == "STRING" || mime == "TEXT" || mime == "text/plain") return true;
    // The semicolon is part of the prefix: "text/plain;charset=utf-8" matches, "text/plainer" does
    // not.
    return mime.rfind("text/plain;", 0) == 0;
}

}  // namespace

ShelfDropKind ShelfDropKind::classify(const std::vector<std::string>& types) {
    // Drags often offer several types at once, so the order decides. Files with a picture preview
    // stay files, and a picture offered together with its address is a picture, not a link.
    if (contains(types, "public.file-url")) return files();
    if (std::any_of(types.begin(), types.end(), [](const std::string& t) { return isImage(t); })) return imageData();
    if (contains(types, "public.url") || contains(types, "public.url-name")) return webLink();
    // Has to stand before the last line, since front() on an empty list is undefined.
    if (types.empty()) return unknown("That");
    if (std::any_of(types.begin(), types.end(), [](const std::string& t) { return isText(t); })) return text();
    return unknown(types.front());
}

std::string ShelfDropKind::explanation() const {
    switch (kind) {
        case Case::files:
        case Case::imageData:
            return "";
        case Case::webLink:
            return l10n::tr("That's a link with no image behind it. Drag the picture itself, or save it first.");
        case Case::text:
            return l10n::tr("That's text, not a file. The Shelf holds files.");
        case Case::unknown:
            return unknownExplanation();
    }
    return "";
}

std::string ShelfDropKind::unknownExplanation() {
    return l10n::tr("That isn't a file, so the Shelf can't hold it. Drag the file from the file manager instead.");
}

const std::vector<std::string>& ShelfDropKind::watchedTypeIdentifiers() {
    static const std::vector<std::string> watched{
        "public.file-url", "public.url",  "public.png", "public.tiff",
        "com.adobe.pdf",   "public.html", "public.rtf", "public.utf8-plain-text"};
    return watched;
}

std::vector<std::string> dragTypeIdentifiers(const std::vector<std::string>& mimeTypes) {
    // Settled over the whole list before the loop, because the link type may come after
    // text/uri-list. {"text/uri-list", "text/x-moz-url"} yields the single entry "public.url".
    const bool browserLink = contains(mimeTypes, "text/x-moz-url") || contains(mimeTypes, "_NETSCAPE_URL");
    std::vector<std::string> out;
    const auto add = [&out](std::string identifier) {
        // Duplicates are dropped but first-seen order is kept, which matters because classify
        // names the first entry when it recognises nothing.
        if (!contains(out, identifier)) out.push_back(std::move(identifier));
    };
    for (const std::string& mime : mimeTypes) {
        if (mime == "text/uri-list") {
            add(browserLink ? "public.url" : "public.file-url");
        } else if (mime.rfind("image/", 0) == 0) {
            add(imageIdentifier(mime));
        } else if (mime == "application/x-qt-image") {
            add("public.image");
        } else if (isPlainText(mime)) {
            add("public.utf8-plain-text");
        } else if (mime == "x-special/gnome-copied-files") {
            // What file managers put on the clipboard when files are copied.
            add("public.file-url");
        } else if (mime == "x-kde-passwordManagerHint") {
            // Password managers (KeePassXC among them) mark their copies so that histories skip them.
            add("org.nspasteboard.ConcealedType");
        } else if (mime == "text/html") {
            add("public.html");
        } else if (mime == "text/rtf" || mime == "application/rtf") {
            add("public.rtf");
        } else if (mime == "application/pdf") {
            add("com.adobe.pdf");
        } else if (mime == "text/x-moz-url" || mime == "_NETSCAPE_URL") {
            add("public.url");
        } else {
            add(mime);
        }
    }
    return out;
}

std::vector<std::string> dragTypeIdentifiers(const std::vector<std::string>& mimeTypes,
                                             const std::optional<std::vector<std::string>>& urls) {
    std::vector<std::string> out = dragTypeIdentifiers(mimeTypes);
    // Without a URL list there is nothing to reinterpret, so the plain translation stands even
    // when urls is given.
    if (!contains(mimeTypes, "text/uri-list")) return out;
    bool files = false;
    if (urls) {
        files = urlsAreLocalFiles(*urls);
    } else {
        files = !std::any_of(mimeTypes.begin(), mimeTypes.end(), [](const std::string& mime) {
            return mime == "_NETSCAPE_URL" || mime == "text/x-moz-url-data" || mime == "text/x-moz-url-desc" ||
                   mime == "text/html";
        });
    }
    const std::string from = files ? "public.url" : "public.file-url";
    const std::string to = files ? "public.file-url" : "public.url";
    for (std::string& identifier : out)
        if (identifier == from) identifier = to;
    // Renaming may have made a second entry of one identifier.
    std::vector<std::string> unique;
    for (std::string& identifier : out)
        if (!contains(unique, identifier)) unique.push_back(std::move(identifier));
    return unique;
}

bool urlsAreLocalFiles(const std::vector<std::string>& urls) {
    // all_of is true for an empty range, so an empty list has to be turned down here.
    if (urls.empty()) return false;
    return std::all_of(urls.begin(), urls.end(), [](const std::string& url) {
        // file:/path and file:///path are local; file://host/path names another machine.
        if (url.rfind("file:", 0) != 0) return false;
        const std::string_view rest = std::string_view(url).substr(5);
        if (rest.rfind("//", 0) != 0) return rest.rfind('/', 0) == 0;
        const std::string_view host = rest.substr(
            2, rest.find('/', 2) == std::string_view::npos ? std::string_view::npos : rest.find('/', 2) - 2);
        return host.empty() || host == "localhost";
    });
}

// Clears whatever the previous press left, so an old verdict cannot carry over. With no change
// count the baseline stays empty and dragged takes nothing in hand during this press.
bool FileInHand::pressed(std::optional<long long> changeCount) {
    const bool was = isHeld;
    baseline = changeCount;
    carrying.reset();
    unread = false;
    lastLook.reset();
    lastMove.reset();
    isHeld = false;
    return was;
}

bool FileInHand::dragged(Date now, const std::function<long long()>& changeCount,
                         const std::function<std::vector<std::string>()>& types) {
    // Recorded before any early return, so tick measures its silence from the latest drag event,
    // even one that was throttled or already decided.
    lastMove = now;
    if (carrying) {
        // Reached with nothing held after tick let the file go during this press: the next
        // movement takes it up again without asking for the types.
        if (*carrying && !isHeld) {
            isHeld = true;
            return true;
        }
        return false;
    }
    if (!baseline || unread) return false;
    // Limits how often the callbacks run: after a look at 0.00 s, an event at 0.05 s is skipped
    // and one at 0.12 s looks again.
    if (lastLook && now.secondsSince(*lastLook) < lookInterval) return false;
    lastLook = now;
    // An unchanged count means no new drag has started since the press. No verdict is stored, so a
    // later event tries again.
    if (changeCount() == *baseline) return false;
    const std::vector<std::string> named = types();
    if (named.empty()) {
        // Stops further looks during this press; from here only read can supply the verdict.
        unread = true;
        return false;
    }
    // A negative verdict is stored too, so the remaining movements of this press skip both
    // callbacks.
    carrying = ShelfDropKind::classify(named).isSupported();
    if (!*carrying) return false;
    isHeld = true;
    return true;
}

bool FileInHand::read(bool carriesFiles) {
    // Counts only after dragged found the type list empty, and only once, since the flag is
    // cleared below.
    if (!unread || carrying) return false;
    unread = false;
    carrying = carriesFiles;
    if (!carriesFiles || isHeld) return false;
    isHeld = true;
    return true;
}

// Dropping the baseline keeps later movements from looking until the next press. The two times
// stay behind, and pressed resets them.
bool FileInHand::released() {
    const bool was = isHeld;
    baseline.reset();
    carrying.reset();
    unread = false;
    isHeld = false;
    return was;
}

bool FileInHand::tick(Date now, bool buttonDown) {
    if (!isHeld || buttonDown || !lastMove) return false;
    if (now.secondsSince(*lastMove) < silence) return false;
    // Only the hold ends; baseline and verdict remain, so a drag that was merely resting can be
    // taken up again by dragged.
    isHeld = false;
    return true;
}

}  // namespace corvane
