/*
 * Turns one PDF, or a row of dropped inputs, into pictures, single pages, a smaller copy, text or
 * one joined PDF. A PDF taken from a path first passes through `document`, which walks the page
 * tree with qpdf and only then lets QtPdf load it; rendering and text reading use the opened
 * document, while splitting, shrinking and joining call it for its checks alone and read the file
 * again with qpdf. Long loops ask the job between pages or inputs whether to go on. Failures found
 * here are thrown as a `Failure` case, while an output that exists already surfaces as a
 * `filesystem_error`.
 */
#include "CorvaneApp/DropWork/PDF/DropPDFWork.hpp"

#include <QPdfDocument>
#include <QUuid>
#include <cmath>
#include <fstream>
#include <list>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>
#include <vector>

#include "CorvaneApp/DropWork/DropWorkBudget.hpp"
#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/Pictures/DropPictureWork.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

using DropWork::Failure;
using Path = std::filesystem::path;

[[noreturn]] void fail(Failure::Case failure) { throw Failure(failure); }

// Text recognition of a PDF without text stops after this many pages.
constexpr int kMostReadPages = 40;

// The page tree walked by qpdf before QtPdf sees the file: QtPdf never returns from a tree that
// holds itself, so a node met again below itself, more pages than a job reads, or a tree that qpdf
// cannot read fails as unreadable. The walk itself is bounded by the nodes it may visit.
void checkPageTree(const Path& pdf) {
    // The walk goes depth first with its own stack instead of recursion, so a deeply nested tree
    // cannot exhaust the call stack. `path` holds the nodes from the root down to the current one,
    // each with the index of its next kid, and `onPath` holds the object ids of those same nodes.
    // A node leaves both together, so a node shared by two siblings passes and one met below
    // itself does not.
    QPDF reading;
    reading.setSuppressWarnings(true);
    try {
        reading.processFile(pdf.c_str());
        struct Step {
            QPDFObjectHandle node;
            int next;
        };
        std::vector<Step> path{{reading.getRoot().getKey("/Pages"), 0}};
        std::set<QPDFObjGen> onPath{path.back().node.getObjGen()};
        long long pages = 0, visited = 0;
        while (!path.empty()) {
            Step& step = path.back();
            QPDFObjectHandle kids = step.node.getKey("/Kids");
            // A node without a `/Kids` array counts as a page, whatever its `/Type` says. The
            // count is checked at each leaf, so the walk ends at the first page too many.
            if (!kids.isArray()) {
                ++pages;
                DropWork::checkPageCount(pages);
                onPath.erase(step.node.getObjGen());
                path.pop_back();
                continue;
            }
            if (step.next >= kids.getArrayNItems()) {
                onPath.erase(step.node.getObjGen());
                path.pop_back();
                continue;
            }
            // The index moves on before the kid is pushed, so the walk resumes at the next kid on
            // return. `step` refers into `path` and must not be used after the `push_back` below,
            // which may move the elements.
            QPDFObjectHandle kid = kids.getArrayItem(step.next++);
            if (!kid.isDictionary()) continue;
            // The page count alone does not bound the walk: nodes with an empty `/Kids` are no
            // pages, and shared nodes are visited once per parent. Twenty levels that each list
            // the next one twice would already mean over a million visits.
            if (++visited > 4LL * DropWork::kMostPages + 64) fail(Failure::Case::unreadable);
            const QPDFObjGen id = kid.getObjGen();
            // Direct objects have no id of their own and would all look alike in the set, so only
            // indirect ones are tested for a repeat.
            if (id.isIndirect() && !onPath.insert(id).second) fail(Failure::Case::unreadable);
            path.push_back({kid, 0});
        }
    } catch (const Failure&) {
        // Rethrown first so that the case chosen inside the walk is kept; the handler below turns
        // the remaining exceptions, such as qpdf's own, into unreadable.
        throw;
    } catch (const std::exception&) {
        fail(Failure::Case::unreadable);
    }
}

// The PDF opened by QtPdf: a file that does not open, a locked one and one without pages fail
// as unreadable.
std::unique_ptr<QPdfDocument> document(const Path& pdf) {
    // Must come before `load`, which would not return from a tree that holds itself.
    checkPageTree(pdf);
    auto opened = std::make_unique<QPdfDocument>();
    const QPdfDocument::Error error = opened->load(QString::fromStdString(pdf.string()));
    if (error != QPdfDocument::Error::None || opened->status() != QPdfDocument::Status::Ready ||
        opened->pageCount() < 1)
        fail(Failure::Case::unreadable);
    // Counted again with QtPdf's own number, since that is what the page loops of the callers run
    // up to.
    DropWork::checkPageCount(opened->pageCount());
    return opened;
}

