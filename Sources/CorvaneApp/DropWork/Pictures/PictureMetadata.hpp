#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A picture's EXIF, XMP and IPTC as exiv2 reads and writes them.
namespace corvane::PictureMetadata {

// Copies the EXIF, XMP and IPTC of the picture in `source` into the file at `at`, as far as its
// format holds them. Answers whether the file was written; a source without metadata is no
// failure.
bool copy(const std::string& source, const std::filesystem::path& at);

// Takes every GPS field (EXIF GPS block and XMP exif GPS properties) out of the file at `at`, in
// place, leaving everything else as it is. Throws when exiv2 cannot rewrite that format.
void removeLocation(const std::filesystem::path& at);

// The horizontal resolution the picture's EXIF gives, in dots per inch.
std::optional<double> exifResolution(const std::string& source);

}  // namespace corvane::PictureMetadata
