/*
 * Turns script lines into changes on a MeetingRecord held by the caller. A command gets the record
 * from start, passes its lines to apply one by one, and may write the result with print. A first
 * word that apply doesn't know gives false, which lets the caller try its own kinds of line, while
 * a known word with unreadable fields throws BadLine.
 */
#include "RecordScript.hpp"

#include <sstream>

#include "CallDetection/OngoingCall.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "WatchScript.hpp"

namespace corvane::callrules::record {

using watch::BadLine;

// A folder takes precedence, and --room is then not looked at. For a made record, any --room value
// except "no" counts as a room.
std::optional<MeetingRecord> start(const Script& script, std::ostream& err) {
    const auto folder = argument(script, "folder", "");
    if (folder.empty()) {
        MeetingRecord made;
        const bool room = argument(script, "room", "no") != "no";
        made.appId = room ? std::string(OngoingCall::inPersonAppId) : "us.zoom.xos";
        made.appName = room ? "In person" : "Zoom";
        return made;
    }
    const std::filesystem::path path(folder);
    auto loaded = MeetingStore(path.parent_path()).loadRecord(path);
    if (!loaded) err << "call-rules: no readable meeting.json in " << folder << "\n";
    return loaded;
}

// Walks over the fields in place and doesn't rejoin them, so spacing inside the text survives:
// rest("name 2 Ann  Lee", 2) gives "Ann  Lee" with both blanks. A line with too few fields gives
// an empty string.
std::string rest(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        at = text.find_first_not_of(" \t", at);
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    const auto first = text.find_first_not_of(" \t", at);
    return first == std::string::npos ? std::string() : text.substr(first);
}

namespace {

double seconds(const std::string& text) {
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        // stod stops at the first character it can't use, so "7.5s" would pass as 7.5; comparing
        // the used length rejects it. Its exceptions end in the same BadLine below.
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw BadLine{"not a time: " + text};
}

int64_t integer(const std::string& text) {
    try {
        size_t used = 0;
        const auto value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw BadLine{"not a number: " + text};
}

}  // namespace

// Fields are converted before the record is changed, so a line that throws leaves the record as it
// was.
bool apply(const std::string& text, MeetingRecord& record) {
    const auto words = fields(text);
    if (words.empty()) return false;
    if (words[0] == "line") {
        if (words.size() < 4) throw BadLine{"line needs a side, a start and an end"};
        const auto side = parseMeetingSpeaker(words[1]);
        if (!side) throw BadLine{"not a side: " + words[1]};
        size_t skip = 4;
        std::optional<int64_t> person;
        // Only a fifth field that begins with "person=" is taken as the voice. For "line them 0
        // 7.95 person=1 hello" substr(7) gives "1" and skip becomes 5, leaving "hello" as the
        // text.
        if (words.size() > 4 && words[4].rfind("person=", 0) == 0) {
            person = integer(words[4].substr(7));
            ++skip;
        }
        record.add(MeetingSegment(*side, seconds(words[2]), seconds(words[3]), rest(text, skip), person));
        return true;
    }
    if (words[0] == "shadow") {
        if (words.size() < 5) throw BadLine{"shadow needs a start, an end, a language and a text"};
        record.addShadow(
            {MeetingSegment(MeetingSpeaker::them, seconds(words[1]), seconds(words[2]), rest(text, 4)), words[3]});
        return true;
    }
    if (words[0] == "name") {
        if (words.size() < 2) throw BadLine{"name needs a voice"};
        // "you" directly after the voice is a marker and is skipped, so "name 2 you Ann" stores
        // the name "Ann".
        const bool you = words.size() > 2 && words[2] == "you";
        record.name(integer(words[1]), rest(text, you ? 3 : 2), you);
        return true;
    }
    if (words[0] == "attendees") {
        MeetingEvent event{"Call", record.startedAt, {}};
        std::istringstream names(rest(text, 1));
        // Splits at commas only and keeps blanks, so "Ann, Bo" gives "Ann" and " Bo". A later
        // attendees line replaces the whole event.
        for (std::string name; std::getline(names, name, ',');) event.attendees.push_back(name);
        record.event = event;
        return true;
    }
    return false;
}

void print(const MeetingRecord& record, std::ostream& out) {
    for (const auto& line : record.segments) {
        if (line.speaker != MeetingSpeaker::them) continue;
        out << "them " << watch::show(line.start) << "-" << watch::show(line.end)
            << " person=" << (line.person ? std::to_string(*line.person) : "-") << " " << line.text << "\n";
    }
    // Shadow lines are printed without their text, with "-" where no person is set.
    for (const auto& heard : record.shadow)
        if (heard.segment.speaker == MeetingSpeaker::them)
            out << "shadow " << watch::show(heard.segment.start) << "-" << watch::show(heard.segment.end)
                << " person=" << (heard.segment.person ? std::to_string(*heard.segment.person) : "-") << "\n";
    for (const auto& given : record.names)
        out << "name " << given.voice << (given.isYou ? " you" : "") << " " << given.name << "\n";
}

}  // namespace corvane::callrules::record
