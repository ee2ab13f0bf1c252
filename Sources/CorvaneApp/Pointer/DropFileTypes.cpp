#include "CorvaneApp/Pointer/DropFileTypes.hpp"

#include <libheif/heif.h>

#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include "Island/DropKinds.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

namespace corvane {

namespace {

void addList(std::set<std::string>& out, const char* list) {
    if (!list) return;
    for (const QString& part : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.insert(part.trimmed().toLower().toStdString());
}

void addType(std::set<std::string>& out, const QMimeType& type) {
    out.insert(type.name().toStdString());
    for (const QString& alias : type.aliases()) out.insert(alias.toStdString());
}

}  // namespace

DropReader::ContentType DropFileTypes::contentType(const std::string& path) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString(path));
    if (!type.isValid() || type.isDefault()) return {};
    DropReader::ContentType out;
    out.name = type.name().toStdString();
    addType(out.counts, type);
    for (const QString& ancestor : type.allAncestors()) addType(out.counts, database.mimeTypeForName(ancestor));
    return out;
}

const std::set<std::string>& DropFileTypes::readablePictures() {
    static const std::set<std::string> readable = [] {
        std::set<std::string> out;
        for (const QByteArray& mime : QImageReader::supportedMimeTypes()) out.insert(mime.toStdString());
        // HEIC and AVIF are read by libheif, as far as it has decoders.
        if (heif_have_decoder_for_format(heif_compression_HEVC)) out.insert({"image/heic", "image/heif"});
        if (heif_have_decoder_for_format(heif_compression_AV1)) out.insert("image/avif");
        return out;
    }();
    return readable;
}

const std::set<std::string>& DropFileTypes::playableExtensions() {
    static const std::set<std::string> playable = [] {
        std::set<std::string> out;
        void* cursor = nullptr;
        while (const AVInputFormat* demuxer = av_demuxer_iterate(&cursor)) {
            if (demuxer->extensions) {
                addList(out, demuxer->extensions);
                continue;
            }
            const AVOutputFormat* muxer = av_guess_format(demuxer->name, nullptr, nullptr);
            if (muxer && muxer->extensions && std::string_view(muxer->name) == demuxer->name)
                addList(out, muxer->extensions);
        }
        return out;
    }();
    return playable;
}

DropReader::Readable DropFileTypes::readable() {
    return {readablePictures(), playableExtensions(), &DropFileTypes::contentType};
}

std::vector<std::string> DropFileTypes::filePaths(const QMimeData& data) {
    std::vector<std::string> out;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) out.push_back(url.toLocalFile().toStdString());
    return out;
}

std::vector<DropSource> DropFileTypes::sources(const QMimeData& data) {
    std::vector<std::string> formats;
    std::vector<std::string> urls;
    for (const QString& f : data.formats()) formats.push_back(f.toStdString());
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    const auto types = dragTypeIdentifiers(formats, data.hasUrls() ? std::optional(urls) : std::nullopt);
    return DropReader::sources(types, filePaths(data), readable());
}

DropSource DropFileTypes::source(const std::string& path) { return DropReader::source(path, readable()); }

}  // namespace corvane
