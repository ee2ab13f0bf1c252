#pragma once

#include <QImage>
#include <filesystem>

namespace corvane {

// The pictures of shelf tiles. A file's thumbnail is, in order: the desktop's thumbnail cache
// entry for it when it is current (never written), the picture itself for pictures, the first page
// for PDFs. Without one the tile shows the file's type icon from the desktop's icon theme.
struct ShelfThumbnails {
    // The thumbnail of a file, at most 256 × 224 px; null when there is none. Blocking: run it on
    // the pool.
    static QImage thumbnail(const std::filesystem::path& path);
    // The icon of a file or folder at `pixels` px, from the icon theme (Adwaita when the desktop
    // names none), else the symbol table's document. Main thread.
    static QImage icon(const std::filesystem::path& path, int pixels);
    // The same icon known from the name alone: the file is neither opened nor looked at.
    static QImage namedIcon(const std::filesystem::path& path, bool isDirectory, int pixels);
};

}  // namespace corvane
