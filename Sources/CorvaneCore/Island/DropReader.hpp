#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Island/DropBoxValues.hpp"

// What a drag or a drop carries: the local files of a URL list and what each file is. A file's
// content type, which pictures can be read and which sound and video files can be played are the
// caller's knowledge; the rules that sort a file by them are here.
namespace corvane::DropReader {

// What the system says a file's content is: its MIME type and every type it counts as (the type
// itself, its aliases and all its ancestors, with theirs).
struct ContentType {
    std::string name;              // empty when nothing is known
    std::set<std::string> counts;  // the type, its aliases and ancestors

    bool conformsTo(std::string_view type) const { return counts.count(std::string(type)) > 0; }
    // Whether it or an ancestor is of a top-level family such as "image" or "video".
    bool isOfFamily(std::string_view family) const;
    bool operator==(const ContentType&) const = default;
};

struct Readable {
    std::set<std::string> pictures;  // content types the image reader opens
    std::set<std::string> playable;  // lower-case extensions that a sound and video reader claims
    // The content type of a file, by name and then by content; none known when empty.
    std::function<ContentType(const std::string& path)> contentType;
};

// The local file paths of a text/uri-list, in order: comment lines and every URL that is not a
// local file URL are left out; percent escapes are decoded.
std::vector<std::string> filePaths(const std::string& uriList);
// One file, first by what the file system says (a folder; an .rtfd folder is a document package,
// judged like a file), then by its content type: a PDF, a readable picture, a playable video, a
// document (by its extension, else RTF or plain text content), a playable sound, or other. A file
// that no longer exists is still sorted by the type its name gives.
DropSource source(const std::string& path, const Readable& readable);
// The drag's items: one source per file of a files drag, one picture for picture data (the first
// of PNG, JPEG, TIFF it carries), nothing for links, text and the unknown.
std::vector<DropSource> sources(const std::vector<std::string>& typeIdentifiers, const std::vector<std::string>& files,
                                const Readable& readable);
// The extensions a renamed output keeps: those of the writable picture formats; mp4, mov, m4v.
std::set<std::string> keptPictureExtensions(const std::set<std::string>& writablePictures);
const std::set<std::string>& keptVideoExtensions();

}  // namespace corvane::DropReader
