/*
 * Names box phases and picture formats as text, and resolves a point on the picture row to the
 * chip under it. Parsing goes back through the same names, so both directions share one spelling.
 */
#include "Island/DropBoxValues.hpp"

#include <algorithm>
#include <cmath>

#include "Foundation/EnumNames.hpp"

namespace corvane {

namespace {
constexpr EnumNames<DropBox::Phase, 3> kPhaseNames{{
    {DropBox::Phase::open, "open"},
    {DropBox::Phase::over, "over"},
    {DropBox::Phase::landed, "landed"},
}};
}  // namespace

std::string_view toString(DropBox::Phase phase) { return enumName(kPhaseNames, phase).value_or("open"); }

std::string_view toString(PictureFormat format) {
    switch (format) {
        case PictureFormat::jpeg:
            return "jpeg";
        case PictureFormat::png:
            return "png";
        case PictureFormat::heic:
            return "heic";
        case PictureFormat::webp:
            return "webp";
        case PictureFormat::avif:
            return "avif";
        case PictureFormat::tiff:
            return "tiff";
        case PictureFormat::gif:
            return "gif";
        case PictureFormat::bmp:
            return "bmp";
    }
    return "png";
}

std::optional<PictureFormat> parsePictureFormat(std::string_view text) {
    for (PictureFormat format : kAllPictureFormats)
        if (toString(format) == text) return format;
    return std::nullopt;
}

const PictureOffer& PictureOffer::none() {
    static const PictureOffer empty;
    return empty;
}

// With three chips on a row 312 wide, each is (312 - 12) / 3 = 100 wide and one starts every 106:
// offset 110 lands 4 into the second chip, offset 103 falls in the first gap.
std::optional<PictureTarget> PictureOffer::target(double x, double y, const IslandRect& row) const {
    if (y < row.top() || y > row.bottom() || targets.empty()) return std::nullopt;
    const auto n = static_cast<double>(targets.size());
    const double width = (row.width - (n - 1) * kPictureRowSpacing) / n;
    // The gaps alone can use up a narrow row; written this way round, the test also turns away a
    // NaN width.
    if (!(width > 0)) return std::nullopt;
    const double offset = x - row.left();
    if (offset < 0 || offset > row.width) return std::nullopt;
    // Rounding must not push the index past the last chip.
    const double index = std::min(std::floor(offset / (width + kPictureRowSpacing)), n - 1);
    if (offset - (width + kPictureRowSpacing) * index > width) return std::nullopt;
    return targets[static_cast<size_t>(index)];
}

const DropOffer& DropOffer::none() {
    static const DropOffer empty;
    return empty;
}

}  // namespace corvane