// Draws one page at two pixels per point, rounded down: 595 x 842 points become 1190 x 1684
// pixels. A side under half a point rounds to 0 and gives nothing. The limits are tested before
// rendering, so an oversized page never gets its pixels allocated. `page` counts from 0 and must
// be in range.
std::optional<QImage> render(QPdfDocument& opened, int page) {
    const QSizeF points = opened.pagePointSize(page);
    const int width = static_cast<int>(std::floor(points.width() * 2));
    const int height = static_cast<int>(std::floor(points.height() * 2));
    if (width <= 0 || height <= 0 || !PictureConverter::fitsLimits(width, height)) return std::nullopt;
    const QImage rendered = opened.render(page, QSize(width, height));
    if (rendered.isNull()) return std::nullopt;
    return PictureConverter::onWhite(rendered);
}

// qpdf's reading of a PDF QtPdf has opened already.
std::unique_ptr<QPDF> qpdfOf(const Path& pdf) {
    auto out = std::make_unique<QPDF>();
    try {
        out->processFile(pdf.c_str());
    } catch (const std::exception&) {
        fail(Failure::Case::unreadable);
    }
    return out;
}

// qpdf reads from `bytes` without copying them, so the string must stay alive and unmoved as long
// as the returned object is used. `otherwise` lets the caller say whose fault bad bytes are:
// unreadable for a converted document, unwritable for a page made here.
std::unique_ptr<QPDF> qpdfOfBytes(const std::string& name, const std::string& bytes, Failure::Case otherwise) {
    auto out = std::make_unique<QPDF>();
    try {
        out->processMemoryFile(name.c_str(), bytes.data(), bytes.size());
    } catch (const std::exception&) {
        fail(otherwise);
    }
    return out;
}

// Refuses an existing file up front, because the writer would replace it. That error is thrown
// outside the `try` and so reaches the caller unchanged, while qpdf's errors become unwritable.
void writePDF(QPDF& pdf, const Path& at) {
    if (std::filesystem::exists(at))
        throw std::filesystem::filesystem_error("the output already exists", at,
                                                std::make_error_code(std::errc::file_exists));
    try {
        QPDFWriter writer(pdf, at.c_str());
        writer.setStaticID(false);
        writer.write();
    } catch (const std::exception&) {
        fail(Failure::Case::unwritable);
    }
}

// The `false` appends behind the last page, which keeps the order. Stream data is still fetched
// from `from` when the target is written, so `from` has to outlive that.
void appendPages(QPDF& from, QPDFPageDocumentHelper& into) {
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(from).getAllPages()) into.addPage(page, false);
}

// Reads back a file this run has just made, which is why a failure to open it counts as unwritable
// and not as unreadable input.
std::string readAll(const Path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(Failure::Case::unwritable);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Catching `Failure` is enough, since `checkPageTree` has already turned other standard exceptions
// into one.
bool DropPDFWork::pageTreeFits(const Path& pdf) {
    try {
        checkPageTree(pdf);
        return true;
    } catch (const Failure&) {
        return false;
    }
}

std::vector<QSizeF> DropPDFWork::pageSizes(const Path& pdf) {
    const auto opened = document(pdf);
    std::vector<QSizeF> out;
    for (int page = 0; page < opened->pageCount(); ++page) out.push_back(opened->pagePointSize(page));
    return out;
}

// The PDF is opened before the index is looked at, so a broken file throws even for a page that
// does not exist.
std::optional<QImage> DropPDFWork::picture(const Path& pdf, int page) {
    const auto opened = document(pdf);
    if (page < 0 || page >= opened->pageCount()) return std::nullopt;
    return render(*opened, page);
}

// The PDF is opened before the folder is made, so an unreadable one leaves no empty folder. One
// page that does not render fails the whole job, unlike in `text`, which skips it.
void DropPDFWork::pages(const Path& pdf, PictureFormat format, const Path& into) {
    const auto opened = document(pdf);
    if (std::filesystem::exists(into))
        throw std::filesystem::filesystem_error("the folder already exists", into,
                                                std::make_error_code(std::errc::file_exists));
    std::filesystem::create_directory(into);
    for (int page = 0; page < opened->pageCount(); ++page) {
        DropWork::checkJob();
        const auto picture = render(*opened, page);
        if (!picture) fail(Failure::Case::unreadable);
        const std::string name =
            l10n::tr("Page %lld", {static_cast<long long>(page + 1)}) + "." + std::string(pictureFileExtension(format));
        PictureConverter::encode(*picture, format, into / name, 90);
    }
}

// The opened document is dropped at once: it is wanted for its checks, so that a locked or empty
// PDF fails before the folder exists. `source` lives through the loop because each single page is
// written from its data.
void DropPDFWork::split(const Path& pdf, const Path& into) {
    document(pdf);
    const auto source = qpdfOf(pdf);
    if (std::filesystem::exists(into))
        throw std::filesystem::filesystem_error("the folder already exists", into,
                                                std::make_error_code(std::errc::file_exists));
    std::filesystem::create_directory(into);
    const std::string base = pdf.stem().string();
    long long number = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages()) {
        ++number;
        DropWork::checkJob();
        QPDF single;
        single.emptyPDF();
        QPDFPageDocumentHelper(single).addPage(page, false);
        writePDF(single, into / l10n::tr("%@ page %lld.pdf", {base, number}));
    }
}

