#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"
#include "MeetingStore/OnlineNotesRoute.hpp"

namespace corvane {

// Who wrote a call's notes, where and when, and whether the call still waits for online notes:
// the `notesWriter` object of meeting.json.
struct MeetingNotesWriter {
    // Notes written on this computer keep "mac" as their stored `place`.
    enum class Place { thisComputer, online };
    enum class NoNotesYet { offline, failed };
    enum class ThisComputerWhy { setting, serviceDown, offline, other };

    // The model text of notes written on this computer by the on-device model.
    static constexpr std::string_view thisComputerModel = "apple-on-device";

    Place place = Place::thisComputer;
    std::optional<std::string> model;
    Date writtenAt;
    bool waitsForOnline = false;
    int64_t onlineTries = 0;  // never below 0
    std::optional<NoNotesYet> noNotesYet;
    std::optional<Date> notBefore;
    std::optional<ThisComputerWhy> why;

    MeetingNotesWriter() = default;
    // A negative try count is stored as 0.
    MeetingNotesWriter(Place place, std::optional<std::string> model, Date writtenAt, bool waitsForOnline,
                       int64_t onlineTries, std::optional<NoNotesYet> noNotesYet, std::optional<Date> notBefore,
                       std::optional<ThisComputerWhy> why);

    static MeetingNotesWriter thisComputer(Date at, bool waitsForOnline,
                                           std::optional<ThisComputerWhy> why = std::nullopt);
    static MeetingNotesWriter online(std::optional<std::string> model, Date at);
    static MeetingNotesWriter noNotes(NoNotesYet reason, Date at, std::optional<Date> notBefore = std::nullopt);

    // The online route's reason as the stored reason: the two that people set or see have their
    // own case, every other reason is `other`.
    static ThisComputerWhy thisComputerWhy(OnlineNotesRoute::Reason reason);

    nlohmann::json toJson() const;
    // Throws JsonTypeError for a missing or unknown `place`, a missing or malformed date, or a wrong
    // type in `model`, `waitsForOnline` or `onlineTries`; `noNotesYet` and `why` read leniently.
    static MeetingNotesWriter fromJson(const nlohmann::json& object);

    bool operator==(const MeetingNotesWriter&) const = default;
};

std::string_view toString(MeetingNotesWriter::Place value);
std::string_view toString(MeetingNotesWriter::NoNotesYet value);
std::string_view toString(MeetingNotesWriter::ThisComputerWhy value);
std::optional<MeetingNotesWriter::Place> parseNotesWriterPlace(std::string_view text);
std::optional<MeetingNotesWriter::NoNotesYet> parseNoNotesYet(std::string_view text);
std::optional<MeetingNotesWriter::ThisComputerWhy> parseThisComputerWhy(std::string_view text);

// Dates inside meeting.json: ISO 8601 in UTC, whole seconds, "Z".
std::string meetingDateText(Date date);
// Throws JsonTypeError when the text is not such a date.
Date parseMeetingDate(std::string_view text, const char* key);

}  // namespace corvane
