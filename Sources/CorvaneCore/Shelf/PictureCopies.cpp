/*
 * Works out what copies of pictures will be called, then words the failures of a finished
 * conversion. A format target yields one candidate per input, any other target a single ".pdf"
 * named after the first input. Candidates then pass in input order through one growing set of
 * taken names, so that order decides which input keeps its plain name.
 */
#include "Shelf/PictureCopies.hpp"

#include "Shelf/WorkspaceLayout.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The name without its last extension (a leading dot starts no extension); "Picture" when
// nothing is left.
std::string baseOf(const std::string& name) {
    // Only the last extension goes: "a.tar.gz" gives "a.tar", while ".png" has its dot at 0 and
    // stays whole.
    const size_t dot = name.rfind('.');
    std::string base = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    return base.empty() ? std::string("Picture") : base;
}

}  // namespace

std::vector<std::string> PictureCopyNames::names(const std::vector<std::string>& inputs, const PictureTarget& target,
                                                 const std::set<std::string>& existing) {
    std::vector<std::string> candidates;
    if (const auto* format = std::get_if<PictureTarget::Format>(&target.value)) {
        for (const std::string& input : inputs)
            candidates.push_back(baseOf(input) + "." + std::string(pictureFileExtension(format->format)));
    } else if (!inputs.empty()) {
        candidates.push_back(baseOf(inputs.front()) + ".pdf");
    }
    // Two inputs such as "a.png" and "a.bmp" give the same candidate for one format; the second
    // must see the name the first was given.
    std::set<std::string> taken = existing;
    std::vector<std::string> out;
    for (const std::string& candidate : candidates) {
        out.push_back(WorkspaceLayout::uniqueName(candidate, taken));
        taken.insert(out.back());
    }
    return out;
}

std::string PictureConversionResult::unreadable() { return l10n::tr("It isn't a picture this computer can open."); }

std::string PictureConversionResult::unwritable() { return l10n::tr("This computer couldn't write that format."); }

std::optional<std::string> PictureConversionResult::message() const {
    if (failures.empty()) return std::nullopt;
    // With several failures the first one's reason speaks for all of them.
    const std::string& reason = failures.front().reason;
    const auto* format = std::get_if<PictureTarget::Format>(&target.value);
    if (!format) return l10n::tr("The PDF couldn't be made. %@", {reason});
    const std::string label(pictureLabel(format->format));
    if (failures.size() == 1)
        return l10n::tr("%@ couldn't be copied as %@. %@", {failures.front().name, label, reason});
    return l10n::tr("%lld pictures couldn't be copied as %@. %@",
                    {static_cast<long long>(failures.size()), label, reason});
}

}  // namespace corvane
