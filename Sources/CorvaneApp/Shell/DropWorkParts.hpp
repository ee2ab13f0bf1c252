#pragma once

#include <filesystem>
#include <functional>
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
    std::function<DropWorkResult(const std::vector<DropWorkInput>& inputs, const DropChoice& choice,
                                 const std::vector<std::string>& names, const std::filesystem::path& shelf)>;
DropWorkRun appDropWork();

}  // namespace corvane
