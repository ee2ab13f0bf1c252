/*
 * Encodes Qt pictures as still or moving WebP. Both ways check the size first, then draw the
 * picture into a plain RGBA buffer and undo the premultiplied alpha, because Qt paints
 * premultiplied and libwebp takes straight colours. The still path uses libwebp's one-call
 * encoders; the moving one feeds frame after frame to an animation encoder and assembles the
 * result at the end.
 */
#include "CorvaneApp/DropWork/Pictures/WebPWriter.hpp"

#include <webp/encode.h>
#include <webp/mux.h>

#include <QPainter>
#include <algorithm>
#include <memory>

namespace corvane {

namespace {

constexpr int kMaxSide = 16383;

bool fits(const QSize& size) {
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxSide && size.height() <= kMaxSide;
}

// The picture drawn into a zero-filled premultiplied R, G, B, A buffer of its size, then made
// straight again: what the encoder takes.
std::vector<unsigned char> straightBuffer(const QImage& picture) {
    const int width = picture.width();
    const int height = picture.height();
    std::vector<unsigned char> buffer(static_cast<size_t>(width) * 4 * static_cast<size_t>(height), 0);
    // The canvas only borrows the buffer, so the painter writes straight into the bytes that are
    // returned. The inner block ends the painter before those bytes are read.
    QImage canvas(buffer.data(), width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
    {
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRect(0, 0, width, height), picture);
    }
    WebPWriter::unpremultiply(buffer.data(), buffer.size() / 4);
    return buffer;
}

}  // namespace

void WebPWriter::unpremultiply(unsigned char* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i) {
        unsigned char* pixel = rgba + i * 4;
        const unsigned alpha = pixel[3];
        // Alpha 0 would divide by zero and alpha 255 changes nothing. Otherwise 64 at alpha 128
        // becomes (16320 + 64) / 128 = 128, and 120 at alpha 100 would be 306 and is held at 255.
        if (alpha == 0 || alpha == 255) continue;
        for (int c = 0; c < 3; ++c)
            pixel[c] = static_cast<unsigned char>(std::min(255u, (pixel[c] * 255u + alpha / 2) / alpha));
    }
}

std::optional<std::string> WebPWriter::data(const QImage& picture, float quality, bool lossless) {
    if (!fits(picture.size())) return std::nullopt;
    std::vector<unsigned char> buffer = straightBuffer(picture);
    const int width = picture.width();
    const int height = picture.height();
    uint8_t* output = nullptr;
    const size_t size =
        lossless ? WebPEncodeLosslessRGBA(buffer.data(), width, height, width * 4, &output)
                 : WebPEncodeRGBA(buffer.data(), width, height, width * 4, std::clamp(quality, 0.0f, 100.0f), &output);
    std::optional<std::string> out;
    if (size > 0 && output) out = std::string(reinterpret_cast<const char*>(output), size);
    // The encoder's memory belongs to libwebp's allocator; the string above already has its own
    // copy.
    WebPFree(output);
    return out;
}

std::optional<std::string> WebPWriter::animation(const std::vector<Frame>& frames, int loops, float quality,
                                                 bool lossless) {
    if (frames.empty() || !fits(frames.front().picture.size())) return std::nullopt;
    const int width = frames.front().picture.width();
    const int height = frames.front().picture.height();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) return std::nullopt;
    options.anim_params.loop_count = std::max(0, loops);
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(WebPAnimEncoderNew(width, height, &options),
                                                                         &WebPAnimEncoderDelete);
    if (!encoder) return std::nullopt;
    WebPConfig config;
    if (!WebPConfigInit(&config)) return std::nullopt;
    config.lossless = lossless ? 1 : 0;
    config.quality = std::clamp(quality, 0.0f, 100.0f);
    int timestamp = 0;
    for (const Frame& frame : frames) {
        if (frame.picture.size() != QSize(width, height)) return std::nullopt;
        std::vector<unsigned char> buffer = straightBuffer(frame.picture);
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) return std::nullopt;
        // Set before the import, which fills either the ARGB or the YUV planes depending on this
        // flag.
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        const bool imported = WebPPictureImportRGBA(&picture, buffer.data(), width * 4) != 0;
        const bool added = imported && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config) != 0;
        // Freed before the outcome is looked at, so the early return does not leak the picture.
        WebPPictureFree(&picture);
        if (!added) return std::nullopt;
        // Timestamps are start times, and a delay below 1 counts as 1 so that they keep rising.
        // Delays 100, 0 and 50 start the frames at 0, 100 and 101.
        timestamp += std::max(frame.delay, 1);
    }
    // The call without a picture closes the sequence and tells how long the last frame stays,
    // until 151 in that example.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr)) return std::nullopt;
    WebPData assembled;
    WebPDataInit(&assembled);
    std::optional<std::string> out;
    if (WebPAnimEncoderAssemble(encoder.get(), &assembled) && assembled.size > 0)
        out = std::string(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    return out;
}

}  // namespace corvane
