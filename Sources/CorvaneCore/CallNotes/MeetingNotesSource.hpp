#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// A call's record made readable for the local model: every stretch of a side transcribed in a
// language the model reads stays; an unreadable stretch gives way to the readable shadow lines of
// the same speech when there are any, and is otherwise kept and its language listed.
struct MeetingNotesSource {
    // `canRead` gets full identifiers as stored ("ca_ES") and is asked once per language code.
    MeetingNotesSource(const MeetingRecord& record, const std::function<bool(const std::string&)>& canRead);

    // The record with only its lines and languages changed.
    MeetingRecord record;
    // "Written from a Spanish version of the call, because …" when shadow lines stood in.
    std::optional<std::string> line;
    // Identifiers of the kept stretches the model cannot read, each once, in the order met.
    std::vector<std::string> unreadable;
    // The readable lines and the shadow lines used, by start, without the person's echoes.
    std::vector<MeetingSegment> readable;
};

}  // namespace corvane
