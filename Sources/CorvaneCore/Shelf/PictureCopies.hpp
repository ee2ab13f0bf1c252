#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "Shelf/ShelfIngest.hpp"

namespace corvane {

// One dropped item to convert: a file on disk, or picture bytes taken from a drag with the file
// name that stands for them.
struct PictureInput {
    std::optional<std::filesystem::path> file;
    std::string bytes;
    std::string name;

    static PictureInput ofFile(std::filesystem::path path) { return {std::move(path), {}, {}}; }
    static PictureInput ofData(std::string bytes, std::string name) {
        return {std::nullopt, std::move(bytes), std::move(name)};
    }
    bool isFile() const { return file.has_value(); }
    // The data's name, or the file's last path component; copies are named and failures
    // labelled with it.
    std::string displayName() const { return file ? file->filename().string() : name; }
    bool operator==(const PictureInput&) const = default;
};

// The names of the copies the picture row writes into the shelf folder, chosen before the work
// starts. Pure.
namespace PictureCopyNames {
// One name per input for a format (its base with the format's extension), one for all inputs
// joined into a PDF (the first input's base), none for no inputs; each unique against `existing`
// and the names chosen before it.
std::vector<std::string> names(const std::vector<std::string>& inputs, const PictureTarget& target,
                               const std::set<std::string>& existing);
}  // namespace PictureCopyNames

// The outcome of one picture-row conversion.
struct PictureConversionResult {
    PictureTarget target;
    long long made = 0;
    // One per output not made: the input's name (for one PDF, the output's) and a reason.
    std::vector<ShelfFailure> failures;

    // The two reasons the converter gives itself, localized when read.
    static std::string unreadable();
    static std::string unwritable();

    // A summary sentence only when something failed.
    std::optional<std::string> message() const;
    bool operator==(const PictureConversionResult&) const = default;
};

}  // namespace corvane
