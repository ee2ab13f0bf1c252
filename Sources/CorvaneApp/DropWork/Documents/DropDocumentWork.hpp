#pragma once

#include <filesystem>
#include <string>

// Dropped text documents for the drop box's work. Blocking, without state; safe from any thread
// once a QGuiApplication exists (the PDF pages need its fonts). Documents other than plain text are
// read by LibreOffice, run headless from an argument vector with absolute paths, in a fresh
// owner-only profile that runs no macro and updates no link, in a process group of its own that is
// killed after 120 s.
namespace corvane::DropDocumentWork {

// The words of a plain-text document (its content type is text/plain or one of its descendants,
// Markdown among them) as UTF-8: read as UTF-8, or UTF-16 when a byte-order mark says so, else as
// Latin-1; a byte-order mark is dropped. Any other document, or one that cannot be read, throws
// `DropWork::Failure` unreadable.
std::string text(const std::filesystem::path& document);

// The document as RTF at `at`. Word, OpenDocument and RTF documents (an .rtfd bundle by its
// TXT.rtf) are read by LibreOffice; plain text keeps its own reading. `unreadable` when the
// document cannot be read; an error writing `at` passes on.
void rtf(const std::filesystem::path& document, const std::filesystem::path& at);

// The bytes of a PDF of the document: its text with its fonts, sizes and colours laid out on
// pages of `paper()` inside 72 pt margins, without headers, footers or page numbers. A document
// without text gives one blank page. `unreadable` when it cannot be read, `unwritable` when the PDF
// cannot be made.
std::string pdfData(const std::filesystem::path& document);

// A page size in points.
struct Paper {
    double width = 0;
    double height = 0;
    bool operator==(const Paper&) const = default;
};
// US Letter (612 × 792) in the Americas that use it ("US", "CA", "MX", "PH", "CL", "CO", "VE"),
// A4 (595 × 842) for any other region or none.
Paper paperForRegion(const std::string& region);
// By the territory of the system locale.
Paper paper();

}  // namespace corvane::DropDocumentWork
