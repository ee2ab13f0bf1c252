/*
 * Turns dropped pictures into copies in another format or into one PDF, and reads from a drag
 * which pictures it carries. An input goes through source, which holds the raw bytes and settles
 * type, size and frame count from the content, then frame or frames decodes those bytes and encode
 * writes the pixels. HEIF data takes libheif's path and the rest Qt's readers, with the pixel
 * limit checked on both before large buffers are made wherever the size is known in advance.
 * Failures travel as exceptions from any depth; run catches them and lists them as sentences in
 * its result. Files are created only where none exists, so a conversion expects its target path to
 * be free.
 */
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"

#include <fcntl.h>
#include <libheif/heif.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

#include "CorvaneApp/DropWork/DropWork.hpp"
#include "CorvaneApp/DropWork/DropWorkBudget.hpp"
#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Pictures/GifWriter.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureMetadata.hpp"
#include "CorvaneApp/DropWork/Pictures/WebPWriter.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"
#include "Island/DropKinds.hpp"
#include "Shelf/ShelfIngest.hpp"
#include "Shelf/WorkspaceLayout.hpp"

namespace corvane {

namespace {

// Maps the MIME types one at a time and keeps only identifiers that stand for a known picture
// format, so other types a Qt plug-in reports drop out. The set also merges MIME types that share
// an identifier.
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
    // The URLs are passed as whole strings, scheme included, because the scheme is what separates
    // a file from a web address. A drag without URLs passes nullopt, which is not the same as an
    // empty list.
    std::vector<std::string> urls;
    for (const QUrl& url : data.urls()) urls.push_back(url.toString().toStdString());
    return dragTypeIdentifiers(formatsOf(data), data.hasUrls() ? std::optional(urls) : std::nullopt);
}

// The bytes of the first of the drag's formats that stands for `identifier`.
std::optional<QByteArray> bytesFor(const QMimeData& data, const std::string& identifier) {
    for (const QString& format : data.formats()) {
        const auto ids = dragTypeIdentifiers({format.toStdString()});
        // A format counts only when it maps to exactly one identifier; one that maps to several is
        // passed over even if the wanted one is among them.
        if (ids.size() == 1 && ids.front() == identifier) return data.data(format);
    }
    return std::nullopt;
}

}  // namespace

// Built on the first call and kept for the life of the process, so a codec that turns up later is
// not noticed. The initialisation of a static local is thread-safe, and callers may hold on to the
// reference.
const std::set<std::string>& PictureConverter::writableTypeIdentifiers() {
    static const std::set<std::string> writable = [] {
        std::set<std::string> out = identifiersOf(QImageWriter::supportedMimeTypes());
        // GIF and WebP have writers of their own; HEIC and AVIF as far as libheif has encoders.
        out.insert(std::string(pictureTypeIdentifier(PictureFormat::gif)));
        out.insert(std::string(pictureTypeIdentifier(PictureFormat::webp)));
        // Asks the libheif in use, since its encoders differ from one installation to another.
        // encode looks HEIC and AVIF up in this same set before it starts, so the two answers
        // agree.
        if (heif_have_encoder_for_format(heif_compression_HEVC))
            out.insert(std::string(pictureTypeIdentifier(PictureFormat::heic)));
        if (heif_have_encoder_for_format(heif_compression_AV1))
            out.insert(std::string(pictureTypeIdentifier(PictureFormat::avif)));
        return out;
    }();
    return writable;
}

const std::set<std::string>& PictureConverter::readableTypeIdentifiers() {
    static const std::set<std::string> readable = [] {
        QList<QByteArray> mimes;
        for (const std::string& mime : DropFileTypes::readablePictures())
            mimes.push_back(QByteArray::fromStdString(mime));
        return identifiersOf(mimes);
    }();
    return readable;
}

DropReader::Readable PictureConverter::readable() { return DropFileTypes::readable(); }

