/*
 * Turns the parts of a stored call into text: clock values, dates, headings, one-line titles, a
 * folder name, speaker turns and the Markdown transcript. The functions keep no state between
 * calls and return new values, so writing a result to disk is left to their callers. A title is
 * made one line by eventTitle(), gets a fallback in titleText(), and leaves through fileLine() or
 * shownLine() depending on where it goes. A folder name goes through safe() instead, which has
 * stricter rules. transcript() joins these texts with the timeline's entries in time order.
 */
#include "MeetingStore/MeetingFiles.hpp"

#include <fmt/format.h>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "CardMarkup/AgentText.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingText.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "MeetingStore/RecordingImport.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingFiles {

namespace {

// Control characters (and the two Unicode line separators) split a name; format characters such as
// the zero-width joiner stay, so emoji sequences keep their shape.
bool isCut(UChar32 c) {
    auto type = u_charType(c);
    return c == '/' || c == ':' || c == '\\' || type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR;
}

// The marks and embeddings that turn text's direction: in a folder name or a page heading they
// make a file manager or an editor draw the name in another order than it is stored
// (a name with U+202E before "txt.exe" is drawn ending in "exe.txt"), so names and headings drop them.
bool turnsDirection(UChar32 c) {
    // U+202A to U+202E are the embeddings and overrides, U+2066 to U+2069 the isolates. Both
    // safe() and fileLine() rely on this test, so a change here alters folder names and file
    // headings together.
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// White space at both ends, line breaks left alone.
std::string trimmedSpaces(std::string_view text) {
    auto chars = text::characters(text);
    auto blank = [](const std::string& c) {
        if (c.empty()) return false;
        UChar32 cp = 0;
        int32_t i = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(c.data()), i, static_cast<int32_t>(c.size()), cp);
        bool lineBreak =
            cp == '\n' || cp == '\r' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 || cp == 0x2029;
        // A character counts as blank when one code point uses up all its bytes, so a space
        // carrying a combining mark is kept.
        return i == static_cast<int32_t>(c.size()) && text::isWhiteSpace(static_cast<char32_t>(cp)) && !lineBreak;
    };
    size_t first = 0, last = chars.size();
    while (first < last && blank(chars[first])) ++first;
    while (last > first && blank(chars[last - 1])) --last;
    std::string out;
    for (size_t i = first; i < last; ++i) out += chars[i];
    return out;
}

}  // namespace

// Undoes headingWords() for the headings in the table: "To-dos" becomes "Tareas" and comes back as
// "To-dos". An English heading passes through, so a reader need not know the page's language
// first.
std::string canonicalHeading(std::string_view heading) {
    for (const auto& [english, spanish] : spanishHeadings)
        if (spanish == heading) return std::string(english);
    return std::string(heading);
}

// The language is compared exactly, so a code such as "es-MX" leaves the heading in English, as
// does a heading missing from the table.
std::string headingWords(std::string_view heading, std::string_view language) {
    if (language == "es")
        for (const auto& [english, spanish] : spanishHeadings)
            if (english == heading) return std::string(spanish);
    return std::string(heading);
}

std::string clock(double seconds) {
    // Past about 285 million years the count would overflow a 64-bit integer; no call lasts that
    // long, so such a value (infinity included) is shown at that bound instead of undefined.
    constexpr double kLongest = 9.0e15;
    // NaN is handled before the cast, where it would be undefined, and negative values become 0 on
    // the next line. For example 3725.9 is cut to 3725 and shown as 1:02:05, while 59.9 is shown
    // as 0:59.
    double truncated = std::isnan(seconds) ? 0 : std::trunc(std::min(seconds, kLongest));
    long long whole = truncated < 0 ? 0 : static_cast<long long>(truncated);
    if (whole < 3600) return fmt::format("{}:{:02}", whole / 60, whole % 60);
    return fmt::format("{}:{:02}:{:02}", whole / 3600, (whole / 60) % 60, whole % 60);
}

