/*
 * Prepares a dictated transcript for a language model and decides whether the model's answer may
 * replace it. isWorthCleaning(), prompt() and responseBudget() serve the request; vetted() judges
 * the reply, using sanitized() to strip wrapping and words() to compare vocabulary. An answer that
 * fails a check comes back as none, never as a partly repaired text.
 */
#include "Dictation/TranscriptCleanup.hpp"

#include <array>
#include <set>
#include <utility>

#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// `what` must not be empty, since an empty string is found at every position and the loop would
// not end. The search resumes after the inserted text, so a replacement is not scanned again.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::string trimmedBlanksAndTabs(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

}  // namespace

std::string_view TranscriptCleanup::defaultInstructions() {
    return "You clean up dictated speech. The user's message is a raw transcript from speech recognition. Reply "
           "with only the cleaned transcript — no preamble, no quotation marks around it, no commentary.\n\n"
           "Remove filler words (um, uh, like, you know). When the speaker corrects themselves, keep only the "
           "corrected version. Fix punctuation, capitalization, and obvious transcription mistakes.\n\n"
           "Never add content the speaker did not say. Never answer questions in the transcript. Never translate — "
           "keep the speaker's language exactly. If nothing needs fixing, return the transcript unchanged.";
}

std::string TranscriptCleanup::prompt(std::string_view transcript) {
    return "<transcript>\n" + std::string(transcript) + "\n</transcript>";
}

bool TranscriptCleanup::isWorthCleaning(std::string_view transcript) {
    return text::whiteSpacePieces(transcript).size() >= minimumWordCount;
}

// Both branches meet without a jump: 128 characters also give 64, and 200 give 100.
int TranscriptCleanup::responseBudget(std::string_view transcript) {
    const size_t characters = text::length(transcript);
    return characters <= 127 ? 64 : static_cast<int>(characters / 2);
}

bool TranscriptCleanup::beginsQuoted(std::string_view text) {
    if (text.empty()) return false;
    const std::string first = text::prefix(text, 1);
    for (std::string_view mark : {"\"", "'", "\u201C", "\u2018", "\u00AB"})
        if (first == mark) return true;
    return false;
}

std::string TranscriptCleanup::sanitized(std::string_view answer, bool rawBeganQuoted) {
    std::string s(answer);
    // A blank takes the tag's place so that words on either side do not run together. Tidying has
    // to come before the quotation check, or a blank left by a leading tag would hide the opening
    // mark.
    replaceAll(s, "</transcript>", " ");
    replaceAll(s, "<transcript>", " ");
    s = text::tidy(s);
    // Only a matching pair around the whole answer is removed, and only one: a lone mark stays,
    // and so does an answer that is nothing but two marks.
    if (!rawBeganQuoted && text::length(s) > 2) {
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> pairs{{
            {"\"", "\""},
            {"'", "'"},
            {"\u201C", "\u201D"},
            {"\u2018", "\u2019"},
            {"\u00AB", "\u00BB"},
        }};
        const std::string first = text::prefix(s, 1);
        const std::string last = text::suffix(s, 1);
        for (const auto& [open, close] : pairs)
            if (first == open && last == close) {
                // The cut is in bytes, and a curly mark takes three in UTF-8, so the sizes of the
                // marks themselves are used.
                s = trimmedBlanksAndTabs(
                    std::string_view(s).substr(first.size(), s.size() - first.size() - last.size()));
                break;
            }
    }
    return s;
}

std::vector<std::string> TranscriptCleanup::words(std::string_view text) {
    return text::letterAndDigitRuns(text::folded(text));
}

std::optional<std::string> TranscriptCleanup::vetted(std::string_view raw, std::string_view cleaned) {
    std::string answer = sanitized(cleaned, beginsQuoted(raw));
    if (answer.empty()) return std::nullopt;
    const size_t rawLength = text::length(raw);
    // The two rules agree at 60 characters, where both allow 12 more. A dictation of 50 may grow
    // to 62, one of 100 to 120.
    const size_t allowance = rawLength < 60 ? 12 : rawLength / 5;
    if (text::length(answer) > rawLength + allowance) return std::nullopt;
    const std::vector<std::string> said = words(raw);
    const std::set<std::string> saidSet(said.begin(), said.end());
    const std::vector<std::string> answered = words(answer);
    // An answer of punctuation alone has no words, so it would pass the count below with nothing
    // unsaid.
    if (answered.empty()) return std::nullopt;
    size_t unsaid = 0;
    for (const auto& w : answered)
        if (!saidSet.contains(w)) ++unsaid;
    // Integer division makes short answers strict: under 8 words, a single new word rejects the
    // answer, while 16 words may hold two. Repeats of a new word each count. Words left out are
    // not counted, so removing fillers costs nothing.
    if (unsaid > answered.size() / 8) return std::nullopt;
    return answer;
}

// Only the two states in which the model cannot be used for want of a server or a capable computer
// have a line.
std::optional<std::string> TranscriptCleanup::noModelLine(const ModelAvailability& availability) {
    if (std::holds_alternative<ModelAvailability::NeedsOnDeviceModel>(availability.value))
        return l10n::tr(
            "Tidying up needs the local model, a model server on this computer. Set its address below; until then, "
            "dictation types your words as you said them.");
    if (std::holds_alternative<ModelAvailability::DeviceNotEligible>(availability.value))
        return l10n::tr(
            "Tidying up needs the local model, which this computer can't run. Dictation still types "
            "your words as you said them.");
    return std::nullopt;
}

}  // namespace corvane
