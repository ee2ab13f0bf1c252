/*
 * Turns a record's stored names into editable drafts, and edited drafts back into the names to
 * store. Both directions are keyed by voice number, and sameName decides when a typed name only
 * repeats a default.
 */
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"

#include "MeetingStore/MeetingText.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

std::map<int64_t, CallNotesNameDraft> CallNotesNameDraft::all(const MeetingRecord& record) {
    std::map<int64_t, CallNotesNameDraft> drafts;
    for (int64_t voice : record.voices()) {
        if (auto given = record.givenName(voice))
            drafts[voice] = {given->name, given->isYou};
        else
            drafts[voice] = {};
    }
    return drafts;
}

std::vector<MeetingVoiceName> CallNotesNameDraft::names(const std::map<int64_t, CallNotesNameDraft>& drafts,
                                                        const MeetingRecord& record) {
    std::vector<MeetingVoiceName> out;
    for (const auto& [voice, draft] : drafts) {
        const std::string cleaned = MeetingText::shortName(draft.name);
        // In person, a typed " YOU " for voice 2 is stored as {2, "", true}, just like the mark;
        // in other calls it stays an ordinary name.
        if (draft.isYou || (record.isInPerson() && CallNotesNaming::sameName(cleaned, "You"))) {
            out.push_back({voice, "", true});
            continue;
        }
        if (cleaned.empty()) continue;
        // "person 2" typed for voice 2 is dropped, yet the same words for voice 3 are kept as a
        // name.
        if (CallNotesNaming::sameName(cleaned, MeetingRecord::personLabel(voice))) continue;
        out.push_back({voice, cleaned, false});
    }
    return out;
}

namespace CallNotesNaming {

bool sameName(std::string_view a, std::string_view b) {
    return text::folded(text::trimmed(a)) == text::folded(text::trimmed(b));
}

std::string spoke(int64_t turns) {
    return l10n::trPlural("spoke once", "spoke %lld times", static_cast<long long>(turns),
                          {static_cast<long long>(turns)});
}

}  // namespace CallNotesNaming

}  // namespace corvane
