#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Meetings/MeetingRecord.hpp"

// Who took part in a call, answered from the stored record alone.
namespace corvane::CallPeople {

struct Person {
    std::string name;  // a given name, or a stored label such as "You", "Them" or "Person 2"
    bool isYou = false;
    // The voice this person speaks with; 0 for the other side as a whole; none for the person
    // taking the notes and for invited attendees.
    std::optional<int64_t> voice;

    bool operator==(const Person&) const = default;
};

// The people of a call: named or numbered voices first, then a name for the other side, then the
// calendar event's attendees.
std::vector<Person> people(const MeetingRecord& record);

// How many took part: the people above, and for a call at least the invited attendees and the
// person taking the notes.
int64_t count(const MeetingRecord& record);

}  // namespace corvane::CallPeople
