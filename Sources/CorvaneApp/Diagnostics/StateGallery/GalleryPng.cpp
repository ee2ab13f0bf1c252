/*
 * Turns a picture into the bytes of a PNG held in memory. encodePng converts the image to one
 * known pixel layout, filteredRows lays the pixels out as the format's rows, deflated packs those
 * rows, and putChunk wraps each part with its length and checksum. The chunks go out in the order
 * the format needs: header first, resolution before the pixel data, end marker last.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryPng.hpp"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::StateGallery {

namespace {

void putBigEndian(QByteArray& out, uint32_t value) {
    const std::array<char, 4> bytes = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                       static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes.data(), bytes.size());
}

void putChunk(QByteArray& out, std::string_view type, const QByteArray& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const qsizetype start = out.size();
    out.append(type.data(), static_cast<qsizetype>(type.size()));
    out.append(data);
    // The checksum covers the type and the data but not the length, so `start` is taken after the
    // length has been written.
    const auto* checked = reinterpret_cast<const Bytef*>(out.constData() + start);
    putBigEndian(out, static_cast<uint32_t>(::crc32(0, checked, static_cast<uInt>(out.size() - start))));
}

// The picture's rows, each a filter byte (1: the difference from the pixel to the left) and its
// pixels as red, green, blue.
std::vector<uint8_t> filteredRows(const QImage& image) {
    const int width = image.width();
    const size_t stride = 1 + 3 * static_cast<size_t>(width);
    std::vector<uint8_t> rows(stride * static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* row = rows.data() + stride * static_cast<size_t>(y);
        row[0] = 1;
        QRgb left = 0;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = pixels[x];
            // The difference wraps at 256, as the filter expects: red 250 followed by red 10 gives
            // -240, stored as 16, and a reader gets 250 + 16 = 266, which wraps back to 10.
            row[1 + 3 * x] = static_cast<uint8_t>(qRed(pixel) - qRed(left));
            row[2 + 3 * x] = static_cast<uint8_t>(qGreen(pixel) - qGreen(left));
            row[3 + 3 * x] = static_cast<uint8_t>(qBlue(pixel) - qBlue(left));
            left = pixel;
        }
    }
    return rows;
}

std::optional<QByteArray> deflated(const std::vector<uint8_t>& data) {
    z_stream stream{};
    if (::deflateInit(&stream, Z_BEST_SPEED) != Z_OK) return std::nullopt;
    // deflateBound is the most the packed data can take, so one call with Z_FINISH can end the
    // stream; the buffer is cut to the written size afterwards.
    QByteArray out(static_cast<qsizetype>(::deflateBound(&stream, static_cast<uLong>(data.size()))), Qt::Uninitialized);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = ::deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    ::deflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(static_cast<qsizetype>(written));
    return out;
}

}  // namespace

std::optional<QByteArray> encodePng(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    // filteredRows reads each scan line as 32-bit QRgb values, which holds only after this
    // conversion.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const std::optional<QByteArray> data = deflated(filteredRows(pixels));
    if (!data) return std::nullopt;

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBigEndian(header, static_cast<uint32_t>(pixels.width()));
    putBigEndian(header, static_cast<uint32_t>(pixels.height()));
    // The length is given because these bytes include zeros, where a plain C string would end.
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits a channel, RGB, deflate, no interlacing
    putChunk(png, "IHDR", header);
    QByteArray resolution;
    putBigEndian(resolution, static_cast<uint32_t>(pixels.dotsPerMeterX()));
    putBigEndian(resolution, static_cast<uint32_t>(pixels.dotsPerMeterY()));
    resolution.append('\x01');  // dots per metre
    putChunk(png, "pHYs", resolution);
    putChunk(png, "IDAT", *data);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace corvane::StateGallery
