#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/DropWork/DropWorkEntries.hpp"

class QMimeData;

namespace corvane {

// The application's side of the drop work module: it opens the module the first time a drop needs
// a codec (from any thread, once), and offers its entries with a plain answer when the module
// cannot be opened (logged once): no writable pictures, nothing the drop reads, and every piece of
// work failing as unreadable, so that a broken install costs the drop box, never the program.
namespace DropWorkModule {
using Path = std::filesystem::path;

// The module's file name and where the program looks for it: beside its own folder, in
// `<program folder>/../lib/corvane/modules`, which holds in the build folder and under the install prefix.
inline constexpr const char* kFileName = "corvane-drop-work.so";
Path location(const Path& programFolder);

// One opening of a module file: its entries, or why there are none.
struct Opened {
    const DropWorkEntries* entries = nullptr;
    std::string problem;
};
// Opens the module at `file` and checks its entries against this program's. Never closes it.
Opened open(const Path& file);

// The program's module, opened on the first call; nothing when it could not be opened.
const DropWorkEntries* entries();
// Whether the program's module has been opened (or tried), without opening it.
bool tried();

// The entries, or their plain answers when the module is missing.
const std::set<std::string>& writablePictureTypes();
DropReader::Readable readable();
std::vector<PictureSource> pictureSources(const QMimeData& data);
std::vector<PictureInput> pictureInputs(const QMimeData& data);
PictureConversionResult convertPictures(const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                        const std::vector<std::string>& names, const Path& tray);
void addWorkers(DropWorkers& workers);
QImage pdfFirstPage(const Path& pdf, const QSize& bounds);
}  // namespace DropWorkModule

}  // namespace corvane