// Gives an empty text when ICU rejects the pattern or can't make the calendar, so a caller gets a
// line without its date rather than an error.
std::string stamp(Date date, std::string_view pattern, std::string_view timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale posix("en_US_POSIX");
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(std::string(pattern)), posix, status);
    if (U_FAILURE(status)) return {};
    auto zone = std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(std::string(timeZone))));
    // The calendar copies the zone it is given, so the unique_ptr may free the original when the
    // function ends.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*zone, posix, status);
    if (U_FAILURE(status)) return {};
    // The formatter takes ownership of the calendar, hence release(): keeping the unique_ptr as
    // owner would free it twice. This call also replaces the formatter's default calendar and
    // zone, so it has to come before format().
    formatter.adoptCalendar(calendar.release());
    icu::UnicodeString out;
    // ICU counts dates in milliseconds since 1970.
    formatter.format(date.secondsSince1970 * 1000.0, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

std::string safe(std::string_view text) {
    std::string joined;
    std::string piece;
    bool firstPiece = true;
    auto flush = [&] {
        if (!firstPiece) joined += ' ';
        joined += piece;
        piece.clear();
        firstPiece = false;
    };
    int32_t i = 0;
    auto length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
        int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // Malformed UTF-8 decodes to a negative value, fails both tests and is copied byte for
        // byte. A cut ends the piece and leaves a space, while a direction mark leaves nothing:
        // "a/b" becomes "a b".
        if (c >= 0 && isCut(c))
            flush();
        else if (c >= 0 && turnsDirection(c))
            continue;
        else
            piece.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    // The last piece has no cut after it; without this call "a/b" would keep only "a".
    flush();

    std::string cleaned = text::trimmed(joined);
    size_t dots = 0;
    while (dots < cleaned.size() && cleaned[dots] == '.') ++dots;
    // Leading dots go because a name that starts with one is hidden on Unix systems. Trimming
    // comes first, so that dots behind leading spaces are found too.
    cleaned.erase(0, dots);
    cleaned = text::prefix(cleaned, 60);
    // Whole characters only, and no more than 200 bytes of them.
    auto characters = text::characters(cleaned);
    std::string capped;
    for (const auto& character : characters) {
        // Sixty characters can still be too many bytes: of 60 four-byte emoji (240 bytes) the
        // first 50 stay, since the next would make 204.
        if (capped.size() + character.size() > 200) break;
        capped += character;
    }
    // Trimmed again because the steps above can expose a space: ". plan" is " plan" once its dot
    // is gone, and the length cuts can end just after a word.
    return trimmedSpaces(capped);
}

// The call's name is the fallback for a name that cleans to nothing, such as "///", and not just
// for an empty one. With a four-digit year the stamp takes 16 bytes, the dash with its spaces 5
// and the name at most 200, so 221 in all.
std::string folderName(Date startedAt, std::string_view name, std::string_view callName, std::string_view timeZone) {
    std::string result = stamp(startedAt, "yyyy-MM-dd HH.mm", timeZone);
    std::string cleaned = safe(name);
    if (cleaned.empty()) cleaned = safe(callName);
    if (!cleaned.empty()) result += " \u2014 " + cleaned;
    return result;
}

long long wholeNumber(double value) {
    constexpr double kLargest = 9.0e15;
    if (std::isnan(value)) return 0;
    // The bound lies below 2 to the power 53, up to which a double holds each whole number
    // exactly, so clamping and casting add no rounding. NaN has to be gone by now, as clamping
    // would not remove it.
    return static_cast<long long>(std::clamp(value, -kLargest, kLargest));
}

long long minutes(Date start, Date end) {
    // 90 seconds are 1.5 minutes and give 2; 20 seconds round to 0 and are raised to 1, as is an
    // end before the start.
    long long rounded = wholeNumber(std::round(end.secondsSince(start) / 60.0));
    return rounded < 1 ? 1 : rounded;
}

std::string header(Date startedAt, std::optional<Date> endedAt, std::string_view timeZone) {
    std::string line = stamp(startedAt, "yyyy-MM-dd HH:mm", timeZone);
    if (!endedAt) return line + " · in progress";
    // The end is shown as a time without its date, also when the call ran past midnight.
    return line + "\u2013" + stamp(*endedAt, "HH:mm", timeZone) + " · " + std::to_string(minutes(startedAt, *endedAt)) +
           " min";
}

std::optional<std::string> eventTitle(const std::optional<MeetingEvent>& event) {
    if (!event) return std::nullopt;
    // Every line break is a character of its own, so the breaks are found in the bytes: a title of
    // megabytes is not split into characters first.
    const std::string_view title = event->title;
    std::string line;
    line.reserve(title.size());
    size_t from = 0;
    while (from < title.size()) {
        // C2 and E2 are the first bytes of U+0085 and of U+2028 and U+2029 in UTF-8. They also
        // begin many ordinary characters, so a hit is only a candidate until the comparisons
        // below.
        const size_t at = title.find_first_of("\r\n\xC2\xE2", from);
        if (at == std::string_view::npos) break;
        size_t breakLength = 0;
        // CRLF is tested before a lone CR, so the pair becomes one space and not two.
        if (title.compare(at, 2, "\r\n") == 0 || title.compare(at, 2, "\u0085") == 0) {
            breakLength = 2;
        } else if (title[at] == '\n' || title[at] == '\r') {
            breakLength = 1;
        } else if (title.compare(at, 3, "\u2028") == 0 || title.compare(at, 3, "\u2029") == 0) {
            breakLength = 3;
        }
        line.append(title, from, at - from);
        if (breakLength > 0) {
            line += ' ';
            from = at + breakLength;
        } else {
            // The byte began some other character, such as an em dash (E2 80 94). It is copied
            // alone and the search goes on behind it; the remaining bytes follow with the next
            // append, so the character stays intact.
            line += title[at];
            from = at + 1;
        }
    }
    line.append(title, std::min(from, title.size()));
    auto trimmed = text::trimmed(line);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

namespace {

// The first source that has something wins: the event's own title, the topic, the other person of
// a one-to-one event, and last a general phrase. The result is still raw text, which titleAs() has
// to clean.
std::string titleText(const std::optional<MeetingEvent>& event, std::string_view callName, bool inPerson,
                      const std::optional<std::string>& topic, bool inFile) {
    if (auto name = eventTitle(event)) return *name;
    if (topic) return *topic;
    auto text = [&](std::string_view english, const std::vector<l10n::Arg>& args) {
        return inFile ? l10n::format(english, args) : l10n::tr(english, args);
    };
    if (event)
        if (auto other = event->oneToOne()) {
            // The attendee's name is one line, like the event's title.
            auto name = *eventTitle(MeetingEvent{*other, {}, {}});
            return inPerson ? text("Meeting with %@", {name}) : text("Call with %@", {name});
        }
    return inPerson ? text("Meeting in person", {}) : text("Call in %@", {std::string(callName)});
}

// A title comes from someone else's invitation or a file's name: on screen its controls show as
// escapes and its length is bounded; in a file its control characters go.
std::string titleAs(std::string text, bool inFile) { return inFile ? fileLine(text) : shownLine(text); }

}  // namespace

std::string shownLine(std::string_view text) { return shownAgentText(text, kShownLineLimit); }

// Works on bytes and copies what it doesn't recognise, malformed UTF-8 included. A line feed is
// dropped, not replaced, so "a\nb" becomes "ab"; event titles have had their breaks turned into
// spaces by eventTitle() before they get here.
std::string fileLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0xE2) {
            // Direction marks are three bytes that start with E2 in UTF-8.
            auto next = static_cast<int32_t>(i);
            UChar32 c = 0;
            U8_NEXT(bytes, next, length, c);
            if (c >= 0 && turnsDirection(c)) {
                // One less than the next position, because the loop's own step adds it back.
                i = static_cast<size_t>(next) - 1;
                continue;
            }
        }
        if (byte == '\t') {
            line += ' ';
        } else if (byte < 0x20 || byte == 0x7F) {
            continue;
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            ++i;  // a C1 control, two bytes in UTF-8
        } else {
            line += text[i];
        }
    }
    return line;
}

