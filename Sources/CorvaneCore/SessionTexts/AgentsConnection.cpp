/*
 * Sorts agents by hook status and words the result for the person. The constructor keeps only
 * names for connected agents but whole links for blocked ones, because blockedSentence needs their
 * status. emptyLine builds on names for its list.
 */
#include "SessionTexts/AgentsConnection.hpp"

#include "Text/Localization.hpp"

namespace corvane {

AgentsConnection::AgentsConnection(const std::vector<Link>& links) {
    for (const auto& link : links) {
        if (link.status.isInstalled())
            connected.push_back(link.name);
        else if (link.status.isConflict())
            blocked.push_back(link);
    }
}

// Commas join all but the last name, and the localized joiner adds that one: "A, B" and "C" give
// "A, B and C".
std::string AgentsConnection::names(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return names.front();
    std::string leading;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        if (i > 0) leading += ", ";
        leading += names[i];
    }
    return l10n::tr("%@ and %@", {leading, names.back()});
}

// Needs at least one connected agent, or the sentence has no name to carry. The count only picks
// the singular or plural wording.
std::string AgentsConnection::emptyLine() const {
    return l10n::trPlural("%@ is connected. Start it in any terminal and it shows up here, with anything it asks.",
                          "%@ are connected. Start either in any terminal and it shows up here, with anything it asks.",
                          static_cast<long long>(connected.size()), {names(connected)});
}

std::string AgentsConnection::blockedSentence(const Link& link) {
    // Nothing to delete here: the agent waits for the person, and the installer says how.
    if (link.status.awaitsTrust())
        return l10n::tr("%@ isn't connected yet \u2014 %@.", {link.name, link.status.detail()});
    return l10n::tr(
        "%@ can't connect yet. Its settings file already has Corvane lines that Corvane didn't add, so it leaves "
        "them alone. Delete those lines, then connect again.",
        {link.name});
}

}  // namespace corvane
