/*
 * Turns the note of how a call's notes were made into the JSON kept in meeting.json and back. The
 * factories fix which fields go together for notes made here, notes made online and a call that
 * has none yet; the name tables then give both directions the same stored words. Reading fails on
 * an unreadable place or date but lets an unreadable reason pass as absent. The two date functions
 * at the end also serve MeetingRecord, so both write dates alike.
 */
#include "MeetingStore/MeetingNotesWriter.hpp"

#include <algorithm>
#include <cmath>

#include "Foundation/EnumNames.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {
namespace {

using W = MeetingNotesWriter;

// The strings here are the file format: renaming one makes records already on disk fail to parse,
// as place is read strictly.
constexpr EnumNames<W::Place, 2> kPlaces{{{W::Place::thisComputer, "mac"}, {W::Place::online, "online"}}};
constexpr EnumNames<W::NoNotesYet, 2> kNoNotes{
    {{W::NoNotesYet::offline, "offline"}, {W::NoNotesYet::failed, "failed"}}};
constexpr EnumNames<W::ThisComputerWhy, 4> kWhys{{
    {W::ThisComputerWhy::setting, "setting"},
    {W::ThisComputerWhy::serviceDown, "serviceDown"},
    {W::ThisComputerWhy::offline, "offline"},
    {W::ThisComputerWhy::other, "other"},
}};

std::optional<Date> optionalDate(const nlohmann::json& object, const char* key) {
    auto text = json::optionalString(object, key);
    if (!text) return std::nullopt;
    return parseMeetingDate(*text, key);
}

// A reason that cannot be read says nothing, but must not cost the call its record.
template <typename E, size_t N>
std::optional<E> lenientCase(const nlohmann::json& object, const char* key, const EnumNames<E, N>& names) {
    auto text = json::lenientString(object, key);
    if (!text) return std::nullopt;
    return enumValue(names, *text);
}

}  // namespace

MeetingNotesWriter::MeetingNotesWriter(Place place, std::optional<std::string> model, Date writtenAt,
                                       bool waitsForOnline, int64_t onlineTries, std::optional<NoNotesYet> noNotesYet,
                                       std::optional<Date> notBefore, std::optional<ThisComputerWhy> why)
    : place(place),
      model(std::move(model)),
      writtenAt(writtenAt),
      waitsForOnline(waitsForOnline),
      onlineTries(std::max<int64_t>(onlineTries, 0)),
      noNotesYet(noNotesYet),
      notBefore(notBefore),
      why(why) {}

MeetingNotesWriter MeetingNotesWriter::thisComputer(Date at, bool waitsForOnline, std::optional<ThisComputerWhy> why) {
    return {
        Place::thisComputer, std::string(thisComputerModel), at, waitsForOnline, 0, std::nullopt, std::nullopt, why};
}

MeetingNotesWriter MeetingNotesWriter::online(std::optional<std::string> model, Date at) {
    return {Place::online, std::move(model), at, false, 0, std::nullopt, std::nullopt, std::nullopt};
}

// The place has to hold some value, so it stays thisComputer even though nothing was written;
// noNotesYet is what tells this state apart. The call is left waiting for online notes whichever
// reason is given.
MeetingNotesWriter MeetingNotesWriter::noNotes(NoNotesYet reason, Date at, std::optional<Date> notBefore) {
    return {Place::thisComputer, std::nullopt, at, true, 0, reason, notBefore, std::nullopt};
}

// No route reason leads to serviceDown, so a caller that means it has to pass it to thisComputer
// itself.
MeetingNotesWriter::ThisComputerWhy MeetingNotesWriter::thisComputerWhy(OnlineNotesRoute::Reason reason) {
    switch (reason) {
        case OnlineNotesRoute::Reason::settingOff:
            return ThisComputerWhy::setting;
        case OnlineNotesRoute::Reason::offline:
            return ThisComputerWhy::offline;
        default:
            return ThisComputerWhy::other;
    }
}

nlohmann::json MeetingNotesWriter::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    object["place"] = std::string(toString(place));
    // Empty optionals are left out instead of written as null, and fromJson reads a missing key
    // back as empty.
    if (model) object["model"] = *model;
    object["writtenAt"] = meetingDateText(writtenAt);
    object["waitsForOnline"] = waitsForOnline;
    object["onlineTries"] = onlineTries;
    if (noNotesYet) object["noNotesYet"] = std::string(toString(*noNotesYet));
    if (notBefore) object["notBefore"] = meetingDateText(*notBefore);
    if (why) object["why"] = std::string(toString(*why));
    return object;
}

MeetingNotesWriter MeetingNotesWriter::fromJson(const nlohmann::json& object) {
    json::requireObjectValue(object);
    auto place = parseNotesWriterPlace(json::requireString(object, "place"));
    if (!place) throw JsonTypeError("notesWriter: unknown place");
    // Starts from a default value, so the clamp in the full constructor does not run; onlineTries
    // is clamped again below, where a stored -3 becomes 0.
    MeetingNotesWriter writer;
    writer.place = *place;
    writer.writtenAt = parseMeetingDate(json::requireString(object, "writtenAt"), "writtenAt");
    writer.model = json::optionalString(object, "model");
    writer.waitsForOnline = json::optionalBool(object, "waitsForOnline").value_or(false);
    writer.onlineTries = std::max<int64_t>(json::optionalInt(object, "onlineTries").value_or(0), 0);
    writer.notBefore = optionalDate(object, "notBefore");
    writer.noNotesYet = lenientCase(object, "noNotesYet", kNoNotes);
    writer.why = lenientCase(object, "why", kWhys);
    return writer;
}

// The fallback is reached just for a value outside the enum's named cases, since the table lists
// them both.
std::string_view toString(MeetingNotesWriter::Place value) { return enumName(kPlaces, value).value_or("mac"); }
std::string_view toString(MeetingNotesWriter::NoNotesYet value) {
    return enumName(kNoNotes, value).value_or("offline");
}
std::string_view toString(MeetingNotesWriter::ThisComputerWhy value) {
    return enumName(kWhys, value).value_or("other");
}
std::optional<MeetingNotesWriter::Place> parseNotesWriterPlace(std::string_view text) {
    return enumValue(kPlaces, text);
}
std::optional<MeetingNotesWriter::NoNotesYet> parseNoNotesYet(std::string_view text) {
    return enumValue(kNoNotes, text);
}
std::optional<MeetingNotesWriter::ThisComputerWhy> parseThisComputerWhy(std::string_view text) {
    return enumValue(kWhys, text);
}

// Fractions of a second are lost here, so a record built with one will not match its own decoded
// copy.
std::string meetingDateText(Date date) { return date.iso8601(false); }

// The key is used just to name the field in the error.
Date parseMeetingDate(std::string_view text, const char* key) {
    auto date = Date::parseISO8601(text);
    if (!date) throw JsonTypeError(std::string(key) + ": not an ISO 8601 date");
    return *date;
}

}  // namespace corvane
