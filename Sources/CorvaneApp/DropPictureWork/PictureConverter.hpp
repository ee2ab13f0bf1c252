#pragma once

#include <set>
#include <string>
#include <vector>

#include "Island/DropPocketValues.hpp"
#include "Island/DropReader.hpp"
#include "Shelf/PictureCopies.hpp"

class QMimeData;

namespace corvane {

// What the picture converter can read and write, as Qt's image plug-ins report it, and the
// pictures a drag carries for the picture row. Needs the QGuiApplication.
namespace PictureConverter {
// Type identifiers of the picture formats Qt's image writer writes.
const std::set<std::string>& writableTypeIdentifiers();
// Type identifiers of the picture formats Qt's image reader reads.
const std::set<std::string>& readableTypeIdentifiers();
// The drag's pictures: one per file of a files drag (not a picture: `other`), one for picture data.
std::vector<PictureSource> sources(const QMimeData& data);
// What a drop hands the converter: every local file of a files drag (pictures or not; a file that
// is not one fails when converted), or the bytes of the first picture flavour of picture data
// (PNG, then JPEG, then TIFF) under a name made from the drag's first URL of any kind, or
// "Dropped image". Nothing for links, text and anything else.
std::vector<PictureInput> inputs(const QMimeData& data);
// What the drop reader may assume this machine opens.
DropReader::Readable readable();
}  // namespace PictureConverter

}  // namespace corvane
