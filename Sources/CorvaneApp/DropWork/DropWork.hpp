#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "CorvaneApp/DropWork/DropWorkers.hpp"
#include "Island/DropBoxValues.hpp"

// Carries out one drop-box choice over the dropped items and leaves every output in the shelf
// folder under the name chosen for it before the run. It blocks: one run is one job on the blocking
// pool, its inputs done strictly one after another and every worker called on that thread. It never
// throws; every problem ends as a failure with a sentence in the result.
namespace corvane::DropWork {

using Path = std::filesystem::path;

// `names` pair with the inputs by position (a choice that joins all inputs uses the first only);
// they are unique in `shelf` already and are used unchanged. The text actions use neither.
DropWorkResult run(const std::vector<PictureInput>& inputs, const DropChoice& choice,
                   const std::vector<std::string>& names, const Path& shelf, const DropWorkers& workers);

// The one way an output reaches the shelf folder: `body` writes at a path under the final name
// inside a private temporary folder (".corvane-work-XXXXXX", 0700) made beside `to`, so on the
// same file system and hidden from the shelf; then one move that never replaces puts it at `to`.
// The temporary folder is removed in every case, so a failed or half-written output leaves
// nothing. Throws the error of making the folder, of the body or of the move.
void write(const Path& to, const std::function<void(const Path& temporary)>& body);

// The sentence for any error: a failure's own, or the plain file sentence for everything else,
// which alone is logged (category "shelf").
std::string reason(const std::exception_ptr& error);

}  // namespace corvane::DropWork