// Classifies by the drag's format names alone, while inputs also passes the URLs. Each file the
// reader reports gives one entry, and a file that is no picture becomes a default PictureSource,
// so it still counts in the row.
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
        // Picture data whose format is not recognised still shows as one picture, with its format
        // left open.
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
    // The order is the preference: a drag offering both TIFF and PNG is taken as PNG. The second
    // value is the file extension for the name given to the data.
    static const std::pair<const char*, const char*> flavours[] = {
        {"public.png", "png"}, {"public.jpeg", "jpg"}, {"public.tiff", "tiff"}};
    for (const auto& [identifier, extension] : flavours) {
        if (std::find(types.begin(), types.end(), identifier) == types.end()) continue;
        const auto bytes = bytesFor(data, identifier);
        // The first flavour the drag lists decides. If its bytes are absent or empty the answer is
        // an empty list, and the later flavours are not tried.
        if (!bytes || bytes->isEmpty()) return out;
        // The hint is the last component of the first URL, a web address as much as a file; made
        // one safe name so that nothing from outside reaches another folder.
        std::optional<std::string> hint;
        if (const auto urls = data.urls(); !urls.isEmpty())
            if (std::string name = safeComponent(urls.front().fileName().toStdString()); !name.empty())
                hint = std::move(name);
        out.push_back(PictureInput::ofData(bytes->toStdString(), WorkspaceLayout::droppedImageName(hint, extension)));
        return out;
    }
    return out;
}

namespace {

using DropWork::Failure;

// Leaves by exception, so code after a failed check can rely on what was checked. Whatever must be
// released needs an owner on the stack, as HeifContext is, or must be released by hand before the
// call, as writeExclusive does with its descriptor.
[[noreturn]] void fail(Failure::Case failure) { throw Failure(failure); }

// Qt's default allocation limit refuses ordinary photos; the size limits below are checked first.
void raiseAllocationLimit() {
    static std::once_flag once;
    // The limit is in megabytes and holds for the whole process, so it is set once however many
    // threads arrive here. A picture of 150 million pixels at 4 bytes each needs 600 million bytes
    // and fits.
    std::call_once(once, [] { QImageReader::setAllocationLimit(1024); });
}

// Reads the whole file into memory. An empty file comes back as an empty string, which source then
// refuses.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(Failure::Case::unreadable);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(Failure::Case::unreadable);
    return bytes;
}

// Turns Qt's format name into the identifier used in Source. A name not listed gets the prefix, so
// "jp2" becomes "public.jp2"; an empty name stays empty, and source takes that as unreadable.
// convert compares the result with "public.png", so that spelling must stay.
std::string typeOfQtFormat(const QByteArray& format) {
    const QByteArray f = format.toLower();
    if (f == "png") return "public.png";
    if (f == "jpeg" || f == "jpg") return "public.jpeg";
    if (f == "gif") return "com.compuserve.gif";
    if (f == "webp") return "org.webmproject.webp";
    if (f == "tif" || f == "tiff") return "public.tiff";
    if (f == "bmp") return "com.microsoft.bmp";
    if (f == "ico") return "com.microsoft.ico";
    return f.isEmpty() ? std::string() : "public." + f.toStdString();
}

// Owns the libheif objects of one decode or encode, so that each early return and each throw
// releases them. The image and the handle go before the context they came from. It must not be
// copied, since both copies would release the same pointers.
struct HeifContext {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~HeifContext() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        heif_context_free(context);
    }
};

// Decides from the first bytes which of the two paths a picture takes. Fewer than 12 bytes cannot
// hold the opening box with its main brand. Only a definite yes counts: a brand libheif is unsure
// of or does not support goes on to Qt's readers.
bool isHeif(const std::string& bytes) {
    if (bytes.size() < 12) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), 64));
    return heif_check_filetype(data, length) == heif_filetype_yes_supported;
}

