#pragma once

#include <filesystem>
#include <string>

// Dropped text documents for the drop box's work. Blocking, without state; safe from any thread
// once a QCoreApplication exists.
namespace corvane::DropDocumentWork {

// The words of a plain-text document (its content type is text/plain or one of its descendants,
// Markdown among them) as UTF-8: read as UTF-8, or UTF-16 when a byte-order mark says so, else as
// Latin-1; a byte-order mark is dropped. Any other document, or one that cannot be read, throws
// `DropWork::Failure` unreadable.
std::string text(const std::filesystem::path& document);

}  // namespace corvane::DropDocumentWork
