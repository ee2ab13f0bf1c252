/*
 * Works out who took part in a call from its stored record, and words that for a list row or an
 * avatar. The path starts at Heard, which reduces the spoken lines to voice numbers and whether
 * the other side spoke. The functions people and count take that result, so a caller holding one
 * can skip reading the lines again. The list from people then feeds line, which shortens it to one
 * phrase, and seat, which maps a written name back to a place in it. Nothing here keeps state
 * between calls.
 */
#include "MeetingStore/CallPeople.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>

#include "MeetingStore/MeetingEcho.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::CallPeople {

namespace {

// Full Unicode case folding, so "ANA" equals "ana", but accents still count: "José" and "Jose"
// differ.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    auto left = icu::UnicodeString::fromUTF8(a);
    return left.caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}

Person you() { return {std::string(label(MeetingSpeaker::me)), true, std::nullopt}; }

// Blank entries are dropped and repeated names are kept, so the size can serve as a head count.
// Without an event the list is empty.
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
std::vector<Person> voicePeople(const MeetingRecord& record, const std::vector<int64_t>& voices) {
    std::vector<Person> result;
    for (auto number : voices) {
        // The other side as a whole is not a single voice; people adds it itself where it applies.
        if (number == MeetingRecord::otherSide) continue;
        auto given = record.givenName(number);
        bool isYou = given && given->isYou;
        std::string name = isYou   ? std::string(label(MeetingSpeaker::me))
                           : given ? given->name
                                   : MeetingRecord::personLabel(number);
        // The first voice with a name wins and keeps its number: voices 1 and 3 both named "Ana"
        // give one person with voice 1. The isYou flag must agree too, so another person who
        // happens to be named "You" is not merged with the note taker.
        bool known = std::any_of(result.begin(), result.end(), [&](const Person& person) {
            return person.isYou == isYou && equalIgnoringCase(person.name, name);
        });
        if (!known) result.push_back({std::move(name), isYou, number});
    }
    return result;
}

}  // namespace

Heard Heard::of(const MeetingRecord& record) {
    const auto spoken = record.spokenSegments();
    Heard heard;
    heard.voices = record.voices(spoken);
    heard.theySpoke = std::any_of(spoken.begin(), spoken.end(),
                                  [](const MeetingSegment& line) { return line.speaker == MeetingSpeaker::them; });
    return heard;
}

std::vector<Person> people(const MeetingRecord& record) { return people(record, Heard::of(record)); }

std::vector<Person> people(const MeetingRecord& record, const Heard& heard) {
    constexpr auto otherSide = MeetingRecord::otherSide;
    // With one voice in the room, the name given to the whole side stands for the only person.
    // Both the name and its label must exist, otherwise the voices below decide.
    if (record.isInPerson() && record.isOneVoiceRoom())
        if (auto given = record.givenName(otherSide))
            if (auto label = record.givenLabel(otherSide)) return {{*label, given->isYou, otherSide}};

    auto voices = voicePeople(record, heard.voices);
    // In a room the note taker is among the recorded voices, so no extra "You" is added and the
    // list can be empty. The stable partition moves "You" to the front and leaves the others in
    // voice order.
    if (record.isInPerson()) {
        std::stable_partition(voices.begin(), voices.end(), [](const Person& person) { return person.isYou; });
        return voices;
    }
    // For a call the first source that answers wins: the label given to the other side, a
    // one-to-one event, the voices, the attendees, then the bare "Them". A one-to-one event
    // therefore yields a single other person even when several voices were told apart.
    if (auto label = record.givenLabel(otherSide)) return {you(), {*label, false, otherSide}};
    if (record.event)
        if (auto other = record.event->oneToOne()) return {you(), {*other, false, otherSide}};
    if (!voices.empty()) {
        voices.insert(voices.begin(), you());
        return voices;
    }
    auto attendees = attendeeNames(record);
    // A single attendee is not enough to list here; the call then falls through to "Them" or to
    // "You" alone.
    if (attendees.size() >= 2) {
        std::vector<Person> result{you()};
        for (auto& name : attendees) result.push_back({std::move(name), false, std::nullopt});
        return result;
    }
    if (heard.theySpoke) return {you(), {std::string(label(MeetingSpeaker::them)), false, otherSide}};
    return {you()};
}

int64_t count(const MeetingRecord& record) { return count(record, Heard::of(record)); }

