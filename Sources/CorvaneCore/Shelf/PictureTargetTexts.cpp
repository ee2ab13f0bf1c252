/*
 * Words a picture target as a chip label, as the thing made and as a caption. The caption for a
 * format wraps the phrase from made(), so a change there shows in both.
 */
#include "Shelf/PictureTargetTexts.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string PictureTargetTexts::label(const PictureTarget& target) {
    if (const auto* format = std::get_if<PictureTarget::Format>(&target.value))
        return std::string(pictureLabel(format->format));
    return l10n::tr("One PDF");
}

std::string PictureTargetTexts::made(const PictureTarget& target, long long count) {
    const auto* format = std::get_if<PictureTarget::Format>(&target.value);
    if (!format) return l10n::tr("one PDF");
    const std::string label(pictureLabel(format->format));
    if (count == 1) {
        // The space stands in for an empty label, on which front() would be undefined. The article
        // goes by the first letter, capitals only: "a JPG copy" but "an AVIF copy".
        const char first = label.empty() ? ' ' : label.front();
        const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
        return vowel ? l10n::tr("an %@ copy", {label}) : l10n::tr("a %@ copy", {label});
    }
    return l10n::trPlural("%lld %@ copy", "%lld %@ copies", count, {count, label});
}

std::string PictureTargetTexts::action(const PictureTarget& target, long long count) {
    if (std::holds_alternative<PictureTarget::OnePDF>(target.value))
        return l10n::tr("Put all %lld in one PDF", {count});
    return l10n::tr("Make %@", {made(target, count)});
}

}  // namespace corvane
