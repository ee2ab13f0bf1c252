#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingRecord.hpp"

// How one call is laid out as files: the names in a call folder, the folder's own name, the date
// line heading every page, clock texts within a call, and the headings of the notes page.
namespace corvane::MeetingFiles {

inline constexpr std::string_view recordName = "meeting.json";
inline constexpr std::string_view transcriptName = "Transcript.md";
inline constexpr std::string_view notesName = "Notes.md";

inline constexpr std::string_view yourNotesHeading = "Your notes";
inline constexpr std::string_view summaryHeading = "Summary";
inline constexpr std::string_view todosHeading = "To-dos";
inline constexpr std::string_view decisionsHeading = "Decisions";
inline constexpr std::string_view questionsHeading = "Open questions";
inline constexpr std::string_view keyPointsHeading = "Key points";
inline constexpr std::string_view topicsHeading = "Topics";
inline constexpr std::string_view wordsHeading = "Check these words";

// The Spanish forms are page data the notes writer puts on pages written in Spanish, not
// translations of the interface: readers turn them back with canonicalHeading().
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> spanishHeadings = {{
    {yourNotesHeading, "Tus notas"},
    {summaryHeading, "Resumen"},
    {todosHeading, "Tareas"},
    {decisionsHeading, "Decisiones"},
    {questionsHeading, "Preguntas abiertas"},
    {keyPointsHeading, "Puntos clave"},
    {topicsHeading, "Temas"},
    {wordsHeading, "Revisa estas palabras"},
}};

// The English heading for a Spanish one (exact match); any other heading unchanged.
std::string canonicalHeading(std::string_view heading);
// The Spanish heading when `language` is "es", else the heading unchanged.
std::string headingWords(std::string_view heading, std::string_view language);

// Seconds from the call's start as "m:ss" under an hour, else "h:mm:ss"; truncated, never negative.
std::string clock(double seconds);

// A date in an ICU pattern, POSIX locale, Gregorian calendar, in the time zone with that id.
std::string stamp(Date date, std::string_view pattern, std::string_view timeZone);

// A text cleaned for a folder name: split at "/", ":", "\" and control characters, without the
// marks that turn the text's direction (U+200E, U+200F, U+202A–U+202E, U+2066–U+2069), trimmed, leading
// dots removed, at most 60 characters and at most 200 bytes, so stamp and name stay under the
// 255-byte name limit of Linux file systems.
std::string safe(std::string_view text);

// The folder name of a call from its parts: `name` is the event's trimmed title or the recording's
// title (empty when neither), `callName` the site or application name.
std::string folderName(Date startedAt, std::string_view name, std::string_view callName, std::string_view timeZone);

// The date line under a page's title: "2026-03-04 09:30–10:12 · 42 min", or "… · in progress".
std::string header(Date startedAt, std::optional<Date> endedAt, std::string_view timeZone);

// The most user-perceived characters of a title, a speaker's name or a topic that a view shows.
inline constexpr size_t kShownLineLimit = 300;
// A line of someone else's words (an invitation's title, a file's name, a name given to a voice,
// a topic) as a view shows it: its controls and bidirectional overrides visible as escapes, as
// agent text shows them, and cut to kShownLineLimit characters.
std::string shownLine(std::string_view text);
// The same line as a file heading holds it: tab as a space, other C0 and C1 controls, DEL and the
// marks that turn the text's direction left out.
std::string fileLine(std::string_view text);
// A count from a double of any size: past the range of a 64-bit integer a cast is undefined, so
// a value beyond ±9e15 (infinity included) gives that bound, and NaN gives 0. No call comes near.
long long wholeNumber(double value);
// Whole minutes between two dates, halves away from zero, at least 1.
long long minutes(Date start, Date end);

// An event's title on one line, trimmed: line breaks inside it (LF, CR, CRLF, NEL, U+2028, U+2029)
// become spaces, so a calendar invitation cannot put headings or to-do boxes into the pages.
// Nothing when blank.
std::optional<std::string> eventTitle(const std::optional<MeetingEvent>& event);

// The title rule on plain values. With `inFile` the made titles are in English, as files keep them;
// otherwise they are localized.
std::string title(const std::optional<MeetingEvent>& event, std::string_view callName, bool inPerson,
                  const std::optional<std::string>& topic, bool inFile);
std::string title(const MeetingRecord& record, bool inFile);
// Whether the title is a name of the call's own (event title, recording, topic).
bool titleIsAName(const MeetingRecord& record);

std::string folderName(const MeetingRecord& record, std::string_view timeZone);
std::string header(const MeetingRecord& record, std::string_view timeZone);

// Groups transcript lines into speaker turns. With `longest`, long lines are first cut into pieces
// of at most that many characters and no joined turn grows past it; a break time between a turn's
// start and a line's start always starts a new turn.
std::vector<MeetingSegment> turns(const std::vector<MeetingSegment>& lines, const std::vector<double>& breakingAt,
                                  std::optional<int> longest);

// "not heard from 0:12 to 0:18", in the person's language: the stretch's whole seconds, its end
// rounded up so that a short stretch never reads as none.
std::string unheardSpan(const MeetingUnheard& stretch);

// The whole text of Transcript.md: title, date line, then the timeline's turns, jots, pauses and
// language switches, and the stretches not heard where they fell, written as stored (no escaping), ending with exactly
// one line feed.
std::string transcript(const MeetingRecord& record, std::string_view timeZone);

}  // namespace corvane::MeetingFiles
