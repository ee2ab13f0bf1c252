#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "Clipboard/ClipboardHistory.hpp"

namespace corvane {

// The clipboard history on disk: `clipboard.json` (compact, keys sorted, owner-only, replaced
// atomically) and beside it the folder `clipboard-images` with one PNG per picture item.
class ClipboardStore {
public:
    explicit ClipboardStore(std::filesystem::path filePath);

    // clipboard.json in the state folder (CORVANE_STATE_HOME when set), read from the environment
    // on every call.
    static std::filesystem::path defaultFilePath();

    const std::filesystem::path& filePath() const { return filePath_; }
    const std::filesystem::path& imagesPath() const { return imagesPath_; }
    // The folder of the history file with the home folder written as ~.
    std::string displayDirectory() const;
    std::string displayFileName() const { return filePath_.filename().string(); }
    std::string displayImagesName() const { return imagesPath_.filename().string(); }

    // The stored history in history order; empty when the file is missing, unreadable or corrupt
    // (a corrupt file is logged and left until the next save). Picture items whose file is gone are
    // dropped. Never fails, writes nothing.
    ClipboardHistory load() const;
    // Writes the history file; throws FileError.
    void save(const ClipboardHistory& history) const;

    std::filesystem::path imagePath(std::string_view fileName) const { return imagesPath_ / std::string(fileName); }
    // Writes a new picture file named by a fresh UUID with `extension`, owner-only, created
    // exclusively; answers its name. Throws FileError.
    std::string writeImage(std::string_view bytes, std::string_view extension) const;
    // Every entry of the picture folder with its size in bytes (0 when unreadable); empty when the
    // folder cannot be listed.
    std::map<std::string, long long> imageSizes() const;
    // Removes one picture file; failures are ignored.
    void deleteImage(std::string_view fileName) const;
    // Removes every entry of the picture folder not named in `keeping`; answers how many it tried.
    int pruneOrphanedImages(const std::set<std::string>& keeping) const;
    // Removes the picture folder with everything in it; failures are ignored.
    void deleteAllImages() const;

private:
    void makeFolders() const;

    std::filesystem::path filePath_;
    std::filesystem::path imagesPath_;
};

}  // namespace corvane
