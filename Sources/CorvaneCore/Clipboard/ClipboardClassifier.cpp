#include "Clipboard/ClipboardClassifier.hpp"

#include "Clipboard/ClipboardLimits.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::string ClipboardSkipReason::words(const std::function<std::string(const std::string&)>& appName) const {
    struct Words {
        const std::function<std::string(const std::string&)>& appName;
        std::string operator()(const MarkedPrivate&) const {
            return l10n::tr("the app it came from marked it private");
        }
        std::string operator()(const IgnoredType&) const { return l10n::tr("it came from a password manager"); }
        std::string operator()(const IgnoredApp& r) const {
            return l10n::tr("it came from %@, which is never recorded", {appName(r.appId)});
        }
        std::string operator()(const TooLarge& r) const {
            return l10n::tr("it was too large to keep (%@)", {ClipboardLimits::describe(r.bytes)});
        }
        std::string operator()(const Empty&) const { return l10n::tr("there was nothing in it to keep"); }
        std::string operator()(const Unsupported&) const { return l10n::tr("it wasn't text, a picture or a file"); }
    };
    return std::visit(Words{appName}, reason);
}

std::string ClipboardSkipReason::tooLargeNotice(long long bytes) {
    return l10n::tr(
        "The last thing you copied was too large to keep (%@). It's still on the clipboard, just not in the history.",
        {ClipboardLimits::describe(bytes)});
}

const std::set<std::string>& ClipboardClassifier::alwaysIgnoredTypes() {
    // KeePassXC and the other password managers that follow KDE's convention set it on every
    // secret they copy, whatever its value.
    static const std::set<std::string> types{"x-kde-passwordManagerHint"};
    return types;
}

const std::set<std::string>& ClipboardClassifier::defaultIgnoredTypes() {
    // The tools' own target names, offered as they are on every desktop.
    static const std::set<std::string> types{"com.agilebits.onepassword", "com.typeit4me.clipping",
                                             "de.petermaurer.TransientPasteboardType", "net.antelle.keeweb",
                                             "Pasteboard generator type"};
    return types;
}

const std::set<std::string>& ClipboardClassifier::defaultIgnoredApps() {
    // The password managers of this desktop by desktop-entry id (a Flatpak's app id included), else
    // by program.
    static const std::set<std::string> apps{
        "org.keepassxc.KeePassXC",        "keepassxc", "com.bitwarden.desktop",   "bitwarden",      "1password",
        "org.gnome.seahorse.Application", "seahorse",  "org.kde.kwalletmanager5", "kwalletmanager5"};
    return apps;
}

const std::set<std::string>& ClipboardClassifier::textTypes() {
    // The toolkit's name and the X11 targets an owner may list beside it; text/plain with a charset
    // counts as well (see isText).
    static const std::set<std::string> types{"text/plain", "UTF8_STRING", "STRING", "TEXT"};
    return types;
}

const std::set<std::string>& ClipboardClassifier::fileTypes() {
    // A URL list, and what file managers put beside it when files are copied.
    static const std::set<std::string> types{"text/uri-list", "x-special/gnome-copied-files"};
    return types;
}

const std::set<std::string>& ClipboardClassifier::imageTypes() {
    static const std::set<std::string> types{"image/png", "image/tiff", "image/jpeg", "image/jpg", "image/gif"};
    return types;
}

namespace {

bool any(const std::vector<std::string>& types, const std::set<std::string>& set) {
    for (const std::string& type : types)
        if (set.count(type) > 0) return true;
    return false;
}

bool isText(const std::vector<std::string>& types) {
    for (const std::string& type : types)
        if (ClipboardClassifier::textTypes().count(type) > 0 || type.rfind("text/plain;", 0) == 0) return true;
    return false;
}

}  // namespace

ClipboardDecision ClipboardClassifier::decide(const std::vector<std::string>& types,
                                              const std::optional<std::string>& sourceAppId) const {
    for (const std::string& type : types)
        if (alwaysIgnoredTypes().count(type) > 0)
            return ClipboardDecision::skip(ClipboardSkipReason::MarkedPrivate{type});
    for (const std::string& type : types)
        if (ignoredTypes.count(type) > 0) return ClipboardDecision::skip(ClipboardSkipReason::IgnoredType{type});
    if (sourceAppId && ignoredApps.count(*sourceAppId) > 0)
        return ClipboardDecision::skip(ClipboardSkipReason::IgnoredApp{*sourceAppId});
    if (any(types, fileTypes())) return ClipboardDecision::takeFile();
    if (isText(types)) return ClipboardDecision::takeText();
    if (any(types, imageTypes())) return ClipboardDecision::takeImage();
    return ClipboardDecision::unsupported();
}

}  // namespace corvane