// qpdf's job runs as its command line would, from file to file. Warnings are accepted as long as
// an output exists, since a slightly damaged PDF can still give a usable copy. The copy must then
// save at least about 5 %: from 1,000,000 bytes, 960,000 is refused as already small and 940,000
// is kept.
void DropPDFWork::smaller(const Path& pdf, const Path& at, const SizeReader& sizes) {
    document(pdf);
    try {
        QPDFJob job;
        job.config()
            ->inputFile(pdf.string())
            ->outputFile(at.string())
            ->optimizeImages()
            ->objectStreams("generate")
            ->recompressFlate()
            ->compressionLevel("9")
            ->checkConfiguration();
        job.run();
        if (job.hasWarnings() && !std::filesystem::exists(at)) fail(Failure::Case::unwritable);
    } catch (const Failure&) {
        throw;
    } catch (const std::exception&) {
        fail(Failure::Case::unwritable);
    }
    const auto before = sizes(pdf);
    const auto after = sizes(at);
    if (before && after && static_cast<double>(*after) > static_cast<double>(*before) * 0.95)
        fail(Failure::Case::alreadySmall);
}

void DropPDFWork::smaller(const Path& pdf, const Path& at) { smaller(pdf, at, &DropPictureWork::fileSize); }

std::string DropPDFWork::text(const Path& pdf) {
    const auto opened = document(pdf);
    QString whole;
    for (int page = 0; page < opened->pageCount(); ++page) {
        DropWork::checkJob();
        if (page > 0) whole += QLatin1Char('\n');
        whole += opened->getAllText(page).text();
    }
    // The test covers the whole document: a single page with real text turns recognition off for
    // all pages, so scanned pages beside it add nothing.
    if (!whole.trimmed().isEmpty()) return whole.toStdString();
    std::string out;
    const int last = std::min(opened->pageCount(), kMostReadPages);
    bool first = true;
    for (int page = 0; page < last; ++page) {
        DropWork::checkJob();
        const auto picture = render(*opened, page);
        // A page that does not render is left out without a separator. One that renders but holds
        // no words still gets its blank line, because `first` and not an empty `out` decides.
        if (!picture) continue;
        const std::string words = DropPictureWork::text(*picture);
        if (!first) out += "\n\n";
        out += words;
        first = false;
    }
    return out;
}

void DropPDFWork::join(const std::vector<PictureInput>& inputs, const Path& at, const DropReader::Readable& readable,
                       const std::function<std::string(const Path& document)>& documentPDF) {
    QPDF result;
    result.emptyPDF();
    QPDFPageDocumentHelper pages(result);
    // Every source stays open until the result is written: its pages are copied on writing.
    std::list<std::unique_ptr<QPDF>> sources;
    // A list, because its strings stay where they are as it grows. A vector would move them, and
    // qpdf would be left with pointers to the old bytes.
    std::list<std::string> buffers;
    for (const PictureInput& input : inputs) {
        DropWork::checkJob();
        // An input without a file carries its bytes itself and is taken for a picture.
        const DropSource kind =
            input.file ? DropReader::source(input.file->string(), readable) : DropSource::pictureOf(std::nullopt);
        if (input.file && kind.kind == DropSource::Kind::pdf) {
            document(*input.file);
            sources.push_back(qpdfOf(*input.file));
        } else if (input.file && kind.kind == DropSource::Kind::document) {
            if (!documentPDF) fail(Failure::Case::unreadable);
            buffers.push_back(documentPDF(*input.file));
            sources.push_back(qpdfOfBytes(input.displayName(), buffers.back(), Failure::Case::unreadable));
        } else if (kind.kind == DropSource::Kind::picture) {
            // One page of the picture, made in the run's own folder and removed again at once.
            const Path page =
                at.parent_path() / (QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".pdf");
            // Declared before `makePDF` runs, so the file goes away on a throw too. Once `readAll`
            // has the bytes, qpdf works from memory and no longer needs it.
            struct Remove {
                Path path;
                ~Remove() {
                    std::error_code ignored;
                    std::filesystem::remove(path, ignored);
                }
            } remove{page};
            PictureConverter::makePDF({input}, page);
            buffers.push_back(readAll(page));
            sources.push_back(qpdfOfBytes(input.displayName(), buffers.back(), Failure::Case::unwritable));
        } else {
            fail(Failure::Case::unreadable);
        }
        appendPages(*sources.back(), pages);
        // Checked after each input, so a join that grows too long stops before the rest is
        // converted.
        DropWork::checkPageCount(static_cast<long long>(pages.getAllPages().size()));
    }
    // Reached with no pages when `inputs` is empty.
    if (pages.getAllPages().empty()) fail(Failure::Case::unwritable);
    writePDF(result, at);
}

}  // namespace corvane
