#include "Phrases/AgoPhrase.hpp"

#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

std::string AgoPhrase::since(Date date, Date now) {
    double seconds = now.secondsSince(date);
    if (!(seconds > 0)) seconds = 0;  // also a NaN from a broken time
    // Whole minutes, cut toward zero; an absurd age stays a large number instead of overflowing.
    double wholeMinutes = std::trunc(seconds / 60.0);
    long long minutes = wholeMinutes >= 9.0e15 ? 9'000'000'000'000'000LL : static_cast<long long>(wholeMinutes);
    if (minutes < 1) return l10n::tr("just now");
    if (minutes < 60) return l10n::trPlural("%lld min ago", "%lld min ago", minutes);
    if (minutes < 1440) return l10n::trPlural("%lld h ago", "%lld h ago", minutes / 60);
    return l10n::trPlural("%lld day ago", "%lld days ago", minutes / 1440);
}

}  // namespace corvane
