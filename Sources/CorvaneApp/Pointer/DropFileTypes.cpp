/*
 * Turns a drag's MIME data, or a single path, into drop sources for the drop reader. `sources` and
 * `source` both hand over the bundle made by `readable()`, so a dropped file and a lone path are
 * judged by the same type lookup and codec lists.
 */
#include "CorvaneApp/Pointer/DropFileTypes.hpp"

#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include "Island/DropKinds.hpp"

namespace corvane {

namespace {

void addType(std::set<std::string>& out, const QMimeType& type) {
    out.insert(type.name().toStdString());
    for (const QString& alias : type.aliases()) out.insert(alias.toStdString());
}

}  // namespace

DropReader::ContentType DropFileTypes::contentType(const std::string& path) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString(path));
    // A file that matches nothing gets the default type, which is valid, so the validity test
    // alone would let it through.
    if (!type.isValid() || type.isDefault()) return {};
    DropReader::ContentType out;
    out.name = type.name().toStdString();
    addType(out.counts, type);
    // Ancestors come as bare names, so each is looked up again to add its aliases too. A C source
    // file thus also counts as text/plain.
    for (const QString& ancestor : type.allAncestors()) addType(out.counts, database.mimeTypeForName(ancestor));
    return out;
}

// `readablePictures` and `playableExtensions` ask the codecs: they are defined where the codecs
// are linked (DropWork/Codecs), and in the application by the drop work module's loader.

DropReader::Readable DropFileTypes::readable() {
    return {readablePictures(), playableExtensions(), &DropFileTypes::contentType};
}

std::vector<std::string> DropFileTypes::filePaths(const QMimeData& data) {
    std::vector<std::string> out;
    // Remote URLs are skipped, so positions here need not match those in the drag's own URL list.
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) out.push_back(url.toLocalFile().toStdString());
    return out;
}

std::vector<DropSource> DropFileTypes::sources(const QMimeData& data) {
    std::vector<std::string> formats;
    std::vector<std::string> urls;
    for (const QString& f : data.formats()) formats.push_back(f.toStdString());
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    // A drag without URLs passes nullopt, which stays distinct from a URL list that is empty.
    const auto types = dragTypeIdentifiers(formats, data.hasUrls() ? std::optional(urls) : std::nullopt);
    return DropReader::sources(types, filePaths(data), readable());
}

DropSource DropFileTypes::source(const std::string& path) { return DropReader::source(path, readable()); }

}  // namespace corvane
