/*
 * Collects what the installed libraries can open: picture MIME types from Qt and libheif, and file
 * extensions from FFmpeg's demuxers. Each set is built on first use and then kept.
 */
#include <libheif/heif.h>

#include <QImageReader>
#include <string_view>

#include "CorvaneApp/Pointer/DropFileTypes.hpp"

extern "C" {
#include <libavformat/avformat.h>
}

namespace corvane {

namespace {

// Takes a comma-separated list and adds its parts trimmed and in lower case, so "MP4, m4a" gives
// mp4 and m4a; a null list adds nothing.
void addExtensions(std::set<std::string>& out, const char* list) {
    if (!list) return;
    for (const QString& part : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.insert(part.trimmed().toLower().toStdString());
}

}  // namespace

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
        // The iterator keeps its place here and must start from null.
        void* cursor = nullptr;
        while (const AVInputFormat* demuxer = av_demuxer_iterate(&cursor)) {
            if (demuxer->extensions) {
                addExtensions(out, demuxer->extensions);
                continue;
            }
            // A demuxer without extensions borrows those of the muxer of the same name. The names
            // must be equal in full, as the lookup also accepts one name out of a muxer's
            // comma-separated list.
            const AVOutputFormat* muxer = av_guess_format(demuxer->name, nullptr, nullptr);
            if (muxer && muxer->extensions && std::string_view(muxer->name) == demuxer->name)
                addExtensions(out, muxer->extensions);
        }
        return out;
    }();
    return playable;
}

}  // namespace corvane