std::string title(const std::optional<MeetingEvent>& event, std::string_view callName, bool inPerson,
                  const std::optional<std::string>& topic, bool inFile) {
    return titleAs(titleText(event, callName, inPerson, topic, inFile), inFile);
}

// A recording's title ranks below the event's title but above the topic, which is why it is
// settled here, before the general rule.
std::string title(const MeetingRecord& record, bool inFile) {
    if (eventTitle(record.event))
        return title(record.event, record.callName(), record.isInPerson(), record.topic, inFile);
    if (record.recording) return titleAs(RecordingImport::title(record.recording->fileName), inFile);
    return title(record.event, record.callName(), record.isInPerson(), record.topic, inFile);
}

// Mirrors the sources that title() prefers, and is false for the made phrases such as "Call with
// …". A new source of names in title() has to be added here too.
bool titleIsAName(const MeetingRecord& record) {
    return eventTitle(record.event).has_value() || record.recording.has_value() || record.topic.has_value();
}

// The topic is left out on purpose of this choice: without an event title or a recording the
// folder is named after callName().
std::string folderName(const MeetingRecord& record, std::string_view timeZone) {
    std::string name;
    if (auto event = eventTitle(record.event))
        name = *event;
    else if (record.recording)
        name = RecordingImport::title(record.recording->fileName);
    return folderName(record.startedAt, name, record.callName(), timeZone);
}

