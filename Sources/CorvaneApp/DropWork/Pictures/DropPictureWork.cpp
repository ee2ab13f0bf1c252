/*
 * Makes smaller or location-free copies of a picture and reads the words in one. Each job lets
 * `PictureConverter` decode the input, then encodes to the output path, whose extension picks the
 * format. Removing the location first tries the original bytes with their metadata edited in
 * place, and falls back to encoding the pixels again. Recognition runs Tesseract on the picture
 * flattened over white and stops early when the job has to.
 */
#include "CorvaneApp/DropWork/Pictures/DropPictureWork.hpp"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QFile>
#include <QString>
#include <memory>
#include <system_error>

#include "CorvaneApp/DropWork/DropWorkBudget.hpp"
#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureMetadata.hpp"

namespace corvane {

namespace {

using DropWork::Failure;
using Path = std::filesystem::path;

[[noreturn]] void fail(Failure::Case failure) { throw Failure(failure); }

// Below this Tesseract's line is more likely noise than writing: a photo without words reads as
// nothing rather than as stray letters.
constexpr float kLeastConfidence = 50.0f;

// The path's extension comes with its dot, which is cut off: ".png" is looked up as "png". Callers
// differ on a miss: `smaller` falls back to JPEG, `withoutLocation` fails.
std::optional<PictureFormat> formatOfOutput(const Path& at) {
    std::string extension = at.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return pictureFormatOfExtension(extension);
}

// `NewOnly` keeps an existing file from being overwritten. The flush is part of the test because
// `QFile` buffers, so a full disk may show up only there.
void writeCopy(const Path& at, const std::string& bytes) {
    QFile file(QString::fromStdString(at.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw std::system_error(std::make_error_code(std::errc::file_exists));
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.flush())
        throw std::system_error(std::make_error_code(std::errc::io_error));
}

// The picture written again in `format`: every frame of a moving picture kept in its own format,
// else frame 0's stored pixels with its metadata, the location taken out where the format
// allows.
void reencodeWithoutLocation(const PictureConverter::Source& source, PictureFormat format, const Path& at) {
    const bool sameFormat = source.type == pictureTypeIdentifier(format);
    // No metadata is carried over on this path, so there is no location to take out afterwards.
    if (sameFormat && source.frames > 1 && (format == PictureFormat::gif || format == PictureFormat::webp)) {
        const auto moving = PictureConverter::frames(source, std::nullopt);
        if (!moving) fail(Failure::Case::unreadable);
        PictureConverter::encodeMoving(*moving, format, at, 90);
        return;
    }
    // The third argument goes together with the metadata step below: it is true for HEIF sources,
    // whose metadata is not copied, and false for those whose metadata is. `smaller` passes true
    // and copies none either. Change the two together.
    auto picture = PictureConverter::frame(source, 0, source.heif);
    if (!picture) fail(Failure::Case::unreadable);
    // JPEG stores no transparency, so see-through parts are drawn over white first.
    if (format == PictureFormat::jpeg && picture->hasAlphaChannel()) {
        picture = PictureConverter::onWhite(*picture);
        if (!picture) fail(Failure::Case::unwritable);
    }
    PictureConverter::encode(*picture, format, at, 90, source.type == "public.png");
    if (!source.heif && PictureMetadata::copy(source.bytes, at)) {
        try {
            PictureMetadata::removeLocation(at);
        } catch (const std::exception&) {
            // The copy is written but its metadata cannot be rewritten: nothing may keep the place.
            std::filesystem::remove(at);
            // This time no metadata is copied afterwards, so the result has the pixels alone.
            PictureConverter::encode(*picture, format, at, 90, source.type == "public.png");
        }
    }
}

}  // namespace

std::optional<std::uintmax_t> DropPictureWork::fileSize(const Path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return size;
}

// Only file inputs go through `sizes`; for data inputs the size is known at once.
std::optional<std::uintmax_t> DropPictureWork::size(const PictureInput& input, const SizeReader& sizes) {
    if (input.file) return sizes(*input.file);
    return input.bytes.size();
}

std::string DropPictureWork::text(const QImage& picture) {
    const auto flat = PictureConverter::onWhite(picture);
    if (!flat) fail(Failure::Case::unreadable);
    const QImage rgb = flat->convertToFormat(QImage::Format_RGB888);
    // One engine per call: Tesseract's engines are not shared between threads.
    tesseract::TessBaseAPI engine;
    if (engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
        throw std::runtime_error("the text recognition engine did not start");
    // The 3 is the bytes per pixel of RGB888. The line length must come from the image, because
    // `QImage` pads lines to four bytes: 101 pixels take 303 bytes but lie 304 apart.
    engine.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, static_cast<int>(rgb.bytesPerLine()));
    // The raw pixels carry no resolution, so one is stated instead of leaving Tesseract to
    // estimate it.
    engine.SetSourceResolution(300);
    // Recognition of a large picture takes long: it stops when the job must stop.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void*, int) { return DropWork::jobMustStop(); };
    const int recognised = engine.Recognize(&monitor);
    // Asked before the result is looked at, so that a stopped job ends as stopped and not as a
    // failed recognition.
    DropWork::checkJob();
    if (recognised != 0) throw std::runtime_error("text recognition failed");
    std::string out;
    std::unique_ptr<tesseract::ResultIterator> lines(engine.GetIterator());
    if (lines && !lines->Empty(tesseract::RIL_TEXTLINE)) {
        do {
            const std::unique_ptr<char[]> words(lines->GetUTF8Text(tesseract::RIL_TEXTLINE));
            // `continue` in this loop jumps to the `Next` call in the condition, so a skipped line
            // still moves on. A line at exactly 50 is kept.
            if (!words || lines->Confidence(tesseract::RIL_TEXTLINE) < kLeastConfidence) continue;
            QString line = QString::fromUtf8(words.get()).trimmed();
            if (line.isEmpty()) continue;
            if (!out.empty()) out += '\n';
            out += line.toStdString();
        } while (lines->Next(tesseract::RIL_TEXTLINE));
    }
    engine.End();
    return out;
}

std::string DropPictureWork::text(const PictureInput& input) {
    const auto source = PictureConverter::source(input);
    // The oriented image is used so that a photo stored sideways is read upright.
    const auto picture = PictureConverter::orientedImage(source);
    if (!picture) fail(Failure::Case::unreadable);
    return text(*picture);
}

void DropPictureWork::cutOut(const PictureInput&, const Path&) { fail(Failure::Case::unwritable); }

void DropPictureWork::smaller(const PictureInput& input, const Path& at, const SizeReader& sizes) {
    const auto source = PictureConverter::source(input);
    const PictureFormat format = formatOfOutput(at).value_or(PictureFormat::jpeg);
    // All frames are kept only when the output has the source's own format: a moving GIF going to
    // ".gif" keeps them, going to ".jpg" it is reduced to frame 0.
    const bool moving = source.frames > 1 && source.type == pictureTypeIdentifier(format);
    if (moving) {
        const auto frames = PictureConverter::frames(source, kSmallerSide);
        if (!frames) fail(Failure::Case::unreadable);
        PictureConverter::encodeMoving(*frames, format, at, 70);
    } else {
        auto picture = PictureConverter::frame(source, 0, true, kSmallerSide);
        if (!picture) fail(Failure::Case::unreadable);
        if (format == PictureFormat::jpeg && PictureConverter::hasAlpha(source)) {
            picture = PictureConverter::onWhite(*picture);
            if (!picture) fail(Failure::Case::unwritable);
        }
        PictureConverter::encode(*picture, format, at, 70);
    }
    const auto before = size(input, sizes);
    const auto after = sizes(at);
    // Equal counts as not smaller: 500,000 bytes from 500,000 is refused, 499,999 is kept. There
    // is no margin as there is for PDFs.
    if (before && after && *after >= *before) fail(Failure::Case::alreadySmall);
}

// The format is settled before anything is written, so an unknown extension leaves no file behind.
void DropPictureWork::withoutLocation(const PictureInput& input, const Path& at) {
    const auto source = PictureConverter::source(input);
    const auto format = formatOfOutput(at);
    if (!format) fail(Failure::Case::unwritable);
    if (source.type == pictureTypeIdentifier(*format)) {
        // Kept outside the `try`: if a file is already there, the error goes to the caller, and
        // the handler below never removes a file this call did not make.
        writeCopy(at, source.bytes);
        try {
            PictureMetadata::removeLocation(at);
            return;
        } catch (const std::exception&) {
            // exiv2 does not rewrite this format: the picture is written again instead.
            std::filesystem::remove(at);
        }
    }
    reencodeWithoutLocation(source, *format, at);
}

}  // namespace corvane
