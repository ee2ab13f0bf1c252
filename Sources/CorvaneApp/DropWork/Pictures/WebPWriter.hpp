#pragma once

#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace corvane::WebPWriter {

// Turns premultiplied R, G, B, A bytes into straight ones in place: every pixel whose alpha is
// neither 0 nor 255 gets each colour min(255, (C × 255 + A / 2) / A), in whole numbers.
void unpremultiply(unsigned char* rgba, size_t pixels);

// The picture as WebP bytes, lossless or lossy at `quality` (clamped to 0…100); nothing for a
// picture with a side outside 1…16383 or when the encoder gives nothing.
std::optional<std::string> data(const QImage& picture, float quality, bool lossless);

// One frame of a moving picture and how long it stays, in milliseconds.
struct Frame {
    QImage picture;
    int delay = 100;
};

// A moving WebP of the frames (all of one size), looping `loops` times (0: for ever); nothing
// when a side is out of range or the encoder refuses.
std::optional<std::string> animation(const std::vector<Frame>& frames, int loops, float quality, bool lossless);

}  // namespace corvane::WebPWriter
