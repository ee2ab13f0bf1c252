/*
 * Builds the spoken announcement of a permission request in a fixed order: who asks what, then the
 * risk, then the key that answers. clamp shortens the part that comes from the request before it
 * enters the sentence, so a long command or question cannot push the risk and the key far back.
 */
#include "SessionTexts/GateAnnouncement.hpp"

#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

std::string_view trimmedBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string GateAnnouncement::clamp(std::string_view input) {
    std::string tidied = text::tidy(input);
    if (text::length(tidied) <= kLimit) return tidied;
    std::string head = text::prefix(tidied, kLimit);
    // Drops the last, possibly broken, word. Text without a space, such as a long path, is cut in
    // mid-word instead.
    if (auto space = head.rfind(' '); space != std::string::npos) head.resize(space);
    return std::string(trimmedBlanks(head)) + std::string(text::kEllipsis);
}

std::string GateAnnouncement::text(std::string_view agent, const PermissionRequest& request,
                                   const std::optional<RiskAssessor::Risk>& risk,
                                   const std::optional<std::string>& hotkey) {
    std::string name(agent);
    std::string sentence;
    if (request.question) {
        // The three arguments serve both patterns: the singular one uses numbered placeholders to
        // skip the count, so their order must stay name, count, question.
        auto count = static_cast<long long>(request.questions().size());
        std::string first = clamp(request.question->question);
        // One question reads as itself; the count shows only when there are more.
        sentence =
            l10n::trPlural("%1$@ asks: %3$@", "%@ asks %lld questions, starting with: %@", count, {name, count, first});
    } else {
        sentence = l10n::tr("%@ needs permission: %@", {name, clamp(request.summary)});
    }
    sentence = text::trimmed(sentence);
    if (!sentence.empty()) {
        std::string last = text::suffix(sentence, 1);
        // A question that ends in "?" keeps its own mark, and the sentences added below start
        // after a finished one.
        if (last != "." && last != "?" && last != "!") sentence += ".";
    }
    if (risk) sentence += " " + l10n::tr("Risky \u2014 %@.", {risk->reason});
    if (hotkey) sentence += " " + l10n::tr("Press %@ to answer.", {*hotkey});
    return sentence;
}

}  // namespace corvane
