/*
 * Writes pictures as a GIF through giflib, a single one as a still and several as a loop. `write`
 * creates the file and puts the screen size and loop count first, then hands the frames one by one
 * to `putFrame`, which has `indexed` reduce each to its own palette of at most 256 colours. The
 * blocks must go out in this order, since giflib writes them as they come. Any failure ends the
 * frames and yields false, with the file still closed properly.
 */
#include "CorvaneApp/DropWork/Pictures/GifWriter.hpp"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

// A frame as palette indexes with the palette; the transparent entry, when there is one, last.
struct Indexed {
    QImage indexes;
    std::vector<GifColorType> palette;
    // The index of the see-through entry, or -1 when the frame has none. It follows the real
    // colours, with only black padding behind it: 100 colours give index 100 in a palette of 128.
    int transparent = -1;
};

// Six evenly spaced levels per channel, 216 colours in all, which leaves room for a transparent
// entry. Red 255, green 0, blue 51 sits at 5 * 36 + 0 * 6 + 1 = 181.
QList<QRgb> webPalette() {
    QList<QRgb> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) table.push_back(qRgb(r * 51, g * 51, b * 51));
    return table;
}

// GIF pixels are either see-through or solid, so alpha below 128 becomes the transparent entry and
// the rest opaque. The colours are reduced without alpha first, and the see-through pixels are
// overwritten afterwards.
Indexed indexed(const QImage& picture) {
    const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
    bool seeThrough = false;
    for (int y = 0; y < straight.height() && !seeThrough; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            if (qAlpha(line[x]) < 128) {
                seeThrough = true;
                break;
            }
    }
    const QImage opaque = straight.convertToFormat(QImage::Format_RGB32);
    const auto flags = Qt::DiffuseDither | Qt::PreferDither | Qt::ThresholdAlphaDither;
    QImage indexes = opaque.convertToFormat(QImage::Format_Indexed8, flags);
    // Room for the transparent entry: a frame of exactly 256 colours takes the fixed palette.
    if (indexes.colorCount() > 255 || indexes.colorCount() < 1)
        indexes = opaque.convertToFormat(QImage::Format_Indexed8, webPalette(), flags);
    Indexed out;
    for (const QRgb colour : indexes.colorTable())
        out.palette.push_back({static_cast<GifByteType>(qRed(colour)), static_cast<GifByteType>(qGreen(colour)),
                               static_cast<GifByteType>(qBlue(colour))});
    if (seeThrough) {
        // The entry is added to `palette` alone and not to the image's own colour table. That
        // suffices because `putFrame` takes the raw index bytes and this palette. The index is at
        // most 255 here, so it fits a byte.
        out.transparent = static_cast<int>(out.palette.size());
        out.palette.push_back({0, 0, 0});
        for (int y = 0; y < straight.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
            uchar* target = indexes.scanLine(y);
            for (int x = 0; x < straight.width(); ++x)
                if (qAlpha(line[x]) < 128) target[x] = static_cast<uchar>(out.transparent);
        }
    }
    // A GIF palette holds a power of two entries.
    size_t size = 2;
    while (size < out.palette.size()) size *= 2;
    // giflib makes no colour map for other counts. 217 entries grow to 256, and a single colour to
    // 2.
    out.palette.resize(size, GifColorType{0, 0, 0});
    out.indexes = std::move(indexes);
    return out;
}

// Closes the descriptor on an early return, until `write` gives it away by setting -1.
struct File {
    int fd = -1;
    ~File() {
        if (fd >= 0) ::close(fd);
    }
};

bool putFrame(GifFileType* gif, const GifWriter::Frame& frame, bool moving) {
    const Indexed picture = indexed(frame.picture);
    const int width = picture.indexes.width();
    const int height = picture.indexes.height();
    if (moving || picture.transparent >= 0) {
        GraphicsControlBlock control{};
        // The frame's area is cleared before the next one, so the old frame does not show through
        // the next one's transparent pixels.
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.UserInputFlag = false;
        // GIF counts delays in hundredths of a second, so the value is divided by ten and rounded:
        // 44 gives 4, 45 gives 5. Negative results become 0.
        control.DelayTime = moving ? std::max(0, (frame.delay + 5) / 10) : 0;
        control.TransparentColor = picture.transparent >= 0 ? picture.transparent : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR)
            return false;
    }
    ColorMapObject* map =
        GifMakeMapObject(static_cast<int>(picture.palette.size()), const_cast<GifColorType*>(picture.palette.data()));
    if (!map) return false;
    const bool begun = EGifPutImageDesc(gif, 0, 0, width, height, false, map) != GIF_ERROR;
    // giflib took its own copy of the map, so this one is freed whether or not the descriptor was
    // written.
    GifFreeMapObject(map);
    if (!begun) return false;
    // Lines go through a buffer because `EGifPutLine` wants writable pixels and may change them,
    // while the image's lines are const.
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::memcpy(line.data(), picture.indexes.constScanLine(y), static_cast<size_t>(width));
        if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

bool GifWriter::write(const std::vector<Frame>& frames, int loops, const std::filesystem::path& at) {
    if (frames.empty()) return false;
    const QSize size = frames.front().picture.size();
    // GIF stores width and height in 16 bits.
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535) return false;
    File file;
    // `O_EXCL` makes an existing file a failure instead of overwriting it.
    file.fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file.fd < 0) return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileHandle(file.fd, &error);
    if (!gif) return false;
    file.fd = -1;  // the GIF file owns the descriptor now and closes it
    const bool moving = frames.size() > 1;
    // Has to precede the screen descriptor, which writes the header with the version; the
    // extensions used here belong to the later GIF version.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, size.width(), size.height(), 8, 0, nullptr) != GIF_ERROR;
    if (ok && moving) {
        static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // The loop count goes low byte first: 300 is written as 44, 1. A count of 0 means looping
        // without end.
        const GifByteType loop[] = {1, static_cast<GifByteType>(loops & 0xff),
                                    static_cast<GifByteType>((loops >> 8) & 0xff)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
             EGifPutExtensionBlock(gif, sizeof application, application) != GIF_ERROR &&
             EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
    }
    for (size_t i = 0; ok && i < frames.size(); ++i) {
        // The first frame sets the size for all; a different one stops the writing.
        if (frames[i].picture.size() != size) ok = false;
        if (ok) ok = putFrame(gif, frames[i], moving);
    }
    // Runs after a failure as well, as it frees giflib's state and closes the descriptor. It also
    // writes the end of the file, so its own failure counts.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    return ok;
}

}  // namespace corvane
