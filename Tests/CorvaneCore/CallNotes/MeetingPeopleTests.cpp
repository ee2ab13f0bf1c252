/*
 * Checks how the people of a meeting are worked out from the invited names, the voices told apart
 * and whether everyone sat in one room. The same three facts then shape the sentence written for
 * the prompt, the owners that are accepted from an answer, and the names that count as heard.
 * People are built either from those values directly or from a record made by recordWith.
 */
#include <gtest/gtest.h>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/MeetingLedger.hpp"
#include "CorvaneCore/CallNotes/NotesTurns.hpp"

namespace corvane {
namespace peopletests {

// Makes one five-second line per entry in voices, starting ten seconds apart and all spoken by the
// other side, so two entries start at 0 and 10.
MeetingRecord recordWith(std::string appId, std::vector<std::string> attendees, std::vector<int64_t> voices) {
    MeetingRecord record;
    record.appId = std::move(appId);
    // Without attendees the event stays unset, which is how the cases below get a meeting with
    // nobody invited.
    if (!attendees.empty()) record.event = MeetingEvent{"Weekly", Date(), std::move(attendees)};
    double at = 0;
    for (auto voice : voices) {
        record.segments.emplace_back(MeetingSpeaker::them, at, at + 5, "words said here", voice);
        at += 10;
    }
    return record;
}

TEST(MeetingPeople, CleansInvitedNames) {
    // Three of seven names survive. The address, the blank and the room are dropped, "ANA GARCIA"
    // repeats the first name once case and accents are ignored, and the line break inside
    // "Luis\nPérez" becomes a space. The first spelling met is the one kept.
    const MeetingPeople people(
        {"  Ana García ", "ana@example.com", "   ", "ROOM 4B", "ANA GARCIA", "Luis\nPérez", "Marta"}, 0, false);
    EXPECT_EQ(people.others(), (std::vector<std::string>{"Ana García", "Luis Pérez", "Marta"}));
}

TEST(MeetingPeople, FromRecords) {
    const std::string room(OngoingCall::inPersonAppId);
    struct Case {
        const char* name;
        MeetingRecord record;
        int64_t voices;
        bool inPerson;
        std::string line;
    };
    // The count is of different voices, not of lines: {1, 2, 1} gives 2. It is 0 when one voice is
    // all there is, as in {1, 1}, and when a call has a single attendee, because the other side
    // then goes by that name.
    const std::vector<Case> cases = {
        {"room with one voice", recordWith(room, {}, {1, 1}), 0, true,
         "This was a meeting in the room, heard through one microphone. Every line is Someone: who said what is not "
         "known, and nobody here is \"You\"."},
        {"one attendee keeps voices out", recordWith("zoom", {"Ana"}, {1, 2, 3}), 0, false,
         "People on the call: You, and Ana (the other side)."},
        {"two voices, two invited", recordWith("zoom", {"Ana", "Luis"}, {1, 2, 1}), 2, false,
         "People on the call: You, and Person 1 and Person 2 (other voices, told apart by sound only: which invited "
         "person each one is, is not known). Invited: Ana, Luis."},
        {"three voices in the room", recordWith(room, {"Ana", "Luis"}, {1, 2, 3}), 3, true,
         "This was a meeting in the room, heard through one microphone. People heard: Person 1 to Person 3 (voices "
         "told apart by sound only: which one is the person the notes are for, or which invited person each one is, "
         "is not known). Nobody here is \"You\". Invited: Ana, Luis."},
        {"unnamed other side", recordWith("zoom", {}, {}), 0, false,
         "People on the call: You, and Them (everyone else on the call)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MeetingPeople people(c.record);
        EXPECT_EQ(people.voices(), c.voices);
        EXPECT_EQ(people.inPerson(), c.inPerson);
        EXPECT_EQ(people.promptLine(), c.line);
    }
    const MeetingPeople room3(recordWith(room, {"Ana"}, {1}));
    EXPECT_EQ(room3.names(12), (std::vector<std::string>{"Ana"}));
}

TEST(MeetingPeople, ListsTwelveInvited) {
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) names.push_back("Person Named" + std::to_string(i) + "x");
    const MeetingPeople people(names, 0, false);
    const auto line = people.promptLine();
    // Twenty names go in and the list stops at the twelfth, which is followed directly by the
    // closing full stop.
    EXPECT_NE(line.find("Person Named12x."), std::string::npos);
    EXPECT_EQ(line.find("Named13x"), std::string::npos);
    EXPECT_EQ(line.back(), '.');
}

TEST(MeetingPeople, ReadsOwners) {
    const MeetingPeople call({"Ana García", "Ana López", "Luis Pérez"}, 3, false);
    const MeetingPeople room({"Ana García"}, 0, true);
    const MeetingPeople plain({"Luis Pérez"}, 0, false);
    struct Case {
        // Points at one of the three locals above, which are declared before the table and so
        // outlive it.
        const MeetingPeople* people;
        const char* answer;
        std::optional<std::string> owner;
    };
    // "Persona 2" is brought to the English label, but a number is accepted only up to the voice
    // count: 4 is refused with three voices, and 2 is refused with none. A first name grows to the
    // full name when one person fits, as with Luis; two people fit "Ana", so it stays short. "You"
    // is refused for a meeting in the room.
    const std::vector<Case> cases = {
        {&call, "Nobody.", std::nullopt},
        {&call, "the team", std::nullopt},
        {&call, "you", "You"},
        {&room, "you", std::nullopt},
        {&call, "persona 2", "Person 2"},
        {&call, "Person 4", std::nullopt},
        {&plain, "persona 2", std::nullopt},
        {&call, "Luis", "Luis Pérez"},
        {&call, "luis perez", "Luis Pérez"},
        {&call, " Ana ", "Ana"},
        {&call, "Pedro", std::nullopt},
        {&call, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(c.people->owner(c.answer), c.owner);
    }
}

TEST(MeetingPeople, HearsNames) {
    const MeetingPeople people({"Luis Pérez"}, 0, false);
    // Both turns belong to the other side, so "Them" is heard and "You" is not. Saying "Luis" is
    // enough for "Luis Pérez".
    const auto turns = test::themSaying({"Luis will send the file", "fine"});
    EXPECT_FALSE(people.isHeard("You", turns));
    EXPECT_TRUE(people.isHeard("Luis Pérez", turns));
    EXPECT_TRUE(people.isHeard("Them", turns));
    EXPECT_FALSE(people.isHeard("Marta", turns));
    // Apostrophes and hyphens inside a word hold it together, while commas and brackets part
    // words; case is kept.
    EXPECT_EQ(MeetingPeople::words("it's Ana-Maria, 2 (x)"), (std::vector<std::string>{"it's", "Ana-Maria", "2", "x"}));
}

}  // namespace peopletests
}  // namespace corvane
