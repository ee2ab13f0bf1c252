/*
 * Writes a byte count as localized text. Counts under 1000 go through the catalogue's plural rule;
 * larger ones are scaled and rounded, written by ICU for the locale and put into a translated
 * pattern. Rounding comes before the unit is settled, so the figure and its unit agree.
 */
#include "Text/ByteFormat.hpp"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <array>
#include <cmath>
#include <memory>

#include "Text/Localization.hpp"

namespace corvane::text {
namespace {

struct Unit {
    const char* pattern;  // the localized "%@ KB"
    int decimals;
};

std::string formatted(double value, int decimals, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    // Without a formatter the number still appears, though with the six decimals of
    // std::to_string.
    if (U_FAILURE(status) || !format) return std::to_string(value);
    format->setMinimumFractionDigits(0);
    format->setMaximumFractionDigits(decimals);
    format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    icu::UnicodeString out;
    format->format(value, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

}  // namespace

std::string byteCount(long long bytes, std::string_view locale) {
    if (bytes > -1000 && bytes < 1000) return l10n::trPlural("%lld byte", "%lld bytes", bytes);
    static const std::array<Unit, 5> units{{{"%@ KB", 0}, {"%@ MB", 1}, {"%@ GB", 2}, {"%@ TB", 2}, {"%@ PB", 2}}};
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    const double magnitude = std::fabs(static_cast<double>(bytes));
    double scale = 1000;
    for (size_t i = 0; i < units.size(); ++i, scale *= 1000) {
        const Unit& unit = units[i];
        const double step = std::pow(10.0, unit.decimals);
        // Works on the magnitude, so both signs round alike: 1,250,000 bytes is 1.25 MB, 1.25 * 10
        // + 0.5 floors to 13, and the text shows 1.3.
        const double rounded = std::floor(magnitude / scale * step + 0.5) / step;
        // 999.6 KB rounds to 1000 KB: the next unit writes it as 1 MB.
        if (rounded >= 1000 && i + 1 < units.size()) continue;
        const double value = bytes < 0 ? -rounded : rounded;
        return l10n::tr(unit.pattern, {formatted(value, unit.decimals, where)});
    }
    return {};
}

}  // namespace corvane::text
