/*
 * Describes the pictures a drag carries, gathers what a drop hands over for conversion, and lists
 * the formats Qt's image plug-ins handle. Both sources and inputs turn the drag's formats into
 * type identifiers, classify them and branch on files or picture data, returning an empty list for
 * other kinds. The first works from types and local paths; the second also takes the bytes out of
 * the drag.
 */
#include "CorvaneApp/DropPictureWork/PictureConverter.hpp"

#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Island/DropKinds.hpp"
#include "Meetings/WorkspaceLayout.hpp"
#include "Shelf/ShelfIngest.hpp"

namespace corvane {

namespace {

// Keeps just the identifiers that pictureFormatOfTypeIdentifier knows, so a MIME type Qt supports
// but the app has no picture format for drops out.
std::set<std::string> identifiersOf(const QList<QByteArray>& mimeTypes) {
    std::set<std::string> out;
    for (const QByteArray& mime : mimeTypes)
        for (const std::string& id : dragTypeIdentifiers({mime.toStdString()}))
            if (pictureFormatOfTypeIdentifier(id)) out.insert(id);
    return out;
}

std::vector<std::string> formatsOf(const QMimeData& data) {
    std::vector<std::string> out;
    for (const QString& f : data.formats()) out.push_back(f.toStdString());
    return out;
}

// The drag's type identifiers, with its URLs telling files from web addresses.
std::vector<std::string> typesOf(const QMimeData& data) {
    std::vector<std::string> urls;
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    // Without URLs the second argument is nullopt, not an empty list, so a drag that has none is
    // told apart from one whose list is empty.
    return dragTypeIdentifiers(formatsOf(data), data.hasUrls() ? std::optional(urls) : std::nullopt);
}

// The bytes of the first of the drag's formats that stands for `identifier`.
std::optional<QByteArray> bytesFor(const QMimeData& data, const std::string& identifier) {
    for (const QString& format : data.formats()) {
        const auto ids = dragTypeIdentifiers({format.toStdString()});
        // A format that stands for several identifiers, or for none, is passed over, since its
        // bytes cannot be tied to one identifier.
        if (ids.size() == 1 && ids.front() == identifier) return data.data(format);
    }
    return std::nullopt;
}

}  // namespace

const std::set<std::string>& PictureConverter::writableTypeIdentifiers() {
    // Built at the first call and kept, so Qt's plug-ins are asked once and the returned reference
    // stays valid while the program runs.
    static const std::set<std::string> writable = identifiersOf(QImageWriter::supportedMimeTypes());
    return writable;
}

const std::set<std::string>& PictureConverter::readableTypeIdentifiers() {
    static const std::set<std::string> readable = identifiersOf(QImageReader::supportedMimeTypes());
    return readable;
}

DropReader::Readable PictureConverter::readable() { return DropFileTypes::readable(); }

std::vector<PictureSource> PictureConverter::sources(const QMimeData& data) {
    const std::vector<std::string> types = dragTypeIdentifiers(formatsOf(data));
    const ShelfDropKind kind = ShelfDropKind::classify(types);
    std::vector<PictureSource> out;
    if (kind.kind == ShelfDropKind::Case::files) {
        std::vector<std::string> paths;
        for (const QUrl& url : data.urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
        for (const DropSource& source : DropReader::sources(types, paths, readable()))
            out.push_back(source.kind == DropSource::Kind::picture ? PictureSource{true, source.picture}
                                                                   : PictureSource{});
    } else if (kind.kind == ShelfDropKind::Case::imageData) {
        for (const DropSource& source : DropReader::sources(types, {}, readable()))
            out.push_back(PictureSource{true, source.picture});
        // Picture data the reader finds no source for still counts as one picture, with its format
        // left unknown.
        if (out.empty()) out.push_back(PictureSource{true, std::nullopt});
    }
    return out;
}

std::vector<PictureInput> PictureConverter::inputs(const QMimeData& data) {
    const std::vector<std::string> types = typesOf(data);
    const ShelfDropKind kind = ShelfDropKind::classify(types);
    std::vector<PictureInput> out;
    if (kind.kind == ShelfDropKind::Case::files) {
        for (const QUrl& url : data.urls())
            if (url.isLocalFile()) out.push_back(PictureInput::ofFile(url.toLocalFile().toStdString()));
        return out;
    }
    if (kind.kind != ShelfDropKind::Case::imageData) return out;
    // The order is the preference: a drag offering both TIFF and PNG yields the PNG bytes, and one
    // offering none of the three yields nothing.
    static const std::pair<const char*, const char*> flavours[] = {
        {"public.png", "png"}, {"public.jpeg", "jpg"}, {"public.tiff", "tiff"}};
    for (const auto& [identifier, extension] : flavours) {
        if (std::find(types.begin(), types.end(), identifier) == types.end()) continue;
        const auto bytes = bytesFor(data, identifier);
        // The first offered flavour decides: if its bytes are missing or empty, the result is
        // empty and later flavours are not tried.
        if (!bytes || bytes->isEmpty()) return out;
        // The hint is the last component of the first URL, a web address as much as a file; made
        // one safe name so that nothing from outside reaches another folder.
        std::optional<std::string> hint;
        // With no URL, or a name that safeComponent reduces to nothing, the hint stays unset.
        if (const auto urls = data.urls(); !urls.isEmpty())
            if (std::string name = safeComponent(urls.front().fileName().toStdString()); !name.empty())
                hint = std::move(name);
        out.push_back(PictureInput::ofData(bytes->toStdString(), WorkspaceLayout::droppedImageName(hint, extension)));
        return out;
    }
    return out;
}

}  // namespace corvane
