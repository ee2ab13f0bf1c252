#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Island/DropBoxValues.hpp"

// The file names of everything a drop-box choice will write into the shelf folder, chosen before
// the work starts: one per output, in input order, unique in the folder. Pure.
namespace corvane::DropNames {

// `inputs` are the dropped items' file names; `existing` the names already in the shelf folder or
// reserved; `keeps` the lower-case extensions a same-format copy may keep (none: every extension
// is kept), else `fallback` is used.
std::vector<std::string> names(const std::vector<std::string>& inputs, const DropChoice& choice,
                               const std::set<std::string>& existing, const std::optional<std::set<std::string>>& keeps,
                               const std::string& fallback);

}  // namespace corvane::DropNames
