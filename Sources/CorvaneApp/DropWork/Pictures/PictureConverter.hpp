#pragma once

#include <QImage>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "Island/DropReader.hpp"
#include "Shelf/PictureCopies.hpp"

class QMimeData;

namespace corvane {

// Copies of dropped pictures in another format, or all of them as one PDF, inside the shelf folder;
// what the converter can read and write, and the pictures a drag carries for the picture row. The
// picture functions the PDF and picture work build on live here too. Pictures are read by Qt's
// image plug-ins and libheif (HEIC, AVIF), and written by Qt, libheif, giflib (GIF) and libwebp
// (WebP). Everything but the two drag readers blocks and may run on any thread. Needs the
// QGuiApplication.
namespace PictureConverter {
using Path = std::filesystem::path;

// The largest picture opened: 150 million pixels in all, however long a side. Only the WebP copy
// has a side limit (the encoder's 16383 pixels), and it refuses as a writing failure.
inline constexpr long long kMaxPixels = 150'000'000;
// Whether a picture of this size may be decoded; checked before any pixel buffer exists.
bool fitsLimits(int width, int height);

// An opened picture: its bytes and what they are, told by content.
struct Source {
    std::string bytes;
    // Its type identifier ("public.png", "public.heic" …).
    std::string type;
    int frames = 1;
    bool heif = false;
};
// Opens an input; throws `DropWork::Failure` unreadable for anything that is not a picture this
// machine decodes, has no frame, or is over the size limits.
Source source(const PictureInput& input);
// Frame `index` at full size, or fitted inside `maxSide` × `maxSide` when larger; `upright` turns
// it by its orientation tag, else the stored pixels come as they are. Nothing when it does not
// decode.
std::optional<QImage> frame(const Source& source, int index = 0, bool upright = true,
                            std::optional<int> maxSide = std::nullopt);
// Frame 0, whole and turned upright.
std::optional<QImage> orientedImage(const Source& source);
// The picture drawn over opaque white; nothing for an empty picture.
std::optional<QImage> onWhite(const QImage& picture);
// Whether frame 0 has see-through pixels.
bool hasAlpha(const Source& source);
// Every frame with how long it stays in milliseconds, fitted inside `maxSide` when given, and the
// loop count (0: for ever).
struct Moving {
    std::vector<std::pair<QImage, int>> frames;
    int loops = 0;
};
std::optional<Moving> frames(const Source& source, std::optional<int> maxSide);
// Horizontal resolution in dots per inch from the file (PNG pHYs, JPEG JFIF, EXIF), or nothing.
std::optional<double> resolution(const Source& source);

// Writes one picture in `format` at `at` (created exclusively), lossy formats at `quality`
// (0…100), WebP lossless when asked. Throws `DropWork::Failure` unwritable when this machine
// does not write the format or the write fails.
void encode(const QImage& picture, PictureFormat format, const Path& at, int quality, bool lossless = false);
// A moving GIF or WebP of the frames; other formats take the first frame only.
void encodeMoving(const Moving& moving, PictureFormat format, const Path& at, int quality, bool lossless = false);

// A copy of the input in `format`, written exactly at `at`: a JPEG of a see-through picture is
// drawn upright over white without metadata; WebP from the upright picture, lossless for a PNG;
// every other copy keeps the stored pixels of frame 0 and its metadata where the format holds it.
void convert(const PictureInput& input, PictureFormat format, const Path& at);
// One PDF of the inputs in order, one page each, sized by the picture's resolution (72 dpi when
// it has none).
void makePDF(const std::vector<PictureInput>& inputs, const Path& at);
// Writes one output through a private temporary folder beside `to` and one move that never
// replaces (the runner's helper).
void write(const Path& to, const std::function<void(const Path& temporary)>& body);
// The sentence for any error of a conversion.
std::string reason(const std::exception_ptr& error);
// The picture row's conversion: `names` pair with the inputs by position (one PDF uses the first
// only) and are already unique in `tray`. Never throws.
PictureConversionResult run(const std::vector<PictureInput>& inputs, const PictureTarget& target,
                            const std::vector<std::string>& names, const Path& tray);

// Type identifiers of the picture formats Qt's image writer writes.
const std::set<std::string>& writableTypeIdentifiers();
// Type identifiers of the picture formats Qt's image reader reads.
const std::set<std::string>& readableTypeIdentifiers();
// The drag's pictures: one per file of a files drag (not a picture: `other`), one for picture data.
std::vector<PictureSource> sources(const QMimeData& data);
// What a drop hands the converter: every local file of a files drag (pictures or not; a file that
// is not one fails when converted), or the bytes of the first picture flavour of picture data
// (PNG, then JPEG, then TIFF) under a name made from the drag's first URL of any kind, or
// "Dropped image". Nothing for links, text and anything else.
std::vector<PictureInput> inputs(const QMimeData& data);
// What the drop reader may assume this machine opens.
DropReader::Readable readable();
}  // namespace PictureConverter

}  // namespace corvane
