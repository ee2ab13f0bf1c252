#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/DropWork/DropWorkers.hpp"

namespace corvane {

// The drop box's table of workers as this build has them: the drop reader's knowledge of this
// machine and the text of plain-text documents. Entries left empty fail their inputs as unreadable.
DropWorkers appDropWorkers();

// `DropWork::run` over the app's workers, as the shelf model takes it: a blocking call that the
// model runs as one job on the blocking pool.
using DropWorkRun =
    std::function<DropWorkResult(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                                 const std::vector<std::string>& names, const std::filesystem::path& shelf)>;
DropWorkRun appDropWork();

// The same as the shelf model runs it for a drop: over the dropped items, naming every output
// before the work starts, unique among the names already `taken` in the shelf folder. The kept
// extensions and the fallback follow the first file: a picture keeps the writable picture formats
// (else jpg), a video mp4, mov and m4v (else mp4), anything else its own extension.
using ShelfDropWork =
    std::function<DropWorkResult(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                                 const std::filesystem::path& shelf, const std::set<std::string>& taken)>;
ShelfDropWork shelfDropWork();

// The picture row's conversion as the shelf model runs it: the copies named by the picture copy
// rules, unique among the names already `taken`, then `PictureConverter::run`.
using ShelfPictureConversion =
    std::function<PictureConversionResult(const std::vector<PictureInput>& inputs, const PictureTarget& target,
                                          const std::filesystem::path& shelf, const std::set<std::string>& taken)>;
ShelfPictureConversion shelfPictureConversion();

}  // namespace corvane
