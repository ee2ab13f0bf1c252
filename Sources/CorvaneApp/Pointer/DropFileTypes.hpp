#pragma once

#include <set>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"
#include "Island/DropReader.hpp"

class QMimeData;

namespace corvane {

// The drop reader's knowledge of this machine: a file's content type from the shared MIME
// database (by name, then by content), the pictures Qt's image reader opens and the extensions
// that FFmpeg's demuxers claim. Safe from any thread once a QCoreApplication exists. The two codec
// answers are defined by whoever links the codecs (DropWork/Codecs), or, in the application, by the
// drop work module's loader, so that the codecs load with the first drop.
namespace DropFileTypes {
// The type, its aliases and its ancestors; nothing known for the generic binary type.
DropReader::ContentType contentType(const std::string& path);
// Content types of the pictures Qt's image reader reads.
const std::set<std::string>& readablePictures();
// Lower-case extensions claimed by a demuxer: its own list, or, for a demuxer that lists none (WAV,
// AIFF, MPEG), the list of the muxer of the same format.
const std::set<std::string>& playableExtensions();
DropReader::Readable readable();

// The local files a drop carries, in order.
std::vector<std::string> filePaths(const QMimeData& data);
// What a drop carries, one source per file or one for picture data.
std::vector<DropSource> sources(const QMimeData& data);
// One file.
DropSource source(const std::string& path);
}  // namespace DropFileTypes

}  // namespace corvane
