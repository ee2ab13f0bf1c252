/*
 * Turns the MIME data of a drop into a list of picture sources, and lists the picture type
 * identifiers Qt's image plugins can write and read. A drop's formats become type identifiers,
 * their classification chooses between the files and the image data, and DropReader makes the
 * sources. Other kinds of drop give an empty list.
 */
#include "CorvaneApp/Pointer/PictureConverter.hpp"

#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Island/DropKinds.hpp"

namespace corvane {

namespace {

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

}  // namespace

const std::set<std::string>& PictureConverter::writableTypeIdentifiers() {
    // Qt is asked at the first call and the answer is kept until the process ends.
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
        // Addresses that are not local files are skipped, so `paths` may be empty even for a drop
        // of files.
        for (const QUrl& url : data.urls())
            if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
        // A source that is not a picture still takes its place as a default PictureSource, so a
        // picture followed by a text source gives two entries.
        for (const DropSource& source : DropReader::sources(types, paths, readable()))
            out.push_back(source.kind == DropSource::Kind::picture ? PictureSource{true, source.picture}
                                                                   : PictureSource{});
    } else if (kind.kind == ShelfDropKind::Case::imageData) {
        for (const DropSource& source : DropReader::sources(types, {}, readable()))
            out.push_back(PictureSource{true, source.picture});
        // Image data without a usable source still gives one entry, a picture with no details, so
        // the caller can tell it from a drop without pictures.
        if (out.empty()) out.push_back(PictureSource{true, std::nullopt});
    }
    return out;
}

}  // namespace corvane
