#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The name of one numbered voice while it is edited: exactly as typed, and whether the voice is
// the person using this computer.
struct CallNotesNameDraft {
    std::string name;
    bool isYou = false;

    bool operator==(const CallNotesNameDraft&) const = default;

    // One draft per voice the record heard, from the names stored now (the blank draft without).
    static std::map<int64_t, CallNotesNameDraft> all(const MeetingRecord& record);
    // The drafts as stored names, in ascending voice order: names made one line, the person's
    // voice with an empty name, empty names and a voice's own default label dropped; a name keeps
    // at most MeetingText::longestName characters.
    static std::vector<MeetingVoiceName> names(const std::map<int64_t, CallNotesNameDraft>& drafts,
                                               const MeetingRecord& record);
};

using CallNotesNameDrafts = std::map<int64_t, CallNotesNameDraft>;

namespace CallNotesNaming {

// Whether two names are the same name: trimmed of white space and line breaks at both ends, then
// folded without case and diacritics, with no locale.
bool sameName(std::string_view a, std::string_view b);

// "spoke once", "spoke 3 times", in the person's language.
std::string spoke(int64_t turns);

}  // namespace CallNotesNaming

}  // namespace corvane
