/*
 * Turns what a drag or drop delivers into a list of DropSource values. filePaths extracts local
 * paths from a URL list, sources decides from the type identifiers whether files or picture data
 * count, and source sorts each file by file system, content type and extension. What can be read
 * or played comes in through Readable, so the rules keep no state of their own.
 */
#include "Island/DropReader.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "Foundation/PercentEncoding.hpp"
#include "Island/DropKinds.hpp"

namespace corvane::DropReader {

namespace {

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // The directory part goes first, so the dot in "/a.b/c" is not taken for an extension.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot marks a hidden file: ".profile" has no extension, while "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot + 1);
}

}  // namespace

std::vector<std::string> filePaths(const std::string& uriList) {
    std::vector<std::string> out;
    size_t start = 0;
    // Equality admits one last empty line after a trailing newline, which is skipped; start then
    // passes the size and the loop ends.
    while (start <= uriList.size()) {
        size_t end = uriList.find('\n', start);
        if (end == std::string::npos) end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (!urlsAreLocalFiles({line})) continue;
        // The check above guarantees the "file:" prefix, so cutting five characters is within
        // range.
        std::string_view rest = std::string_view(line).substr(5);
        if (rest.rfind("//", 0) == 0) rest = rest.substr(rest.find('/', 2));
        out.push_back(percentDecoded(rest));
    }
    return out;
}

bool ContentType::isOfFamily(std::string_view family) const {
    const std::string prefix = std::string(family) + "/";
    for (const std::string& type : counts)
        if (type.rfind(prefix, 0) == 0) return true;
    return false;
}

DropSource source(const std::string& path, const Readable& readable) {
    const std::string ext = lower(extensionOf(path));
    struct stat info {};
    // A folder is a package when its extension names a document bundle; a package is a file.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ext != "rtfd") return DropSource::folder();
    // Calling an empty std::function throws, so a missing lookup becomes an empty type, which the
    // next line sorts as other.
    const ContentType type = readable.contentType ? readable.contentType(path) : ContentType{};
    if (type.name.empty()) return DropSource::other();
    if (type.conformsTo("application/pdf")) return DropSource::pdf();
    if (type.isOfFamily("image")) {
        // One readable alias or ancestor is enough; the format itself comes from the extension,
        // not from the matching type.
        for (const std::string& t : type.counts)
            if (readable.pictures.count(t)) return DropSource::pictureOf(pictureFormatOfExtension(ext));
        return DropSource::other();
    }
    if (type.isOfFamily("video")) {
        if (!readable.playable.count(ext)) return DropSource::other();
        // The flag needs both the type and the extension to say MP4; other playable videos are
        // still videos, with the flag false.
        return DropSource::video(type.conformsTo("video/mp4") && ext == "mp4");
    }
    if (!type.isOfFamily("audio")) {
        if (const auto document = documentFormatOfExtension(ext)) return DropSource::documentOf(document);
        // RTF is tested before plain text because an RTF type may also count text/plain among its
        // ancestors.
        if (type.conformsTo("text/rtf") || type.conformsTo("application/rtf"))
            return DropSource::documentOf(DocumentFormat::rtf);
        if (type.conformsTo("text/plain")) return DropSource::documentOf(DocumentFormat::text);
        return DropSource::other();
    }
    if (!readable.playable.count(ext)) return DropSource::other();
    return DropSource::audioOf(audioFormatOfExtension(ext));
}

std::vector<DropSource> sources(const std::vector<std::string>& types, const std::vector<std::string>& files,
                                const Readable& readable) {
    const ShelfDropKind kind = ShelfDropKind::classify(types);
    std::vector<DropSource> out;
    if (kind.kind == ShelfDropKind::Case::files) {
        for (const std::string& file : files) out.push_back(source(file, readable));
    } else if (kind.kind == ShelfDropKind::Case::imageData) {
        // These are renditions of one picture, so the first match ends the search. A drag with
        // only another picture type gives an empty list.
        for (const char* type : {"public.png", "public.jpeg", "public.tiff"})
            if (std::find(types.begin(), types.end(), type) != types.end()) {
                out.push_back(DropSource::pictureOf(pictureFormatOfTypeIdentifier(type)));
                break;
            }
    }
    return out;
}

std::set<std::string> keptPictureExtensions(const std::set<std::string>& writable) {
    std::set<std::string> out;
    for (PictureFormat f : kAllPictureFormats) {
        if (!writable.count(std::string(pictureTypeIdentifier(f)))) continue;
        out.insert(std::string(pictureFileExtension(f)));
        // Both spellings of the extension are kept for JPEG, and likewise for TIFF below; the set
        // absorbs a repeat.
        if (f == PictureFormat::jpeg) out.insert("jpeg");
        if (f == PictureFormat::tiff) out.insert("tif");
    }
    return out;
}

const std::set<std::string>& keptVideoExtensions() {
    static const std::set<std::string> kept{"mp4", "mov", "m4v"};
    return kept;
}

}  // namespace corvane::DropReader
