#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CallNotes/MeetingNaming.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameOffer.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// The rules of the forms that name a call's voices: the one-voice rename form and the sheet.
namespace corvane::CallVoiceRenameRules {

// The voice's sketch among the record's, if it has one.
std::optional<MeetingNaming::Sketch> sketch(const MeetingRecord& record, int64_t voice);
// The stored label of the voice: its given label, else the sketch's, else "Person <n>".
std::string label(const MeetingRecord& record, int64_t voice, const std::optional<MeetingNaming::Sketch>& sketch);
// "Who is …?" with the label as the person reads it.
std::string title(const MeetingRecord& record, int64_t voice, const std::optional<MeetingNaming::Sketch>& sketch);
// The draft a form starts from: the voice's stored name, else blank.
CallNotesNameDraft startingDraft(const MeetingRecord& record, int64_t voice);
// "Same as …" for the names of the other voices, then the heard and invited names; one offer per
// name, the first spelling winning.
std::vector<CallNotesNameOffer> suggestions(const MeetingRecord& record, int64_t voice,
                                            const std::optional<MeetingNaming::Sketch>& sketch);
// Save: the stored drafts with this voice's draft as typed; marking it as the person takes the
// mark from the voice that had it.
std::vector<MeetingVoiceName> saveDraft(const MeetingRecord& record, int64_t voice, const CallNotesNameDraft& draft);

// The sheet's first voice to focus: the first sketch whose draft is missing, or blank and not the
// person; none when every voice is named or marked.
std::optional<int64_t> firstUnnamed(const std::vector<MeetingNaming::Sketch>& sketches,
                                    const CallNotesNameDrafts& drafts);
// The sheet's single person: marking `voice` blanks every other voice marked as the person.
void keepOnePerson(CallNotesNameDrafts& drafts, int64_t voice, bool isYou);

}  // namespace corvane::CallVoiceRenameRules
