/*
 * Builds one call record from the script, then prints what CallPeople derives from it. Record
 * lines change the record as they are read, while seat names are only collected, so a seat line
 * may stand before the name lines it depends on. The language is set before anything is derived,
 * and a bad line ends the run with 2 before any result is printed.
 */
#include <ostream>

#include "CallRulesCommand.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "RecordScript.hpp"
#include "Text/Localization.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::peoplescript {
namespace {

using watch::BadLine;

// A call's people, their count and line, from --folder=DIR or the script's record lines; the
// script may also ask for seats:
//   seat NAME…       the seat of a name among the people
// --language=es shows the line in Spanish.
int run(const Script& script, std::ostream& out, std::ostream& err) {
    l10n::setUp(argument(script, "language", "en"));
    auto record = record::start(script, err);
    if (!record) return 2;
    std::vector<std::string> seats;
    for (const auto& text : script.lines) try {
            // Goes first, so a line that belongs to the record is never tested as a seat line.
            if (record::apply(text, *record)) continue;
            const auto parts = fields(text);
            // The size test guards parts[0] against an empty line and sends a bare "seat" without
            // a name to the error below.
            if (parts.size() >= 2 && parts[0] == "seat")
                seats.push_back(record::rest(text, 1));
            else
                throw BadLine{"unknown line"};
        } catch (const BadLine& bad) {
            err << "people: " << bad.message << ": " << text << "\n";
            return 2;
        }
    const auto people = CallPeople::people(*record);
    for (const auto& person : people) {
        out << "person \"" << person.name << "\"";
        if (person.isYou) out << " you";
        if (person.voice) out << " voice=" << *person.voice;
        out << "\n";
    }
    const auto count = CallPeople::count(*record);
    out << "count " << count << "\n";
    // Takes the people and count already printed above, so all three outputs describe the same
    // record.
    const auto line = CallPeople::line(people, count);
    out << "line " << (line ? *line : "-") << "\n";
    for (const auto& name : seats) {
        const auto seat = CallPeople::seat(name, people);
        out << "seat \"" << name << "\": ";
        if (const auto* other = std::get_if<CallPeople::Seat::Other>(&seat.value))
            out << "other " << other->position << "\n";
        else if (std::holds_alternative<CallPeople::Seat::You>(seat.value))
            out << "you\n";
        else
            out << "unknown\n";
    }
    return 0;
}

const CallRulesCommand command{"people", "[--folder=DIR] [--language=en|es] (line|name|attendees|seat …)", run};

}  // namespace
}  // namespace corvane::callrules::peoplescript
