/*
 * Gathers the picture, PDF and media work into one table of function pointers and hands it out
 * through a single C function, which the program looks up by name once it has loaded the module.
 * The table is built on the first request and shared by all later ones. One of its entries,
 * `addWorkers`, fills a worker set that belongs to the caller.
 */
#include <QImage>
#include <QPdfDocument>
#include <QSize>

#include "CorvaneApp/DropWork/DropWorkEntries.hpp"
#include "CorvaneApp/DropWork/Media/DropMediaWork.hpp"
#include "CorvaneApp/DropWork/PDF/DropPDFWork.hpp"
#include "CorvaneApp/DropWork/Pictures/DropPictureWork.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "CorvaneApp/Pointer/DropFileTypes.hpp"

namespace corvane {

namespace {

void addWorkers(DropWorkers& workers) {
    // Set before the joining worker below, which takes its own copy of this value.
    workers.readable = PictureConverter::readable();
    workers.media.mp4 = &DropMediaWork::mp4;
    workers.media.smaller = &DropMediaWork::smaller;
    workers.media.withoutSound = &DropMediaWork::withoutSound;
    workers.media.m4a = &DropMediaWork::m4a;
    workers.media.gif = &DropMediaWork::gif;
    workers.media.pcm = &DropMediaWork::pcm;
    workers.media.writtenOut = &DropMediaWork::writtenOut;
    workers.picture.convert = &PictureConverter::convert;
    workers.picture.smaller = [](const PictureInput& input, const std::filesystem::path& at) {
        DropPictureWork::smaller(input, at);
    };
    workers.picture.withoutLocation = &DropPictureWork::withoutLocation;
    workers.picture.cutOut = &DropPictureWork::cutOut;
    workers.picture.text = [](const PictureInput& input) { return DropPictureWork::text(input); };
    workers.pdf.pages = &DropPDFWork::pages;
    workers.pdf.split = &DropPDFWork::split;
    workers.pdf.text = &DropPDFWork::text;
    workers.pdf.smaller = [](const std::filesystem::path& pdf, const std::filesystem::path& at) {
        DropPDFWork::smaller(pdf, at);
    };
    // Joining turns documents into PDF pages through the table's document entries, which the
    // application has filled before it asks for these.
    workers.pdf.join = [readable = workers.readable, documentPDF = workers.document.pdfData](
                           const std::vector<PictureInput>& inputs, const std::filesystem::path& at) {
        // Both captures are copies made while `addWorkers` runs, so replacing `document.pdfData`
        // or `readable` in the worker set afterwards does not change how joining works.
        DropPDFWork::join(inputs, at, readable, documentPDF);
    };
}

QImage pdfFirstPage(const std::filesystem::path& path, const QSize& bounds) {
    // A page tree that loops or runs past the page cap is refused before QtPdf walks it.
    if (!DropPDFWork::pageTreeFits(path)) return {};
    QPdfDocument document;
    // Any load error, as well as a document without pages, ends in a null image, which callers
    // have to check for.
    if (document.load(QString::fromStdString(path.string())) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty()) return {};
    // The page size in points serves only for its proportions: a 595 × 842 page in bounds of 480 ×
    // 480 is rendered at 339 × 480.
    return document.render(0, points.toSize().scaled(bounds, Qt::KeepAspectRatio));
}

// The static is initialised once even when several threads ask together, and its address stays
// valid while the module is loaded, so callers may keep the pointer.
const DropWorkEntries& entries() {
    static const DropWorkEntries table = [] {
        DropWorkEntries out;
        out.readablePictures = &DropFileTypes::readablePictures;
        out.playableExtensions = &DropFileTypes::playableExtensions;
        out.writablePictureTypes = &PictureConverter::writableTypeIdentifiers;
        out.pictureSources = &PictureConverter::sources;
        out.pictureInputs = &PictureConverter::inputs;
        out.convertPictures = &PictureConverter::run;
        out.addWorkers = &addWorkers;
        out.pdfFirstPage = &pdfFirstPage;
        return out;
    }();
    return table;
}

}  // namespace

}  // namespace corvane

// C linkage keeps the symbol's name unmangled; it must match the string the loader passes to
// `dlsym`, or the module is turned down.
extern "C" const corvane::DropWorkEntries* corvane_drop_work_entries() { return &corvane::entries(); }
