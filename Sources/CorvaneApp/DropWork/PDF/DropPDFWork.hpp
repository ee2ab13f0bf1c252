#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "Island/DropReader.hpp"
#include "Shelf/PictureCopies.hpp"

// The drop box's work on PDFs: pages as pictures or as PDFs of their own, a smaller copy, the
// text, and dropped PDFs, documents and pictures joined into one. QtPdf opens, measures, reads and
// renders; qpdf splits, joins and writes. Every function blocks and throws: `DropWork::Failure`
// for what it finds itself (a locked, broken or empty PDF is unreadable), other errors unchanged.
namespace corvane::DropPDFWork {

using Path = std::filesystem::path;
using SizeReader = std::function<std::optional<std::uintmax_t>(const Path& file)>;

// Whether QtPdf may be given the file: its page tree, walked by qpdf, holds no node below itself
// and no more pages than a job reads. QtPdf never returns from a tree that holds itself.
bool pageTreeFits(const Path& pdf);
// Each page's size in points; throws unreadable for a PDF that does not open, is locked or has
// no page.
std::vector<QSizeF> pageSizes(const Path& pdf);
// A page at twice its size in points, on white; nothing when it does not render or would be over
// the picture size limits.
std::optional<QImage> picture(const Path& pdf, int page);
// Every page as "Page N.<extension>" in a new folder `into` (its parent must exist).
void pages(const Path& pdf, PictureFormat format, const Path& into);
// Every page as "<name> page N.pdf" in a new folder `into`.
void split(const Path& pdf, const Path& into);
// A copy with images recompressed, object streams and flate at its strongest; `alreadySmall`
// when the copy is over 95 % of the dropped PDF's size (either size unknown: made).
void smaller(const Path& pdf, const Path& at, const SizeReader& sizes);
void smaller(const Path& pdf, const Path& at);
// The PDF's own text when it has any; else the words read on its first 40 pages, a blank line
// between pages.
std::string text(const Path& pdf);
// One PDF of the inputs' pages in order: PDFs as they are, documents through `documentPDF` (the
// bytes of a PDF of the document), pictures one page each made in the folder of `at` (the run's
// private one). Anything else is unreadable.
void join(const std::vector<PictureInput>& inputs, const Path& at, const DropReader::Readable& readable,
          const std::function<std::string(const Path& document)>& documentPDF);

}  // namespace corvane::DropPDFWork
