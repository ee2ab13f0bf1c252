/*
 * Works out what the naming forms show and store, without touching a widget. A voice's sketch
 * supplies its fallback label and part of its suggestions, while the stored names supply the
 * starting draft. On save the edited draft is merged into the stored ones and the complete list is
 * returned, not just the change. Offers are compared with sameName, so case and accents do not
 * make a second chip.
 */
#include "CorvaneApp/Meetings/NamingRules/CallVoiceRenameRules.hpp"

#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::CallVoiceRenameRules {

namespace {

bool offered(const std::vector<CallNotesNameOffer>& offers, std::string_view name) {
    for (const auto& offer : offers)
        if (CallNotesNaming::sameName(offer.name, name)) return true;
    return false;
}

}  // namespace

std::optional<MeetingNaming::Sketch> sketch(const MeetingRecord& record, int64_t voice) {
    for (auto& s : MeetingNaming::sketches(record))
        if (s.voice == voice) return s;
    return std::nullopt;
}

std::string label(const MeetingRecord& record, int64_t voice, const std::optional<MeetingNaming::Sketch>& sketch) {
    if (auto given = record.givenLabel(voice)) return *given;
    if (sketch) return sketch->label;
    return MeetingRecord::personLabel(voice);
}

std::string title(const MeetingRecord& record, int64_t voice, const std::optional<MeetingNaming::Sketch>& sketch) {
    return l10n::tr("Who is %@?", {MeetingRecord::shownLabel(label(record, voice, sketch))});
}

CallNotesNameDraft startingDraft(const MeetingRecord& record, int64_t voice) {
    const CallNotesNameDrafts drafts = CallNotesNameDraft::all(record);
    // A voice the record did not hear has no entry here, so its form opens blank.
    if (auto found = drafts.find(voice); found != drafts.end()) return found->second;
    return {};
}

std::vector<CallNotesNameOffer> suggestions(const MeetingRecord& record, int64_t voice,
                                            const std::optional<MeetingNaming::Sketch>& sketch) {
    std::vector<CallNotesNameOffer> offers;
    // Stored names go in first: with "Ana" stored for voice 1, a heard "ana" adds nothing for
    // voice 2, whose chip stays "Same as Ana".
    for (const MeetingVoiceName& given : record.names) {
        if (given.voice == voice || given.isYou) continue;
        if (offered(offers, given.name)) continue;
        offers.push_back({given.name, l10n::tr("Same as %@", {given.name}), std::nullopt});
    }
    if (sketch)
        for (const auto& suggestion : sketch->suggestions) {
            if (offered(offers, suggestion.name)) continue;
            offers.push_back(CallNotesNameOffer::from(suggestion));
        }
    return offers;
}

std::vector<MeetingVoiceName> saveDraft(const MeetingRecord& record, int64_t voice, const CallNotesNameDraft& draft) {
    CallNotesNameDrafts drafts = CallNotesNameDraft::all(record);
    // Old marks are cleared before the new draft goes in, so its own mark survives. With voice 1
    // marked and voice 2 now saved as the person, voice 1 turns blank and drops out of the result.
    if (draft.isYou)
        for (auto& [other, stored] : drafts)
            if (stored.isYou) stored = {};
    drafts[voice] = draft;
    return CallNotesNameDraft::names(drafts, record);
}

std::optional<int64_t> firstUnnamed(const std::vector<MeetingNaming::Sketch>& sketches,
                                    const CallNotesNameDrafts& drafts) {
    for (const auto& s : sketches) {
        auto found = drafts.find(s.voice);
        if (found == drafts.end()) return s.voice;
        // A name of spaces alone counts as unnamed.
        if (!found->second.isYou && text::trimmed(found->second.name).empty()) return s.voice;
    }
    return std::nullopt;
}

void keepOnePerson(CallNotesNameDrafts& drafts, int64_t voice, bool isYou) {
    if (!isYou) return;
    for (auto& [other, draft] : drafts)
        if (other != voice && draft.isYou) draft = {};
}

}  // namespace corvane::CallVoiceRenameRules
