/*
 * Checks the line that sums up who is on a call, in English and Spanish, the joining of names into
 * a list, and the seat a name resolves to. Each test walks a table of cases. The language is
 * shared state set through l10n::setUp and read inside CallPeople, so every fixture test picks its
 * language before asking for text.
 */
#include <gtest/gtest.h>

#include "MeetingStore/CallPeople.hpp"
#include "Text/Localization.hpp"

using namespace corvane;
using CallPeople::Person;
using CallPeople::Seat;

namespace peopleline {

// The values are the name, whether this is "you", and an optional voice number, which "you" does
// without.
const Person kYou{"You", true, std::nullopt};

// A person with a voice number; invited() leaves it empty, and the seat cases depend on that
// difference.
Person voiceOf(std::string name, int64_t voice) { return {std::move(name), false, voice}; }
Person invited(std::string name) { return {std::move(name), false, std::nullopt}; }

class CallPeopleLine : public ::testing::Test {
protected:
    // Puts English back even when a case fails, so the Spanish pass cannot leak into a later test.
    void TearDown() override { l10n::setUp("en"); }
};

TEST_F(CallPeopleLine, LinesInTwoLanguages) {
    struct Case {
        const char* name;
        std::vector<Person> people;
        // The total on the call with "you" included; empty means only the list is known.
        std::optional<int64_t> count;
        std::optional<std::string> english;
        std::optional<std::string> spanish;
    };
    // Up to three people are all named. Past that, two are named and the rest counted: a count of
    // 6 gives 6 - 2 = 4 others, and four listed with no count gives 2. A count below the list's
    // length is ignored, and an empty list needs a count above 1 to give any line. "Person 1" and
    // "Them" are translated, while "Ana" stays as it is.
    const std::vector<Case> cases{
        {"you alone", {kYou}, std::nullopt, "You", "Tú"},
        {"you and them", {kYou, voiceOf("Them", 0)}, std::nullopt, "You and them", "Tú y ellos"},
        {"three named",
         {kYou, voiceOf("Person 1", 1), voiceOf("Ana", 2)},
         3,
         "You, Person 1 and Ana",
         "Tú, Persona 1 y Ana"},
        {"two voices, five invited",
         {kYou, voiceOf("Person 1", 1), voiceOf("Person 2", 2)},
         6,
         "You, Person 1 and 4 others",
         "Tú, Persona 1 y 4 más"},
        {"one more than shown", {kYou, invited("Ana")}, 3, "You, Ana and 1 other", "Tú, Ana y 1 más"},
        {"two more than shown", {kYou, invited("Ana"), invited("Ben")}, 4, "You, Ana and 2 others", "Tú, Ana y 2 más"},
        {"four listed",
         {kYou, invited("Ana"), invited("Ben"), invited("Cleo")},
         std::nullopt,
         "You, Ana and 2 others",
         "Tú, Ana y 2 más"},
        {"a count below the list", {kYou, invited("Ana")}, 1, "You and Ana", "Tú y Ana"},
        {"only a count", {}, 4, "4 people", "4 personas"},
        {"nothing", {}, std::nullopt, std::nullopt, std::nullopt},
        {"nothing but one", {}, 1, std::nullopt, std::nullopt},
    };
    for (const char* language : {"en", "es"}) {
        l10n::setUp(language);
        const bool es = std::string(language) == "es";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            // Both sides are optionals, so having no line at all differs from an empty one.
            EXPECT_EQ(CallPeople::line(c.people, c.count), es ? c.spanish : c.english);
        }
    }
}

TEST_F(CallPeopleLine, Joined) {
    l10n::setUp("en");
    struct Case {
        std::vector<std::string> items;
        std::string text;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B"}, "A and B"},
        {{"A", "B", "C"}, "A, B and C"},
        {{"A", "B", "C", "D"}, "A, B, C and D"},
    };
    for (const auto& c : cases) EXPECT_EQ(CallPeople::joined(c.items), c.text);
}

TEST(CallPeopleSeat, Seats) {
    const std::vector<Person> people{kYou, voiceOf("Ana", 2), voiceOf("Ben Ortiz", 3), invited("Cleo")};
    struct Case {
        std::string name;
        Seat seat;
    };
    // Seats of others count from 0. A voice number gives the seat, so Ben Ortiz with voice 3 is
    // other(2), and "Person 7" is other(6) though nobody listed has that voice. Case and outer
    // spaces don't matter, and a first name is enough to match.
    const std::vector<Case> cases{
        {" you ", Seat::you()},        {"YOU", Seat::you()},          {"ben ortiz", Seat::other(2)},
        {"Cleo", Seat::other(2)},  // no voice: its place among the others
        {"Person 1", Seat::other(0)},  {"Person 7", Seat::other(6)},  {"Person 0", Seat::other(0)},
        {"Person x", Seat::unknown()}, {"Ana Lopez", Seat::other(1)}, {"Ben", Seat::other(2)},
        {"Someone", Seat::unknown()},  {"Zoe", Seat::unknown()},      {"   ", Seat::unknown()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallPeople::seat(c.name, people), c.seat);
    }
}

}  // namespace peopleline
