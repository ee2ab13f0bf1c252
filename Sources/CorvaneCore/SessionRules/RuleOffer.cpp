/*
 * Holds the state of one rule offer: the suggestion shown, the candidate picked and whether the
 * candidates are listed. The pick is stored unchecked and validated when read, so a refreshed
 * suggestion can replace the old one without leaving an outdated rule in force. The rest turns the
 * suggestion into texts and a project root.
 */
#include "SessionRules/RuleOffer.hpp"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <memory>

#include "Policy/PolicyScope.hpp"
#include "Text/Localization.hpp"

namespace corvane {

void RuleOffer::show(PolicySuggestion suggestion) {
    // Must run before the move below. The same id means the same offer with newer data, so the
    // pick survives a higher count.
    if (suggestion.id() != suggestion_.id()) {
        picked_.reset();
        showsCandidates_ = false;
    }
    suggestion_ = std::move(suggestion);
}

RuleCandidate RuleOffer::inForce() const {
    if (picked_) {
        const auto& list = suggestion_.candidates;
        // Compares the whole candidate, not only its text; a pick that is no longer listed gives
        // way to the recommended one.
        if (std::find(list.begin(), list.end(), *picked_) != list.end()) return *picked_;
    }
    return suggestion_.recommended();
}

void RuleOffer::pick(const RuleCandidate& candidate) { picked_ = candidate; }

std::optional<std::string> RuleOffer::projectRoot(const std::filesystem::path& globalFile) const {
    if (!suggestion_.projectRoot) return std::nullopt;
    if (auto scope = PolicyScope::project(*suggestion_.projectRoot, globalFile)) return scope->projectRoot();
    return std::nullopt;
}

std::string RuleOffer::countWord(int count) {
    switch (count) {
        case 2:
            return l10n::tr("two");
        case 3:
            return l10n::tr("three");
        case 4:
            return l10n::tr("four");
        default:
            return std::to_string(count);
    }
}

std::string RuleOffer::heading() const {
    const std::string word = countWord(suggestion_.count);
    return suggestion_.kind == PolicyRuleKind::deny ? l10n::tr("You've denied this %@ times", {word})
                                                    : l10n::tr("You've allowed this %@ times", {word});
}

std::string RuleOffer::clock(Date date) {
    UErrorCode status = U_ZERO_ERROR;
    // Built on the first call and reused; a failed build stays null, and each call then returns an
    // empty text.
    static const std::unique_ptr<icu::SimpleDateFormat> format = [] {
        UErrorCode made = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), made));
        icu::UnicodeString pattern = U_SUCCESS(made) ? generator->getBestPattern(u"HHmm", made) : u"HH:mm";
        if (U_FAILURE(made)) pattern = u"HH:mm";
        // ICU calls do nothing when handed a failed status, so an earlier pattern failure must be
        // cleared before the formatter is made.
        made = U_ZERO_ERROR;
        auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, icu::Locale::getDefault(), made);
        return U_SUCCESS(made) ? std::move(formatter) : nullptr;
    }();
    if (!format) return {};
    icu::UnicodeString out;
    format->format(static_cast<UDate>(date.milliseconds()), out, status);
    std::string text;
    out.toUTF8String(text);
    return text;
}

}  // namespace corvane
