#pragma once

#include <set>
#include <string>
#include <vector>

#include "Island/DropPocketValues.hpp"

// What a drag or a drop carries: the local files of a URL list and what each file is. Which
// pictures can be read and which sound and video files can be played are the caller's knowledge.
namespace corvane::DropReader {

struct Readable {
    std::set<std::string> pictures;  // picture type identifiers the image reader opens
    std::set<std::string> playable;  // lower-case extensions of sound and video files that play
};

// The local file paths of a text/uri-list, in order: comment lines and every URL that is not a
// local file URL are left out; percent escapes are decoded.
std::vector<std::string> filePaths(const std::string& uriList);
// One file, first by what the file system says (a folder; an .rtfd folder counts as a document),
// then by its extension. A file that no longer exists is still sorted by its extension.
DropSource source(const std::string& path, const Readable& readable);
// The drag's items: one source per file of a files drag, one picture for picture data (the first
// of PNG, JPEG, TIFF it carries), nothing for links, text and the unknown.
std::vector<DropSource> sources(const std::vector<std::string>& typeIdentifiers, const std::vector<std::string>& files,
                                const Readable& readable);
// The extensions a renamed output keeps: those of the writable picture formats; mp4, mov, m4v.
std::set<std::string> keptPictureExtensions(const std::set<std::string>& writablePictures);
const std::set<std::string>& keptVideoExtensions();

}  // namespace corvane::DropReader
