#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/DropWork/DropWorkers.hpp"
#include "Island/DropBoxValues.hpp"
#include "Island/DropReader.hpp"
#include "Shelf/PictureCopies.hpp"

class QImage;
class QMimeData;
class QSize;

namespace corvane {

// What the drop work module hands the application: every entry that needs the picture, PDF and
// media codecs (libheif, libwebp, giflib, exiv2, Tesseract, QtPdf, qpdf, FFmpeg), so that the
// program loads those libraries when a drop first needs them rather than at start. The module and
// the program are built together from one tree; `version` and `size` guard against a stale module
// left beside a newer program.
struct DropWorkEntries {
    static constexpr int kVersion = 1;
    int version = kVersion;
    std::size_t size = sizeof(DropWorkEntries);

    // The codec halves of `DropFileTypes`: the pictures read (Qt's readers and libheif's) and the
    // extensions FFmpeg's demuxers claim.
    const std::set<std::string>& (*readablePictures)() = nullptr;
    const std::set<std::string>& (*playableExtensions)() = nullptr;
    // `PictureConverter`'s knowledge and the picture row's conversion.
    const std::set<std::string>& (*writablePictureTypes)() = nullptr;
    std::vector<PictureSource> (*pictureSources)(const QMimeData& data) = nullptr;
    std::vector<PictureInput> (*pictureInputs)(const QMimeData& data) = nullptr;
    PictureConversionResult (*convertPictures)(const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                               const std::vector<std::string>& names,
                                               const std::filesystem::path& tray) = nullptr;
    // Fills the picture, PDF and media entries of the workers' table and what the reader may
    // assume this machine opens; joining PDFs reaches the table's document entries as they are.
    void (*addWorkers)(DropWorkers& workers) = nullptr;
    // The first page of a PDF fitted inside `bounds`, or a null picture.
    QImage (*pdfFirstPage)(const std::filesystem::path& pdf, const QSize& bounds) = nullptr;
};

}  // namespace corvane

// The module's one exported symbol: its entries, alive until the process ends.
extern "C" const corvane::DropWorkEntries* corvane_drop_work_entries();
