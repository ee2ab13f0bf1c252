#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace corvane::StateGallery {

// An opaque picture as an 8-bit RGB PNG with its resolution. Each row is stored as its difference
// from the pixel to its left and deflated at zlib's fastest level: the gallery's pictures are flat
// colours and text, which this packs almost as small as the toolkit's writer does at its default
// (every filter tried on every row, and a slower level) in a fraction of its time. Empty when the
// picture is null or zlib fails.
std::optional<QByteArray> encodePng(const QImage& image);

}  // namespace corvane::StateGallery