int64_t count(const MeetingRecord& record, const Heard& heard) {
    auto shown = static_cast<int64_t>(people(record, heard).size());
    if (record.isInPerson()) return shown;
    // The 1 is the person taking the notes. With four attendees and two voices heard, people lists
    // 3 and the invited make 5, so the count is 5.
    auto invited = static_cast<int64_t>(attendeeNames(record).size()) + 1;
    return std::max(shown, invited);
}

namespace {

std::string firstWord(std::string_view name) {
    const auto start = name.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    const auto end = name.find(' ', start);
    return std::string(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

std::string joined(const std::vector<std::string>& items) {
    if (items.empty()) return {};
    std::string result = items.front();
    // Adds just the middle items, so two items skip the loop. The last one follows the translated
    // " and ", which brings its own spaces.
    for (size_t i = 1; i + 1 < items.size(); ++i) result += ", " + items[i];
    if (items.size() > 1) result += l10n::tr(" and ") + items.back();
    return result;
}

std::optional<std::string> line(const std::vector<Person>& people, std::optional<int64_t> count) {
    const auto listed = static_cast<int64_t>(people.size());
    const int64_t counted = count.value_or(listed);
    // A count below the list length is ignored, so the phrase never claims fewer people than it
    // could name.
    const int64_t most = std::max(counted, listed);
    if (people.empty()) {
        if (counted < 2) return std::nullopt;
        return l10n::tr("%lld people", {static_cast<long long>(most)});
    }
    std::vector<std::string> labels;
    for (size_t i = 0; i < people.size(); ++i) {
        auto shown = MeetingRecord::shownLabel(people[i].name);
        // "You and them": the other side as a whole reads in lower case after the first person.
        if (i > 0 && people[i].name == label(MeetingSpeaker::them)) shown = text::lowercased(shown);
        labels.push_back(std::move(shown));
    }
    // Up to three people are all named, provided the list covers everyone. Otherwise two names
    // stay and the rest become a number: three listed with a count of 5 gives two names and "3
    // others". The rest is at least 1 whenever this point is passed.
    if (most <= 3 && most == listed) return joined(labels);
    labels.resize(std::min<size_t>(labels.size(), 2));
    const auto rest = most - static_cast<int64_t>(labels.size());
    labels.push_back(l10n::trPlural("1 other", "%lld others", static_cast<long long>(rest)));
    return joined(labels);
}

// Tries the strictest reading first: "You", a full name, "Person N", then the first word alone. A
// looser match placed earlier could take the seat of someone whose full name fits exactly.
Seat seat(std::string_view given, const std::vector<Person>& people) {
    const auto name = text::trimmed(given);
    if (equalIgnoringCase(name, std::string(label(MeetingSpeaker::me)))) return Seat::you();
    std::vector<const Person*> others;
    for (const auto& person : people)
        if (!person.isYou) others.push_back(&person);
    // A numbered voice sits at its number less one, wherever it is in the list, so voice 3 gets
    // position 2, the same as the text "Person 3" below. People without such a voice use their
    // list position.
    const auto seatOf = [&](size_t position) {
        const auto voice = others[position]->voice;
        return Seat::other(voice && *voice >= 1 ? *voice - 1 : static_cast<int64_t>(position));
    };
    for (size_t i = 0; i < others.size(); ++i)
        if (equalIgnoringCase(name, others[i]->name)) return seatOf(i);

    constexpr std::string_view numbered = "Person ";
    if (name.rfind(numbered, 0) == 0) {
        const std::string_view rest = std::string_view(name).substr(numbered.size());
        int64_t number = 0;
        const auto* end = rest.data() + rest.size();
        if (!rest.empty()) {
            auto [stop, error] = std::from_chars(rest.data(), end, number);
            // The whole remainder must be a number that fits; "Person 2b" or an overflowing number
            // goes on to the first-word comparison. Zero and negative numbers are held at position
            // 0.
            if (error == std::errc() && stop == end) return Seat::other(std::max<int64_t>(number - 1, 0));
        }
    }
    const auto word = firstWord(name);
    if (word.empty() || name == MeetingRecord::someone) return Seat::unknown();
    // Compares first words on both sides, so "Ana" finds "Ana Ruiz". When several people share a
    // first word, the earliest in the list is taken.
    for (size_t i = 0; i < others.size(); ++i)
        if (equalIgnoringCase(word, firstWord(others[i]->name))) return seatOf(i);
    return Seat::unknown();
}

}  // namespace corvane::CallPeople
