#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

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

// What the people of a call are told from in its lines without echoes: the voices of the other
// side, and whether it spoke at all. Worked out once, it is kept beside a long call's record, since
// the names and the event come from the record itself.
struct Heard {
    std::vector<int64_t> voices;  // MeetingRecord::voices
    bool theySpoke = false;

    static Heard of(const MeetingRecord& record);
    bool operator==(const Heard&) const = default;
};

// The people of a call: named or numbered voices first, then a name for the other side, then the
// calendar event's attendees.
std::vector<Person> people(const MeetingRecord& record);
std::vector<Person> people(const MeetingRecord& record, const Heard& heard);

// How many took part: the people above, and for a call at least the invited attendees and the
// person taking the notes.
int64_t count(const MeetingRecord& record);
int64_t count(const MeetingRecord& record, const Heard& heard);

// Where a name sits among the people, for the colour of its avatar.
struct Seat {
    struct Other {
        int64_t position = 0;  // among the other people, from 0
        bool operator==(const Other&) const = default;
    };
    struct You {
        bool operator==(const You&) const = default;
    };
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    std::variant<Other, You, Unknown> value;

    static Seat other(int64_t position) { return {Other{position}}; }
    static Seat you() { return {You{}}; }
    static Seat unknown() { return {Unknown{}}; }
    bool operator==(const Seat&) const = default;
};

// The one line that names the people ("You, Ana and 2 others"); none when there is nothing worth
// saying. `count` is how many took part, when more than the people listed.
std::optional<std::string> line(const std::vector<Person>& people, std::optional<int64_t> count = std::nullopt);

// The seat of a name as the views and the notes write it ("You", "Person 2", a first name).
Seat seat(std::string_view name, const std::vector<Person>& people);

// "A", "A and B", "A, B and C", in the person's language.
std::string joined(const std::vector<std::string>& items);

}  // namespace corvane::CallPeople
