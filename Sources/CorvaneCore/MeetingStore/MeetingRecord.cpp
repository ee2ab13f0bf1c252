/*
 * Holds one call's record, edits it as the call goes on, and writes it to and reads it from
 * meeting.json. Its lists are kept in time order and its names at one entry per voice: normalise
 * sets this up after construction and decoding, and the editing methods keep it by inserting in
 * place. Labels come from the same state: a segment leads to a voice number, the voice to a given
 * name, and failing that to a general label. Many of these rules differ for an in-person record.
 */
#include "MeetingStore/MeetingRecord.hpp"

#include <algorithm>
#include <cmath>

#include "CallDetection/OngoingCall.hpp"
#include "Foundation/EnumNames.hpp"
#include "Foundation/JsonWriter.hpp"
#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingNotesTitle.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {

constexpr EnumNames<MeetingSpeaker, 2> kSpeakers{{{MeetingSpeaker::me, "me"}, {MeetingSpeaker::them, "them"}}};

// Inserts after every element whose key is not greater, so equal keys keep their arrival order and
// an ordered list stays ordered without sorting it again.
template <typename T, typename Key>
void insertInOrder(std::vector<T>& list, T value, Key key) {
    // Searches from the back, so an entry that arrives in time order is placed after a single
    // comparison. The list must already be in order.
    auto index = list.size();
    while (index > 0 && key(list[index - 1]) > key(value)) --index;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

template <typename T, typename Key>
void sortBy(std::vector<T>& list, Key key) {
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
}

double segmentStart(const MeetingSegment& s) { return s.start; }
double shadowStart(const MeetingShadowLine& s) { return s.segment.start; }

std::optional<std::string> trimmedOrNone(std::string_view text) {
    auto trimmed = text::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

MeetingSpeaker readSpeaker(const nlohmann::json& object) {
    auto speaker = parseMeetingSpeaker(json::requireString(object, "speaker"));
    if (!speaker) throw JsonTypeError("speaker: neither me nor them");
    return *speaker;
}

Date readDate(const nlohmann::json& object, const char* key) {
    return parseMeetingDate(json::requireString(object, key), key);
}

std::optional<Date> readOptionalDate(const nlohmann::json& object, const char* key) {
    auto text = json::optionalString(object, key);
    if (!text) return std::nullopt;
    return parseMeetingDate(*text, key);
}

template <typename Read>
auto readList(const nlohmann::json& object, const char* key, Read read) {
    // The element type is whatever read returns. A missing list comes out empty, while a throw for
    // one element is passed on and ends the decode.
    std::vector<std::decay_t<std::invoke_result_t<Read, const nlohmann::json&>>> list;
    if (const auto* array = json::optionalArray(object, key))
        for (const auto& element : *array) list.push_back(read(element));
    return list;
}

MeetingSegment readSegment(const nlohmann::json& value) {
    json::requireObjectValue(value);
    MeetingSegment segment;  // read as stored: no clamp of the end
    segment.speaker = readSpeaker(value);
    segment.start = json::requireNumber(value, "start");
    segment.end = json::requireNumber(value, "end");
    segment.text = json::requireString(value, "text");
    segment.person = json::optionalInt(value, "person");
    segment.echo = json::optionalBool(value, "echo").value_or(false);
    return segment;
}

nlohmann::json segmentJson(const MeetingSegment& segment) {
    nlohmann::json object = {{"speaker", std::string(toString(segment.speaker))},
                             {"start", segment.start},
                             {"end", segment.end},
                             {"text", segment.text}};
    if (segment.person) object["person"] = *segment.person;
    if (segment.echo) object["echo"] = true;
    return object;
}

std::string readText(const nlohmann::json& value) {
    if (!value.is_string()) throw JsonTypeError("expected a string");
    return value.get<std::string>();
}

}  // namespace

std::string_view toString(MeetingSpeaker speaker) { return enumName(kSpeakers, speaker).value_or("me"); }

std::optional<MeetingSpeaker> parseMeetingSpeaker(std::string_view text) { return enumValue(kSpeakers, text); }

std::string_view label(MeetingSpeaker speaker) { return speaker == MeetingSpeaker::me ? "You" : "Them"; }

// An end before the start, or one that is not a number, gives a segment of zero length: start 12
// and end 10 is stored as 12 to 12.
MeetingSegment::MeetingSegment(MeetingSpeaker speaker, double start, double end, std::string text,
                               std::optional<int64_t> person)
    : speaker(speaker),
      start(start),
      end(std::isnan(end) ? start : std::max(start, end)),
      text(std::move(text)),
      person(person) {}

std::optional<std::string> MeetingEvent::name() const { return trimmedOrNone(title); }

// Answers just when the event lists exactly one attendee with a name that is not blank. voice and
// voiceLabel use it to treat everyone on the far side of a call as one voice.
std::optional<std::string> MeetingEvent::oneToOne() const {
    if (attendees.size() != 1) return std::nullopt;
    return trimmedOrNone(attendees.front());
}

std::string MeetingRecording::title() const { return RecordingImport::title(fileName); }

MeetingRecord::MeetingRecord(std::string appId, std::string appName, std::optional<MeetingLink::Provider> site,
                             Date startedAt, std::optional<Date> endedAt, std::vector<std::string> languages,
                             std::vector<MeetingSegment> segments, std::optional<MeetingEvent> event,
                             std::vector<MeetingJot> jots, std::vector<double> marks, std::vector<MeetingPause> pauses,
                             std::vector<MeetingListening> listenings, std::vector<MeetingShadowLine> shadow,
                             std::optional<Date> droppedAt, std::vector<MeetingVoiceName> names,
                             std::optional<MeetingRecording> recording, std::optional<MeetingNotesWriter> notesWriter,
                             std::optional<std::string> topic)
    : appId(std::move(appId)),
      appName(std::move(appName)),
      site(site),
      startedAt(startedAt),
      endedAt(endedAt),
      droppedAt(droppedAt),
      languages(std::move(languages)),
      segments(std::move(segments)),
      event(std::move(event)),
      jots(std::move(jots)),
      marks(std::move(marks)),
      pauses(std::move(pauses)),
      listenings(std::move(listenings)),
      shadow(std::move(shadow)),
      names(std::move(names)),
      recording(std::move(recording)),
      notesWriter(std::move(notesWriter)),
      topic(std::move(topic)) {
    normalise();
}

// Restores the rules the other methods rely on; run it after filling the fields directly. appId
// has to be set first, because name asks isInPerson whether an entry may mark the user. Texts are
// not trimmed here, and unheard stretches are sorted but not joined.
void MeetingRecord::normalise() {
    sortBy(segments, segmentStart);
    sortBy(jots, [](const MeetingJot& j) { return j.at; });
    std::stable_sort(marks.begin(), marks.end());
    sortBy(pauses, [](const MeetingPause& p) { return p.start; });
    sortBy(listenings, [](const MeetingListening& l) { return l.from; });
    sortBy(shadow, shadowStart);
    sortBy(unheard, [](const MeetingUnheard& u) { return u.start; });
    topic = MeetingNotes::title(topic);
    // Moved out first because replaceNames empties names before reading its argument.
    auto given = std::move(names);
    replaceNames(given);
}

// MARK: meeting.json

nlohmann::json MeetingRecord::toJson() const {
    // The keys are the file format, and appId goes under "bundleID". Lists other than unheard are
    // written even when empty; unheard and the optional fields are left out when they have
    // nothing.
    nlohmann::json object = nlohmann::json::object();
    object["bundleID"] = appId;
    object["appName"] = appName;
    if (site) object["site"] = std::string(toString(*site));
    object["startedAt"] = meetingDateText(startedAt);
    if (endedAt) object["endedAt"] = meetingDateText(*endedAt);
    if (droppedAt) object["droppedAt"] = meetingDateText(*droppedAt);
    object["languages"] = languages;
    auto& lines = object["segments"] = nlohmann::json::array();
    for (const auto& segment : segments) lines.push_back(segmentJson(segment));
    if (event)
        object["event"] = {
            {"title", event->title}, {"start", meetingDateText(event->start)}, {"attendees", event->attendees}};
    auto& jotList = object["jots"] = nlohmann::json::array();
    for (const auto& jot : jots) jotList.push_back({{"at", jot.at}, {"text", jot.text}});
    object["marks"] = marks;
    auto& pauseList = object["pauses"] = nlohmann::json::array();
    for (const auto& pause : pauses) {
        nlohmann::json entry = {{"start", pause.start}};
        // A pause with no end is still running, and leaving the key out keeps it so after a
        // reload.
        if (pause.end) entry["end"] = *pause.end;
        pauseList.push_back(std::move(entry));
    }
    auto& listeningList = object["listenings"] = nlohmann::json::array();
    for (const auto& listening : listenings)
        listeningList.push_back({{"speaker", std::string(toString(listening.speaker))},
                                 {"from", listening.from},
                                 {"language", listening.language}});
    auto& shadowList = object["shadow"] = nlohmann::json::array();
    for (const auto& line : shadow)
        shadowList.push_back({{"segment", segmentJson(line.segment)}, {"language", line.language}});
    auto& nameList = object["names"] = nlohmann::json::array();
    for (const auto& name : names)
        nameList.push_back({{"voice", name.voice}, {"name", name.name}, {"isYou", name.isYou}});
    if (recording) object["recording"] = {{"fileName", recording->fileName}, {"seconds", recording->seconds}};
    if (notesWriter) object["notesWriter"] = notesWriter->toJson();
    if (topic) object["topic"] = *topic;
    if (heardBy) object["heardBy"] = heardBy->toJson();
    if (!unheard.empty()) {
        auto& unheardList = object["unheard"] = nlohmann::json::array();
        for (const auto& stretch : unheard)
            unheardList.push_back(
                {{"speaker", std::string(toString(stretch.speaker))}, {"start", stretch.start}, {"end", stretch.end}});
    }
    return object;
}

// Needs the app's id and name and the start date; the other fields may be missing. A bad entry in
// a list fails the whole record, and heardBy is the one part whose JsonTypeError is caught here.
MeetingRecord MeetingRecord::fromJson(const nlohmann::json& object) {
    json::requireObjectValue(object);
    MeetingRecord record;
    record.appId = json::requireString(object, "bundleID");
    record.appName = json::requireString(object, "appName");
    if (auto site = json::optionalString(object, "site")) {
        record.site = parseMeetingLinkProvider(*site);
        if (!record.site) throw JsonTypeError("site: not a known service");
    }
    record.startedAt = readDate(object, "startedAt");
    record.endedAt = readOptionalDate(object, "endedAt");
    record.droppedAt = readOptionalDate(object, "droppedAt");
    record.languages = readList(object, "languages", readText);
    record.segments = readList(object, "segments", readSegment);
    if (const auto* event = json::optionalObject(object, "event")) {
        MeetingEvent value;
        value.title = json::requireString(*event, "title");
        value.start = readDate(*event, "start");
        value.attendees = readList(*event, "attendees", readText);
        // readList accepts a missing list, so this call is what makes attendees required.
        json::requireArray(*event, "attendees");
        record.event = std::move(value);
    }
    record.jots = readList(object, "jots", [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        return MeetingJot{json::requireNumber(value, "at"), json::requireString(value, "text")};
    });
    record.marks = readList(object, "marks", [](const nlohmann::json& value) {
        if (!value.is_number()) throw JsonTypeError("marks: expected a number");
        return value.get<double>();
    });
    record.pauses = readList(object, "pauses", [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        return MeetingPause{json::requireNumber(value, "start"), json::optionalNumber(value, "end")};
    });
    record.listenings = readList(object, "listenings", [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        return MeetingListening{readSpeaker(value), json::requireNumber(value, "from"),
                                json::requireString(value, "language")};
    });
    record.shadow = readList(object, "shadow", [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        return MeetingShadowLine{readSegment(json::requireObject(value, "segment")),
                                 json::requireString(value, "language")};
    });
    record.names = readList(object, "names", [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        return MeetingVoiceName{json::requireInt(value, "voice"), json::requireString(value, "name"),
                                json::requireBool(value, "isYou")};
    });
    if (const auto* recording = json::optionalObject(object, "recording"))
        record.recording =
            MeetingRecording{json::requireString(*recording, "fileName"), json::requireNumber(*recording, "seconds")};
    if (const auto* writer = json::optionalObject(object, "notesWriter"))
        record.notesWriter = MeetingNotesWriter::fromJson(*writer);
    record.topic = json::optionalString(object, "topic");
    // Only a note of what heard the call: one that cannot be read leaves the record readable.
    if (const auto found = object.find("heardBy"); found != object.end() && found->is_object()) try {
            record.heardBy = MeetingHeardBy::fromJson(*found);
        } catch (const JsonTypeError&) {
        }
    record.unheard = readList(object, "unheard", [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        return MeetingUnheard{readSpeaker(value), json::requireNumber(value, "start"),
                              json::requireNumber(value, "end")};
    });
    record.normalise();
    return record;
}

std::string MeetingRecord::encoded() const { return writeJson(toJson(), kPrettySorted); }

std::optional<MeetingRecord> MeetingRecord::decoded(std::string_view text) {
    return json::decodeOrAbsent(text, [](const nlohmann::json& value) { return fromJson(value); });
}

// MARK: state

bool MeetingRecord::isInPerson() const { return appId == OngoingCall::inPersonAppId; }

// Looking at the last pause is enough, since pause does not add one while another is open.
bool MeetingRecord::isPaused() const { return !pauses.empty() && !pauses.back().end; }

// A running call is measured up to now, and a clock set back before the start gives 0. Paused time
// is counted in.
double MeetingRecord::duration(Date now) const { return std::max(0.0, endedAt.value_or(now).secondsSince(startedAt)); }

std::optional<Date> MeetingRecord::shownEnd() const {
    if (endedAt) return endedAt;
    if (recording) return startedAt.addingSeconds(recording->seconds);
    return std::nullopt;
}

std::vector<MeetingSegment> MeetingRecord::spokenSegments() const { return MeetingEcho::removingEchoes(segments); }

// MARK: naming

void MeetingRecord::name(int64_t voice, const std::optional<std::string>& given, bool isYou) {
    auto folded = text::tidy(given.value_or(""));
    bool countsAsYou = isYou && isInPerson();
    // The old entry goes in every case, so a voice has at most one and a blank name simply removes
    // it. A voice marked as the user's is stored with an empty name, since givenLabel answers
    // "You" for it. Outside an in-person record isYou is ignored and the name, when there is one,
    // is stored like any other.
    std::erase_if(names, [&](const MeetingVoiceName& entry) { return entry.voice == voice; });
    if (countsAsYou) {
        names.push_back({voice, "", true});
    } else if (!folded.empty()) {
        names.push_back({voice, std::move(folded), false});
    }
}

// Goes through name so that its rules apply to each entry; when a voice comes twice the last entry
// stays.
void MeetingRecord::replaceNames(const std::vector<MeetingVoiceName>& given) {
    names.clear();
    for (const auto& entry : given)
        name(entry.voice, entry.isYou ? std::nullopt : std::optional<std::string>(entry.name), entry.isYou);
}

// MARK: operations

void MeetingRecord::add(const MeetingSegment& segment) {
    auto trimmed = text::trimmed(segment.text);
    if (trimmed.empty()) return;
    auto line = segment;
    line.text = std::move(trimmed);
    insertInOrder(segments, std::move(line), segmentStart);
}

void MeetingRecord::addShadow(const MeetingShadowLine& given) {
    auto trimmed = text::trimmed(given.segment.text);
    if (trimmed.empty()) return;
    auto line = given;
    line.segment.text = std::move(trimmed);
    insertInOrder(shadow, std::move(line), shadowStart);
}

// Joins the new stretch with those of the same speaker that overlap or touch it. With 10–20 and
// 30–40 stored, adding 18–32 takes in the first to make 10–32, which then reaches the second and
// ends as one stretch, 10–40.
void MeetingRecord::addUnheard(const MeetingUnheard& stretch) {
    // Comparisons with a value that is not a number are false, which would make the test below
    // count the speaker's other stretches as overlapping and remove them.
    if (!std::isfinite(stretch.start) || !std::isfinite(stretch.end)) return;
    MeetingUnheard joined{stretch.speaker, stretch.start, std::max(stretch.start, stretch.end)};
    // The predicate widens joined as it runs. One pass is enough while a speaker's stored
    // stretches are in order and apart: growth caused by a later one cannot reach back to one
    // already passed over.
    std::erase_if(unheard, [&](const MeetingUnheard& other) {
        if (other.speaker != joined.speaker || other.end < joined.start || other.start > joined.end) return false;
        joined.start = std::min(joined.start, other.start);
        joined.end = std::max(joined.end, other.end);
        return true;
    });
    insertInOrder(unheard, joined, [](const MeetingUnheard& u) { return u.start; });
}

void MeetingRecord::jot(std::string_view text, double at) {
    auto trimmed = text::trimmed(text);
    if (trimmed.empty()) return;
    insertInOrder(jots, MeetingJot{at, std::move(trimmed)}, [](const MeetingJot& j) { return j.at; });
}

void MeetingRecord::mark(double at) {
    insertInOrder(marks, at, [](double value) { return value; });
}

// A mark covers the time from markReach before it up to the mark itself, and a segment counts when
// it overlaps that span, ends included. With a reach of 10, a mark at 100 would catch a line from
// 85 to 90 but not one that starts at 101.
bool MeetingRecord::isMarked(const MeetingSegment& segment) const {
    return std::any_of(marks.begin(), marks.end(),
                       [&](double m) { return segment.start <= m && m - markReach <= segment.end; });
}

void MeetingRecord::pause(double at) {
    if (isPaused()) return;
    double start = at;
    // A pause may not begin inside the one before it: if that ended at 50, a pause at 45 starts at
    // 50. This keeps the list in order, so a plain append is enough.
    if (!pauses.empty()) start = std::max(at, pauses.back().end.value_or(at));
    pauses.push_back({start, std::nullopt});
}

void MeetingRecord::resume(double at) {
    if (!isPaused()) return;
    // A resume earlier than the pause closes it with zero length instead of a negative one.
    pauses.back().end = std::max(at, pauses.back().start);
}

// Brings the record in line with a pause state given by the caller: since holds when the pause
// began, or nothing when there is none. The result tells whether the record changed, so calling
// again with the same state does nothing and returns false. Times before the start count as 0.
bool MeetingRecord::followPause(std::optional<Date> since, Date now) {
    if (!since) {
        if (!isPaused()) return false;
        resume(std::max(0.0, now.secondsSince(startedAt)));
        return true;
    }
    if (isPaused()) return false;
    pause(std::max(0.0, since->secondsSince(startedAt)));
    return true;
}

void MeetingRecord::listen(MeetingSpeaker speaker, double from, const std::string& language) {
    // A new choice replaces what was set from that moment on. With en at 0 and de at 60 for one
    // speaker, listening in en from 30 removes the entry at 60, finds en still in force and adds
    // nothing.
    std::erase_if(listenings, [&](const MeetingListening& l) { return l.speaker == speaker && l.from >= from; });
    for (auto it = listenings.rbegin(); it != listenings.rend(); ++it) {
        if (it->speaker != speaker) continue;
        if (it->language == language) return;
        break;
    }
    insertInOrder(listenings, MeetingListening{speaker, from, language},
                  [](const MeetingListening& l) { return l.from; });
}

// Swaps one speaker's lines from at onward for the given ones in another language. A segment that
// began before at stays, even if it runs past it. lines must not be the record's own segments, as
// their texts are moved out before lines is read.
void MeetingRecord::switchLanguage(MeetingSpeaker speaker, double at, const std::string& language,
                                   const std::vector<MeetingSegment>& lines, const std::optional<std::string>& keptAs) {
    std::vector<MeetingSegment> moved;
    std::vector<MeetingSegment> kept;
    for (auto& segment : segments) {
        if (segment.speaker == speaker && segment.start >= at) {
            moved.push_back(std::move(segment));
        } else {
            kept.push_back(std::move(segment));
        }
    }
    segments = std::move(kept);
    // Old shadow lines go before the replaced ones are added; the other way round, the new entries
    // would be erased with them.
    std::erase_if(shadow, [&](const MeetingShadowLine& line) {
        return line.segment.speaker == speaker && line.segment.start >= at;
    });
    if (keptAs)
        for (const auto& line : moved) addShadow({line, *keptAs});
    for (const auto& line : lines)
        if (line.speaker == speaker && line.start >= at) add(line);
    listen(speaker, at, language);
}

void MeetingRecord::replaceSegments(std::vector<MeetingSegment> lines) {
    sortBy(lines, segmentStart);
    segments = std::move(lines);
}

void MeetingRecord::replaceShadow(std::vector<MeetingShadowLine> lines) {
    sortBy(lines, shadowStart);
    shadow = std::move(lines);
}

// MARK: voices and labels

std::string MeetingRecord::personLabel(int64_t number) { return "Person " + std::to_string(number); }

// Looks at the stored segments, echoes included, so a single numbered line ends the one-voice
// reading for the whole record. An in-person record with no segments yet counts as one voice.
bool MeetingRecord::isOneVoiceRoom() const {
    return isInPerson() &&
           std::none_of(segments.begin(), segments.end(), [](const MeetingSegment& s) { return s.person.has_value(); });
}

std::optional<std::string> MeetingRecord::otherName() const {
    if (isInPerson() || !event) return std::nullopt;
    return event->oneToOne();
}

std::string MeetingRecord::callName() const {
    if (site)
        if (auto name = displayName(*site)) return std::string(*name);
    return appName;
}

int64_t MeetingRecord::lastPerson() const {
    int64_t last = 0;
    for (const auto& segment : segments)
        if (segment.person) last = std::max(last, *segment.person);
    return last;
}

// On a one-to-one call a person number is ignored, so the far side has one name however many
// voices were told apart. In person, a line without a number belongs to otherSide just when no
// line has one; once some do, it cannot be tied to a voice and gives nothing.
std::optional<int64_t> MeetingRecord::voice(const MeetingSegment& segment) const {
    if (segment.speaker == MeetingSpeaker::me) return std::nullopt;
    if (!isInPerson()) {
        if (event && event->oneToOne()) return otherSide;
        return segment.person.value_or(otherSide);
    }
    if (segment.person) return segment.person;
    if (isOneVoiceRoom()) return otherSide;
    return std::nullopt;
}

std::vector<int64_t> MeetingRecord::voices() const { return voices(spokenSegments()); }

// Lists voices in the order they first speak, each once. The in-person branches repeat the rules
// of voice, so a change to one has to be made in both.
std::vector<int64_t> MeetingRecord::voices(const std::vector<MeetingSegment>& spoken) const {
    std::vector<int64_t> result;
    // Whether the room is heard as one voice is the same for every line: asked once, not per line.
    const bool oneVoiceRoom = isOneVoiceRoom();
    for (const auto& segment : spoken) {
        if (segment.speaker != MeetingSpeaker::them) continue;
        std::optional<int64_t> number;
        if (!isInPerson())
            number = voice(segment);
        else if (segment.person)
            number = segment.person;
        else if (oneVoiceRoom)
            number = otherSide;
        if (number && std::find(result.begin(), result.end(), *number) == result.end()) result.push_back(*number);
    }
    return result;
}

std::optional<MeetingVoiceName> MeetingRecord::givenName(int64_t number) const {
    for (const auto& entry : names)
        if (entry.voice == number) return entry;
    return std::nullopt;
}

std::optional<std::string> MeetingRecord::givenLabel(int64_t number) const {
    auto entry = givenName(number);
    if (!entry) return std::nullopt;
    // Such an entry holds an empty name, so it has to be answered before the name is used.
    if (entry->isYou) return std::string(corvane::label(MeetingSpeaker::me));
    return entry->name;
}

std::string MeetingRecord::unnamedLabel(MeetingSpeaker speaker) const {
    if (isInPerson()) return std::string(someone);
    if (speaker == MeetingSpeaker::me) return std::string(corvane::label(MeetingSpeaker::me));
    if (auto attendee = otherName()) return *attendee;
    return std::string(corvane::label(MeetingSpeaker::them));
}

// The one-to-one test comes before the person number, in the same order as in voice, so that both
// treat the line as the same person.
std::string MeetingRecord::voiceLabel(const MeetingSegment& segment) const {
    if (segment.speaker == MeetingSpeaker::me) return unnamedLabel(MeetingSpeaker::me);
    if (!isInPerson() && event && event->oneToOne()) return unnamedLabel(MeetingSpeaker::them);
    if (segment.person) return personLabel(*segment.person);
    return unnamedLabel(MeetingSpeaker::them);
}

std::string MeetingRecord::label(const MeetingSegment& segment) const {
    // Checked first because voice may scan every segment, which is wasted when no names exist.
    if (!names.empty())
        if (auto number = voice(segment))
            if (auto given = givenLabel(*number)) return *given;
    return voiceLabel(segment);
}

// A speaker carries no person number, so the name looked up is the one under otherSide. In a room
// with numbered voices that name would not stand for the side, and the general label is used.
std::string MeetingRecord::label(MeetingSpeaker speaker) const {
    if (speaker == MeetingSpeaker::them && (!isInPerson() || isOneVoiceRoom()))
        if (auto given = givenLabel(otherSide)) return *given;
    return unnamedLabel(speaker);
}

// Stored labels are English; the fixed ones and "Person 3" are translated, while "Person A" falls
// through and is shown as a name.
std::string MeetingRecord::shownLabel(std::string_view stored) {
    if (stored == "You" || stored == "Them" || stored == someone) return l10n::tr(stored);
    constexpr std::string_view prefix = "Person ";
    if (stored.substr(0, prefix.size()) == prefix) {
        auto rest = stored.substr(prefix.size());
        // A number of at most 18 characters fits a long long, so stoll cannot throw. A sign is
        // accepted in first place when something follows it, as personLabel can write a negative
        // number.
        bool whole = !rest.empty() && rest.size() <= 18;
        for (size_t i = 0; i < rest.size() && whole; ++i)
            whole =
                (rest[i] >= '0' && rest[i] <= '9') || (i == 0 && (rest[i] == '-' || rest[i] == '+') && rest.size() > 1);
        if (whole) return l10n::tr("Person %lld", {static_cast<long long>(std::stoll(std::string(rest)))});
    }
    // A name given to a voice may come from someone else's invitation: shown with its controls
    // visible, as a title is.
    return MeetingFiles::shownLine(stored);
}

}  // namespace corvane