std::string header(const MeetingRecord& record, std::string_view timeZone) {
    return header(record.startedAt, record.endedAt, timeZone);
}

namespace {

size_t characterCount(std::string_view text) { return text::length(text); }

// Cuts at the last space that fits, or inside a word when there is none. "hello big world" with a
// limit of 8 gives "hello", "big" and "world". Each piece copies the line's other fields, and a
// limit of zero or less means no cutting.
std::vector<MeetingSegment> pieces(const MeetingSegment& line, int longest) {
    auto chars = text::characters(line.text);
    size_t total = chars.size();
    if (longest <= 0 || total <= static_cast<size_t>(longest)) return {line};
    auto limit = static_cast<size_t>(longest);
    auto timeAt = [&](size_t offset) {
        // Time is shared out by character position, as if the line were spoken evenly: for 15
        // characters over 15 seconds, a piece covering characters 6 to 9 runs from second 6 to
        // second 9.
        return line.start + (line.end - line.start) * static_cast<double>(offset) / static_cast<double>(total);
    };
    std::vector<MeetingSegment> result;
    size_t start = 0;
    while (start < total) {
        size_t cut = std::min(start + limit, total);
        if (cut < total && chars[cut] != " ") {
            size_t space = cut;
            while (space > start && chars[space] != " ") --space;
            // When no space was found the cut stays at the limit, which is at least 1, so the loop
            // moves forward each time.
            if (space > start) cut = space;
        }
        std::string text;
        for (size_t i = start; i < cut; ++i) text += chars[i];
        MeetingSegment piece = line;
        piece.text = std::move(text);
        piece.start = timeAt(start);
        // Keeps a piece from ending before it starts when the line's own times are reversed.
        piece.end = std::max(piece.start, timeAt(cut));
        result.push_back(std::move(piece));
        start = cut;
        while (start < total && chars[start] == " ") ++start;
    }
    return result;
}

}  // namespace

std::vector<MeetingSegment> turns(const std::vector<MeetingSegment>& lines, const std::vector<double>& breakingAt,
                                  std::optional<int> longest) {
    std::vector<MeetingSegment> all;
    for (const auto& line : lines) {
        if (longest) {
            auto cut = pieces(line, *longest);
            all.insert(all.end(), cut.begin(), cut.end());
        } else {
            all.push_back(line);
        }
    }
    std::vector<MeetingSegment> result;
    // Runs parallel to the result and holds each turn's length in characters, so a growing turn is
    // not counted again for each line. Both must be pushed together.
    std::vector<size_t> counts;
    for (auto& piece : all) {
        size_t pieceCount = longest ? characterCount(piece.text) : 0;
        if (!result.empty()) {
            auto& last = result.back();
            // Overlapping lines give a negative gap and join as well; a gap of exactly 8 seconds
            // still joins.
            bool joins = last.speaker == piece.speaker && last.person == piece.person && piece.start - last.end <= 8;
            // Measured from the turn's start, not its end: with a turn begun at 10 and a break at
            // 20, a line at 15 joins and a line at 20 opens a new turn.
            for (double t : breakingAt)
                if (last.start < t && t <= piece.start) joins = false;
            // The 1 is the space put between the joined texts.
            if (longest && counts.back() + 1 + pieceCount > static_cast<size_t>(*longest)) joins = false;
            if (joins) {
                last.text += " " + piece.text;
                // A line that lies inside the turn must not pull its end back.
                last.end = std::max(last.end, piece.end);
                counts.back() += 1 + pieceCount;
                continue;
            }
        }
        result.push_back(piece);
        counts.push_back(pieceCount);
    }
    return result;
}