// Looks at the main brand only: the still and sequence brands of AVIF give "public.avif", and any
// other brand gives "public.heic". It is meant for bytes that isHeif has accepted.
std::string heifType(const std::string& bytes) {
    const auto brand = heif_main_brand(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<int>(std::min<size_t>(bytes.size(), 64)));
    return brand == heif_avif || brand == heif_avis ? "public.avif" : "public.heic";
}

// The primary picture of a HEIF file, upright (libheif applies its rotations and mirrors).
std::optional<QImage> decodeHeif(const std::string& bytes, bool sizeOnly, QSize* size) {
    HeifContext heif;
    if (!heif.context) return std::nullopt;
    // The context refers to the caller's bytes instead of copying them, so the string must stay
    // alive and unchanged until the context is freed at the end of this function.
    if (heif_context_read_from_memory_without_copy(heif.context, bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    if (heif_context_get_primary_image_handle(heif.context, &heif.handle).code != heif_error_Ok) return std::nullopt;
    const int width = heif_image_handle_get_width(heif.handle);
    const int height = heif_image_handle_get_height(heif.handle);
    // Set before the limit check, and left untouched when parsing fails earlier. A caller that
    // starts with a default QSize then still has -1 × -1, which fitsLimits refuses.
    if (size) *size = QSize(width, height);
    // With sizeOnly the answer is empty even when all went well; the result is then in size alone.
    // Pictures over the limit stop here, before libheif allocates their pixels.
    if (sizeOnly || !PictureConverter::fitsLimits(width, height)) return std::nullopt;
    if (heif_decode_image(heif.handle, &heif.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return std::nullopt;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(heif.image, heif_channel_interleaved, &stride);
    // The size is read again from the decoded image, because it is this image's rows that are
    // copied below.
    const int w = heif_image_get_width(heif.image, heif_channel_interleaved);
    const int h = heif_image_get_height(heif.image, heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0) return std::nullopt;
    QImage out(w, h, QImage::Format_RGBA8888);
    if (out.isNull()) return std::nullopt;
    // Copied row by row because libheif's stride may be longer than the pixels of a row. Only the
    // w × 4 pixel bytes are taken from each.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.scanLine(y), plane + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(w) * 4);
    return out;
}

void encodeHeif(const QImage& picture, PictureFormat format, const std::filesystem::path& at, int quality) {
    HeifContext heif;
    if (!heif.context) fail(Failure::Case::unwritable);
    const auto compression = format == PictureFormat::avif ? heif_compression_AV1 : heif_compression_HEVC;
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(heif.context, compression, &encoder).code != heif_error_Ok || !encoder)
        fail(Failure::Case::unwritable);
    // Takes over the encoder at once, since the checks below leave by throwing. Declared after
    // heif, it is destroyed first, so the encoder is released while its context still exists.
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> owned(encoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder, quality);
    const bool alpha = picture.hasAlphaChannel();
    // The pixels are brought into the exact byte order of the libheif image made below: four bytes
    // a pixel with alpha, three without. This format, the chroma constant and the row length
    // further down must change together.
    const QImage rgb = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    if (heif_image_create(width, height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &heif.image)
            .code != heif_error_Ok)
        fail(Failure::Case::unwritable);
    if (heif_image_add_plane(heif.image, heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
        fail(Failure::Case::unwritable);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(heif.image, heif_channel_interleaved, &stride);
    if (!plane) fail(Failure::Case::unwritable);
    // The length of the pixels alone, without padding. QImage aligns its rows to 4 bytes, so an
    // opaque row 5 pixels wide holds 15 bytes in a 16-byte line, and libheif's stride may differ
    // again.
    const size_t row = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) std::memcpy(plane + static_cast<ptrdiff_t>(y) * stride, rgb.constScanLine(y), row);
    if (heif_context_encode_image(heif.context, heif.image, encoder, nullptr, nullptr).code != heif_error_Ok)
        fail(Failure::Case::unwritable);
    // libheif writes by name; the folder is the run's own, and nothing may be there yet.
    if (std::filesystem::exists(at)) fail(Failure::Case::unwritable);
    if (heif_context_write_to_file(heif.context, at.c_str()).code != heif_error_Ok) fail(Failure::Case::unwritable);
}

void writeExclusive(const std::filesystem::path& at, const std::string& bytes) {
    // O_EXCL makes the check for an existing file and the creation one step, so a file or link
    // already at the path makes this fail and is never overwritten.
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(Failure::Case::unwritable);
    size_t done = 0;
    // One write may take only part of the bytes, so the loop goes on from where the last one
    // stopped. An interrupted call is simply repeated; a result of 0 counts as failure, so the
    // loop cannot spin without progress. Empty input leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            fail(Failure::Case::unwritable);
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) fail(Failure::Case::unwritable);
}

// Only ever shrinks. With a limit of 1000, 4000 × 3000 becomes 1000 × 750 and 800 × 600 stays. A
// very thin picture such as 5000 × 2 would round to 1000 × 0; expandedTo keeps it at 1000 × 1.
QSize fitted(const QSize& size, std::optional<int> maxSide) {
    if (!maxSide || (size.width() <= *maxSide && size.height() <= *maxSide)) return size;
    return size.scaled(*maxSide, *maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// A PNG's pHYs chunk or a JPEG's JFIF density, in dots per inch.
std::optional<double> headerResolution(const std::string& bytes) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto be32 = [&](size_t i) {
        return (uint32_t(byte(i)) << 24) | (uint32_t(byte(i + 1)) << 16) | (uint32_t(byte(i + 2)) << 8) | byte(i + 3);
    };
    if (bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        // Walks the chunks after the 8-byte signature. Each has 4 bytes of length, 4 of type, its
        // data and 4 of checksum, so the loop condition guarantees that length and type can be
        // read.
        for (size_t at = 8; at + 12 <= bytes.size();) {
            const uint32_t length = be32(at);
            const std::string type = bytes.substr(at + 4, 4);
            if (type == "pHYs" && length >= 9 && at + 8 + 9 <= bytes.size()) {
                const uint32_t perMetre = be32(at + 8);
                // The horizontal density is the first field and the unit the ninth byte of the
                // data; only unit 1, the metre, gives a real size. 11811 dots per metre × 0.0254
                // is just under 300 dpi.
                if (byte(at + 16) == 1 && perMetre > 0) return perMetre * 0.0254;
                return std::nullopt;
            }
            // pHYs has to come before the image data, so the search ends there and skips the bulk
            // of the file.
            if (type == "IDAT" || type == "IEND") break;
            // A 13-byte IHDR at 8 leads to the next chunk at 8 + 12 + 13 = 33. The sum is made in
            // size_t, so a huge length from a damaged file moves past the end and stops the loop.
            at += 12 + static_cast<size_t>(length);
        }
        return std::nullopt;
    }
    // Matches only a file whose first segment is APP0 with the JFIF name, which puts the unit at
    // byte 13 and the horizontal density, high byte first, at 14 and 15. The length is given for
    // the string because its closing zero byte is part of the match.
    if (bytes.size() > 18 && byte(0) == 0xff && byte(1) == 0xd8 && byte(2) == 0xff && byte(3) == 0xe0 &&
        bytes.compare(6, 5, std::string("JFIF\0", 5)) == 0) {
        const int units = byte(13);
        const double density = (byte(14) << 8) | byte(15);
        // Unit 1 is dots per inch and unit 2 dots per centimetre: 118 gives 118 × 2.54 = 299.72
        // dpi. Unit 0 states only a pixel shape, so it falls through to no answer.
        if (density > 0 && units == 1) return density;
        if (density > 0 && units == 2) return density * 2.54;
    }
    return std::nullopt;
}

// Covers the formats encode leaves to Qt; GIF, WebP, HEIC and AVIF are written by their own
// branches there before this is asked.
QByteArray qtFormatOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::jpeg:
            return "jpeg";
        case PictureFormat::png:
            return "png";
        case PictureFormat::tiff:
            return "tiff";
        case PictureFormat::bmp:
            return "bmp";
        default:
            return {};
    }
}

}  // namespace

bool PictureConverter::fitsLimits(int width, int height) {
    // The product is formed in 64 bits: 50000 × 50000 is 2.5 billion and would overflow an int.
    // 15000 × 10000 is exactly the limit and passes. Zero and the -1 of an invalid QSize are
    // refused.
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

PictureConverter::Source PictureConverter::source(const PictureInput& input) {
    raiseAllocationLimit();
    Source out;
    out.bytes = input.file ? readFile(*input.file) : input.bytes;
    if (out.bytes.empty()) fail(Failure::Case::unreadable);
    if (isHeif(out.bytes)) {
        QSize size;
        // The return value is always empty for a size-only call and so is ignored. If the data
        // cannot be parsed, size stays invalid and the next check refuses it.
        decodeHeif(out.bytes, true, &size);
        if (!fitsLimits(size.width(), size.height()) ||
            !heif_have_decoder_for_format(heifType(out.bytes) == "public.avif" ? heif_compression_AV1
                                                                               : heif_compression_HEVC))
            fail(Failure::Case::unreadable);
        out.heif = true;
        out.type = heifType(out.bytes);
        return out;
    }
    // Wraps the bytes without copying them, so they must outlive the reader and not change while
    // it works. The same holds in frame and frames.
    QByteArray data = QByteArray::fromRawData(out.bytes.data(), static_cast<qsizetype>(out.bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) fail(Failure::Case::unreadable);
    out.type = typeOfQtFormat(reader.format());
    const QSize size = reader.size();
    // Some formats do not tell their size before decoding. Those pass here, and frame checks the
    // limit on the decoded picture instead.
    if (out.type.empty() || (size.isValid() && !fitsLimits(size.width(), size.height())))
        fail(Failure::Case::unreadable);
    // Qt counts 0 images for formats without animation; such a picture still has its one frame.
    out.frames = std::max(1, reader.imageCount());
    return out;
}

std::optional<QImage> PictureConverter::frame(const Source& source, int index, bool upright,
                                              std::optional<int> maxSide) {
    raiseAllocationLimit();
    if (source.heif) {
        // Only the primary picture of a HEIF file is offered, so there is no other index. upright
        // plays no part in this branch, because decodeHeif always returns the picture turned.
        if (index != 0) return std::nullopt;
        auto picture = decodeHeif(source.bytes, false, nullptr);
        if (!picture) return std::nullopt;
        const QSize size = fitted(picture->size(), maxSide);
        if (size != picture->size()) *picture = picture->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return picture;
    }
    QByteArray data = QByteArray::fromRawData(source.bytes.data(), static_cast<qsizetype>(source.bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(upright);
    const QSize size = reader.size();
    if (size.isValid() && !fitsLimits(size.width(), size.height())) return std::nullopt;
    // Scaling is asked of the reader before it reads, which lets formats that can do so decode
    // straight to the smaller size. The limit is a square, so a quarter turn applied afterwards
    // still fits inside it.
    if (size.isValid()) reader.setScaledSize(fitted(size, maxSide));
    if (index > 0 && !reader.jumpToImage(index)) {
        // Where the format cannot jump, the earlier frames are read and dropped: for index 2,
        // frames 0 and 1 go, and the read below returns frame 2.
        for (int i = 0; i < index; ++i)
            if (reader.read().isNull()) return std::nullopt;
    }
    QImage picture = reader.read();
    if (picture.isNull() || !fitsLimits(picture.width(), picture.height())) return std::nullopt;
    // Only for formats that gave no size beforehand; the others were already scaled by the reader.
    if (!size.isValid() && maxSide) {
        const QSize target = fitted(picture.size(), maxSide);
        if (target != picture.size()) picture = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

std::optional<QImage> PictureConverter::orientedImage(const Source& source) { return frame(source, 0, true); }

std::optional<QImage> PictureConverter::onWhite(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    QImage out(picture.size(), QImage::Format_RGB32);
    if (out.isNull()) return std::nullopt;
    // The density is carried over so that the flattened copy keeps the same physical size when it
    // is written.
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(QRect(QPoint(0, 0), picture.size()), picture);
    return out;
}

// Goes by whether there is an alpha channel, not by the pixel values, so a fully opaque PNG with
// alpha answers true. HEIF tells this from its header; for other formats frame 0 is decoded in
// full. Data that does not decode gives false.
bool PictureConverter::hasAlpha(const Source& source) {
    if (source.heif) {
        HeifContext heif;
        if (heif_context_read_from_memory_without_copy(heif.context, source.bytes.data(), source.bytes.size(), nullptr)
                    .code != heif_error_Ok ||
            heif_context_get_primary_image_handle(heif.context, &heif.handle).code != heif_error_Ok)
            return false;
        return heif_image_handle_has_alpha_channel(heif.handle) != 0;
    }
    const auto picture = frame(source, 0, false);
    return picture && picture->hasAlphaChannel();
}

std::optional<PictureConverter::Moving> PictureConverter::frames(const Source& source, std::optional<int> maxSide) {
    raiseAllocationLimit();
    Moving out;
    // A still picture becomes one frame with a delay of 100 ms, so callers can treat still and
    // moving pictures alike.
    if (source.heif || source.frames < 2) {
        auto picture = frame(source, 0, true, maxSide);
        if (!picture) return std::nullopt;
        out.frames.push_back({*picture, 100});
        return out;
    }
    QByteArray data = QByteArray::fromRawData(source.bytes.data(), static_cast<qsizetype>(source.bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || !fitsLimits(size.width(), size.height())) return std::nullopt;
    const QSize target = fitted(size, maxSide);
    // A moving picture is read frame by frame like a PDF's pages: within the job's page cap and time.
    DropWork::checkPageCount(source.frames);
    for (int i = 0; i < source.frames; ++i) {
        DropWork::checkJob();
        QImage picture = reader.read();
        // A frame that does not decode ends the reading, and the frames before it are kept. Only
        // when not even the first can be read is the answer empty.
        if (picture.isNull()) break;
        // Asked after the read, since the reader's delay belongs to the frame it has just
        // returned. A delay of 0 or below becomes 100 ms.
        const int delay = reader.nextImageDelay();
        if (picture.size() != target) picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out.frames.push_back({std::move(picture), delay > 0 ? delay : 100});
    }
    if (out.frames.empty()) return std::nullopt;
    // Qt counts -1 for ever; the writers count 0.
    const int loops = reader.loopCount();
    out.loops = loops < 0 ? 0 : loops;
    return out;
}

// The density in the file's own header wins, and EXIF is asked only when there is none. HEIF data
// matches neither header, so EXIF is its only source here.
std::optional<double> PictureConverter::resolution(const Source& source) {
    if (auto header = headerResolution(source.bytes)) return header;
    return PictureMetadata::exifResolution(source.bytes);
}

// Picks the writer by format, and each branch refuses an existing file. lossless reaches only the
// WebP writer, and quality has no effect on GIF.
void PictureConverter::encode(const QImage& picture, PictureFormat format, const Path& at, int quality, bool lossless) {
    switch (format) {
        case PictureFormat::webp: {
            const auto bytes = WebPWriter::data(picture, static_cast<float>(quality), lossless);
            if (!bytes) fail(Failure::Case::unwritable);
            writeExclusive(at, *bytes);
            return;
        }
        case PictureFormat::gif:
            if (!GifWriter::write({{picture, 0}}, 0, at)) fail(Failure::Case::unwritable);
            return;
        case PictureFormat::heic:
        case PictureFormat::avif:
            if (!writableTypeIdentifiers().count(std::string(pictureTypeIdentifier(format))))
                fail(Failure::Case::unwritable);
            encodeHeif(picture, format, at, quality);
            return;
        default:
            break;
    }
    QFile file(QString::fromStdString(at.string()));
    // NewOnly makes Qt fail if the file exists, as O_EXCL does in writeExclusive.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) fail(Failure::Case::unwritable);
    QImageWriter writer(&file, qtFormatOf(format));
    writer.setQuality(quality);
    if (!writer.canWrite() || !writer.write(picture)) fail(Failure::Case::unwritable);
    // Closing flushes what QFile still buffers, so a full disk may show only now. The error is
    // therefore checked after the close, even though the writer reported success.
    file.close();
    if (file.error() != QFileDevice::NoError) fail(Failure::Case::unwritable);
}

void PictureConverter::encodeMoving(const Moving& moving, PictureFormat format, const Path& at, int quality,
                                    bool lossless) {
    if (moving.frames.empty()) fail(Failure::Case::unreadable);
    // A single frame, or a format other than GIF and WebP, goes through encode, and further
    // frames, delays and loop count are dropped.
    if (moving.frames.size() == 1 || (format != PictureFormat::gif && format != PictureFormat::webp)) {
        encode(moving.frames.front().first, format, at, quality, lossless);
        return;
    }
    if (format == PictureFormat::gif) {
        std::vector<GifWriter::Frame> frames;
        for (const auto& [picture, delay] : moving.frames) frames.push_back({picture, delay});
        if (!GifWriter::write(frames, moving.loops, at)) fail(Failure::Case::unwritable);
        return;
    }
    std::vector<WebPWriter::Frame> frames;
    for (const auto& [picture, delay] : moving.frames) frames.push_back({picture, delay});
    const auto bytes = WebPWriter::animation(frames, moving.loops, static_cast<float>(quality), lossless);
    if (!bytes) fail(Failure::Case::unwritable);
    writeExclusive(at, *bytes);
}

void PictureConverter::convert(const PictureInput& input, PictureFormat format, const Path& at) {
    const Source opened = source(input);
    // Handled first because WebP takes the upright picture whether it has alpha or not. A PNG
    // source is kept lossless; other sources use quality 90.
    if (format == PictureFormat::webp) {
        const auto picture = orientedImage(opened);
        if (!picture) fail(Failure::Case::unreadable);
        encode(*picture, format, at, 90, opened.type == "public.png");
        return;
    }
    // JPEG holds no alpha, so the picture is laid over white. It is already turned upright here,
    // and copying the old metadata could bring back an orientation tag that turns it a second
    // time.
    if (format == PictureFormat::jpeg && hasAlpha(opened)) {
        const auto picture = orientedImage(opened);
        if (!picture) fail(Failure::Case::unreadable);
        const auto flat = onWhite(*picture);
        if (!flat) fail(Failure::Case::unwritable);
        encode(*flat, format, at, 90);
        return;
    }
    // Frame 0 straight from the source: the stored pixels, with the metadata copied beside them,
    // so that the orientation tag still tells how to turn them. HEIF decodes upright already.
    const auto picture = frame(opened, 0, opened.heif);
    if (!picture) fail(Failure::Case::unreadable);
    encode(*picture, format, at, 90);
    // Comes after encode, which creates the file and would refuse to run if one were already
    // there. HEIF is left out because its pixels are already turned.
    if (!opened.heif) PictureMetadata::copy(opened.bytes, at);
}

void PictureConverter::makePDF(const std::vector<PictureInput>& inputs, const Path& at) {
    struct Page {
        QImage picture;
        QSizeF points;
    };
    std::vector<Page> pages;
    // All pictures are decoded before the file is made, so one bad input ends the job without
    // leaving a half-written PDF. The price is that every page's pixels are in memory at once.
    for (const PictureInput& input : inputs) {
        const Source opened = source(input);
        auto picture = orientedImage(opened);
        if (!picture) fail(Failure::Case::unreadable);
        const double dpi = resolution(opened).value_or(72.0);
        // One inch is 72 points, so a picture 3000 pixels wide at 300 dpi gets 3000 × 0.24 = 720
        // points, or 10 inches. Without a resolution one pixel is one point. The horizontal value
        // serves both directions.
        const double perPixel = 72.0 / (dpi > 0 ? dpi : 72.0);
        const QSizeF points(picture->width() * perPixel, picture->height() * perPixel);
        pages.push_back({std::move(*picture), points});
    }
    if (pages.empty()) fail(Failure::Case::unwritable);
    QFile file(QString::fromStdString(at.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) fail(Failure::Case::unwritable);
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("Corvane"));
    // At 72 dpi one painter unit is one point, so the page sizes in points can be used directly as
    // drawing rectangles.
    writer.setResolution(72);
    const auto layout = [](const QSizeF& points) {
        // ExactMatch keeps Qt from snapping a size close to a standard one, such as A4, to that
        // paper. Portrait leaves width and height as given, so wide pictures keep their wide page;
        // with no margins the picture covers it all.
        return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    };
    if (!writer.setPageLayout(layout(pages.front().points))) fail(Failure::Case::unwritable);
    QPainter painter;
    if (!painter.begin(&writer)) fail(Failure::Case::unwritable);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // The layout must be set before newPage, because it applies to the page begun next.
            // The first page got its layout before the painter started.
            if (!writer.setPageLayout(layout(pages[i].points)) || !writer.newPage()) fail(Failure::Case::unwritable);
        }
        painter.drawImage(QRectF(QPointF(0, 0), pages[i].points), pages[i].picture);
    }
    // Ending the painter writes the closing part of the PDF, so it has to come before the file is
    // closed.
    if (!painter.end()) fail(Failure::Case::unwritable);
    file.close();
    if (file.error() != QFileDevice::NoError) fail(Failure::Case::unwritable);
}

void PictureConverter::write(const Path& to, const std::function<void(const Path& temporary)>& body) {
    DropWork::write(to, body);
}

// Rethrows the stored exception to find its type. The two common failures get the picture row's
// own sentences, other Failure cases their own, and anything else goes to DropWork::reason.
std::string PictureConverter::reason(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        if (failure.failure() == Failure::Case::unreadable) return PictureConversionResult::unreadable();
        if (failure.failure() == Failure::Case::unwritable) return PictureConversionResult::unwritable();
        return failure.sentence();
    } catch (...) {
        return DropWork::reason(error);
    }
}

PictureConversionResult PictureConverter::run(const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                              const std::vector<std::string>& names, const Path& tray) {
    PictureConversionResult result{target, 0, {}};
    if (std::holds_alternative<PictureTarget::OnePDF>(target.value)) {
        if (names.empty()) return result;
        try {
            // All or nothing: one unreadable input fails the whole PDF. The failure is listed
            // under the output's name, since the error does not say which input caused it.
            write(tray / names.front(), [&](const Path& temporary) { makePDF(inputs, temporary); });
            result.made = 1;
        } catch (...) {
            result.failures.push_back({names.front(), reason(std::current_exception())});
        }
        return result;
    }
    const PictureFormat format = std::get<PictureTarget::Format>(target.value).format;
    const DropWork::JobBudget budget;
    // Stops at the shorter list: with three inputs and two names the third is neither made nor
    // listed as failed.
    for (size_t i = 0; i < inputs.size() && i < names.size(); ++i) {
        try {
            // Inside the try, so an exception from this check is recorded against the current
            // input and the loop moves on to the next, just as after a failed conversion.
            DropWork::checkJob();
            write(tray / names[i], [&](const Path& temporary) { convert(inputs[i], format, temporary); });
            ++result.made;
        } catch (...) {
            result.failures.push_back({inputs[i].displayName(), reason(std::current_exception())});
        }
    }
    return result;
}

}  // namespace corvane
