#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "Clipboard/ClipboardHistory.hpp"
#include "Foundation/PersonalFile.hpp"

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

    // The stored history in history order; empty when the file is missing, unreadable or corrupt.
    // A corrupt file is moved aside (the person's own file, kept as it was); one that cannot be read
    // (another owner, a FIFO) is left alone. Picture items whose file is gone, or whose name is not
    // one the program makes, are dropped. Never fails.
    ClipboardHistory load() const;
    // Whether the last load read the file whole or found none: only then does the history name
    // every picture that should stay, and only then may orphans be pruned.
    bool historyWasRead() const { return historyWasRead_; }
    // Writes the history file, through a link; a read-only file is left as it is. Throws FileError.
    void save(const ClipboardHistory& history) const;

    // Whether `fileName` is a picture name this program makes: one "<uuid>.png" component.
    static bool isPictureName(std::string_view fileName);

    std::filesystem::path imagePath(std::string_view fileName) const { return imagesPath_ / std::string(fileName); }
    // Writes a new picture file named by a fresh UUID with `extension`, owner-only, created
    // exclusively; answers its name. Throws FileError.
    std::string writeImage(std::string_view bytes, std::string_view extension) const;
    // Every entry of the picture folder with its size in bytes (0 when unreadable); empty when the
    // folder cannot be listed.
    std::map<std::string, long long> imageSizes() const;
    // Removes one picture file the program made; other names and failures are ignored.
    void deleteImage(std::string_view fileName) const;
    // Removes every picture the program made that `keeping` does not name; answers how many it
    // removed. Nothing when the history could not be read, or the picture folder is a link (it
    // would empty a folder of the person's). Pictures that an earlier history set aside beside the
    // file names stay too: that copy is the person's way back to them; nothing is removed while an
    // aside copy could not be searched (too many, too large, unreadable).
    int pruneOrphanedImages(const std::set<std::string>& keeping) const;
    // Removes every picture the program made, then the folder when that left it empty; a folder
    // that is a link is left alone, and so are the pictures an aside copy names (nothing at all
    // while one could not be searched). Failures are ignored.
    void deleteAllImages() const;

    // The picture names that the aside copies of the history ("clipboard.json.unreadable-…")
    // mention, as the last load found them.
    const std::set<std::string>& picturesNamedAside() const { return picturesNamedAside_; }
    // False when an aside copy was past the search's bounds or could not be read.
    bool picturesNamedAsideKnown() const { return picturesNamedAsideKnown_; }

private:
    void makeFolders() const;
    ClipboardHistory loadHistory() const;
    void findPicturesNamedAside() const;

    std::filesystem::path filePath_;
    std::filesystem::path imagesPath_;
    PersonalFile file_;
    mutable bool historyWasRead_ = false;
    mutable std::set<std::string> picturesNamedAside_;
    mutable bool picturesNamedAsideKnown_ = true;
};

}  // namespace corvane
