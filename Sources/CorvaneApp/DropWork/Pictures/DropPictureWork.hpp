#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Shelf/PictureCopies.hpp"

// The drop box's work on pictures: smaller copies, copies without the location, and the words in
// a picture. Every function blocks and throws: `DropWork::Failure` for what it finds itself,
// other errors unchanged. The output's extension names the format written where the work keeps
// the format.
namespace corvane::DropPictureWork {

using Path = std::filesystem::path;
// A file's size in bytes, or nothing when it cannot be read.
using SizeReader = std::function<std::optional<std::uintmax_t>(const Path& file)>;

// Smaller copies are at most this many pixels on their longer side.
inline constexpr int kSmallerSide = 2048;

std::optional<std::uintmax_t> fileSize(const Path& file);
// A file input's size on disk, a data input's byte count.
std::optional<std::uintmax_t> size(const PictureInput& input, const SizeReader& sizes = fileSize);

// The lines Tesseract (LSTM, English) reads in the picture with a confidence of at least 50, one
// line break between them; empty when it reads none. Throws when the engine does not start.
std::string text(const QImage& picture);
std::string text(const PictureInput& input);

// Cutting the subject out needs a model this machine does not have: always `unwritable`.
void cutOut(const PictureInput& input, const Path& at);

// A copy at most 2048 pixels a side at quality 70 without the input's metadata, in the format of
// the extension (JPEG when it names none; a see-through JPEG source drawn over white). A moving
// GIF or WebP copied into its own format keeps every frame, its delays and its loop count; other
// many-frame pictures shrink from their first frame. A copy not smaller than the input throws
// `alreadySmall`; when either size is unknown the copy counts as made.
void smaller(const PictureInput& input, const Path& at, const SizeReader& sizes = fileSize);

// A copy without GPS: in the input's own format the same bytes with every GPS field taken out;
// where that format cannot be rewritten, or in another format, the picture written again with
// its metadata minus the location. An extension naming no picture format throws `unwritable`.
void withoutLocation(const PictureInput& input, const Path& at);

}  // namespace corvane::DropPictureWork
