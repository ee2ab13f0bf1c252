#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallDetection/MeetingLink.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingHeardBy.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"

namespace corvane {

// Which side a transcript line came from: the person at this computer, or the other side (in a
// meeting in the room, the voices of the room).
enum class MeetingSpeaker { me, them };

std::string_view toString(MeetingSpeaker speaker);
std::optional<MeetingSpeaker> parseMeetingSpeaker(std::string_view text);
// The fixed English label, stored and compared as it is: "You" or "Them".
std::string_view label(MeetingSpeaker speaker);

// One transcript line; times in seconds after the record's start.
struct MeetingSegment {
    MeetingSpeaker speaker = MeetingSpeaker::me;
    double start = 0;
    double end = 0;
    std::string text;
    std::optional<int64_t> person;  // the voice number speaker separation gave the line
    // A line of the person found, when it entered the record, to be the other side's words heard
    // again through the microphone: kept for the record of what was heard, read by no one.
    bool echo = false;

    MeetingSegment() = default;
    // A line made here never ends before it starts (a stored line is read as it is).
    MeetingSegment(MeetingSpeaker speaker, double start, double end, std::string text,
                   std::optional<int64_t> person = std::nullopt);

    bool operator==(const MeetingSegment&) const = default;
};

struct MeetingJot {
    double at = 0;
    std::string text;
    bool operator==(const MeetingJot&) const = default;
};

struct MeetingPause {
    double start = 0;
    std::optional<double> end;  // absent while the pause is open
    bool operator==(const MeetingPause&) const = default;
};

struct MeetingListening {
    MeetingSpeaker speaker = MeetingSpeaker::me;
    double from = 0;
    std::string language;
    bool operator==(const MeetingListening&) const = default;
};

// A line of one side in a language other than that of its main lines.
struct MeetingShadowLine {
    MeetingSegment segment;
    std::string language;
    bool operator==(const MeetingShadowLine&) const = default;
};

// A stretch of one side's sound that was not heard: its words were lost (the transcriber went while
// decoding them), so the transcript has a gap there that is no silence.
struct MeetingUnheard {
    MeetingSpeaker speaker = MeetingSpeaker::me;
    double start = 0;
    double end = 0;
    bool operator==(const MeetingUnheard&) const = default;
};

struct MeetingVoiceName {
    int64_t voice = 0;
    std::string name;
    bool isYou = false;  // only kept in a meeting in the room, and then `name` is empty
    bool operator==(const MeetingVoiceName&) const = default;
};

struct MeetingEvent {
    std::string title;
    Date start;
    std::vector<std::string> attendees;

    // The title trimmed; none when blank.
    std::optional<std::string> name() const;
    // The one other attendee's name, trimmed, when there is exactly one; none otherwise.
    std::optional<std::string> oneToOne() const;

    bool operator==(const MeetingEvent&) const = default;
};

struct MeetingRecording {
    std::string fileName;
    double seconds = 0;

    // The call title the recording's file name gives.
    std::string title() const;

    bool operator==(const MeetingRecording&) const = default;
};

// The stored record of one call or meeting in the room, kept as meeting.json in its call folder.
// Every time inside it is seconds after `startedAt`. A plain value: the notes controller changes
// its working copy through the operations below and hands copies to the store.
struct MeetingRecord {
    std::string appId;
    std::string appName;
    std::optional<MeetingLink::Provider> site;
    Date startedAt;
    std::optional<Date> endedAt;
    std::optional<Date> droppedAt;
    std::vector<std::string> languages;
    std::vector<MeetingSegment> segments;
    std::optional<MeetingEvent> event;
    std::vector<MeetingJot> jots;
    std::vector<double> marks;
    std::vector<MeetingPause> pauses;
    std::vector<MeetingListening> listenings;
    std::vector<MeetingShadowLine> shadow;
    std::vector<MeetingVoiceName> names;
    std::optional<MeetingRecording> recording;
    std::optional<MeetingNotesWriter> notesWriter;
    std::optional<std::string> topic;
    // Which engine heard the call; none in a record made before it was kept.
    std::optional<MeetingHeardBy> heardBy;
    // Ordered by start; stored only when there is one, so that older files and readers agree.
    std::vector<MeetingUnheard> unheard;