std::string unheardSpan(const MeetingUnheard& stretch) {
    return l10n::tr("not heard from %@ to %@", {clock(stretch.start), clock(std::ceil(stretch.end))});
}

std::string transcript(const MeetingRecord& record, std::string_view timeZone) {
    // Written into one text as it goes: a long call has thousands of turns.
    std::string out = "# " + title(record, true) + "\n\n" + header(record, timeZone) + "\n\n";
    if (record.heardBy) out += record.heardBy->fileLine() + "\n\n";
    auto add = [&out](std::string_view line) {
        out += line;
        out += '\n';
    };
    auto list = MeetingTimeline::entries(record, std::nullopt);
    // Notes, pauses and language switches don't count as speech, so this line can stand above
    // them.
    if (std::none_of(list.begin(), list.end(), [](const auto& e) { return e.isSpeech(); })) {
        add("_" + std::string(nothingHeardYetLine) + "_");
        add("");
    }
    // A voice's label is found once, and a given name kept short (one stored before names were
    // cut, or typed into the file), since every one of its turns repeats it.
    std::map<int64_t, std::string> given;
    if (!record.names.empty())
        for (const auto& name : record.names)
            if (!given.count(name.voice)) given[name.voice] = name.isYou ? "You" : MeetingText::shortName(name.name);
    // A stretch not heard stands where its words would have been, before what came after it.
    auto unheard = record.unheard.begin();
    // The iterator only moves forward, so each stretch is written once, and this relies on
    // record.unheard being ordered by start. The wording is in English here because unheardSpan()
    // follows the interface language.
    auto gapsUntil = [&](double at) {
        for (; unheard != record.unheard.end() && unheard->start <= at; ++unheard) {
            add("_" + record.label(unheard->speaker) + ": not heard from " + clock(unheard->start) + " to " +
                clock(std::ceil(unheard->end)) + "_");
            add("");
        }
    };
    for (const auto& entry : list) {
        gapsUntil(entry.at());
        if (auto speech = std::get_if<MeetingTimeline::Entry::Speech>(&entry.value)) {
            const auto voice = given.empty() ? std::nullopt : record.voice(speech->turn);
            const auto named = voice ? given.find(*voice) : given.end();
            out += "**";
            out += named != given.end() ? named->second : record.voiceLabel(speech->turn);
            // Two spaces before a line feed are a hard line break in Markdown, which puts the
            // words under the speaker's label within one paragraph.
            out += "** \u00b7 " + clock(speech->turn.start) + "  \n";
            add(speech->turn.text);
        } else if (auto jot = std::get_if<MeetingJot>(&entry.value)) {
            add("**Your note** \u00b7 " + clock(jot->at) + "  ");
            add(jot->text);
        } else if (auto pause = std::get_if<MeetingPause>(&entry.value)) {
            add(pause->end ? "_Paused " + clock(pause->start) + "\u2013" + clock(*pause->end) + "_"
                           : "_Paused from " + clock(pause->start) + "_");
        } else if (auto change = std::get_if<MeetingListening>(&entry.value)) {
            auto name = CallLanguageFollow::name(change->language).value_or(change->language);
            add("_" + name + " from " + clock(change->from) + "_");
        }
        add("");
    }
    // Writes the stretches that began after the last entry, or all of them when the timeline is
    // empty.
    gapsUntil(std::numeric_limits<double>::infinity());
    size_t first = out.find_first_not_of("\r\n");
    size_t last = out.find_last_not_of("\r\n");
    if (first == std::string::npos) return "\n";
    // The tail goes first, since removing the front would shift the position held in last.
    out.erase(last + 1);
    out.erase(0, first);
    out += '\n';
    return out;
}

}  // namespace corvane::MeetingFiles
