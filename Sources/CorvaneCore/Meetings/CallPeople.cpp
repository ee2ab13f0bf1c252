/*
 * Lists who was on a call, from the best evidence the record holds, and counts them. For a call
 * that is not in person, the order is a name given to the other side, a one-to-one event, the
 * separate voices, the attendee list, and last whether the other side spoke at all. The first that
 * applies decides alone, and sources are not merged.
 */
#include "Meetings/CallPeople.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "Meetings/MeetingEcho.hpp"
#include "Text/Text.hpp"

namespace corvane::CallPeople {

namespace {

// Case folding compares whole texts beyond ASCII, so "Élan" equals "élan".
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    auto left = icu::UnicodeString::fromUTF8(a);
    return left.caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

Person you() { return {std::string(label(MeetingSpeaker::me)), true, std::nullopt}; }

std::vector<std::string> attendeeNames(const MeetingRecord& record) {
    std::vector<std::string> names;
    if (!record.event) return names;
    for (const auto& attendee : record.event->attendees) {
        auto name = text::trimmed(attendee);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// One person per voice of the other side, two voices with one name counted once.
std::vector<Person> voicePeople(const MeetingRecord& record) {
    std::vector<Person> result;
    for (auto number : record.voices()) {
        if (number == MeetingRecord::otherSide) continue;
        auto given = record.givenName(number);
        bool isYou = given && given->isYou;
        std::string name = isYou   ? std::string(label(MeetingSpeaker::me))
                           : given ? given->name
                                   : MeetingRecord::personLabel(number);
        // The first voice keeps its number and spelling: "Ana" and then "ana" leave one person.
        // Someone else whose name matches your label stays separate, because isYou must agree too.
        bool known = std::any_of(result.begin(), result.end(), [&](const Person& person) {
            return person.isYou == isYou && equalIgnoringCase(person.name, name);
        });
        if (!known) result.push_back({std::move(name), isYou, number});
    }
    return result;
}

}  // namespace

std::vector<Person> people(const MeetingRecord& record) {
    constexpr auto otherSide = MeetingRecord::otherSide;
    if (record.isInPerson() && record.isOneVoiceRoom())
        if (auto given = record.givenName(otherSide))
            if (auto label = record.givenLabel(otherSide)) return {{*label, given->isYou, otherSide}};

    auto voices = voicePeople(record);
    if (record.isInPerson()) {
        // Puts you first; the stable form keeps the others in voice order.
        std::stable_partition(voices.begin(), voices.end(), [](const Person& person) { return person.isYou; });
        return voices;
    }
    if (auto label = record.givenLabel(otherSide)) return {you(), {*label, false, otherSide}};
    if (record.event)
        if (auto other = record.event->oneToOne()) return {you(), {*other, false, otherSide}};
    if (!voices.empty()) {
        voices.insert(voices.begin(), you());
        return voices;
    }
    auto attendees = attendeeNames(record);
    // A single attendee name is not enough here and falls through to the speech test.
    if (attendees.size() >= 2) {
        std::vector<Person> result{you()};
        for (auto& name : attendees) result.push_back({std::move(name), false, std::nullopt});
        return result;
    }
    auto spoken = record.spokenSegments();
    bool theySpoke = std::any_of(spoken.begin(), spoken.end(),
                                 [](const MeetingSegment& line) { return line.speaker == MeetingSpeaker::them; });
    if (theySpoke) return {you(), {std::string(label(MeetingSpeaker::them)), false, otherSide}};
    return {you()};
}

int64_t count(const MeetingRecord& record) {
    auto shown = static_cast<int64_t>(people(record).size());
    if (record.isInPerson()) return shown;
    // You are counted on top of the attendee names. With three people shown and five names invited
    // the count is 6, so it can exceed the list that people returns.
    auto invited = static_cast<int64_t>(attendeeNames(record).size()) + 1;
    return std::max(shown, invited);
}

}  // namespace corvane::CallPeople