    // The voice number that stands for the other side as a whole.
    static constexpr int64_t otherSide = 0;
    static constexpr std::string_view someone = "Someone";
    // How far back a mark reaches over the lines before it, in seconds.
    static constexpr double markReach = 30;

    MeetingRecord() = default;
    // Sorts the lists by their times (stable), tidies the topic and applies the names one by one.
    MeetingRecord(std::string appId, std::string appName, std::optional<MeetingLink::Provider> site, Date startedAt,
                  std::optional<Date> endedAt, std::vector<std::string> languages, std::vector<MeetingSegment> segments,
                  std::optional<MeetingEvent> event, std::vector<MeetingJot> jots, std::vector<double> marks,
                  std::vector<MeetingPause> pauses, std::vector<MeetingListening> listenings,
                  std::vector<MeetingShadowLine> shadow, std::optional<Date> droppedAt,
                  std::vector<MeetingVoiceName> names, std::optional<MeetingRecording> recording,
                  std::optional<MeetingNotesWriter> notesWriter, std::optional<std::string> topic);

    // The keyed form of meeting.json. Reading throws JsonTypeError for a missing required key, a
    // wrong type, an unknown speaker or site; it normalises like the constructor.
    nlohmann::json toJson() const;
    static MeetingRecord fromJson(const nlohmann::json& object);
    // The whole file: indented, keys sorted at every level.
    std::string encoded() const;
    // nullopt when the text is not JSON or not a readable record.
    static std::optional<MeetingRecord> decoded(std::string_view text);

    bool isEmpty() const { return segments.empty(); }
    bool isInPerson() const;
    bool isPaused() const;
    double duration(Date now) const;
    // The end shown for a call: its end; for a call read from a recording, its start plus the
    // recording's length; none while a call is still being taken.
    std::optional<Date> shownEnd() const;
    // The lines without the microphone lines that only repeat the other side.
    std::vector<MeetingSegment> spokenSegments() const;

    // Naming voices.
    void name(int64_t voice, const std::optional<std::string>& name, bool isYou);
    void replaceNames(const std::vector<MeetingVoiceName>& names);

    // Growing the record while a call is taken.
    void add(const MeetingSegment& segment);
    void addShadow(const MeetingShadowLine& line);
    // A stretch that went unheard; one that overlaps or touches another of its side joins it.
    void addUnheard(const MeetingUnheard& stretch);
    void jot(std::string_view text, double at);
    void mark(double at);
    bool isMarked(const MeetingSegment& segment) const;
    void pause(double at);
    void resume(double at);
    // Brings the pauses into line with an outside "paused since" value; true when the record changed.
    bool followPause(std::optional<Date> since, Date now);
    void listen(MeetingSpeaker speaker, double from, const std::string& language);
    void switchLanguage(MeetingSpeaker speaker, double at, const std::string& language,
                        const std::vector<MeetingSegment>& lines, const std::optional<std::string>& keptAs);
    // Whole-list replacements for rules that rewrite the transcript; stable-sorted by start.
    void replaceSegments(std::vector<MeetingSegment> lines);
    void replaceShadow(std::vector<MeetingShadowLine> lines);

    // Voices and labels.
    static std::string personLabel(int64_t number);
    bool isOneVoiceRoom() const;
    std::optional<std::string> otherName() const;
    std::string callName() const;
    int64_t lastPerson() const;
    std::optional<int64_t> voice(const MeetingSegment& segment) const;
    std::vector<int64_t> voices() const;
    // The voices among lines already without echoes (`spokenSegments`), for a caller that keeps them.
    std::vector<int64_t> voices(const std::vector<MeetingSegment>& spoken) const;
    std::optional<MeetingVoiceName> givenName(int64_t voice) const;
    std::optional<std::string> givenLabel(int64_t voice) const;
    std::string voiceLabel(const MeetingSegment& segment) const;
    std::string label(const MeetingSegment& segment) const;
    std::string label(MeetingSpeaker speaker) const;
    // A stored label in the person's language: "You", "Them", "Someone" and "Person <n>" are
    // translated, anything else (a given name) is shown as it is.
    static std::string shownLabel(std::string_view label);

    bool operator==(const MeetingRecord&) const = default;

private:
    void normalise();
    std::string unnamedLabel(MeetingSpeaker speaker) const;
};

}  // namespace corvane
